// Running the filter of a report's table: rows move between the primary and
// the filter buffer by their pointers, keeping items, status and originals.
#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/query_mode.h"
#include "data/item_store.h"
#include "data/data_services.h"
#include "data/share_data.h"
#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/eval_compare.h"
#include "expression/expr_opcodes.h"
#include "expression/match_pass.h"
#include "core/instance.h"

#include <cstring>
#include <vector>

namespace {

void CountChange(ItemSlot* row) {
    ++RowHeaderOf(row)->changeCounter;
}

// Puts every filtered row back at the end of the primary buffer, in filter
// buffer order. False when memory ran out (nothing moved).
bool PutBackFilteredRows(LXDataBuffer* primary, LXFilterBuffer* filtered) {
    int32_t need = primary->rowCount + filtered->rowCount + 1 - primary->capacity;
    if (primary->rows == nullptr) primary->AllocRowArray();
    if (need > 0 && !primary->Grow(need)) return false;
    for (int32_t i = 0; i < filtered->rowCount; ++i) {
        ItemSlot* row = filtered->rows[i];
        filtered->rows[i] = nullptr;
        CountChange(row);
        primary->rows[primary->rowCount++] = row;
    }
    filtered->rowCount = 0;
    return true;
}

// A filter of the form `number column <op> number` reads the stored values
// directly; anything else (and a value kept in the disk store) evaluates the
// expression.
struct NumberTest {
    int op = -1;
    int column = 0;
    double constant = 0;
};

NumberTest NumberTestOf(LXInstance* instance, const ExprNode* node) {
    NumberTest test;
    if (node == nullptr || node->opcode < opLess || node->opcode > opGreaterEqual) return test;
    const ExprNode* left = static_cast<const ExprOperator*>(node)->operand[0];
    const ExprNode* right = static_cast<const ExprOperator*>(node)->operand[1];
    if (left == nullptr || right == nullptr || left->opcode != opColumnNumber || right->opcode != opNumberLiteral)
        return test;
    auto* ref = static_cast<const ExprColumnRef*>(left);
    const TableData* owner = ItemOwnerTable(instance);
    if (ref->original != 0 || ref->rowOffset != 0 || owner == nullptr || ref->column < 1 ||
        ref->column >= owner->slotCount || owner->columns[ref->column].type != itemNumber ||
        instance->Flag2(lxFlag2QueryMode)) {
        return test;
    }
    test.op = node->opcode;
    test.column = ref->column;
    test.constant = static_cast<const ExprNumberLiteral*>(right)->value;
    return test;
}

// The filter's value for a row: 1 true, else 0 or a null.
int16_t FilterValue(const NumberTest& test, const ExprNode* node, const EvalContext& ctx, const ItemSlot* row) {
    if (test.op >= 0) {
        ItemSlot slot = row[test.column];
        if (!SlotIsDisk(slot)) {
            double v = kExprNullNumber;
            if (slot != 0) std::memcpy(&v, reinterpret_cast<const void*>(slot), sizeof v);
            return CompareNumbers(test.op, v, test.constant);
        }
    }
    return EvalExprBool(node, ctx);
}

// How far ahead of the row being read the loop asks for memory: a row's
// block, then (half as far ahead, when the block has arrived) the value its
// tested column points to. The rows of a large table lie all over the heap,
// so without this every row waits for two misses in a row.
constexpr int32_t kPrefetchRows = 16;

void PrefetchRow(const ItemSlot* const* rows, int32_t i, const NumberTest& test) {
    if (i >= 2 * kPrefetchRows) __builtin_prefetch(rows[i - 2 * kPrefetchRows]);
    if (test.op >= 0 && i >= kPrefetchRows) {
        ItemSlot slot = rows[i - kPrefetchRows][test.column];
        if (slot != 0 && !SlotIsDisk(slot)) __builtin_prefetch(reinterpret_cast<const void*>(slot));
    }
}

// Moves the primary rows for which the filter is not exactly true to the
// filter buffer, last row first; the kept rows close up in their order.
// Every row is evaluated before any moves; a row that moves counts the
// change while its block is at hand. When the filter buffer cannot grow to
// take them, every row stays shown (and its count is taken back).
void FilterPrimaryRows(LXInstance* instance, TableData* table, const ExprNode* filter) {
    LXDataBuffer* primary = table->primaryBuffer;
    LXFilterBuffer* filtered = table->filterBuffer;
    const int32_t count = primary->rowCount;
    const AttrExpr* holder = static_cast<const AttrExpr*>(filter);
    const ExprNode* node = holder->tree != nullptr ? holder->tree : filter;
    std::vector<char> keep(size_t(count), 1);
    int32_t removed = 0;
    const NumberTest test = NumberTestOf(instance, node);
    MatchPass pass("filter", holder->text);
    for (int32_t i = count - 1; i >= 0; --i) {
        ItemSlot* const* rows = primary->rows;  // read again: an evaluation may call into the host
        PrefetchRow(rows, i, test);
        EvalContext ctx{instance, table, i};
        if (FilterValue(test, node, ctx, rows[i]) != 1) {
            keep[size_t(i)] = 0;
            CountChange(rows[i]);
            ++removed;
        }
    }
    if (removed == 0) return;
    if (filtered->rows == nullptr) filtered->AllocRowArray();
    // Room for the rows and the free entry an append leaves.
    if (filtered->rows == nullptr || !filtered->Grow(filtered->rowCount + removed + 1 - filtered->capacity)) {
        for (int32_t i = 0; i < count; ++i) {
            if (keep[size_t(i)] == 0) --RowHeaderOf(primary->rows[i])->changeCounter;
        }
        return;
    }
    // The last removed row goes first: removed row k (in primary order)
    // lands at base + removed - 1 - k.
    ItemSlot** out = filtered->rows + filtered->rowCount + removed - 1;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        ItemSlot* row = primary->rows[i];
        if (keep[size_t(i)] != 0) {
            primary->rows[kept++] = row;
        } else {
            *out-- = row;
        }
    }
    for (int32_t i = kept; i < count; ++i) primary->rows[i] = nullptr;
    primary->rowCount = kept;
    filtered->rowCount += removed;
}

}  // namespace

int ApplyFilter(LXInstance* instance, int32_t, int32_t) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return 0;
    // The filter works on the retrieved rows, not on the criteria rows.
    QueryModeLeave leave(instance);
    LXDataBuffer* primary = table->primaryBuffer;
    LXFilterBuffer* filtered = table->filterBuffer;
    if (primary == nullptr || filtered == nullptr) {
        if (table->filterExpression == nullptr || !EnsureBuffers(instance)) return 0;
        primary = table->primaryBuffer;
        filtered = table->filterBuffer;
    }
    ++table->dataGeneration;
    filtered->filterExpression = table->filterExpression;

    bool cameBack = false;
    if (filtered->refilter != 0 && filtered->rowCount > 0) {
        cameBack = PutBackFilteredRows(primary, filtered);
    }
    if (table->filterExpression != nullptr && primary->rowCount > 0) {
        FilterPrimaryRows(instance, table, table->filterExpression);
    }
    // An emptied filter buffer keeps its array for the next run: forgetting
    // it would leave the block in the report's pool until the report goes.
    if (cameBack && table->sort != nullptr && primary->rowCount > 0) {
        SortPrimaryRows(instance, nullptr);
    } else {
        RenumberBlobRows(table, primary);
    }
    RenumberBlobRows(table, filtered);
    RecalcAggregates(instance);
    filtered->refilter = 0;
    ResyncSharedViews(instance);
    return filtered->rowCount;
}

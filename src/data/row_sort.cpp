// Sorting the primary buffer by the table's sort keys: rows are reordered by
// moving their pointers; the filter and delete buffers keep their order.
#include "data/row_sort.h"

#include "data/buffer.h"
#include "data/data_services.h"
#include "data/sort_spec.h"
#include "data/table_data.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_opcodes.h"
#include "host/instance.h"
#include "platform/shr/sort.h"

#include <vector>

namespace {

// Above this many rows the large-array variant of the sort service runs.
constexpr int32_t kSmallSortRows = 16000;

// One key as the comparator uses it: a plain column reference of the
// current row compares the two rows' stored items directly (a sort key
// node), anything else evaluates the holder for each row.
struct PreparedKey {
    ExprSortKey fast;
    const ExprNode* node;
    bool byCode;
    bool descending;
};

struct SortContext {
    LXInstance* instance;
    TableData* table;
    const std::vector<PreparedKey>* keys;
};

// The sort key opcode for a holder that is a single column reference, 0
// when the holder has another shape.
int FastKeyOpcode(const TableData* table, const AttrExpr* holder) {
    const ExprNode* tree = holder->tree;
    if (tree == nullptr) return 0;
    int op = tree->opcode;
    if (op != opColumnNumber && op != opColumnString && op != opColumnDate && op != opColumnTime &&
        op != opColumnDateTime && op != opColumnDecimal) {
        return 0;
    }
    auto* ref = static_cast<const ExprColumnRef*>(tree);
    if (ref->original != 0 || ref->rowOffset != 0 || ref->column < 1 || ref->column >= table->slotCount) return 0;
    bool dateRef = op == opColumnDate || op == opColumnTime || op == opColumnDateTime;
    switch (holder->opcode) {
    case opHolderNumber:
        if (op != opColumnNumber) return 0;
        switch (table->columns[ref->column].type) {
        case 2: return 219;
        case 10: return 224;
        case 12: return 225;
        case 11: return 226;
        case 13: return 227;
        default: return 0;
        }
    case opHolderString: return op == opColumnString ? 220 : 0;
    case opHolderDateTime: return dateRef ? 221 : 0;
    case opHolderDate: return dateRef ? 222 : 0;
    case opHolderTime: return dateRef ? 223 : 0;
    case opHolderDecimal: return op == opColumnDecimal ? 224 : 0;
    default: return 0;
    }
}

std::vector<PreparedKey> PrepareKeys(const TableData* table, ExprSortList* list) {
    std::vector<PreparedKey> keys;
    ExprSortEntry* entries = ExprSortEntries(list);
    for (uint16_t i = 0; i < list->count; ++i) {
        AttrExpr* holder = entries[i].key;
        if (holder == nullptr) continue;
        PreparedKey key{};
        uint8_t direction = entries[i].direction;
        key.byCode = direction == 2 || direction == 3;
        key.descending = direction == 1 || direction == 3;
        int fast = FastKeyOpcode(table, holder);
        if (fast != 0) {
            key.fast.opcode = int16_t(fast);
            key.fast.column = holder->tree;
        }
        key.node = holder;
        keys.push_back(key);
    }
    return keys;
}

int CompareRowsBySortKeys(const void* a, const void* b, void* context) {
    auto* ctx = static_cast<SortContext*>(context);
    auto* first = const_cast<ItemSlot*>(static_cast<const ItemSlot*>(a));
    auto* second = const_cast<ItemSlot*>(static_cast<const ItemSlot*>(b));
    for (const PreparedKey& key : *ctx->keys) {
        int null = 0;
        const ExprNode* node = key.fast.opcode != 0 ? &key.fast : key.node;
        RowCompareRequest request{ctx->instance, ctx->table, node, first, second, &null, key.byCode};
        int r = CompareRowsByExpr(request);
        if (r != 0) {
            // Nulls come first in both directions.
            return key.descending && null == 0 ? -r : r;
        }
    }
    return 0;
}

}  // namespace

int SortRowsByKeys(LXInstance* instance, TableData* table, ItemSlot** rows, int32_t count, ExprSortList* list) {
    if (instance == nullptr || table == nullptr || rows == nullptr || count <= 0 || list == nullptr ||
        list->count == 0) {
        return 0;
    }
    std::vector<PreparedKey> keys = PrepareKeys(table, list);
    if (keys.empty()) return 0;
    SortContext ctx{instance, table, &keys};
    void** items = reinterpret_cast<void**>(rows);
    if (count <= kSmallSortRows) {
        shSortRows(items, size_t(count), CompareRowsBySortKeys, &ctx);
    } else {
        shSortRowsLarge(items, size_t(count), CompareRowsBySortKeys, &ctx);
    }
    return 1;
}

int SortPrimaryRows(LXInstance* instance, const char16_t* sortText) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return 0;
    if (sortText != nullptr && SetSortSpec(instance, sortText) != 1) return 0;
    LXDataBuffer* primary = table->primaryBuffer;
    if (table->sort == nullptr || primary == nullptr || primary->rowCount == 0) return 0;
    if (SortRowsByKeys(instance, table, primary->rows, primary->rowCount, table->sort) == 0) return 0;
    ++table->dataGeneration;
    RenumberBlobRows(table, primary);
    return 1;
}

// Running the filter of a report's table: rows move between the primary and
// the filter buffer by their pointers, keeping items, status and originals.
#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/row_predicate.h"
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

// Puts every filtered row back at the end of the primary buffer, in filter
// buffer order. False when memory ran out (nothing moved).
bool PutBackFilteredRows(LXDataBuffer* primary, LXFilterBuffer* filtered) {
    int32_t need = primary->rowCount + filtered->rowCount + 1 - primary->capacity;
    if (primary->rows == nullptr) primary->AllocRowArray();
    if (need > 0 && !primary->Grow(need)) return false;
    // Every row that moves counts the change: the counts' records first.
    for (int32_t i = 0; i < filtered->rowCount; ++i) {
        if (EnsureRowChanges(filtered->rows[i]) == nullptr) return false;
    }
    for (int32_t i = 0; i < filtered->rowCount; ++i) {
        ItemSlot* row = filtered->rows[i];
        filtered->rows[i] = nullptr;
        CountRowChange(row);
        primary->rows[primary->rowCount++] = row;
    }
    filtered->rowCount = 0;
    return true;
}

// Moves the primary rows for which the filter is not exactly true to the
// filter buffer, last row first; the kept rows close up in their order.
// Every row is evaluated before any moves, block by block through the
// compiled filter; a row that moves counts the change while its block is at
// hand. When the filter buffer cannot grow to take them, or a count cannot
// be kept, every row stays shown (and the counts are taken back).
void FilterPrimaryRows(LXInstance* instance, TableData* table, const ExprNode* filter) {
    LXDataBuffer* primary = table->primaryBuffer;
    LXFilterBuffer* filtered = table->filterBuffer;
    const int32_t count = primary->rowCount;
    std::vector<char> keep(size_t(count), 1);
    int32_t removed = 0;
    bool counted = true;
    RowPredicate predicate(instance, table, filter);
    MatchPass pass("filter", static_cast<const AttrExpr*>(filter)->text);
    // Blocks from the last rows to the first, each in descending order.
    constexpr int32_t kBlock = 256;
    int32_t indexes[kBlock];
    int16_t results[kBlock];
    for (int32_t end = count; end > 0; end -= kBlock) {
        int32_t n = end < kBlock ? end : kBlock;
        for (int32_t k = 0; k < n; ++k) indexes[k] = end - 1 - k;
        predicate.Evaluate(indexes, n, results);
        for (int32_t k = 0; k < n; ++k) {
            if (results[k] != 1) {
                // 0: moves and counted; 2: moves, its count could not be kept.
                const bool ok = counted && CountRowChange(primary->rows[indexes[k]]);
                keep[size_t(indexes[k])] = ok ? 0 : 2;
                counted = ok;
                ++removed;
            }
        }
    }
    if (removed == 0) return;
    if (filtered->rows == nullptr) filtered->AllocRowArray();
    // Room for the rows and the free entry an append leaves.
    if (!counted || filtered->rows == nullptr ||
        !filtered->Grow(filtered->rowCount + removed + 1 - filtered->capacity)) {
        for (int32_t i = 0; i < count; ++i) {
            if (keep[size_t(i)] == 0) CountRowChange(primary->rows[i], -1);
        }
        return;
    }
    // The last removed row goes first: removed row k (in primary order)
    // lands at base + removed - 1 - k.
    ItemSlot** out = filtered->rows + filtered->rowCount + removed - 1;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        ItemSlot* row = primary->rows[i];
        if (keep[size_t(i)] == 1) {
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

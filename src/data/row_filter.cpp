// Running the filter of a report's table: rows move between the primary and
// the filter buffer by their pointers, keeping items, status and originals.
#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/data_services.h"
#include "data/share_data.h"
#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "host/instance.h"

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

// Moves the primary rows for which the filter is not exactly true to the
// filter buffer, last row first; the kept rows close up in their order.
// Every row is evaluated before any moves. When the filter buffer cannot
// grow to take them, every row stays shown.
void FilterPrimaryRows(LXInstance* instance, TableData* table, const ExprNode* filter) {
    LXDataBuffer* primary = table->primaryBuffer;
    LXFilterBuffer* filtered = table->filterBuffer;
    const int32_t count = primary->rowCount;
    const AttrExpr* holder = static_cast<const AttrExpr*>(filter);
    const ExprNode* node = holder->tree != nullptr ? holder->tree : filter;
    std::vector<char> keep(size_t(count), 1);
    int32_t removed = 0;
    for (int32_t i = count - 1; i >= 0; --i) {
        EvalContext ctx{instance, table, i};
        if (EvalExprBool(node, ctx) != 1) {
            keep[size_t(i)] = 0;
            ++removed;
        }
    }
    if (removed == 0) return;
    if (filtered->rows == nullptr) filtered->AllocRowArray();
    // Room for the rows and the free entry an append leaves.
    if (!filtered->Grow(filtered->rowCount + removed + 1 - filtered->capacity)) return;
    // The last removed row goes first: removed row k (in primary order)
    // lands at base + removed - 1 - k.
    ItemSlot** out = filtered->rows + filtered->rowCount + removed - 1;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        ItemSlot* row = primary->rows[i];
        if (keep[size_t(i)] != 0) {
            primary->rows[kept++] = row;
        } else {
            CountChange(row);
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
    if (filtered->rowCount == 0 && filtered->rows != nullptr) filtered->Clear();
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

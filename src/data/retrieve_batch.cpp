// How many rows one retrieve-as-needed step fetches.
#include <climits>

#include "data/buffer.h"
#include "data/retrieve.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "platform/win/window.h"

namespace {

// Aggregates over all rows, a page or an object (graphs among them), or a
// graph report: values that need every row.
bool NeedsEveryRow(const LXInstance* instance) {
    return instance->tableData->aggregates != nullptr || instance->pageAggregates != nullptr ||
           instance->objectAggregates != nullptr || instance->presentationStyle == lxStyleGraph;
}

}  // namespace

int32_t GetRetrieveBatchSize(LXInstance* instance) {
    TableData* table = instance->tableData;
    // Everything at once where the whole row set matters: for this report or
    // for a view that shows its data.
    if (table->sort != nullptr || table->filterExpression != nullptr || instance->groupCount > 0 ||
        instance->Flag3(lxFlag3NestedInstance) || NeedsEveryRow(instance)) {
        return INT32_MAX;
    }
    for (int32_t i = 0; table->sharers != nullptr && i < table->sharers->count; ++i) {
        const LXInstance* view = table->sharers->items[i];
        if (view != nullptr && view->tableData != nullptr && NeedsEveryRow(view)) return INT32_MAX;
    }
    // The detail row's height; a report without a detail band counts its
    // rows by the character height.
    int32_t rowHeight = 0;
    if (instance->detailBand != nullptr) {
        rowHeight = RowDetailHeightPixels(instance);
        if (rowHeight <= 0 && instance->presentationStyle != lxStyleRichText) return INT32_MAX;
    }
    if (rowHeight <= 0) rowHeight = instance->charHeight > 0 ? instance->charHeight : 16;
    // One window of rows: the client area, else the layout height, else a
    // screenful of 24 rows.
    int32_t height = 0;
    RECT client{};
    if (instance->window != nullptr && GetClientRect(instance->window, &client)) height = client.bottom - client.top;
    if (height <= 0) height = instance->layoutHeight > 0 ? instance->layoutHeight : 24 * rowHeight;
    int64_t rows = int64_t(height / rowHeight) * RowsAcrossOf(instance) + 1;
    return rows > INT32_MAX ? INT32_MAX : int32_t(rows);
}

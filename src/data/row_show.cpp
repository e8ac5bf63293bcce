/*
 * Brings a report's layout, scroll bars and window up to date after its rows changed.
 * ShowChangedRows does the whole job for a report with its own window, LayOutRowsAgain only the
 * layout steps without repainting. LaidOutRowsEnd is read before a change and its answer handed to
 * FollowLaidOutRowsEnd afterwards, which shifts the summary position and total height by the
 * difference.
 */
#include "data/row_show.h"

#include <algorithm>

#include "core/instance.h"
#include "core/report_workers.h"
#include "data/buffer.h"
#include "data/paging.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "platform/win/paint.h"

void ShowChangedRows(LXInstance* instance, int32_t index, const RECT* before, bool above) {
    HWND window = instance != nullptr ? instance->window : nullptr;
    if (window == nullptr || (instance->creationStyle & lxCreateWindowless) != 0 ||
        instance->Flag3(lxFlag3NestedInstance))
        return;
    ReportWorkers& workers = CurrentReportWorkers();
    const BandDefinition* detail = instance->detailBand;
    bool ownHeights = instance->Flag3(lxFlag3ExplicitRowHeights) || RowsAcrossOf(instance) > 1 ||
                      (detail != nullptr && detail->autosize != 0);
    // Layout comes first, so that the visible range and the scroll bars follow the new row
    // positions.
    if (ownHeights) workers.ComputeRowLayout(instance, true);
    workers.UpdateVisibleRowRange(instance);
    workers.UpdateScrollBars(instance);
    RECT row{};
    if (above) {
        InvalidateRect(window, nullptr, TRUE);
    } else if (before != nullptr || GetRowRect(instance, &row, index) != 0) {
        // A given before wins over the row's present rectangle: with a top of 120, everything from
        // there to the bottom of the client area is repainted.
        RECT below{0, before != nullptr ? before->top : row.top, instance->clientWidth, instance->clientHeight};
        InvalidateRect(window, &below, TRUE);
    }
}

void LayOutRowsAgain(LXInstance* instance) {
    ReportWorkers& workers = CurrentReportWorkers();
    workers.ComputeRowLayout(instance, true);
    workers.UpdateVisibleRowRange(instance);
    workers.UpdateScrollBars(instance);
}

int32_t LaidOutRowsEnd(const LXInstance* instance) {
    const TableData* table = instance != nullptr ? instance->tableData : nullptr;
    const LXDataBuffer* primary = table != nullptr ? table->primaryBuffer : nullptr;
    if (primary == nullptr || primary->rowCount <= 0 || primary->rows == nullptr) return -1;
    const RowGeometry* g = RowGeometryOf(primary->rows[primary->rowCount - 1], table->geometrySlot);
    return g != nullptr ? g->y + g->height : -1;
}

void FollowLaidOutRowsEnd(LXInstance* instance, int32_t endBefore) {
    LXPagingState* paging = instance != nullptr ? instance->paging : nullptr;
    if (paging == nullptr) return;
    const int32_t endNow = LaidOutRowsEnd(instance);
    if (endNow < 0 || endBefore < 0) {
        // No rows, or the first ones: what lies below them comes from the
        // rows alone until they are laid out again.
        paging->summaryY = -1;
        paging->totalHeight = 0;
        return;
    }
    const int32_t moved = endNow - endBefore;
    // With the end going from 320 to 300, moved is -20: a summary at 350 goes to 330 and a height
    // of 400 to 380. An unset summary (-1) or height (0) stays unset, and a set height does not
    // drop below the rows' end.
    if (paging->summaryY >= 0) paging->summaryY += moved;
    if (paging->totalHeight > 0) paging->totalHeight = std::max(paging->totalHeight + moved, endNow);
}

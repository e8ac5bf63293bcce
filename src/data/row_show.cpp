#include "data/row_show.h"

#include "core/instance.h"
#include "core/report_workers.h"
#include "data/buffer.h"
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
    if (ownHeights) workers.ComputeRowLayout(instance, true);
    workers.UpdateVisibleRowRange(instance);
    workers.UpdateScrollBars(instance);
    RECT row{};
    if (above) {
        InvalidateRect(window, nullptr, TRUE);
    } else if (before != nullptr || GetRowRect(instance, &row, index) != 0) {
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

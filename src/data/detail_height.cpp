/*
 * Stores a host-given height in the geometry of a range of rows, then lays the rows out once and
 * repaints the window before returning.
 */
#include "data/detail_height.h"

#include "data/buffer.h"
#include "data/entry.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "core/instance.h"
#include "core/report_workers.h"
#include "core/units.h"
#include "platform/win/paint.h"

int SetDetailHeights(LXInstance* instance, int32_t first, int32_t last, int32_t height) {
    if (instance->tableData == nullptr) return lxBadInstance;
    if (instance->detailBand != nullptr && instance->detailBand->autosize != 0) return lxBadInstance;
    TableData* table = instance->tableData;
    LXDataBuffer* primary = table != nullptr ? table->primaryBuffer : nullptr;
    int32_t rows = primary != nullptr ? primary->rowCount : 0;
    // Without a primary buffer rows is 0, so any first fails here. Only last is cut: with 10 rows,
    // 8 to 20 becomes 8 to 10, indexes 7 to 9.
    if (first < 1 || first > rows || last < 1 || last < first) return -1;
    if (last > rows) last = rows;
    instance->SetFlag3(lxFlag3ExplicitRowHeights, true);
    int32_t pixels = UnitsToPixelsY(instance, height);
    // Both stored forms must agree, so the unit height is derived again from 0 pixels.
    if (pixels < 0) {
        pixels = 0;
        height = PixelsToUnitsY(instance, 0);
    }
    for (int32_t row = first - 1; row < last; ++row) {
        RowGeometry* g = RowGeometryOf(primary->rows[row], table->geometrySlot);
        if (g == nullptr) continue;
        g->flags |= rowGeometryExplicitHeight;
        g->height = pixels;
        g->explicitHeight = height;
    }
    CurrentReportWorkers().ComputeRowLayout(instance, false);
    UpdateVisibleRowRange(instance);
    // The layout must be current by now, because UpdateWindow paints at once.
    if (instance->window != nullptr) {
        InvalidateRect(instance->window, nullptr, TRUE);
        UpdateWindow(instance->window);
    }
    return 0;
}

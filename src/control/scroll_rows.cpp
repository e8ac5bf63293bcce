/*
 * Reads the top and height of primary rows from the geometry kept per row in the table's slot,
 * with one shared lookup that turns a row outside the buffer into 0.
 */
#include "control/scroll_rows.h"

#include "core/instance.h"
#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/table_data.h"

namespace {

const RowGeometry* Geometry(const LXInstance* instance, int32_t row) {
    // The count is 0 without an instance, table or primary buffer, so this test also guards the
    // reads below.
    if (row < 0 || row >= ScrollRowCount(instance)) return nullptr;
    const TableData* table = instance->tableData;
    return RowGeometryOf(table->primaryBuffer->rows[row], table->geometrySlot);
}

}  // namespace

int32_t ScrollRowCount(const LXInstance* instance) {
    const TableData* table = instance != nullptr ? instance->tableData : nullptr;
    return table != nullptr && table->primaryBuffer != nullptr ? table->primaryBuffer->rowCount : 0;
}

int32_t ScrollRowY(const LXInstance* instance, int32_t row) {
    const RowGeometry* g = Geometry(instance, row);
    return g != nullptr ? g->y : 0;
}

int32_t ScrollRowHeight(const LXInstance* instance, int32_t row) {
    const RowGeometry* g = Geometry(instance, row);
    return g != nullptr ? g->height : 0;
}

int32_t ScrollRowBlockTop(LXInstance* instance, int32_t row) {
    const int32_t top = ScrollRowY(instance, row);
    const GroupBreakRecord* breaks = Geometry(instance, row) != nullptr ? RowGroupBreaks(instance, row) : nullptr;
    // Only a header above the row moves the top: a header at 80 and a row at 100 give 80.
    return breaks != nullptr && breaks->firstBegins != nullptr && breaks->headerY < top ? breaks->headerY : top;
}

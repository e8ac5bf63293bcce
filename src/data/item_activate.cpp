#include "data/item_activate.h"

#include "core/window_codes.h"
#include "data/buffer.h"
#include "data/current_item.h"
#include "data/items.h"
#include "data/row_geometry.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "objects/blob_objects.h"
#include "objects/column.h"

int OleActivate(LXInstance* instance, int32_t row, int32_t column, int32_t verb) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return -5;
    if (row < 1 || row > GetRowCount(table, bufferPrimary)) return -1;
    if (column < 1 || column >= table->slotCount) return -2;
    const GobDefinition* object = table->columns[column].object;
    if (object == nullptr) return -5;
    if (object->kind != gobTableBlob) return -2;
    // The cell's object opens through its own site; without a server here
    // that ends in the site's code for the step that failed.
    return OpenTableBlobCell(instance, static_cast<TableBlobDefinition*>(const_cast<GobDefinition*>(object)), row - 1,
                             verb);
}

/*
 * Resets the table data's current item and visible rows to -1 and finds the largest column width
 * before a report is used; an instance without table data is left alone.
 */
#include "data/prepare_use.h"

#include "data/current_item.h"
#include "data/table_data.h"
#include "core/instance.h"

namespace {

// The smallest width the layout reserves for an item, in characters.
constexpr int32_t kLeastItemWidth = 512;

}  // namespace

void PrepareTableForUse(LXInstance* instance) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) {
        return;
    }
    table->currentColumn = -1;
    table->currentRow = -1;
    table->largestItemWidth = kLeastItemWidth;
    // Slot 0 is skipped. Widths 20 and 40 leave the floor of 512, while 900 replaces it.
    for (int c = 1; c < table->slotCount; ++c) {
        if (table->columns[c].width > table->largestItemWidth) {
            table->largestItemWidth = table->columns[c].width;
        }
    }
    RebuildTabObjectList(instance);
    table->firstVisibleRow = -1;
    table->lastVisibleRow = -1;
}

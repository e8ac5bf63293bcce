#include "data/item_activate.h"

#include "core/window_codes.h"
#include "data/buffer.h"
#include "data/current_item.h"
#include "data/items.h"
#include "data/row_geometry.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "objects/column.h"

namespace {

// Style bits that keep an item from being edited in place.
constexpr uint32_t kEditDisplayOnly = 0x00200000;  // edit and ink edit
constexpr uint32_t kEditMaskReadOnly = 0x10000000;

bool EditableHere(const ColumnDefinition* object, uint32_t style) {
    if (style == colStyleEditMask) return (object->editStyle & kEditMaskReadOnly) == 0;
    return (object->editStyle & kEditDisplayOnly) == 0;
}

int TabIndexOf(const TableData* table, const GobDefinition* object) {
    for (int16_t i = 0; table->tabObjects != nullptr && i < table->tabObjectCount; ++i) {
        if (table->tabObjects[i] == object) return i;
    }
    return -1;
}

}  // namespace

int GetEditControlRect(LXInstance* instance, RECT* rect) {
    if (instance == nullptr || rect == nullptr || instance->Flag2(lxFlag2Printing)) return 0;
    const ColumnDefinition* object = GetCurrentColumnObject(instance);
    if (object == nullptr || instance->Flag2(lxFlag2PrintPreview) || !HasColumnObjects(instance) ||
        !instance->Flag2(lxState2HasFocus)) {
        return 0;
    }
    uint32_t style = object->editStyle & colStyleMask;
    bool gridLike = instance->presentationStyle == lxStyleGrid || instance->presentationStyle == lxStyleCrosstab ||
                    instance->presentationStyle == lxStyleGridTree;
    if (gridLike && (style == colStyleEdit || style == colStyleInkEdit)) return 0;
    // Check boxes, radio buttons and the drop-down styles place their own
    // editor through their presenters, which this build does not carry.
    if (style != colStyleEdit && style != colStyleInkEdit && style != colStyleEditMask) return 0;
    if (!EditableHere(object, style)) return 0;
    TableData* table = instance->tableData;
    RECT item{};
    if (GetItemScreenRect(instance, &item, table->currentRow, TabIndexOf(table, object), false) == 0) return 0;
    *rect = {item.left - 1, item.top - 1, item.right + 1, item.bottom + 1};
    return 1;
}

int OleActivate(LXInstance* instance, int32_t row, int32_t column, int32_t) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return -5;
    if (row < 1 || row > GetRowCount(table, bufferPrimary)) return -1;
    if (column < 1 || column >= table->slotCount) return -2;
    const GobDefinition* object = table->columns[column].object;
    if (object == nullptr) return -5;
    if (object->kind != gobTableBlob) return -2;
    // The item's bytes stay as they are: without an OLE server nothing can
    // be activated, so the item counts as holding no object.
    return -5;
}

/*
 * Answers what an editor needs to know about the report's current cell (its column object, row,
 * text, font, limit and code table) and keeps the table's list of column objects sorted for
 * tabbing. The questions about the cell go through GetCurrentColumnObject, which checks the
 * table's current row and column first; without a current cell they answer null, 0 or -1.
 * RebuildTabObjectList fills the list from the table's columns, and SortTabOrder puts it in order
 * of tab sequence. The list holds plain pointers to the objects, so it has to be rebuilt when a
 * column's object is replaced.
 */
#include "data/current_item.h"

#include <string>

#include "data/buffer.h"
#include "platform/shr/code_table_text.h"
#include "data/item_text.h"
#include "data/tab_order.h"
#include "definition/report_walk.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "objects/column.h"
#include "platform/shr/pool.h"
#include "platform/shr/sort.h"

namespace {

// Receives the list's pointers themselves, not their addresses. The cast needs a list of column
// objects alone, which RebuildTabObjectList ensures by testing the kind. Null pointers sort first.
int CompareTabOrder(const void* a, const void* b) {
    if (a == nullptr || b == nullptr) return a == nullptr ? (b == nullptr ? 0 : -1) : 1;
    int16_t x = static_cast<const ColumnDefinition*>(a)->tabSequence;
    int16_t y = static_cast<const ColumnDefinition*>(b)->tabSequence;
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

const ColumnDefinition* GetCurrentColumnObject(LXInstance* instance) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    // currentRow is tested only against its lower end here; GetCurrentItemRow tests the upper one
    // after adding the object's offset.
    if (table == nullptr || table->primaryBuffer == nullptr || table->primaryBuffer->rowCount <= 0 ||
        table->currentRow < 0 || table->currentColumn < 1 || table->currentColumn >= table->slotCount) {
        return nullptr;
    }
    const GobDefinition* object = table->columns[table->currentColumn].object;
    // The kind test is what makes the downcast valid, as a slot may hold another kind of object or
    // none.
    return object != nullptr && object->kind == gobColumn ? static_cast<const ColumnDefinition*>(object) : nullptr;
}

int32_t GetCurrentItemRow(LXInstance* instance) {
    const ColumnDefinition* object = GetCurrentColumnObject(instance);
    if (object == nullptr) return -1;
    TableData* table = instance->tableData;
    // With several rows in one detail, the object's offset is added to the current row: row 4 with
    // rowInDetail 2 is row 6, and -1 if the buffer has just 6 rows (0 to 5). The sum is made in 64
    // bits so that it cannot overflow.
    int64_t row = int64_t(table->currentRow) + (object->rowInDetail > 0 ? object->rowInDetail : 0);
    return row < table->primaryBuffer->rowCount ? int32_t(row) : -1;
}

bool FindCodeTableDisplay(const char16_t* codeTable, const char16_t* data, char16_t** display,
                          LXInstance* instance) {
    *display = nullptr;
    if (codeTable == nullptr || data == nullptr) return false;
    for (const CodeTablePair& pair : ParseCodeTableText(codeTable)) {
        // The first matching pair wins. A pair without data is skipped, so it cannot pass for one
        // whose data is empty text.
        if (pair.hasData && pair.data == data) {
            *display = shPoolStrDup(instance->pool, pair.display);
            // The display text is a copy from the report's pool; false here means the copy could
            // not be made.
            return *display != nullptr;
        }
    }
    return false;
}

char16_t* GetCurrentItemText(LXInstance* instance) {
    const ColumnDefinition* object = GetCurrentColumnObject(instance);
    int32_t row = GetCurrentItemRow(instance);
    if (object == nullptr || row < 0) return nullptr;
    TableData* table = instance->tableData;
    int column = table->currentColumn;
    LXDataBuffer* b = table->primaryBuffer;
    void* value = b->GetItem(row, column);
    // Noted before the item is released, since value must not be used afterwards.
    bool isNull = value == nullptr;
    b->ReleaseItemCopy(row, column, value);
    if (isNull) {
        char16_t* shown = nullptr;
        // A null value shows the display text paired with null! in the code table; without such a
        // pair the usual text below is taken.
        if (FindCodeTableDisplay(table->columns[column].values, u"null!", &shown, instance)) return shown;
    }
    std::u16string text = (object->editStyle & colStyleMask) == colStyleDdlx
                              ? GetItemRawText(instance, row, column)
                              : GetItemDisplayText(instance, row, object);
    // Either way the caller gets a copy from the report's pool, not a pointer into the buffer.
    return shPoolStrDup(instance->pool, text);
}

const FontRecord* GetCurrentItemFont(LXInstance* instance) {
    const ColumnDefinition* object = GetCurrentColumnObject(instance);
    return object != nullptr ? object->font : nullptr;
}

int16_t GetCurrentItemLimit(LXInstance* instance) {
    const ColumnDefinition* object = GetCurrentColumnObject(instance);
    return object != nullptr ? object->limit : 0;
}

int16_t GetCurrentObjectIndex(LXInstance* instance) {
    const ColumnDefinition* object = GetCurrentColumnObject(instance);
    // 0 can be the object's own state or mean that there is no current column object.
    return object != nullptr ? object->editState : 0;
}

const char16_t* GetCurrentCodeTable(LXInstance* instance) {
    const ColumnDefinition* object = GetCurrentColumnObject(instance);
    // A non-null object proves that the table exists and currentColumn is within its slots, so
    // neither is tested again. The result points at the column's own text, not at a copy.
    return object != nullptr ? instance->tableData->columns[instance->tableData->currentColumn].values : nullptr;
}

void SortTabOrder(LXInstance* instance) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->tabObjects == nullptr || table->tabObjectCount <= 1) return;
    shSortPointers(reinterpret_cast<void**>(table->tabObjects), size_t(table->tabObjectCount), CompareTabOrder);
}

int RebuildTabObjectList(LXInstance* instance) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return 0;
    int count = 0;
    for (int c = 1; c < table->slotCount; ++c) {
        const GobDefinition* o = table->columns[c].object;
        count += o != nullptr && o->kind == gobColumn ? 1 : 0;
    }
    // The extra element keeps the size above zero when there are no column objects, and leaves a
    // null at the end of the list.
    auto** list = static_cast<GobDefinition**>(shPoolAllocZero(instance->pool, sizeof(GobDefinition*) * size_t(count + 1)));
    // The old list is still in place at this point and stays usable.
    if (list == nullptr) return 0;
    int n = 0;
    for (int c = 1; c < table->slotCount; ++c) {
        GobDefinition* o = table->columns[c].object;
        // Must be the same test as in the counting loop, or the writes could run past the list.
        if (o != nullptr && o->kind == gobColumn) list[n++] = o;
    }
    // Objects outside the detail band, and every object of a label report
    // or of a report nested in or made for another, take no tabs.
    ForEachBandObject(
        instance, nullptr,
        [](LXInstance* in, GobDefinition* o, void*) {
            // The walk is limited to gobColumn, so the cast holds.
            auto* column = static_cast<ColumnDefinition*>(o);
            if (OutsideRunTimeTabOrder(in, o)) {
                HoldOutOfTabOrder(in, column);
            } else {
                ReturnToTabOrder(column);
            }
            return 0;
        },
        gobColumn);
    // Frees the old array only; the objects it pointed to belong to the columns.
    if (table->tabObjects != nullptr) shPoolFree(instance->pool, table->tabObjects);
    table->tabObjects = list;
    table->tabObjectCount = int16_t(count);
    // Sorted after the walk, which has by then settled which columns take tabs.
    SortTabOrder(instance);
    return 1;
}

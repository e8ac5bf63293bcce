/*
 * Keeps a report's current row and item and the selected bit of its rows, repaints what changes
 * and talks to the host about it. currentRow is a 0-based index and currentColumn a slot number
 * from 1 up, both in the table data; the selected bit sits in the row's geometry for this view.
 * SetRowColumn does a full move inside RunDataEntry: it asks through NotifyRowFocusChanging, moves
 * with ChangeCurrentRow and then reports the new item. Selection goes through MarkSelected, whose
 * answer tells SelectRow whether a row needs repainting.
 */
#include "data/row_select.h"
#include "data/changed_rows.h"

#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/entry.h"
#include "data/notify.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/column_dependencies.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "objects/column.h"
#include "platform/shr/pool.h"
#include "platform/win/gdi.h"
#include "platform/win/paint.h"

namespace {

// Creation style bit: the selection follows the current row.
constexpr uint32_t kSelectionFollowsFocus = 0x04;

bool IsNestedChild(const LXInstance* instance) {
    return instance->Flag3(lxFlag3NestedInstance);
}

int32_t RowCount(const LXInstance* instance) {
    return instance->tableData != nullptr ? GetRowCount(instance->tableData, bufferPrimary) : 0;
}

int32_t RowsPerRecord(const LXInstance* instance) {
    return instance->rowsPerDetail > 1 ? instance->rowsPerDetail : 1;
}

// This view's geometry of a primary row (0-based), or null.
RowGeometry* ViewGeometry(LXInstance* instance, int32_t row) {
    TableData* table = instance->tableData;
    // A row of -1, as when there is no current row, gets null here, and MarkSelected then does
    // nothing.
    if (table == nullptr || table->primaryBuffer == nullptr || row < 0 || row >= table->primaryBuffer->rowCount)
        return nullptr;
    return RowGeometryOf(table->primaryBuffer->rows[row], table->geometrySlot);
}

void InvalidateRow(LXInstance* instance, int32_t row) {
    if (instance->window == nullptr || row < 0) return;
    RECT rect{};
    if (GetRowRect(instance, &rect, row) != 0) InvalidateRect(instance->window, &rect, 1);
}

// The column object of the current item, or null.
const ColumnDefinition* CurrentObject(LXInstance* instance) {
    TableData* table = instance->tableData;
    if (table == nullptr || table->currentColumn < 1 || table->currentColumn >= table->slotCount) return nullptr;
    const GobDefinition* g = table->columns[table->currentColumn].object;
    return g != nullptr && g->kind == gobColumn ? static_cast<const ColumnDefinition*>(g) : nullptr;
}

int32_t CurrentRowOffset(LXInstance* instance) {
    const ColumnDefinition* object = CurrentObject(instance);
    return object != nullptr && RowsPerRecord(instance) > 1 ? object->rowInDetail : 0;
}

// The tab object of a column on a row's line of its record, or null.
const ColumnDefinition* TabObjectOf(LXInstance* instance, int column, int32_t row) {
    TableData* table = instance->tableData;
    int32_t offset = (row - 1) % RowsPerRecord(instance);
    for (int16_t i = 0; i < table->tabObjectCount; ++i) {
        const GobDefinition* g = table->tabObjects[i];
        if (g == nullptr || g->kind != gobColumn) continue;
        const auto* c = static_cast<const ColumnDefinition*>(g);
        if (c->column == column && (RowsPerRecord(instance) == 1 || c->rowInDetail == offset)) return c;
    }
    return nullptr;
}

// Sets the selected bit of a row in this view; true when it changed.
bool MarkSelected(LXInstance* instance, int32_t row, bool select) {
    RowGeometry* g = ViewGeometry(instance, row);
    if (g == nullptr || ((g->flags & rowGeometrySelected) != 0) == select) return false;
    g->flags = select ? uint16_t(g->flags | rowGeometrySelected) : uint16_t(g->flags & ~rowGeometrySelected);
    if (select) NoteRowSelected(instance->tableData, instance->tableData->primaryBuffer->rows[row], row);
    return true;
}

}  // namespace

int32_t GetCurrentRowNumber(LXInstance* instance) {
    if (instance == nullptr || IsNestedChild(instance)) return 0;
    TableData* table = instance->tableData;
    int32_t count = RowCount(instance);
    // RowCount is 0 without table data, so the count test must come first: it guards the reads
    // through table.
    if (count <= 0 || table->currentRow < 0 || table->currentRow >= count) return 0;
    return table->currentRow + 1 + CurrentRowOffset(instance);
}

int GetCurrentColumnNumber(LXInstance* instance) {
    if (instance == nullptr || IsNestedChild(instance) || RowCount(instance) <= 0) return 0;
    const ColumnDefinition* object = CurrentObject(instance);
    return object != nullptr ? object->column : 0;
}

std::u16string GetCurrentColumnName(LXInstance* instance) {
    if (GetCurrentColumnNumber(instance) == 0) return {};
    // A column number other than 0 proves that there is a current object, so it is used without a
    // null test.
    const ColumnDefinition* object = CurrentObject(instance);
    if (object->name != nullptr && object->name[0] != 0) return object->name;
    const char16_t* name = instance->tableData->columns[object->column].name;
    return name != nullptr ? name : u"";
}

int GetCurrentRowColumn(LXInstance* instance, int32_t* row, int32_t* column) {
    if (instance == nullptr || IsNestedChild(instance) || RowCount(instance) <= 0 ||
        instance->tableData->tabObjectCount <= 0) {
        return -3;
    }
    if (row != nullptr) *row = GetCurrentRowNumber(instance);
    if (column != nullptr) *column = GetCurrentColumnNumber(instance);
    return 0;
}

int NotifyRowFocusChanging(LXInstance* instance, int32_t current, int32_t next) {
    if (IsNestedChild(instance) || !IsEventEnabled(instance, evRowFocusChanging)) return 1;
    SetEventArgs(instance, {intptr_t(current + 1), intptr_t(next + 1)});
    // The host's answer is turned round: 0 from the host allows the move and gives 1, another
    // answer refuses it and gives 0.
    return NotifyOwner(instance, evRowFocusChanging) == 0 ? 1 : 0;
}

void ChangeCurrentRow(LXInstance* instance, int32_t row, int32_t old, bool notify) {
    if (IsNestedChild(instance)) return;
    TableData* table = instance->tableData;
    if (table == nullptr) return;
    bool follows = (instance->creationStyle & kSelectionFollowsFocus) != 0;
    if (follows) {
        // Deselecting comes first, so that a call with row equal to old leaves the row selected.
        MarkSelected(instance, old, false);
        MarkSelected(instance, row, true);
        InvalidateRow(instance, old);
        InvalidateRow(instance, row);
    }
    if (instance->focusIndicatorKind != 0) InvalidateRow(instance, old);
    // Objects that show the current row repaint on the old row with it
    // still current, then on the new one.
    if (instance->currentRowDependents != nullptr) RefreshColumnDependents(instance, instance->currentRowDependents, -1);
    table->currentRow = row;
    if (instance->focusIndicatorKind != 0) InvalidateRow(instance, row);
    if (instance->currentRowDependents != nullptr) RefreshColumnDependents(instance, instance->currentRowDependents, -1);
    // While the host handles this event, a further row change still moves and repaints but sends
    // no second event, which keeps a host that moves the row there from looping.
    if (notify && IsEventEnabled(instance, evRowFocusChanged) && !instance->rowFocusChangedRunning) {
        // A destroyed report unwinds through here: the guard then must not
        // touch it, so it is cleared only on a normal return.
        instance->rowFocusChangedRunning = true;
        SetEventArgs(instance, {intptr_t(table->primaryBuffer != nullptr ? table->currentRow + 1 : 0)});
        NotifyOwner(instance, evRowFocusChanged);
        if (!IsLiveInstance(instance)) return;  // the host ended the report
        instance->rowFocusChangedRunning = false;
    }
    // UpdateWindow paints the invalid area at once instead of waiting for the message queue, so
    // the selection keeps up with the focus.
    if (follows && instance->window != nullptr) UpdateWindow(instance->window);
}

int NotifyItemFocusChanged(LXInstance* instance) {
    if (!IsEventEnabled(instance, evItemFocusChanged)) return 0;
    TableData* table = instance->tableData;
    int32_t current = table != nullptr ? table->currentRow : -1;
    const ColumnDefinition* object = CurrentObject(instance);
    if (object == nullptr) {
        // Without an item the event carries only the row and a 0; with one, the row includes the
        // object's line in the record, as GetCurrentRowNumber counts it.
        SetEventArgs(instance, {intptr_t(current + 1), 0});
    } else {
        char16_t* name = SetEventText(instance, object->name != nullptr ? object->name : u"");
        SetEventArgs(instance, {intptr_t(current + CurrentRowOffset(instance) + 1), reinterpret_cast<intptr_t>(name),
                                intptr_t(object->column)});
    }
    return NotifyOwner(instance, evItemFocusChanged);
}

int SetRowColumn(LXInstance* instance, int32_t row, int32_t column) {
    if (instance == nullptr || IsNestedChild(instance) || instance->presentationStyle == lxStyleCrosstab) return -3;
    TableData* table = instance->tableData;
    int32_t count = RowCount(instance);
    // This also turns away a report without table data, whose count is 0, so table can be used
    // from here on.
    if (row < 1 || row > count) return -1;
    const ColumnDefinition* target = nullptr;
    if (column != 0 && table->tabObjects != nullptr && table->tabObjectCount > 0) {
        if (column < 1 || column >= table->slotCount) return -2;
        // The object is looked up for the row asked for, before row is taken back to its record:
        // with three rows per record, row 8 needs an object on line (8 - 1) % 3 = 1 and then
        // becomes row 7.
        target = TabObjectOf(instance, column, row);
        if (target == nullptr || target->tabSequence == colNoTabStop) return -4;
        // The focus stays on the first row of the record.
        row -= (row - 1) % RowsPerRecord(instance);
    }
    // A host that ends the report in one of the events ends the call with -1.
    return RunDataEntry(instance, EntryOptions(), [&](LXInstance*) {
        int32_t next = row - 1;
        if (next != table->currentRow) {
            // A refusal leaves before the item is touched, so row and column both stay as they
            // were.
            if (NotifyRowFocusChanging(instance, table->currentRow, next) == 0) return 0;
            ChangeCurrentRow(instance, next, table->currentRow, true);
        }
        if (target != nullptr && table->currentColumn != column) {
            // Stored before the host is told, because NotifyItemFocusChanged reads the new item
            // from the table data.
            table->currentColumn = column;
            NotifyItemFocusChanged(instance);
        }
        return 0;
    });
}

int SelectRow(LXInstance* instance, int32_t row, bool select, bool repaint) {
    if (instance == nullptr || IsNestedChild(instance)) return -5;
    TableData* table = instance->tableData;
    int32_t count = RowCount(instance);
    // Row 0 passes even without rows: the loop then runs from 0 to -1, that is not at all, and the
    // answer is 0.
    if (table == nullptr || row < 0 || row > count) return -1;
    if (select) SetTableFlag(table, tableFlagSelectionChanged, true);
    // Both ends are 0-based: with 5 rows, row 0 gives 0 to 4 and row 3 gives 2 to 2.
    int32_t first = row == 0 ? 0 : row - 1;
    int32_t last = row == 0 ? count - 1 : row - 1;
    bool visibleChange = false;
    for (int32_t i = first; i <= last; ++i) {
        if (!MarkSelected(instance, i, select)) continue;
        // Only rows on screen need repainting (one more below for a tree).
        int32_t lastShown = table->lastVisibleRow + (instance->tree != nullptr ? 1 : 0);
        if (i >= table->firstVisibleRow && i <= lastShown) {
            InvalidateRow(instance, i);
            visibleChange = true;
        }
    }
    // Values that depend on the selection are worked out before the window is updated below, so
    // that an immediate paint shows the new ones.
    if (TableFlag(table, tableFlagSelectionDependent)) {
        RecalcAllAggregates(instance);
        RefreshComputedFields(instance);
    }
    // Without this call the rows stay invalid and are painted with a later paint message. That is
    // also how it goes inside the host's row-focus-changed event.
    if (repaint && visibleChange && instance->window != nullptr && !instance->rowFocusChangedRunning)
        UpdateWindow(instance->window);
    return 0;
}

int32_t GetSelectedRow(LXInstance* instance, int32_t start) {
    if (instance == nullptr || IsNestedChild(instance)) return 0;
    int32_t count = RowCount(instance);
    // start is a 1-based row used as a 0-based index, which makes the search begin one row later:
    // 3 starts at index 3, row 4. Passing back each answer until 0 therefore walks the selection.
    for (int32_t i = start < 0 ? 0 : start; i < count; ++i) {
        const RowGeometry* g = ViewGeometry(instance, i);
        if (g != nullptr && (g->flags & rowGeometrySelected) != 0) return i + 1;
    }
    return 0;
}

int IsRowSelected(LXInstance* instance, int32_t row) {
    if (instance == nullptr || IsNestedChild(instance)) return 0;
    if (row < 1 || row > RowCount(instance)) return -1;
    const RowGeometry* g = ViewGeometry(instance, row - 1);
    return g != nullptr && (g->flags & rowGeometrySelected) != 0 ? 1 : 0;
}

int SetRowFocusIndicator(LXInstance* instance, int kind, int32_t x, int32_t y, const char16_t* picture) {
    if (instance == nullptr || IsNestedChild(instance)) return -5;
    // This tests the kind still in force, so it must run before the new kind is stored. Only the
    // bitmap of kind 2 is deleted here; for another kind the handle is just dropped.
    if (instance->focusIndicatorKind == 2 && instance->focusIndicatorBitmap != nullptr)
        DeleteObject(instance->focusIndicatorBitmap);
    instance->focusIndicatorBitmap = nullptr;
    if (instance->focusIndicatorPicture != nullptr) {
        shPoolFree(instance->pool, instance->focusIndicatorPicture);
        instance->focusIndicatorPicture = nullptr;
    }
    instance->focusIndicatorKind = int16_t(kind);
    // Only the pair -1, -1 becomes 0, 0; x -1 with y 5 is kept as given.
    instance->focusIndicatorX = int16_t(x == -1 && y == -1 ? 0 : x);
    instance->focusIndicatorY = int16_t(x == -1 && y == -1 ? 0 : y);
    // Bitmaps are drawn by the painter from the kind (2: the hand) or the
    // handle the kind carries; a named picture is kept by name.
    if (kind != 0 && kind != 1 && kind != 2 && picture != nullptr)
        instance->focusIndicatorPicture = shPoolStrDup(instance->pool, picture);
    if (instance->window != nullptr) InvalidateRect(instance->window, nullptr, 1);
    return 1;
}

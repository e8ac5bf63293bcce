/*
 * Repaints what shows an item once its value was changed elsewhere; no item is written here.
 * OnItemChanged serves the report in which the change was made, and when its rows are shared it
 * passes the change to PropagateItemChange, which runs RefreshView on the other views. Both deal
 * with the column's object, the editor, the column's dependents, the row's area and self-sizing
 * rows. OnItemSetNotify is the lighter path for a whole column: it repaints the object alone and
 * leaves editor, dependents and sharing views as they are.
 */
#include "data/item_changed.h"

#include "core/window_codes.h"
#include "core/report_workers.h"
#include "data/current_item.h"
#include "data/row_geometry.h"
#include "data/runtime.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/column_dependencies.h"
#include "core/instance.h"
#include "objects/gob.h"
#include "platform/win/paint.h"

namespace {

// A secondary has its owner in shareOwner, and an owner has its secondaries in sharers, so either
// one means that other views show these rows.
bool Shared(const TableData* table) {
    return table->shareOwner != nullptr || table->sharers != nullptr;
}

// Redraw is on, or objects that must follow the data (graphs, open OLE
// objects) override it.
bool RedrawAllowed(const LXInstance* instance) {
    return !instance->Flag2(lxFlag2RedrawOff) || (instance->stateFlags & lxStateHasGraphs) != 0 ||
           instance->Flag3(lxOption3OleChildWindows);
}

// Columns count from 1, so slot 0 is refused like a column past the end; the result is also null
// for a column without an object.
GobDefinition* ColumnObject(LXInstance* instance, int32_t column) {
    TableData* table = instance->tableData;
    return table != nullptr && column >= 1 && column < table->slotCount ? table->columns[column].object : nullptr;
}

void InvalidateRowAndNext(LXInstance* instance, int32_t row) {
    if (instance->window == nullptr) return;
    // A row for which GetRowRect reports no rectangle is skipped, so row + 1 needs no check
    // against the last row.
    for (int32_t r : {row, row + 1}) {
        RECT rect{};
        if (GetRowRect(instance, &rect, r) != 0) InvalidateRect(instance->window, &rect, 1);
    }
}

// The editor shows the item: it takes the new text and is no longer changed.
void RefreshEditorIfCurrent(LXInstance* instance, int32_t row, int32_t column) {
    if (GetCurrentColumnObject(instance) == nullptr || instance->tableData->currentColumn != column ||
        GetCurrentItemRow(instance) != row) {
        return;
    }
    CurrentReportWorkers().RefreshEditText(instance);
    // Left set, the flag would make a later AcceptTextCore without a text take the editor's
    // content as newly typed and validate it again.
    instance->SetFlag2(lxState2EditChanged, false);
}

void RefreshDependents(LXInstance* instance, int32_t row, int32_t column) {
    ColumnDependency** list = ColumnDependents(instance, column);
    if (list != nullptr) RefreshColumnDependents(instance, *list, row);
}

// Rows of a detail band that sizes itself are laid out again when the
// column's object grows with its text.
void RelayoutIfRowsGrow(LXInstance* instance, const GobDefinition* object) {
    const BandDefinition* detail = instance->detailBand;
    if (object == nullptr || detail == nullptr || object->band != detail || detail->autosize == 0 ||
        (object->flags & gobFlagHeightAutosize) == 0) {
        return;
    }
    ReportWorkers& workers = CurrentReportWorkers();
    // A row that grows moves the rows below it, so the whole window is invalidated and not just
    // the one row.
    if (instance->window != nullptr) InvalidateRect(instance->window, nullptr, 1);
    workers.ComputeRowLayout(instance, true);
    workers.UpdateScrollBars(instance);
    workers.UpdateVisibleRowRange(instance);
}

void RefreshView(LXInstance* view, int32_t row, int32_t column) {
    if (view->tableData == nullptr) return;
    RefreshEditorIfCurrent(view, row, column);
    GobDefinition* object = ColumnObject(view, column);
    if (object != nullptr) RefreshObjectForRow(view, object, row, true);
    RefreshDependents(view, row, column);
    if (view->tableData->lastVisibleRow >= 0) InvalidateRowAndNext(view, row);
    RelayoutIfRowsGrow(view, object);
}

}  // namespace

void OnItemChanged(LXInstance* instance, int32_t row, int32_t column) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || row < 0 || column < 1 || column >= table->slotCount) return;
    bool shared = Shared(table);
    // With shared rows a window-less report goes on, because the other views may have windows to
    // repaint.
    if (instance->IsWindowless() && !shared) return;
    bool redraw = RedrawAllowed(instance);
    GobDefinition* object = ColumnObject(instance, column);
    if (redraw) {
        if (object != nullptr) RefreshObjectForRow(instance, object, row, true);
        if (HasColumnObjects(instance)) InvalidateRowAndNext(instance, row);
    }
    // Done even while redraw is off: otherwise the editor would keep the old text and its changed
    // mark.
    RefreshEditorIfCurrent(instance, row, column);
    if (redraw) {
        RefreshDependents(instance, row, column);
        RelayoutIfRowsGrow(instance, object);
    }
    // The list of views hangs on the owner's table, so a secondary passes its owner; the instance
    // itself goes along as the one to leave out, being refreshed already.
    if (shared) PropagateItemChange(table->shareOwner != nullptr ? table->shareOwner : instance, instance, row, column);
}

void OnItemSetNotify(LXInstance* instance, int32_t column, bool update) {
    if (instance == nullptr || instance->window == nullptr || instance->tableData == nullptr ||
        instance->tableData->lastVisibleRow < 0 || instance->Flag2(lxFlag2RedrawOff)) {
        return;
    }
    GobDefinition* object = ColumnObject(instance, column);
    // Row -1 stands for every visible row here, not for a single one.
    if (object != nullptr) RefreshObjectForRow(instance, object, -1, true);
    if (update) UpdateWindow(instance->window);
}

void PropagateItemChange(LXInstance* owner, LXInstance* changed, int32_t row, int32_t column) {
    if (owner == nullptr || owner->tableData == nullptr) return;
    if (owner != changed) RefreshView(owner, row, column);
    const SharerList* list = owner->tableData->sharers;
    for (int32_t i = 0; list != nullptr && i < list->count; ++i) {
        LXInstance* view = list->items[i];
        // A nested view follows its parent report instead.
        if (view != nullptr && view != changed && !view->Flag3(lxFlag3NestedInstance)) RefreshView(view, row, column);
    }
}

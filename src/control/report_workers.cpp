// The built-in table of report operations: each forwards to the data layer
// where the operation exists and otherwise answers as the operation's "not
// available" case (data entries -1, queries and forwarders 0).
#include "core/report_workers.h"
#include "core/instance_children.h"
#include "core/instance_services.h"
#include "core/stream_request.h"

#include "paint/band_regions.h"
#include "paint/ctrl_draw_service.h"
#include "paint/edit_style_parts.h"
#include "control/button_actions.h"
#include "control/automation_hook.h"
#include "control/print_options_dialog.h"
#include "control/dropdown_helper.h"
#include "control/edit_windows.h"
#include "control/input_state.h"
#include "control/report_input.h"
#include "control/report_window.h"
#include "control/scroll_manager.h"
#include "definition/band_definition.h"
#include "definition/column_dependencies.h"
#include "definition/selection_list.h"
#include "control/sizing_drag.h"
#include "control/sort_dialog.h"
#include "control/wheel_helper.h"
#include "data/group_compute.h"
#include "data/aggregate_values.h"
#include "definition/group.h"
#include "data/buffer.h"
#include "data/column_props.h"
#include "data/data_entries.h"
#include "data/db_context.h"
#include "data/data_services.h"
#include "data/edit_text.h"
#include "data/entry.h"
#include "data/filter_dialog.h"
#include "data/import_choose.h"
#include "data/item_edit.h"
#include "data/modified_rows.h"
#include "data/notify.h"
#include "data/reselect.h"
#include "data/retrieve.h"
#include "data/row_select.h"
#include "data/row_delete.h"
#include "data/row_geometry.h"
#include "data/row_insert.h"
#include "data/runtime.h"
#include "data/sort_spec.h"
#include "data/tab_order.h"
#include "data/table_data.h"
#include "data/update.h"
#include "definition/lorvantine.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/library.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "objects/graph.h"
#include "paint/row_layout.h"
#include "paint/gdi_cache.h"
#include "paint/print_manager.h"
#include "paint/rendering_engine.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/window.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"
#include "styles/grid_interaction.h"
#include "styles/nested_child.h"

namespace {

// Puts the report operations behind one object, so that window and message code calls
// CurrentReportWorkers without knowing which layer does the work. A call brings its instance and
// goes on to a data function or to a helper found through the instance, such as its scroll, edit
// or print manager; where that helper is missing, the method does nothing or gives a neutral
// answer. A leading :: marks the free function of the same name, and without it the method would
// call itself. SetReportWorkers can put another object in front of the built-in one.
constexpr int kNotAvailable = -1;
constexpr int kMoveToRow = 11;  // the scroll manager's move to a row (1-based argument)

// Accepts a null instance, so callers need a single null test, on the table.
TableData* Table(LXInstance* instance) {
    return instance != nullptr ? instance->tableData : nullptr;
}

// The first visible row, 1-based: what the scroll and move messages answer.
int FirstVisibleRow(LXInstance* instance) {
    // The stored row counts from 0: a first visible row of 0 is answered as 1, which leaves 0 free
    // for a report without a table.
    TableData* table = Table(instance);
    return table != nullptr ? table->firstVisibleRow + 1 : 0;
}

}  // namespace

// The root is prepared first, then the edit windows are made. A report without a window gets none
// here; MakeDropDownChildren makes them for that case.
void ReportWorkers::RunRootSetup(LXInstance* instance) {
    if (instance->root != nullptr) {
        instance->root->PrepareForUse();
    }
    // Every column object gets its editor's slot and windows.
    if (EditManager* editors = EditManagerOf(instance); editors != nullptr && instance->window != nullptr) {
        editors->CreateEditWindows();
    }
}

// The order is part of the result: the rows are loaded into the opened store, then sorted, then
// filtered, and the groups and totals are computed last, over the rows that are left and in their
// final order.
void ReportWorkers::PrepareRows(LXInstance* instance) {
    if (instance->tableData == nullptr) {
        return;
    }
    OpenTempItemStore(instance);
    LoadInitialRows(instance);
    if (instance->tableData->sort != nullptr) {
        SortPrimaryRows(instance, nullptr);
    }
    if (instance->tableData->filterExpression != nullptr) {
        ApplyFilter(instance, 0, 0);
    }
    // The rows a report came with have their groups and totals.
    if (instance->groups != nullptr) ::RecalcGroups(instance);
    RecalcAggregates(instance);
}

// CreateReport asks this to decide whether the groups need a second calculation after set-up. The
// walk ends at the first group with aggregates, and a null instance has none.
bool ReportWorkers::HasGroupAggregates(LXInstance* instance) {
    for (GroupDefinition* g = instance != nullptr ? instance->groups : nullptr; g != nullptr; g = g->next) {
        if (g->aggregates != nullptr) return true;
    }
    return false;
}
void ReportWorkers::RecalcGroups(LXInstance* instance) {
    ::RecalcGroups(instance);
}
void ReportWorkers::RegroupAndRefresh(LXInstance* instance) {
    ::RegroupAndRefresh(instance);
}
void ReportWorkers::ComputeRowLayout(LXInstance* instance, bool force) {
    ::ComputeRowLayout(instance, force);
}
// The bands get their sizes first. After that either the preview places them on the sheet or the
// clip regions are built from them, not both.
void ReportWorkers::LayoutBands(LXInstance* instance, int width, int height) {
    LXRegion region(instance);
    region.Layout(width, height);
    // In print preview the bands sit on the sheet.
    if (PrintManager* preview = PreviewManagerOf(instance))
        preview->PlacePreviewBands();
    else
        region.BuildClipRegions();
}
bool ReportWorkers::RowsNeedRelayoutOnResize(LXInstance* instance) {
    // Reports whose rows are not all one height: groups, a detail band
    // that sizes itself, or rows with heights of their own.
    return instance->groupCount > 0 || (instance->detailBand != nullptr && instance->detailBand->autosize != 0) ||
           instance->Flag3(lxFlag3ExplicitRowHeights);
}
void ReportWorkers::UpdateVisibleRowRange(LXInstance* instance) {
    ::UpdateVisibleRowRange(instance);
}
// A report without a scroll manager is left as it is, so callers need no test of their own.
void ReportWorkers::UpdateScrollBars(LXInstance* instance) {
    if (ScrollManager* scroller = ScrollManagerOf(instance)) scroller->UpdateScrollBars();
}
void ReportWorkers::FetchMoreRowsIfAtEnd(LXInstance* instance) {
    // Rows retrieved as needed: a window that now shows the last fetched
    // row fetches the next ones. Print preview fetches as its pages are
    // reached.
    TableData* table = Table(instance);
    // Without an open statement there is nothing more to fetch, and a report that retrieves all
    // its rows at once does not take this path.
    if (table == nullptr || table->retrieveAsNeeded == 0 || !TableFlag(table, tableFlagStatementOpen) ||
        instance->Flag2(lxFlag2PrintPreview)) {
        return;
    }
    const int32_t count = ::GetRowCount(table, bufferPrimary);
    // With 50 rows the last index is 49: a last visible row of 48 returns, 49 fetches. With no
    // rows yet the test is passed over and the first ones are fetched.
    if (count > 0 && table->lastVisibleRow < count - 1) return;
    FetchMoreRows(instance, 0);
}
void ReportWorkers::ApplyPreviewZoomToFit(LXInstance* instance) {
    // Zoom to fit follows the window's size.
    if (instance->Flag2(lxFlag2NegativePreviewZoom) && PreviewManagerOf(instance) != nullptr) {
        // The metrics are brought up to date before the window is marked for painting, so the
        // paint shows the new zoom.
        UpdatePrintMetrics(instance);
        InvalidateRect(instance->window, nullptr, TRUE);
    }
}
// The scroll bars follow the preview's new measurements, so they are updated after them. Without a
// print manager neither is touched.
void ReportWorkers::UpdatePrintMetrics(LXInstance* instance) {
    if (instance->root == nullptr || instance->root->printManager == nullptr) return;
    instance->root->printManager->UpdatePreviewMetrics();
    UpdateScrollBars(instance);
}
void ReportWorkers::BuildLabelLayout(LXInstance* instance) {
    if (instance->root != nullptr) {
        instance->root->BuildLabelLayout();
    }
}
LXInstance* ReportWorkers::LoadLibraryReport(const char16_t* library, const char16_t* object,
                                             LXHostContext* context) {
    // The service takes a list of libraries to search; the single name is passed as a list of one.
    const char16_t* libraries[] = {library};
    return Services().loadLibraryReport(libraries, 1, object, context);
}

// The row counts from 1 and travels in MoveAction's column parameter, whose meaning depends on the
// action.
int ReportWorkers::ScrollToRow(LXInstance* instance, int32_t row) {
    return MoveAction(instance, kMoveToRow, row);
}
int ReportWorkers::MoveAction(LXInstance* instance, int action, int column) {
    ScrollManager* scroller = ScrollManagerOf(instance);
    if (scroller == nullptr) return FirstVisibleRow(instance);
    // The move can notify the host, which may destroy the report. The instance is therefore
    // checked before its table is read again, and 0 is the answer for a report that is gone.
    scroller->Move(action, column);
    return IsLiveInstance(instance) ? FirstVisibleRow(instance) : 0;
}
// The parameters come as code, then position, but the scroll manager takes position, then code, so
// they change places here. The null bar stands for no particular scroll bar window.
void ReportWorkers::ScrollVertically(LXInstance* instance, int code, int position) {
    if (ScrollManager* scroller = ScrollManagerOf(instance)) scroller->OnVScroll(nullptr, position, code);
}
void ReportWorkers::OnHScroll(LXInstance* instance, HWND bar, int position, int code) {
    if (ScrollManager* scroller = ScrollManagerOf(instance)) scroller->OnHScroll(bar, position, code);
}
void ReportWorkers::OnVScroll(LXInstance* instance, HWND bar, int position, int code) {
    if (ScrollManager* scroller = ScrollManagerOf(instance)) scroller->OnVScroll(bar, position, code);
}
// A split set by the program takes the same path as the end of a drag by the user, so both leave
// the panes in the same state.
void ReportWorkers::SetHorizontalSplit(LXInstance* instance, int position) {
    if (ScrollManager* scroller = ScrollManagerOf(instance)) scroller->EndSplitDrag(position);
}
int ReportWorkers::SetSelectionList(LXInstance* instance, const char16_t* text) {
    return SetSelectionListText(instance, text);
}

// The editor follows the current item (the row and column the move left).
void ReportWorkers::ShowEditControl(LXInstance* instance) {
    // The editor can be shown once there are both an edit manager and a table, since the row comes
    // from the table.
    EditManager* editors = EditManagerOf(instance);
    if (editors == nullptr || instance->tableData == nullptr) return;
    editors->Show(instance->tableData->currentRow, CurrentTabIndex(instance), false, false, -1);
}
void ReportWorkers::RefreshEditText(LXInstance* instance) {
    ShowEditControl(instance);
}
// Finds the popup of the current column and acts on it while it is visible, so a second call, or
// one for a column without a popup, does nothing.
void ReportWorkers::CloseDropDown(LXInstance* instance) {
    EditManager* editors = EditManagerOf(instance);
    const ColumnDefinition* column = CurrentColumnObject(instance);
    EditSlot* slot = editors != nullptr ? editors->SlotOf(column) : nullptr;
    if (slot == nullptr) return;
    // A drop-down report's popup is its child report's window.
    LXInstance* child = DropDownChildOf(instance, column);
    // The slot's own list window goes first; without one the window of the drop-down child report
    // is taken. Both may be missing, and then there is nothing to close.
    HWND popup = slot->listWindow != nullptr ? slot->listWindow : child != nullptr ? child->window : nullptr;
    if (popup != nullptr && IsWindowVisible(popup)) PlaceDropDownPopup(instance, popup, slot->editWindow, 128);
}
// The remembered rectangle is replaced by one that no placed editor has, so the next comparison
// finds a difference and the editor is positioned afresh.
void ReportWorkers::UpdateDropDown(LXInstance* instance) {
    if (EditManager* editors = EditManagerOf(instance)) editors->lastRect = RECT{-1, -1, -1, -1};
}
HWND ReportWorkers::GetEditWindow(LXInstance* instance) {
    EditManager* editors = EditManagerOf(instance);
    return editors != nullptr ? editors->CurrentEditor() : nullptr;
}
// Goes further than UpdateDropDown: the editor is marked as hidden as well, so neither its old
// place nor its old visibility is relied on.
void ReportWorkers::ForgetEditorPosition(LXInstance* instance) {
    EditManager* editors = EditManagerOf(instance);
    if (editors == nullptr) return;
    editors->hidden = true;
    editors->lastRect = RECT{-1, -1, -1, -1};
}
void ReportWorkers::CodeTableChanged(LXInstance* instance, int column) {
    if (EditManager* editors = EditManagerOf(instance)) editors->RefillLists(column);
}
void ReportWorkers::RecreateEditControl(LXInstance* instance, GobDefinition* column) {
    EditManager* editors = EditManagerOf(instance);
    // The kind test is what allows the cast below: no object other than a column may be treated as
    // a ColumnDefinition.
    if (editors == nullptr || column == nullptr || column->kind != gobColumn) return;
    editors->CreateEditWindow(static_cast<ColumnDefinition*>(column), true);
    // The current item's editor shows again after the next paint.
    editors->SyncCurrentSlot();
}
void ReportWorkers::ForgetEditControl(LXInstance* instance, GobDefinition* column) {
    EditManager* editors = EditManagerOf(instance);
    if (editors == nullptr || column == nullptr || column->kind != gobColumn) return;
    editors->ReleaseSlot(static_cast<ColumnDefinition*>(column));
}
// Meant for a report without a window. One with a window got its editors in RunRootSetup, so this
// returns at once.
void ReportWorkers::MakeDropDownChildren(LXInstance* instance) {
    if (instance->window != nullptr) return;
    if (EditManager* editors = EditManagerOf(instance)) editors->CreateEditWindows();
}
void ReportWorkers::RetrieveDropDownChildren(LXInstance* instance) {
    ::RetrieveDropDownChildren(instance, nullptr);
}
// False for an object that is not a column, with the text left untouched.
bool ReportWorkers::DropDownDisplayText(LXInstance* instance, int32_t row, const GobDefinition* column,
                                        std::u16string* text) {
    if (column == nullptr || column->kind != gobColumn) return false;
    return DropDownItemDisplayText(instance, row, static_cast<const ColumnDefinition*>(column), text);
}
int ReportWorkers::ColumnAccelerator(LXInstance* instance, char16_t character) {
    return FocusColumnByAccelerator(instance, character);
}

LRESULT ReportWorkers::OnFocus(LXInstance* instance, bool gained, HWND other) {
    return ReportFocusChange(instance, gained, other);
}
// The key code alone is passed on; the repeat count and scan code in the last parameter are
// dropped.
LRESULT ReportWorkers::OnKey(LXInstance* instance, WPARAM key, LPARAM) {
    return ReportKeyDown(instance, key);
}
LRESULT ReportWorkers::OnChar(LXInstance* instance, WPARAM character, LPARAM data) {
    return ReportChar(instance, character, data);
}
LRESULT ReportWorkers::OnMouseMove(LXInstance* instance, int x, int y, WPARAM keys) {
    return ReportMouseMove(instance, x, y, keys);
}
LRESULT ReportWorkers::OnLeftButtonDown(LXInstance* instance, int x, int y, WPARAM keys) {
    return ReportLeftButtonDown(instance, x, y, keys);
}
LRESULT ReportWorkers::OnLeftButtonUp(LXInstance* instance, int x, int y, WPARAM) {
    return ReportLeftButtonUp(instance, x, y);
}
LRESULT ReportWorkers::OnLeftDoubleClick(LXInstance* instance, int x, int y, WPARAM) {
    return ReportLeftDoubleClick(instance, x, y);
}
LRESULT ReportWorkers::OnClickEvent(LXInstance* instance, uint16_t code, int x, int y) {
    return RaiseReportClickEvent(instance, code, x, y);
}
LRESULT ReportWorkers::OnChildCommand(LXInstance* instance, WPARAM wParam, LPARAM lParam) {
    return ReportChildCommand(instance, wParam, lParam);
}
// For kind 6 the control is compared with the current editor and becomes kind 1 on a match. The
// null test is needed because GetEditWindow also answers null: without it a null control would
// match a report that has no editor.
HBRUSH ReportWorkers::ControlColour(LXInstance* instance, int kind, HDC dc, HWND control) {
    // A static window that is the current item's editor (the face of a
    // drop-down) takes the editor's colours; the size box, the scroll bars'.
    if (kind == 6 && control != nullptr && control == GetEditWindow(instance)) kind = 1;
    return ReportControlColour(instance, kind, dc);
}
// The helper exists for this one call, so anything that must last from one turn of the wheel to
// the next has to be kept elsewhere. Without a window the answer is 0.
LRESULT ReportWorkers::OnWheel(LXInstance* instance, WPARAM wParam, LPARAM, int rowStep) {
    return instance->window != nullptr ? WheelHelper(instance).OnMouseWheel(instance->window, wParam, rowStep, false) : 0;
}
void ReportWorkers::OnMouseLeave(LXInstance* instance) {
    // The mouse left the window: no item stays drawn as hot.
    LXCtrlDrawService* theme = ThemeOf(instance);
    if (theme == nullptr || instance->window == nullptr) return;
    // The rectangle is needed here to mark the old hot item for painting, so it is emptied
    // afterwards. All the hot fields must be cleared before the immediate paint at the end, or the
    // item would be drawn as hot once more.
    if (!IsRectEmpty(&theme->hotRect)) InvalidateRect(instance->window, &theme->hotRect, TRUE);
    SetRectEmpty(&theme->hotRect);
    theme->hotObject = nullptr;
    theme->hotRow = -1;
    theme->hotIndex = -1;
    ::UpdateWindow(instance->window);
}
int ReportWorkers::RealizePalettes(LXInstance*, bool) {
    return 0;
}
// A report without a screen renderer has no theme data to reset; one made later starts afresh.
void ReportWorkers::ThemeChanged(LXInstance* instance) {
    if (instance->screenRenderer != nullptr) {
        instance->screenRenderer->ResetTheme();
    }
}
// The candidates are asked in order of precedence: the grid header, a sizing target, the preview's
// margin markers, and at last the plain arrow. A later one is asked only while no cursor has been
// found.
void ReportWorkers::SetReportCursor(LXInstance* instance, int x, int y) {
    // While a row or an object is sized its cursor stays.
    ReportDrag sizing = InputStateOf(instance).drag;
    if (sizing == ReportDrag::rowHeight || sizing == ReportDrag::object) return;
    HCURSOR cursor = GridHeaderCursor(instance, x, y);
    if (cursor == nullptr) cursor = FindSizingTarget(instance, x, y);
    // In print preview a margin's marker on the rulers shows the cursor
    // that drags it, and the rest of the sheet's surroundings the class
    // cursor.
    PrintManager* preview = cursor == nullptr ? PreviewManagerOf(instance) : nullptr;
    if (preview != nullptr) {
        // While a margin is dragged its cursor stays (and so does the
        // margin the drag moves).
        bool dragging = InputStateOf(instance).drag == ReportDrag::previewMargin;
        // During a margin drag the cursor comes from the kind of margin, not from the mouse
        // position, so it holds even when the mouse runs off the marker. Kinds 11 and 12 give the
        // cursor for moving across, the others the one for moving down.
        int kind = preview->MarginDragKind();
        int shown = !dragging ? preview->MarginCursorAt(x, y)
                    : kind == 11 || kind == 12 ? kMarginCursorAcross
                                              : kMarginCursorDown;
        if (shown == kMarginCursorAcross || shown == kMarginCursorDown)
            cursor = LoadCursorW(lxModuleHandle(), MAKEINTRESOURCEW(shown));
        else if (shown == kClassCursor && instance->window != nullptr)
            cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(instance->window, GCLP_HCURSOR));
    }
    SetCursor(cursor != nullptr ? cursor : LoadCursorW(nullptr, IDC_ARROW));
}
// The scroll manager answers navigation keys.
LRESULT ReportWorkers::NavigationKey(LXInstance* instance, WPARAM key, bool shift, bool ctrl, bool alt) {
    // Without a scroll manager the key counts as not handled and the answer is 0.
    ScrollManager* scroller = ScrollManagerOf(instance);
    return scroller != nullptr ? scroller->OnNavigationKey(key, shift, ctrl, alt) : 0;
}
void ReportWorkers::RunButtonAction(LXInstance* instance, GobDefinition* button, int32_t row) {
    RunButtonClick(instance, button, row);
}
void ReportWorkers::FreeGdiCache(LXInstance* instance) {
    ::FreeGdiCache(instance, false);
}
void ReportWorkers::UpdateWindow(LXInstance* instance) {
    if (instance->window != nullptr) {
        ::UpdateWindow(instance->window);
    }
}
int ReportWorkers::DetailRowPixels(LXInstance* instance) {
    return RowDetailHeightPixels(instance);
}
// With a scroll manager the rows have the detail area to themselves; without one the whole client
// height is taken.
int ReportWorkers::VisibleRowAreaHeight(LXInstance* instance) {
    return ScrollManagerOf(instance) != nullptr ? instance->detailAreaHeight : instance->clientHeight;
}

int ReportWorkers::PreviewPageHeight(LXInstance* instance) {
    PrintManager* preview = PreviewManagerOf(instance);
    return preview != nullptr ? preview->Preview().pageHeight : 0;
}
int ReportWorkers::RowsAcross(LXInstance* instance) {
    return RowsAcrossOf(instance);
}

void ReportWorkers::RefreshTimeDependents(LXInstance* instance) {
    // The objects that read today() or now() show the time of this tick.
    if (instance->timerDependents != nullptr) RefreshColumnDependents(instance, instance->timerDependents, -1);
}
void ReportWorkers::RefreshObjectForRow(LXInstance* instance, GobDefinition* object, int32_t row) {
    ::RefreshObjectForRow(instance, object, row, true);
}
void ReportWorkers::DragAutoScroll(LXInstance*) {}

// The message parameters are unpacked here: wParam is narrowed to an int, and lParam must be null
// or point to a RetrievalArgList.
int ReportWorkers::Retrieve(LXInstance* instance, WPARAM wParam, LPARAM lParam) {
    return RetrieveEntry(instance, int(wParam), reinterpret_cast<RetrievalArgList*>(lParam));
}
int ReportWorkers::Update(LXInstance* instance, WPARAM wParam, LPARAM lParam) {
    return UpdateEntry(instance, int(wParam), int(lParam));
}
int ReportWorkers::DeleteRow(LXInstance* instance, int32_t row) {
    return DeleteRowEntry(instance, row);
}
int ReportWorkers::InsertRow(LXInstance* instance, int32_t row) {
    return InsertRowEntry(instance, row);
}
// The entry must answer more than 0 to count as a success, so 0 becomes -1. Filter below draws the
// line differently.
int ReportWorkers::Sort(LXInstance* instance) {
    return SortEntry(instance) > 0 ? 1 : -1;
}
int ReportWorkers::SetSort(LXInstance* instance, const char16_t* text) {
    if (text == nullptr) {
        // Without a text the user is asked in the sort dialog.
        std::optional<std::u16string> chosen = ShowSortDialog(instance);
        // A cancelled dialog answers -1 and leaves the sort as it was. An empty text is not a
        // cancel: it is passed on like any other.
        if (!chosen) return -1;
        return SetSortEntry(instance, chosen->c_str()) != 0 ? 1 : -1;
    }
    return SetSortEntry(instance, text) != 0 ? 1 : -1;
}
// An entry answer of 0 is a success here, unlike in Sort: 0 and 5 both become 1, and -1 stays -1.
int ReportWorkers::Filter(LXInstance* instance) {
    return FilterEntry(instance) >= 0 ? 1 : -1;
}
int ReportWorkers::SetFilter(LXInstance* instance, const char16_t* text) {
    // Without a text the user is asked in the filter dialog.
    return SetFilterEntry(instance, text) < 0 ? -1 : 1;
}
int ReportWorkers::Reset(LXInstance* instance) {
    return ResetEntry(instance);
}
// The table counts rows from 0 and the host from 1: a stored 4 is answered as 5. A negative stored
// row means that there is no current one and gives 0.
int ReportWorkers::GetCurrentRow(LXInstance* instance) {
    TableData* table = Table(instance);
    return table != nullptr && table->currentRow >= 0 ? table->currentRow + 1 : 0;
}
LRESULT ReportWorkers::GetCurrentColumn(LXInstance* instance, int formFlag) {
    // The current object's column number; with the flag its name (the
    // column's when the object has none), a block of the report's pool
    // handed to the host. 0 without a current item.
    if (formFlag == 0) return GetCurrentColumnNumber(instance);
    if (GetCurrentColumnNumber(instance) == 0) return 0;
    const std::u16string name = GetCurrentColumnName(instance);
    // The local string ends with this method, so the text is copied into the pool before its
    // address is returned. The caller must treat the result as a text pointer when the flag was
    // set and as a number when it was not.
    return reinterpret_cast<LRESULT>(shPoolHandOut(instance->pool, shPoolStrDup(instance->pool, name.c_str())));
}
// The primary, deleted and filtered counts share one entry and differ in the DataEntry value
// passed.
int ReportWorkers::GetRowCount(LXInstance* instance) {
    return RowCountEntry(instance, DataEntry::rowCount);
}
int ReportWorkers::GetDeletedCount(LXInstance* instance) {
    return RowCountEntry(instance, DataEntry::deletedCount);
}
int ReportWorkers::GetFilteredCount(LXInstance* instance) {
    return RowCountEntry(instance, DataEntry::filteredCount);
}
int ReportWorkers::GetModifiedCount(LXInstance* instance) {
    return ModifiedCountEntry(instance);
}
// lParam is the host's import request (null: the user picks the file).
int ReportWorkers::ImportFile(LXInstance* instance, WPARAM, LPARAM lParam) {
    // The request is held in this local optional, and the entry gets a pointer into it, which
    // stays valid for the call. An empty optional becomes null. The number of the bad row is
    // received because the entry wants a place for it, and is not passed on.
    std::optional<ImportRequest> request = RequestOfHost(reinterpret_cast<const HostImportRequest*>(lParam));
    int32_t badRow = 0;
    return ImportFileEntry(instance, request ? &*request : nullptr, &badRow);
}
// The column and the order come as 16-bit values.
int ReportWorkers::SetTabOrder(LXInstance* instance, WPARAM wParam, LPARAM lParam) {
    // The casts keep the low 16 bits and read them as signed: 0xFFFF arrives as -1, and so does
    // 0x1FFFF.
    return ::SetTabOrder(instance, int16_t(uint16_t(wParam)), int16_t(uint16_t(lParam)));
}
// State and repaint are turned into booleans, so any nonzero value counts as yes.
int ReportWorkers::SelectRow(LXInstance* instance, int32_t row, int state, int repaint) {
    return ::SelectRow(instance, row, state != 0, repaint != 0);
}
int ReportWorkers::GetSelectedRow(LXInstance* instance, int32_t start) {
    return ::GetSelectedRow(instance, start);
}
int ReportWorkers::GetClickedColumn(LXInstance* instance) {
    return ::GetClickedColumn(instance);
}
int ReportWorkers::GetClickedRow(LXInstance* instance) {
    return ::GetClickedRow(instance);
}
// Without a table the answer is -1, which keeps a report that cannot tell apart from a row that is
// not selected.
int ReportWorkers::IsRowSelected(LXInstance* instance, int32_t row) {
    return Table(instance) == nullptr ? -1 : ::IsRowSelected(instance, row);
}
int ReportWorkers::AcceptText(LXInstance* instance, const char16_t* text, WPARAM) {
    return AcceptTextEntry(instance, text);
}
int ReportWorkers::GetSQLSelect(LXInstance* instance, char16_t** out) {
    return GetSqlSelectEntry(instance, out);
}
int ReportWorkers::SetSQLSelect(LXInstance* instance, const char16_t* text) {
    return SetSqlSelectEntry(instance, text);
}
int ReportWorkers::SyncNested(LXInstance* instance) {
    return ReservedDataRequestEntry(instance);
}
int ReportWorkers::ReselectRow(LXInstance* instance, int32_t row) {
    return ReselectRowEntry(instance, row);
}
int ReportWorkers::GetBorderStyle(LXInstance* instance, int column) {
    return GetColumnBorderStyle(instance, column);
}
int ReportWorkers::SetBorderStyle(LXInstance* instance, int column, int style) {
    return SetColumnBorderStyle(instance, column, style);
}
int ReportWorkers::SetBackgroundImage(LXInstance* instance, int kind, LPARAM) {
    // The row focus indicator of the kind, at no offset; -5 for a nested
    // child.
    return SetRowFocusIndicator(instance, kind, -1, -1, nullptr);
}
void ReportWorkers::TransactionReleased(LXInstance* instance, void* transaction) {
    // The host let go of a transaction record: the report stops using it
    // when it is its own, and so does every nested child of its report
    // objects that the host gave it to.
    DbRunState* state = transaction != nullptr && instance->tableData != nullptr ? DbRunStateOf(instance) : nullptr;
    // Nothing is done for a null transaction, a report without a table or one without a database
    // state.
    if (state == nullptr) return;
    // The two pointers are compared by address, and the record is not read for it. The reset can
    // reach the host, so the instance is checked again before its nested children are visited.
    if (state->transaction == transaction) ResetTransObjectEntry(instance);
    if (IsLiveInstance(instance)) ForgetNestedTransaction(instance, transaction);
}
void ReportWorkers::OleItemChanged(LXInstance*, void*) {}
int ReportWorkers::DeactivateInPlace(LXInstance*) {
    return 1;  // no object is active in place here
}
int ReportWorkers::OleDocWindowActivate(LXInstance*, int) {
    return 0;
}
intptr_t ReportWorkers::FindGraph(LXInstance* instance, const char16_t* name) {
    // The chart of the graph object of that name (cut to 49 characters, any
    // case) when it holds one; a nested child has none.
    constexpr size_t kGraphNameChars = 49;
    LXLorvantine* root = instance != nullptr ? instance->root : nullptr;
    // The name table belongs to the root, so a report without a root or without that table has no
    // graph to offer.
    if (name == nullptr || root == nullptr || root->objectNames == nullptr || instance->HasNestedParent()) return 0;
    // The key is cut and lowered in the same way for all lookups here: a name of 60 characters is
    // searched by its first 49, and a shorter one is used whole.
    const std::u16string key = text16::ToLower(std::u16string_view(name).substr(0, kGraphNameChars));
    auto* gob = static_cast<LXGob*>(shHashFind(root->objectNames, key));
    // The name may belong to an object of another kind, so the kind is tested before the cast to
    // GraphDefinition.
    if (gob == nullptr || gob->definition == nullptr || gob->definition->kind != gobGraph) return 0;
    const auto* graph = static_cast<const GraphDefinition*>(gob->definition);
    // The first chart is the one answered for, whatever the count; an empty first place gives 0
    // like a missing graph.
    if (graph->chartCount == 0 || graph->charts == nullptr || graph->charts[0] == nullptr) return 0;
    return reinterpret_cast<intptr_t>(graph->charts[0]->graph);
}
// Null covers three cases: no name, no child of that name, and a child that has no window.
HWND ReportWorkers::GetChildWindow(LXInstance* instance, const char16_t* name) {
    LXInstance* child = name != nullptr ? DropDownChildNamed(instance, name) : nullptr;
    return child != nullptr ? child->window : nullptr;
}
int ReportWorkers::IsDropDownNamed(LXInstance* instance, const char16_t* name) {
    // A drop-down child answers for its own name and those of its parents.
    if ((instance->creationStyle & LXS_DROPDOWNCHILD) == 0 || name == nullptr) return 0;
    return IsAncestorReportName(instance, name);
}
// Counts the columns the user can reach with the tab key. Tab sequences of 10, 0, 20 and
// colNoTabStop give 2, since 0 and colNoTabStop both mean that the column is left out; objects of
// other kinds are passed over.
int ReportWorkers::TabColumnCount(LXInstance* instance) {
    TableData* table = Table(instance);
    if (table == nullptr || table->tabObjects == nullptr) {
        return 0;
    }
    int n = 0;
    for (int16_t i = 0; i < table->tabObjectCount; ++i) {
        const GobDefinition* object = table->tabObjects[i];
        if (object != nullptr && object->kind == gobColumn) {
            int16_t tab = static_cast<const ColumnDefinition*>(object)->tabSequence;
            n += tab != 0 && tab != colNoTabStop ? 1 : 0;
        }
    }
    return n;
}
// This is the last row id given out, not the number of rows present, which GetRowCount answers.
int32_t ReportWorkers::GetRowCounter(LXInstance* instance) {
    TableData* table = Table(instance);
    return table != nullptr ? table->lastRowId : 0;
}
// The request comes as an untyped pointer, so the caller has to make sure that it points to an
// LXStreamRequest.
int ReportWorkers::LoadStreamData(LXInstance* instance, void* request) {
    return LoadRequestedStreamData(instance, static_cast<const LXStreamRequest*>(request));
}
int ReportWorkers::RunTestScript(LXInstance* instance, WPARAM command) {
    return RunAutomationHook(instance, intptr_t(command));
}

namespace {

// Prints through the report's print manager, or a passing one for a report
// without a window.
int PrintThroughManager(LXInstance* instance, bool cancelDialog, LPARAM dc, bool useDialog = false) {
    // A report without a root has nothing to print and answers -1.
    if (instance == nullptr || instance->root == nullptr) return kNotAvailable;
    HDC callerDc = reinterpret_cast<HDC>(dc);
    if (PrintManager* manager = instance->root->printManager)
        return manager->PrintReport(cancelDialog, callerDc, useDialog);
    // This manager lives on the stack and is gone when the method returns, so nothing may keep a
    // pointer to it after PrintReport.
    PrintManager passing(instance);
    return passing.PrintReport(cancelDialog, callerDc, useDialog);
}

}  // namespace

// A nested child is refused before any manager is asked. Any nonzero flag turns on the cancel
// dialog, and lParam carries the caller's DC, with 0 for none.
int ReportWorkers::PrintWithDialog(LXInstance* instance, int flag, LPARAM lParam) {
    if (instance->Flag3(lxFlag3NestedInstance)) return -1;
    // The print dialog chooses the printer and the pages; a cancelled
    // dialog prints nothing.
    return PrintThroughManager(instance, flag != 0, lParam, true);
}
// The same as PrintWithDialog, including the refusal of a nested child, but without the dialog for
// printer and pages.
int ReportWorkers::PrintDirect(LXInstance* instance, int flag, LPARAM lParam) {
    if (instance->Flag3(lxFlag3NestedInstance)) return -1;
    return PrintThroughManager(instance, flag != 0, lParam);
}
// Bit 0 of wParam alone decides about the cancel dialog: 3 asks for it, 2 does not. Nested
// children are not refused here.
int ReportWorkers::Print(LXInstance* instance, WPARAM wParam, LPARAM lParam, int) {
    return PrintThroughManager(instance, (wParam & 1) != 0, lParam);
}
int ReportWorkers::PrintDialog(LXInstance* instance) {
    return ShowPrintDialog(instance, instance->window);
}
int ReportWorkers::CancelPrint(LXInstance* instance) {
    return CancelReportPrint(instance);
}
int ReportWorkers::SaveAs(LXInstance* instance, SaveAsRequest* request) {
    return SaveAsEntry(instance, request);
}

namespace {

// Built at the first call, so it is ready even for a caller that runs during static
// initialisation.
ReportWorkers& BuiltIn() {
    static ReportWorkers workers;
    return workers;
}

// Returns the pointer by reference, so that SetReportWorkers can store through it. Null means that
// the built-in object is in use.
ReportWorkers*& Installed() {
    static ReportWorkers* installed = nullptr;
    return installed;
}

}  // namespace

// The choice is made anew at each call. A caller that keeps the reference, as SetUpRuntime does
// for its whole run, goes on with the object it got, so a replaced one must stay alive until such
// callers are done.
ReportWorkers& CurrentReportWorkers() {
    ReportWorkers* installed = Installed();
    return installed != nullptr ? *installed : BuiltIn();
}

// Nothing is copied or deleted here: the caller keeps ownership and must keep the object alive
// while it is installed. Passing the returned pointer back restores the former state, and null
// brings back the built-in object.
ReportWorkers* SetReportWorkers(ReportWorkers* workers) {
    ReportWorkers* previous = Installed();
    Installed() = workers;
    return previous;
}

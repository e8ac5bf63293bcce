// The report window's focus handling (WM_SETFOCUS, WM_KILLFOCUS), the
// repaint of what shows the focus, and the pieces that the mouse and
// keyboard handlers share: the input state, the item that a click may give
// the focus to, the names that click events carry, and the vetoable moves
// of the focus to a row and an item.
#include "control/report_input.h"
#include "paint/item_geometry.h"

#include "control/edit_windows.h"
#include "control/input_state.h"
#include "control/report_window.h"
#include "core/instance.h"
#include "core/report_workers.h"
#include "data/buffer.h"
#include "data/eval_row_scope.h"
#include "data/notify.h"
#include "data/row_geometry.h"
#include "data/row_select.h"
#include "data/table_data.h"
#include "definition/object_names.h"
#include "expression/attr_eval.h"
#include "objects/column.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

namespace {

// Drop-down styles whose arrow doubles as the item's border draw no
// separate focus.
constexpr uint32_t kListUseAsBorder = 0x4000000;
constexpr uint32_t kReportUseAsBorder = 0x200000;

void Invalidate(LXInstance* in, const RECT& r) {
    if (in->window != nullptr) InvalidateRect(in->window, &r, TRUE);
}

}  // namespace

// Callers may write to the result without testing for a control object: a report without one gets
// a shared spare, cleared on each such call, so nothing kept there lasts beyond the next.
ReportInputState& InputStateOf(LXInstance* instance) {
    static ReportInputState spare;
    if (instance == nullptr || instance->ctrl == nullptr) {
        spare = ReportInputState{};
        return spare;
    }
    return instance->ctrl->input;
}

int32_t PrimaryRowCount(const LXInstance* instance) {
    return instance->tableData != nullptr ? GetRowCount(instance->tableData, bufferPrimary) : 0;
}

// Columns are numbered from 1 and index the slots directly, so slot 0 is not accepted: with
// slotCount 4, columns 1 to 3 are. A slot holding another kind of object counts as no column.
ColumnDefinition* CurrentColumnObject(LXInstance* instance) {
    TableData* table = instance->tableData;
    if (table == nullptr || table->currentColumn < 1 || table->currentColumn >= table->slotCount) return nullptr;
    GobDefinition* object = table->columns[table->currentColumn].object;
    return object != nullptr && object->kind == gobColumn ? static_cast<ColumnDefinition*>(object) : nullptr;
}

// The plain tests come first, so protection is evaluated only for a tab stop in an existing row.
// Without a protect attribute the item is editable; with one, the scope makes the evaluation use
// the row asked about, which need not be the current one.
bool IsEditableItem(LXInstance* instance, const GobDefinition* object, int32_t row) {
    if (object == nullptr || object->kind != gobColumn || row < 0 || row >= PrimaryRowCount(instance)) return false;
    const auto* column = static_cast<const ColumnDefinition*>(object);
    if (column->tabSequence == colNoTabStop || column->tabSequence == 0) return false;
    if (column->protect == nullptr) return true;
    EvalRowScope scope(instance, row);
    return EvalAttrLong(instance, column->protect) == 0;
}

bool IsFocusableItem(LXInstance* instance, const ColumnDefinition* column, int32_t row) {
    if (column == nullptr || !IsEditableItem(instance, column, row)) return false;
    if (column->visible == nullptr) return true;
    EvalRowScope scope(instance, row);
    return EvalAttrLong(instance, column->visible) != 0;
}

int TabCount(const TableData* table) {
    return table != nullptr && table->tabObjects != nullptr ? table->tabObjectCount : 0;
}

// Null doesn't mark the end of the list, as another kind of object in it also gives null; loops
// have to go by TabCount.
const ColumnDefinition* TabColumn(const TableData* table, int index) {
    if (index < 0 || index >= TabCount(table)) return nullptr;
    const GobDefinition* object = table->tabObjects[index];
    return object != nullptr && object->kind == gobColumn ? static_cast<const ColumnDefinition*>(object) : nullptr;
}

// An edit object that is a column wins over the table's current column, which serves only as the
// fallback. A column absent from the tab list gives -1, just as having no column does.
int CurrentTabIndex(LXInstance* instance) {
    TableData* table = instance->tableData;
    if (table == nullptr) return -1;
    const GobDefinition* current = table->editObject;
    if (current == nullptr || current->kind != gobColumn) current = CurrentColumnObject(instance);
    if (current == nullptr) return -1;
    for (int i = 0; i < TabCount(table); ++i) {
        if (table->tabObjects[i] == current) return i;
    }
    return -1;
}

intptr_t EventObjectName(LXInstance* instance, GobDefinition* object) {
    const char16_t* name = u"lorvantine";
    if (object != nullptr) {
        if (object->name == nullptr) MakeObjectName(instance, object, nullptr);
        // Tested again after MakeObjectName, so an object that is still unnamed goes out under the
        // report's name instead of as null.
        if (object->name != nullptr) name = object->name;
    }
    return reinterpret_cast<intptr_t>(SetEventText(instance, name));
}

bool MoveFocusToRow(LXInstance* instance, int32_t row) {
    TableData* table = instance->tableData;
    if (table == nullptr || row < 0 || row >= PrimaryRowCount(instance)) return false;
    // A row that is already current counts as success and raises no event. Otherwise the host is
    // asked first, and its 0 refuses the move before the row has changed.
    if (row == table->currentRow) return true;
    if (NotifyRowFocusChanging(instance, table->currentRow, row) == 0) return false;
    ChangeCurrentRow(instance, row, table->currentRow, true);
    return true;
}

bool MoveFocusToItem(LXInstance* instance, int32_t row, const ColumnDefinition* column) {
    TableData* table = instance->tableData;
    // A record of several rows keeps the focus on its first row.
    int32_t perRecord = instance->rowsPerDetail > 1 ? instance->rowsPerDetail : 1;
    // With three rows to a record, a column whose rowInDetail is 1, hit in row 7, gives record row
    // 6. Should the result be negative, the given row is used as it is.
    int32_t recordRow = row - (perRecord > 1 ? column->rowInDetail : 0);
    // The row goes first: when it is refused, the column stays as it was. The call also fails
    // without a table, which is why table is used unchecked below.
    if (!MoveFocusToRow(instance, recordRow < 0 ? row : recordRow)) return false;
    if (table->currentColumn != column->column) {
        // Both fields change before the notification, so that the host already finds the new item;
        // CurrentTabIndex prefers editObject and would otherwise still answer the old one.
        table->currentColumn = column->column;
        table->editObject = const_cast<ColumnDefinition*>(column);
        NotifyItemFocusChanged(instance);
    }
    CurrentReportWorkers().ShowEditControl(instance);
    return true;
}

void ResetClickState(LXInstance* instance) {
    instance->clickedRow = -1;
    instance->clickedObject = nullptr;
}

// Invalidates just the pieces that depend on the focus and then has the window updated at once.
// Rich text and graph reports are repainted whole instead.
void RedrawCurrentItem(LXInstance* instance) {
    if (instance->window == nullptr) return;
    if (instance->presentationStyle == lxStyleRichText || instance->presentationStyle == lxStyleGraph) {
        InvalidateRect(instance->window, nullptr, TRUE);
        CurrentReportWorkers().UpdateWindow(instance);
        return;
    }
    TableData* table = instance->tableData;
    int32_t row = table != nullptr ? table->currentRow : -1;
    ColumnDefinition* column = CurrentColumnObject(instance);
    RECT item{};
    bool hasItem = column != nullptr && GetObjectRectInRow(instance, &item, row, column, false) != 0;
    if (hasItem) Invalidate(instance, item);
    // The item's focus frame (round a check box or a radio button's label)
    // shows or goes with the focus.
    if (EditManager* editing = EditManagerOf(instance); editing != nullptr && column != nullptr)
        editing->InvalidateItemFrame(row, CurrentTabIndex(instance));
    RECT r{};
    // Each strip straddles the row's border, so invalidating the row's own rectangle would miss
    // the outer pixel: for a row from y 20 to 40, the top strip covers 19 to 21 and the bottom one
    // 39 to 41.
    if (instance->focusIndicatorKind == 1 && row >= 0 && GetRowRect(instance, &r, row) != 0) {
        // The four 2-pixel edges of the frame round the row.
        Invalidate(instance, RECT{r.left, r.top - 1, r.right, r.top + 1});
        Invalidate(instance, RECT{r.left, r.bottom - 1, r.right, r.bottom + 1});
        Invalidate(instance, RECT{r.left - 1, r.top, r.left + 1, r.bottom});
        Invalidate(instance, RECT{r.right - 1, r.top, r.right + 1, r.bottom});
    }
    if (hasItem && instance->Flag2(lxState2HasFocus)) {
        uint32_t style = column->editStyle & colStyleMask;
        bool ownBorder = (style == colStyleDdlb && (column->editStyle & kListUseAsBorder) == 0) ||
                         (style == colStyleDdlx && (column->editStyle & kReportUseAsBorder) == 0);
        if (ownBorder) Invalidate(instance, item);
    }
    CurrentReportWorkers().UpdateWindow(instance);
}

LRESULT ReportFocusChange(LXInstance* instance, bool gained, HWND other) {
    ReportWorkers& workers = CurrentReportWorkers();
    ReportInputState& state = InputStateOf(instance);
    HWND report = instance->window;
    HWND editor = workers.GetEditWindow(instance);
    const bool preview = instance->Flag2(lxFlag2PrintPreview);
    // Taken before the flag changes, so that the host hears of focus gained or lost only when the
    // flag really flips, not when focus moves between the report and its own editor.
    const bool hadFocus = instance->Flag2(lxState2HasFocus);
    if (gained) {
        // Set before SetFocus, which sends the report its WM_KILLFOCUS before returning. That
        // nested call sees the editor as other and returns early, leaving the flag set.
        instance->SetFlag2(lxState2HasFocus, true);
        if (!state.keepFocusOnReport && !preview && editor != nullptr) SetFocus(editor);
        if (other != report && (other == nullptr || other != editor)) RedrawCurrentItem(instance);
        if (!hadFocus && IsEventEnabled(instance, evGotFocus)) NotifyOwner(instance, evGotFocus);
        return 0;
    }
    // Focus passing to the report, its editor or the query list is no loss: the flag, the
    // drop-down and the pressed button stay as they are. A null other, and any change in preview,
    // takes the full path below.
    if (!preview && other != nullptr &&
        (other == report || other == editor || other == instance->queryListWindow)) {
        return 0;
    }
    workers.CloseDropDown(instance);
    if (instance->pressedButton != nullptr) {
        // Focus that goes to the host's own view of the report keeps the
        // button pressed.
        HWND parent = report != nullptr ? GetParent(report) : nullptr;
        char16_t name[32] = {};
        bool hostView = other != nullptr && other == parent && GetClassNameW(parent, name, 32) > 0 &&
                        std::u16string_view(name) == u"CQVWS_View";
        if (!hostView) {
            instance->pressedButton = nullptr;
            state.pressedLook = false;
            if (report != nullptr) InvalidateRect(report, nullptr, TRUE);
        }
    }
    // Cleared before the redraw, so that the painting it brings about already finds the report
    // without focus; the host is told last.
    instance->SetFlag2(lxState2HasFocus, false);
    RedrawCurrentItem(instance);
    if (hadFocus && IsEventEnabled(instance, evLostFocus)) NotifyOwner(instance, evLostFocus);
    return 0;
}

/*
 * Opens the rows of a nested report in a dialog for editing, and counts, writes and resets the
 * changes left pending in nested reports. A child is reached through an LXNestedReport activator
 * for one parent row and is used while that activator is in force. Editing compiles a second
 * instance from the child's own syntax and shares the child's data with it, so that edits land in
 * the child and the second instance can be destroyed afterwards. Counting, writing and resetting
 * are visitors of one recursive walk, ForEachChild. During a write, two file-level variables carry
 * the database error from the notify callback to UpdateChildren.
 */
#include "host/view_child_rows.h"

#include <algorithm>
#include <functional>
#include <string>

#include "control/control_window.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/report_workers.h"
#include "core/window_codes.h"
#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/db_context.h"
#include "data/modified_rows.h"
#include "data/notify.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/share_data.h"
#include "data/table_data.h"
#include "data/update.h"
#include "definition/band_definition.h"
#include "definition/compile_report.h"
#include "definition/report_syntax.h"
#include "objects/report_gob.h"
#include "paint/row_layout.h"
#include "platform/db/transaction.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "styles/nested_child.h"

namespace {

constexpr int kRowsWindowId = 100;
constexpr const char16_t* kStateProperty = u"lvChildRows";

struct ChildRowsDialog {
    LXInstance* child = nullptr;  // activated for the parent row
    LXInstance* rows = nullptr;   // shows the child's rows
    HWND window = nullptr;
};

// The parts of the dialog: the rows' window fills it above the Close button.
void PlaceRows(HWND dialog, ChildRowsDialog* d) {
    // MapDialogRect turns dialog units into pixels; with left and top at 0, right and bottom come
    // back as a width and a height. In dialog units, a client area of 330 by 200 puts the button
    // at 274, 180 and leaves the rows a height of 168 (200 - 14 - 12 - 6).
    RECT client{};
    GetClientRect(dialog, &client);
    RECT button{0, 0, 50, 14};
    MapDialogRect(dialog, &button);
    RECT margin{0, 0, 6, 6};
    MapDialogRect(dialog, &margin);
    const int bottom = client.bottom - button.bottom - 2 * margin.bottom;
    MoveWindow(d->window, margin.right, margin.bottom, std::max<int>(client.right - 2 * margin.right, 1),
               std::max<int>(bottom - margin.bottom, 1), TRUE);
    if (HWND close = GetDlgItem(dialog, IDOK))
        MoveWindow(close, client.right - margin.right - button.right, client.bottom - margin.bottom - button.bottom,
                   button.right, button.bottom, TRUE);
}

INT_PTR ChildRowsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The property is null until WM_INITDIALOG stores it and again once the dialog is closing, so
    // a command arriving outside that span must not reach d.
    auto* d = static_cast<ChildRowsDialog*>(GetPropW(dialog, kStateProperty));
    switch (message) {
    case WM_INITDIALOG: {
        d = reinterpret_cast<ChildRowsDialog*>(lParam);
        SetPropW(dialog, kStateProperty, d);
        d->window = lxCreateControlWindow(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                                                            WS_TABSTOP,
                                          0, 0, 10, 10, dialog, reinterpret_cast<HMENU>(intptr_t(kRowsWindowId)),
                                          nullptr, d->rows);
        // The share needs both instances, and the layout below needs the shared rows. On failure
        // the property stays set until WM_DESTROY removes it.
        if (d->window == nullptr || ShareData(d->child, d->rows) != 0) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        PlaceRows(dialog, d);
        ComputeRowLayout(d->rows, true);
        CurrentReportWorkers().UpdateScrollBars(d->rows);
        InvalidateRect(d->window, nullptr, TRUE);
        SetFocus(d->window);
        return FALSE;  // the focus is set
    }
    case WM_COMMAND:
        if (d == nullptr || HIWORD(wParam) != BN_CLICKED) return FALSE;
        // Both ids take the same path: the open editor's text is accepted first and the dialog
        // ends with IDOK, so IDCANCEL does not discard edits.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // A text the rows refuse keeps the dialog open, with the editor.
            if (SendMessageW(d->window, LXM_ACCEPTTEXT, 0, 0) < 0) return TRUE;
            RemovePropW(dialog, kStateProperty);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        RemovePropW(dialog, kStateProperty);
        return FALSE;
    default:
        return FALSE;
    }
}

lvDialogTemplate ChildRowsTemplate(const std::u16string& title) {
    lvDialogTemplate t;
    t.title = title;
    t.rect = RECT{0, 0, 330, 200};
    t.AddItem(u"BUTTON", u"Close", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{274, 180, 50, 14});
    return t;
}

std::u16string RowNumber(int32_t row) { return text16::FromUtf8(std::to_string(row)); }

// Calls visit with each child that holds rows for a row of the parent (the
// child activated for that row), down every level; false ends the walk.
bool ForEachChild(LXInstance* parent, const std::function<bool(LXInstance*)>& visit) {
    // An instance without a detail band or data counts as a finished walk, not as a stop, so
    // recursion ends here with true at the lowest level.
    if (parent == nullptr || parent->detailBand == nullptr || parent->tableData == nullptr) return true;
    const int32_t rows = GetRowCount(parent->tableData, bufferPrimary);
    for (GobDefinition* g = parent->detailBand->firstGob; g != nullptr; g = g->next) {
        if (g->kind != gobReport || (g->flags & gobFlagLabelCopy) != 0) continue;
        auto* object = static_cast<ReportGobDefinition*>(g);
        for (int32_t row = 0; row < rows; ++row) {
            // The record is looked at before anything is activated, so a parent row whose child
            // was never made is passed over without making one.
            NestedChildRecord* record = NestedRecordOf(parent, object, row);
            if (record == nullptr || record->child == nullptr) continue;
            // The activator lives for one turn of the loop. The child therefore stays activated
            // through its own visit and the walk below it, and a visitor must not keep the
            // pointer. A child is visited before its own children.
            LXNestedReport activator(true);
            LXInstance* child = activator.Activate(parent, int(object->objectIndex) - 1, row, object->band, object);
            if (child == nullptr || child->tableData == nullptr) continue;
            if (!visit(child) || !ForEachChild(child, visit)) return false;
        }
    }
    return true;
}

// The child whose update runs, and the text of the database error it
// raised (a child tells its own owner, which it has none of otherwise).
LXInstance* gUpdating = nullptr;
std::string gUpdateError;

// The callback is given no pointer to the child being written, so it reads gUpdating, which is set
// just for the duration of UpdateDriver. The event code is the high word of wParam; other events
// get 0. The text is copied into gUpdateError, so it outlives the event's arguments.
LRESULT CatchDbError(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext*) {
    if (gUpdating == nullptr || uint16_t(wParam >> 16) != evDbError) return 0;
    const auto text = reinterpret_cast<const char16_t*>(gUpdating->eventArgs.words[1]);
    gUpdateError = text != nullptr ? text16::ToUtf8(text) : std::string();
    return 1;  // said by the view, not in a box
}

}  // namespace

// The first match in the band's order wins. Label copies and objects without a name are passed
// over.
ReportGobDefinition* DetailReportObjectNamed(LXInstance* parent, const char16_t* name) {
    if (parent == nullptr || parent->detailBand == nullptr || name == nullptr) return nullptr;
    for (GobDefinition* g = parent->detailBand->firstGob; g != nullptr; g = g->next) {
        if (g->kind == gobReport && (g->flags & gobFlagLabelCopy) == 0 && g->name != nullptr &&
            text16::EqualNoCase(g->name, name))
            return static_cast<ReportGobDefinition*>(g);
    }
    return nullptr;
}

bool EditChildRows(LXInstance* parent, ReportGobDefinition* object, int32_t row) {
    if (parent == nullptr || object == nullptr || parent->window == nullptr || row < 0 ||
        row >= GetRowCount(parent->tableData, bufferPrimary))
        return false;
    // The parent is checked for life again after the retrieve, because everything below goes
    // through its pointer.
    if (RetrieveNestedChild(parent, object, row, true) == 0 || !IsLiveInstance(parent)) return false;
    LXNestedReport activator(true);
    LXInstance* child = activator.Activate(parent, int(object->objectIndex) - 1, row, object->band, object);
    if (child == nullptr || child->tableData == nullptr) return false;
    // A report of the child's definition shows the child's rows for this
    // parent row: edits there change them.
    const std::u16string source = WriteReportSyntax(child);
    // The dialog procedure gets a pointer to this local, which is sound because
    // lvDialogBoxTemplate returns only when the dialog has ended.
    ChildRowsDialog d;
    d.child = child;
    d.rows = lxCompile(source.c_str(), nullptr, parent->hostContext, 0);
    if (d.rows == nullptr) return false;
    const char16_t* name = object->dataobject != nullptr ? object->dataobject : object->name;
    // The title counts rows from 1: row 4 with the name orders reads "orders of row 5".
    const std::u16string title =
        std::u16string(name != nullptr ? name : u"Rows") + u" of row " + RowNumber(row + 1);
    HWND owner = GetAncestor(parent->window, GA_ROOT);
    // The owner is enabled again only if it was enabled before; a window that something else had
    // disabled stays disabled.
    const bool enabled = owner != nullptr && IsWindowEnabled(owner);
    if (enabled) EnableWindow(owner, FALSE);
    lvDialogBoxTemplate(ChildRowsTemplate(title), owner, ChildRowsProc, reinterpret_cast<LPARAM>(&d));
    if (enabled) EnableWindow(owner, TRUE);
    // Sharing is ended while both instances still exist, then the window goes, and the instance it
    // shows is destroyed last.
    if (IsLiveInstance(d.rows)) {
        ShareDataOff(d.rows);
        if (d.window != nullptr && IsWindow(d.window)) DestroyWindow(d.window);
        DestroyRuntime(d.rows);
    }
    // The dialog has been shown by now, so the result is true even when the parent did not survive
    // it; there is just nothing left to lay out.
    if (!IsLiveInstance(parent)) return true;
    // The child's totals and height follow its rows.
    RecalcAggregatesNow(child);
    // The mark has to be set before ComputeRowLayout runs on the parent, and the child is released
    // before that layout too. From Release on, child must not be used.
    if (NestedChildRecord* record = NestedRecordOf(parent, object, row)) record->flags |= nestedRecordRemeasure;
    activator.Release();
    ComputeRowLayout(parent, true);
    CurrentReportWorkers().UpdateScrollBars(parent);
    InvalidateRect(parent->window, nullptr, TRUE);
    return true;
}

int32_t PendingChildChanges(LXInstance* parent) {
    int32_t pending = 0;
    ForEachChild(parent, [&](LXInstance* child) {
        // A negative ModifiedRowCount is taken as 0 so that it cannot lower the sum: -1 with 2
        // deleted rows adds 2. The visitor returns true each time, so no child cuts the count
        // short.
        pending += std::max(ModifiedRowCount(child), 0) + DeletedRowCount(child->tableData);
        return true;
    });
    return pending;
}

bool UpdateChildren(LXInstance* parent, shTransaction* connection, std::string* why) {
    return ForEachChild(parent, [&](LXInstance* child) {
        // Children without changes are left alone, and their callback, masks and connection are
        // not touched.
        if (ModifiedRowCount(child) <= 0 && DeletedRowCount(child->tableData) <= 0) return true;
        DbRunState* state = DbRunStateOf(child);
        if (state == nullptr) return true;
        // The child writes through the root's connection, by reference, and
        // its database error comes here.
        state->transaction = connection;
        // The callback and both event masks are saved because the write changes them: the database
        // error event is switched on in whichever mask holds its bit, and CatchDbError takes the
        // callback's place. They are put back before the result is looked at, so a refusal
        // restores them as well.
        const auto callback = child->notifyCallback;
        const uint32_t masks[2] = {child->eventMask1, child->eventMask2};
        const EventEnable error = EventEnableOf(evDbError);
        (error.mask == 1 ? child->eventMask1 : child->eventMask2) |= error.bit;
        child->notifyCallback = CatchDbError;
        gUpdating = child;
        // Cleared for each child, so that a failure without a text gets the general message below
        // and not an earlier child's error.
        gUpdateError.clear();
        const int result = UpdateDriver(child, 1, 0);
        gUpdating = nullptr;
        child->notifyCallback = callback;
        child->eventMask1 = masks[0];
        child->eventMask2 = masks[1];
        // The connection is only lent; the child drops it whether the write succeeded or not.
        state->transaction = nullptr;
        // A refusal ends the whole walk. Children visited earlier have already written through the
        // same connection, so the caller decides what becomes of their work.
        if (result == 0) return true;
        *why = gUpdateError.empty() ? "the rows of a child report were not written" : gUpdateError;
        return false;
    });
}

void ResetChildUpdates(LXInstance* parent) {
    // Runs over the same children as UpdateChildren, including those that had nothing to write.
    ForEachChild(parent, [](LXInstance* child) {
        ResetUpdate(child);
        return true;
    });
}

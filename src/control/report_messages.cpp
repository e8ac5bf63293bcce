// LXLorvantineCtrl::WindowProc: the report window's message map. Standard
// messages, the private messages 1025 and 1302-1366 with their parameters
// and results, the timers, resizing, the redraw switch and the background
// paint. The work behind a message is done by the report operations table
// (control/report_workers.h).
#include <cstring>

#include "control/report_paint.h"
#include "control/report_window.h"
#include "core/report_workers.h"
#include "data/notify.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "data/buffer.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/library.h"
#include "objects/gob.h"
#include "platform/shr/clock.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"

namespace {

// A result of 16 bits, sign-extended.
LRESULT Short(int value) {
    // A result of 0xFFFF therefore becomes -1, and 40000 comes back as -25536.
    return LRESULT(int16_t(value));
}

// The signed reading matters when the mouse is left of or above the client area: a low word of
// 0xFFFE is -2, not 65534.
int X(LPARAM lParam) {
    return int16_t(LOWORD(uintptr_t(lParam)));
}
int Y(LPARAM lParam) {
    return int16_t(HIWORD(uintptr_t(lParam)));
}

// Returning TRUE keeps EnumChildWindows going, so one child does not end the walk for the rest.
BOOL CALLBACK_Enable(HWND child, LPARAM enable) {
    EnableWindow(child, enable != 0);
    return TRUE;
}

// Carries a whole message through the single LPARAM of EnumChildWindows. The sender keeps it on
// its stack, which works because the enumeration finishes before the call returns.
struct Forward {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

BOOL CALLBACK_Forward(HWND child, LPARAM data) {
    const auto* f = reinterpret_cast<const Forward*>(data);
    SendMessageW(child, f->message, f->wParam, f->lParam);
    return TRUE;
}

// Either style bit is enough. The activation and mouse-activation messages both ask this before
// they touch the focus or notify the owner.
bool NotActivating(const LXInstance* instance) {
    return (instance->creationStyle & (LXS_DROPDOWNCHILD | LXS_NOACTIVATE)) != 0;
}

// Used when a right-button event is not enabled, so that the row and object of an earlier click do
// not stay recorded. Row numbers here are 1-based, and -1 stands for no row.
void ResetClick(LXInstance* instance) {
    instance->clickedRow = -1;
    instance->clickedObject = nullptr;
}

}  // namespace

// Splits at 1024 (WM_USER): system messages lie below it, private ones from it upward. Anything
// the private map does not know still reaches DefWindowProcW there.
LRESULT LXLorvantineCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= 1024) {
        return OnPrivateMessage(message, wParam, lParam);
    }
    return OnStandardMessage(message, wParam, lParam);
}

// The instance and window handle are copied to locals first, because workers and owner
// notifications can end the instance while a message is being handled. Cases that go on working
// after such a call test IsLiveInstance before using the pointer again.
LRESULT LXLorvantineCtrl::OnStandardMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LXInstance* in = instance;
    HWND hwnd = window;
    ReportWorkers& workers = CurrentReportWorkers();
    auto defaultProc = [&] { return DefWindowProcW(hwnd, message, wParam, lParam); };
    // Key and button input discards the wheel remainder. The live check comes first because this
    // runs after handlers that may have ended the instance.
    auto wheelReset = [&] {
        if (IsLiveInstance(in)) {
            in->wheelRemainder = 0;
        }
    };
    switch (message) {
    case WM_DESTROY:
        return OnDestroy(wParam, lParam);
    case WM_MOVE:
        workers.CloseDropDown(in);
        workers.UpdateDropDown(in);
        return NotifyOwner(in, evMoved);
    case WM_SIZE:
        return OnSize(wParam, LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam)));
    case WM_ACTIVATE:
        if (NotActivating(in)) {
            return MA_NOACTIVATE;
        }
        if (in->Flag3(lxOption3OleInPlace)) {
            bool active = wParam != 0 && HIWORD(uintptr_t(lParam)) == 0;
            workers.OleDocWindowActivate(in, active ? 1 : 0);
            NotifyOwner(in, active ? evActivated : evDeactivated);
        }
        return defaultProc();
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // wParam is the other window of the change: the one losing the focus on WM_SETFOCUS, the
        // one gaining it on WM_KILLFOCUS. Either can be null.
        workers.OnFocus(in, message == WM_SETFOCUS, reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_ENABLE:
        // The children are given the same state as the report, and EnumChildWindows also reaches
        // the children of children.
        EnumChildWindows(hwnd, CALLBACK_Enable, LPARAM(wParam != 0));
        return 0;
    case WM_SETREDRAW:
        return OnSetRedraw(wParam, lParam);
    case WM_PAINT:
        // Pending aggregates are brought up to date before anything is drawn, so the paint does
        // not show old values. This also happens for rich text, whose own painting is then left to
        // the default procedure.
        if (in->Flag2(lxFlag2AggregatesPending)) {
            workers.RegroupAndRefresh(in);
        }
        if (in->presentationStyle == lxStyleRichText) {
            return defaultProc();
        }
        return OnPaint();
    case WM_CLOSE:
    case WM_QUERYENDSESSION: {
        bool close = message == WM_CLOSE;
        // The two messages read their results differently: 0 refuses the end of the session during
        // printing, while a close request is answered with 1 and has no further effect.
        if (in->Flag2(lxFlag2Printing)) {
            return close ? 1 : 0;
        }
        if (in->Flag3(lxOption3OleInPlace)) {
            return workers.DeactivateInPlace(in) == 1 ? 0 : 1;
        }
        // WM_CLOSE never destroys the report window.
        return close ? 0 : 1;
    }
    case WM_ERASEBKGND:
        // A nonzero result tells Windows that the background is already dealt with, so it does no
        // erasing of its own before each paint. OnSize fills newly exposed areas itself.
        return 1;
    case WM_SHOWWINDOW:
        if (wParam != 0) {
            // Only the flag is cleared here; the invalidation and the delayed layout work of
            // switching redraw on belong to OnSetRedraw.
            in->SetFlag2(lxFlag2RedrawOff, false);
        } else {
            workers.CloseDropDown(in);
            workers.FreeGdiCache(in);
            workers.ForgetEditorPosition(in);
        }
        return defaultProc();
    case WM_WININICHANGE:
        // The brush is held outside any instance and depends on system settings. The stored handle
        // is set to null after the deletion so that a deleted brush is not handed out again.
        if (HBRUSH brush = lxScrollBarBrush()) {
            DeleteObject(brush);
            lxSetScrollBarBrush(nullptr);
        }
        return defaultProc();
    case WM_CANCELMODE:
        // The capture is released only when the report's own flag says it holds it. Flag and
        // capture must change together, because WM_SETCURSOR reads the flag.
        if (in->Flag2(lxState2MouseCaptured)) {
            ReleaseCapture();
            in->SetFlag2(lxState2MouseCaptured, false);
        }
        return 0;
    case WM_SETCURSOR:
        // The message carries a hit-test code but no position, so the cursor position is fetched
        // and converted to client coordinates. The result 1 stops Windows from setting another
        // cursor afterwards.
        if (in->Flag2(lxState2MouseCaptured) || LOWORD(uintptr_t(lParam)) == HTCLIENT) {
            POINT pt{};
            GetCursorPos(&pt);
            ScreenToClient(hwnd, &pt);
            workers.SetReportCursor(in, pt.x, pt.y);
            return 1;
        }
        return defaultProc();
    case WM_MOUSEACTIVATE:
        if (NotActivating(in)) {
            return MA_NOACTIVATE;
        }
        // The notice goes to the window that has the focus before SetFocus takes it away. Because
        // it is posted and not sent, it is handled after this message, when the focus has already
        // moved.
        if (HWND focus = GetFocus()) {
            PostMessageW(focus, lxmFocusNotice, 0, 0);
        }
        SetFocus(hwnd);
        return defaultProc();
    case WM_GETDLGCODE:
        // The sum of the dialog codes for arrow keys, Tab and all keys (1 + 2 + 4). Without it a
        // dialog would keep Tab and the arrows for its own navigation and ReportKeyDown would not
        // see them.
        return 7;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN: {
        uint16_t code = message == WM_NCLBUTTONDOWN     ? evNonClientLeftDown
                        : message == WM_NCLBUTTONDBLCLK ? evNonClientLeftDoubleClick
                                                        : evNonClientRightDown;
        int32_t answer = NotifyOwner(in, code);
        // A nonzero answer from the owner replaces the default handling, so a caption press, for
        // example, then starts no window move.
        return answer != 0 ? LRESULT(answer) : defaultProc();
    }
    case WM_KEYDOWN: {
        // Shift counts 1 and Ctrl 2, so both together give 3.
        int shift = (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) + (GetKeyState(VK_CONTROL) < 0 ? 2 : 0);
        LRESULT result;
        if (IsEventEnabled(in, evKeyDown)) {
            SetEventArgs(in, {intptr_t(wParam), shift});
            // The owner is asked before the report acts on the key. A nonzero answer consumes it,
            // and OnKey is not called.
            if (NotifyOwner(in, evKeyDown) != 0) {
                wheelReset();
                return 1;
            }
        }
        result = workers.OnKey(in, wParam, lParam);
        // The key may have ended the instance or detached it from this window, so both are tested
        // before the window is updated.
        if (IsLiveInstance(in) && in->window == hwnd) {
            workers.UpdateWindow(in);
        }
        wheelReset();
        return result;
    }
    case WM_CHAR: {
        LRESULT result = workers.OnChar(in, wParam, lParam);
        wheelReset();
        return result;
    }
    case WM_SYSCHAR: {
        LRESULT result = 0;
        // Column accelerators come first; the owner hears only of characters that none of them
        // takes.
        if (workers.ColumnAccelerator(in, char16_t(wParam)) == 0) {
            // The character is stored only while the owner is being notified, which is when
            // LXM_GETSYSCHAR can read it. Outside that span the field is 0.
            in->pendingSysChar = char16_t(wParam);
            int32_t answer = NotifyOwner(in, evSystemChar);
            in->pendingSysChar = 0;
            if (answer != 0) {
                // Makes the next WM_SYSCOMMAND be dropped, so a character the owner has taken does
                // not also work the menu. FocusColumnByAccelerator sets the same flag when it
                // finds a column.
                in->SetFlag2(lxState2SwallowSysCommand, true);
            } else {
                result = defaultProc();
            }
        }
        wheelReset();
        return result;
    }
    case WM_COMMAND:
        return workers.OnChildCommand(in, wParam, lParam);
    case WM_SYSCOMMAND:
        // The flag works once. Clearing it here lets the system command after this one through.
        if (in->Flag2(lxState2SwallowSysCommand)) {
            in->SetFlag2(lxState2SwallowSysCommand, false);
            return 0;
        }
        return defaultProc();
    case WM_TIMER:
        return OnTimer(UINT_PTR(wParam));
    case WM_HSCROLL:
        // lParam is the scroll bar control that sent the message, or null for the window's own
        // bar. The low word of wParam is the scroll code and the high word the thumb position.
        workers.OnHScroll(in, reinterpret_cast<HWND>(lParam), int16_t(HIWORD(uintptr_t(wParam))),
                          LOWORD(uintptr_t(wParam)));
        return 0;
    case WM_VSCROLL:
        workers.OnVScroll(in, reinterpret_cast<HWND>(lParam), int16_t(HIWORD(uintptr_t(wParam))),
                          LOWORD(uintptr_t(wParam)));
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC: {
        int kind = message == WM_CTLCOLOREDIT ? 1 : message == WM_CTLCOLORLISTBOX ? 2 : 6;
        HBRUSH brush = workers.ControlColour(in, kind, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        // The returned brush paints the control's background. A null brush leaves the colours to
        // the default procedure.
        return brush != nullptr ? reinterpret_cast<LRESULT>(brush) : defaultProc();
    }
    case WM_MOUSEMOVE: {
        // Windows drops a leave request once it has sent WM_MOUSELEAVE, so the request is renewed
        // on every move.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, HOVER_DEFAULT};
        TrackMouseEvent(&track);
        return workers.OnMouseMove(in, X(lParam), Y(lParam), wParam);
    }
    case WM_LBUTTONDOWN:
        // Set before the worker runs, so the flag is already true for whatever the press sets off.
        // The release likewise clears it before its worker runs.
        in->SetFlag3(lxOption3LeftButtonDown, true);
        workers.OnLeftButtonDown(in, X(lParam), Y(lParam), wParam);
        if (IsLiveInstance(in) && in->window == hwnd) {
            workers.UpdateWindow(in);
        }
        wheelReset();
        return 0;
    case WM_LBUTTONUP:
        in->SetFlag3(lxOption3LeftButtonDown, false);
        return workers.OnLeftButtonUp(in, X(lParam), Y(lParam), wParam);
    case WM_LBUTTONDBLCLK:
        workers.OnLeftDoubleClick(in, X(lParam), Y(lParam), wParam);
        wheelReset();
        return 0;
    case WM_RBUTTONDOWN:
        if (IsEventEnabled(in, evRightButtonDown)) {
            return workers.OnClickEvent(in, evRightButtonDown, X(lParam), Y(lParam));
        }
        ResetClick(in);
        return 0;
    case WM_RBUTTONUP:
        if (IsEventEnabled(in, evRightButtonUp)) {
            LRESULT answer = workers.OnClickEvent(in, evRightButtonUp, X(lParam), Y(lParam));
            // Default handling of the right-button release is what produces WM_CONTEXTMENU, so a
            // nonzero answer also suppresses the context menu.
            return answer != 0 ? answer : defaultProc();
        }
        ResetClick(in);
        return defaultProc();
    case WM_RBUTTONDBLCLK: {
        LRESULT result = 0;
        if (IsEventEnabled(in, evRightDoubleClicked)) {
            result = workers.OnClickEvent(in, evRightDoubleClicked, X(lParam), Y(lParam));
        } else {
            ResetClick(in);
        }
        wheelReset();
        return result;
    }
    case WM_MBUTTONDOWN:
        // No worker or owner code has run yet for this message, so the live check of wheelReset is
        // not needed.
        in->wheelRemainder = 0;
        return 0;
    case WM_MBUTTONUP:
        return 0;
    case WM_MOUSEWHEEL: {
        if (in->presentationStyle == lxStyleGraph || in->presentationStyle == lxStyleOle) {
            return 0;
        }
        int h = workers.DetailRowPixels(in);
        int step = 0;
        // A row height of zero or less leaves the step at 0 and avoids a division by zero.
        if (h > 0) {
            int visible = in->Flag2(lxFlag2PrintPreview) ? workers.PreviewPageHeight(in)
                                                         : workers.VisibleRowAreaHeight(in);
            // The whole rows that fit, times the rows across, plus one. With 400 visible pixels
            // and rows of 30, one row across gives 13 * 1 + 1 = 14, and three across give 13 * 3 +
            // 1 = 40.
            step = (visible / h) * workers.RowsAcross(in) + 1;
        }
        return workers.OnWheel(in, wParam, lParam, step);
    }
    case WM_MOUSELEAVE:
        workers.OnMouseLeave(in);
        return 0;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: {
        bool foreground = message == WM_QUERYNEWPALETTE;
        // Windows sends this message also to the window that changed the palette. Answering its
        // own change would realize the palette again and could go on without end.
        if (!foreground && reinterpret_cast<HWND>(wParam) == hwnd) {
            return 0;
        }
        LRESULT realized = workers.RealizePalettes(in, foreground);
        // Windows sends palette messages to top-level windows only, so embedded child windows have
        // to get them from here.
        if (IsLiveInstance(in) && in->Flag3(lxOption3OleChildWindows)) {
            Forward f{message, wParam, lParam};
            EnumChildWindows(hwnd, CALLBACK_Forward, reinterpret_cast<LPARAM>(&f));
        }
        return realized;
    }
    case WM_THEMECHANGED:
        workers.ThemeChanged(in);
        return 0;
    default:
        return defaultProc();
    }
}

LRESULT LXLorvantineCtrl::OnPrivateMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LXInstance* in = instance;
    ReportWorkers& workers = CurrentReportWorkers();
    // lParam is a text pointer or a row number depending on the message. The caller must send the
    // kind the message expects, since nothing here can tell them apart.
    auto text = [&] { return reinterpret_cast<const char16_t*>(lParam); };
    auto row = [&] { return int32_t(lParam); };
    switch (message) {
    case LXM_INITRUNTIME:
        workers.RunRootSetup(in);
        workers.UpdateScrollBars(in);
        return 0;
    case LXM_REFRESHEDITTEXT:
        workers.RefreshEditText(in);
        // Cleared after the refresh, so a change flagged while the editor's text is being restored
        // does not count as an edit. Escape arrives here through ReportKeyDown.
        in->SetFlag2(lxState2EditChanged, false);
        return 0;
    case LXM_PRINT:
        // Bit 0x10 selects the dialog and bit 1 is passed on by itself: 0x11 prints with the
        // dialog and passes 1, while 0x01 prints directly with the same 1.
        if ((wParam & 0x10) != 0) {
            return workers.PrintWithDialog(in, int(wParam & 1), lParam);
        }
        return workers.PrintDirect(in, int(wParam & 1), lParam);
    case LXM_UPDATE:
        return workers.Update(in, wParam, lParam);
    case LXM_SAVEAS: {
        // A caller with a full request passes its address in lParam. Otherwise wParam gives just
        // the type, and the remaining fields stay zero apart from the encoding. That local request
        // lasts only for the call.
        if (lParam != 0) {
            return workers.SaveAs(in, reinterpret_cast<SaveAsRequest*>(lParam));
        }
        SaveAsRequest request{};
        request.type = int32_t(wParam);
        request.encoding = 8;
        return workers.SaveAs(in, &request);
    }
    case LXM_RETRIEVE:
        return workers.Retrieve(in, wParam, lParam);
    case LXM_DELETEROW:
        return workers.DeleteRow(in, row());
    case LXM_SORT:
        return workers.Sort(in);
    case LXM_SETSORT:
        return workers.SetSort(in, text());
    case LXM_FILTER:
        return workers.Filter(in);
    case LXM_SETFILTER:
        return workers.SetFilter(in, text());
    case LXM_INSERTROW:
        return workers.InsertRow(in, row());
    case LXM_GETROW:
        return workers.GetCurrentRow(in);
    case LXM_GETCURRENTITEM:
        return workers.GetCurrentColumn(in, int(wParam));
    case LXM_SCROLLTOROW:
        return workers.ScrollToRow(in, row());
    case LXM_SCROLLNEXTROW:
        return workers.MoveAction(in, lxMoveNextRow, 0);
    case LXM_SCROLLPRIORROW:
        return workers.MoveAction(in, lxMovePriorRow, 0);
    case LXM_SCROLLNEXTPAGE:
        return workers.MoveAction(in, lxMoveNextPage, 0);
    case LXM_SCROLLPRIORPAGE:
        return workers.MoveAction(in, lxMovePriorPage, 0);
    case LXM_ROWCOUNT:
        return workers.GetRowCount(in);
    case LXM_DELETEDCOUNT:
        return workers.GetDeletedCount(in);
    case LXM_FILTEREDCOUNT:
        return workers.GetFilteredCount(in);
    case LXM_MODIFIEDCOUNT:
        return workers.GetModifiedCount(in);
    case LXM_MOVEFIRSTROW:
        return workers.MoveAction(in, lxMoveFirstRow, 0);
    case LXM_MOVEFIRSTCOLUMN:
        return workers.MoveAction(in, lxMoveFirstColumn, 0);
    case LXM_MOVELASTROW:
        return workers.MoveAction(in, lxMoveLastRow, 0);
    case LXM_MOVELASTCOLUMN:
        return workers.MoveAction(in, lxMoveLastColumn, 0);
    case LXM_IMPORTFILE:
        return workers.ImportFile(in, wParam, lParam);
    case LXM_RESET:
        return workers.Reset(in);
    case LXM_SETTABORDER:
        return workers.SetTabOrder(in, wParam, lParam);
    case LXM_SELECTROW:
        return Short(workers.SelectRow(in, row(), int(wParam), 1));
    case LXM_GETSELECTEDROW:
        return workers.GetSelectedRow(in, row());
    case LXM_GETCLICKEDCOLUMN:
        return workers.GetClickedColumn(in);
    case LXM_GETCLICKEDROW:
        return workers.GetClickedRow(in);
    case LXM_ISROWSELECTED:
        return workers.IsRowSelected(in, row());
    case LXM_ACCEPTTEXT:
        return workers.AcceptText(in, text(), wParam);
    case LXM_GETSQLSELECT:
        return workers.GetSQLSelect(in, reinterpret_cast<char16_t**>(lParam));
    case LXM_SYNCNESTED:
        return workers.SyncNested(in);
    case LXM_SETSQLSELECT:
        return workers.SetSQLSelect(in, text());
    case LXM_RESELECTROW:
        return workers.ReselectRow(in, row());
    case LXM_GETBORDERSTYLE:
        return Short(workers.GetBorderStyle(in, int(wParam)));
    case LXM_SETBORDERSTYLE:
        return Short(workers.SetBorderStyle(in, int(wParam), int(lParam)));
    case LXM_SETBACKGROUND:
        return Short(workers.SetBackgroundImage(in, int(wParam), lParam));
    case LXM_CLOSEDROPDOWN:
        workers.CloseDropDown(in);
        return 0;
    case LXM_GETSYSCHAR:
        // The sign extension makes characters from 0x8000 up negative, so 0xFF21 comes back as
        // -223. The caller gets the character by keeping the low 16 bits.
        return Short(int(int16_t(in->pendingSysChar)));
    case LXM_SETCOLUMN:
        return workers.MoveAction(in, lxMoveToColumn, int(wParam));
    case LXM_ACCELERATOR: {
        int taken = workers.ColumnAccelerator(in, char16_t(wParam));
        // No system command of this window follows an accelerator that arrives as a private
        // message. A flag left set by the match would swallow a later, unrelated one.
        in->SetFlag2(lxState2SwallowSysCommand, false);
        if (taken != 0) {
            SetFocus(window);
        }
        return taken != 0 ? 1 : 0;
    }
    case LXM_TRANSACTIONRELEASED:
        workers.TransactionReleased(in, reinterpret_cast<void*>(lParam));
        return 0;
    case LXM_CANCELPRINT:
        return workers.CancelPrint(in);
    case LXM_OLEITEMCHANGED:
        workers.OleItemChanged(in, reinterpret_cast<void*>(lParam));
        return 0;
    case LXM_GETEDITWINDOW:
        return reinterpret_cast<LRESULT>(workers.GetEditWindow(in));
    case LXM_FINDGRAPH:
        return LRESULT(workers.FindGraph(in, text()));
    case LXM_GETCHILDWINDOW:
        return reinterpret_cast<LRESULT>(workers.GetChildWindow(in, text()));
    case LXM_ISDROPDOWNNAMED:
        return workers.IsDropDownNamed(in, text()) != 0 ? 1 : 0;
    case LXM_TABCOLUMNCOUNT:
        return Short(workers.TabColumnCount(in));
    case LXM_GETROWCOUNTER:
        return workers.GetRowCounter(in);
    case LXM_LOADSTREAMDATA:
        return Short(workers.LoadStreamData(in, reinterpret_cast<void*>(lParam)));
    case LXM_RETRYDEACTIVATE:
        if (workers.DeactivateInPlace(in) == 1 && lParam != 0) {
            // Posted, so the waiting window closes only after this message has returned. It is not
            // told to close when the deactivation fails.
            PostMessageW(reinterpret_cast<HWND>(lParam), WM_CLOSE, 0, 0);
        }
        return 0;
    case LXM_SETFONTMETRICS:
        if (HDC dc = GetDC(nullptr)) {
            // The font in lParam is selected into a screen DC just to be measured, and the former
            // font goes back before the DC is released. An average width of 6 and a height of 13
            // are stored as 7 and 14; a failed measurement keeps the old values.
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(lParam));
            TEXTMETRICW tm{};
            if (GetTextMetricsW(dc, &tm)) {
                in->charWidth = int16_t(tm.tmAveCharWidth + 1);
                in->charHeight = int16_t(tm.tmHeight + 1);
            }
            SelectObject(dc, old);
            ReleaseDC(nullptr, dc);
        }
        return 0;
    case LXM_RUNTESTSCRIPT:
        return workers.RunTestScript(in, wParam);
    case LXM_SETCALLBACK:
        in->notifyCallback = reinterpret_cast<LXNotifyCallback>(lParam);
        return 0;
    case LXM_GETPRESSEDBUTTON: {
        auto capacity = int32_t(wParam);
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        const GobDefinition* button = in->pressedButton;
        // The buffer is left untouched if there is no pressed button or it has no name. The row is
        // returned in either case.
        if (capacity > 0 && buffer != nullptr && button != nullptr && button->name != nullptr) {
            size_t n = std::char_traits<char16_t>::length(button->name);
            // The capacity counts characters including the closing zero. With a capacity of 5,
            // "cancel" is cut to its first 4 characters and the zero goes to index 4.
            if (n > size_t(capacity - 1)) {
                n = size_t(capacity - 1);
            }
            std::memcpy(buffer, button->name, n * sizeof(char16_t));
            buffer[n] = 0;
        }
        // The stored row is 0-based and the result 1-based, so a stored -1 comes back as 0.
        return in->pressedButtonRow + 1;
    }
    case LXM_ISDROPDOWNCHILD:
        return (in->creationStyle & LXS_DROPDOWNCHILD) != 0 ? 1 : 0;
    case LXM_PRINTDIALOG: {
        if (in->Flag3(lxFlag3NestedInstance)) {
            return -1;
        }
        bool richText = in->presentationStyle == lxStyleRichText;
        int printed = 0;
        if (workers.PrintDialog(in) == 1) {
            printed = workers.Print(in, wParam, lParam, 0);
        }
        // Only a rich-text report passes on the print result. Others answer 0 whether they printed
        // or the dialog was left.
        return richText ? printed : 0;
    }
    default:
        // 1331, 1332 and every other private message.
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT LXLorvantineCtrl::OnTimer(UINT_PTR id) {
    LXInstance* in = instance;
    ReportWorkers& workers = CurrentReportWorkers();
    // Object timers use a run of ids from the base, one for each record, so id base + 2 belongs to
    // record 2. They are handled before the printing test and so also run down during printing.
    if (id >= lxObjectTimerBase && id < lxObjectTimerBase + UINT_PTR(in->objectTimerCount) &&
        in->objectTimers != nullptr) {
        // A window timer repeats until it is killed, so this makes an object timer fire once. The
        // record is marked before the refresh so that the refresh finds it expired.
        KillTimer(window, id);
        ObjectTimerRecord& record = in->objectTimers[id - lxObjectTimerBase];
        record.expired = 1;
        record.repaintWanted = 1;
        workers.RefreshObjectForRow(in, record.object, record.row);
        return 0;
    }
    if (in->Flag2(lxFlag2Printing)) {
        return DefWindowProcW(window, WM_TIMER, id, 0);
    }
    if (id == lxReportTimerId && in->timerWanted != 0) {
        // The window timer never waits more than a minute; the report's own
        // interval decides when the objects are refreshed.
        uint32_t interval = uint32_t(in->timerInterval > 0 ? in->timerInterval : lxReportTimerCap);
        uint32_t now = shGetTickCount();
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to
        // 0x00000100 is 0x200, or 512 ms, which passes an interval of 500.
        if (now - in->lastTimerRefresh >= interval) {
            // Stamped before the refresh, so the time the refresh takes counts towards the next
            // interval.
            in->lastTimerRefresh = now;
            workers.RefreshTimeDependents(in);
        }
    } else if (id == lxDragScrollTimerId) {
        POINT pt{};
        GetCursorPos(&pt);
        ScreenToClient(window, &pt);
        TableData* table = in->tableData;
        if (table != nullptr) {
            int32_t current = table->currentRow;
            int32_t rows = GetRowCount(table, bufferPrimary);
            // The timer scrolls one row per tick while the pointer is above or below the client
            // area. The current row is 0-based: at index 4 the calls ask for row 4 or row 6. The
            // tests stop it at the first and last row, so with 10 rows nothing happens below index
            // 9.
            if (pt.y < 0 && current > 0) {
                workers.ScrollToRow(in, current);  // the previous row, 1-based
            } else if (pt.y > in->clientHeight && current + 1 < rows) {
                workers.ScrollToRow(in, current + 2);  // the next row, 1-based
            }
        }
    }
    return 0;
}

LRESULT LXLorvantineCtrl::OnSize(WPARAM type, int width, int height) {
    LXInstance* in = instance;
    ReportWorkers& workers = CurrentReportWorkers();
    // While printing, the resize lays out for the screen as a preview does.
    bool printing = in->Flag2(lxFlag2Printing);
    // The two flags are swapped for the whole resize, so every step below sees a preview. They are
    // swapped back at the end, except when the instance has ended and must not be touched.
    if (printing) {
        in->SetFlag2(lxFlag2Printing, false);
        in->SetFlag2(lxFlag2PrintPreview, true);
    }
    // The old size is read before it is overwritten, since the erase and the relayout below
    // compare against it. LayoutBands still finds the old size in the instance and gets the new
    // one as arguments.
    int oldWidth = in->clientWidth;
    int oldHeight = in->clientHeight;
    workers.LayoutBands(in, width, height);
    in->clientWidth = int16_t(width);
    in->clientHeight = int16_t(height);
    // Grown areas are erased at once.
    if ((width > oldWidth || height > oldHeight) && window != nullptr) {
        if (HDC dc = GetDC(window)) {
            // Each strip starts one pixel inside the old edge, which covers whatever was drawn on
            // that edge: growing from 300 to 400 wide fills from 299. When both sides grow, the
            // corner is simply filled twice.
            if (width > oldWidth) {
                FillWithBackground(in, dc, RECT{oldWidth - 1, 0, width, height});
            }
            if (height > oldHeight) {
                FillWithBackground(in, dc, RECT{0, oldHeight - 1, width, height});
            }
            ReleaseDC(window, dc);
        }
    }
    // A change of width alone does not lay the rows out again. After a new layout the old scroll
    // position no longer fits the rows, so the view returns to the top.
    if (height != oldHeight && !in->Flag2(lxFlag2PrintPreview) && workers.RowsNeedRelayoutOnResize(in)) {
        workers.ComputeRowLayout(in, false);
        in->vScrollPosition = 0;
    }
    workers.UpdateScrollBars(in);
    workers.UpdateVisibleRowRange(in);
    // Fetching can end the instance, hence the check right after it.
    workers.FetchMoreRowsIfAtEnd(in);
    if (!IsLiveInstance(in)) {
        return 0;
    }
    if (in->Flag2(lxFlag2PrintPreview)) {
        workers.ApplyPreviewZoomToFit(in);
    }
    if (IsEventEnabled(in, evResized)) {
        SetEventArgs(in, {intptr_t(type), width, height});
        NotifyOwner(in, evResized);
    }
    if (printing) {
        in->SetFlag2(lxFlag2Printing, true);
        in->SetFlag2(lxFlag2PrintPreview, false);
    }
    return 0;
}

LRESULT LXLorvantineCtrl::OnSetRedraw(WPARAM wParam, LPARAM lParam) {
    LXInstance* in = instance;
    ReportWorkers& workers = CurrentReportWorkers();
    // The default procedure only switches drawing on or off; it repaints nothing, so the work that
    // was held back is caught up below.
    LRESULT result = DefWindowProcW(window, WM_SETREDRAW, wParam, lParam);
    if (wParam == 0) {
        in->SetFlag2(lxFlag2RedrawOff, true);
        return result;
    }
    in->SetFlag2(lxFlag2RedrawOff, false);
    // GetDlgItem gives null for a child that does not exist, so only the present ones are
    // invalidated.
    for (int id : {1, 2, 4, 3, 5}) {
        if (HWND child = GetDlgItem(window, id)) {
            InvalidateRect(child, nullptr, TRUE);
        }
    }
    // Regrouping comes before the page test, so that pages it puts out of date are laid out in
    // this same call.
    if (in->Flag2(lxFlag2AggregatesPending)) {
        workers.RegroupAndRefresh(in);
    }
    if (in->Flag2(lxFlag2PagesOutOfDate)) {
        workers.ComputeRowLayout(in, false);
        workers.UpdateVisibleRowRange(in);
        workers.UpdateScrollBars(in);
    }
    return result;
}

LRESULT LXLorvantineCtrl::OnPaint() {
    return PaintReportWindow(instance, window, nullptr, nullptr);
}

LRESULT LXLorvantineCtrl::OnDestroy(WPARAM wParam, LPARAM lParam) {
    HWND hwnd = window;
    // The instance may already belong to another window. Then only this window's own data slot is
    // cleared and the instance keeps running; a full teardown here would take it from the window
    // that now uses it.
    if (instance->window == hwnd) {
        TearDownWindowRuntime(instance);
    } else {
        SetWindowLongPtrW(hwnd, 0, 0);
    }
    // Uses the handle copied at the start, so nothing is read from the object after the teardown.
    return DefWindowProcW(hwnd, WM_DESTROY, wParam, lParam);
}

// The "ComboBox" class as a drop-down list: a field showing the selected
// item with a button that opens the list of items below it (above it when
// the screen ends first). The list is a window of its own ("ComboLBox",
// a popup owned by the combo box's top-level window), so that it may pass
// the edges of the dialog holding the combo box; while it is open it has
// the mouse captured.
//
// A press on the field opens the list, a press outside the open list closes
// it unchanged; releasing the button over an item of the list selects that
// item and closes it. With the field focused, F4 or Alt+Down opens and
// closes the list, Enter takes the marked item and Escape closes the list
// unchanged; arrows, Home, End and a typed first letter move the selection
// (closed) or the mark (open). The parent hears CBN_DROPDOWN, CBN_SELCHANGE
// for a selection the user changed and CBN_CLOSEUP. CBS_DROPDOWN and
// CBS_SIMPLE combo boxes behave the same way (the field is not editable).
#include <algorithm>

#include "platform/win/input.h"
#include "platform/win/list_control.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"

namespace lv::win {

namespace {

// Combo-box messages and the list-box messages they stand for.
UINT ComboToList(UINT msg) {
    switch (msg) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_DELETESTRING: return LB_DELETESTRING;
    case CB_RESETCONTENT: return LB_RESETCONTENT;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_SETCURSEL: return LB_SETCURSEL;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    case CB_SELECTSTRING: return LB_SELECTSTRING;
    }
    return 0;
}

int Count(const Window* w) { return int(w->items.size()); }

// The field's height: one row and the sunken edge around it.
int FieldHeight(Window* w) { return ListItemHeight(w) + 6; }

void ShowSelection(Window* w) {
    w->text = w->curSel >= 0 && w->curSel < Count(w) ? w->items[size_t(w->curSel)].first : u"";
    InvalidateRect(w->handle, nullptr, TRUE);
}

// Places the list under the field (over it when the screen ends below),
// as many rows high as there are items, at most the height the combo box
// was made with.
void PlaceList(Window* w, Window* list) {
    RECT field{};
    GetWindowRect(w->handle, &field);
    int rowH = ListItemHeight(w);
    int room = std::max(w->dropHeight - (field.bottom - field.top), rowH + 2);
    int rows = std::clamp(Count(w), 1, std::max((room - 2) / rowH, 1));
    int height = rows * rowH + 2;
    int y = field.bottom;
    if (y + height > GetSystemMetrics(SM_CYSCREEN) && field.top - height >= 0) y = field.top - height;
    SetWindowPos(list->handle, HWND_TOP, field.left, y, field.right - field.left, height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void Drop(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || w->dropped || !Find(w->listPopup)) return;
    NotifyParent(hwnd, CBN_DROPDOWN);
    if (!(w = Find(hwnd)) || w->dropped) return;
    Window* list = Find(w->listPopup);
    if (!list) return;
    w->dropped = true;
    w->hotItem = w->curSel;
    list->topIndex = 0;
    PlaceList(w, list);
    if (!(w = Find(hwnd)) || !(list = Find(w->listPopup))) return;
    ListSetTop(list, w, 0);
    ListShowItem(list, w, w->hotItem);
    InvalidateRect(list->handle, nullptr, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
    SetCapture(list->handle);
}

// Closes the list; take: the marked item becomes the selection.
void CloseUp(HWND hwnd, bool take) {
    Window* w = Find(hwnd);
    if (!w || !w->dropped) return;
    w->dropped = false;
    HWND list = w->listPopup;
    if (GetCapture() == list) ReleaseCapture();
    ShowWindow(list, SW_HIDE);
    if (!(w = Find(hwnd))) return;
    InvalidateRect(hwnd, nullptr, TRUE);
    int chosen = w->hotItem;
    w->hotItem = -1;
    if (take && chosen >= 0 && chosen < Count(w) && chosen != w->curSel) {
        w->curSel = chosen;
        ShowSelection(w);
        NotifyParent(hwnd, CBN_SELCHANGE);
    }
    NotifyParent(hwnd, CBN_CLOSEUP);
}

// The selection (closed) or the mark (open) moved by a key.
void Move(HWND hwnd, Window* w, int to) {
    if (Count(w) == 0) return;
    to = std::clamp(to, 0, Count(w) - 1);
    if (w->dropped) {
        w->hotItem = to;
        if (Window* list = Find(w->listPopup)) {
            ListShowItem(list, w, to);
            InvalidateRect(list->handle, nullptr, TRUE);
        }
        return;
    }
    if (to == w->curSel) return;
    w->curSel = to;
    ShowSelection(w);
    NotifyParent(hwnd, CBN_SELCHANGE);
}

void OnKey(HWND hwnd, Window* w, UINT msg, WPARAM key) {
    bool alt = msg == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
    if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
        if (w->dropped)
            CloseUp(hwnd, true);
        else
            Drop(hwnd);
        return;
    }
    if (msg == WM_SYSKEYDOWN) return;
    int at = w->dropped ? w->hotItem : w->curSel;
    int page = 1;
    if (Window* list = Find(w->listPopup)) page = std::max(ListVisibleRows(list, w) - 1, 1);
    switch (key) {
    case VK_RETURN:
        if (w->dropped) CloseUp(hwnd, true);
        return;
    case VK_ESCAPE:
        if (w->dropped) CloseUp(hwnd, false);
        return;
    }
    int to = ListKeyTarget(key, at, Count(w), page);
    if (to >= 0) Move(hwnd, w, to);
}

}  // namespace

LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return 0;
    if (UINT lb = ComboToList(msg)) {
        LRESULT r = ListMessage(w, lb, wp, lp, (w->style & CBS_SORT) != 0);
        // The field shows the selected item; an open list shows the items.
        if (ListChangesItems(lb)) {
            if (lb != LB_ADDSTRING && lb != LB_INSERTSTRING) ShowSelection(w);
            // The open list's highlighted item follows the items' moves,
            // as the selection does.
            if (w->dropped && lb == LB_RESETCONTENT) w->hotItem = -1;
            if (w->dropped && r >= 0 && w->hotItem >= 0) {
                if ((lb == LB_ADDSTRING || lb == LB_INSERTSTRING) && w->hotItem >= int(r)) ++w->hotItem;
                if (lb == LB_DELETESTRING && int(wp) == w->hotItem) w->hotItem = -1;
                else if (lb == LB_DELETESTRING && w->hotItem > int(wp)) --w->hotItem;
            }
            if (Window* list = Find(w->listPopup)) {
                ListSetTop(list, w, list->topIndex);
                InvalidateRect(list->handle, nullptr, TRUE);
            }
        }
        return r;
    }
    switch (msg) {
    case WM_CREATE: {
        // The height given is the field's and the open list's together.
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        w->dropHeight = cs->cy;
        HWND list = CreateWindowExW(0, u"ComboLBox", u"", WS_POPUP | WS_BORDER | WS_VSCROLL, 0, 0, 0, 0, hwnd,
                                    nullptr, nullptr, nullptr);
        if (!(w = Find(hwnd))) return -1;
        w->listPopup = list;
        if (Window* l = Find(list)) l->listOf = hwnd;
        SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, FieldHeight(w), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DESTROY:
        if (IsWindow(w->listPopup)) DestroyWindow(w->listPopup);
        if ((w = Find(hwnd))) w->listPopup = nullptr;
        return 0;
    case CB_SHOWDROPDOWN:
        if (wp)
            Drop(hwnd);
        else
            CloseUp(hwnd, false);
        return TRUE;
    case CB_GETDROPPEDSTATE: return w->dropped;
    case CB_GETITEMHEIGHT: return ListItemHeight(w);
    case CB_GETDROPPEDCONTROLRECT:
        // Where the open list is (or was last) on the screen.
        if (!lp || !GetWindowRect(w->listPopup, reinterpret_cast<RECT*>(lp))) return CB_ERR;
        return TRUE;
    case WM_PAINT: PaintComboField(hwnd); return 0;
    case WM_ERASEBKGND: return 1;  // the paint fills it all
    case WM_SETFOCUS:
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
        CloseUp(hwnd, false);
        InvalidateRect(hwnd, nullptr, TRUE);
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wp);
        w->itemHeight = 0;
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != hwnd) SetFocus(hwnd);
        if ((w = Find(hwnd)) && !w->dropped) Drop(hwnd);
        return 0;
    case WM_MOUSEWHEEL:
        if (!w->dropped) {
            int steps = GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
            if (steps != 0) Move(hwnd, w, (w->curSel < 0 ? 0 : w->curSel) - steps);
        } else if (Window* list = Find(w->listPopup)) {
            ListWheel(list, w, GET_WHEEL_DELTA_WPARAM(wp));
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        OnKey(hwnd, w, msg, wp);
        return msg == WM_SYSKEYDOWN && (wp == VK_DOWN || wp == VK_UP) ? 0 : DefWindowProcW(hwnd, msg, wp, lp);
    case WM_CHAR:
        if (wp >= 0x20) Move(hwnd, w, ListTypeAhead(w, w->dropped ? w->hotItem : w->curSel, char16_t(wp)));
        return 0;
    case WM_GETDLGCODE:
        // Enter and Escape close an open list rather than the dialog.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (w->dropped ? DLGC_WANTALLKEYS : 0);
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The open list: it marks the item under the pointer and takes it when the
// button is released there; a press outside it closes it.
LRESULT ComboListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return 0;
    Window* combo = Find(w->listOf);
    auto onWindow = [&](LPARAM at) {
        POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
        ClientToScreen(hwnd, &p);
        RECT r{};
        GetWindowRect(hwnd, &r);
        return PtInRect(&r, p) != FALSE;
    };
    switch (msg) {
    case WM_CREATE: w->listBar = true; return 0;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_PAINT:
        if (combo)
            PaintList(hwnd, combo, combo->hotItem, nullptr);
        else
            ValidateRect(hwnd, nullptr);
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE:
        if (combo && InClient(w, lp)) {
            int i = ListItemAt(w, combo, GET_Y_LPARAM(lp));
            if (i >= 0 && i != combo->hotItem) {
                combo->hotItem = i;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!combo) return 0;
        if (!InClient(w, lp) && onWindow(lp)) {
            // The list's own bar: it scrolls, and the list stays open.
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            ClientToScreen(hwnd, &p);
            TrackWindowBar(hwnd, SB_VERT, p);
            if (IsWindow(hwnd) && (combo = Find(w->listOf)) && combo->dropped) SetCapture(hwnd);
            return 0;
        }
        if (!InClient(w, lp)) CloseUp(combo->handle, false);
        return 0;
    case WM_LBUTTONUP:
        if (!combo) return 0;
        // Released elsewhere (after the press on the field that opened it):
        // the list stays open.
        if (InClient(w, lp)) {
            int i = ListItemAt(w, combo, GET_Y_LPARAM(lp));
            if (i >= 0) {
                combo->hotItem = i;
                CloseUp(combo->handle, true);
            }
        }
        return 0;
    case WM_VSCROLL:
        if (!combo) return 0;
        ListScroll(w, combo, LOWORD(wp));
        // A drag of the bar's thumb ends by giving the mouse up.
        if (LOWORD(wp) == SB_ENDSCROLL && combo->dropped && GetCapture() != hwnd) SetCapture(hwnd);
        return 0;
    case WM_MOUSEWHEEL:
        if (combo) ListWheel(w, combo, GET_WHEEL_DELTA_WPARAM(wp));
        return 0;
    case WM_CAPTURECHANGED:
        // Someone else took the mouse: the list closes unchanged (not while
        // its bar is being dragged).
        if (combo && combo->dropped && lp != 0 && reinterpret_cast<HWND>(lp) != hwnd)
            CloseUp(combo->handle, false);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace lv::win

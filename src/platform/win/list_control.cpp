// The "ListBox" class (one item selected at a time) and the item list that
// list boxes and combo boxes share: items of text with their data, the
// selection, and the list as a window shows it (rows from the first item
// shown, the vertical bar, the marked row in the highlight colours).
//
// A list box selects the item pressed (and those the pointer passes while
// the button is held) and the one the arrow, page, Home and End keys or a
// typed first letter reach; with LBS_NOTIFY its parent hears LBN_SELCHANGE
// when the selection changed that way and LBN_DBLCLK for a double click
// (whose second press chooses nothing new when it is on the item the first
// press chose).
#include "platform/win/list_control.h"

#include <algorithm>

#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/scroll.h"
#include "platform/win/sysmetrics.h"

namespace lv::win {

// Answers the item messages of list boxes and combo boxes, and scrolls and draws the window that
// shows the items. Most helpers take two windows, because a drop-down list shows items that
// another window owns: the items, selection, font and row height come from the owner, the first
// row shown and the bar from the view. ListMessage changes only the data, so its caller must then
// clamp the top row and repaint, as ListBoxProc does with one window in both roles. User input
// selects through Choose, and topIndex changes through ListSetTop. Sent messages can destroy the
// window, so it is looked up again after them.
LRESULT ListMessage(Window* w, UINT msg, WPARAM wp, LPARAM lp, bool sorted) {
    auto& items = w->items;
    int count = int(items.size());
    auto index = [&](WPARAM v) { return int(intptr_t(v)); };
    auto find = [&](WPARAM start, LPARAM text, bool exact) -> LRESULT {
        if (!text || items.empty()) return LB_ERR;
        std::u16string_view want(reinterpret_cast<LPCWSTR>(text));
        int from = index(start);
        // A start outside the items counts as -1, which makes the search begin at item 0.
        // Otherwise it begins after the start and wraps round, so the start item itself is tried
        // last: with 5 items and start 3 the order is 4, 0, 1, 2, 3.
        if (from < -1 || from >= count) from = -1;
        for (int k = 1; k <= count; ++k) {
            int i = (from + k) % count;
            std::u16string_view have = items[size_t(i)].first;
            if (exact ? text16::EqualNoCase(have, want)
                      : (have.size() >= want.size() &&
                         text16::EqualNoCase(have.substr(0, want.size()), want)))
                return i;
        }
        return LB_ERR;
    };
    switch (msg) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        std::u16string text = lp ? reinterpret_cast<LPCWSTR>(lp) : u"";
        int at = count;
        if (msg == LB_INSERTSTRING) {
            at = index(wp);
            if (at == -1) at = count;
            if (at < 0 || at > count) return LB_ERR;
        } else if (sorted) {
            // upper_bound puts a text equal to existing ones after them, so equal items keep the
            // order they were added in. The search relies on the items being in collation order
            // already; LB_INSERTSTRING does not look at the order.
            at = int(std::upper_bound(items.begin(), items.end(), text,
                                      [](const std::u16string& t, const auto& item) {
                                          return text16::CollateNoCase(t, item.first) < 0;
                                      }) -
                     items.begin());
        }
        items.insert(items.begin() + at, {std::move(text), 0});
        // The selection is an index, so it moves along with its item when something is inserted at
        // or before it. With no selection (-1) the test fails, as at is 0 or more.
        if (w->curSel >= at) ++w->curSel;
        return at;
    }
    case LB_DELETESTRING: {
        int i = index(wp);
        if (i < 0 || i >= count) return LB_ERR;
        items.erase(items.begin() + i);
        // Deleting the selected item leaves nothing selected; deleting one before it shifts the
        // index down, so the same item stays selected.
        if (w->curSel == i) w->curSel = -1;
        else if (w->curSel > i) --w->curSel;
        // count was read before the erase, so this is the number of items left.
        return count - 1;
    }
    case LB_RESETCONTENT:
        items.clear();
        w->curSel = -1;
        return 0;
    case LB_GETCOUNT: return count;
    case LB_GETCURSEL: return w->curSel;
    case LB_SETCURSEL: {
        int i = index(wp);
        // -1 is accepted as a request to clear the selection. It answers LB_ERR as a bad index
        // does, so the caller can't tell the two apart by the result.
        if (i < -1 || i >= count) {
            w->curSel = -1;
            return LB_ERR;
        }
        w->curSel = i;
        return i < 0 ? LB_ERR : i;
    }
    case LB_GETTEXT: {
        int i = index(wp);
        if (i < 0 || i >= count || !lp) return LB_ERR;
        const std::u16string& t = items[size_t(i)].first;
        auto* out = reinterpret_cast<LPWSTR>(lp);
        // The caller's buffer must have room for the text and its terminator; LB_GETTEXTLEN gives
        // the length without the terminator.
        t.copy(out, t.size());
        out[t.size()] = 0;
        return LRESULT(t.size());
    }
    case LB_GETTEXTLEN: {
        int i = index(wp);
        return i < 0 || i >= count ? LB_ERR : LRESULT(items[size_t(i)].first.size());
    }
    case LB_GETITEMDATA: {
        int i = index(wp);
        return i < 0 || i >= count ? LB_ERR : items[size_t(i)].second;
    }
    case LB_SETITEMDATA: {
        int i = index(wp);
        if (i < 0 || i >= count) return LB_ERR;
        items[size_t(i)].second = lp;
        return 0;
    }
    case LB_FINDSTRING: return find(wp, lp, false);
    case LB_FINDSTRINGEXACT: return find(wp, lp, true);
    case LB_SELECTSTRING: {
        LRESULT i = find(wp, lp, false);
        // A text that is not found leaves the selection as it was.
        if (i != LB_ERR) w->curSel = int(i);
        return i;
    }
    }
    return 0;
}

bool ListChangesItems(UINT msg) {
    return msg == LB_ADDSTRING || msg == LB_INSERTSTRING || msg == LB_DELETESTRING || msg == LB_RESETCONTENT ||
           msg == LB_SETCURSEL || msg == LB_SELECTSTRING;
}

bool IsListMessage(UINT msg) {
    switch (msg) {
    case LB_ADDSTRING: case LB_INSERTSTRING: case LB_DELETESTRING: case LB_RESETCONTENT:
    case LB_GETCOUNT: case LB_GETCURSEL: case LB_SETCURSEL: case LB_GETTEXT:
    case LB_GETTEXTLEN: case LB_GETITEMDATA: case LB_SETITEMDATA: case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: case LB_SELECTSTRING:
        return true;
    }
    return false;
}

namespace {

int ClientHeight(const Window* w) { return w->client.bottom - w->client.top; }
int ClientWidth(const Window* w) { return w->client.right - w->client.left; }

int Count(const Window* items) { return int(items->items.size()); }

}  // namespace

int ListItemHeight(Window* items) {
    // A height above zero is the cached one. WM_SETFONT sets it to 0 so that the next call
    // measures again with the new font.
    if (items->itemHeight > 0) return items->itemHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectControlFont(dc, items);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    // At least 8, so the divisions by the row height elsewhere can't divide by zero.
    items->itemHeight = std::max<int>(int(tm.tmHeight), 8);
    return items->itemHeight;
}

int ListVisibleRows(Window* view, Window* items) {
    // Only whole rows count: a client height of 100 with rows of 16 gives 6. The minimum of 1
    // keeps paging and scrolling working in a window lower than one row.
    return std::max(1, ClientHeight(view) / ListItemHeight(items));
}

int ListItemAt(Window* view, Window* items, int y) {
    // Tested before the division, which rounds toward zero: -5 / 16 is 0 and would hit the top
    // row.
    if (y < 0) return -1;
    // With topIndex 3 and rows of 16, y = 40 is two rows down, which is item 5.
    int i = view->topIndex + y / ListItemHeight(items);
    return i < Count(items) ? i : -1;
}

void ListUpdateBar(Window* view, Window* items) {
    // Only a list made with a bar has one, shown while the items pass the
    // window's height.
    if (!view->listBar) return;
    // With a range of 0 to count - 1 and a page of the visible rows, the thumb's last position is
    // count - rows, the same limit ListSetTop clamps to: 20 items and 6 rows give 14 in both.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(Count(items) - 1, 0),
                  UINT(ListVisibleRows(view, items)), view->topIndex, 0};
    SetScrollInfo(view->handle, SB_VERT, &si, TRUE);
}

void ListSetTop(Window* view, Window* items, int top) {
    int rows = ListVisibleRows(view, items);
    // The last page stays full: the top can't pass count - rows, and is 0 when all the items fit.
    // Callers may therefore pass values out of range.
    top = std::clamp(top, 0, std::max(Count(items) - rows, 0));
    if (top != view->topIndex) {
        view->topIndex = top;
        InvalidateRect(view->handle, nullptr, TRUE);
    }
    // The bar is set even when the top stays, because the number of items or the window's height
    // may have changed.
    ListUpdateBar(view, items);
}

void ListShowItem(Window* view, Window* items, int index) {
    if (index < 0 || index >= Count(items)) return;
    int rows = ListVisibleRows(view, items);
    if (index < view->topIndex)
        ListSetTop(view, items, index);
    else if (index >= view->topIndex + rows)
        ListSetTop(view, items, index - rows + 1);
}

void ListScroll(Window* view, Window* items, WORD code) {
    int rows = ListVisibleRows(view, items);
    int top = view->topIndex;
    switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= rows; break;
    case SB_PAGEDOWN: top += rows; break;
    case SB_TOP: top = 0; break;
    // Past the end on purpose; ListSetTop brings it back to the last full page.
    case SB_BOTTOM: top = Count(items); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The thumb's position is asked from the bar, because only the scroll code is passed in
        // here.
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(view->handle, SB_VERT, &si);
        top = si.nTrackPos;
        break;
    }
    default: return;
    }
    ListSetTop(view, items, top);
}

void ListWheel(Window* view, Window* items, int delta) {
    // Three rows a notch.
    ListSetTop(view, items, view->topIndex - delta / WHEEL_DELTA * 3);
}

int ListKeyTarget(WPARAM key, int at, int count, int page) {
    if (count == 0) return -1;
    switch (key) {
    // With nothing marked, the arrow and page keys go to the first item whatever their direction.
    case VK_UP: at = at < 0 ? 0 : at - 1; break;
    case VK_DOWN: at = at < 0 ? 0 : at + 1; break;
    case VK_PRIOR: at = at < 0 ? 0 : at - page; break;
    case VK_NEXT: at = at < 0 ? 0 : at + page; break;
    case VK_HOME: at = 0; break;
    case VK_END: at = count - 1; break;
    default: return -1;
    }
    // Moves past an end stop there: from item 2 of 6 with a page of 5, Page Down gives 7, which
    // becomes 5.
    return std::clamp(at, 0, count - 1);
}

int ListTypeAhead(Window* items, int after, char16_t c) {
    int count = Count(items);
    char16_t want[2] = {c, 0};
    for (int k = 1; k <= count; ++k) {
        // The search starts behind the given item and wraps round to it last, so typing the same
        // letter again steps through the items that start with it. If only the current item
        // matches, it is found again.
        int i = ((after < 0 ? -1 : after) + k) % count;
        const std::u16string& t = items->items[size_t(i)].first;
        if (!t.empty() && text16::EqualNoCase(std::u16string_view(t).substr(0, 1), want)) return i;
    }
    return -1;
}

void PaintList(HWND hwnd, Window* items, int marked, HWND focus) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    Window* view = Find(hwnd);
    RECT client{0, 0, view ? ClientWidth(view) : 0, view ? ClientHeight(view) : 0};
    // The list's owner may colour it (WM_CTLCOLORLISTBOX); the dialog
    // manager's answer is the window colour.
    HBRUSH brush = nullptr;
    HWND control = items->handle;
    // The owner's parent is asked even when another window is being painted. Its handler runs
    // arbitrary code, which is why both windows are looked up again before the items are read.
    if (Window* c = Find(control); c && (c->style & WS_CHILD) && c->parent)
        brush = reinterpret_cast<HBRUSH>(SendMessageW(c->parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(control)));
    // Read after the message, so it is the colour the parent may have set on the DC. It is used
    // only if the parent also gave a brush.
    COLORREF text = GetTextColor(dc);
    if (!brush) {
        brush = GetSysColorBrush(COLOR_WINDOW);
        text = GetSysColor(COLOR_WINDOWTEXT);
    }
    FillRect(dc, &client, brush);
    view = Find(hwnd);
    if (!view || !Find(control)) {
        EndPaint(hwnd, &ps);
        return;
    }
    bool disabled = (items->style & WS_DISABLED) != 0;
    HGDIOBJ oldFont = SelectControlFont(dc, items);
    SetBkMode(dc, TRANSPARENT);
    int height = ListItemHeight(items);
    // The test on the row's upper edge lets a partly visible last row be drawn too.
    for (int i = view->topIndex, y = 0; i < Count(items) && y < client.bottom; ++i, y += height) {
        RECT row{0, y, client.right, y + height};
        bool highlighted = i == marked;
        if (highlighted) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : highlighted ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        const std::u16string& t = items->items[size_t(i)].first;
        RECT r{row.left + 2, row.top, row.right - 2, row.bottom};
        DrawTextW(dc, t.c_str(), int(t.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (highlighted && focus != nullptr && GetFocus() == focus) DrawFocusRect(dc, &row);
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

namespace {

void NotifyIfAsked(Window* w, WORD code) {
    if (w->style & LBS_NOTIFY) NotifyParent(w->handle, code);
}

// Selects the item as the user did (shown, repainted, the parent told).
void Choose(Window* w, int index) {
    if (index < 0 || index >= Count(w)) return;
    // Comes before the test for the same index, so choosing the selected item again still scrolls
    // it into view, without telling the parent.
    ListShowItem(w, w, index);
    if (index == w->curSel) return;
    w->curSel = index;
    InvalidateRect(w->handle, nullptr, TRUE);
    // Last, because the parent may read the new selection in its handler or destroy the window; w
    // must not be used afterwards.
    NotifyIfAsked(w, LBN_SELCHANGE);
}

void OnKey(Window* w, WPARAM key) {
    if (Count(w) == 0) return;
    // A page is one row less than is visible, so one row stays in view as context.
    int to = ListKeyTarget(key, w->curSel, Count(w), ListVisibleRows(w, w) - 1);
    if (to >= 0) Choose(w, to);
}

// The item under a point of a press held while the pointer moves: the
// list scrolls by one row when the pointer is above or below it.
int TrackedItem(Window* w, int y) {
    if (y < 0) return std::max(w->topIndex - 1, 0);
    int rows = ListVisibleRows(w, w);
    // The row just below the visible ones; Choose then scrolls by one to show it. With topIndex 2
    // and 6 rows that is item 8, and the top becomes 3. An empty list gives -1, which Choose
    // ignores.
    if (y >= rows * ListItemHeight(w)) return std::min(w->topIndex + rows, Count(w) - 1);
    return ListItemAt(w, w, y);
}


}  // namespace

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return 0;
    if (IsListMessage(msg)) {
        LRESULT r = ListMessage(w, msg, wp, lp, (w->style & LBS_SORT) != 0);
        if (ListChangesItems(msg) && (w = Find(hwnd))) {
            // Setting the same top again clamps it to the new number of items and refreshes the
            // bar.
            ListSetTop(w, w, w->topIndex);
            if (msg == LB_SETCURSEL || msg == LB_SELECTSTRING) ListShowItem(w, w, w->curSel);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return r;
    }
    switch (msg) {
    case LB_GETTOPINDEX: return w->topIndex;
    case LB_SETTOPINDEX: {
        int i = int(intptr_t(wp));
        // Index 0 is accepted even for an empty list.
        if (i < 0 || i >= std::max(Count(w), 1)) return LB_ERR;
        ListSetTop(w, w, i);
        return 0;
    }
    case LB_GETITEMHEIGHT: return ListItemHeight(w);
    case LB_GETITEMRECT: {
        int i = int(intptr_t(wp));
        if (i < 0 || i >= Count(w) || !lp) return LB_ERR;
        // Items scrolled out above get negative coordinates: item 1 with topIndex 3 and rows of 16
        // spans -32 to -16.
        int h = ListItemHeight(w);
        *reinterpret_cast<RECT*>(lp) = RECT{0, (i - w->topIndex) * h, ClientWidth(w), (i - w->topIndex + 1) * h};
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        // The nearest item in the low word; the high word 1 when the point
        // is outside the client area.
        bool outside = !InClient(w, lp);
        int i = ListItemAt(w, w, GET_Y_LPARAM(lp));
        if (i < 0) {
            // Below the last item, the last one is the nearest; an empty list gives -1 here,
            // answered as item 0 with the outside flag.
            i = Count(w) - 1;
            outside = true;
        }
        return MAKELPARAM(WORD(std::max(i, 0)), WORD(outside ? 1 : 0));
    }
    case WM_CREATE:
        w->listBar = (w->style & WS_VSCROLL) != 0;
        ListSetTop(w, w, 0);
        return 0;
    case WM_PAINT: PaintList(hwnd, w, w->curSel, hwnd); return 0;
    case WM_ERASEBKGND: return 1;  // the paint fills it all
    case WM_SIZE: ListSetTop(w, w, w->topIndex); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wp);
        w->itemHeight = 0;
        ListSetTop(w, w, w->topIndex);
        if (lp) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // The focus change runs handlers that may have destroyed the window.
        if (!(w = Find(hwnd))) return 0;
        const int item = ListItemAt(w, w, GET_Y_LPARAM(lp));
        // The second press of a double click on the item the first one
        // chose is the same choice: a parent that took the choice and
        // cleared the selection is not told of it again.
        if (msg == WM_LBUTTONDOWN || item != w->pressedItem) Choose(w, item);
        if (!(w = Find(hwnd))) return 0;
        // Kept for the second press of a double click, which compares its item with this one.
        w->pressedItem = item;
        if (msg == WM_LBUTTONDBLCLK) {
            if (ListItemAt(w, w, GET_Y_LPARAM(lp)) >= 0) NotifyIfAsked(w, LBN_DBLCLK);
        } else {
            // With the capture, moves outside the window arrive here too, which TrackedItem needs
            // to scroll the list.
            SetCapture(hwnd);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd && (wp & MK_LBUTTON)) Choose(w, TrackedItem(w, GET_Y_LPARAM(lp)));
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_MOUSEWHEEL: ListWheel(w, w, GET_WHEEL_DELTA_WPARAM(wp)); return 0;
    case WM_VSCROLL: ListScroll(w, w, LOWORD(wp)); return 0;
    case WM_KEYDOWN: OnKey(w, wp); return 0;
    case WM_CHAR:
        // Control characters such as Enter, Tab and Backspace start no search.
        if (wp >= 0x20) Choose(w, ListTypeAhead(w, w->curSel, char16_t(wp)));
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace lv::win

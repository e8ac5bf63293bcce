// The system window classes: "Button", "Edit", "Static", "ListBox",
// "ComboBox", "ScrollBar" and the dialog class "#32770". The controls keep the state and notifications the
// engine's dialogs rely on (text, checks, selection, scroll values). The edit
// control is in edit_control.cpp and paints its text (edit_paint.cpp);
// buttons and static texts paint in control_paint.cpp; the others paint only
// their background.
#include <algorithm>

#include "platform/shr/text16.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/win_internal.h"

using namespace lv::win;

void lv::win::NotifyParent(HWND hwnd, WORD code) {
    Window* w = Find(hwnd);
    if (!w || !(w->style & WS_CHILD)) return;
    SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(WORD(w->id), code),
                 reinterpret_cast<LPARAM>(hwnd));
}

namespace {

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return 0;
    DWORD type = w->style & BS_TYPEMASK;
    switch (msg) {
    case BM_GETCHECK: return w->check;
    case BM_SETCHECK:
        w->check = UINT(wp) == BST_INDETERMINATE &&
                           (type == BS_3STATE || type == BS_AUTO3STATE)
                       ? BST_INDETERMINATE
                       : (wp ? BST_CHECKED : BST_UNCHECKED);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_PAINT: PaintButton(hwnd); return 0;
    // A group box leaves what it holds as it is.
    case WM_ERASEBKGND: return type == BS_GROUPBOX ? 1 : DefWindowProcW(hwnd, msg, wp, lp);
    case WM_SETTEXT:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return DefWindowProcW(hwnd, msg, wp, lp);
    case BM_GETSTATE: return w->check;
    case BM_SETSTYLE:
        w->style = (w->style & ~0xFFFFu) | DWORD(wp & 0xFFFF);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        if (w->style & WS_DISABLED) return 0;
        if (type == BS_AUTOCHECKBOX) {
            w->check = w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        } else if (type == BS_AUTO3STATE) {
            w->check = (w->check + 1) % 3;
        } else if (type == BS_AUTORADIOBUTTON) {
            if (Window* p = Find(w->parent)) {
                for (HWND h : p->children) {
                    Window* s = Find(h);
                    if (s && s != w && s->cls == w->cls && (s->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                        s->check = BST_UNCHECKED;
                }
            }
            w->check = BST_CHECKED;
        }
        NotifyParent(hwnd, BN_CLICKED);
        return 0;
    case WM_LBUTTONUP: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        if (PtInRect(&rc, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}))
            SendMessageW(hwnd, BM_CLICK, 0, 0);
        return 0;
    }
    case WM_GETDLGCODE:
        if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    case WM_KEYUP:
        if (wp == WPARAM(VK_SPACE)) SendMessageW(hwnd, BM_CLICK, 0, 0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_GETDLGCODE) return DLGC_STATIC;
    if (msg == WM_PAINT) {
        PaintStatic(hwnd);
        return 0;
    }
    if (msg == WM_SETTEXT || msg == WM_ENABLE) InvalidateRect(hwnd, nullptr, TRUE);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The item list shared by list boxes and combo boxes. Messages are those of
// the list box; the combo box maps its own onto them.
LRESULT ListMessage(HWND hwnd, Window* w, UINT msg, WPARAM wp, LPARAM lp, bool sorted) {
    auto& items = w->items;
    int count = int(items.size());
    auto index = [&](WPARAM v) { return int(intptr_t(v)); };
    auto find = [&](WPARAM start, LPARAM text, bool exact) -> LRESULT {
        if (!text || items.empty()) return LB_ERR;
        std::u16string_view want(reinterpret_cast<LPCWSTR>(text));
        int from = index(start);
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
            at = int(std::upper_bound(items.begin(), items.end(), text,
                                      [](const std::u16string& t, const auto& item) {
                                          return text16::CollateNoCase(t, item.first) < 0;
                                      }) -
                     items.begin());
        }
        items.insert(items.begin() + at, {std::move(text), 0});
        if (w->curSel >= at) ++w->curSel;
        return at;
    }
    case LB_DELETESTRING: {
        int i = index(wp);
        if (i < 0 || i >= count) return LB_ERR;
        items.erase(items.begin() + i);
        if (w->curSel == i) w->curSel = -1;
        else if (w->curSel > i) --w->curSel;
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
        if (i != LB_ERR) w->curSel = int(i);
        return i;
    }
    case LB_GETTOPINDEX: return 0;
    case LB_SETTOPINDEX: return index(wp) >= 0 && index(wp) < std::max(count, 1) ? 0 : LB_ERR;
    }
    (void)hwnd;
    return 0;
}

bool IsListMessage(UINT msg) {
    switch (msg) {
    case LB_ADDSTRING: case LB_INSERTSTRING: case LB_DELETESTRING: case LB_RESETCONTENT:
    case LB_GETCOUNT: case LB_GETCURSEL: case LB_SETCURSEL: case LB_GETTEXT:
    case LB_GETTEXTLEN: case LB_GETITEMDATA: case LB_SETITEMDATA: case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: case LB_SELECTSTRING: case LB_GETTOPINDEX: case LB_SETTOPINDEX:
        return true;
    }
    return false;
}

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return 0;
    if (IsListMessage(msg)) return ListMessage(hwnd, w, msg, wp, lp, (w->style & LBS_SORT) != 0);
    if (msg == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
    return DefWindowProcW(hwnd, msg, wp, lp);
}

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

LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return 0;
    if (UINT lb = ComboToList(msg)) {
        LRESULT r = ListMessage(hwnd, w, lb, wp, lp, (w->style & CBS_SORT) != 0);
        // The edit part shows the selected item.
        if ((lb == LB_SETCURSEL || lb == LB_SELECTSTRING || lb == LB_RESETCONTENT ||
             lb == LB_DELETESTRING)) {
            w->text = w->curSel >= 0 ? w->items[size_t(w->curSel)].first : u"";
        }
        return r;
    }
    switch (msg) {
    case CB_SHOWDROPDOWN:
        if (bool(wp) != w->dropped) {
            w->dropped = wp != 0;
            NotifyParent(hwnd, wp ? CBN_DROPDOWN : CBN_CLOSEUP);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE: return w->dropped;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void Add(const char16_t* name, ATOM atom, WNDPROC proc, UINT style, int cbWndExtra,
         HCURSOR cursor, HBRUSH background) {
    auto c = std::make_unique<WndClass>();
    c->name = name;
    c->atom = atom;
    c->proc = proc;
    c->style = style | CS_GLOBALCLASS;
    c->cbWndExtra = cbWndExtra;
    c->cursor = cursor;
    c->background = background;
    c->system = true;
    S().classes.push_back(std::move(c));
}

HBRUSH SysBrush(int index) { return reinterpret_cast<HBRUSH>(uintptr_t(index + 1)); }

}  // namespace

namespace lv::win {

LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefDlgProcW(hwnd, msg, wp, lp);
}

void RegisterSystemClasses() {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    Add(u"Button", 0x0080, ButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, arrow,
        SysBrush(COLOR_BTNFACE));
    Add(u"Edit", 0x0081, EditProc, CS_DBLCLKS, 0, LoadCursorW(nullptr, IDC_IBEAM),
        SysBrush(COLOR_WINDOW));
    Add(u"QVEDIT105", 0, MaskEditProc, CS_DBLCLKS, 0, LoadCursorW(nullptr, IDC_IBEAM), SysBrush(COLOR_WINDOW));
    Add(u"Static", 0x0082, StaticProc, CS_DBLCLKS, 0, arrow, SysBrush(COLOR_BTNFACE));
    Add(u"ListBox", 0x0083, ListBoxProc, CS_DBLCLKS, 0, arrow, SysBrush(COLOR_WINDOW));
    Add(u"ComboBox", 0x0085, ComboBoxProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, arrow,
        SysBrush(COLOR_WINDOW));
    Add(u"ScrollBar", 0x0084, ScrollBarProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, arrow,
        SysBrush(COLOR_SCROLLBAR));
    Add(u"#32770", kDialogClassAtom, DialogWindowProc, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA,
        arrow, SysBrush(COLOR_BTNFACE));
}

}  // namespace lv::win

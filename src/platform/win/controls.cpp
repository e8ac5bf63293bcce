// The system window classes: "Button", "Edit", "Static", "ListBox",
// "ComboBox", "ScrollBar" and the dialog class "#32770". The controls keep the state and notifications the
// engine's dialogs rely on (text, checks, selection, scroll values). The edit
// control is in edit_control.cpp and paints its text (edit_paint.cpp);
// buttons and static texts paint in control_paint.cpp; list boxes and
// combo boxes are in list_control.cpp and combo_control.cpp.
#include <algorithm>

#include "platform/shr/text16.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/win_internal.h"

using namespace lv::win;

// The message is sent, not posted, so the parent's handler has finished by the time this returns.
// That handler may destroy the control, so a Window pointer held from before the call must not be
// used after it.
void lv::win::NotifyParent(HWND hwnd, WORD code) {
    Window* w = Find(hwnd);
    if (!w || !(w->style & WS_CHILD)) return;
    SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(WORD(w->id), code),
                 reinterpret_cast<LPARAM>(hwnd));
}

// lp holds client coordinates as signed values: while the mouse is captured, a pointer left of or
// above the control gives negative ones. The right and bottom edges are outside, so a client area
// 80 wide takes x from 0 to 79.
bool lv::win::InClient(const Window* w, LPARAM lp) {
    int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
    return x >= 0 && y >= 0 && x < w->client.right - w->client.left && y < w->client.bottom - w->client.top;
}

namespace {

// Repaints on a change alone, so repeated mouse moves or key repeats with the same state cost no
// painting.
void SetPushed(Window* w, bool pushed) {
    if (w->pushed == pushed) return;
    w->pushed = pushed;
    InvalidateRect(w->handle, nullptr, TRUE);
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return 0;
    DWORD type = w->style & BS_TYPEMASK;
    switch (msg) {
    case BM_GETCHECK: return w->check;
    case BM_SETCHECK:
        // The indeterminate state is accepted for the two three-state types alone. For other types
        // any nonzero value means checked: BST_INDETERMINATE sent to a BS_AUTOCHECKBOX stores
        // BST_CHECKED.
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
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return DefWindowProcW(hwnd, msg, wp, lp);
    case BM_GETSTATE:
        // The three parts use separate bits, so they can be joined: a checked button that is
        // pushed and has the focus gives 1 | 4 | 8 = 13.
        return w->check | (w->pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTYLE:
        // The low 16 bits hold the button styles and are replaced as a whole; the WS_ flags in the
        // high word, such as WS_CHILD and WS_DISABLED, stay.
        w->style = (w->style & ~0xFFFFu) | DWORD(wp & 0xFFFF);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        // This also stops clicks sent by code: a disabled button neither changes its check nor
        // notifies the parent.
        if (w->style & WS_DISABLED) return 0;
        if (type == BS_AUTOCHECKBOX) {
            // Types without "AUTO" in their name match none of these branches: they just notify,
            // and their check changes through BM_SETCHECK.
            w->check = w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        } else if (type == BS_AUTO3STATE) {
            // Goes round unchecked (0), checked (1), indeterminate (2) and back to 0.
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
        // The check is updated first, so a parent that asks for BM_GETCHECK while handling
        // BN_CLICKED gets the new state.
        NotifyParent(hwnd, BN_CLICKED);
        return 0;
    // A press takes the mouse and shows the button pushed while the
    // pointer is over it; released over it, the button is clicked.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX) return 0;
        if ((w->style & WS_TABSTOP) && GetFocus() != hwnd) SetFocus(hwnd);
        // SetFocus runs other handlers, which may destroy this button, so the pointer is fetched
        // again before it is used.
        if (!(w = Find(hwnd))) return 0;
        // With the capture, moves and the release reach this button even when the pointer has left
        // it.
        SetCapture(hwnd);
        SetPushed(w, true);
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd) SetPushed(w, InClient(w, lp));
        return 0;
    case WM_LBUTTONUP: {
        // Worked out before the capture is released, because handlers run by that release may
        // destroy the window; w is looked up again below for the same reason.
        bool inside = InClient(w, lp);
        if (GetCapture() == hwnd) ReleaseCapture();
        if ((w = Find(hwnd))) SetPushed(w, false);
        if (inside && type != BS_GROUPBOX) SendMessageW(hwnd, BM_CLICK, 0, 0);
        return 0;
    }
    // Losing the capture or the focus ends a press without a click.
    case WM_CAPTURECHANGED:
    case WM_KILLFOCUS:
        SetPushed(w, false);
        if (msg == WM_KILLFOCUS) {
            InvalidateRect(hwnd, nullptr, TRUE);
            return DefWindowProcW(hwnd, msg, wp, lp);
        }
        return 0;
    case BM_SETSTATE:
        SetPushed(w, wp != 0);
        return 0;
    case WM_GETDLGCODE:
        if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        // A group box is of the button class but takes no input, so dialogs are told to treat it
        // like a static text.
        if (type == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    case WM_KEYDOWN:
        if (wp == WPARAM(VK_SPACE)) SetPushed(w, true);
        return 0;
    case WM_KEYUP:
        if (wp == WPARAM(VK_SPACE)) {
            // Done before the click, since the click's handlers may destroy the window and leave w
            // dangling.
            SetPushed(w, false);
            SendMessageW(hwnd, BM_CLICK, 0, 0);
        }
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
    // This just marks the area for a later WM_PAINT, so the default procedure below can still
    // store the new text or state before it is drawn.
    if (msg == WM_SETTEXT || msg == WM_ENABLE) InvalidateRect(hwnd, nullptr, TRUE);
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
    // The list owns the class through a unique_ptr, so the address of a WndClass stays the same as
    // the list grows.
    S().classes.push_back(std::move(c));
}

// Win32 lets a class name a system colour as index + 1 in place of a brush. The 1 keeps
// COLOR_SCROLLBAR, index 0, from looking like no brush at all.
HBRUSH SysBrush(int index) { return reinterpret_cast<HBRUSH>(uintptr_t(index + 1)); }

}  // namespace

namespace lv::win {

LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefDlgProcW(hwnd, msg, wp, lp);
}

// Each call appends to the class list without looking for existing entries, so a second call would
// add every class again.
void RegisterSystemClasses() {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    Add(u"Button", 0x0080, ButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, arrow,
        SysBrush(COLOR_BTNFACE));
    Add(u"Edit", 0x0081, EditProc, CS_DBLCLKS, 0, LoadCursorW(nullptr, IDC_IBEAM),
        SysBrush(COLOR_WINDOW));
    Add(u"QVEDIT105", 0, MaskEditProc, CS_DBLCLKS, 0, LoadCursorW(nullptr, IDC_IBEAM), SysBrush(COLOR_WINDOW));
    Add(u"QVCALENDAR105", 0, MaskCalendarProc, 0, 0, arrow, SysBrush(COLOR_WINDOW));
    Add(u"Static", 0x0082, StaticProc, CS_DBLCLKS, 0, arrow, SysBrush(COLOR_BTNFACE));
    Add(u"ListBox", 0x0083, ListBoxProc, CS_DBLCLKS, 0, arrow, SysBrush(COLOR_WINDOW));
    Add(u"ComboBox", 0x0085, ComboBoxProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, arrow,
        SysBrush(COLOR_WINDOW));
    Add(u"ComboLBox", 0, ComboListProc, CS_DBLCLKS | CS_SAVEBITS, 0, arrow, SysBrush(COLOR_WINDOW));
    Add(u"ScrollBar", 0x0084, ScrollBarProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, arrow,
        SysBrush(COLOR_SCROLLBAR));
    // DLGWINDOWEXTRA reserves the extra window bytes in which Win32 dialogs keep their DWLP_
    // values, such as the message result and the dialog procedure.
    Add(u"#32770", kDialogClassAtom, DialogWindowProc, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA,
        arrow, SysBrush(COLOR_BTNFACE));
}

}  // namespace lv::win

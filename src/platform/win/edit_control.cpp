// The "Edit" control: its text, selection and notifications; the keys that
// move the caret and extend the selection (Shift), by words (Ctrl) and by
// lines; the clipboard; and the mouse, which places the caret, drags a
// selection and selects a word on a double click.
#include <algorithm>

#include "platform/shr/text16.h"
#include "platform/win/clipboard.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/win_internal.h"

using namespace lv::win;

namespace {

// Replaces the selection of an edit control with text, as typing does.
void EditReplace(HWND hwnd, std::u16string_view in, bool notify) {
    Window* w = Find(hwnd);
    if (!w) return;
    std::u16string add(in);
    if (w->style & ES_UPPERCASE) add = text16::ToUpper(add);
    if (w->style & ES_LOWERCASE) add = text16::ToLower(add);
    if (!(w->style & ES_MULTILINE)) {
        auto nl = add.find_first_of(u"\r\n");
        if (nl != std::u16string::npos) add.resize(nl);
    }
    size_t a = size_t(std::min(w->selStart, w->selEnd)), b = size_t(std::max(w->selStart, w->selEnd));
    a = std::min(a, w->text.size());
    b = std::min(b, w->text.size());
    size_t room = w->textLimit > w->text.size() - (b - a) ? w->textLimit - (w->text.size() - (b - a)) : 0;
    bool truncated = add.size() > room;
    if (truncated) add.resize(room);
    w->text.replace(a, b - a, add);
    w->selStart = w->selEnd = int(a + add.size());
    w->modified = true;
    if (truncated) NotifyParent(hwnd, EN_MAXTEXT);
    if (notify && IsWindow(hwnd)) NotifyParent(hwnd, EN_CHANGE);
}

bool Word(char16_t c) { return c == u'_' || text16::IsAlnum(c); }

// The start of the word before at (Ctrl+Left) or after it (Ctrl+Right):
// spaces are skipped, then a run of word characters or of other characters.
int WordLeft(const std::u16string& t, int at) {
    int i = at;
    while (i > 0 && text16::IsSpace(t[size_t(i - 1)])) --i;
    if (i > 0) {
        bool w = Word(t[size_t(i - 1)]);
        while (i > 0 && !text16::IsSpace(t[size_t(i - 1)]) && Word(t[size_t(i - 1)]) == w) --i;
    }
    return i;
}

int WordRight(const std::u16string& t, int at) {
    int n = int(t.size()), i = at;
    if (i < n && !text16::IsSpace(t[size_t(i)])) {
        bool w = Word(t[size_t(i)]);
        while (i < n && !text16::IsSpace(t[size_t(i)]) && Word(t[size_t(i)]) == w) ++i;
    }
    while (i < n && text16::IsSpace(t[size_t(i)])) ++i;
    return i;
}

// The line of the text holding at: [start, end) without its line end.
std::pair<int, int> LineAt(const std::u16string& t, int at) {
    size_t a = at > 0 ? t.rfind(u'\n', size_t(at - 1)) : std::u16string::npos;
    size_t start = a == std::u16string::npos ? 0 : a + 1;
    size_t end = t.find(u'\n', size_t(at));
    if (end == std::u16string::npos) end = t.size();
    if (end > start && t[end - 1] == u'\r') --end;
    return {int(start), int(end)};
}

// One character left (dir -1) or right of at; a CR LF line end is one step.
int Step(const std::u16string& t, int at, int dir) {
    int n = int(t.size()), to = std::clamp(at + dir, 0, n);
    if (to > 0 && to < n && t[size_t(to - 1)] == u'\r' && t[size_t(to)] == u'\n') to += dir;
    return std::clamp(to, 0, n);
}

// The caret goes to `to`; with Shift the selection's anchor stays.
void MoveCaret(Window* w, int to, bool extend) {
    int n = int(w->text.size());
    to = std::clamp(to, 0, n);
    if (extend) {
        w->selEnd = to;
    } else {
        w->selStart = w->selEnd = to;
    }
}

bool Down(int vk) { return GetKeyState(vk) < 0; }

void CopySelection(Window* w) {
    if (w->style & ES_PASSWORD) return;  // a password never leaves the control
    int a = std::min(w->selStart, w->selEnd), b = std::max(w->selStart, w->selEnd);
    a = std::clamp(a, 0, int(w->text.size()));
    b = std::clamp(b, 0, int(w->text.size()));
    if (b > a) shClipboardSetText(std::u16string_view(w->text).substr(size_t(a), size_t(b - a)));
}

LRESULT EditKey(HWND hwnd, Window* w, int vk) {
    const std::u16string& t = w->text;
    const int n = int(t.size());
    const bool shift = Down(VK_SHIFT), ctrl = Down(VK_CONTROL);
    const bool multiline = (w->style & ES_MULTILINE) != 0;
    const int lo = std::min(w->selStart, w->selEnd), hi = std::max(w->selStart, w->selEnd);
    const int caret = std::clamp(w->selEnd, 0, n);
    switch (vk) {
    case VK_LEFT:
        if (ctrl) MoveCaret(w, WordLeft(t, caret), shift);
        else if (!shift && lo != hi) MoveCaret(w, lo, false);
        else MoveCaret(w, Step(t, caret, -1), shift);
        return 0;
    case VK_RIGHT:
        if (ctrl) MoveCaret(w, WordRight(t, caret), shift);
        else if (!shift && lo != hi) MoveCaret(w, hi, false);
        else MoveCaret(w, Step(t, caret, +1), shift);
        return 0;
    case VK_HOME:
        MoveCaret(w, multiline && !ctrl ? LineAt(t, caret).first : 0, shift);
        return 0;
    case VK_END:
        MoveCaret(w, multiline && !ctrl ? LineAt(t, caret).second : n, shift);
        return 0;
    case VK_UP:
    case VK_DOWN: {
        if (!multiline) return 0;
        auto [start, end] = LineAt(t, caret);
        int column = caret - start;
        if (vk == VK_UP) {
            if (start == 0) return MoveCaret(w, 0, shift), 0;
            auto [ps, pe] = LineAt(t, start - 1);
            MoveCaret(w, std::min(ps + column, pe), shift);
        } else {
            size_t nl = t.find(u'\n', size_t(end));
            if (nl == std::u16string::npos) return MoveCaret(w, n, shift), 0;
            auto [ns, ne] = LineAt(t, int(nl) + 1);
            MoveCaret(w, std::min(ns + column, ne), shift);
        }
        return 0;
    }
    case VK_DELETE:
        if (w->style & ES_READONLY) return 0;
        if (shift) return SendMessageW(hwnd, WM_CUT, 0, 0), 0;
        if (lo == hi && hi < n) {
            w->selStart = lo;
            w->selEnd = ctrl ? WordRight(t, hi) : hi + 1;
        }
        if (w->selStart != w->selEnd) EditReplace(hwnd, u"", true);
        return 0;
    case VK_INSERT:
        if (ctrl) SendMessageW(hwnd, WM_COPY, 0, 0);
        else if (shift) SendMessageW(hwnd, WM_PASTE, 0, 0);
        return 0;
    }
    return 0;
}

LRESULT EditMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return 0;
    int len = int(w->text.size());
    switch (msg) {
    case WM_SETTEXT:
        w->text = lp ? reinterpret_cast<LPCWSTR>(lp) : u"";
        if (w->text.size() > w->textLimit) w->text.resize(w->textLimit);
        w->selStart = w->selEnd = 0;
        w->modified = false;
        NotifyParent(hwnd, EN_CHANGE);
        return TRUE;
    case EM_GETSEL: {
        int a = std::min(w->selStart, w->selEnd), b = std::max(w->selStart, w->selEnd);
        if (wp) *reinterpret_cast<DWORD*>(wp) = DWORD(a);
        if (lp) *reinterpret_cast<DWORD*>(lp) = DWORD(b);
        return MAKELONG(WORD(a), WORD(b));
    }
    case EM_SETSEL: {
        int a = int(intptr_t(wp)), b = int(intptr_t(lp));
        if (a < 0) {
            w->selStart = w->selEnd;  // -1: no selection, caret stays
            return 0;
        }
        if (b < 0 || b > len) b = len;
        w->selStart = std::min(a, len);
        w->selEnd = b;
        return 0;
    }
    case EM_REPLACESEL:
        EditReplace(hwnd, lp ? reinterpret_cast<LPCWSTR>(lp) : u"", true);
        return 0;
    case EM_LIMITTEXT: w->textLimit = wp ? UINT(wp) : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return w->textLimit;
    case EM_GETMODIFY: return w->modified;
    case EM_SETMODIFY: w->modified = wp != 0; return 0;
    case EM_SETREADONLY:
        if (wp)
            w->style |= ES_READONLY;
        else
            w->style &= ~ES_READONLY;
        return TRUE;
    case EM_GETLINECOUNT:
        return 1 + LRESULT(std::count(w->text.begin(), w->text.end(), u'\n'));
    case EM_LINEFROMCHAR: {
        int at = int(intptr_t(wp)) < 0 ? std::min(w->selStart, w->selEnd) : int(wp);
        at = std::min(at, len);
        return LRESULT(std::count(w->text.begin(), w->text.begin() + at, u'\n'));
    }
    case EM_CHARFROMPOS: {
        int at = EditCharFromPoint(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        if (!(w = Find(hwnd))) return 0;
        auto line = std::count(w->text.begin(), w->text.begin() + std::min(at, int(w->text.size())), u'\n');
        return MAKELONG(WORD(at), WORD(line));
    }
    case EM_POSFROMCHAR: {
        if (int(intptr_t(wp)) < 0 || int(wp) > len) return -1;
        POINT p = EditPosFromChar(hwnd, int(wp));
        return MAKELONG(WORD(p.x), WORD(p.y));
    }
    case EM_SCROLLCARET:
    case EM_SETMARGINS: return 0;
    case WM_COPY: CopySelection(w); return 0;
    case WM_CUT:
        if (w->style & (ES_READONLY | ES_PASSWORD)) return 0;
        CopySelection(w);
        if (w->selStart != w->selEnd) EditReplace(hwnd, u"", true);
        return 0;
    case WM_PASTE: {
        std::u16string text;
        if ((w->style & ES_READONLY) || !shClipboardGetText(&text) || text.empty()) return 0;
        EditReplace(hwnd, text, true);
        return 0;
    }
    case WM_CLEAR:
        if (!(w->style & ES_READONLY) && w->selStart != w->selEnd) EditReplace(hwnd, u"", true);
        return 0;
    case WM_CHAR: {
        char16_t ch = char16_t(wp);
        // Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V arrive as control characters.
        if (ch == 0x01) {
            w->selStart = 0;
            w->selEnd = len;
            return 0;
        }
        if (ch == 0x03) return SendMessageW(hwnd, WM_COPY, 0, 0), 0;
        if (ch == 0x18) return SendMessageW(hwnd, WM_CUT, 0, 0), 0;
        if (ch == 0x16) return SendMessageW(hwnd, WM_PASTE, 0, 0), 0;
        if (w->style & ES_READONLY) return 0;
        if (ch == 0x08) {
            int a = std::min(w->selStart, w->selEnd), b = std::max(w->selStart, w->selEnd);
            if (a == b && a > 0) w->selStart = a - 1, w->selEnd = b;
            if (w->selStart != w->selEnd) EditReplace(hwnd, u"", true);
            return 0;
        }
        if (ch == u'\r' && !(w->style & ES_MULTILINE)) return 0;
        if (ch < 0x20 && ch != u'\t' && ch != u'\r') return 0;
        if ((w->style & ES_NUMBER) && (ch < u'0' || ch > u'9')) return 0;
        char16_t s[3] = {ch, 0, 0};
        if (ch == u'\r') s[1] = u'\n';
        EditReplace(hwnd, s, true);
        return 0;
    }
    case WM_KEYDOWN: return EditKey(hwnd, w, int(wp));
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        if (!(w = Find(hwnd))) return 0;
        int at = EditCharFromPoint(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        MoveCaret(w, at, (wp & MK_SHIFT) != 0);
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd && (wp & MK_LBUTTON))
            MoveCaret(w, EditCharFromPoint(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}), true);
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_LBUTTONDBLCLK: {
        int at = EditCharFromPoint(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        if (!(w = Find(hwnd))) return 0;
        const std::u16string& t = w->text;
        int a = at, b = at;
        if (at < int(t.size()) && Word(t[size_t(at)])) {
            while (a > 0 && Word(t[size_t(a - 1)])) --a;
            while (b < int(t.size()) && Word(t[size_t(b)])) ++b;
        } else if (at > 0 && Word(t[size_t(at - 1)])) {
            while (a > 0 && Word(t[size_t(a - 1)])) --a;
        }
        w->selStart = a;
        w->selEnd = b;
        return 0;
    }
    case WM_SETFOCUS: NotifyParent(hwnd, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: NotifyParent(hwnd, EN_KILLFOCUS); return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
               ((w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN) ? DLGC_WANTALLKEYS : 0);
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

namespace lv::win {

// Edit controls paint their text; whatever changes the text, the selection,
// the style or the focus shows again.
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_PAINT: PaintEdit(hwnd); return 0;
    case WM_ERASEBKGND: return 1;  // the paint fills the whole control
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wp);
        if (LOWORD(uintptr_t(lp))) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    default: break;
    }
    const std::u16string text = w->text;
    const int a = w->selStart, b = w->selEnd;
    const DWORD style = w->style;
    LRESULT result = EditMessage(hwnd, msg, wp, lp);
    if ((w = Find(hwnd)) != nullptr &&
        (msg == WM_SETFOCUS || msg == WM_KILLFOCUS || w->text != text || w->selStart != a || w->selEnd != b ||
         w->style != style)) {
        InvalidateRect(hwnd, nullptr, FALSE);
        // The system caret follows the control's caret while it has the
        // keyboard and goes with it.
        if (msg == WM_KILLFOCUS) {
            if (lvGetCaret().owner == hwnd) DestroyCaret();
        } else {
            PlaceEditCaret(hwnd);
        }
    }
    return result;
}

}  // namespace lv::win

// Focus, activation, capture, keyboard state, cursors, the caret, and the
// injection of keyboard and mouse input for tests.
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "platform/shr/clock.h"
#include "platform/win/input.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/win_internal.h"

using namespace lv::win;

namespace {

// Counts a window as part of its own tree. A null h answers false, so callers pass s.focus,
// s.capture or the caret owner without a null check of their own.
bool InTree(HWND root, HWND h) { return h && (h == root || IsChild(root, h)); }

// Moves activation from the old window to hwnd, or to none when hwnd is null. Messages are sent,
// not posted, so handlers run inside this call and may destroy windows or activate others; hence
// the repeated IsWindow checks. Focus is cleared in the null case but not given to the new window
// here.
void Activate(HWND hwnd, WORD how) {
    State& s = S();
    HWND old = s.active;
    if (old == hwnd) return;
    // Stored before any message goes out, so a handler that asks for the active window sees the
    // new one, and a nested call for the same window returns at once.
    s.active = hwnd;
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        if (IsWindow(old))
            SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
                         reinterpret_cast<LPARAM>(hwnd));
    }
    if (!hwnd) {
        // With nothing active, focus may not stay inside the window that lost activation, nor stay
        // set once that window is gone.
        if (s.focus && (!IsWindow(old) || InTree(old, s.focus))) SetFocus(nullptr);
        return;
    }
    // A deactivation handler may have destroyed hwnd or activated another window. The nested call
    // has then done its own raising and notifying, and going on would put the wrong window on top.
    if (!IsWindow(hwnd) || s.active != hwnd) return;
    // The newly active window comes to the top of the top-level windows.
    if (Window* w = Find(hwnd)) {
        Window* d = Find(s.desktop);
        std::erase(d->children, hwnd);
        d->children.insert(d->children.begin(), hwnd);
        KeepOwnedAbove(hwnd);
        (void)w;
    }
    SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
    if (IsWindow(hwnd))
        SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd) ? 1 : 0),
                     reinterpret_cast<LPARAM>(old && IsWindow(old) ? old : nullptr));
}

struct CursorRec {
    HINSTANCE instance;
    uintptr_t id;
    std::u16string name;
};

// Owns the cursor records, keyed by module and name. Entries are not erased and each record is a
// separate allocation, so its address can serve as the handle for the rest of the run.
std::map<std::pair<HINSTANCE, std::u16string>, std::unique_ptr<CursorRec>>& Cursors() {
    static std::map<std::pair<HINSTANCE, std::u16string>, std::unique_ptr<CursorRec>> m;
    return m;
}

// Compares the handle with the address of each known record and does not dereference it first, so
// a null or foreign handle just gives null.
CursorRec* AsCursor(HCURSOR c) {
    for (auto& [k, rec] : Cursors())
        if (reinterpret_cast<HCURSOR>(rec.get()) == c) return rec.get();
    return nullptr;
}

struct Caret {
    HWND owner = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    // A count, not a flag: the caret shows only at 0. CreateCaret starts it at 1, so one ShowCaret
    // reveals it; two HideCaret calls after that need two ShowCaret calls.
    int hide = 0;
    UINT blink = 530;
} g_caret;


void SetKeyIn(BYTE* keys, int vk, bool down) {
    BYTE& k = keys[vk & 0xFF];
    if (down) {
        // The toggle bit flips only on the change from up to down, so auto-repeat leaves it alone.
        // From 0x00, a press gives 0x81, release 0x01, the next press 0x80 and release 0x00.
        if (!(k & 0x80)) k ^= 0x01;
        k |= 0x80;
    } else {
        k &= BYTE(~0x80);
    }
}

// Sets a key and its generic shift/control/alt key in one state table.
void SetKeyWithGeneric(BYTE* keys, int vk, bool down) {
    SetKeyIn(keys, vk, down);
    // MouseKeys and lvInjectKey read only the generic codes, so a press of a left or right key
    // must reach those entries too. The reverse does not hold: a generic code leaves the sided
    // entries unchanged.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) SetKeyIn(keys, VK_SHIFT, down);
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) SetKeyIn(keys, VK_CONTROL, down);
    if (vk == VK_LMENU || vk == VK_RMENU) SetKeyIn(keys, VK_MENU, down);
}

void SetKey(int vk, bool down) { SetKeyWithGeneric(S().asyncKeys, vk, down); }

bool AsyncDown(int vk) { return (S().asyncKeys[vk & 0xFF] & 0x80) != 0; }

// Builds the key flags from the injection-time table. lvInjectMouse updates that table first, so a
// button-down message includes its own button and a button-up message does not.
WPARAM MouseKeys() {
    WPARAM k = 0;
    if (AsyncDown(VK_LBUTTON)) k |= MK_LBUTTON;
    if (AsyncDown(VK_RBUTTON)) k |= MK_RBUTTON;
    if (AsyncDown(VK_MBUTTON)) k |= MK_MBUTTON;
    if (AsyncDown(VK_SHIFT)) k |= MK_SHIFT;
    if (AsyncDown(VK_CONTROL)) k |= MK_CONTROL;
    return k;
}

}  // namespace

namespace lv::win {

// Brings the table behind GetKeyState up to date with one message. It is separate from asyncKeys,
// which changes at injection, so input still waiting in the queue shows in one table and not yet
// in the other.
void ApplyInputMessage(const MSG& m) {
    BYTE* keys = S().keys;
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: SetKeyWithGeneric(keys, int(m.wParam), true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: SetKeyWithGeneric(keys, int(m.wParam), false); break;
    case WM_LBUTTONDOWN:
    // The second press of a double click comes as this message in place of a button down, so it
    // has to set the key as well.
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: SetKeyIn(keys, VK_LBUTTON, true); break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: SetKeyIn(keys, VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK: SetKeyIn(keys, VK_RBUTTON, true); break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: SetKeyIn(keys, VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK: SetKeyIn(keys, VK_MBUTTON, true); break;
    case WM_MBUTTONUP:
    case WM_NCMBUTTONUP: SetKeyIn(keys, VK_MBUTTON, false); break;
    }
}

void FocusLost(HWND hwnd) {
    if (InTree(hwnd, S().focus)) SetFocus(nullptr);
}

// Takes capture, focus, activation and leave tracking away from hwnd, the first three also
// notifying windows. Capture, focus and tracking are tested for the whole subtree, activation for
// hwnd itself.
void ForgetWindowInput(HWND hwnd) {
    State& s = S();
    if (InTree(hwnd, s.capture)) ReleaseCapture();
    if (InTree(hwnd, s.focus)) {
        Window* w = Find(hwnd);
        // Focus falls back to the parent only for a child window, and only while that parent is
        // visible; otherwise nothing keeps the focus.
        HWND parent = w && (w->style & WS_CHILD) ? w->parent : nullptr;
        SetFocus(parent && IsWindowVisible(parent) ? parent : nullptr);
    }
    if (s.active == hwnd) {
        // Looked up again because the focus change above sends messages, whose handlers may have
        // destroyed the window.
        Window* w = Find(hwnd);
        HWND owner = w ? w->owner : nullptr;
        // A hidden or disabled owner cannot take over, so activation then goes to no window.
        if (owner && !(IsWindowVisible(owner) && IsWindowEnabled(owner))) owner = nullptr;
        Activate(owner, WA_ACTIVE);
    }
    if (g_caret.owner && InTree(hwnd, g_caret.owner) && !IsWindowVisible(hwnd)) {
        // A hidden caret owner keeps its caret; a destroyed one loses it.
    }
    // Tracking is dropped without posting WM_MOUSELEAVE.
    if (s.trackLeave && InTree(hwnd, s.trackLeave)) s.trackLeave = nullptr;
}

}  // namespace lv::win

// ---- Focus and activation -----------------------------------------------------

HWND SetFocus(HWND hwnd) {
    State& s = S();
    HWND prev = s.focus;
    if (hwnd) {
        Window* w = W(hwnd);
        if (!w) return nullptr;
        if (hwnd == s.focus) return prev;
        HWND root = GetAncestor(hwnd, GA_ROOT);
        if (root && root != s.active) {
            Activate(root, WA_ACTIVE);
            // Activation ran handlers: hwnd may be gone, or may already have received the focus,
            // in which case a second WM_SETFOCUS would be wrong.
            if (!IsWindow(hwnd)) return nullptr;
            if (s.focus == hwnd) return prev;
        }
    } else if (!s.focus) {
        return nullptr;
    }
    // Read again rather than taken from prev, since activation may have moved the focus;
    // WM_KILLFOCUS must go to the window that holds it now.
    HWND old = s.focus;
    s.focus = hwnd;
    Trace(lvTraceKind::Focus, hwnd, 0, reinterpret_cast<WPARAM>(old), 0);
    if (old && IsWindow(old))
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have set the focus elsewhere, so hwnd is told only if it still
    // has it.
    if (hwnd && IsWindow(hwnd) && s.focus == hwnd)
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return prev;
}

HWND GetFocus() { return S().focus; }

// Null is accepted and leaves no window active. A child window is refused with null, the same
// answer as when no window was active before.
HWND SetActiveWindow(HWND hwnd) {
    State& s = S();
    HWND old = s.active;
    if (hwnd) {
        Window* w = W(hwnd);
        if (!w) return nullptr;
        if (w->style & WS_CHILD) return nullptr;
    }
    Activate(hwnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() { return S().active; }
HWND GetForegroundWindow() { return S().active; }
BOOL SetForegroundWindow(HWND hwnd) {
    if (!W(hwnd)) return FALSE;
    // Goes through the root because SetActiveWindow refuses child windows.
    SetActiveWindow(GetAncestor(hwnd, GA_ROOT));
    return TRUE;
}

// ---- Capture ----------------------------------------------------------------------

HWND SetCapture(HWND hwnd) {
    State& s = S();
    if (hwnd && !W(hwnd)) return nullptr;
    HWND old = s.capture;
    // The new owner is stored before WM_CAPTURECHANGED is sent, so the handler already sees it.
    // Setting the same window again sends nothing.
    s.capture = hwnd;
    if (old != hwnd) Trace(lvTraceKind::Capture, hwnd, 0, reinterpret_cast<WPARAM>(old), 0);
    if (old && old != hwnd && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture() {
    State& s = S();
    HWND old = s.capture;
    // Cleared before the message, so a handler that calls ReleaseCapture in turn finds no capture
    // and does not send the message again.
    s.capture = nullptr;
    if (old) Trace(lvTraceKind::Capture, nullptr, 0, reinterpret_cast<WPARAM>(old), 0);
    if (old && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return S().capture; }

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
    State& s = S();
    if (!tme || tme->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A query writes its answer into the caller's structure and needs no valid hwndTrack on entry.
    if (tme->dwFlags & TME_QUERY) {
        tme->dwFlags = s.trackLeave ? TME_LEAVE : 0;
        tme->hwndTrack = s.trackLeave;
        return TRUE;
    }
    if (!W(tme->hwndTrack)) return FALSE;
    if (tme->dwFlags & TME_CANCEL) {
        if ((tme->dwFlags & TME_LEAVE) && s.trackLeave == tme->hwndTrack) s.trackLeave = nullptr;
        return TRUE;
    }
    if (tme->dwFlags & TME_LEAVE) {
        // The pointer is already outside: the leave comes at once.
        if (WindowFromPoint(s.cursorPos) != tme->hwndTrack) {
            PostMessageW(tme->hwndTrack, WM_MOUSELEAVE, 0, 0);
            return TRUE;
        }
        // One window is tracked at a time; a new request replaces the former one. The request is
        // used up when lvInjectMouse posts the leave.
        s.trackLeave = tme->hwndTrack;
    }
    return TRUE;
}

// ---- Keyboard state ----------------------------------------------------------------

SHORT GetKeyState(int vk) {
    BYTE k = S().keys[vk & 0xFF];
    // Down fills bits 7 to 15, so the result is negative and also passes a test of 0x80. Down and
    // toggled gives 0xFF81, which is -127; up and toggled gives 1.
    return SHORT((k & 0x80 ? 0xFF80 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int vk) { return SHORT(AsyncDown(vk) ? 0x8000 : 0); }

BOOL GetKeyboardState(BYTE* state) {
    if (!state) return FALSE;
    std::copy(S().keys, S().keys + 256, state);
    return TRUE;
}

// Writes both tables, so GetKeyState and GetAsyncKeyState agree afterwards. The caller must supply
// 256 bytes.
BOOL SetKeyboardState(const BYTE* state) {
    if (!state) return FALSE;
    std::copy(state, state + 256, S().keys);
    std::copy(state, state + 256, S().asyncKeys);
    return TRUE;
}

// ---- Cursors ---------------------------------------------------------------------

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (!name) {
        SetError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Stays 0 for a string name, so with a null instance such a name fails the stock lookup below.
    uintptr_t id = IS_INTRESOURCE(name) ? reinterpret_cast<uintptr_t>(name) : 0;
    if (!instance) {
        static const uintptr_t stock[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642,
                                          32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};
        if (std::find(std::begin(stock), std::end(stock), id) == std::end(stock)) {
            SetError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
    }
    // An integer id becomes "#" plus one UTF-16 unit holding its value, not its digits: 32512
    // gives "#" followed by U+7F00.
    std::u16string key = id ? u"#" + std::u16string(1, char16_t(id & 0xFFFF)) : std::u16string(name);
    auto& m = Cursors();
    // Indexing creates an empty slot on first use; later loads with the same module and name find
    // it filled and return the same handle.
    auto& slot = m[{instance, key}];
    if (!slot) slot = std::make_unique<CursorRec>(CursorRec{instance, id, id ? u"" : key});
    return reinterpret_cast<HCURSOR>(slot.get());
}

HCURSOR lvLoadCursorFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        SetError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    unsigned char head[12] = {};
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // The bytes are little-endian words: 00 00 02 00 01 00 passes as a cursor file with one image,
    // while type 1 or an image count of 0 fails. A file shorter than 6 bytes fails on n.
    bool cur = n >= 6 && head[0] == 0 && head[1] == 0 && head[2] == 2 && head[3] == 0 && (head[4] | head[5]) != 0;
    bool ani = n >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "ACON", 4) == 0;
    if (!cur && !ani) {
        SetError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // File cursors are kept under a module value of their own.
    HINSTANCE files = reinterpret_cast<HINSTANCE>(uintptr_t(2));
    // Each byte of the path is widened to one unit without decoding UTF-8. It serves as a lookup
    // key, so two spellings of one path give two handles.
    std::u16string key(path.begin(), path.end());
    auto& slot = Cursors()[{files, key}];
    if (!slot) slot = std::make_unique<CursorRec>(CursorRec{files, 0, key});
    return reinterpret_cast<HCURSOR>(slot.get());
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    // Icons share the handle scheme of cursors; they are never drawn.
    if (!instance && IS_INTRESOURCE(name)) {
        uintptr_t id = reinterpret_cast<uintptr_t>(name);
        if (id < 32512 || id > 32518) {
            SetError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        // Module value 1 stands in for null here. With null, LoadCursorW would refuse 32517 and
        // 32518, and icon 32512 would share its handle with the arrow cursor.
        return LoadCursorW(reinterpret_cast<HINSTANCE>(uintptr_t(1)), name);
    }
    return LoadCursorW(instance, name);
}

HCURSOR SetCursor(HCURSOR cursor) {
    State& s = S();
    HCURSOR old = s.cursor;
    s.cursor = cursor;
    return old;
}

HCURSOR GetCursor() { return S().cursor; }
// Answers whether the handle is known and keeps the record, so the handle still works and a later
// load returns it again.
BOOL DestroyCursor(HCURSOR cursor) { return AsCursor(cursor) ? TRUE : FALSE; }
int ShowCursor(BOOL show) { return show ? ++S().cursorShowCount : --S().cursorShowCount; }

BOOL GetCursorPos(POINT* out) {
    if (!out) return FALSE;
    *out = S().cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // Only the position is stored: no message is posted, and a tracked leave waits for the next
    // injected mouse input.
    S().cursorPos = POINT{x, y};
    return TRUE;
}

uintptr_t lvCursorId(HCURSOR cursor) {
    CursorRec* c = AsCursor(cursor);
    return c ? c->id : 0;
}

// ---- Caret --------------------------------------------------------------------------

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    if (!W(hwnd)) return FALSE;
    // Replaces any existing caret, whichever window owned it, and starts hidden at (0, 0). The
    // blink time is carried over because it belongs to no single caret.
    g_caret = Caret{hwnd, 0, 0, width ? width : GetSystemMetrics(SM_CXBORDER),
                    height ? height : GetSystemMetrics(SM_CYBORDER), 1, g_caret.blink};
    return TRUE;
}

BOOL DestroyCaret() {
    if (!g_caret.owner) return FALSE;
    UINT blink = g_caret.blink;
    g_caret = Caret{};
    g_caret.blink = blink;
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    // A null hwnd means whichever window owns the caret; any other window than the owner is
    // refused.
    if (!g_caret.owner || !IsWindow(g_caret.owner) || (hwnd && hwnd != g_caret.owner)) return FALSE;
    if (g_caret.hide > 0) --g_caret.hide;
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    if (!g_caret.owner || !IsWindow(g_caret.owner) || (hwnd && hwnd != g_caret.owner)) return FALSE;
    ++g_caret.hide;
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    if (!g_caret.owner) return FALSE;
    g_caret.x = x;
    g_caret.y = y;
    return TRUE;
}

BOOL GetCaretPos(POINT* out) {
    if (!out) return FALSE;
    *out = POINT{g_caret.x, g_caret.y};
    return TRUE;
}

UINT GetCaretBlinkTime() { return g_caret.blink; }
BOOL SetCaretBlinkTime(UINT ms) {
    g_caret.blink = ms;
    return TRUE;
}

lvCaretState lvGetCaret() {
    // The owner may have been destroyed without DestroyCaret. It is then reported as null and not
    // visible, while position and size keep their last values.
    bool alive = g_caret.owner && IsWindow(g_caret.owner);
    return lvCaretState{alive ? g_caret.owner : nullptr, g_caret.x, g_caret.y, g_caret.w,
                        g_caret.h, alive && g_caret.hide == 0};
}

// ---- Injection -----------------------------------------------------------------------

BOOL lvInjectKey(int vk, bool down) {
    State& s = S();
    // Taken before SetKey overwrites it, to tell a repeated key down from a first one.
    bool wasDown = AsyncDown(vk);
    // The state changes even when no window can take the key and the call returns FALSE. Since Alt
    // is read afterwards, pressing Alt counts as a system key, while releasing it no longer does.
    SetKey(vk, down);
    bool alt = AsyncDown(VK_MENU), ctrl = AsyncDown(VK_CONTROL);
    HWND target = s.focus ? s.focus : s.active;
    if (!target) return FALSE;
    bool sys = (alt && !ctrl) || vk == VK_F10 || !s.focus;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1, bit 29 for Alt, bit 30 for a key that was down before, bit 31 for a release.
    // A plain key up gives 0xC0000001, a repeated key down with Alt 0x60000001.
    LPARAM lp = 1;
    if (alt) lp |= LPARAM(1) << 29;
    if (down ? wasDown : true) lp |= LPARAM(1) << 30;
    if (!down) lp |= LPARAM(1) << 31;
    return PostMessageW(target, msg, WPARAM(vk), LPARAM(uint32_t(lp)));
}

BOOL lvInjectChar(char16_t ch) {
    State& s = S();
    // Unlike lvInjectKey, this does not fall back to the active window.
    if (!s.focus) return FALSE;
    return PostMessageW(s.focus, WM_CHAR, ch, 1);
}

HWND lvInjectMouse(UINT msg, POINT pt, int wheelDelta) {
    State& s = S();
    // Moved before anything can fail, so the pointer is at pt even when the call returns null.
    s.cursorPos = pt;
    switch (msg) {
    case WM_LBUTTONDOWN: SetKey(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: SetKey(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: SetKey(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: SetKey(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: SetKey(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetKey(VK_MBUTTON, false); break;
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL: break;
    default: SetError(ERROR_INVALID_PARAMETER); return nullptr;
    }
    HWND target = s.capture ? s.capture : WindowFromPoint(pt);
    if (msg == WM_MOUSEWHEEL) {
        // The wheel goes to the focus window, not the one under the pointer, and carries screen
        // coordinates. A delta of -120 is packed as 0xFF88 in the high word.
        HWND f = s.focus ? s.focus : target;
        if (!f) return nullptr;
        PostMessageW(f, WM_MOUSEWHEEL, MAKEWPARAM(WORD(MouseKeys()), WORD(int16_t(wheelDelta))),
                     MAKELPARAM(WORD(pt.x), WORD(pt.y)));
        return f;
    }
    // While the mouse is captured, target is the capture window, so another tracked window gets
    // its leave even with the pointer still over it. Clearing the field makes the leave come once
    // per request.
    if (s.trackLeave && s.trackLeave != target) {
        PostMessageW(s.trackLeave, WM_MOUSELEAVE, 0, 0);
        s.trackLeave = nullptr;
    }
    if (!target) return nullptr;
    LRESULT hit = HTCLIENT;
    // Under capture there is no hit test and no cursor message; hit stays HTCLIENT, so the message
    // takes the client form.
    if (!s.capture) {
        hit = SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(WORD(pt.x), WORD(pt.y)));
        if (!IsWindow(target)) return nullptr;
        SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                     MAKELPARAM(WORD(hit), WORD(msg)));
        if (!IsWindow(target)) return nullptr;
    }
    bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
    if (down && !s.capture) {
        HWND top = GetAncestor(target, GA_ROOT);
        // The window is also asked when its root is already active but the focus lies outside that
        // tree. In that case the root is not activated again below.
        if (top != s.active || (s.focus && !InTree(top, s.focus))) {
            LRESULT ma = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                      MAKELPARAM(WORD(hit), WORD(msg)));
            if (!IsWindow(target)) return nullptr;
            if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) && top != s.active)
                Activate(top, WA_CLICKACTIVE);
            // These replies swallow the click: nothing is posted and it does not count towards a
            // double click, though the button state has already changed.
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return target;
            if (!IsWindow(target)) return nullptr;
        }
    }
    UINT m = msg;
    if (down) {
        uint32_t now = shGetTickCount();
        auto& lc = s.lastClick;
        Window* tw = Find(target);
        // Outside the client area a double click needs no CS_DBLCLKS on the class.
        bool dblClass = hit != HTCLIENT || (tw && (tw->cls->style & CS_DBLCLKS));
        if (lc.valid && lc.msg == msg && lc.hwnd == target && now - lc.time <= s.doubleClickTime &&
            std::abs(pt.x - lc.pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
            std::abs(pt.y - lc.pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 && dblClass) {
            m = msg + 2;  // the DBLCLK message of the button
            // Ends the pair, so a third quick press counts as a first click again and not as
            // another double click.
            lc.valid = false;
        } else {
            lc.msg = msg;
            lc.hwnd = target;
            lc.pt = pt;
            lc.time = now;
            lc.valid = true;
        }
    }
    // Capture is read again because a handler run above may have set it since the target was
    // chosen.
    if (hit == HTCLIENT || s.capture) {
        POINT c = pt;
        ScreenToClient(target, &c);
        PostMessageW(target, m, MouseKeys(), MAKELPARAM(WORD(c.x), WORD(c.y)));
    } else {
        // The non-client messages run in the same order as the client ones, so shifting the base
        // converts them: WM_LBUTTONDOWN 0x201 becomes 0xA1. They carry the hit code and screen
        // coordinates.
        PostMessageW(target, m - WM_MOUSEMOVE + WM_NCMOUSEMOVE, WPARAM(hit),
                     MAKELPARAM(WORD(pt.x), WORD(pt.y)));
    }
    return target;
}

HWND lvInjectMouseClient(HWND hwnd, UINT msg, int x, int y, int wheelDelta) {
    POINT p{x, y};
    // On failure nothing is injected and the pointer stays where it was.
    if (!ClientToScreen(hwnd, &p)) return nullptr;
    return lvInjectMouse(msg, p, wheelDelta);
}

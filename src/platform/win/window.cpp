// Window classes, the window tree, creation and destruction, window longs,
// text, show/enable, position and size, and coordinate mapping.
#include <algorithm>

#include "platform/shr/text16.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/win_internal.h"

namespace lv::win {

namespace {

LRESULT DesktopProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLOSE) return 0;  // the desktop never goes away
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool g_ready = false;

void Init(State& s) {
    // Set before anything else, so that a call to S() made while the classes are registered or the
    // metrics are read gets the state as it is and does not enter Init again.
    g_ready = true;
    RegisterSystemClasses();
    auto cls = std::make_unique<WndClass>();
    cls->name = u"#32769";
    cls->atom = 0x8001;
    cls->proc = DesktopProc;
    cls->system = true;
    WndClass* c = cls.get();
    s.classes.push_back(std::move(cls));
    auto w = std::make_unique<Window>();
    // Handles are counted up in steps of 4 and are not addresses of the records. The code here
    // does not hand a number out again, so the handle of a destroyed window simply finds nothing
    // in the map.
    w->handle = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 4;
    w->cls = c;
    w->proc = c->proc;
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    // Window and client rectangle are the same for the desktop and start at (0, 0), which makes
    // its client coordinates the screen coordinates.
    w->rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    w->client = w->rect;
    w->created = true;
    s.desktop = w->handle;
    s.windows[w->handle] = std::move(w);
}

// Rounds up: 1 to 4 bytes need one cell, 5 need two, zero or less none. The accessors find the
// cell of a byte offset as index / 4.
int CellCount(int bytes) { return bytes <= 0 ? 0 : (bytes + 3) / 4; }

}  // namespace

// Erasing a record from the window map thus releases its paint state too; the destroy paths below
// rely on that.
Window::~Window() { FreePaintState(this); }

State& S() {
    // Kept to the end of the process, as the GDI object table is: the
    // library's detach at exit unregisters its window classes whatever the
    // order the exit handlers and static destructors run in.
    static State* s = new State;
    if (!g_ready) Init(*s);
    return *s;
}

DWORD& LastError() {
    thread_local DWORD code = 0;
    return code;
}

void SetError(DWORD code) { LastError() = code; }

// The map owns the records through unique_ptr, so a record stays at its address while other
// windows come and go. The pointer is good only until this window is destroyed, and a message
// handler may do that: look the handle up again after sending a message.
Window* Find(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto& m = S().windows;
    auto it = m.find(hwnd);
    return it == m.end() ? nullptr : it->second.get();
}

Window* W(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) SetError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

WndClass* FindClass(LPCWSTR name, HINSTANCE instance) {
    if (!name) return nullptr;
    auto& classes = S().classes;
    WndClass* any = nullptr;
    // Newest first, so that an application class overrides a system one; a
    // class of the given instance is preferred.
    for (auto it = classes.rbegin(); it != classes.rend(); ++it) {
        WndClass* c = it->get();
        // A name may be an atom in the pointer's low 16 bits; it must be told apart first, because
        // reading it as a string would follow a bad pointer.
        bool match = IS_INTRESOURCE(name)
                         ? c->atom == ATOM(reinterpret_cast<uintptr_t>(name))
                         : text16::EqualNoCase(c->name, std::u16string_view(name));
        if (!match) continue;
        if (c->instance == instance) return c;
        if (!any) any = c;
    }
    // No class of this instance: the newest one of that name serves, whoever registered it. This
    // is how a window of any instance can use a system class.
    return any;
}

bool IsTopLevel(Window* w) { return !(w->style & WS_CHILD); }

// One hidden ancestor hides the whole branch below it, so the walk goes up to the desktop. A
// parent chain that breaks off earlier without a hidden window counts as visible.
bool Visible(Window* w) {
    for (Window* p = w; p; p = Find(p->parent)) {
        if (!(p->style & WS_VISIBLE)) return false;
        if (p->handle == S().desktop) return true;
    }
    return true;
}

// Adds up the client offsets on the way to the desktop, each being relative to the next parent's
// client area. A child whose client area starts at (10, 20), in a top-level window whose client
// area starts at (103, 122), has its origin at (113, 142).
POINT ClientOrigin(Window* w) {
    POINT o{0, 0};
    for (Window* p = w; p && p->handle != S().desktop; p = Find(p->parent)) {
        o.x += p->client.left;
        o.y += p->client.top;
    }
    return o;
}

namespace {

// Non-client widths of a window with these styles.
RECT Insets(DWORD style, DWORD exStyle) {
    RECT in{0, 0, 0, 0};
    int frame = 0;
    // Only one of the three frame kinds counts, the first that matches; the edge styles below add
    // their width to it.
    if (style & WS_THICKFRAME)
        frame = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        frame = GetSystemMetrics(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE) frame += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE) frame += GetSystemMetrics(SM_CXBORDER);
    in = RECT{frame, frame, frame, frame};
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set. Testing for
    // non-zero would give a window with a plain border a title bar.
    if ((style & WS_CAPTION) == WS_CAPTION) in.top += GetSystemMetrics(SM_CYCAPTION);
    return in;
}

}  // namespace

// Works from rect, style and exStyle alone, so it must run again after one of them changes. With a
// frame of 3 and a caption of 19, the window rectangle {100, 100, 300, 200} gives the client
// rectangle {103, 122, 297, 197}; scroll bars then take their width or height from that.
void ComputeClient(Window* w) {
    RECT in = Insets(w->style, w->exStyle);
    RECT c{w->rect.left + in.left, w->rect.top + in.top, w->rect.right - in.right,
           w->rect.bottom - in.bottom};
    if (w->style & WS_VSCROLL) {
        if (w->exStyle & WS_EX_LEFTSCROLLBAR)
            c.left += GetSystemMetrics(SM_CXVSCROLL);
        else
            c.right -= GetSystemMetrics(SM_CXVSCROLL);
    }
    if (w->style & WS_HSCROLL) c.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // A window smaller than its frame and bars gets an empty client area, not one with a negative
    // size.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    w->client = c;
}

// After the frame changed (a scroll bar shown or hidden), the client area is
// recomputed and the window told its new size.
void SendSizeAfterFrameChange(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    RECT old = w->client;
    ComputeClient(w);
    RECT now = w->client;
    // With the new rectangle left in place, SetWindowPos would compare it with itself, find
    // nothing resized, and neither resize the surface nor invalidate the new area.
    w->client = old;  // SetWindowPos applies the change and tells the window
    if (EqualRect(&old, &now)) return;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace lv::win

using namespace lv::win;

DWORD GetLastError() { return LastError(); }
void SetLastError(DWORD code) { LastError() = code; }

// ---- Classes ---------------------------------------------------------------------

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    State& s = S();
    // The structure size must match exactly, so a structure of another layout is refused. The
    // extra sizes may be 0 to 40000 bytes.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName || wc->cbClsExtra < 0 ||
        wc->cbWndExtra < 0 || wc->cbClsExtra > 40000 || wc->cbWndExtra > 40000) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A new class needs a real name; an atom in its place is refused.
    if (IS_INTRESOURCE(wc->lpszClassName)) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // System classes are left out of the check: an application may register a class under a system
    // name, and FindClass then meets it first as the newer one. Otherwise a name clashes within
    // its own instance, or with a CS_GLOBALCLASS class of any instance.
    for (auto& c : s.classes) {
        if (!c->system && text16::EqualNoCase(c->name, std::u16string_view(wc->lpszClassName)) &&
            (c->instance == wc->hInstance || (c->style & CS_GLOBALCLASS))) {
            SetError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    // The class now holds a reference to its atom, which UnregisterClassW gives back.
    ATOM atom = s.classAtoms.add(wc->lpszClassName);
    if (!atom) return 0;
    auto c = std::make_unique<WndClass>();
    c->atom = atom;
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->cbClsExtra = wc->cbClsExtra;
    c->cbWndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->iconSm = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // The class name is copied above, but of the menu name only the pointer is kept, as it may be
    // a resource number. If it is a string, it has to outlive the class.
    c->menuName = wc->lpszMenuName;
    c->extra.assign(size_t(CellCount(wc->cbClsExtra)), 0);
    s.classes.push_back(std::move(c));
    return atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The short form lacks only the structure size and the small icon, so the extended form can do
    // all the checks and the work.
    WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra,
                   wc->cbWndExtra, wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground,
                   wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    State& s = S();
    WndClass* c = FindClass(className, instance);
    // A system class is reported as if it did not exist and stays registered.
    if (!c || c->system) {
        SetError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows point straight at their class record, so it has to stay until the last of them is
    // gone.
    if (c->windows > 0) {
        SetError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // The atom is read from the record here, because the erase below frees the record.
    s.classAtoms.remove(c->atom);
    s.classes.erase(std::find_if(s.classes.begin(), s.classes.end(),
                                 [c](auto& p) { return p.get() == c; }));
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* out) {
    WndClass* c = FindClass(className, instance);
    if (!c || !out) {
        SetError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->cbClsExtra;
    out->cbWndExtra = c->cbWndExtra;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    out->lpszMenuName = c->menuName;
    // Points into the class record, so it can be read only as long as the class stays registered.
    out->lpszClassName = c->name.c_str();
    out->hIconSm = c->iconSm;
    // The atom serves as the true value; it can be passed in place of the class name in later
    // calls.
    return c->atom;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* out) {
    WNDCLASSEXW ex{};
    ex.cbSize = sizeof ex;
    if (!out || !GetClassInfoExW(instance, className, &ex)) {
        SetError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *out = WNDCLASSW{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance,
                     ex.hIcon, ex.hCursor, ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
    return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR out, int size) {
    Window* w = W(hwnd);
    if (!w || !out || size <= 0) return 0;
    // Leaves room for the closing zero: the name "Button" in a buffer of 4 becomes "But", and the
    // answer is 3.
    size_t n = std::min(w->cls->name.size(), size_t(size - 1));
    w->cls->name.copy(out, n);
    out[n] = 0;
    return int(n);
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
    Window* w = W(hwnd);
    if (!w) return 0;
    WndClass* c = w->cls;
    if (index >= 0) {
        // Offsets count bytes in steps of 4: with 8 extra bytes, 0 and 4 are accepted and 8 is
        // not. Each offset has a cell of its own that holds a full pointer, so a pointer stored at
        // 0 does not run into the value at 4.
        if (index % 4 || index + 4 > c->cbClsExtra) {
            SetError(ERROR_INVALID_INDEX);
            return 0;
        }
        return ULONG_PTR(c->extra[size_t(index / 4)]);
    }
    switch (index) {
    case GCLP_MENUNAME: return reinterpret_cast<ULONG_PTR>(c->menuName);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c->background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c->iconSm);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c->instance);
    case GCL_CBWNDEXTRA: return ULONG_PTR(c->cbWndExtra);
    case GCL_CBCLSEXTRA: return ULONG_PTR(c->cbClsExtra);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c->proc);
    case GCL_STYLE: return c->style;
    case GCW_ATOM: return c->atom;
    }
    SetError(ERROR_INVALID_INDEX);
    return 0;
}

// Keeps the low 32 bits only; where pointers are wider, handles and procedures need the Ptr form.
DWORD GetClassLongW(HWND hwnd, int index) { return DWORD(GetClassLongPtrW(hwnd, index)); }

ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    Window* w = W(hwnd);
    if (!w) return 0;
    WndClass* c = w->cls;
    ULONG_PTR old = 0;
    if (index >= 0) {
        if (index % 4 || index + 4 > c->cbClsExtra) {
            SetError(ERROR_INVALID_INDEX);
            return 0;
        }
        old = ULONG_PTR(c->extra[size_t(index / 4)]);
        c->extra[size_t(index / 4)] = value;
        return old;
    }
    // The getter supplies the old value in the form callers expect. Entries that can be read but
    // not set, such as GCW_ATOM, then end in the default case and fail.
    old = GetClassLongPtrW(hwnd, index);
    switch (index) {
    case GCLP_HBRBACKGROUND: c->background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: c->cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c->icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: c->iconSm = reinterpret_cast<HICON>(value); break;
    // Affects only windows created from now on: existing ones have their own copy of the procedure
    // in their record.
    case GCLP_WNDPROC: c->proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c->style = UINT(value); break;
    case GCLP_HMODULE: c->instance = reinterpret_cast<HINSTANCE>(value); break;
    default: SetError(ERROR_INVALID_INDEX); return 0;
    }
    return old;
}

DWORD SetClassLongW(HWND hwnd, int index, LONG value) {
    return DWORD(SetClassLongPtrW(hwnd, index, value));
}

// ---- Creation and destruction -------------------------------------------------

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param) {
    // The order matters: the class and the parent are checked, the record is built and linked into
    // the tree, and only then do messages go out (WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, the
    // parents' notification, showing). A handler of any of them may destroy the window, so the
    // record is looked up again after each.
    State& s = S();
    WndClass* cls = FindClass(className, instance);
    if (!cls) {
        SetError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* pw = nullptr;
    // HWND_MESSAGE is not looked up and leaves pw null: a top-level window then goes under the
    // desktop without an owner, and a child window is refused below.
    if (parent && parent != HWND_MESSAGE) {
        pw = W(parent);
        if (!pw) return nullptr;
        if (pw->destroying) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    HWND owner = nullptr;
    if (style & WS_CHILD) {
        if (!pw) {
            SetError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
    } else {
        // Without WS_CHILD the parent argument names an owner. The owner becomes the top-level
        // window that holds it, while the parent in the tree is the desktop. Naming the desktop
        // itself gives no owner, as GetAncestor answers null for it.
        if (pw) owner = GetAncestor(parent, GA_ROOT);
        pw = Find(s.desktop);
        // Neither child nor popup means an overlapped window, which gets a caption whether or not
        // it was asked for.
        if (!(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped
    }
    // A default x discards the y that was given, and a default width discards the height.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = (style & WS_CHILD) ? 0 : 640;
        height = (style & WS_CHILD) ? 0 : 480;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);

    auto rec = std::make_unique<Window>();
    Window* w = rec.get();
    HWND hwnd = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 4;
    w->handle = hwnd;
    w->cls = cls;
    w->proc = cls->proc;
    // The window starts hidden even if WS_VISIBLE was asked for. ShowWindow at the end has to see
    // the change from hidden to shown, or it would send no WM_SHOWWINDOW and invalidate nothing.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->parent = pw->handle;
    w->owner = owner;
    w->id = (style & WS_CHILD) ? reinterpret_cast<UINT_PTR>(menu) : 0;
    w->instance = instance;
    w->rect = RECT{x, y, x + width, y + height};
    w->extra.assign(size_t(CellCount(cls->cbWndExtra)), 0);
    // The flag sends the window long at DWLP_DLGPROC to dlgProc instead of the extra cells.
    if (cls->name == u"#32770") w->isDialog = true;
    ComputeClient(w);
    cls->windows++;
    s.windows[hwnd] = std::move(rec);
    // The list runs from the top of the z-order down: a new child goes below its siblings, a new
    // top-level window above the others.
    if (style & WS_CHILD)
        pw->children.push_back(hwnd);
    else
        pw->children.insert(pw->children.begin(), hwnd);

    CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, LONG(style), windowName,
                     className, exStyle};
    // Zero from WM_NCCREATE refuses the window. It then gets WM_NCDESTROY but no WM_DESTROY, and
    // is taken out of the tree, the class count and the map right here.
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (IsWindow(hwnd)) {
            // Makes a DestroyWindow call from the WM_NCDESTROY handler return at once, so that the
            // record is taken down only here.
            Find(hwnd)->destroying = true;
            SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
            Window* dead = Find(hwnd);
            if (dead) {
                PurgeWindow(hwnd);
                if (Window* p = Find(dead->parent)) std::erase(p->children, hwnd);
                dead->cls->windows--;
                for (auto& pr : dead->props)
                    if (pr.ownsAtom) s.globalAtoms.remove(pr.atom);
                s.windows.erase(hwnd);
            }
        }
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;
    // When WM_CREATE answers -1 the window is already complete, so it goes through the full
    // DestroyWindow, WM_DESTROY included.
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    w = Find(hwnd);
    if (!w) return nullptr;
    w->created = true;
    WPARAM kind = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                  : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
    SendMessageW(hwnd, WM_SIZE, kind,
                 MAKELPARAM(WORD(w->client.right - w->client.left),
                            WORD(w->client.bottom - w->client.top)));
    if (!(w = Find(hwnd))) return nullptr;
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(w->client.left), WORD(w->client.top)));
    if (!(w = Find(hwnd))) return nullptr;
    if ((w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY)) {
        // Tells the parent, then climbs on as long as the window just told is itself a child
        // without WS_EX_NOPARENTNOTIFY; a top-level window is thus the last to hear of it.
        // Handlers may destroy either window, so both are looked up again after each message.
        for (HWND p = w->parent; p && p != s.desktop;) {
            Window* pwin = Find(p);
            if (!pwin) break;
            SendMessageW(p, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, WORD(w->id)),
                         reinterpret_cast<LPARAM>(hwnd));
            if (!(w = Find(hwnd))) return nullptr;
            pwin = Find(p);
            if (!pwin || !(pwin->style & WS_CHILD) || (pwin->exStyle & WS_EX_NOPARENTNOTIFY))
                break;
            p = pwin->parent;
        }
    }
    // Reads the argument, since WS_VISIBLE was kept out of the record's style.
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

namespace {

// First pass of a destruction: WM_DESTROY goes from the window down to its children while their
// records still exist, so a handler can still read its controls. Nothing is freed until
// FinalDestroy.
void SendDestroy(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    w->destroying = true;
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    if (!(w = Find(hwnd))) return;
    // A copy, because the handlers may add or remove children during the loop; those already gone
    // or being destroyed are skipped.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) {
        Window* kw = Find(k);
        if (kw && !kw->destroying) SendDestroy(k);
    }
}

// Second pass, from the bottom up: the children are finished first, then the window gets
// WM_NCDESTROY, its last message from here, and its record is unlinked and erased. A handle that
// is already gone returns at once.
void FinalDestroy(HWND hwnd) {
    State& s = S();
    Window* w = Find(hwnd);
    if (!w) return;
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) FinalDestroy(k);
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    if (!(w = Find(hwnd))) return;
    PurgeWindow(hwnd);
    if (Window* p = Find(w->parent)) std::erase(p->children, hwnd);
    // DestroyWindow has taken the owned windows down before. This covers those that still name the
    // window as owner, such as one given to it by a handler since, so that no record keeps a dead
    // owner.
    for (auto& [h, other] : s.windows)
        if (other->owner == hwnd) other->owner = nullptr;
    w->cls->windows--;
    for (auto& pr : w->props)
        if (pr.ownsAtom) s.globalAtoms.remove(pr.atom);
    // The input state refers to windows by handle; what still names this one is cleared before the
    // handle stops working.
    if (s.focus == hwnd) s.focus = nullptr;
    if (s.capture == hwnd) s.capture = nullptr;
    if (s.active == hwnd) s.active = nullptr;
    if (s.trackLeave == hwnd) s.trackLeave = nullptr;
    // Frees the record; w must not be used after this.
    s.windows.erase(hwnd);
}

}  // namespace

BOOL DestroyWindow(HWND hwnd) {
    State& s = S();
    Window* w = W(hwnd);
    // The flag stops a second call made from one of the window's own handlers while the first is
    // still at work.
    if (!w || hwnd == s.desktop || w->destroying) return FALSE;
    // Owned windows go first, completely.
    std::vector<HWND> owned;
    // Collected before any is destroyed, because destroying them erases entries from the map
    // walked here.
    for (auto& [h, other] : s.windows)
        if (other->owner == hwnd && !other->destroying) owned.push_back(h);
    for (HWND h : owned) DestroyWindow(h);
    // The handlers of the owned windows may have destroyed this window as well, or have begun to.
    if (!(w = Find(hwnd)) || w->destroying) return FALSE;
    // Set before the window is hidden, since hiding sends messages whose handlers could call
    // DestroyWindow again.
    w->destroying = true;
    if (w->style & WS_VISIBLE)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Gone while being hidden still counts as destroyed, hence TRUE.
    if (!(w = Find(hwnd))) return TRUE;
    if ((w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessageW(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, WORD(w->id)),
                     reinterpret_cast<LPARAM>(hwnd));
    ForgetWindowInput(hwnd);
    if (!Find(hwnd)) return TRUE;
    // The two passes must stay in this order: all WM_DESTROY messages go out before the first
    // record is erased.
    SendDestroy(hwnd);
    FinalDestroy(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

// ---- The window tree ------------------------------------------------------------

HWND GetDesktopWindow() { return S().desktop; }

// A child gives its parent and a popup its owner. An overlapped window gives null even when it has
// an owner; GetWindow with GW_OWNER gives that one.
HWND GetParent(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w) return nullptr;
    if (w->style & WS_CHILD) return w->parent;
    if (w->style & WS_POPUP) return w->owner;
    return nullptr;
}

// Changes the place in the tree only: style, owner and the numbers in rect stay, and no message is
// sent from here. From now on rect is read in the new parent's client coordinates. Answers the old
// parent, or null on failure.
HWND SetParent(HWND hwnd, HWND newParent) {
    State& s = S();
    Window* w = W(hwnd);
    if (!w || hwnd == s.desktop) return nullptr;
    if (!newParent) newParent = s.desktop;
    Window* np = W(newParent);
    if (!np) return nullptr;
    // Climbs from the new parent itself to the desktop. If the window is met on the way, it would
    // become its own ancestor, and the walks up the parents, as in ClientOrigin, would not end.
    for (Window* p = np; p; p = Find(p->parent))
        if (p == w) {
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    HWND old = w->parent;
    if (Window* op = Find(old)) std::erase(op->children, hwnd);
    w->parent = newParent;
    np->children.insert(np->children.begin(), hwnd);
    return old;
}

HWND GetAncestor(HWND hwnd, UINT kind) {
    State& s = S();
    Window* w = W(hwnd);
    if (!w || hwnd == s.desktop) return nullptr;
    switch (kind) {
    case GA_PARENT: return w->parent;
    case GA_ROOT:
        // Goes by the parent links whatever the styles are, up to the window directly below the
        // desktop.
        while (w->parent != s.desktop) {
            Window* p = Find(w->parent);
            if (!p) break;
            w = p;
        }
        return w->handle;
    case GA_ROOTOWNER: {
        HWND root = GetAncestor(hwnd, GA_ROOT);
        // Continues from the root along the owner links: for a message box owned by a dialog that
        // the main window owns, the answer is the main window.
        for (Window* r = Find(root); r && r->owner; r = Find(r->owner)) root = r->owner;
        return root;
    }
    }
    SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = W(hwnd);
    if (!w) return nullptr;
    // The first child is the topmost one.
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER) return w->owner;
    if (relation == GW_ENABLEDPOPUP) return nullptr;
    Window* p = Find(w->parent);
    if (!p) return nullptr;
    auto& sib = p->children;
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    // Siblings are listed from the top down, so NEXT is the window just below this one and PREV
    // the one just above. Past either end the answer is null.
    switch (relation) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    case GW_HWNDNEXT: return (it == sib.end() || it + 1 == sib.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == sib.begin() || it == sib.end()) ? nullptr : *(it - 1);
    }
    SetError(ERROR_INVALID_GW_COMMAND);
    return nullptr;
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : S().desktop, GW_CHILD); }

// Climbs only through windows with WS_CHILD. A popup is therefore no child of its owner, a
// top-level window no child of the desktop, and a window not a child of itself.
BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = Find(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return TRUE;
        w = Find(w->parent);
    }
    return FALSE;
}

namespace {

// Depth first: a window is reported before its own children, and siblings from the top down. False
// means that proc asked to stop, and it passes up through all the levels.
bool EnumTree(HWND parent, WNDENUMPROC proc, LPARAM lp) {
    Window* w = Find(parent);
    if (!w) return true;
    // A copy, as proc may create, destroy or reorder windows; those destroyed meanwhile are
    // skipped.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) {
        if (!Find(k)) continue;
        if (!proc(k, lp)) return false;
        if (!EnumTree(k, proc, lp)) return false;
    }
    return true;
}

bool ClassMatches(Window* w, LPCWSTR className) {
    if (!className) return true;
    if (IS_INTRESOURCE(className)) return w->cls->atom == ATOM(reinterpret_cast<uintptr_t>(className));
    return text16::EqualNoCase(w->cls->name, std::u16string_view(className));
}

}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    if (!parent) parent = S().desktop;
    if (!W(parent)) return FALSE;
    EnumTree(parent, proc, lParam);
    // TRUE even when proc stopped the walk early, whereas EnumWindows answers FALSE then.
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    std::vector<HWND> tops = Find(S().desktop)->children;
    for (HWND h : tops)
        if (Find(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
    if (!parent) parent = S().desktop;
    Window* p = W(parent);
    if (!p) return nullptr;
    // With childAfter the search starts at the sibling just below it, so passing the last result
    // finds the next match. If it is not a direct child of parent, nothing is found.
    bool started = childAfter == nullptr;
    for (HWND h : p->children) {
        if (!started) {
            started = h == childAfter;
            continue;
        }
        Window* w = Find(h);
        if (!w || !ClassMatches(w, className)) continue;
        // The title must match in full and in case, while class names ignore case. It is read from
        // the record, without asking the window by a message.
        if (windowName && w->text != std::u16string_view(windowName)) continue;
        return h;
    }
    return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    return FindWindowExW(nullptr, nullptr, className, windowName);
}

// Looks at direct children only, topmost first; of two with the same id the upper one is found.
HWND GetDlgItem(HWND dialog, int id) {
    Window* w = W(dialog);
    if (!w) return nullptr;
    for (HWND h : w->children) {
        Window* c = Find(h);
        if (c && int(c->id) == id) return h;
    }
    SetError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = W(hwnd);
    return w && (w->style & WS_CHILD) ? int(w->id) : 0;
}

// ---- Window longs ------------------------------------------------------------

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    Window* w = W(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        if (index % 4 || index + 4 > w->cls->cbWndExtra) {
            SetError(ERROR_INVALID_INDEX);
            return 0;
        }
        // This offset must lie within the extra bytes as others do, but its value is kept in a
        // field of its own.
        if (w->isDialog && index == DWLP_DLGPROC) return reinterpret_cast<LONG_PTR>(w->dlgProc);
        return w->extra[size_t(index / 4)];
    }
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID: return LONG_PTR(w->id);
    // Goes through the signed LONG so that a style with the top bit set reads the same here as
    // from GetWindowLongW: 0x80000000 gives -2147483648 in both.
    case GWL_STYLE: return LONG_PTR(LONG(w->style));
    case GWL_EXSTYLE: return LONG_PTR(LONG(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    }
    SetError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    Window* w = W(hwnd);
    if (!w) return 0;
    LONG_PTR old = 0;
    if (index >= 0) {
        if (index % 4 || index + 4 > w->cls->cbWndExtra) {
            SetError(ERROR_INVALID_INDEX);
            return 0;
        }
        if (w->isDialog && index == DWLP_DLGPROC) {
            old = reinterpret_cast<LONG_PTR>(w->dlgProc);
            w->dlgProc = reinterpret_cast<DLGPROC>(value);
            return old;
        }
        old = w->extra[size_t(index / 4)];
        w->extra[size_t(index / 4)] = value;
        return old;
    }
    switch (index) {
    case GWLP_WNDPROC:
        // Replaces the procedure of this window alone. The old one is the answer, so that a
        // subclassing procedure can pass messages on to it.
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT:
        // For a child this index is the tree parent, and both parents' child lists must change
        // with it, which SetParent does. For other windows it is just the owner field.
        if (w->style & WS_CHILD) {
            return reinterpret_cast<LONG_PTR>(SetParent(hwnd, reinterpret_cast<HWND>(value)));
        }
        old = reinterpret_cast<LONG_PTR>(w->owner);
        w->owner = reinterpret_cast<HWND>(value);
        return old;
    case GWLP_ID:
        old = LONG_PTR(w->id);
        w->id = UINT_PTR(value);
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
        old = LONG_PTR(LONG(field));
        // The WM_STYLECHANGING handler may alter styleNew, and what it leaves there is stored.
        // Only the bits change here: the client area follows at a later SetWindowPos, with
        // SWP_FRAMECHANGED if nothing else changes.
        STYLESTRUCT ss{field, DWORD(value)};
        SendMessageW(hwnd, WM_STYLECHANGING, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
        if (!(w = Find(hwnd))) return old;
        // Taken afresh, since the handler may have destroyed the window, which ends the call
        // above, or have changed the style itself.
        DWORD& f = index == GWL_STYLE ? w->style : w->exStyle;
        ss.styleOld = f;
        f = ss.styleNew;
        SendMessageW(hwnd, WM_STYLECHANGED, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
        return old;
    }
    }
    SetError(ERROR_INVALID_INDEX);
    return 0;
}

LONG GetWindowLongW(HWND hwnd, int index) { return LONG(GetWindowLongPtrW(hwnd, index)); }
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    return LONG(SetWindowLongPtrW(hwnd, index, value));
}

// ---- Text -------------------------------------------------------------------------

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (!W(hwnd)) return FALSE;
    // The text goes to the window's procedure, which decides what to do with it; the record is not
    // written here. A null text is sent as an empty string.
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE
                                                                                            : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR out, int size) {
    if (!out || size <= 0) return 0;
    // Ended first, so that a bad handle, or a procedure that writes nothing, leaves an empty
    // string in the buffer.
    out[0] = 0;
    if (!W(hwnd)) return 0;
    return int(SendMessageW(hwnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(out)));
}

int GetWindowTextLengthW(HWND hwnd) {
    if (!W(hwnd)) return 0;
    return int(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- State, position and size ----------------------------------------------------

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && Visible(w);
}
BOOL IsIconic(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->style & WS_MINIMIZE);
}
BOOL IsZoomed(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}
BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL ShowWindow(HWND hwnd, int cmd) {
    State& s = S();
    Window* w = W(hwnd);
    if (!w || hwnd == s.desktop) return FALSE;
    bool was = (w->style & WS_VISIBLE) != 0;
    if (cmd < SW_HIDE || cmd > SW_FORCEMINIMIZE) {
        SetError(ERROR_INVALID_SHOWWIN_COMMAND);
        return FALSE;
    }
    if (cmd == SW_HIDE) {
        // The answer is whether the window was visible before, so hiding a hidden window gives
        // FALSE and sends nothing.
        if (!was) return FALSE;
        SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (!Find(hwnd)) return TRUE;
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ForgetWindowInput(hwnd);
        return TRUE;
    }
    bool top = IsTopLevel(w);
    // Only a top-level window takes the activation, and only with these commands; the minimizing
    // ones, for instance, leave it where it is.
    bool activate = top && (cmd == SW_SHOWNORMAL || cmd == SW_SHOW || cmd == SW_SHOWMAXIMIZED ||
                            cmd == SW_RESTORE || cmd == SW_SHOWDEFAULT);
    DWORD style = w->style;
    switch (cmd) {
    case SW_SHOWMAXIMIZED: style = (style | WS_MAXIMIZE) & ~WS_MINIMIZE; break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: style = (style | WS_MINIMIZE) & ~WS_MAXIMIZE; break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT: style &= ~(WS_MINIMIZE | WS_MAXIMIZE); break;
    default: break;
    }
    // Stored before any message goes out, so that handlers see the new minimized or maximized
    // state.
    w->style = style;
    if (!was) {
        SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!Find(hwnd)) return FALSE;
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                         (activate ? 0 : SWP_NOACTIVATE));
    } else if (activate && IsWindow(hwnd)) {
        // Already visible, so there is nothing to show, but the command still activates the
        // window.
        SetActiveWindow(hwnd);
    }
    if (cmd == SW_SHOWMAXIMIZED && IsWindow(hwnd)) {
        Window* p = Find(Find(hwnd)->parent);
        if (p) {
            // A maximized window is given its parent's whole client area: on a desktop of 1920 x
            // 1080 a top-level window is asked to take 0, 0, 1920, 1080.
            int cw = p->client.right - p->client.left, ch = p->client.bottom - p->client.top;
            SetWindowPos(hwnd, nullptr, 0, 0, cw, ch, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // Tells whether the window was visible before, not whether the command worked.
    return was ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = W(hwnd);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        SendMessageW(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        // Sent while the window is still enabled, so that it can end what it is in the middle of,
        // such as a drag, before the style changes.
        SendMessageW(hwnd, WM_CANCELMODE, 0, 0);
        if (!(w = Find(hwnd))) return FALSE;
        w->style |= WS_DISABLED;
        FocusLost(hwnd);
        if (IsWindow(hwnd)) SendMessageW(hwnd, WM_ENABLE, FALSE, 0);
    }
    // Answers whether the window was disabled before the call, also when nothing changed.
    return wasDisabled ? TRUE : FALSE;
}

namespace lv::win {

void KeepOwnedAbove(HWND owner) {
    Window* desktop = Find(S().desktop);
    if (!desktop || !owner) return;
    auto& top = desktop->children;
    auto at = std::find(top.begin(), top.end(), owner);
    if (at == top.end()) return;
    // The windows below the owner that it owns, directly or through
    // windows it owns, in their order.
    std::vector<HWND> owned;
    for (auto it = at + 1; it != top.end(); ++it) {
        // Climbs the owner chain of each window below, so indirect ownership counts: with B owned
        // by the owner and C owned by B, both are collected.
        for (Window* o = Find(*it); o && o->owner; o = Find(o->owner)) {
            if (o->owner == owner) {
                owned.push_back(*it);
                break;
            }
        }
    }
    if (owned.empty()) return;
    // The owned windows are taken out together and put back just above the owner, in the same
    // order: with B and C owned by A, [X, A, Y, B, C] becomes [X, B, C, A, Y]. Erasing makes the
    // iterator at stale, so the owner is searched for again.
    std::erase_if(top, [&](HWND h) { return std::find(owned.begin(), owned.end(), h) != owned.end(); });
    top.insert(std::find(top.begin(), top.end(), owner), owned.begin(), owned.end());
}

}  // namespace lv::win

namespace {

void Reorder(Window* w, HWND after) {
    Window* p = Find(w->parent);
    if (!p) return;
    auto& sib = p->children;
    // Taken out before the place is looked up, because removing it later would shift the siblings
    // behind it.
    std::erase(sib, w->handle);
    // HWND_TOPMOST and HWND_NOTOPMOST act like HWND_TOP here; there is no separate topmost layer.
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        sib.insert(sib.begin(), w->handle);
    } else if (after == HWND_BOTTOM) {
        sib.push_back(w->handle);
    } else {
        auto it = std::find(sib.begin(), sib.end(), after);
        // Goes just below the window named; one that is not a sibling puts it on top.
        sib.insert(it == sib.end() ? sib.begin() : it + 1, w->handle);
    }
    // A top-level window that moved may now cover windows it owns; they are lifted above it again.
    if (w->parent == S().desktop) KeepOwnedAbove(w->handle);
}

}  // namespace

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // Position, size, z-order and visibility change through here, for ShowWindow, MoveWindow and
    // DestroyWindow too. Requests that would change nothing are dropped first; the window may then
    // adjust the rest; the result is applied, the screen areas are marked, and WM_WINDOWPOSCHANGED
    // reports what became of it.
    State& s = S();
    Window* w = W(hwnd);
    if (!w || hwnd == s.desktop) return FALSE;
    if (insertAfter && insertAfter != HWND_BOTTOM && insertAfter != HWND_TOPMOST &&
        insertAfter != HWND_NOTOPMOST && !(flags & SWP_NOZORDER) && !W(insertAfter))
        return FALSE;
    RECT old = w->rect;
    RECT oldClient = w->client;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);
    if (flags & SWP_NOMOVE) {
        x = old.left;
        y = old.top;
    }
    if (flags & SWP_NOSIZE) {
        cx = old.right - old.left;
        cy = old.bottom - old.top;
    }
    // A request for what is already so turns into its "no change" flag. The early return below and
    // the handlers then see real changes only.
    if (x == old.left && y == old.top) flags |= SWP_NOMOVE;
    if (cx == old.right - old.left && cy == old.bottom - old.top) flags |= SWP_NOSIZE;
    if ((flags & SWP_SHOWWINDOW) && wasVisible) flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && !wasVisible) flags &= ~SWP_HIDEWINDOW;
    if (!(flags & SWP_NOZORDER)) {
        Window* p = Find(w->parent);
        // cur is the window just above this one. With siblings [A, B, C], placing B after A
        // changes nothing and is dropped, like moving the front window to the top or the last to
        // the bottom.
        HWND cur = p ? (GetWindow(hwnd, GW_HWNDPREV)) : nullptr;
        bool atTop = p && !p->children.empty() && p->children.front() == hwnd;
        bool same = (insertAfter == HWND_TOP && atTop) ||
                    (insertAfter == HWND_BOTTOM && p && p->children.back() == hwnd) ||
                    (insertAfter == cur && cur) || insertAfter == hwnd;
        if (same) flags |= SWP_NOZORDER;
    }
    const UINT changes = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    // Nothing is left but perhaps the activation. SWP_FRAMECHANGED must go on, since the client
    // area may differ although the rectangle does not.
    if ((flags & changes) == changes &&
        !(flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED))) {
        if (!(flags & SWP_NOACTIVATE) && IsTopLevel(w) && wasVisible) SetActiveWindow(hwnd);
        return TRUE;
    }
    // From here on wp is what counts: the handler may change the place, the size, the order and
    // the flags in it. Only the activation at the end goes by the caller's own flags.
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!(w = Find(hwnd))) return FALSE;
        wp.cx = std::max(wp.cx, 0);
        wp.cy = std::max(wp.cy, 0);
    }
    if (!(wp.flags & SWP_NOMOVE) || !(wp.flags & SWP_NOSIZE)) {
        RECT r = w->rect;
        // Moved before it is sized, because the new right and bottom are counted from the new
        // corner.
        if (!(wp.flags & SWP_NOMOVE)) OffsetRect(&r, wp.x - r.left, wp.y - r.top);
        if (!(wp.flags & SWP_NOSIZE)) {
            r.right = r.left + wp.cx;
            r.bottom = r.top + wp.cy;
        }
        w->rect = r;
    }
    // Runs without a move or a new size too, as the styles may have gained or lost a frame or a
    // scroll bar.
    ComputeClient(w);
    if (!(wp.flags & SWP_NOZORDER)) Reorder(w, wp.hwndInsertAfter);
    if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    bool nowVisible = (w->style & WS_VISIBLE) != 0;
    int ow = oldClient.right - oldClient.left, oh = oldClient.bottom - oldClient.top;
    int nw = w->client.right - w->client.left, nh = w->client.bottom - w->client.top;
    // Compares client sizes: a scroll bar that appears counts as a resize even though the window
    // rectangle stays the same.
    bool resized = ow != nw || oh != nh;
    bool moved = oldClient.left != w->client.left || oldClient.top != w->client.top ||
                 old.left != w->rect.left || old.top != w->rect.top;
    if (resized) ResizeSurface(w);
    if ((wasVisible || nowVisible) &&
        (moved || resized || wasVisible != nowVisible || !(wp.flags & SWP_NOZORDER))) {
        // Both places change on the screen: the one left behind and the one now covered.
        DamageInParent(w, old);
        DamageInParent(w, w->rect);
    }
    if (!(wp.flags & SWP_NOREDRAW)) {
        if ((wasVisible || nowVisible) && (w->style & WS_CHILD) &&
            (moved || resized || wasVisible != nowVisible || !(wp.flags & SWP_NOZORDER))) {
            RECT both;
            // The parent repaints the smallest rectangle around the old and the new place: a child
            // moved from {0, 0, 10, 10} to {20, 0, 30, 10} invalidates {0, 0, 30, 10}.
            UnionRect(&both, &old, &w->rect);
            InvalidateParentArea(w, both);
        }
        if (nowVisible && !wasVisible) {
            InvalidateTree(w);  // the children show with it
        } else if (resized) {
            UINT cs = w->cls->style;
            // With CS_HREDRAW or CS_VREDRAW a new width or height repaints the whole client area.
            // Otherwise only the uncovered strips are invalidated: growing from 100 x 50 to 120 x
            // 60 gives {100, 0, 120, 60} and {0, 50, 120, 60}, while shrinking gives none.
            if (((cs & CS_HREDRAW) && ow != nw) || ((cs & CS_VREDRAW) && oh != nh) ||
                (wp.flags & SWP_FRAMECHANGED)) {
                InvalidateClient(w, nullptr, true);
            } else {
                if (nw > ow) {
                    RECT r{ow, 0, nw, nh};
                    InvalidateClient(w, &r, true);
                }
                if (nh > oh) {
                    RECT r{0, oh, nw, nh};
                    InvalidateClient(w, &r, true);
                }
            }
        }
    }
    // From here the flags are brought in line with what happened, for the handler of
    // WM_WINDOWPOSCHANGED.
    if (!moved) wp.flags |= SWP_NOMOVE;
    if (!resized && !(wp.flags & SWP_NOSIZE)) {
        RECT r = w->rect;
        if (r.right - r.left == old.right - old.left && r.bottom - r.top == old.bottom - old.top)
            wp.flags |= SWP_NOSIZE;
    }
    // A client area of a new size is reported as a size change even if the window rectangle kept
    // its size; otherwise a window would not hear that a scroll bar took some of its room.
    if (resized) wp.flags &= ~SWP_NOSIZE;
    wp.x = w->rect.left;
    wp.y = w->rect.top;
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
    SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    // The change was made, so a window that its handler destroyed still answers TRUE.
    if (!(w = Find(hwnd))) return TRUE;
    if (!(flags & SWP_NOACTIVATE) && IsTopLevel(w) && (w->style & WS_VISIBLE))
        SetActiveWindow(hwnd);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowRect(HWND hwnd, RECT* out) {
    Window* w = W(hwnd);
    if (!w || !out) return FALSE;
    Window* p = Find(w->parent);
    // rect is relative to the parent's client area, so adding that area's origin gives screen
    // coordinates. The desktop has no parent and needs no shift.
    POINT o = p ? ClientOrigin(p) : POINT{0, 0};
    *out = w->rect;
    OffsetRect(out, o.x, o.y);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* out) {
    Window* w = W(hwnd);
    if (!w || !out) return FALSE;
    *out = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rc, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rc) return FALSE;
    // Undoes the frame and caption part of ComputeClient: with a frame of 3 and a caption of 19,
    // {0, 0, 200, 100} becomes {-3, -22, 203, 103}. Scroll bars are not included, even if the
    // style has them.
    RECT in = Insets(style, exStyle);
    rc->left -= in.left;
    rc->top -= in.top;
    rc->right += in.right;
    rc->bottom += in.bottom;
    if (menu) rc->top -= GetSystemMetrics(SM_CYMENU);
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rc, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rc, style, menu, 0);
}

// ---- Coordinates ----------------------------------------------------------------------

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
    Window* w = W(hwnd);
    if (!w || !pt) return FALSE;
    POINT o = ClientOrigin(w);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
    Window* w = W(hwnd);
    if (!w || !pt) return FALSE;
    POINT o = ClientOrigin(w);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
    // A null window stands for the screen, with its origin at (0, 0).
    POINT a{0, 0}, b{0, 0};
    if (from) {
        Window* w = W(from);
        if (!w) return 0;
        a = ClientOrigin(w);
    }
    if (to) {
        Window* w = W(to);
        if (!w) return 0;
        b = ClientOrigin(w);
    }
    // Zero is also the answer for two windows with the same origin. With the error cleared, a
    // caller can tell that from a bad handle, which leaves an error set.
    SetError(0);
    // To the screen and then into the other window: from an origin of (100, 50) to one of (30, 40)
    // the shift is (70, 10), and the point (5, 5) becomes (75, 15).
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; pts && i < count; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    // The x shift is in the low word and the y shift in the high word, both cut to 16 bits: -1
    // shows as 0xFFFF and has to be read as a signed short.
    return MAKELONG(WORD(dx), WORD(dy));
}

HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
    Window* p = W(parent);
    if (!p) return nullptr;
    RECT cr{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    // pt is in the parent's client coordinates; outside that area the answer is null, not the
    // parent.
    if (!PtInRect(&cr, pt)) return nullptr;
    // Looks one level down only, topmost child first, and tests whole window rectangles, frames
    // included. If no child is hit, the answer is the parent itself.
    for (HWND h : p->children) {
        Window* c = Find(h);
        if (!c) continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
        if (PtInRect(&c->rect, pt)) return h;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    return ChildWindowFromPointEx(parent, pt, CWP_ALL);
}

HWND WindowFromPoint(POINT pt) {
    State& s = S();
    HWND cur = s.desktop;
    POINT local = pt;  // in cur's client coordinates
    // Goes one level down per round: the topmost child under the point becomes cur, and the point
    // is turned into its client coordinates. It ends when no child is hit or the point is on a
    // frame.
    for (;;) {
        Window* p = Find(cur);
        HWND next = nullptr;
        for (HWND h : p->children) {
            Window* c = Find(h);
            // Hidden and disabled windows let the point through to a sibling below or else to the
            // parent.
            if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
            // A group box lets the pointer through to the controls it holds.
            if (c->cls && c->cls->atom == 0x0080 && (c->style & BS_TYPEMASK) == BS_GROUPBOX) continue;
            if (PtInRect(&c->rect, local)) {
                next = h;
                break;
            }
        }
        // Nothing hit on the desktop gives null; further down, the window reached so far is the
        // answer.
        if (!next) return cur == s.desktop ? nullptr : cur;
        Window* c = Find(next);
        if (!PtInRect(&c->client, local)) return next;  // on its frame
        // Child rectangles are relative to this client area, so the point must be too: (50, 40)
        // with the client area at (10, 25) becomes (40, 15).
        local.x -= c->client.left;
        local.y -= c->client.top;
        cur = next;
    }
}

// ---- Rectangles --------------------------------------------------------------------------

BOOL SetRect(RECT* rc, int left, int top, int right, int bottom) {
    if (!rc) return FALSE;
    *rc = RECT{left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(RECT* rc) { return SetRect(rc, 0, 0, 0, 0); }
BOOL CopyRect(RECT* dst, const RECT* src) {
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}
// A null pointer and a rectangle turned inside out count as empty, as does one without width or
// height.
BOOL IsRectEmpty(const RECT* rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }
// The left and top edges belong to the rectangle, the right and bottom ones do not, so two windows
// side by side do not both claim the pixels where they meet.
BOOL PtInRect(const RECT* rc, POINT pt) {
    return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}
BOOL OffsetRect(RECT* rc, int dx, int dy) {
    if (!rc) return FALSE;
    rc->left += dx;
    rc->right += dx;
    rc->top += dy;
    rc->bottom += dy;
    return TRUE;
}
// Negative amounts shrink it: {10, 10, 20, 20} by -2, -2 becomes {12, 12, 18, 18}. Nothing stops
// the edges from crossing when it shrinks too far.
BOOL InflateRect(RECT* rc, int dx, int dy) {
    if (!rc) return FALSE;
    rc->left -= dx;
    rc->right += dx;
    rc->top -= dy;
    rc->bottom += dy;
    return TRUE;
}
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    // Worked out in r first, so dst may be the same rectangle as a or b. Rectangles that only
    // touch do not intersect: {0, 0, 10, 10} and {10, 0, 20, 10} leave a width of 0.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    // An empty rectangle is left out wherever it lies; otherwise {0, 0, 0, 0} would stretch the
    // union to the origin.
    if (IsRectEmpty(a)) {
        *dst = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
    } else if (IsRectEmpty(b)) {
        *dst = *a;
    } else {
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(dst);
}
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    RECT r = *a, i;
    // The result must be one rectangle, so b is cut off only where it spans the full height or
    // width of a and reaches one of its sides. {0, 0, 10, 10} less {6, 0, 20, 10} is {0, 0, 6,
    // 10}; less {4, 0, 6, 10}, which would leave two pieces, it stays whole.
    if (IntersectRect(&i, a, b)) {
        if (i.top == r.top && i.bottom == r.bottom) {
            // If b covers a completely, left moves to the right edge, and the empty result is
            // answered with FALSE below.
            if (i.left == r.left) r.left = std::min(i.right, r.right);
            else if (i.right == r.right) r.right = i.left;
        } else if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top) r.top = std::min(i.bottom, r.bottom);
            else if (i.bottom == r.bottom) r.bottom = i.top;
        }
    }
    *dst = r;
    if (IsRectEmpty(&r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    return TRUE;
}
// Compares the numbers alone, so two empty rectangles in different places are not equal; a null
// pointer equals nothing, not even another null.
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

// Windows and window classes of the in-process window system: class
// registration, creation and destruction, the window tree, window longs and
// extra bytes, text, show/enable, position and size, coordinate mapping,
// atoms and window properties.
//
// Everything runs on the calling thread: all windows belong to it and no call
// checks threads. Handles are never reused, so a stale handle is simply
// invalid: every call given an invalid handle fails the usual way (0, FALSE
// or NULL, with GetLastError() = ERROR_INVALID_WINDOW_HANDLE) and never
// touches freed memory.
//
// Creation sends WM_NCCREATE and WM_CREATE (both with the CREATESTRUCTW and
// its lpCreateParams), then WM_SIZE and WM_MOVE, WM_PARENTNOTIFY to the
// parent of a child, and shows the window when WS_VISIBLE was given. The
// non-client area is computed here from the styles (borders, caption, window
// scroll bars); WM_NCCALCSIZE and WM_GETMINMAXINFO are not sent, and menus
// are not drawn or counted. DestroyWindow destroys owned windows first, then
// sends WM_DESTROY to the window and then to its children (so they still
// exist while the parent handles it), and WM_NCDESTROY from the innermost
// child back up to the window itself; the handles are invalid afterwards.
//
// Extra bytes (cbWndExtra, cbClsExtra) keep the 32-bit layout of offsets the
// engine's callers use, but each 4-byte slot is a pointer-sized cell: offset
// 0 holds a full pointer through SetWindowLongPtrW even when cbWndExtra is 4,
// and a pointer at offset 0 never overlaps a value at offset 4. Offsets must
// be multiples of 4 within cbWndExtra; GetWindowLongW reads the low 32 bits
// of a cell, SetWindowLongW stores a sign-extended 32-bit value.
#pragma once

#include "platform/win/types.h"
#include "platform/win/winconst.h"

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;  // a brush, or a system colour index + 1
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;  // a name, or a class atom
};

struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};

struct CREATESTRUCTW {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

struct STYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
};

using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
using PROPENUMPROCW = BOOL (*)(HWND, LPCWSTR, HANDLE);

// Classes
ATOM RegisterClassW(const WNDCLASSW* wc);
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* out);
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* out);
int GetClassNameW(HWND hwnd, LPWSTR out, int size);
DWORD GetClassLongW(HWND hwnd, int index);
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index);
DWORD SetClassLongW(HWND hwnd, int index, LONG value);
ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value);

// Creation and destruction
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
inline HWND CreateWindowW(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                          void* param) {
    return CreateWindowExW(0, className, windowName, style, x, y, width, height, parent, menu,
                           instance, param);
}
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// The window tree
HWND GetDesktopWindow();
HWND GetParent(HWND hwnd);
HWND SetParent(HWND hwnd, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT kind);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);

// Window longs
LONG GetWindowLongW(HWND hwnd, int index);
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);

// Text
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
int GetWindowTextW(HWND hwnd, LPWSTR out, int size);
int GetWindowTextLengthW(HWND hwnd);

// State, position and size
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);
BOOL GetWindowRect(HWND hwnd, RECT* out);
BOOL GetClientRect(HWND hwnd, RECT* out);
BOOL AdjustWindowRectEx(RECT* rc, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(RECT* rc, DWORD style, BOOL menu);

// Coordinates
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);
HWND WindowFromPoint(POINT screenPt);
constexpr UINT CWP_ALL = 0, CWP_SKIPINVISIBLE = 1, CWP_SKIPDISABLED = 2, CWP_SKIPTRANSPARENT = 4;
HWND ChildWindowFromPoint(HWND parent, POINT clientPt);
HWND ChildWindowFromPointEx(HWND parent, POINT clientPt, UINT flags);

// Rectangle helpers
BOOL SetRect(RECT* rc, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rc);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL IsRectEmpty(const RECT* rc);
BOOL PtInRect(const RECT* rc, POINT pt);
BOOL OffsetRect(RECT* rc, int dx, int dy);
BOOL InflateRect(RECT* rc, int dx, int dy);
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

// Atoms: a process table and a global table (both per process here).
// Names are compared without case; "#123" and MAKEINTATOM(123) are integer
// atoms below 0xC000 that need no table entry.
ATOM AddAtomW(LPCWSTR name);
ATOM FindAtomW(LPCWSTR name);
ATOM DeleteAtom(ATOM atom);  // 0 on success, the atom on failure
UINT GetAtomNameW(ATOM atom, LPWSTR out, int size);
ATOM GlobalAddAtomW(LPCWSTR name);
ATOM GlobalFindAtomW(LPCWSTR name);
ATOM GlobalDeleteAtom(ATOM atom);
UINT GlobalGetAtomNameW(ATOM atom, LPWSTR out, int size);

// Window properties, keyed by a string or by a global atom (MAKEINTATOM):
// a string key names the global atom of that string.
BOOL SetPropW(HWND hwnd, LPCWSTR key, HANDLE data);
HANDLE GetPropW(HWND hwnd, LPCWSTR key);
HANDLE RemovePropW(HWND hwnd, LPCWSTR key);
int EnumPropsW(HWND hwnd, PROPENUMPROCW proc);

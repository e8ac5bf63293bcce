// Input state of the window system: focus, activation, mouse capture, the
// keyboard state, cursors and the caret, plus the calls tests use to inject
// keyboard and mouse input.
#pragma once

#include <string>

#include "platform/win/types.h"
#include "platform/win/winconst.h"

// Focus and activation
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);

// Capture
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
// TME_LEAVE: a WM_MOUSELEAVE is posted when the pointer leaves the window
// (checked as injected mouse input moves the pointer).
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);

// Keyboard state: high bit (0x80) down, low bit (0x01) toggled. GetKeyState
// answers as of the input message last taken from the queue (so a handler
// sees the shift state that went with its key); GetAsyncKeyState answers as
// input was injected.
using SHORT = int16_t;
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
BOOL GetKeyboardState(BYTE* state256);
BOOL SetKeyboardState(const BYTE* state256);

// Cursors: stock cursors by id (LoadCursorW(NULL, IDC_...)); with an instance
// the handle stands for that module's cursor resource id. Cursors are never
// drawn; the current one is kept for tests.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL DestroyCursor(HCURSOR cursor);
int ShowCursor(BOOL show);
BOOL GetCursorPos(POINT* out);
BOOL SetCursorPos(int x, int y);
// A cursor from a cursor file (.cur: reserved 0, type 2, at least one image;
// .ani: a RIFF "ACON" file) at a UTF-8 path the caller has already checked
// against the path policy. Loading the same file again gives the same handle.
// Null (ERROR_FILE_NOT_FOUND or ERROR_INVALID_DATA) when the file cannot be
// read or is no cursor file.
HCURSOR lvLoadCursorFile(const std::string& path);
// The resource id a cursor handle stands for (32512 for IDC_ARROW), 0 if none.
uintptr_t lvCursorId(HCURSOR cursor);

// Caret: position and visibility are tracked; the caret is not drawn.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* out);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);
struct lvCaretState {
    HWND owner;
    int x, y, width, height;
    bool visible;  // created and shown (hide count 0)
};
lvCaretState lvGetCaret();

// ---- Input injection for tests ----------------------------------------------

// A key going down or up: updates the keyboard state and posts WM_KEYDOWN /
// WM_KEYUP to the focus window (WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is down
// without Ctrl, or to the active window when nothing has the focus).
// TranslateMessage turns key downs into WM_CHAR. Returns FALSE when no window
// can receive keys.
BOOL lvInjectKey(int vk, bool down);
// A character typed: posts WM_CHAR to the focus window.
BOOL lvInjectChar(char16_t ch);
// Mouse input at a screen point: msg is WM_MOUSEMOVE, WM_[LRM]BUTTONDOWN/UP or
// WM_MOUSEWHEEL (wheelDelta in multiples of 120). Moves the pointer, updates
// the button state, then targets the capture window or the window under the
// point: WM_NCHITTEST and WM_SETCURSOR are sent, WM_MOUSEACTIVATE on a button
// down, and the mouse message is posted (client or non-client form). Button
// downs within the double-click time and distance on a CS_DBLCLKS window
// become WM_[LRM]BUTTONDBLCLK. Returns the target window (NULL if none).
HWND lvInjectMouse(UINT msg, POINT screenPt, int wheelDelta = 0);
// Convenience: the same at a point in hwnd's client coordinates.
HWND lvInjectMouseClient(HWND hwnd, UINT msg, int x, int y, int wheelDelta = 0);

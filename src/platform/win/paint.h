// Invalidation and painting. Every window paints into its own cairo image
// surface (ARGB32) the size of its client area, created on demand and kept
// across paints; the non-client area (borders, caption, window scroll bars)
// is not drawn. A child window's pixels are its own surface: lvWindowSavePng
// composes a window with its visible children for a picture of the screen.
//
// The update region is kept per window in client coordinates. InvalidateRgn
// and ValidateRgn take a region's bounding box (a complex region given to
// ValidateRgn validates nothing), so they may paint more, never less. Invalidation of
// a window that is not visible (or has WM_SETREDRAW off, which clears
// WS_VISIBLE as usual) is dropped, since nothing of it shows.
#pragma once

#include <vector>

#include "platform/win/types.h"
#include "platform/win/winconst.h"

typedef struct _cairo_surface cairo_surface_t;
struct LvDrawOp;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;  // TRUE when WM_ERASEBKGND did not erase
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rc);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags);
BOOL UpdateWindow(HWND hwnd);
BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
// A DC over the window's surface, clipped to the update region; WM_ERASEBKGND
// is sent first when the invalidation asked for erasing. The update region is
// validated.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// Window DCs: GetDC(NULL) is a DC over the screen surface (the size of the
// screen metrics). Each must be released with ReleaseDC.
HDC GetDC(HWND hwnd);
// GetDCEx flags: DCX_WINDOW gives the window DC; DCX_INTERSECTRGN clips to clip.
constexpr DWORD DCX_WINDOW = 0x1, DCX_CACHE = 0x2, DCX_CLIPCHILDREN = 0x8,
                DCX_CLIPSIBLINGS = 0x10, DCX_PARENTCLIP = 0x20, DCX_EXCLUDERGN = 0x40,
                DCX_INTERSECTRGN = 0x80, DCX_LOCKWINDOWUPDATE = 0x400;
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// Scrolls the client pixels by (dx, dy) within the scroll rectangle (whole
// client when null), clipped to clip; the uncovered area is invalidated with
// SW_INVALIDATE (and erased with SW_ERASE); children move with
// SW_SCROLLCHILDREN. Returns SIMPLEREGION, NULLREGION or ERROR (0).
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   RECT* updateRect, UINT flags);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
BOOL LockWindowUpdate(HWND hwnd);

// ---- Test helpers -------------------------------------------------------------

// The window's surface (created on demand; owned by the window, valid until
// it is resized or destroyed). NULL for an invalid window.
cairo_surface_t* lvWindowSurface(HWND hwnd);
// Writes the window's client pixels as PNG; with children, its visible child
// windows are drawn over it at their places. FALSE on failure.
BOOL lvWindowSavePng(HWND hwnd, const char* path, bool withChildren = true);
// The pixels lvWindowSavePng writes, as a new image surface the caller
// destroys; NULL for an invalid window.
cairo_surface_t* lvWindowSnapshot(HWND hwnd, bool withChildren = true);
// The pixel at a client point of the window's surface as COLORREF (children
// not included); CLR_INVALID (0xFFFFFFFF) outside or for an invalid window.
COLORREF lvWindowPixel(HWND hwnd, int x, int y);
// Records the drawing calls made through the window's DCs (BeginPaint,
// GetDC and GetDCEx) from now on, each DC's calls kept when it is released;
// off forgets them.
void lvWindowRecordDrawing(HWND hwnd, bool on);
std::vector<LvDrawOp> lvWindowRecordedOps(HWND hwnd);

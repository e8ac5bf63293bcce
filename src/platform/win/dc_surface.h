// The join between the window manager and the device contexts: a device
// context drawing on a window's (or any) cairo surface.
#pragma once

#include "platform/win/types.h"

typedef struct _cairo_surface cairo_surface_t;

// A device context over the surface (the DC takes its own reference).
// hwnd may be null; origin is where the DC's device point (0,0) lies on the
// surface, so a child window can draw into its parent's surface.
HDC lvDcCreateForSurface(cairo_surface_t* surface, HWND hwnd, POINT origin = {0, 0});
// Frees a DC made by lvDcCreateForSurface.
void lvDcFree(HDC dc);

// Narrows the DC to a rectangle of its device area (a window's visible client
// area); null gives the whole surface back.
BOOL lvDcSetVisibleRect(HDC dc, const RECT* rc);
// The same with a region (a window's update region for BeginPaint): the
// caller's clip regions narrow it further, and SelectClipRgn(dc, NULL) goes
// back to it, not to the whole surface. Null gives the whole surface back.
BOOL lvDcSetVisibleRgn(HDC dc, HRGN rgn);
// A DC on the screen (a desktop-sized image), as GetDC(NULL) gives.
HDC lvDcCreateScreen();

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

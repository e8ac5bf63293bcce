// The report window's paint: the update region drawn by the painter into a
// memory bitmap of the client size (each pane of a split report with its
// own clip) and copied to the window in one transfer, over the report
// background erased only where the paint goes.
#pragma once

#include "platform/win/types.h"

struct LXInstance;
struct PaintRecord;

// Fills the rectangle with the report's background: the report colour, the
// button face in print preview, nothing for a transparent background.
void FillWithBackground(LXInstance* instance, HDC dc, const RECT& rc);
// WM_PAINT (dc null: the window's update region through BeginPaint), or a
// paint into a caller's DC of the rectangle (null: the update rectangle);
// the window is validated either way. While printing or without a client
// area only the background is erased. 0.
LRESULT PaintReportWindow(LXInstance* instance, HWND window, HDC dc, const RECT* rect);
// The report into a caller's DC, limited to the rectangle.
inline void PaintReportInto(LXInstance* instance, HDC dc, const RECT& rc) {
    PaintReportWindow(instance, nullptr, dc, &rc);
}
// The whole report drawn into the record's DC by the painter, clipped by
// the record's region.
void PaintReportToDC(LXInstance* instance, PaintRecord* paint);

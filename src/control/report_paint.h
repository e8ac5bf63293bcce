// The report window's paint: the report drawn by the painter into a memory
// bitmap of the client size and copied to the window in one transfer, and
// the report background that fills what the report does not cover.
#pragma once

#include "platform/win/types.h"

struct LXInstance;

// Fills the rectangle with the report's background colour.
void FillWithBackground(LXInstance* instance, HDC dc, const RECT& rc);
// Paints the report into dc (the window's or a caller's): the rectangle
// gets the background and the report is drawn over it, only there. Nothing
// but the background while printing or without a client area.
void PaintReportInto(LXInstance* instance, HDC dc, const RECT& rc);

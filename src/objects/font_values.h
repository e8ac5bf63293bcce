// An object's font attribute group as the LOGFONTW that both measures and
// draws its text: the values for the current row, point sizes at the
// device's resolution times the zoom, and a group without a height of its
// own at the default 12 points, zoomed like any other.
#pragma once

#include "platform/win/gdi.h"

struct FontRecord;
struct LXInstance;

// The point size of a font group that gives no height.
constexpr int kDefaultFontPoints = 10;

// Heights below 0 are points: -MulDiv(points, dpi, 72) at the device's
// vertical resolution (the screen's while a metafile is made, or without a
// device), then times the zoom and, in print preview, the preview zoom
// (each / 100, truncated); heights above 0 are report units. Answers
// whether any value is an expression (the record is then built for the
// current row).
bool FontValuesToLogFont(LXInstance* instance, const FontRecord* font, LOGFONTW* out, HDC dc);
// Whether any value of the group is an expression.
bool FontHasExpressions(const FontRecord* font);

// Text services of the painter and the layout over a device context:
// measuring (lines split at carriage returns, '&' accelerators stripped),
// the line height of the selected font, and the DrawText formats that give
// an object's alignment, word wrapping and ellipsis.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/types.h"

// The extent of a text in the device context's font. Null text is 0 x 0.
// With carriage returns: the widest line by the tallest line height times
// the number of lines. Otherwise, with stripAccelerators and a text of
// fewer than 256 characters, a single '&' takes no room and "&&" counts as
// one '&'.
SIZE MeasureText(HDC dc, const char16_t* text, int32_t length, bool stripAccelerators);
// tmHeight + tmExternalLeading of the device context's font.
int32_t LineHeight(HDC dc);
// Report painting works in device pixels: MM_TEXT.
void SetTextMapMode(HDC dc);

// DrawText format of an object's text: alignment 0 left, 1 right, 2 centre
// (3 justified: left, and DrawObjectTextIn spreads the words); wrap breaks
// lines at words, else one line centred vertically; ellipsis ends a line
// that does not fit with "..."; '&' is always shown as it is.
UINT ObjectTextFormat(int32_t alignment, bool wrap, bool ellipsis);
// Draws an object's text in the rectangle with the device context's font:
// justified (alignment 3) lines spread their words to both edges; a font
// turned by an escapement (tenths of a degree, counter-clockwise) draws one
// line whose turned extent is placed inside the rectangle by the alignment
// (left, right or centred across; rising text from the bottom, falling
// text from the top).
void DrawObjectTextIn(HDC dc, const std::u16string& text, RECT rc, UINT format, int32_t alignment,
                      int32_t escapement);

// DrawText format of a button's caption: horizontal 0 centre, 1 left,
// 2 right (other codes centre); vertical 0 one line centred, 1 one line at
// the top, 2 one line at the bottom, 3 broken at words (other codes as 0).
// '&' marks an accelerator.
UINT ButtonTextFormat(int32_t horizontal, int32_t vertical);

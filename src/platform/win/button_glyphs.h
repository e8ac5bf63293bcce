// The shared library's glyph and bitmap services for controls drawn by the
// report itself: check-box and radio-button glyphs in the classic look,
// bitmaps drawn with a transparent key colour, bitmaps stretched to a new
// size, bitmaps made from pixel rows, and the disabled look of a picture.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/types.h"

// The key colour of transparent glyph pixels.
constexpr COLORREF kGlyphTransparent = 0xFF00FF;

// Glyph kinds and the states of a check box glyph.
enum : int {
    glyphCheckBox = 2,
    glyphRadioButton = 4,
    glyphStateUnchecked = 0,
    glyphStateChecked = 1,
    glyphStateThird = 2,
};

// The edge of a check-box or radio-button glyph, pixels.
int shGetButtonGlyphSize();
// A new bitmap of the glyph (size x size, transparent pixels in
// kGlyphTransparent): a check box or a radio button in a state (a radio
// button is checked for any state other than unchecked), its inside in the
// fill colour; threeD draws the sunken frame, else a flat black one. The
// caller deletes it.
HBITMAP shCreateButtonGlyph(int kind, int state, COLORREF fill, bool threeD, int size = 0);
// Copies a bitmap to (x, y), leaving its pixels of the key colour out.
BOOL shDrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y, COLORREF key);
// A new bitmap of the given size holding the bitmap stretched; null for a
// bad bitmap or size.
HBITMAP shStretchBitmap(HBITMAP bitmap, int width, int height);
// A new bitmap from width x height colours, rows top-down.
HBITMAP shBitmapFromPixels(int width, int height, const std::vector<COLORREF>& pixels);
// Gives the picture drawn in the rectangle the disabled look: its dark
// pixels become the shadow colour with a highlight copy one pixel down and
// right; pixels of the face colour stay. Devices without readable pixels
// are left as they are.
void shDrawDisabledLook(HDC dc, const RECT& rect);

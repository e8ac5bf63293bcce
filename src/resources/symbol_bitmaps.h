// The engine's symbol pictures: thirteen small monochrome bitmaps that mark
// the data points of line and scatter charts and their legend entries
// (hollow and solid box, X, star, triangles up and down, circle, diamond
// and plus), named as the string table names them.
#pragma once

#include "platform/win/types.h"

// The side of a symbol picture in pixels (odd, so a picture has a middle).
constexpr int kSymbolPictureSide = 7;

// A new 1-bit-per-pixel bitmap of the named picture (ink bits 0, the
// surroundings 1; the caller deletes it), or null for a name the engine
// has no picture of. Names are compared exactly.
HBITMAP LoadSymbolBitmap(const char16_t* name);

// Drawing a decoded picture into an object's rectangle: stretched to the
// rectangle or repeated across it at its own size (zoomed with the report),
// turned by a multiple of
// 90 degrees, with its transparent pixels (and those of a key colour) left
// out so that what lies below shows through.
#pragma once

#include <cstdint>

#include "platform/shr/image_cache.h"
#include "platform/win/types.h"

struct PictureLook {
    bool stretch = true;   // false: tiled at the picture's own size times the scale
    double scaleX = 1;     // of a tile: the report's zoom and the printer's resolution
    double scaleY = 1;
    int32_t rotation = 0;  // degrees clockwise: 90, 180 or 270 turn it
    bool keyed = false;    // key is drawn transparent
    COLORREF key = 0;
};

void DrawPicture(HDC dc, const shImage& image, const RECT& rect, const PictureLook& look);

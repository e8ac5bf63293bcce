// Playing metafiles: the records of a Windows metafile or an enhanced
// metafile drawn onto a device context, the picture fitted over a
// rectangle. Each record becomes the drawing call it records (pens,
// brushes, fonts, lines, polygons, rectangles, ellipses, arcs, texts,
// bitmaps, paths, clipping, mapping modes and window and viewport extents),
// made in the target's own units, so a metafile drawn into a report shows
// as vectors on the screen, on paper and in the metafiles the report is
// saved as. The bytes come from outside: a record whose size, counts,
// offsets or values do not hold is left out, the records after it still
// play, and nothing is allocated beyond what the bytes hold.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/types.h"

// What a playing did.
struct MetafilePlayResult {
    uint32_t played = 0;   // records drawn or applied
    uint32_t refused = 0;  // records left out as damaged or not understood
    bool ended = false;    // the end record was reached
};

// A Windows metafile (its 18-byte header and records, behind a 22-byte
// placeable header or not) drawn over the rectangle (logical units of the
// DC): its placeable box, else the window its records set, else the box
// around what it draws, fills the rectangle. False when the bytes hold no
// metafile header; drawing stays inside the rectangle.
bool PlayWinMetafileBits(HDC dc, const RECT& rc, const uint8_t* bytes, size_t size,
                         MetafilePlayResult* result = nullptr);
// An enhanced metafile drawn over the rectangle: its frame (the header's
// box in 0.01 mm on its reference device) fills it. False when the bytes
// do not begin with an enhanced metafile's header.
bool PlayEnhMetafileBits(HDC dc, const RECT& rc, const uint8_t* bytes, size_t size,
                         MetafilePlayResult* result = nullptr);

// A packed device-independent bitmap (its header, colours or masks, then
// its pixels; uncompressed or bit fields) stretched over the rectangle with
// the raster operation: false when its bytes do not make a whole bitmap.
bool DrawPackedDibBits(HDC dc, const RECT& rc, const uint8_t* bytes, size_t size, DWORD rop = 0x00CC0020);

// Ink drawn from its strokes. No ink control exists here, so an ink
// picture cell draws what its row stores itself: its background picture
// (stretched over the cell, or at its own size in the middle or at the
// top-left corner, as the object's picturesizemode says), then each stroke
// of its ink as a line
// through its points in its drawing attributes' colour and pen width (round
// or square pen tip), the ink space's origin at the cell's top-left corner,
// HIMETRIC at 96 pixels an inch, clipped to the cell.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/blob_objects.h"
#include "ole/ole_ink_format.h"
#include "platform/shr/image_cache.h"
#include "platform/win/types.h"

// HIMETRIC (0.01 mm) to pixels at 96 dpi.
double InkToPixels(double himetric);

void DrawInkStrokes(HDC dc, const RECT& rc, const InkDrawing& ink);

// The row's (0-based) stored ink decoded; false when the row stores none
// or its bytes are no ink this reader understands.
bool ReadRowInk(LXInstance* instance, const InkPicDefinition* record, int32_t row, InkDrawing* out);

// The ink picture's picture size modes (picturesizemode).
enum : int32_t { inkSizeAuto = 0, inkSizeCenter = 1, inkSizeNormal = 2, inkSizeStretch = 3 };

// A cell's background picture drawn into its rectangle in a size mode.
void DrawInkBackground(HDC dc, const RECT& rc, const shImage& picture, int32_t sizeMode);
// The row's (0-based) background picture decoded; false when the row has
// none or its bytes are no picture the decoders read.
bool ReadRowInkPicture(LXInstance* instance, const InkPicDefinition* record, int32_t row, shImage* out);

// The painter's visit of an ink picture cell: the row's background picture
// and strokes drawn into the rectangle. False when nothing was drawn.
bool DrawInkCell(LXInstance* instance, InkPicDefinition* record, int32_t row, const RECT& rc, HDC dc);

// The ink drawn on a white picture of width x height pixels, over the
// background picture when one is given: rows of 0x00RRGGBB pixels, top row
// first. False for an empty or oversized picture (at most 16,384 on a
// side) or when the drawing surface cannot be made.
bool RenderInkPixels(const InkDrawing& ink, int32_t width, int32_t height, std::vector<uint32_t>* pixels,
                     const shImage* background = nullptr, int32_t sizeMode = inkSizeAuto);

// Puts DrawInkCell into the definition's ink cell painter.
void InstallInkCellPainter();

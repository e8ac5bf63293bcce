// Saving an ink picture cell to a file: its ink as the row stores it (the
// ink serialized bytes, or base64 text of them), or as a GIF of its strokes
// that carries the ink (as it is, or as base64 text of the GIF); and the
// cell's picture with its ink drawn as a BMP, GIF or PNG file. Pictures are
// the cell's size for the row: the GIF of the strokes white under the ink,
// the cell's picture its background picture under the ink (white where
// there is none). A file of that name is
// replaced only once the new one is complete.
#pragma once

#include <cstdint>

#include "objects/blob_objects.h"

// Ink persistence formats beyond those of SaveInkCell: a GIF of the strokes
// with the ink's bytes in an application extension ("LVINKISF" "1.0"), or
// that GIF as base64 text.
enum : int32_t {
    inkSaveGif = 2,
    inkSaveGifBase64 = 3,
};

// Picture formats of a cell's picture.
enum : int32_t {
    inkPictureBmp = 0,
    inkPictureGif = 1,
    inkPicturePng = 2,
};

// The ink of the row (0-based) in a persistence format (0 to 3). 1 when
// written; -1 when the column is no blob or OLE column, the row stores no
// ink, the format is unknown, a GIF is asked for ink that cannot be read,
// or the file cannot be written. The compression mode of the stored ink is
// its own.
int32_t SaveInkCellAs(LXInstance* instance, InkPicDefinition* ink, int32_t row, const char16_t* fileName,
                      int32_t format);

// The row's picture with its ink, in a picture format; then the report
// window is repainted. 1 when written; -1 as for SaveInkCellAs (the
// strokes must be readable).
int32_t SaveInkCellPicture(LXInstance* instance, InkPicDefinition* ink, int32_t row, const char16_t* fileName,
                           int32_t format);

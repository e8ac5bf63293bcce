/*
 * Writes a row's ink to a file, as serialized ink, as a GIF that carries the ink bytes with it, or
 * as a plain picture. The picture forms decode the blob, render it at the size the cell has for
 * that row, encode the result in memory and write the file last, so a failure before that step
 * leaves the file untouched. Results are 1 for a written file and -1 for a failure, save where
 * SaveInkCell supplies its own.
 */
#include "ole/ole_ink_save.h"

#include <string>
#include <vector>

#include "core/instance.h"
#include "core/keyword.h"
#include "data/eval_row_scope.h"
#include "data/table_data.h"
#include "objects/blob_io.h"
#include "ole/ole_ink_draw.h"
#include "paint/report_geometry.h"
#include "platform/shr/image_writer.h"
#include "platform/win/paint.h"

namespace {

bool Suitable(LXInstance* instance, InkPicDefinition* ink, int32_t row, const char16_t* fileName) {
    return instance != nullptr && ink != nullptr && instance->tableData != nullptr && fileName != nullptr &&
           *fileName != 0 && row >= 0 && IsBlobColumn(instance, ink->column);
}

// The row's strokes drawn on a picture of the cell's size (over the cell's
// background picture when asked).
bool CellPicture(LXInstance* instance, InkPicDefinition* ink, int32_t row, const std::vector<uint8_t>& bytes,
                 shImage* out, bool withBackground = false) {
    InkDrawing drawing;
    if (!DecodeInk(bytes.data(), bytes.size(), &drawing)) return false;
    shImage background;
    const bool hasBackground = withBackground && ReadRowInkPicture(instance, ink, row, &background);
    // The scope is opened before the width and height are worked out and must stay alive through
    // both calls, as they are evaluated for this row.
    EvalRowScope scope(instance, row);
    const int32_t width = ObjectWidth(instance, ink);
    const int32_t height = ObjectHeight(instance, ink, nullptr, row, false);
    if (!RenderInkPixels(drawing, width, height, &out->pixels, hasBackground ? &background : nullptr,
                         ink->pictureSizeMode))
        return false;
    // The size is set after the pixels exist, so it describes a finished rendering.
    out->width = width;
    out->height = height;
    return true;
}

int32_t Write(const char16_t* fileName, const std::string& bytes) {
    // WriteWholeFile takes a 32-bit length; a larger buffer would be cut short by the cast.
    if (bytes.size() > UINT32_MAX) return -1;
    return WriteWholeFile(fileName, bytes.data(), uint32_t(bytes.size())) != 0 ? 1 : -1;
}

}  // namespace

int32_t SaveInkCellAs(LXInstance* instance, InkPicDefinition* ink, int32_t row, const char16_t* fileName,
                      int32_t format) {
    // Serialized forms need no rendering, so they are passed on before the checks made here.
    if (format == inkSaveSerialized || format == inkSaveSerializedBase64)
        return SaveInkCell(instance, ink, row, fileName, format);
    if ((format != inkSaveGif && format != inkSaveGifBase64) || !Suitable(instance, ink, row, fileName)) return -1;
    std::vector<uint8_t> bytes;
    shImage picture;
    std::string gif;
    // The order matters: the bytes must be fetched before they are rendered, and the picture must
    // exist before it is encoded. The cell's background is left out here, unlike in
    // SaveInkCellPicture.
    if (!GetRowBlob(instance, row, ink->column, &bytes) || bytes.empty() ||
        !CellPicture(instance, ink, row, bytes, &picture) ||
        !shEncodeGifWithData(picture, "LVINKISF", "1.0", bytes, &gif))
        return -1;
    // The text form encodes the finished GIF, embedded ink included.
    if (format == inkSaveGifBase64) gif = InkBase64(std::vector<uint8_t>(gif.begin(), gif.end()));
    return Write(fileName, gif);
}

int32_t SaveInkCellPicture(LXInstance* instance, InkPicDefinition* ink, int32_t row, const char16_t* fileName,
                           int32_t format) {
    if (!Suitable(instance, ink, row, fileName)) return -1;
    // Any format other than these three ends as Unknown and is refused before the row is read.
    const shImageFormat kind = format == inkPictureBmp   ? shImageFormat::Bmp
                               : format == inkPictureGif ? shImageFormat::Gif
                               : format == inkPicturePng ? shImageFormat::Png
                                                         : shImageFormat::Unknown;
    if (kind == shImageFormat::Unknown) return -1;
    std::vector<uint8_t> bytes;
    shImage picture;
    std::string file;
    if (!GetRowBlob(instance, row, ink->column, &bytes) || bytes.empty() ||
        !CellPicture(instance, ink, row, bytes, &picture, true) || !shEncodeImage(picture, kind, &file))
        return -1;
    const int32_t written = Write(fileName, file);
    // No control is ever shown here, so none is hidden first.
    if (instance->window != nullptr) {
        // Repaints the window at once, whether or not the write succeeded; the result was taken
        // beforehand and is not changed by it.
        InvalidateRect(instance->window, nullptr, TRUE);
        UpdateWindow(instance->window);
    }
    return written;
}

// Save-as types 13 (placeable Windows metafile) and 21 (enhanced metafile):
// the whole report, all rows and bands on one page, painted and written as
// a metafile picture of drawing records (texts as text, lines and shapes as
// shapes, pictures as bitmaps).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LXInstance;
struct SaveAsOptions;
struct MetafilePicture;
struct LvDrawOp;

// The description of the enhanced metafiles the engine writes: the
// application label, an empty picture name and the closing null.
extern const std::u16string_view kEnhMetafileDescription;

// Paints the whole report onto one picture of width x height pixels (0 and
// 0: the report's own size, the rows' layout height with the bands above
// and below them, and its width plus 8) and hands the picture's pixels and
// the drawing calls that made them (text runs included) to the sink. False, with nothing painted, when the larger side exceeds
// 32,767 pixels or there is no report table. The report's layout values are
// restored afterwards.
bool RenderReportPicture(LXInstance* instance, int32_t width, int32_t height,
                         bool (*sink)(const MetafilePicture& picture, const std::vector<LvDrawOp>& ops,
                                      void* context),
                         void* context);

// Writes the file of a save-as of type 13 or 21: the number of rows, or -1
// (the picture too large, a file that cannot be written; an older file is
// then left as it was).
int32_t SaveAsMetafile(SaveAsOptions& options);

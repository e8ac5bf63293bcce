// A drawing as metafile records: the drawing calls recorded while a picture
// was painted (a recording DC with text runs on) written as the records of
// an enhanced or a Windows metafile. Texts stay text (each run where it was
// drawn, in its font, colour and advances, clipped as it was), lines,
// polylines, rectangles, ellipses, rounded rectangles and filled areas stay
// shapes with their pens and brushes, and what was copied in as pixels
// (pictures, bitmaps) becomes a bitmap cut from the painted picture at its
// place. A picture made this way stays small and sharp at any zoom.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/gdi_config.h"
#include "platform/win/metafile.h"

// Also records every run of text where it is drawn, whatever call drew it
// (on a DC that records): "TextRun" with the baseline start x and y, the
// run's width, the font's em size in pixels, its weight, italic, underline
// and strike-out flags, its escapement, the ExtTextOut options, then the
// advance of each UTF-16 unit; the text, the font face and the colours with
// it.
BOOL lvDcSetRecordTextRuns(HDC dc, bool on);

// The enhanced metafile: the header as EnhMetafileBits writes it, the
// records in drawing order and the end record.
std::string EnhMetafileRecords(const MetafilePicture& picture, const std::vector<LvDrawOp>& ops,
                               std::u16string_view description);

// The Windows metafile (after the placeable header): the window over the
// picture's pixels, the records and the end record. Texts are written in
// the ANSI code page (a character it lacks as '?').
std::string WinMetafileRecords(const MetafilePicture& picture, const std::vector<LvDrawOp>& ops);

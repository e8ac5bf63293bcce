// The generator's fonts and measures: the column and text fonts as created
// for measuring, the width a column needs and the size of a block of text.
#pragma once

#include "styles/gen_context.h"

// Chooses and measures the column font and the text font (choice 0: the
// heading font, 1: the label font, of a database that keeps fonts): the
// style's fonts, or the database's, or the default face "Tahoma" at the
// screen font's height for a style font without a face.
void SetupGenFonts(SyntaxGenContext& ctx, int textFontChoice);
// The width a result column needs, in report units.
int32_t ColumnDisplayWidth(SyntaxGenContext& ctx, const DbResultColumn& column);
// The height (returned and in *height) and width of a text in the column
// font or the text font, in report units; a carriage return ends a line,
// line feeds are skipped.
int32_t MeasureTextBlock(SyntaxGenContext& ctx, std::u16string_view text, bool columnFont, int32_t* height,
                         int32_t* width);
// The width of one line in a font (pixels), 6 a character without a screen.
int32_t MeasureLine(SyntaxGenContext& ctx, const LOGFONTW& font, std::u16string_view line);

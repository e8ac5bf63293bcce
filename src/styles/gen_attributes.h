// The attributes every generated column, computed field and heading text
// carries: font, colours, border, alignment and edit flags from the style
// string, or the texts a description copies from an existing report.
#pragma once

#include "styles/gen_context.h"

// Headings and labels: the text font and text attributes (written once,
// then repeated from the cache), the alignment, and the description's
// heading background, colour and border.
void WriteTextAttributes(SyntaxGenContext& ctx);
// Columns: the tag, the column font and attributes, and the edit flags
// (unless the column has an edit style of its own).
void WriteColumnAttributes(SyntaxGenContext& ctx, const DbResultColumn* column);
// Totals and computed fields: the column font in bold.
void WriteBoldColumnFont(SyntaxGenContext& ctx);

// The texts of a description, each escaped between its double quotes.
void WriteDescFont(SyntaxGenContext& ctx, const DescFontRecord& font, bool bold);
void WriteDescFormat(SyntaxGenContext& ctx, const char16_t* format);
void WriteDescBackground(SyntaxGenContext& ctx, const DescBackground& background);
void WriteDescAlignment(SyntaxGenContext& ctx, const char16_t* alignment);
void WriteDescColor(SyntaxGenContext& ctx, const char16_t* color);
void WriteDescBorder(SyntaxGenContext& ctx, const char16_t* border);
// The pitch (1 fixed, 2 variable, else 0) and family (1 to 5 for 0x10 to
// 0x50, else 0) of a pitch-and-family byte, as report source writes them.
int GenFontPitch(uint8_t pitchAndFamily);
int GenFontFamily(uint8_t pitchAndFamily);

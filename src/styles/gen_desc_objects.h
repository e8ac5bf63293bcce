// Columns and computed fields copied into a generated report from the
// attribute texts of an existing report's objects (a description entry's
// object attributes).
#pragma once

#include "styles/gen_context.h"

// After "column(band=detail ": id, position, size, format, edit style,
// font, border, alignment and colours, the name and ")". The width used:
// the record's, at least the heading's in the description's heading font
// (and for the first entry the width of "GrandWWWTotal").
int16_t WriteDescColumnObject(SyntaxGenContext& ctx, size_t entry, int column, int32_t x);
// After the compute opening: position, size (at least minWidth; the last
// entry at least "GrandWWWTotal"), format, font (bold when asked), border,
// alignment and colours, the name and ")".
int16_t WriteDescComputeObject(SyntaxGenContext& ctx, size_t entry, int32_t x, int32_t minWidth, bool bold);
// The heading of a description entry: its own, else its database name as
// a label.
std::u16string DescHeading(const ResultSetDescEntry& entry);
// A number text as the description writes it (at most 30 characters read;
// 0 when there is none).
int32_t DescNumber(const char16_t* text);

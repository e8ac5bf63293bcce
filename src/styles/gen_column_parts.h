// Pieces of generated column and heading objects that every layout writes
// the same way from a select's result columns: a column's own height, its
// heading, the position attributes, the tab order rule and the editing
// attributes of a column without an edit style; the rule rectangles of the
// group and tree headers.
#pragma once

#include "styles/gen_context.h"

// A column's own height (the database's attributes) in the context's units.
int32_t GenOwnHeight(const SyntaxGenContext& ctx, const DbResultColumn& column);
// The heading of a column: its expanded heading (not in query style), else
// the table name and a line end at qualify level 2 or more, then the
// column's name (after its last '.' unless computed), as a label.
std::u16string GenColumnHeading(SyntaxGenContext& ctx, const DbResultColumn& column);
// The lines a column's heading takes in the header (1, or 2 at qualify
// level 2 or more, without an expanded heading of its own).
int32_t GenHeadingLines(SyntaxGenContext& ctx, const DbResultColumn& column);
// x="" y="" height="" width="" and a blank.
void GenWritePosition(SyntaxGenContext& ctx, int32_t x, int32_t y, int32_t height, int32_t width);
// Whether a column gets a tab order (given the table was updatable or the
// style is query): not identity columns (except in query style), not
// timestamps, binary columns only when the database compares them.
bool GenTakesTabOrder(SyntaxGenContext& ctx, const DbResultColumn& column);
// "tabsequence=N " with the counter advanced by 10.
void GenWriteTabOrder(SyntaxGenContext& ctx, int32_t* counter);
// bitmapname and format (not in query style), then the column's edit
// style, or its limit, case and binary edit settings.
void GenWriteColumnEditing(SyntaxGenContext& ctx, const DbResultColumn& column);
// 2 for a centred column (justification 25), 1 for right (24), else 0.
int32_t GenJustifyAlignment(int32_t justify);
// Two rule rectangles across the header (at y1 and y2), as wide as width.
void GenWriteRuleRectangles(SyntaxGenContext& ctx, int32_t width, int32_t y1, int32_t y2);
// The width a description entry takes: its own, or its length (8 when none
// with lengthOrEight) in average column-font characters; capped at the
// maximum column width.
int32_t GenDescEntryWidth(SyntaxGenContext& ctx, const ResultSetDescEntry& entry, bool lengthOrEight);
// The column-font line height plus 3 pixels, in the context's units.
int32_t GenDefaultRowHeight(const SyntaxGenContext& ctx);
// A string-table text, or the given text when the table has none.
std::u16string GenStringText(unsigned id, const char16_t* fallback);
// An identifier cut to keep characters when it has from characters or
// more.
std::u16string GenCutName(const std::u16string& name, size_t from, size_t keep);
// The name a result column (numbered from 1) has in the table element,
// empty when none can be made.
std::u16string GenResultColumnName(SyntaxGenContext& ctx, int32_t number);
// Whether a column (numbered from 1) is one of the style's group columns.
bool GenIsGroupColumn(const SyntaxGenContext& ctx, int32_t number);
// The table column number (from 1) of a description entry, 0 for an entry
// with a compute expression (it has no table column).
int32_t GenDescColumnId(const SyntaxGenContext& ctx, size_t entry);
// A description entry with a compute expression, written as a computed
// field in a band: position, alignment, the column font in bold, its name.
void GenWriteDescComputeField(SyntaxGenContext& ctx, const ResultSetDescEntry& entry, std::u16string_view band,
                              int32_t x, int32_t y, int32_t height, int32_t width, int32_t alignment);
// The names a group element lists: the table element's names of the
// style's group columns (from a description, the identifiers of the
// entries they number).
std::vector<std::u16string> GenGroupNames(SyntaxGenContext& ctx, bool fromDesc);
// "group(level=1 header.height=H trailer.height=T newpage=.. resetpagecount=.. by=( "name" ...))".
void GenWriteGroupElement(SyntaxGenContext& ctx, int32_t headerHeight, int32_t trailerHeight,
                          const std::vector<std::u16string>& names);

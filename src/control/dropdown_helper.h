// Translation between the values a column stores and the texts it shows:
// the column's code table both ways, and the drop-down report of a column
// (its child report): the child row of a value, the display or data value
// of that row, the type-ahead search of its popup, the popup's height and
// the retrieve of children that have no rows yet. Typed text only ever
// reaches a search expression as an escaped literal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/types.h"

struct LXInstance;
struct ColumnDefinition;

// ---- Code tables ----
// The data value of a display text through the column's code table: a data
// value "null!" (any case) gives nullopt; a text that is no display text
// comes back unchanged.
std::optional<std::u16string> CodeTableDataFromDisplay(LXInstance* instance, int column, const std::u16string& text);
// The display text of a data value (nullopt: a null value, looked up as
// "null!"); the data text itself when the table has no such entry.
std::u16string CodeTableDisplayFromData(LXInstance* instance, int column, const std::optional<std::u16string>& data);

// ---- Search expressions ----
// The text as a literal of the expression language in single quotes.
std::u16string QuotedLiteral(std::u16string_view text);
// "match(upper(column), '^TEXT')" for a prefix search that matches the
// typed text and nothing else: the text upper-cased, every character the
// pattern language gives a meaning escaped, then quoted. asText wraps the
// column in string() for columns that are not strings.
std::u16string PrefixSearchExpression(std::u16string_view column, bool asText, std::u16string_view typed);
// The equality search of a value in a child column of the type (item type
// codes): nullopt when the text is no value of the type (nothing can
// match), "isNull(column)" for an empty text.
std::optional<std::u16string> ValueSearchExpression(std::u16string_view column, int type, std::u16string_view text);

// ---- Drop-down reports ----
// The child report of a column's drop-down report, or null.
LXInstance* DropDownChildOf(LXInstance* instance, const ColumnDefinition* column);
// The 1-based child row whose display column (display) or data column
// holds the text; 0 when none.
int32_t DropDownFindRow(LXInstance* instance, const ColumnDefinition* column, const std::u16string& text,
                        bool display);
// The data value for a display text through the child; the text unchanged
// when nothing matches, nullopt for a null value.
std::optional<std::u16string> DropDownDataFromDisplay(LXInstance* instance, const ColumnDefinition* column,
                                                      const std::u16string& text);
// The display value of a child row (1-based): nullopt when it cannot be read,
// an empty text for a null value.
std::optional<std::u16string> DropDownDisplayOfRow(LXInstance* instance, const ColumnDefinition* column, int32_t row);
// The typed text of the face searched in the current column's child from
// its current row on, wrapping to the first row: 1 when a row was found
// (selected, scrolled to, its display value put into the editor).
int DropDownTypeAhead(HWND popup, LXInstance* parent, const char16_t* typed);
// The first child row whose display value begins with the text; 0 none.
int32_t DropDownFindByPrefix(HWND popup, LXInstance* parent, const char16_t* text);
// The height of a drop-down report popup showing lines rows of the child.
int DropDownReportHeight(LXInstance* instance, LXInstance* child, int lines);
// Retrieves the children (of the column, or of every drop-down report
// column for null) that have no rows yet, through the parent's own
// connection: the child is given the transaction record itself for the
// retrieve, never a copy of its connection texts.
void RetrieveDropDownChildren(LXInstance* instance, const ColumnDefinition* column);

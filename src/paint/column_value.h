// A column's value as the report shows it: through the column object's
// display format, with the colour the format gives; an edit-mask column
// through its display format when the mask asks for it (useformat), else
// through the mask itself. Number and date masks read like display formats; a
// string mask puts the value's characters into its placeholders ('#' a
// digit, '!' upper case, '^' lower case, 'a' a letter or digit, 'x' any
// character) with the mask's other characters between them.
#pragma once

#include <cstdint>
#include <string>

struct ColumnDefinition;
struct LXInstance;

// The text of the column's item in the row (0-based primary row) as the
// report shows it: through the column object's own display format (a null
// item through the format's null section) or, for an edit mask, the mask;
// "" for a row out of range. colour (may be null) gets the colour the format
// answered, 0 when none.
std::u16string FormatColumnValue(LXInstance* instance, const ColumnDefinition* column, int32_t row,
                                 uint32_t* colour = nullptr);
// The same text into out (its room kept).
void FormatColumnValueInto(LXInstance* instance, const ColumnDefinition* column, int32_t row, uint32_t* colour,
                           std::u16string* out);
// A string value through a string mask.
std::u16string ApplyStringMask(std::u16string_view mask, std::u16string_view value);

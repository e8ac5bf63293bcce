// A column's value as an edit-mask column shows it in the report: through
// its display format when the mask asks for it (useformat), else through
// the mask itself. Number and date masks read like display formats; a
// string mask puts the value's characters into its placeholders ('#' a
// digit, '!' upper case, '^' lower case, 'a' a letter or digit, 'x' any
// character) with the mask's other characters between them.
#pragma once

#include <cstdint>
#include <string>

struct ColumnDefinition;
struct LXInstance;

// The text of the column's item in the row (0-based primary row); "" for a
// null item or a row out of range.
std::u16string FormatColumnValue(LXInstance* instance, const ColumnDefinition* column, int32_t row);
// A string value through a string mask.
std::u16string ApplyStringMask(std::u16string_view mask, std::u16string_view value);

// Whether a number typed for a column object fits its edit mask: the
// masked editor, the edit script and a served page's post refuse a text
// that does not, instead of reading "2.500,00" as 2.5 or rounding
// "1,000.555" to the mask's places.
#pragma once

#include <cstdint>
#include <string>

struct ColumnDefinition;
struct LXInstance;

// The number edit mask of the column object for the row (its expression
// evaluated there); empty for an object without one, one whose mask shows a
// code table's values, and a column that holds no numbers.
std::u16string NumberEditMaskOf(LXInstance* instance, const ColumnDefinition* object, int32_t row);

// Whether the text (null or empty: no value) fits the object's number edit
// mask for the row, as the masked editor reads it: group separators that
// group the whole part by three and no more decimals than the mask has
// places for. standardForm: the text writes "." and "," (the values a page
// posts) instead of the locale's separators. True without such a mask.
bool TypedTextFitsMask(LXInstance* instance, const ColumnDefinition* object, int32_t row, const char16_t* text,
                       bool standardForm);

// Whether the text is written as a number at all: digits, with a sign
// first, decimal and group separators ("." and "," too) and blanks among
// them, whether or not a mask takes it.
bool WrittenAsNumber(const char16_t* text);

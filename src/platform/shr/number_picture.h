// Reading a number back from the text a number format wrote: the picture a
// masked editor shows, perhaps changed by typing.
#pragma once

#include <string>
#include <string_view>

// Reads text as written by a compiled number format (null, or a format of
// another kind: the general form). Answers true with *number the value in
// the locale's plain form ("-1234.5" with the locale decimal separator, no
// group separators), or with an empty *number for null (an empty text, or
// the text of the format's null section); false when the text is no picture
// of the format. A picture reads back to the value the format showed:
// section by section its literals (a currency sign, brackets, text) are
// matched and skipped, group separators and the blanks of "?" places
// dropped, the negative section gives a negative value, a percent picture
// is divided by 100 per "%" and thousands scaling multiplied back, an
// exponent applied and a fraction divided out. Group separators must group
// the whole part by three and a fixed format's decimals fit its places.
bool shNumberPictureRead(const char16_t* compiled, std::u16string_view text, std::u16string* number);

// Reads text typed in place of the picture of a compiled number format
// (null: the general form): a sign, digits, group separators where they
// group the whole part by three and one decimal separator, blanks aside; an
// exponent only where the format has no fixed places. Answers as
// shNumberPictureRead; false also for more decimals than the format's first
// section has places for (a percent format takes any), which it would
// round.
bool shNumberTyped(const char16_t* compiled, std::u16string_view text, std::u16string* number);

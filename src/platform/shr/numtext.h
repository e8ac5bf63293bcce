// Number texts in the user's locale: the is-number tests and the normalisers
// that turn a locale text into the neutral form ("." as decimal separator)
// read by the wide-text number conversions.
#pragma once

#include <cstddef>

// The locale decimal separator ([intl] "sDecimal", first character; "."
// when not set). The group separator is "," unless the decimal separator is
// ",", then ".".
void shSetDecimalSeparator(char16_t c);
char16_t shGetDecimalSeparator();
char16_t shGetGroupSeparator();

// True when the whole text is a number written with the locale decimal
// separator: blanks, an optional sign, digits with at most one separator
// (at least one digit), an optional exponent (e or E, optional sign, digits),
// blanks. Group separators are not accepted. Null or empty text: false.
bool shIsNumberText(const char16_t* text);
// The same with "." as separator, whatever the locale.
bool shIsNumberTextNeutral(const char16_t* text);

// In place: the first locale decimal separator becomes "." (nothing else
// changes). Used before converting a text to a double.
void shNumberTextNormalize(char16_t* text);
// In place: blanks and a leading "+" are removed, the locale decimal
// separator becomes "." and group separators are dropped. Used before
// integer and decimal conversions.
void shNumberTextNormalize2(char16_t* text);

// Reads a number typed by a user in the locale's form and rewrites it in
// place in the neutral form. With "." as decimal separator nothing changes.
// Otherwise the locale separator becomes "." and group separators between
// whole groups of three digits are dropped ("1.234,5" -> "1234.5" with a
// decimal comma); a "." where no group separator can stand ("3.5") is a
// decimal point. Answers shNumberTextAmbiguous, changing nothing, for a
// text that reads as two different numbers ("3.420": 3.42 or 3420 with a
// decimal comma), else shNumberTextRead (the text may still be no number).
enum : int { shNumberTextRead = 0, shNumberTextAmbiguous = 1 };
int shNumberTextFromLocale(char16_t* text);

// Edit masks: the picture a masked editor shows and which characters each of
// its places takes, and the conversions between a value and the picture.
//
// String masks: "#" a digit, "a" a letter or digit, "x" any character, "!"
// any character made upper case, "^" any character made lower case, "\"
// makes the next character a literal; every other character is a literal.
// Date and time masks: runs of "y" (two or four digits of the year), "m"
// (month, or minutes after an hour), "d" (day), "h" (hour), "s" (second)
// and "f" (digits of the fraction), in either case; a single letter is
// widened to two places; every other character is a literal. The picture of
// a string, date or time mask always shows all its literals, a blank in each
// place nothing was typed into. Number masks (number and decimal columns)
// are a number display format: the editor takes a sign, digits and the
// decimal separator and shows a loaded value through the format.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct shDateTime;
struct shDecimal;

// Mask kinds, by the data type of the column edited.
enum : int {
    shMaskString = 1,
    shMaskNumber = 2,
    shMaskDate = 3,
    shMaskTime = 4,
    shMaskDateTime = 5,
    shMaskDecimal = 6,
};

struct shEditMask {
    int kind = shMaskString;
    std::u16string mask;  // the mask text as given
    // Per place of the picture: 0 for a literal (its character is in
    // literals), else what it takes: '#', 'a', 'x', '!', '^', or for dates
    // 'y', 'M' (month), 'd', 'h', 'm' (minute), 's', 'f'.
    std::u16string places;
    std::u16string literals;
};

// Compiles a mask of a kind (an unknown kind is a string mask).
shEditMask shEditMaskCompile(int kind, std::u16string_view mask);
// True for the kinds typed place by place (strings, dates and times).
bool shEditMaskPositional(const shEditMask& m);
// The picture with nothing typed.
std::u16string shEditMaskBlank(const shEditMask& m);
// The first place at or after from (a picture index), or -1.
int shEditMaskNextPlace(const shEditMask& m, int from);
// The last place before from, or -1.
int shEditMaskPreviousPlace(const shEditMask& m, int from);
// Whether a place takes the character; *ch is changed to what goes in (the
// case of "!" and "^").
bool shEditMaskTakes(const shEditMask& m, int place, char16_t* ch);
// Whether a number mask's editor takes a typed character at a position of
// its text (a sign first, one decimal separator, digits).
bool shEditMaskTakesNumberChar(std::u16string_view text, size_t at, char16_t ch);

// String masks: a value shown in the picture (a value that is already a
// picture of the mask fills the places from its own; otherwise its
// characters go into the places in order, one that a place does not take
// leaving the place blank), and the value a picture stands for (the
// characters of the places, trailing blanks dropped; literals are not part
// of the value).
std::u16string shEditMaskFill(const shEditMask& m, std::u16string_view value);
std::u16string shEditMaskValueText(const shEditMask& m, std::u16string_view picture);

// Date and time masks: a value shown in the picture (null: the blank
// picture), and the value of a picture: 0 a value, 1 nothing typed (null),
// 2 a picture that is no valid value (a part typed only partly, a day the
// month does not have, an hour past 23 ...). A date mask leaves the time part
// null, a time mask the date part; parts the mask has no places for are the
// first day of 1900 and midnight.
std::u16string shEditMaskFormatDateTime(const shEditMask& m, const shDateTime* value);
int shEditMaskParseDateTime(const shEditMask& m, std::u16string_view picture, shDateTime* value);
// The fields of a date or time picture as typed, in the order year, month,
// day, hour, minute, second ("yyyy-mm-dd hh:mm:ss", the parts the kind has;
// untyped places blank, a two-digit year widened when typed whole): the form
// no reading of the date order can take for another day.
std::u16string shEditMaskFieldText(const shEditMask& m, std::u16string_view picture);

// Number masks: a value shown through the mask as a number format (null: an
// empty text), and the number a text stands for in the locale's form
// without group separators ("-1234.5" with "." as the locale separator):
// every picture the mask shows reads back to the value it shows (its
// literals, currency sign and brackets skipped, a percent picture divided
// back), and so does a number typed in its place. False when the text is no
// number, or does not fit the mask: group separators that do not group the
// whole part by three ("1,23,4.5"; in a locale whose decimal separator is
// ",", "1.23.4,5"), more decimals than the mask has places for (a number the
// mask would round; a percent mask takes any). An empty text, or the mask's
// null text, gives an empty result and true. shEditMaskPlainNumber reads a
// value text (a stored value, not a picture): only group separators and
// blanks are dropped.
std::u16string shEditMaskFormatNumber(const shEditMask& m, double value, bool isNull);
std::u16string shEditMaskFormatDecimal(const shEditMask& m, const shDecimal& value);
bool shEditMaskNumberText(const shEditMask& m, std::u16string_view text, std::u16string* number);
bool shEditMaskPlainNumber(std::u16string_view text, std::u16string* number);

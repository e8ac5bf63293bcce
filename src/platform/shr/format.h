// Display formats: compile a format text once, then format many values with
// the compiled form.
//
// A compiled format is a zero-terminated array of 16-bit units with no zero
// inside, so it can be copied like a wide text. Its first unit tells its
// kind: 29 string, 30 date-time, 31 number.
//
// Format texts (sections separated by ";", outside quotes):
//   number:    positive;negative;zero;null. With one section negative values
//              get a leading "-"; a null value with fewer than four sections
//              gives an empty text. Placeholders 0 # ?, "," grouping (a comma
//              after the last integer placeholder divides by 1000), "." the
//              locale decimal separator, "%" (x100), exponents "e+0" "E-00"
//              (mantissa with one integer digit), "[GENERAL]", "[currency]"
//              (the whole "$#,##0.00;($#,##0.00)"), colours "[RED]" etc.,
//              literal text in double quotes or after "\". Rounding is half
//              away from zero on the shortest decimal form of the value.
//   date-time: value;null. The codes of the table below, "[SHORTDATE]",
//              "[LONGDATE]", "[TIME]", "[GENERAL]", colours, literals.
//   string:    value;null. "@" takes one character of the value (a single
//              "@" takes the whole text); other characters are literals.
//
// Compiled date-time codes (after the kind unit 30); units 32 and above are
// literal characters written as they are:
//    1 d     day 1-31            2 dd    day 01-31
//    3 ddd   weekday "Mon"       4 dddd  weekday "Monday"
//    5 m     month 1-12          6 mm    month 01-12
//    7 mmm   month "Jan"         8 mmmm  month "January"
//    9 yy    year 00-99         10 yyyy  year 0001-9999
//   11 h     hour 0-23          12 hh    hour 00-23
//   13 h     hour 1-12 (am/pm)  14 hh    hour 01-12 (am/pm)
//   15 m     minute 0-59        16 mm    minute 00-59
//   17 s     second 0-59        18 ss    second 00-59
//   19 AM/PM  20 am/pm  21 A/P  22 a/p  (marker of a 12-hour clock)
//   23 start of a literal run, ended by 24 (units between are characters)
//   25 section separator (value section; null section)
//   26 n     fraction of the second, next unit n = 1-6 digits
//   27 c1 c2 section colour (each unit 0x8000 | 12 bits, low bits first)
//   28 general: short date, plus the time unless it is midnight
//   32 (space) what the editing rewrite leaves for an am/pm marker
// The editing rewrite (d, ddd, dddd -> dd; m, mmm, mmmm -> mm; yy -> yyyy;
// h -> hh in 24 hours; m -> mm; s -> ss; am/pm -> blank; fraction -> 6
// digits; literal runs kept) therefore turns every variable-width element
// into its fixed-width form.
#pragma once

#include <cstddef>
#include <cstdint>

struct shDateTime;
struct shDecimal;

// Compiler answers.
enum : int { shFormatOk = 0, shFormatTooSmall = 1, shFormatInvalid = 2 };
// Callers that get shFormatTooSmall grow their buffer by this many units and
// call again.
constexpr size_t shFormatGrowBy = 30;

// Compiles into out (capacity units including the terminator).
int shFormatCompileNumber(char16_t* out, size_t capacity, const char16_t* text);
int shFormatCompileDateTime(char16_t* out, size_t capacity, const char16_t* text);
int shFormatCompileString(char16_t* out, size_t capacity, const char16_t* text);

// Formatters write at most capacity-1 units and a terminator (longer output
// is cut) and answer the colour (0x00BBGGRR) of the section used, 0 when the
// section has none. A null or wrong-kind format formats as "[GENERAL]".
uint32_t shFormatNumber(char16_t* out, size_t capacity, const char16_t* format, double value,
                        int isNull);
uint32_t shFormatReal(char16_t* out, size_t capacity, const char16_t* format, float value,
                      int isNull);
// Whether a compiled number format has a section with a colour (false for
// any other format: a number formatted with it answers colour 0).
bool shFormatNumberHasColour(const char16_t* format);
// Whether a value of any kind formatted with a compiled format (number,
// date-time or string) may answer a colour: false when no section of it has
// one, and every value then answers colour 0.
bool shFormatHasColour(const char16_t* format);
// The general form of a double with the shortest digits that read back as
// the same double ("[GENERAL]" keeps fifteen significant digits): a value
// shown without a display format of its own, or written as data.
void shFormatNumberExact(char16_t* out, size_t capacity, double value);
uint32_t shFormatDecimal(char16_t* out, size_t capacity, const char16_t* format,
                         const shDecimal* value, int isNull);
uint32_t shFormatDateTime(char16_t* out, size_t capacity, const char16_t* format,
                          const shDateTime* value, int isNull);
uint32_t shFormatString(char16_t* out, size_t capacity, const char16_t* format,
                        const char16_t* value, int isNull);
// shFormatDateTime for the default display of a value: a fraction of a
// second that the format has no place for follows its first seconds
// element as "." and the fraction's digits without trailing zeros, as the
// fraction element would write them ("10:20:30.5 AM", ".05" for 50000
// microseconds; also in the general form). A format without seconds shows
// no fraction.
uint32_t shFormatDateTimeExact(char16_t* out, size_t capacity, const char16_t* format,
                               const shDateTime* value, int isNull);

// The patterns "[SHORTDATE]", "[LONGDATE]" and "[TIME]" stand for (date-time
// format texts without bracketed names). Defaults: "m/d/yyyy",
// "dddd, mmmm d, yyyy", "h:mm:ss AM/PM". Affects later compilations only.
// A null argument keeps that pattern. Answers shFormatInvalid (and changes
// nothing) when a pattern does not compile.
int shFormatSetDatePatterns(const char16_t* shortDate, const char16_t* longDate,
                            const char16_t* time);

// The texts the AM/PM marks write for the hours before and after noon
// ("AM/PM" the texts, "am/pm" them in lower case, "A/P" and "a/p" their
// first character). Null or empty texts give the plain "AM" and "PM".
void shFormatSetTimeDesignators(const char16_t* am, const char16_t* pm);

// Turns off (and back on) the formatters' short cuts for common values:
// general numbers whose shortest digits need no rounding or exponent, and
// date-time sections of numbers, plain characters and AM/PM marks. Their
// text is the same either way; tests compare the two. Answers the previous
// setting.
bool shFormatSetShortCuts(bool on);

// Length in units of a compiled format without its terminator.
size_t shFormatLength(const char16_t* compiled);

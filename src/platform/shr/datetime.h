// The engine's date-time value: a 12-byte record with separate null markers
// for its date part and its time part, its parsers, calendar arithmetic and
// plain text forms.
#pragma once

#include <cstddef>
#include <cstdint>

// year holds the calendar year minus 1900; month runs 0-11.
// A date part is null when year == shDateNullYear; a time part is null when
// hour == shTimeNullHour. Both null is the null date-time.
struct shDateTime {
    int32_t fraction;  // microseconds, 0-999999
    int16_t year;      // calendar year - 1900
    uint8_t month;     // 0-11 (0xFF: unknown)
    uint8_t day;       // 1-31
    uint8_t hour;      // 0-23, 255 = no time part
    uint8_t minute;
    uint8_t second;
    uint8_t pad;
};
static_assert(sizeof(shDateTime) == 12, "shDateTime is 12 bytes");

constexpr int16_t shDateNullYear = int16_t(0x8001);  // -32767
constexpr uint8_t shTimeNullHour = 255;

// Kinds of text and of parsing.
enum : int { shDateKindDateTime = 1, shDateKindDate = 2, shDateKindTime = 3 };

inline bool shDateIsNull(const shDateTime& d) { return d.year == shDateNullYear; }
inline bool shTimeIsNull(const shDateTime& d) { return d.hour == shTimeNullHour; }

void shDateTimeSetNull(shDateTime* d);          // both parts null
void shDateTimeSetDateNull(shDateTime* d);      // year 0x8001, month 0, day 0
void shDateTimeSetTimeNull(shDateTime* d);      // hour 255, rest of time 0

// Builds a date from calendar year (1-32767), month (1-12) and day with a
// zero time. Answers 0 and fills the record when the date exists; otherwise
// answers non-zero and leaves the record alone.
int shDateTimeFromYMD(shDateTime* d, int year, int month, int day);

// Current local date and time from the injectable clock (clock.h).
void shDateTimeNow(shDateTime* d);
void shDateTimeInit(shDateTime* d);  // the same

bool shIsLeapYear(int calendarYear);
int shDaysInMonth(int calendarYear, int month0);  // month 0-11; 0 when out of range

// Calendar arithmetic on the date part (the time part is carried along).
// Answer 0 on success; non-zero for a null date part or a result outside
// the years 1-32767 (the record is then unchanged).
int shDateAddDays(shDateTime* d, int64_t days);
// Whole days a - b of the date parts (0 when either is null).
int64_t shDateDiffDays(const shDateTime& a, const shDateTime& b);
// Seconds a - b of the time parts, fractions ignored (0 when either is null).
int64_t shTimeDiffSeconds(const shDateTime& a, const shDateTime& b);
// Weekday of the date part: 0 Sunday .. 6 Saturday; -1 for a null date.
int shDateWeekday(const shDateTime& d);
// English weekday and month names (index 0-6 Sunday first, 0-11 January
// first); null outside the range.
const char16_t* shWeekdayName(int index);
const char16_t* shWeekdayShortName(int index);
const char16_t* shMonthName(int month0);
const char16_t* shMonthShortName(int month0);

// The field order of numeric dates that are not year-first ("5/6/2024"):
// month-day-year (default) or day-month-year.
enum : int { shDateOrderMDY = 0, shDateOrderDMY = 1, shDateOrderYMD = 2 };
void shSetDateOrder(int order);
int shGetDateOrder();
// The separator of the short date pattern ("." of "dd.MM.yyyy"): numeric
// dates may use it in place of "/". Only "." and "-" change anything; any
// other character sets "/".
void shSetDateSeparator(char16_t separator);
char16_t shGetDateSeparator();

// Parses text of a kind (1 datetime, 2 date, 3 time). Answers 0 when the
// whole text is a valid value of that kind and fills the record; non-zero
// otherwise, the record then unchanged. The strict forms:
//   date:     yyyy-mm-dd, or the numeric date order with "/" ("m/d/yyyy",
//             two-digit years taken as 1930-2029) or with the short date
//             pattern's separator ("d.m.yyyy"), the same separator twice
//   time:     h:mm, h:mm:ss, h:mm:ss.ffffff or h:mm:ss:ffffff, optionally
//             followed by AM/PM (then h is 1-12)
//   datetime: a date, a blank or "T", and a time
// A date leaves the time part null; a time leaves the date part null.
int shParseDateTime(shDateTime* d, const char16_t* text, int kind);
int shParseDateTimeN(shDateTime* d, const char16_t* text, size_t length, int kind);

// The lenient second parser. It accepts everything shParseDateTime accepts
// and further: "-", "/", "." or blanks between date fields, month names
// ("5 Jan 2024", "January 5, 2024"), a time of only an hour with AM/PM
// ("3 PM"), blanks around fields, and for datetime a date alone (midnight).
// With strict 1 the day must exist in its month; with strict 0 a day past the
// month's end becomes its last day.
int shCheckDateTime(shDateTime* d, const char16_t* text, int kind, int strict);

// Text of a kind: 1 "yyyy-mm-dd hh:mm:ss", 2 "yyyy-mm-dd", 3 "hh:mm:ss";
// ".ffffff" follows the seconds when the fraction is not 0. A null part gives
// an empty text. Writes at most capacity-1 characters plus the terminator;
// returns the length written, or -1 when the buffer was too small (then the
// buffer holds an empty text).
int shDateTimeToText(const shDateTime& d, int kind, char16_t* out, size_t capacity);

// True when every part lies in its range or is the null part (a value read
// from outside is checked with this before it is used).
bool shDateTimeInRange(const shDateTime& d);

// Stored form: 12 bytes little-endian, field by field.
void shDateTimeToBytes(const shDateTime& d, uint8_t out[12]);
void shDateTimeFromBytes(shDateTime* d, const uint8_t in[12]);
// Swaps the multi-byte fields (fraction, year) in place.
void shSwapDateTime(shDateTime* d);

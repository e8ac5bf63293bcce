// Typed item access and item status: the table operations behind the host's
// item functions. Buffer codes 0 primary, 1 delete, 2 filter; rows and
// columns 1-based. Results: 0 success (or a length), -1 row out of range,
// -2 column out of range, -4 the column's type does not fit, -5 missing
// buffer or bad status code, -6 null value. Every change goes through
// LXDataBuffer::SetItem, so originals and row status follow.
#pragma once

#include <cstdint>

struct LXInstance;
struct shPool;
struct shPoolOwner;
struct shDateTime;
struct shDecimal;

int GetColumnType(LXInstance* instance, int column);
// The item as text into *text (length characters, padded with zeros; a text
// of length characters or more is cut without terminator). With length 0
// and a pool, *text becomes a new block of text length + 1 characters and
// *lengthOut that size.
int GetItemString(LXInstance* instance, int buffer, int32_t row, int column, char16_t** text, int original,
                  int32_t length, int32_t* lengthOut, shPool* pool, shPoolOwner* owner);
// Requested type 2 double, 3 date-time, 10 decimal into out; others: 0.
int GetItemTyped(LXInstance* instance, int buffer, int type, int32_t row, int column, void* out, int original);
int GetItemLength(LXInstance* instance, int buffer, int32_t row, int column, int original);
int IsItemNull(LXInstance* instance, int buffer, int32_t row, int column, int original, int* out);

// Setters: a null value pointer stores a null item.
int SetItemString(LXInstance* instance, int buffer, int32_t row, int column, const char16_t* value);
int SetItemDouble(LXInstance* instance, int buffer, int32_t row, int column, const double* value);
int SetItemReal(LXInstance* instance, int buffer, int32_t row, int column, const float* value);
int SetItemLong(LXInstance* instance, int buffer, int32_t row, int column, const int32_t* value);
int SetItemULong(LXInstance* instance, int buffer, int32_t row, int column, const uint32_t* value);
int SetItemDecimal(LXInstance* instance, int buffer, int32_t row, int column, const shDecimal* value);
int SetItemDateTime(LXInstance* instance, int buffer, int32_t row, int column, const shDateTime* value);
// The setter chosen by a type code (1 string, 2 double, 3-5 date-time,
// 10 decimal, 11 real, 12 long, 13 unsigned long); raises 0x102 with the
// row and column afterwards, also after a failure.
int SetItemByType(LXInstance* instance, int buffer, int type, int32_t row, int column, const void* value);
// SetItemByType for a value a host passes: an impossible value is refused
// with -4 before anything is stored, as its text would be refused by
// SetItemFromText: a text longer than a char(n) column holds, a date that
// is no day of the calendar (month 0-11, day of that month, years
// 1-32767) or a time past 23:59:59.999999 in a part the column keeps, a
// decimal of more than 28 places.
int SetHostItem(LXInstance* instance, int buffer, int type, int32_t row, int column, const void* value);
// Whether a text fits a char(n) column (n - 1 characters; other columns,
// and criteria texts of query mode, take any length).
bool TextFitsColumn(LXInstance* instance, int column, const char16_t* text);
int SetItemNull(LXInstance* instance, int buffer, int type, int32_t row, int column);
// An item read from its text by its column's type (NewItemFromText), then
// stored through SetItemByType: 0 or the first failure's code.
int SetItemFromText(LXInstance* instance, int buffer, int32_t row, int column, const char16_t* text);

// A new value block for an item of a column read from its text: strings and
// timestamps take the text; numbers are read with "." or the locale's
// decimal separator (decimals rounded to the column's decimals); dates and
// times in the forms the date parser accepts. A null text, and an empty or
// blank text of a column that is not a string, give a null value (*value
// null). 0; -2 for a column out of range; -4 when the text is no value of
// the column's type, or the column holds blobs (*value null).
int NewItemFromText(LXInstance* instance, int column, const char16_t* text, void** value);

// Status: 0 not modified, 1 data modified, 2 new, 3 new and modified.
int GetItemStatus(LXInstance* instance, int buffer, int32_t row, int column);
int GetRowStatus(LXInstance* instance, int buffer, int32_t row);
int SetItemStatus(LXInstance* instance, int buffer, int32_t row, int column, int status);
int SetRowStatus(LXInstance* instance, int buffer, int32_t row, int status);

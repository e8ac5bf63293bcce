// Computed fields: the compute objects of a report, numbered from 1001, read
// like columns by the host. Each value is the object's expression evaluated
// for one row, with that row made the report's evaluation row for the time
// of the call (the previous one is put back). Rows are 0-based primary rows
// unless a function says otherwise; results: 0, -6 null value, -2 no such
// field (or a field of another type), -1 bad row, -5 bad argument.
#pragma once

#include <cstdint>
#include <string>

struct LXInstance;
struct shDateTime;
struct shDecimal;

// The data type of a field's value: 1 string (holder kinds 34, 37, 38, 42,
// 43), 2 number (35, 36), 4 date (39), 5 time (40), 3 datetime (41), 10
// decimal (299); -2 for other kinds and for a number that names no field.
int GetComputedFieldType(LXInstance* instance, int number);

// The value as text: with its display format (formatted) or in the type's
// fixed form. 0, -6 null, -2 no such field, -1 row outside the primary
// buffer.
int GetComputedText(LXInstance* instance, int number, int32_t row, bool formatted, std::u16string* text);
// Typed reads; the null of the type is stored with -6.
int GetComputedNumber(LXInstance* instance, int number, double* out, int32_t row);
int GetComputedDateTime(LXInstance* instance, int number, shDateTime* out, int32_t row);
int GetComputedDecimal(LXInstance* instance, int number, shDecimal* out, int32_t row);

// The raw text of a field for a host row (1-based) of a buffer (0 primary,
// 1 delete, 2 filter; a row of another buffer is evaluated as if it stood
// alone in the primary buffer). A null value gives an empty text. 0; -1 bad
// row; -2 no such field; -5 no table data or a bad buffer code.
int GetComputedItemString(LXInstance* instance, int32_t row, int number, int buffer, std::u16string* text);

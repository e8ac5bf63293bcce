// The searches the host runs over a report's rows: the first row where an
// expression is true (either direction), the next group break, the first
// missing required value, and the mapping between rows and their row ids. Rows are 1-based; 0 means "none found".
#pragma once

#include <cstdint>
#include <string>

struct LXInstance;

// The first row from start towards end (backwards when end < start, end
// included) where the boolean expression is true; 0 when none or without
// rows. start and end are clamped to the rows. The compiled expression is
// kept with its text, so repeating a search does not compile again.
// -5 without table data or when the text does not compile (*why, when
// given, then holds the compiler's message and where the text went wrong).
int32_t FindRow(LXInstance* instance, const char16_t* text, int32_t start, int32_t end,
                std::u16string* why = nullptr);
// Forgets the kept search expression (the report's teardown, or a change
// of the columns it may refer to).
void ForgetFindExpression(LXInstance* instance);

// The first row at or after start where a group of the level (1-based) or
// an outer level begins in this report's view; 0 none; -5 invalid.
int32_t FindGroupChange(LXInstance* instance, int32_t start, int32_t level);

// From (row, column) on (row by row, column by column), the first null item
// whose column object requires a value; row 0 when none. With modifiedOnly
// only modified rows and updatable columns count. 0, or -5 when an output
// is missing.
int FindRequired(LXInstance* instance, int buffer, int32_t* row, int32_t* column, std::u16string* name,
                 bool modifiedOnly);

// The id of a row of a buffer; -1 row out of range; -5 bad buffer code or
// no table data.
int32_t GetRowIdFromRow(LXInstance* instance, int32_t row, int buffer);
// The row of an id in a buffer, 0 when it is not there; -1 for an id that
// was never handed out; -5 bad buffer code or no table data.
int32_t GetRowFromRowId(LXInstance* instance, int32_t id, int buffer);

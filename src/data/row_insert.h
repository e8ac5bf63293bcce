// New rows: appended at the end of a buffer with every column at its initial
// value (the column's `initial` text: a keyword such as "spaces" or "today",
// or a literal of the column's type), then for an insert moved to their
// place. Buffer codes 0 primary, 1 delete, 2 filter.
#pragma once

#include <cstdint>

struct LXInstance;

// The initial value of a column (1-based) as a new value block; null for a
// null item, a computed column, or a literal that does not read as the
// column's type.
void* InitialItemValue(LXInstance* instance, int column);

// Appends a new row (status new) with the initial values to the buffer
// (codes other than 1 and 2: the primary buffer). Its 0-based index, or -1
// when the buffer is missing or memory ran out.
int32_t AppendInitialRow(LXInstance* instance, int code);

// Appends a row and moves it before the 1-based position (0, or a position
// past the end: it stays last). Its final 0-based index, or -1.
int32_t InsertInitialRowAt(LXInstance* instance, int32_t position, int code, int32_t height);

// The insert worker: the new row's 1-based number, or -1 without table data
// or memory. In the primary buffer the current row stays on the same row and
// the aggregates follow.
int32_t InsertRowWorker(LXInstance* instance, int32_t position, int code);

// Finding the rows a user changed: the rows whose status carries the
// modified mark, counted over the primary and filter buffers or searched
// row by row in one buffer.
#pragma once

#include <cstdint>

struct LXInstance;

// Rows of the primary and filter buffers with the modified mark; 0 without
// table data.
int32_t ModifiedRowCount(LXInstance* instance);

// The next row after the 1-based start (0: from the first row) of the buffer
// (0 primary, 1 delete, 2 filter) with the modified mark, 1-based; 0 when
// none. -5 without table data, for a negative start, a bad buffer code or in
// query mode.
int32_t NextModifiedRow(LXInstance* instance, int32_t start, int buffer);

// Explicit detail heights: the host gives a range of rows a height of their
// own in place of the detail band's, and the rows are laid out again.
#pragma once

#include <cstdint>

struct LXInstance;

// Rows first..last (1-based; a last row beyond the rows is cut to the last
// row) get the height in report units (negative: 0). 0 when set; -1 for a
// bad range (first below 1 or beyond the rows, last below first); -5 when
// the detail band sizes its rows itself or the report has no table.
int SetDetailHeights(LXInstance* instance, int32_t first, int32_t last, int32_t height);

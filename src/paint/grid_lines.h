// The grid lines of the grid-like styles (grid, crosstab, grid tree): a
// line under every painted row, group header and trailer and the summary,
// a vertical line at the right edge of every grid column, and lines under
// and between the header bands. The painter draws them after the bands so
// that the band objects lie under them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/types.h"

struct LXInstance;
struct PaintRecord;

// Draws every grid line of the paint's pane; nothing without a column list
// or while grid lines are not shown.
void PaintGridLines(LXInstance* instance, PaintRecord* paint);
// The line under a row, column by column from a little left of each
// column (never left of leftLimit; a tree report's first column from
// leftLimit) to its right edge, leaving out the columns marked in
// suppressed (by list index).
void DrawDetailGridLines(LXInstance* instance, PaintRecord* paint, int32_t y, int32_t leftLimit,
                         const std::vector<bool>& suppressed, COLORREF color);
// For each grid column: true when the painter leaves its value out of the
// next row (a repeated value of the sparse list), so that the cells merge.
std::vector<bool> SuppressedRepeatingColumns(LXInstance* instance, int32_t row);

// The row focus indicator of the current row: a focus frame around the row,
// or the indicator bitmap at the row's left edge with magenta transparent.
// Never while printing or previewing.
#pragma once

struct LXInstance;
struct PaintRecord;

// Draws the indicator of the table's current row when it is on the screen.
void DrawRowIndicator(LXInstance* instance, PaintRecord* paint);
// Whether the painter draws it with the row: an indicator is set, and a
// focus frame only where no grid lines are drawn over it (the grid lines
// draw it again afterwards).
bool RowIndicatorWithRow(const LXInstance* instance);

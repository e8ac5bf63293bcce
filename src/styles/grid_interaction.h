// Grid behaviour of the grid-like styles (grid, crosstab, grid tree) over
// their grid column list: when grid lines show and in which colour, the
// column under a point, the header cursor that marks a column boundary to
// resize or a column to move, the drag feedback, what the end of a drag
// changes, and horizontal scrolling that stops at column starts. Window x
// values are client pixels; column x and width are the evaluated pixels of
// the column's attributes.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct GobDefinition;
struct LXInstance;

// 1 when grid lines are drawn now: mode 0 always, 1 never, 2 on the screen
// only, 3 only when printing or previewing; 0 without a column list.
// Columns can be resized and moved only then.
int AreGridLinesVisible(const LXInstance* instance);
inline int CanResizeGridColumns(const LXInstance* instance) {
    return AreGridLinesVisible(instance);
}
// Black while printing; else button face, or button shadow over a
// button-face background.
COLORREF GridLineColor(const LXInstance* instance, COLORREF background);
// How far left of a column a grid line starts: 1 previewing, 5 printing,
// else 2.
int32_t GridLineInset(const LXInstance* instance);
// 1 unless the style is grid, crosstab or grid tree.
int IsFreeFormProcessing(const LXInstance* instance);

int32_t GetGridColumnX(LXInstance* instance, GobDefinition* object);
int32_t GetGridColumnWidth(LXInstance* instance, GobDefinition* object);
// The window x of a grid column's left edge in a pane.
int32_t GridColumnWindowX(LXInstance* instance, int index, bool rightPane);
// The window x where the grid ends (0 when no lines are drawn).
int32_t GridRightEdge(LXInstance* instance, bool rightPane);

// The grid column (or computed field) under a point in a row, or null; see
// the conditions in the source.
GobDefinition* GridColumnAtPoint(LXInstance* instance, int32_t row, int x, int y);
// Over the header bands: the resize cursor at a column boundary (marking
// the column to resize), null inside a header cell (marking the column to
// move when moving is allowed) or elsewhere.
HCURSOR GridHeaderCursor(LXInstance* instance, int x, int y);
// Draws the drag feedback at x (a drop marker or a resize line), erasing
// the previous one; eraseOnly only erases.
void TrackGridColumnDrag(LXInstance* instance, int x, bool eraseOnly);
// Ends a drag: moves the column, or resizes it to the feedback x.
void ApplyGridColumnChanges(LXInstance* instance);
// The drop slot at x: a column's index, or the next one from its centre
// on; the column count right of the last. Sets the pane unless keepPane.
int GridDropSlotAtX(LXInstance* instance, int x, bool keepPane);
// The window x of the boundary before a slot.
int32_t GridBoundaryX(LXInstance* instance, int slot);
// Moves every member of the entries first .. end - 1 by delta pixels.
void ShiftGridColumns(LXInstance* instance, int32_t delta, int first, int end);
// Pixels to scroll for a horizontal scroll code (0 line left, 1 line right,
// 2 page left, 3 page right, 6 leftmost, 7 rightmost) so that the view
// starts at a column; amount is the scroll's own step for the code
// (negative to the left), taken where no column gives a better one.
int32_t GridColumnScrollDelta(LXInstance* instance, int code, bool rightPane, int32_t amount);

// The mouse side of a drag, for the report window's handlers: true when
// the grid took the message.
bool GridMouseDown(LXInstance* instance, int x, int y);
bool GridMouseMove(LXInstance* instance, int x, int y, bool buttonDown);
bool GridMouseUp(LXInstance* instance, int x, int y);

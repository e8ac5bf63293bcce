// Where rows and items are in the report window, and what lies under a
// point: row placement (the line of rows shown across and the group
// headers above a row), the row at a y, the visible row range, the window
// rectangles of a row and of an item, and the hit tests of the mouse.
// Rows are 0-based primary rows; y values of rows are pixels within the
// detail area (RowGeometry of the report's view slot). Window rectangles
// are clamped to -32767 .. 32767.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct LXInstance;
struct GobDefinition;
struct RowGeometry;

struct RowPlacement {
    int32_t row;
    int32_t y;
    int32_t lineFirst;      // first row of the row's line
    int32_t lineLast;       // last row of the line
    int32_t firstPositive;  // first row of the line with a positive height (-1 none)
    int32_t lastPositive;   // last row of the line with a positive height (-1 none)
    int32_t groupBreak;     // the line starts a new group run
    int32_t override;       // the placement y came from the row's placement record
    int32_t movedUp;        // the placement y lies above y
    int32_t placementY;
};

// The row's y, or its placement y (above the group headers that start at
// it) when the report has groups; -1 for a row outside the buffer.
int32_t GetRowPlacement(LXInstance* instance, int32_t row, RowPlacement* placement);
// From row toward bound (either direction) over the rows with the same y:
// the last such row reached, and the last of them with a positive height
// (-1 when none).
void FindRowLineBounds(LXInstance* instance, int32_t y, int32_t row, int32_t bound, int32_t* boundOut,
                       int32_t* positiveOut);
// The row shown at a y: the first row of its line with a positive height
// (the line's first row when none has one); -1 without rows.
int32_t FindRowAtY(LXInstance* instance, int32_t y);
// The first row whose y lies below y (0 .. count).
int32_t FindRowAtYBinary(LXInstance* instance, int32_t y);
// Recomputes the table's first and last visible rows from the scroll
// position and the client height.
void UpdateVisibleRowRange(LXInstance* instance);

// The row's window rectangle (the client width across): 1, or 0 when the
// row is outside (or not just after) the visible range.
int GetRowRect(LXInstance* instance, RECT* rect, int32_t row);
// The rectangle of a row's label cell (the label style): the row's place
// among the labels from the first visible row, across first or, with
// labels placed down first, down first. 1, or 0 for a row outside the
// buffer or above the first visible row.
int GetLabelCellRect(LXInstance* instance, RECT* rect, int32_t row);

// A window coordinate clamped to -32767 .. 32767.
int32_t ClampWindowCoordinate(int64_t v);
// The laid-out geometry of a primary row (null outside the buffer or
// before the rows are laid out).
const RowGeometry* DetailRowGeometry(LXInstance* instance, int32_t row);
// The laid-out y and height of a primary row of the buffer (0 before the
// rows are laid out).
int32_t DetailRowY(LXInstance* instance, int32_t row);
int32_t DetailRowHeight(LXInstance* instance, int32_t row);
// The row lies between the first visible row and one past the last (with
// rows across, its line's first row): the rows whose rectangles exist.
bool IsRowInVisibleRange(LXInstance* instance, int32_t row);

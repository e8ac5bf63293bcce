// The table grid of the table-shaped text renderers: objects placed freely in
// bands become cells spanning whole columns (shared by the report) and rows
// (per band), with an optional resolution of overlapping objects.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "web/text_renderer.h"

struct GobDefinition;

// One collected object, in grid units. right and bottom are exclusive.
struct TableCell {
    int32_t left, top, right, bottom;
    int32_t firstColumn, endColumn;
    int32_t firstRow, endRow;
    int32_t sequence;  // 1-based within its band, set by the overlap resolution
    int32_t active;    // 0 when dropped by the overlap resolution
    GobDefinition* object;
    int32_t objectWidth;  // the object's width attribute, grid units
    int32_t inFooter;     // the object lies in the footer band
    // left and right before they were snapped to the grid, thousandths of
    // a grid unit; both 0 where they were grid units already.
    int64_t fineLeft, fineRight;
    // The shape the object stands in (its cell laid out in the shape's own
    // grid); null for a cell of its band's grid.
    TableCell* holder;
};



// Grid slot values other than a cell's address.
constexpr uintptr_t kGridColSpan = 0x7fffffff;
constexpr uintptr_t kGridRowSpan = 0x7ffffffd;
constexpr uintptr_t kGridEmptyRow = 0x7ffffffb;

struct ColumnLayout {
    int32_t count = 0;
    int32_t tableWidth = 0;  // the columns' widths together
    int32_t bodyWidth = 0;   // last column edge opened outside the footer (before snapping), times 11
};

// Sorts the cells' horizontal edges and assigns their columns; columns
// receives one entry per column.
ColumnLayout AssignColumns(std::vector<TableCell*>& cells, std::vector<TableColumn>& columns);

// Moves overlapping cells of one band apart (right or down) or drops a cell
// that another contains; numbers the cells 1, 2, ... first. True when any
// cell moved or was dropped. The sweeps are bounded: past the bound the band
// is left as it is and reported through sweepsExhausted.
bool ResolveBandOverlaps(const std::vector<TableCell*>& band, bool* sweepsExhausted = nullptr);

// Assigns the rows of one band's cells; returns the row count.
int32_t BuildRows(const std::vector<TableCell*>& band);

// The slot array (rows x columns, row-major) of one band's cells in band
// order; a later cell erases an earlier one it meets. Rows whose first slot
// stays empty carry kGridEmptyRow there.
std::vector<uintptr_t> PlaceCells(const std::vector<TableCell*>& band, int32_t rows, int32_t columns);

// Pixel boxes of one band's cells (the same order as the cells).
struct PixelBox {
    int32_t left, top, right, bottom;
};

// Sets each cell's holder: the smallest cell that can hold others (canHold)
// whose box holds the cell's box whole; of two of the same size the one
// before in band order holds the other. Cells and boxes of one band, in
// band order.
void AssignHolders(const std::vector<TableCell*>& band, const std::vector<PixelBox>& boxes,
                   const std::function<bool(const TableCell*)>& canHold);

// The grid a shape lays out the objects it holds in, in pixels from the
// top left corner of the inside of the shape (within its border, below the
// caption on its top): column widths, row heights, and the slots (rows x
// columns, as PlaceCells fills them). The held cells take the grid's
// places (their boxes become the given pixel boxes, their rows and columns
// the grid's).
struct HeldGrid {
    std::vector<int32_t> widths;
    std::vector<int32_t> heights;
    std::vector<uintptr_t> slots;
};
HeldGrid BuildHeldGrid(const PixelBox& inside, const std::vector<TableCell*>& held, const std::vector<PixelBox>& boxes,
                       bool resolveOverlaps);

// The table grid: the overlap decision table, column and row assignment, and
// the placement of cells into slots.
#include <gtest/gtest.h>

#include <vector>

#include "web/table_grid.h"

namespace {

// Value initialisation leaves the other fields at zero, so sequence, row and column numbers seen
// later were set by the grid code. objectWidth stays at the original width even if the cell is
// moved.
TableCell Cell(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t footer = 0) {
    TableCell c{};
    c.left = left;
    c.top = top;
    c.right = right;
    c.bottom = bottom;
    c.active = 1;
    c.objectWidth = right - left;
    c.inFooter = footer;
    return c;
}

// Includes active, so that a dropped cell, which keeps its coordinates, still compares as changed.
struct Rect {
    int32_t left, top, right, bottom, active;
    bool operator==(const Rect&) const = default;
};

Rect Of(const TableCell& c) { return {c.left, c.top, c.right, c.bottom, c.active}; }

// Must stay in the namespace of Rect, where googletest finds it by argument lookup when it prints
// a failed comparison.
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << (r.active ? "" : " dropped")
              << ")";
}

// In the labels, h is the quarter of e, counted from 0, in which the left edge of n lies: 30 of 40
// is h3. v is the same for the top edge, or for the bottom edge when n starts above e: with e from
// 10 to 50, a bottom at 20 is v1.
TEST(TableGrid, OverlapDecisionTable) {
    struct Case {
        const char* what;
        Rect e, n;          // before; e comes first in band order
        Rect eAfter, nAfter;
    };
    // A moved cell keeps its size and lands on the other's edge, so 30 to 60 becomes 40 to 70. The
    // one-unit overlap is the exception: the cell is trimmed from 9 to 10 and its right edge stays
    // at 30.
    const Case cases[] = {
        {"same rows, right quarter (h3 v0): right", {0, 0, 40, 20, 1}, {30, 0, 60, 20, 1}, {0, 0, 40, 20, 1},
         {40, 0, 70, 20, 1}},
        {"half-way down, left quarter (h0 v2): down", {0, 0, 40, 40, 1}, {5, 20, 30, 60, 1}, {0, 0, 40, 40, 1},
         {5, 40, 30, 80, 1}},
        {"h1 v2: down", {0, 0, 40, 40, 1}, {10, 20, 50, 60, 1}, {0, 0, 40, 40, 1}, {10, 40, 50, 80, 1}},
        {"h2 v2: right", {0, 0, 40, 40, 1}, {20, 20, 60, 60, 1}, {0, 0, 40, 40, 1}, {40, 20, 80, 60, 1}},
        {"h0 v1: down", {0, 0, 40, 40, 1}, {5, 10, 30, 60, 1}, {0, 0, 40, 40, 1}, {5, 40, 30, 90, 1}},
        {"h1 v1: right", {0, 0, 40, 40, 1}, {10, 10, 50, 60, 1}, {0, 0, 40, 40, 1}, {40, 10, 80, 60, 1}},
        {"one unit below the top is v0: right", {0, 0, 40, 40, 1}, {5, 1, 30, 60, 1}, {0, 0, 40, 40, 1},
         {40, 1, 65, 60, 1}},
        {"one unit above the bottom is v3: down", {0, 0, 40, 40, 1}, {5, 39, 30, 60, 1}, {0, 0, 40, 40, 1},
         {5, 40, 30, 61, 1}},
        {"starts above, reaches past the bottom: right", {0, 10, 40, 30, 1}, {5, 0, 30, 40, 1}, {0, 10, 40, 30, 1},
         {40, 0, 65, 40, 1}},
        {"starts above, ends in the first half (h0 v1): the other moves down", {0, 10, 40, 50, 1},
         {5, 0, 30, 20, 1}, {0, 20, 40, 60, 1}, {5, 0, 30, 20, 1}},
        {"starts above, ends in the second half (h0 v2): right", {0, 10, 40, 50, 1}, {5, 0, 30, 30, 1},
         {0, 10, 40, 50, 1}, {40, 0, 65, 30, 1}},
        {"contained: dropped", {0, 0, 40, 40, 1}, {10, 10, 20, 20, 1}, {0, 0, 40, 40, 1}, {10, 10, 20, 20, 0}},
        {"same left, containing a shorter first one: the first dropped", {0, 0, 20, 20, 1}, {0, 0, 40, 40, 1},
         {0, 0, 20, 20, 0}, {0, 0, 40, 40, 1}},
        {"shifted by one unit: loses that unit on the left", {0, 0, 10, 10, 1}, {9, 0, 30, 10, 1}, {0, 0, 10, 10, 1},
         {10, 0, 30, 10, 1}},
        {"touching edges are no overlap", {0, 0, 40, 20, 1}, {40, 0, 60, 20, 1}, {0, 0, 40, 20, 1},
         {40, 0, 60, 20, 1}},
    };
    for (const Case& c : cases) {
        TableCell e = Cell(c.e.left, c.e.top, c.e.right, c.e.bottom);
        TableCell n = Cell(c.n.left, c.n.top, c.n.right, c.n.bottom);
        bool changed = ResolveBandOverlaps({&e, &n});
        EXPECT_EQ(Of(e), c.eAfter) << c.what;
        EXPECT_EQ(Of(n), c.nAfter) << c.what;
        // Dropping a cell counts as a change as well; only the touching case must report none.
        EXPECT_EQ(changed, !(c.eAfter == c.e && c.nAfter == c.n)) << c.what;
        // Numbers follow the band order from 1, and a dropped cell gets one too.
        EXPECT_EQ(e.sequence, 1);
        EXPECT_EQ(n.sequence, 2);
    }
}

TEST(TableGrid, ManyOverlappingCellsEndWithoutOverlap) {
    // A pile of equal cells: each is moved until none overlaps another.
    std::vector<TableCell> cells;
    // The remainders give 12 different positions for 30 cells, so some cells coincide exactly and
    // others are off by a unit or more.
    for (int i = 0; i < 30; ++i) cells.push_back(Cell(i % 3, i % 4, 20 + i % 3, 10 + i % 4));
    std::vector<TableCell*> band;
    // Pointers are taken only after the vector is full, because growing it would move the cells.
    for (TableCell& c : cells) band.push_back(&c);
    bool exhausted = false;
    EXPECT_TRUE(ResolveBandOverlaps(band, &exhausted));
    EXPECT_FALSE(exhausted);
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = i + 1; j < cells.size(); ++j) {
            const TableCell &a = cells[i], &b = cells[j];
            // Dropped cells keep their old coordinates and would be reported as overlapping.
            if (a.active == 0 || b.active == 0) continue;
            // The comparisons are strict, so cells that share an edge pass, as in the decision
            // table.
            bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
            EXPECT_FALSE(overlap) << i << " " << j;
        }
}

TEST(TableGrid, ColumnsJoinOneUnitStepsAndKeepOneUnitCells) {
    std::vector<TableColumn> columns;
    // Left edges one unit apart share a column; the column closes at 10.
    TableCell a = Cell(0, 0, 10, 5), b = Cell(1, 6, 10, 10);
    std::vector<TableCell*> cells = {&a, &b};
    ColumnLayout layout = AssignColumns(cells, columns);
    EXPECT_EQ(layout.count, 1);
    EXPECT_EQ(b.firstColumn, 0);
    // The end column is exclusive: 0 to 1 is a single column.
    EXPECT_EQ(b.endColumn, 1);

    // A cell one unit wide gets its own column.
    TableCell c = Cell(0, 0, 10, 5), d = Cell(10, 0, 11, 5), f = Cell(20, 0, 30, 5, 1);
    // The edges 0, 10, 11, 20 and 30 make four columns, one of them the gap from 11 to 20. Edges
    // 10 and 11 are not joined here, since d would be left without a column. f is a footer cell.
    cells = {&c, &d, &f};
    layout = AssignColumns(cells, columns);
    ASSERT_EQ(layout.count, 4);
    EXPECT_EQ(d.firstColumn, 1);
    EXPECT_EQ(d.endColumn, 2);
    EXPECT_EQ(f.firstColumn, 3);
    EXPECT_EQ(f.endColumn, 4);
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[1].left, 10);
    EXPECT_EQ(columns[1].right, 11);
    // Column widths are eleven times the distance between the edges, while objectWidth below stays
    // in plain units.
    EXPECT_EQ(columns[1].width, 11);
    EXPECT_EQ(columns[2].width, 9 * 11);
    EXPECT_EQ(columns[3].objectWidth, 10);
    EXPECT_EQ(layout.tableWidth, 30 * 11);
    // The last edge opened by a body object: the footer cell's edges do not count.
    EXPECT_EQ(layout.bodyWidth, 11 * 11);
}

TEST(TableGrid, RowsAndPlacement) {
    // a spans rows 1-2, b rows 2-3; the first row (0 to 4) is empty.
    TableCell a = Cell(0, 4, 10, 12), b = Cell(10, 8, 20, 20), inner = Cell(2, 5, 8, 11);
    std::vector<TableCell*> band = {&a, &b};
    std::vector<TableColumn> columns;
    std::vector<TableCell*> all = {&a, &b};
    ASSERT_EQ(AssignColumns(all, columns).count, 2);
    // The edges 0, 4, 8, 12 and 20 give four rows. End rows are exclusive, like end columns.
    // PlaceCells relies on these numbers and on those of AssignColumns, so both must run first.
    EXPECT_EQ(BuildRows(band), 4);
    EXPECT_EQ(a.firstRow, 1);
    EXPECT_EQ(a.endRow, 3);
    EXPECT_EQ(b.firstRow, 2);
    EXPECT_EQ(b.endRow, 4);
    std::vector<uintptr_t> grid = PlaceCells(band, 4, 2);
    const uintptr_t A = reinterpret_cast<uintptr_t>(&a), B = reinterpret_cast<uintptr_t>(&b);
    // Slots run row by row, two to a row. A cell's address stands in its first slot and
    // kGridRowSpan in the slots below that it covers. kGridEmptyRow opens a row in which no cell
    // starts, so the last row has it although b reaches into it.
    EXPECT_EQ(grid, (std::vector<uintptr_t>{kGridEmptyRow, 0, A, 0, kGridRowSpan, B, kGridEmptyRow, kGridRowSpan}));

    // A later cell meeting an earlier one erases it.
    inner.firstColumn = 0;
    // Set by hand, because inner went through neither AssignColumns nor BuildRows. It takes column
    // 0 of row 2, which a already covers.
    inner.endColumn = 1;
    inner.firstRow = 2;
    inner.endRow = 3;
    grid = PlaceCells({&a, &b, &inner}, 4, 2);
    const uintptr_t I = reinterpret_cast<uintptr_t>(&inner);
    // Both slots of a are cleared, not just the shared one, and so row 1 now counts as a row where
    // no cell starts.
    EXPECT_EQ(grid, (std::vector<uintptr_t>{kGridEmptyRow, 0, kGridEmptyRow, 0, I, B, kGridEmptyRow, kGridRowSpan}));

    EXPECT_EQ(BuildRows({}), 0);
    EXPECT_TRUE(PlaceCells({}, 0, 2).empty());
}

}  // namespace

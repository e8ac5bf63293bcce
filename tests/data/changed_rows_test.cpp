// The table's account of its changed and selected rows: after every step
// of a run of edits, inserts, deletes, sorts, filters, moves, selections
// and an update reset, the rows it gives are exactly the rows a walk over
// every row finds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/buffer.h"
#include "data/changed_rows.h"
#include "data/data_entries.h"
#include "data/items.h"
#include "data/modified_rows.h"
#include "data/row_moves.h"
#include "data/row_select.h"
#include "data/table_data.h"
#include "inline_report.h"

namespace {

// Eight rows come with the definition itself, so no database is needed. The name column is both
// key and updatable, so the steps that edit column 2 change a key value.
const char16_t kSource[] =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\" key=yes update=yes)"
    u" column=(type=char(20) name=name dbname=\"t.name\" key=yes update=yes) update=\"t\")\n"
    u"column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=id)\n"
    u"column(band=detail id=2 x=\"40\" y=\"1\" height=\"10\" width=\"60\" name=name)\n"
    u"data(1, \"a\", 2, \"b\", 3, \"c\", 4, \"d\", 5, \"e\", 6, \"f\", 7, \"g\", 8, \"h\")\n";

// Sets two independent answers side by side: the row lists and count the table reports, and lists
// built here by visiting each row. Both use zero-based row indexes in ascending buffer order, so
// the vectors can be compared directly.
class ChangedRows : public InlineReportTest {
protected:
    ChangedRows() : InlineReportTest(kSource) {}

    // The rows of a buffer with any of the marks, found by a walk.
    std::vector<int32_t> Walk(int buffer, uint16_t marks) {
        // A row qualifies when it has at least one of the bits in marks, not necessarily all of
        // them. A missing buffer counts as one with no rows.
        std::vector<int32_t> rows;
        const LXDataBuffer* b = GetBuffer(table, buffer);
        for (int32_t i = 0; b != nullptr && i < b->rowCount; ++i)
            if (RowHeaderOf(b->rows[i])->status & marks) rows.push_back(i);
        return rows;
    }
    std::vector<int32_t> WalkSelected() {
        std::vector<int32_t> rows;
        // IsRowSelected takes one-based row numbers while the list holds zero-based indexes, hence
        // i + 1 in the call and i in the result.
        for (int32_t i = 0; i < GetRowCount(table, bufferPrimary); ++i)
            if (IsRowSelected(report, i + 1) == 1) rows.push_back(i);
        return rows;
    }
    void ExpectAgrees(const std::string& step) {
        SCOPED_TRACE(step);
        for (int buffer : {bufferPrimary, bufferDelete, bufferFilter})
            for (uint16_t marks : {kRowChangeMarks, uint16_t(rowStatusNew), uint16_t(rowStatusModified)})
                EXPECT_EQ(RowsWithMarks(table, buffer, marks), Walk(buffer, marks)) << buffer << " " << marks;
        EXPECT_EQ(SelectedRows(table, table->geometrySlot), WalkSelected());
        // These sums are taken from the walks, not from the table's own lists, so they show how
        // much there really was to compare.
        for (int buffer : {bufferPrimary, bufferDelete, bufferFilter}) marked += Walk(buffer, kRowChangeMarks).size();
        selected += WalkSelected().size();
        // The modified count covers the primary and filter buffers together; modified rows in the
        // delete buffer are not part of it.
        EXPECT_EQ(ModifiedRowCount(report), int32_t(Walk(bufferPrimary, rowStatusModified).size() +
                                                    Walk(bufferFilter, rowStatusModified).size()));
    }

    size_t marked = 0, selected = 0;  // what the steps left to compare, summed
};

TEST_F(ChangedRows, AgreeWithAWalkOverEveryRowAfterEachStep) {
    // The order matters, as each step works on the rows the previous ones left, with one-based row
    // numbers. After the insert the names run new, a, b, c, so editing row 4 changes c and
    // deleting row 3 removes b, one of the two selected rows.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"fresh", [] {}},
        {"edit row 6", [&] { ASSERT_EQ(SetItemString(report, 0, 6, 2, u"F"), 0); }},
        {"select rows 2 and 7", [&] {
             ASSERT_EQ(SelectRow(report, 2, true, false), 0);
             ASSERT_EQ(SelectRow(report, 7, true, false), 0);
         }},
        {"insert before row 1", [&] { ASSERT_GT(InsertRowEntry(report, 1), 0); }},
        {"edit the key of row 4", [&] { ASSERT_EQ(SetItemString(report, 0, 4, 2, u"dd"), 0); }},
        {"delete row 3", [&] { ASSERT_EQ(DeleteRowEntry(report, 3), 1); }},
        {"sort by name descending", [&] {
             ASSERT_GE(SetSortEntry(report, u"name D"), 0);
             ASSERT_GE(SortEntry(report), 0);
         }},
        {"filter out b and d", [&] {
             ASSERT_GE(SetFilterEntry(report, u"name <> 'b' and name <> 'd'"), 0);
             ASSERT_GE(FilterEntry(report), 0);
         }},
        {"append a row and edit it", [&] {
             // Row 0 asks for an append; the returned row number is needed for the edit that
             // follows.
             const int32_t row = InsertRowEntry(report, 0);
             ASSERT_GT(row, 0);
             ASSERT_EQ(SetItemString(report, 0, row, 2, u"z"), 0);
         }},
        {"move the first row to the end", [&] {
             const int32_t n = GetRowCount(table, bufferPrimary);
             // The target n + 1 is one past the last row, which puts the moved row at the end.
             ASSERT_EQ(RowsCopyMove(report, 1, 1, bufferPrimary, report, n + 1, bufferPrimary, rowsMove), 0);
         }},
        {"unselect row 1, select all rows", [&] {
             ASSERT_EQ(SelectRow(report, 1, false, false), 0);
             // Row 0 stands for all rows here.
             ASSERT_EQ(SelectRow(report, 0, true, false), 0);
         }},
        {"unselect all rows", [&] { ASSERT_EQ(SelectRow(report, 0, false, false), 0); }},
        {"unfilter", [&] {
             ASSERT_GE(SetFilterEntry(report, u""), 0);
             ASSERT_GE(FilterEntry(report), 0);
         }},
        {"reset the update marks", [&] { ASSERT_GE(ResetUpdateEntry(report), 0); }},
        {"edit row 2 again", [&] { ASSERT_EQ(SetItemString(report, 0, 2, 2, u"again"), 0); }},
    };
    for (const auto& [name, step] : steps) {
        // A failed ASSERT inside a step returns from that lambda only, so the comparison and the
        // later steps still run.
        step();
        ExpectAgrees(name);
    }
    // Two empty lists also agree, so these minimums keep the test from passing when the steps
    // marked or selected next to nothing.
    EXPECT_GT(marked, 20u);
    EXPECT_GT(selected, 10u);
}

}  // namespace

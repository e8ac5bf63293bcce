// Copying, moving and discarding ranges of rows between buffers and
// reports, and forgetting changes after an update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/buffer.h"
#include "data/items.h"
#include "data/row_insert.h"
#include "data/row_moves.h"
#include "data/update.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "platform/shr/text16.h"

namespace {

using Ids = std::vector<int32_t>;

// Builds a report with a long id column and a second column of the given type, then appends rows
// whose id equals their row number, so a list of ids later shows where each row went. Setting the
// id also makes every new row a modified one. Returns null when the compile fails; otherwise the
// caller must destroy the report.
LXInstance* ReportWithRows(const char16_t* secondType, int rows) {
    std::u16string source = u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
                            u"table(column=(type=long name=id dbname=\"t.id\") column=(type=" +
                            std::u16string(secondType) + u" name=d dbname=\"t.d\"))\n";
    char16_t error[256] = {};
    LXInstance* report = lxCompile(source.c_str(), error, nullptr, 0);
    // A fatal gtest assertion needs a function returning void, so this one only records the
    // failure and the null check below does the early return.
    EXPECT_NE(report, nullptr) << text16::ToUtf8(error);
    if (report == nullptr) return nullptr;
    EXPECT_NE(RunWindowlessSetup(report), 0);
    for (int32_t id = 1; id <= rows; ++id) {
        // Before-row 0 appends, and the returned row number must equal id because the next call
        // addresses the row by it.
        EXPECT_EQ(InsertRowWorker(report, 0, 0), id);
        EXPECT_EQ(SetItemLong(report, 0, id, 1, &id), 0);
    }
    return report;
}

// Lists column 1 of a buffer in row order. The item is read as a double and cast back to an
// integer.
Ids IdsIn(LXInstance* report, int buffer) {
    Ids ids;
    for (int32_t row = 1; row <= GetRowCount(report->tableData, buffer); ++row) {
        double v = 0;
        EXPECT_EQ(GetItemTyped(report, buffer, 2, row, 1, &v, 0), 0);
        ids.push_back(int32_t(v));
    }
    return ids;
}

TEST(RowMoves, MovesWithinAndBetweenBuffers) {
    LXInstance* r = ReportWithRows(u"date", 5);
    ASSERT_NE(r, nullptr);
    struct Case {
        const char* what;
        // Row numbers count from 1 and the range includes its end. Rows go ahead of row before in
        // the target buffer; from and to are buffer codes, 0 for primary and 1 for delete. Flag 2
        // copies, while 0 and 1 both move.
        int32_t start, end, from, before, to, flags;
        int16_t result;
        Ids primary, deleted;
    } cases[] = {
        {"into its own range: nothing", 3, 5, 0, 4, 0, 1, 0, {1, 2, 3, 4, 5}, {}},
        {"down within the buffer", 1, 2, 0, 5, 0, 0, 0, {3, 4, 1, 2, 5}, {}},
        {"up within the buffer", 4, 5, 0, 1, 0, 1, 0, {2, 5, 3, 4, 1}, {}},
        {"to the delete buffer, end clamped", 4, 99, 0, 1, 1, 1, 0, {2, 5, 3}, {4, 1}},
        {"back before row 2", 1, 1, 1, 2, 0, 1, 0, {2, 4, 5, 3}, {1}},
        {"copy within the report", 1, 2, 0, 99, 0, 2, 0, {2, 4, 5, 3, 2, 4}, {1}},
        {"start 0", 0, 2, 0, 1, 0, 1, -5, {2, 4, 5, 3, 2, 4}, {1}},
        {"end before start", 3, 2, 0, 1, 0, 1, -5, {2, 4, 5, 3, 2, 4}, {1}},
        {"bad buffer code", 1, 1, 3, 1, 0, 1, -5, {2, 4, 5, 3, 2, 4}, {1}},
    };
    // The cases share one report and each starts from the result of the one before, so their order
    // matters. The second leaves 3, 4, 1, 2, 5; the third then moves rows 4 and 5, ids 2 and 5, to
    // the front and gives 2, 5, 3, 4, 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RowsCopyMove(r, c.start, c.end, c.from, r, c.before, c.to, c.flags), c.result);
        EXPECT_EQ(IdsIn(r, 0), c.primary);
        EXPECT_EQ(IdsIn(r, 1), c.deleted);
    }
    // The deleted mark follows the buffer.
    EXPECT_NE(RowHeaderOf(r->tableData->deleteBuffer->rows[0])->status & rowStatusDeleted, 0);
    // The array counts from 0, so this is row 2 with id 4, which went to the delete buffer and
    // came back.
    EXPECT_EQ(RowHeaderOf(r->tableData->primaryBuffer->rows[1])->status & rowStatusDeleted, 0);
    lxDestroyInstance(r);
}

TEST(RowMoves, BetweenReportsOnlyWithTheSameColumns) {
    LXInstance* a = ReportWithRows(u"date", 3);
    LXInstance* b = ReportWithRows(u"datetime", 1);
    LXInstance* c = ReportWithRows(u"number", 1);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(RowsCopyMove(a, 1, 2, 0, c, 1, 0, 2), -5);
    EXPECT_EQ(IdsIn(c, 0), (Ids{1}));
    // Date and date-time count as one type; a copy keeps the source.
    EXPECT_EQ(RowsCopyMove(a, 1, 2, 0, b, 1, 0, 2), 0);
    // The copies of ids 1 and 2 land ahead of the row b already had, whose id is also 1.
    EXPECT_EQ(IdsIn(b, 0), (Ids{1, 2, 1}));
    EXPECT_EQ(IdsIn(a, 0), (Ids{1, 2, 3}));
    // Without the copy flag the rows leave the source.
    EXPECT_EQ(RowsCopyMove(a, 2, 3, 0, b, 99, 0, 1), 0);
    EXPECT_EQ(IdsIn(a, 0), (Ids{1}));
    EXPECT_EQ(IdsIn(b, 0), (Ids{1, 2, 1, 2, 3}));
    for (LXInstance* r : {a, b, c}) lxDestroyInstance(r);
}

TEST(RowMoves, DiscardLeavesNoTrace) {
    LXInstance* r = ReportWithRows(u"date", 5);
    ASSERT_NE(r, nullptr);
    // The current row counts from 0, unlike the row numbers passed to the calls: 4 means row 5.
    // Discarding two rows ahead of it must lower it to 4 - 2 = 2.
    r->tableData->currentRow = 4;
    EXPECT_EQ(DiscardRowRange(r, 2, 3, 0), 0);
    EXPECT_EQ(IdsIn(r, 0), (Ids{1, 4, 5}));
    EXPECT_EQ(GetRowCount(r->tableData, 1), 0);
    EXPECT_EQ(r->tableData->currentRow, 2);  // still the row with id 5
    EXPECT_EQ(DiscardRowRange(r, 0, 1, 0), -5);
    EXPECT_EQ(DiscardRowRange(r, 1, 1, 5), -5);
    // An end past the last row is clamped, so rows 2 and 3, ids 4 and 5, both go.
    EXPECT_EQ(DiscardRowRange(r, 2, 99, 0), 0);
    EXPECT_EQ(IdsIn(r, 0), (Ids{1}));
    lxDestroyInstance(r);
}

TEST(RowMoves, ResetUpdateKeepsUnmodifiedNewRowsNew) {
    LXInstance* r = ReportWithRows(u"date", 2);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(InsertRowWorker(r, 0, 0), 3);  // new, never modified
    EXPECT_EQ(GetRowStatus(r, 0, 3), 2);
    EXPECT_EQ(GetRowStatus(r, 0, 1), 3);  // new and modified
    // Gives the delete buffer a row, so that the reset has something to empty.
    ASSERT_EQ(RowsCopyMove(r, 2, 2, 0, r, 1, 1, 1), 0);
    EXPECT_EQ(ResetUpdate(r), 0);
    EXPECT_EQ(GetRowCount(r->tableData, 1), 0);
    EXPECT_EQ(GetRowStatus(r, 0, 1), 0);
    // This was row 3 until id 2 left the primary buffer; it must still count as new after the
    // reset.
    EXPECT_EQ(GetRowStatus(r, 0, 2), 2);
    lxDestroyInstance(r);
}

}  // namespace

// Deleting rows of a compiled report with column objects: which row 0
// names, where the current row goes, and what the delete buffer keeps.
#include <string>
#include <vector>

#include "../platform/db/db_fixture.h"
#include "retrieved_report.h"

#include "data/buffer.h"
#include "data/db_context.h"
#include "data/items.h"
#include "data/retrieve.h"
#include "data/row_delete.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"

namespace {

// Two detail rows per line of the report: column "note" stands on the
// second row of the detail (its row offset is 1).
const char16_t* kSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0 rows_per_detail=2)\n"
    u"detail(height=24)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(10) name=note dbname=\"t.note\")\n"
    u" retrieve=\"SELECT id, note FROM t ORDER BY id\")\n"
    u"column(band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"40\" tabsequence=10)\n"
    u"column(band=detail id=2 x=\"50\" y=\"0\" height=\"16\" width=\"60\" row_in_detail=2 tabsequence=20)\n";

class RowDeleteTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db = Connect(u"rows.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE t (id INTEGER, note TEXT)");
        Exec(db, u"INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd')");
        report = RetrievedReport(kSource, &host, db, 4);
        ASSERT_NE(report, nullptr);
        table = report->tableData;
        ASSERT_GT(table->tabObjectCount, 0);
    }
    void TearDown() override {
        if (report != nullptr) lxDestroyInstance(report);
        DbTest::TearDown();
    }
    // The ids left in the primary buffer.
    std::vector<int32_t> Ids() { return ColumnOneIds(report, bufferPrimary); }

    LXHostContext host{1};
    shTransaction* db = nullptr;
    LXInstance* report = nullptr;
    TableData* table = nullptr;
};

struct CurrentCase {
    int32_t current;  // 0-based current row before
    int32_t row;      // 1-based row to delete
    int32_t after;    // current row after
    std::vector<int32_t> ids;
};

TEST_F(RowDeleteTest, CurrentRowFollowsTheDeletedRow) {
    const CurrentCase cases[] = {
        {2, 1, 1, {2, 3, 4}},  // a row above: the current row moves up with its row
        {1, 2, 1, {1, 3, 4}},  // the current row, not the last: the position stays
        {3, 4, 2, {1, 2, 3}},  // the current last row: the row above becomes current
        {0, 3, 0, {1, 2, 4}},  // a row below: nothing moves
        {-1, 2, -1, {1, 3, 4}},  // no current row stays so
    };
    for (const CurrentCase& c : cases) {
        ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 4);
        table->currentRow = c.current;
        table->currentColumn = 1;
        EXPECT_EQ(DeleteRowAt(report, c.row, 0), 1) << c.current << " " << c.row;
        EXPECT_EQ(table->currentRow, c.after) << c.current << " " << c.row;
        EXPECT_EQ(Ids(), c.ids) << c.current << " " << c.row;
    }
}

TEST_F(RowDeleteTest, RowZeroIsTheCurrentItemsRow) {
    // On column 1 the current item is the current row itself.
    table->currentRow = 1;
    table->currentColumn = 1;
    EXPECT_EQ(DeleteRowAt(report, 0, 0), 1);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 3, 4}));
    // On column 2, which stands one row lower, it is the row after it.
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 4);
    table->currentRow = 1;
    table->currentColumn = 2;
    EXPECT_EQ(DeleteRowAt(report, 0, 0), 1);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 4}));
    // A current item past the last row, and no current row: nothing to delete.
    table->currentRow = 2;
    EXPECT_EQ(DeleteRowAt(report, 0, 0), -1);
    table->currentRow = -1;
    table->currentColumn = 1;
    EXPECT_EQ(DeleteRowAt(report, 0, 0), -1);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 4}));
}

TEST_F(RowDeleteTest, DeletingEveryRowLeavesNoCurrentItem) {
    table->currentRow = 0;
    table->currentColumn = 2;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(DeleteRowAt(report, 1, 0), 1);
    EXPECT_EQ(table->currentRow, 0);
    EXPECT_EQ(table->currentColumn, 2);
    uint32_t generation = table->dataGeneration;
    EXPECT_EQ(DeleteRowAt(report, 1, 0), 1);  // the only row
    EXPECT_EQ(table->currentRow, -1);
    EXPECT_EQ(table->currentColumn, -1);
    // Nothing left: -1, yet the data generation still changes.
    EXPECT_EQ(DeleteRowAt(report, 1, 0), -1);
    EXPECT_EQ(DeleteRowAt(report, 0, 0), -1);
    EXPECT_NE(table->dataGeneration, generation);
}

TEST_F(RowDeleteTest, RetrievedRowsWaitInTheDeleteBufferWithAnUpdateTable) {
    table->updateTable = shPoolStrDup(report->pool, u"t");
    ASSERT_EQ(SetRowStatus(report, 0, 3, 2), 0);  // row 3 is new
    EXPECT_EQ(DeleteRowAt(report, 1, 0), 1);
    EXPECT_EQ(DeleteRowAt(report, 2, 0), 1);  // the new row (id 3)
    EXPECT_EQ(GetRowCount(table, bufferDelete), 1);
    double id = 0;
    EXPECT_EQ(GetItemTyped(report, bufferDelete, 2, 1, 1, &id, 0), 0);
    EXPECT_EQ(id, 1);
    // A row of the delete buffer is freed for good; a bad buffer code is -5.
    EXPECT_EQ(DeleteRowAt(report, 1, bufferDelete), 1);
    EXPECT_EQ(GetRowCount(table, bufferDelete), 0);
    EXPECT_EQ(DeleteRowAt(report, 1, bufferDelete), -1);
    EXPECT_EQ(DeleteRowAt(report, 1, 7), -5);
}

}  // namespace

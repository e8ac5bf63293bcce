// Detail heights of their own for a range of rows: the range rules, the
// rows laid out again below the changed ones, and the refusals.
#include "../platform/db/db_fixture.h"
#include "retrieved_report.h"

#include "data/data_entries.h"
#include "data/detail_height.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "host/window_api.h"
#include "paint/row_layout.h"

namespace {

// One column over an ordered query, in a detail band with a design height of 20. Ten retrieved
// rows thus start out at 0, 20, 40 and so on.
constexpr const char16_t* kSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"g.id\")\n"
    u" retrieve=\"SELECT id FROM g ORDER BY id\")\n"
    u"column(band=detail id=1 x=\"10\" y=\"2\" height=\"16\" width=\"40\" tabsequence=10 name=id_c)\n";

class DetailHeightTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db = Connect(u"heights.db");
        Exec(db, u"CREATE TABLE g (id INTEGER)");
        // The recursive query counts from 1 to 10 and so fills the table with ten ids.
        Exec(db, u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
                 u"INSERT INTO g SELECT i FROM n");
        report = RetrievedReport(kSource, &host, db, 10);
        ASSERT_NE(report, nullptr);
        table = report->tableData;
        report->clientWidth = 400;
        // The visible height decides lastVisibleRow, which a later test compares.
        report->clientHeight = 100;
    }
    void TearDown() override {
        // The report goes before the database that its rows came from. It is null when the
        // retrieval in SetUp failed.
        if (report != nullptr) lxDestroyInstance(report);
        DbTest::TearDown();
    }
    // Counts rows from 0, while the entry under test counts from 1: its row 3 is G(2).
    RowGeometry* G(int32_t row) { return RowGeometryOf(table->primaryBuffer->rows[row], table->geometrySlot); }
    std::vector<int32_t> Heights() {
        std::vector<int32_t> h;
        for (int32_t r = 0; r < 10; ++r) h.push_back(G(r)->height);
        return h;
    }
    std::vector<int32_t> Ys() {
        std::vector<int32_t> y;
        for (int32_t r = 0; r < 10; ++r) y.push_back(G(r)->y);
        return y;
    }

    // A member because the report is given its address and is used throughout the test.
    LXHostContext host{};
    shTransaction* db = nullptr;
    LXInstance* report = nullptr;
    TableData* table = nullptr;
};

TEST_F(DetailHeightTest, RangesAndHeights) {
    using V = std::vector<int32_t>;
    struct Case {
        int32_t first, last, height;
        int result;
        V heights;
    };
    const V design(10, 20);
    // The first four ranges are refused with -1 and change nothing: a start below 1, a start after
    // the end, and a start past the tenth row. An end past the last row is cut back, so 5 to 1000
    // covers rows 5 to 10. A height of -7 becomes 0.
    const Case cases[] = {
        {0, 3, 30, -1, design},
        {3, 2, 30, -1, design},
        {11, 12, 30, -1, design},
        {-1, -1, 30, -1, design},
        {2, 4, 35, 0, {20, 35, 35, 35, 20, 20, 20, 20, 20, 20}},
        {5, 1000, 10, 0, {20, 20, 20, 20, 10, 10, 10, 10, 10, 10}},
        {1, 1, -7, 0, {0, 20, 20, 20, 20, 20, 20, 20, 20, 20}},
        {10, 10, 0, 0, {20, 20, 20, 20, 20, 20, 20, 20, 20, 0}},
    };
    for (const Case& c : cases) {
        // Drops the heights that the previous case set, and the new layout brings each row back to
        // 20. Otherwise the cases would add up.
        for (int32_t r = 0; r < 10; ++r) G(r)->flags &= uint16_t(~rowGeometryExplicitHeight);
        ComputeRowLayout(report, false);
        ASSERT_EQ(Heights(), design);
        EXPECT_EQ(SetDetailHeightEntry(report, c.first, c.last, c.height), c.result) << c.first << ".." << c.last;
        EXPECT_EQ(Heights(), c.heights) << c.first << ".." << c.last;
        // Every row starts where the one above it ends.
        int32_t y = 0;
        for (int32_t r = 0; r < 10; ++r) {
            // With rows 2 to 4 at 35, for example, the fifth row starts at 20 + 3 * 35 = 125.
            EXPECT_EQ(G(r)->y, y) << "row " << r;
            y += G(r)->height;
        }
    }
    // A negative height is kept as no height, in units as well.
    EXPECT_EQ(SetDetailHeightEntry(report, 3, 3, -40), 0);
    EXPECT_EQ(G(2)->explicitHeight, 0);
    // One row with a height of its own is enough to end the fixed row height.
    EXPECT_FALSE(HasFixedRowHeight(report));
}

TEST_F(DetailHeightTest, HeightsSurviveTheNextLayoutAndMoveTheVisibleRows) {
    ASSERT_EQ(SetDetailHeightEntry(report, 1, 2, 50), 0);
    EXPECT_EQ(Ys(), (std::vector<int32_t>{0, 50, 100, 120, 140, 160, 180, 200, 220, 240}));
    EXPECT_EQ(table->lastVisibleRow, 1);  // rows 0 and 1 fill the 100 pixels
    // A fresh layout must take the stored heights over the band's 20, or the rows would fall back
    // to their design size.
    ComputeRowLayout(report, true);
    EXPECT_EQ(G(1)->height, 50);
    EXPECT_EQ(G(2)->y, 100);
}

TEST_F(DetailHeightTest, RefusedWhenTheDetailBandSizesItself) {
    // A band that sizes itself refuses explicit heights with -5, and the first row keeps its 20.
    report->detailBand->autosize = 1;
    EXPECT_EQ(SetDetailHeightEntry(report, 1, 2, 50), -5);
    EXPECT_EQ(G(0)->height, 20);
    EXPECT_EQ(SetDetailHeightEntry(nullptr, 1, 2, 50), -5);
    // The exported function gives the same -5 for a null report as the entry does.
    EXPECT_EQ(lxSetDetailHeight(nullptr, 1, 2, 50), -5);
}

}  // namespace

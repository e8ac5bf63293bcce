// Graph data from a retrieved report: categories and series from columns and
// expressions, sum, count and average values, nulls, scatter charts, a graph
// per group (the current row clamped into the buffer), the visible rows, the
// chart kept for a whole-report graph, sample data and the data-ready event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../data/retrieved_report.h"
#include "../platform/db/db_fixture.h"
#include "data/notify.h"
#include "data/table_data.h"
#include "definition/group.h"
#include "graph/graph_recorder.h"
#include "core/instance.h"
#include "objects/graph.h"
#include "objects_fixture.h"

namespace {

const char16_t* const kSalesHead =
    u"release 10;\nlorvantine(units=1)\nheader(height=20)\ndetail(height=20)\nsummary(height=20)\n"
    u"footer(height=20)\n"
    u"table(column=(type=long name=id dbname=\"s.id\")\n"
    u" column=(type=char(10) name=region dbname=\"s.region\")\n"
    u" column=(type=char(10) name=product dbname=\"s.product\")\n"
    u" column=(type=number name=amount dbname=\"s.amount\")\n"
    u" column=(type=date name=day dbname=\"s.day\")\n"
    u" retrieve=\"SELECT id, region, product, amount, day FROM s ORDER BY region, id\")\n"
    u"group(level=1 header.height=10 trailer.height=10 by=(\"region\"))\n";

class GraphData : public DbTest {
protected:
    // The charts record what the graph object hands them.
    void SetUp() override {
        DbTest::SetUp();
        SetGraphFactory(MakeRecordingGraph);
    }
    // The report with the graph elements (in the summary band unless they
    // name another), retrieved: rows in region order, the null region first.
    void Open(const std::string& graphs) {
        db = Connect(u"sales.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE s (id INTEGER, region TEXT, product TEXT, amount REAL, day DATE)");
        for (const char16_t* row :
             {u"(1, NULL, 'pen', 5, '2024-01-01')", u"(2, 'east', 'pen', 10, '2024-01-01')",
              u"(3, 'east', 'ink', 20, '2024-01-02')", u"(4, 'east', 'pen', NULL, '2024-01-02')",
              u"(5, 'north', 'ink', 7, '2024-01-03')", u"(6, 'north', 'ink', 3, '2024-01-01')",
              u"(7, 'north', 'pen', 1, '2024-01-03')", u"(8, 'west', 'pen', 100, '2024-01-02')",
              u"(9, 'west', 'ink', 50, '2024-01-03')", u"(10, 'west', 'pen', 25, NULL)"}) {
            Exec(db, (std::u16string(u"INSERT INTO s VALUES ") + row).c_str());
        }
        std::u16string source = kSalesHead + text16::FromUtf8(graphs);
        report = RetrievedReport(source.c_str(), &host, db, 10);
        ASSERT_NE(report, nullptr);
    }
    void TearDown() override {
        if (report != nullptr) lxDestroyInstance(report);
        SetGraphFactory(nullptr);
        DbTest::TearDown();
    }
    // The chart of the n-th graph of a band, built for the current row.
    RecordingGraph* Build(const BandDefinition* band, int n) {
        GobDefinition* r = NthGob(band, n);
        EXPECT_NE(r, nullptr);
        if (r == nullptr) return nullptr;
        LXGraphGob gob(report, r);
        return static_cast<RecordingGraph*>(gob.BuildGraphData(120, 200, nullptr));
    }
    std::string Data(const BandDefinition* band, int n) {
        RecordingGraph* g = Build(band, n);
        return g != nullptr ? g->DataText() : "<no chart>";
    }

    LXHostContext host{1};
    shTransaction* db = nullptr;
    LXInstance* report = nullptr;
};

std::string Element(const char* attributes, const char* band = "summary") {
    return std::string("graph(band=") + band + " x=\"0\" y=\"0\" height=\"100\" width=\"100\" " + attributes +
           ")\n";
}

struct GatherCase {
    const char* attributes;
    const char* expected;
};

const GatherCase kGatherCases[] = {
    // Sum, count and average over each category's rows; the null text
    // category comes first, a blank category with its rows' value (a null
    // date's point is marked null).
    {"category=\"region\" values=\"sum(amount for graph)\"",
     "series \n   = 5\n  east = 30\n  north = 11\n  west = 175\n"},
    {"category=\"region\" values=\"count(id for graph)\"",
     "series \n   = 1\n  east = 3\n  north = 3\n  west = 3\n"},
    {"category=\"region\" values=\"avg(amount for graph)\"",
     "series \n   = 5\n  east = 15\n  north = 3.666666667\n  west = 58.33333333\n"},
    // Categories and values from expressions.
    {"category=\"upper(region)\" values=\"sum(amount * 2 for graph)\"",
     "series \n   = 10\n  EAST = 60\n  NORTH = 22\n  WEST = 350\n"},
    // Texts beyond ASCII in the order of the language, not of their codes.
    {"category=\"if(region = 'east', 'Ölberg', region)\" values=\"sum(amount for graph)\"",
     "series \n   = 5\n  north = 11\n  Ölberg = 30\n  west = 175\n"},
    {"category=\"day\" values=\"count(id for graph)\"",
     "series \n  null = 1 (null)\n  2024-01-01 = 3\n  2024-01-02 = 3\n  2024-01-03 = 3\n"},
    // Number and date-time categories, in value order whatever the rows'
    // order: negative before positive, and a date-time's time telling
    // points of one day apart.
    {"category=\"mod(id, 3) - 1\" values=\"sum(amount for graph)\"",
     "series \n  -1 = 73\n  0 = 31\n  1 = 117\n"},
    {"category=\"datetime(day, if(id > 5, time('12:00:00'), time('08:00:00')))\" values=\"count(id for graph)\"",
     "series \n  null = 1 (null)\n  2024-01-01 08:00:00 = 2\n  2024-01-01 12:00:00 = 1\n  2024-01-02 08:00:00 = 2\n"
     "  2024-01-02 12:00:00 = 1\n  2024-01-03 08:00:00 = 1\n  2024-01-03 12:00:00 = 2\n"},
    // A series column: one series per product, each with its categories.
    {"series=\"product\" category=\"region\" values=\"sum(amount for graph)\"",
     "series ink\n  east = 20\n  north = 10\n  west = 50\n"
     "series pen\n   = 5\n  east = 10\n  north = 1\n  west = 125\n"},
    // Two series, one category and one values expression: both use them.
    {"series=\"'A', 'B'\" category=\"region\" values=\"sum(amount for graph)\"",
     "series A\n   = 5\n  east = 30\n  north = 11\n  west = 175\n"
     "series B\n   = 5\n  east = 30\n  north = 11\n  west = 175\n"},
    // Without an aggregate and a series list: one point per row, in row
    // order; the null amount is a null point.
    {"category=\"id\" values=\"amount\"",
     "series \n  1 = 5\n  2 = 10\n  3 = 20\n  4 = null (null)\n  5 = 7\n  6 = 3\n  7 = 1\n  8 = 100\n"
     "  9 = 50\n  10 = 25\n"},
    // A scatter chart: every row its own point even with equal categories.
    {"graphtype=\"14\" category=\"product\" values=\"sum(amount for graph)\"",
     "series \n  ink = 20\n  ink = 7\n  ink = 3\n  ink = 50\n  pen = 5\n  pen = 10\n  pen = 0\n"
     "  pen = 1\n  pen = 100\n  pen = 25\n"},
    // Nothing to gather without a values list.
    {"category=\"region\"", ""},
};

TEST_F(GraphData, GatheringTable) {
    std::string graphs;
    for (const GatherCase& c : kGatherCases) graphs += Element(c.attributes);
    Open(graphs);
    ASSERT_NE(report, nullptr);
    int n = 0;
    for (const GatherCase& c : kGatherCases) {
        EXPECT_EQ(Data(report->summaryBand, n), c.expected) << c.attributes;
        ++n;
    }
    // The rows are back in their own order afterwards.
    EXPECT_EQ(ColumnOneIds(report, 0), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(GraphData, GroupGraphFollowsTheCurrentRowClampedIntoTheBuffer) {
    Open(Element("range=1 category=\"product\" values=\"sum(amount for graph)\"", "trailer.1"));
    ASSERT_NE(report, nullptr);
    const BandDefinition* trailer = report->groups->trailer;
    struct RowCase {
        int32_t row;
        const char* expected;
    };
    const RowCase cases[] = {
        {5, "series \n  ink = 10\n  pen = 1\n"},            // north
        {1, "series \n  ink = 20\n  pen = 10\n"},           // east
        {-3, "series \n  pen = 5\n"},                       // before the first row: the first group
        {99, "series \n  ink = 50\n  pen = 125\n"},         // past the last row: the last group
    };
    for (const RowCase& c : cases) {
        report->tableData->currentRow = c.row;
        EXPECT_EQ(Data(trailer, 0), c.expected) << "row " << c.row;
        EXPECT_EQ(report->tableData->currentRow, c.row);  // put back
    }
}

TEST_F(GraphData, VisibleRowsKeptChartAndSampleData) {
    Open(Element("range=-1 category=\"region\" values=\"sum(amount for graph)\"") +
         Element("series=\"product\" category=\"region\" values=\"sum(amount for graph)\""));
    ASSERT_NE(report, nullptr);
    report->tableData->firstVisibleRow = 1;
    report->tableData->lastVisibleRow = 3;
    EXPECT_EQ(Data(report->summaryBand, 0), "series \n  east = 30\n");
    report->tableData->firstVisibleRow = -1;
    EXPECT_EQ(Data(report->summaryBand, 0), "");

    // A whole-report graph builds its chart once and keeps it.
    RecordingGraph* first = Build(report->summaryBand, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Build(report->summaryBand, 1), first);
    auto* r = static_cast<GraphDefinition*>(NthGob(report->summaryBand, 1));
    EXPECT_EQ(r->chartCount, 1);
    FreeGraphData(report, r);
    EXPECT_EQ(r->chartCount, 0);

    // Sample data replaces the rows' data.
    report->SetFlag2(lxFlag2GraphSampleData, true);
    RecordingGraph* sample = Build(report->summaryBand, 1);
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->sampleData);
    EXPECT_EQ(sample->series.size(), 3u);
    report->SetFlag2(lxFlag2GraphSampleData, false);
}

int gDataReady = 0;

LRESULT CountDataReady(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext*) {
    if (HIWORD(wParam) == evGraphDataReady) ++gDataReady;
    return 0;
}

TEST_F(GraphData, DataReadyEventWhenEnabled) {
    Open("graph(band=summary name=chart x=\"0\" y=\"0\" height=\"100\" width=\"100\" category=\"region\" "
         "values=\"sum(amount for graph)\")\n");
    ASSERT_NE(report, nullptr);
    report->notifyCallback = CountDataReady;
    report->eventMask1 &= ~0x800000u;
    gDataReady = 0;
    Build(report->summaryBand, 0);
    EXPECT_EQ(gDataReady, 0);  // not enabled
    auto* r = static_cast<GraphDefinition*>(NthGob(report->summaryBand, 0));
    FreeGraphData(report, r);
    report->eventMask1 |= 0x800000;
    Build(report->summaryBand, 0);
    EXPECT_EQ(gDataReady, 1);
    Build(report->summaryBand, 0);  // kept: no new data
    EXPECT_EQ(gDataReady, 1);
    report->notifyCallback = nullptr;
}

}  // namespace

// The graph-level functions: their clamping rules and result codes, and
// which changes mark the chart for drawing again.
#include "graph_fixture.h"

#include "graph/graph_functions.h"
#include "graph/graph_legend.h"
#include "graph/graph_types.h"

namespace {

using namespace graphtest;

TEST_F(ChartTest, SettersClampAndAnswerTheirCodes) {
    Make(400, 300);
    GraphSetType(graph, graphTypeLine, false);
    EXPECT_EQ(GraphSetOverlap(graph, 50), -1) << "overlap belongs to bars and columns";
    GraphSetType(graph, graphTypeColumn, false);
    // The initialisers run from top to bottom while the array is built, so every setter has been
    // called before the first result is checked. A value that had to be clamped gives 1, one taken
    // as given 0.
    struct Case {
        const char* what;
        int result;
        int expected;
    } cases[] = {
        {"overlap 150", GraphSetOverlap(graph, 150), 1},
        {"overlap -5", GraphSetOverlap(graph, -5), 1},
        {"overlap 50", GraphSetOverlap(graph, 50), 0},
        {"spacing 999", GraphSetSpacing(graph, 999), 0},
        {"spacing 1000", GraphSetSpacing(graph, 1000), 1},
        {"depth 9", GraphSetDepth(graph, 9), 1},
        {"elevation -100", GraphSetElevation(graph, -100), 1},
        {"perspective 0", GraphSetPerspective(graph, 0), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.what;
    }
    // Each stored value read after its own call.
    GraphSetOverlap(graph, 150);
    EXPECT_DOUBLE_EQ(graph->overlap, 1.0);
    GraphSetSpacing(graph, 1000);
    // 1000 is cut to 999 and kept as a fraction, 9.99, just as an overlap of 150 was cut to 100
    // and kept as 1.0.
    EXPECT_DOUBLE_EQ(graph->spacing, 9.99);
    GraphSetDepth(graph, 9);
    EXPECT_EQ(GraphGetDepth(graph), 10);
    GraphSetElevation(graph, -100);
    EXPECT_EQ(graph->elevation, -90);
    EXPECT_EQ(GraphSet3D(graph, 1), -1) << "a flat column chart";
    EXPECT_EQ(GraphSet3D(graph, 0), 0);
    GraphSetType(graph, graphTypeColumn3D, false);
    EXPECT_EQ(GraphSet3D(graph, 1), 0);
    EXPECT_EQ(GraphGetTextFontHeight(graph, 10), 0xFFFF);
}

TEST_F(ChartTest, ColourAndLegendSettersMarkTheChart) {
    Make(400, 300);
    // Cleared first, so that the mark seen below comes from the colour setter.
    graph->dirty = 0;
    EXPECT_EQ(GraphSetColor(graph, graph->Color()), 1) << "already that colour";
    EXPECT_EQ(graph->dirty, 1) << "marked all the same";
    EXPECT_EQ(GraphSetLegendLocationByName(graph, u"Top"), 0);
    EXPECT_EQ(graph->legend->location, 3);
    // Names are matched with their case, and a failed lookup leaves the location at the 3 set by
    // the call before.
    EXPECT_EQ(GraphSetLegendLocationByName(graph, u"top"), -1);
    EXPECT_EQ(graph->legend->location, 3);
    // The colour setter left the mark on, so it is cleared before a call that must not set it.
    graph->dirty = 0;
    GraphSetDataTypeChangeAllowed(graph, 0);
    EXPECT_EQ(graph->dirty, 0);
    EXPECT_EQ(GraphSetAxisDataType(graph, 1, 3), -1);
}

TEST_F(ChartTest, ResetKeepsOrDropsWhatItsSelectorSays) {
    Make(400, 300);
    GraphReset(graph, 0);
    AddSeries(u"a", {1, 2});
    AddSeries(u"b", {3, 4});
    EXPECT_EQ(GraphReset(graph, 4), -1);
    // Selector 3 empties the series of their points but keeps both series and both categories. The
    // refused 4 must have dropped nothing, or these counts would fail.
    ASSERT_EQ(GraphReset(graph, 3), 0);
    EXPECT_EQ(graph->SeriesCount(), 2);
    EXPECT_EQ(graph->categories->Count(), 2);
    EXPECT_EQ(graph->Series(1)->PointCount(), 0);
    // Series sorted by name in the chart's order (descending here).
    graph->seriesSort = 2;
    EXPECT_EQ(GraphSortSeries(graph), 0);
    // Positions start at 1. The series were added as a, b, so b in first place shows that they
    // were moved.
    EXPECT_EQ(std::u16string(graph->Series(1)->name.view()), u"b");
    graph->seriesSort = 0;
    EXPECT_EQ(GraphSortSeries(graph), -1);
}

}  // namespace

// A chart's data: sorted and unique categories with the points kept
// aligned, series by name with overlays and recolouring, the host setters'
// kind checks, totals, and the chart's life (release, copy, type change).
#include "graph_fixture.h"

#include "graph/graph_axis.h"
#include "graph/graph_color.h"
#include "graph/graph_legend.h"
#include "graph/graph_text.h"
#include "graph/graph_types.h"

namespace {

using namespace graphtest;

// Feeds small data sets to a chart and compares what it then stores with values worked out by
// hand. Category, series and position numbers start at 1, and 0 as an insert position leaves the
// place to the sort order or the end. The fixture builds a 400 by 300 chart for each test; one
// helper sends a numeric category and value as a host would, and the other prints a series as
// text, so that one string comparison covers both order and gaps. Calls within a test build on
// each other, so their order matters. The tests on the plain base fixture build their own chart
// first.
class SeriesTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        Make(400, 300);
    }
    // Category numbers and the point values of series 1: "1:10 2:20".
    std::string Points(int series = 1) const {
        // Walks the chart's categories rather than the series' points, so a category this series
        // has no value for still shows, as "-". Both a missing point and a point without a y count
        // as a gap. Numbers are cut to int, so test data should be whole.
        std::string out;
        const GraphSeries* s = graph->Series(series);
        for (int32_t i = 1; i <= graph->categories->Count(); ++i) {
            double c = 0;
            graph->categories->At(i)->GetNumber(&c);
            if (!out.empty()) out += " ";
            out += std::to_string(int(c)) + ":" + (s->Point(i) != nullptr && s->Point(i)->y != nullptr
                                                       ? std::to_string(int(s->PointValue(i)))
                                                       : std::string("-"));
        }
        return out;
    }
    int Insert(int series, double category, double y) {
        // The records hold the addresses of the two parameters, which live only until this call
        // returns. The category comes first and the value second; the result is the category's
        // number or a negative refusal.
        GraphHostValue records[2] = {{&category, 0x0D00, 4}, {&y, 0x0D00, 4}};
        return graph->Series(series)->InsertDataFromHost(0, records, 2);
    }
};

TEST_F(SeriesTest, SortedCategoriesKeepPointsAligned) {
    graph->categoryAxis->SetDataType(2);
    GraphAddSeries(graph, u"a", 0);
    GraphAddSeries(graph, u"b", 0);
    EXPECT_EQ(Insert(1, 3, 30), 1);
    // Category 1 sorts before the stored 3, so it takes number 1 and moves 3 to number 2. The next
    // insert, 2, lands between them and returns 2.
    EXPECT_EQ(Insert(1, 1, 10), 1);
    EXPECT_EQ(Insert(1, 2, 20), 2);
    Insert(2, 3, 300);
    EXPECT_EQ(Points(1), "1:10 2:20 3:30");
    // Series b was given one value, at category 3. The places for categories 1 and 2 exist because
    // point numbers are shared by the whole chart, so they must read as gaps and not shift 300 to
    // the front.
    EXPECT_EQ(Points(2), "1:- 2:- 3:300");
    // An equal category is found, not added again.
    EXPECT_EQ(graph->categories->Count(), 3);
    // Category 2 is already there from series a, so the answer is its number and the value fills
    // the gap in series b alone.
    EXPECT_EQ(Insert(2, 2, 200), 2);
    EXPECT_EQ(graph->categories->Count(), 3);
    EXPECT_EQ(Points(2), "1:- 2:200 3:300");
}

TEST_F(SeriesTest, SortingMovesThePointsWithTheirCategories) {
    graph->categoryAxis->SetDataType(2);
    // Sort order 0 keeps the order of arrival, which gives the later sorts something to move.
    // Order 2 is descending and 1 ascending.
    graph->categories->SetSortOrder(0);
    GraphAddSeries(graph, u"a", 0);
    Insert(1, 3, 30);
    Insert(1, 1, 10);
    Insert(1, 2, 20);
    EXPECT_EQ(Points(), "3:30 1:10 2:20");
    graph->categories->SetSortOrder(2);
    // A sort that moved the categories alone would leave 30, 10, 20 in place and print "3:30 2:10
    // 1:20"; each value must travel with its category.
    EXPECT_EQ(Points(), "3:30 2:20 1:10");
    graph->categories->SetSortOrder(1);
    EXPECT_EQ(Points(), "1:10 2:20 3:30");
    // Delete is given the stored value itself, not a number or an equal value. Its point goes too:
    // without that, category 3 would end up showing 20.
    const GraphValue* two = graph->categories->At(2);
    EXPECT_EQ(graph->categories->Delete(two), 0);
    EXPECT_EQ(Points(), "1:10 3:30");
}

TEST_F(SeriesTest, OverlaySeriesByPrefix) {
    const int overlay = GraphAddSeries(graph, u"@overlay\tTrend", 0);
    ASSERT_GE(overlay, 1);
    // The prefix up to and including the tab marks the series as an overlay and is not kept in the
    // name.
    EXPECT_EQ(graph->Series(overlay)->name.view(), u"Trend");
    EXPECT_EQ(graph->Series(overlay)->overlay, 1);
    EXPECT_EQ(graph->Series(overlay)->lineStyle, 0u);
    // Adding a name that exists returns the number of that series, here found without the prefix.
    // The next line finds it with the prefix in other letter case.
    EXPECT_EQ(GraphAddSeries(graph, u"Trend", 0), overlay);
    EXPECT_EQ(GraphFindSeries(graph, u"@OVERLAY\tTrend"), overlay);
    // Line charts keep no overlays.
    GraphSetType(graph, 11, false);
    const int line = GraphAddSeries(graph, u"@OVERLAY\tOther", 0);
    EXPECT_EQ(graph->Series(line)->overlay, 0);
}

TEST_F(SeriesTest, InsertingBeforeTheEndRecolours) {
    // With series sort 0 the position argument counts: 0 appends and 1 puts the new series in
    // front.
    graph->seriesSort = 0;
    for (const char16_t* name : {u"a", u"b", u"c"}) GraphAddSeries(graph, name, 0);
    // A colour of its own for series 2, which the insertion in front must wipe out: every series
    // then gets the palette colour of its new number, and half of it as shade.
    graph->Series(2)->SetColor(0x123456);
    EXPECT_EQ(GraphAddSeries(graph, u"first", 1), 1);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(graph->Series(i)->Color(), DefaultPaletteColor(i)) << i;
        EXPECT_EQ(graph->Series(i)->ShadeColor(), HalfColor(DefaultPaletteColor(i))) << i;
    }
    EXPECT_EQ(graph->Series(1)->name.view(), u"first");
    // Sorted series: before the first label above the name, or (descending)
    // after the last one above it.
    graph->seriesSort = 1;
    // Writing seriesSort does not reorder the series already there, so the search runs over first,
    // a, b, c as they stand.
    EXPECT_EQ(GraphAddSeries(graph, u"bb", 0), 1) << "first, a, b, c: \"first\" is above \"bb\"";
    graph->seriesSort = 2;
    EXPECT_EQ(GraphAddSeries(graph, u"ab", 0), 6) << "bb, first, a, b, c: \"c\" is above \"ab\"";
}

TEST_F(SeriesTest, HostValuesAreCheckedAgainstTheAxes) {
    GraphSetType(graph, 12, false);
    // The series is created while the chart has type 12 and is kept through the change to type 6
    // below.
    const int s = GraphAddSeries(graph, u"pie", 0);
    GraphHostValue text[2] = {{u"A", 0x0D00, 6}, {u"much", 0x0D00, 6}};
    // The value "much" is text where a number is needed, so the whole record pair is refused with
    // -5.
    EXPECT_EQ(graph->Series(s)->SetDataFromHost(0, text, 2), -5);

    GraphSetType(graph, 6, false);
    double y = 4;
    GraphHostValue number[2] = {{u"A", 0x0D00, 6}, {&y, 0x0D00, 4}};
    EXPECT_EQ(graph->Series(s)->SetDataFromHost(0, number, 2), 1);
    EXPECT_EQ(graph->Series(s)->PointCount(), 1);
    // A date-time y on a number axis: the points go, the axis takes dates.
    shDateTime when = GraphEmptyDateTime();
    when.year = 124;
    when.month = 2;
    when.day = 1;
    when.hour = 9;
    GraphHostValue dated[2] = {{u"B", 0x0D00, 6}, {&when, 0x0D00, 14}};
    // The answer 2 is the number of the new category B. Category A keeps its place although its
    // numeric value is dropped, since numbers and dates cannot share one axis.
    EXPECT_EQ(graph->Series(s)->SetDataFromHost(0, dated, 2), 2);
    EXPECT_EQ(graph->valueAxis->dataType, graphKindDateTime);
    const GraphSeries* series = graph->Series(s);
    // Accepts either outcome for A: no point at all, or a point whose y is gone.
    EXPECT_EQ(series->Point(1) != nullptr ? series->Point(1)->y : nullptr, nullptr);
    ASSERT_NE(series->Point(2), nullptr);
    EXPECT_EQ(series->Point(2)->y->Kind(), graphKindDateTime);
    // Dates sum to their positions.
    GraphHostValue third[2] = {{u"C", 0x0D00, 6}, {&when, 0x0D00, 14}};
    graph->Series(s)->SetDataFromHost(0, third, 2);
    // Only B and C hold dates, at positions 2 and 3, which makes 5; the emptied A adds nothing.
    EXPECT_EQ(series->Sum(), 2 + 3);
    // A null value clears the point of its category; a new category
    // without a value keeps its place with a null point.
    GraphHostValue none[2] = {{u"C", 0x0D00, 6}, {nullptr, 0x0D01, 4}};
    EXPECT_EQ(graph->Series(s)->SetDataFromHost(3, none, 2), 3);
    EXPECT_EQ(series->Point(3)->null, 1);
    GraphHostValue empty[2] = {{u"D", 0x0D00, 6}, {nullptr, 0x0D01, 4}};
    EXPECT_EQ(graph->Series(s)->SetDataFromHost(0, empty, 2), 4);
    EXPECT_EQ(graph->categories->Count(), 4);
    EXPECT_EQ(series->Point(4)->null, 1);
    // With neither a category nor a value there is nothing to place, so the call answers -1 and
    // the count stays at 4.
    GraphHostValue neither[2] = {{nullptr, 0x0D01, 6}, {nullptr, 0x0D01, 4}};
    EXPECT_EQ(graph->Series(s)->SetDataFromHost(0, neither, 2), -1);
    EXPECT_EQ(graph->categories->Count(), 4);
    // A number beyond the last point is accepted as nothing to clear, while 0 is refused because
    // points count from 1.
    EXPECT_EQ(graph->Series(s)->ClearPoint(40), 0);
    EXPECT_EQ(graph->Series(s)->ClearPoint(0), -1);
    EXPECT_EQ(graph->Series(s)->SetDataFromHost(-1, number, 2), -1);
    // Three records are refused by their count, with a code of their own: -2 against the -1 for a
    // bad position.
    EXPECT_EQ(graph->Series(s)->SetDataFromHost(0, number, 3), -2);
}

TEST_F(SeriesTest, ResetSelectors) {
    AddSeries(u"a", {1, 2});
    AddSeries(u"b", {3, 4});
    // The selectors run from the narrowest to the widest, because each leaves what the next one
    // checks: 3 empties the points, 1 removes the series but keeps the categories, and 0 clears
    // those as well. 4 is no selector.
    EXPECT_EQ(GraphReset(graph, 3), 0);
    EXPECT_EQ(graph->SeriesCount(), 2);
    EXPECT_EQ(graph->Series(1)->PointCount(), 0);
    EXPECT_EQ(graph->categories->Count(), 2);
    EXPECT_EQ(GraphReset(graph, 1), 0);
    EXPECT_EQ(graph->SeriesCount(), 0);
    EXPECT_EQ(graph->categories->Count(), 2);
    EXPECT_EQ(GraphReset(graph, 0), 0);
    EXPECT_EQ(graph->categories->Count(), 0);
    EXPECT_EQ(GraphReset(graph, 4), -1);
}

TEST_F(ChartTest, NewChartDefaults) {
    Make(500, 300);
    EXPECT_EQ(graph->type, 6);
    EXPECT_EQ(graph->baseType, 6);
    EXPECT_EQ(graph->overlap, 0);
    EXPECT_EQ(graph->spacing, 1.0);
    EXPECT_EQ(graph->seriesSort, 1);
    EXPECT_EQ(graph->categories->sortOrder, 1);
    EXPECT_EQ(graph->title->label().view(), u"(None)");
    EXPECT_EQ(graph->BackColor(), 0xFFFFFFu);
    // The shade is half the background per channel: 255 / 2 is 127, or 7F.
    EXPECT_EQ(graph->ShadeColor(), 0x7F7F7Fu);
    EXPECT_EQ(graph->TextById(9)->BackColor(), graphColorTransparent);
    EXPECT_EQ(graph->TextById(9)->expression().view(),
              u"if(seriescount > 1, series,string(percentofseries,\"0.00%\"))");
    EXPECT_EQ(graph->TextById(8)->expression().view(), u"series");
    GraphSetType(graph, 12, false);
    // The type change swaps this text's expression: a pie's legend names categories, where the
    // default chart's names series.
    EXPECT_EQ(graph->TextById(8)->expression().view(), u"category");
    EXPECT_EQ(graph->legend->location, 1) << "a pie's legend on the left";
    // Setting the type the chart already has is answered with 1.
    EXPECT_EQ(GraphSetType(graph, 12, false), 1);

    // A host chart: a border, half the background as shade.
    GraphModel* host = GraphCreateStandalone(pool, nullptr, 10, 10, 0, 0xFFFFFF);
    EXPECT_EQ(host->border, 1);
    EXPECT_EQ(host->ShadeColor(), 0x7F7F7Fu);
    // Must be asked while the host chart still exists.
    EXPECT_EQ(GraphGetLastCreated(), host);
    GraphDestroy(host);
    EXPECT_EQ(GraphDestroy(static_cast<GraphModel*>(nullptr)), -1);
}

TEST_F(ChartTest, DestroyReleasesEveryBlockAndCopiesStandAlone) {
    // Counted before Make, so that the comparison at the end covers the chart, its series, its
    // painting and its copy.
    const size_t before = shPoolGetStats(pool).blocks;
    Make(400, 300);
    AddSeries(u"a", {1, 2, 3});
    AddSeries(u"b", {4, 5, 6});
    Paint();
    // Copied after a paint on purpose: the copy has to come without the source's image and text
    // report while still holding all the data.
    GraphModel* copy = GraphCopy(graph);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->textReport, nullptr);
    EXPECT_EQ(copy->ownsTextReport, 0);
    EXPECT_EQ(copy->SeriesCount(), 2);
    EXPECT_EQ(copy->Series(2)->PointValue(3), 6);
    EXPECT_EQ(copy->image, nullptr);
    // The source goes first, so a copy that merely shared points with it would fail on the next
    // read.
    GraphDestroy(graph);
    graph = nullptr;
    EXPECT_EQ(copy->Series(1)->PointValue(2), 2) << "the copy owns its data";
    // The copy renders on its own.
    graph = copy;
    Paint();
    EXPECT_GT(Count(0x0000FF), 0);
    GraphDestroy(graph);
    graph = nullptr;
    EXPECT_EQ(shPoolGetStats(pool).blocks, before);
}

}  // namespace

namespace {

// Categories stay when the series that brought them is deleted, and a copy
// of the chart (as the property sheet makes) copies them whole.
TEST_F(SeriesTest, CategoriesOutliveTheSeriesThatBroughtThem) {
    // SetUp's chart is given up so that a column chart can take its place.
    GraphDestroy(graph);
    MakeTyped(graphTypeColumn);
    AddSeries(u"first", {1, 2, 3});
    AddSeries(u"second", {4, 5, 6});
    ASSERT_EQ(GraphDeleteSeries(graph, 1), 0);
    // The same number twice is right: once "first" is gone, "second" has moved up to number 1.
    ASSERT_EQ(GraphDeleteSeries(graph, 1), 0);
    GraphModel* copy = GraphCopy(graph);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->categories->Count(), 3);
    for (int32_t i = 1; i <= 3; ++i) {
        const char16_t* text = nullptr;
        const_cast<GraphValue*>(copy->categories->At(i))->GetText(&text);
        ASSERT_NE(text, nullptr);
        // The expected names are A, B and C by number: for 3, 'A' + 3 - 1 is 'C'.
        EXPECT_EQ(std::u16string(text), std::u16string(1, char16_t(u'A' + i - 1)));
    }
    GraphDestroy(copy);
}

}  // namespace

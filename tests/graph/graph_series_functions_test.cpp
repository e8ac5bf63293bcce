// The graph functions for series, points, categories and axes: what each
// refuses, what it stores and whether the chart has to be drawn again.
#include "graph_fixture.h"

#include "graph/graph_axis.h"
#include "graph/graph_color.h"
#include "graph/graph_functions.h"
#include "graph/graph_series_functions.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_types.h"
#include "platform/shr/datetime.h"

namespace {

using namespace graphtest;

// Adds a way to clear the dirty flag by hand, so a test can tell whether the one call that follows
// asks for a new drawing.
class SeriesFunctionsTest : public ChartTest {
protected:
    // Clears the dirty flag as a rendering would.
    void Clean() { graph->dirty = 0; }
};

TEST_F(SeriesFunctionsTest, OverlaysOnlyWhereTheChartKeepsThem) {
    MakeTyped(graphTypeLine);
    AddSeries(u"s", {1, 2});
    // A line chart answers 1 and keeps no overlay. The flag starts at 9 below, so reading 0 proves
    // that the getter wrote it.
    EXPECT_EQ(GraphSetSeriesOverlay(graph, 1, 1), 1);
    int32_t flag = 9;
    EXPECT_EQ(GraphGetSeriesOverlay(graph, 1, &flag), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(GraphGetSeriesOverlay(graph, 1, nullptr), -1);
    EXPECT_EQ(GraphGetSeriesOverlay(graph, 2, &flag), -2);

    // The 15th series of a column chart takes the symbol of its position,
    // wrapped at 13, and loses its line style.
    GraphSetType(graph, graphTypeColumn, false);
    // Adds 14 series to the first, named "sc" to "sp", so every name is different and the last one
    // has position 15.
    for (int i = 2; i <= 15; ++i) AddSeries((u"s" + std::u16string(1, char16_t(u'a' + i))).c_str(), {1, 2});
    ASSERT_EQ(GraphSeriesCount(graph), 15);
    // A line style is set first so that its loss through the overlay can be seen.
    GraphSetSeriesLineStyle(graph, 15, 3);
    EXPECT_EQ(GraphSetSeriesOverlay(graph, 15, 1), 0);
    int32_t symbol = 0;
    GraphGetSeriesSymbol(graph, 15, &symbol);
    // Position 15 wrapped at 13 gives 15 - 13 = 2.
    EXPECT_EQ(symbol, 2);
    uint8_t style = 9, width = 9;
    GraphGetSeriesLineStyleWidth(graph, 15, &style, &width);
    EXPECT_EQ(style, 0);
}

TEST_F(SeriesFunctionsTest, LineStyleWordsKeepAWidthOnlyForRealLines) {
    MakeTyped(graphTypeLine);
    AddSeries(u"s", {1, 2});
    struct Case {
        int style, width;
        // The style is in the low byte and the width in the byte above it: style 2 with width 3 is
        // stored as 3 * 256 + 2 = 0x302. Styles 5, 88 and 99 drop the width and are stored alone.
        uint32_t stored;
    } cases[] = {{2, 3, 0x302}, {5, 3, 5}, {88, 4, 88}, {99, 1, 99}, {0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GraphSetSeriesLineStyleWidth(graph, 1, c.style, c.width), 0);
        EXPECT_EQ(graph->Series(1)->lineStyle, c.stored) << c.style << "/" << c.width;
        EXPECT_EQ(GraphSetDataLineStyleWidth(graph, 1, 2, c.style, c.width), 0);
        EXPECT_EQ(graph->Series(1)->Point(2)->lineStyle, c.stored);
    }
    // A point that follows its series answers the series' style; a missing
    // point 99; a missing series -2 and 99.
    GraphSetSeriesLineStyleWidth(graph, 1, 3, 2);
    // The style 88 makes the point follow its series, so reading it gives the series' style 3 and
    // width 2 and not the 88.
    GraphSetDataLineStyle(graph, 1, 2, 88);
    uint8_t style = 0, width = 0;
    EXPECT_EQ(GraphGetDataLineStyleWidth(graph, 1, 2, &style, &width), 0);
    EXPECT_EQ(style, 3);
    EXPECT_EQ(width, 2);
    // A missing point is no error for the return value, which stays 0; the 99 in the output is the
    // sign of it.
    EXPECT_EQ(GraphGetDataLineStyle(graph, 1, 7, &style), 0);
    EXPECT_EQ(style, 99);
    EXPECT_EQ(GraphGetDataLineStyle(graph, 4, 1, &style), -2);
    EXPECT_EQ(style, 99);
}

TEST_F(SeriesFunctionsTest, SymbolsOfPointsFollowTheirSeries) {
    MakeTyped(graphTypeLine);
    AddSeries(u"s", {1, 2});
    // An unknown symbol is refused for a series, whereas 88 is accepted for a point below and
    // makes it read the series' symbol 6.
    EXPECT_EQ(GraphSetSeriesSymbol(graph, 1, 77), -1);
    EXPECT_EQ(GraphSetSeriesSymbol(graph, 1, 6), 0);
    EXPECT_EQ(GraphSetDataSymbol(graph, 1, 1, 88), 0);
    int32_t symbol = 0;
    EXPECT_EQ(GraphGetDataSymbol(graph, 1, 1, &symbol), 0);
    EXPECT_EQ(symbol, 6);
    EXPECT_EQ(GraphSetDataSymbol(graph, 1, 2, 3), 0);
    GraphGetDataSymbol(graph, 1, 2, &symbol);
    EXPECT_EQ(symbol, 3);
    GraphGetDataSymbol(graph, 1, 9, &symbol);
    EXPECT_EQ(symbol, 99);
    EXPECT_EQ(GraphGetDataSymbol(graph, 2, 1, &symbol), -2);
    // Reading a missing point answers 99, but writing to one is refused.
    EXPECT_EQ(GraphSetDataSymbol(graph, 1, 9, 3), -1);
}

TEST_F(SeriesFunctionsTest, ExplosionAndNullPoints) {
    MakeTyped(graphTypePie);
    AddSeries(u"s", {1, 2, 3});
    Clean();
    // 500 percent is the largest explosion accepted, as the later call shows. The refused 501
    // leaves the stored value at 0.
    EXPECT_EQ(GraphSetDataExplode(graph, 1, 2, 501), -1);
    EXPECT_NE(graph->dirty, 0) << "a refused explosion still marks the chart";
    int32_t percent = -1;
    GraphGetDataExplode(graph, 1, 2, &percent);
    EXPECT_EQ(percent, 0);
    EXPECT_EQ(GraphSetDataExplode(graph, 1, 2, 500), 0);
    GraphGetDataExplode(graph, 1, 2, &percent);
    EXPECT_EQ(percent, 500);
    EXPECT_EQ(GraphSetDataExplode(graph, 1, 4, 10), -1);

    Clean();
    // The series has three points, so position 4 is just past the end: the call succeeds, adds no
    // point and leaves the dirty flag clear. Position 0 is refused below because points count from
    // 1.
    EXPECT_EQ(GraphSetDataNull(graph, 1, 4), 0);
    EXPECT_EQ(graph->dirty, 0) << "past the end nothing changes";
    EXPECT_EQ(GraphDataCount(graph, 1), 3);
    EXPECT_EQ(GraphSetDataNull(graph, 1, 0), -1);
    EXPECT_EQ(GraphIsDataNull(graph, 1, 2), 0);
    EXPECT_EQ(GraphSetDataNull(graph, 1, 2), 0);
    EXPECT_EQ(GraphIsDataNull(graph, 1, 2), 1);
    // A point or series that does not exist is answered as null, so a 1 does not prove that the
    // point is there.
    EXPECT_EQ(GraphIsDataNull(graph, 1, 9), 1);
    EXPECT_EQ(GraphIsDataNull(graph, 3, 1), 1);
}

TEST_F(SeriesFunctionsTest, PieSlicesAnswerTheirPaletteColours) {
    MakeTyped(graphTypePie);
    AddSeries(u"s", {1, 2, 3});
    uint32_t colors[3] = {}, shade = 0;
    for (int p = 1; p <= 3; ++p) ASSERT_EQ(GraphGetDataFillColor(graph, 1, p, 0, &colors[p - 1]), 0);
    EXPECT_NE(colors[0], colors[1]);
    EXPECT_NE(colors[1], colors[2]);
    EXPECT_NE(colors[0], colors[2]);
    GraphGetDataFillColor(graph, 1, 2, 2, &shade);
    // Colour kind 2 of a slice is derived from its fill colour by HalfColor instead of being a
    // palette entry of its own.
    EXPECT_EQ(shade, HalfColor(colors[1]));
    // A colour of its own wins; a reset gives the palette back.
    EXPECT_EQ(GraphSetDataFillColor(graph, 1, 2, 0, 0x123456), 0);
    uint32_t own = 0;
    GraphGetDataFillColor(graph, 1, 2, 0, &own);
    EXPECT_EQ(own, 0x123456u);
    // The reset removes the point's own colour, so the next reading gives the palette colour noted
    // at the start.
    EXPECT_EQ(GraphResetDataColors(graph, 1, 2), 0);
    GraphGetDataFillColor(graph, 1, 2, 0, &own);
    EXPECT_EQ(own, colors[1]);
    EXPECT_EQ(GraphGetDataFillColor(graph, 1, 5, 0, &own), -1);
}

TEST_F(SeriesFunctionsTest, LineColoursOfSeriesAndPoints) {
    MakeTyped(graphTypeLine);
    AddSeries(u"s", {1, 2});
    uint32_t color = 0;
    EXPECT_EQ(GraphSetSeriesLineColor(graph, 1, 0x00AA00), 0);
    // Setting the colour that is already there answers 1, which tells a call without effect from a
    // change (0) and an error (negative).
    EXPECT_EQ(GraphSetSeriesLineColor(graph, 1, 0x00AA00), 1);
    GraphGetSeriesLineColor(graph, 1, &color);
    EXPECT_EQ(color, 0x00AA00u);
    GraphGetDataLineColor(graph, 1, 1, &color);
    EXPECT_EQ(color, 0x00AA00u) << "a point without its own colours draws with its series' line";
    EXPECT_EQ(GraphSetDataLineColor(graph, 1, 1, 0x0000BB), 0);
    GraphGetDataLineColor(graph, 1, 1, &color);
    EXPECT_EQ(color, 0x0000BBu);
    EXPECT_EQ(GraphGetDataLineColor(graph, 2, 1, &color), -2);
    EXPECT_EQ(GraphSetDataLineColor(graph, 1, 8, 1), -1);
}

TEST_F(SeriesFunctionsTest, NamesTotalsAndDeletions) {
    MakeTyped(graphTypeColumn);
    AddSeries(u"north", {1, 2.5, 3});
    AddSeries(u"south", {4});
    // 1 + 2.5 + 3 makes 6.5, and the 4 of the second series brings the total of all to 10.5. A
    // missing series sums to 0 instead of reporting an error.
    EXPECT_DOUBLE_EQ(GraphGetSeriesTotal(graph, 1), 6.5);
    double all = 0;
    GraphGetAllSeriesTotal(graph, &all);
    EXPECT_DOUBLE_EQ(all, 10.5);
    EXPECT_DOUBLE_EQ(GraphGetSeriesTotal(graph, 3), 0);
    EXPECT_EQ(GraphSetSeriesNameText(graph, 1, nullptr), -1);
    EXPECT_EQ(GraphSetSeriesNameText(graph, 1, u"North region"), 0);
    EXPECT_EQ(std::u16string(GraphGetSeriesNameText(graph, 1)), u"North region");
    EXPECT_EQ(GraphRelabelSeries(graph, 2, u"S."), 0);
    EXPECT_EQ(std::u16string(GraphGetSeriesName(graph, 2)), u"S.");
    EXPECT_EQ(GraphGetSeriesName(graph, 3), nullptr);
    EXPECT_EQ(GraphDeleteData(graph, 1, 2), 0);
    EXPECT_EQ(GraphDataCount(graph, 1), 2);
    // Two points are left after the deletion, so position 5 is refused; counting the points of a
    // missing series answers -1 as well.
    EXPECT_EQ(GraphDeleteData(graph, 1, 5), -1);
    EXPECT_EQ(GraphDataCount(graph, 9), -1);
}

TEST_F(SeriesFunctionsTest, CategoriesByValueTextAndPosition) {
    MakeTyped(graphTypeColumn);
    AddSeries(u"s", {1, 2, 3});
    EXPECT_EQ(GraphCategoryCount(graph), 3);
    EXPECT_EQ(GraphFindCategoryText(graph, u"B"), 2);
    EXPECT_EQ(GraphFindCategoryText(graph, u"Z"), -1);
    EXPECT_EQ(GraphFindOrInsertCategoryText(graph, u"B"), 2);
    // A text that is not found is added at the end, after the three existing categories. The
    // earlier search for it answered -1 and added nothing.
    EXPECT_EQ(GraphFindOrInsertCategoryText(graph, u"Z"), 4);
    double number = 7;
    const GraphHostValue wrongType{&number, 0x0D00, 4};
    EXPECT_EQ(GraphFindCategory(graph, &wrongType), -2) << "a text axis takes no numbers";
    // Deleting a category takes its points from every series.
    EXPECT_EQ(GraphDeleteCategoryText(graph, u"A"), 0);
    // Four categories less the deleted one make three, but the series had no point for "Z" and so
    // goes from three points to two. "B" moves up to position 1.
    EXPECT_EQ(GraphCategoryCount(graph), 3);
    EXPECT_EQ(GraphDataCount(graph, 1), 2);
    EXPECT_EQ(std::u16string(GraphGetCategoryLabel(graph, 1)), u"B");
    EXPECT_EQ(GraphGetCategoryLabel(graph, 9), nullptr);
}

TEST_F(SeriesFunctionsTest, ADateCategoryLabelIsFormatted) {
    MakeTyped(graphTypeColumn);
    // The axis type is set while the chart has no categories yet, and before the first date goes
    // in; a text axis would refuse a value of another kind.
    ASSERT_EQ(GraphSetAxisDataType(graph, graphAxisIdCategory, graphKindDate), 0);
    shDateTime d{};
    // Years are counted from 1900, so 2024 is stored as 124.
    d.year = 2024 - 1900;
    d.month = 3;
    d.day = 9;
    const GraphHostValue date{&d, 0x0D00, 12};
    ASSERT_EQ(GraphInsertCategory(graph, 0, &date), 1);
    const char16_t* label = GraphGetCategoryLabel(graph, 1);
    ASSERT_NE(label, nullptr);
    const std::u16string text(label);
    // Only the year is looked for, so the test does not depend on the order or separators of the
    // date format.
    EXPECT_NE(text.find(u"2024"), std::u16string::npos) << std::string(text.begin(), text.end());
    EXPECT_EQ(GraphFindCategory(graph, &date), 1);
}

TEST_F(SeriesFunctionsTest, AxisSettingsByKeywordAndWhichOnesRedraw) {
    MakeTyped(graphTypeColumn);
    AddSeries(u"s", {1, 2});
    // Among these settings displayeverynlabels is the one that stores its value without marking
    // the chart for drawing.
    struct Case {
        const char16_t* keyword;
        int32_t value;
        bool redraws;
    } cases[] = {
        {u"displayeverynlabels", 2, false}, {u"majordivisions", 4, true}, {u"droplines", 1, true},
        {u"majorgridline", 3, true},        {u"scaletype", 1, true},      {u"shadebackedge", 0, true},
    };
    for (const Case& c : cases) {
        const int setting = GraphAxisSettingOfKeyword(c.keyword);
        ASSERT_GE(setting, 0) << std::string(c.keyword, c.keyword + 5);
        // Cleared for each row; otherwise the flag left by the row before would count for this
        // one.
        Clean();
        EXPECT_EQ(GraphSetAxisSetting(graph, graphAxisIdValue, GraphAxisSetting(setting), c.value), 0);
        EXPECT_EQ(graph->dirty != 0, c.redraws);
        EXPECT_EQ(GraphGetAxisSetting(graph, graphAxisIdValue, GraphAxisSetting(setting)), c.value);
    }
    EXPECT_EQ(GraphAxisSettingOfKeyword(u"MajorDivisions"), -1) << "keywords are exact";
    // The ids 3 and -1 lie on either side of the three axes, and both the setter and the getter
    // refuse them with -1.
    EXPECT_EQ(GraphSetAxisSetting(graph, 3, GraphAxisSetting::frame, 1), -1);
    EXPECT_EQ(GraphGetAxisSetting(graph, -1, GraphAxisSetting::frame), -1);
    // A manual scale through the number setters.
    EXPECT_EQ(GraphSetAxisRange(graph, graphAxisIdValue, 0, 50), 0);
    EXPECT_DOUBLE_EQ(GraphGetAxisMaximum(graph, graphAxisIdValue), 50);
    // A range needs a minimum below its maximum; equal ends would give a scale of no length and
    // are refused.
    EXPECT_EQ(GraphSetAxisRange(graph, graphAxisIdValue, 5, 5), -1);
}

}  // namespace

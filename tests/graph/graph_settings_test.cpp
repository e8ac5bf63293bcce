// The settings a graph object hands to its chart: the code mappings, the
// order of the setters, the axis data types, the numeric bounds, the pie
// label style and the font heights.
#include <gtest/gtest.h>

#include <string>

#include "graph/graph_recorder.h"
#include "graph/graph_settings.h"
#include "objects/graph.h"
#include "objects/objects_fixture.h"

namespace {

// Checks how report settings become chart calls, without drawing a chart. A table drives the code
// mappings one value at a time. The other tests compile a one-object report from an attribute
// string, apply it to a recording chart and compare the calls, which are kept as plain text of a
// name and its arguments. Axis numbers in those calls are 0 for series, 1 for category and 2 for
// value. Since the comparison is by text, a change in a call's wording or order shows up here as a
// failure.
struct MapCase {
    int (*map)(int32_t);
    const char* name;
    int32_t code;
    int expected;
};

// Each group holds the valid codes and, for most maps, codes just outside them, which must fall
// back and not be passed on: graph type 18 and -1 give 1, legend 5 gives 4, tic 5 gives 2. Watch
// the irregular rows: graph types 2 to 14 map to one less, but 0 and 1 give 1 and 0, 15 and 16
// stay as they are, and 17 gives 14. Line style 0 gives 5 while the others shift down by one.
const MapCase kMappings[] = {
    {MapGraphType, "graphtype", 0, 1},   {MapGraphType, "graphtype", 1, 0},   {MapGraphType, "graphtype", 2, 1},
    {MapGraphType, "graphtype", 3, 2},   {MapGraphType, "graphtype", 4, 3},   {MapGraphType, "graphtype", 5, 4},
    {MapGraphType, "graphtype", 6, 5},   {MapGraphType, "graphtype", 7, 6},   {MapGraphType, "graphtype", 8, 7},
    {MapGraphType, "graphtype", 9, 8},   {MapGraphType, "graphtype", 10, 9},  {MapGraphType, "graphtype", 11, 10},
    {MapGraphType, "graphtype", 12, 11}, {MapGraphType, "graphtype", 13, 12}, {MapGraphType, "graphtype", 14, 13},
    {MapGraphType, "graphtype", 15, 15}, {MapGraphType, "graphtype", 16, 16}, {MapGraphType, "graphtype", 17, 14},
    {MapGraphType, "graphtype", 18, 1},  {MapGraphType, "graphtype", -1, 1},
    {MapLegendLocation, "legend", 0, 0}, {MapLegendLocation, "legend", 1, 1}, {MapLegendLocation, "legend", 2, 2},
    {MapLegendLocation, "legend", 3, 3}, {MapLegendLocation, "legend", 4, 4}, {MapLegendLocation, "legend", 5, 4},
    {MapLegendLocation, "legend", -1, 4},
    {MapGraphSort, "sort", 0, 0},        {MapGraphSort, "sort", 1, 1},        {MapGraphSort, "sort", 2, 2},
    {MapGraphSort, "sort", 3, 0},        {MapGraphSort, "sort", -1, 0},
    {MapLineStyle, "line", 0, 5},        {MapLineStyle, "line", 1, 0},        {MapLineStyle, "line", 2, 1},
    {MapLineStyle, "line", 3, 2},        {MapLineStyle, "line", 4, 3},        {MapLineStyle, "line", 5, 4},
    {MapLineStyle, "line", 6, 0},        {MapLineStyle, "line", -1, 0},
    {MapTicStyle, "tic", 0, 2},          {MapTicStyle, "tic", 1, 0},          {MapTicStyle, "tic", 2, 1},
    {MapTicStyle, "tic", 3, 2},          {MapTicStyle, "tic", 4, 3},          {MapTicStyle, "tic", 5, 2},
    {MapScaleType, "scaletype", 0, 0},   {MapScaleType, "scaletype", 1, 0},   {MapScaleType, "scaletype", 2, 1},
    {MapScaleType, "scaletype", 3, 2},   {MapScaleType, "scaletype", 4, 0},
    {MapScaleValue, "scalevalue", 0, 0}, {MapScaleValue, "scalevalue", 1, 0}, {MapScaleValue, "scalevalue", 2, 1},
    {MapScaleValue, "scalevalue", 3, 2}, {MapScaleValue, "scalevalue", 4, 3}, {MapScaleValue, "scalevalue", 5, 0},
    {MapRoundToUnit, "roundtounit", 0, 0}, {MapRoundToUnit, "roundtounit", 7, 7},
    {MapRoundToUnit, "roundtounit", 3, 3}, {MapRoundToUnit, "roundtounit", 8, 0},
    {MapRoundToUnit, "roundtounit", -1, 0},
    {MapTextAlignment, "alignment", 0, 0}, {MapTextAlignment, "alignment", 1, 2},
    {MapTextAlignment, "alignment", 2, 1}, {MapTextAlignment, "alignment", 3, 0},
    {MapAxisDataType, "datatype", 0, 1}, {MapAxisDataType, "datatype", 3, 1}, {MapAxisDataType, "datatype", 1, 2},
    {MapAxisDataType, "datatype", 9, 2}, {MapAxisDataType, "datatype", 6, 3}, {MapAxisDataType, "datatype", 5, 5},
    {MapAxisDataType, "datatype", 7, 0}, {MapAxisDataType, "datatype", 8, 0},
};

TEST(GraphSettings, CodeMappingTable) {
    for (const MapCase& c : kMappings) {
        // The map's name and the code are printed on a failure, since the loop goes on and several
        // rows may fail in one run.
        EXPECT_EQ(c.map(c.code), c.expected) << c.name << " " << c.code;
    }
}

// The calls a compiled graph's settings make on a new recording chart.
std::vector<std::string> Settings(const char* attributes) {
    // Band, position and size are fixed so that a test states only the attributes it is about. The
    // attribute text goes in as written, so its quotes must be balanced.
    std::string element = std::string("graph(band=detail x=\"0\" y=\"0\" height=\"10\" width=\"10\" ") + attributes +
                          ")";
    Compiled report(ObjectsReport(element.c_str()));
    EXPECT_TRUE(report.ok()) << report.Error();
    // A report that does not compile has no usable instance to read; the failure is already
    // recorded, and the caller gets an empty list.
    if (!report.ok()) return {};
    RecordingGraph graph(10, 10);
    // The cast holds because the graph is the only object put into the detail band, so the first
    // one there must be it.
    ApplyChartSettings(report.instance, static_cast<GraphDefinition*>(report.instance->detailBand->firstGob), &graph,
                       nullptr);
    return graph.calls;
}

std::string Matching(const std::vector<std::string>& calls, const std::string& prefix) {
    std::string out;
    for (const std::string& c : calls) {
        // A plain text prefix, so "SetAxis" takes in SetAxisLabel and SetAxisFrame too. Add the
        // axis or text number to narrow it. Hits are joined by line breaks with none at the end,
        // and no hit gives an empty string, which the tests use to show that a call was not made.
        if (c.compare(0, prefix.size(), prefix) == 0) out += (out.empty() ? "" : "\n") + c;
    }
    return out;
}

TEST(GraphSettings, GlobalSettingsInOrder) {
    // Several values lie outside their range on purpose: graph type 18 and legend 5 have no
    // mapping of their own, and the depth does not fit 16 bits.
    std::vector<std::string> calls = Settings(
        "graphtype=\"18\" color=\"255\" backcolor=\"536870912\" shadecolor=\"1073741824\" perspective=\"4\" "
        "rotation=\"-30\" depth=\"70000\" spacing=\"120\" title=\"Sales\" plotnulldata=\"1\" legend=\"5\"");
    // Only the first 11 calls are compared for exact order. The min keeps the copy inside the list
    // if fewer were made, so that shows as a mismatch.
    std::vector<std::string> head(calls.begin(), calls.begin() + std::min<size_t>(calls.size(), 11));
    // The type comes before the colours and the 3-D settings. The depth keeps its low 16 bits:
    // 70000 - 65536 = 4464.
    EXPECT_EQ(head, (std::vector<std::string>{
                        "SetType 1", "SetHostOption 0", "SetColor 255",
                        "SetBackColor 536870912",  // transparent passes unresolved
                        "SetShadeColor 16777215",  // the window colour
                        "SetPerspective 4", "SetRotation -30",
                        "SetDepth 4464",  // 16 bits
                        "SetSpacing 120", "SetTitle Sales", "SetPlotNullData 1"}));
    EXPECT_EQ(Matching(calls, "SetLegendLocation"), "SetLegendLocation 4");
    // Without lists neither the category nor the value axis is set; the
    // series axis, which the chart has all the same (and 3D charts draw),
    // gets its title (none given: none) and its texts 5 and 2; then texts
    // 1, 8 and 9.
    EXPECT_EQ(Matching(calls, "SetAxis"), "SetAxisLabel 0 ");
    EXPECT_EQ(Matching(calls, "SetTextAttributes").size() > 0, true);
    // The first 19 characters are the call's name, a space and a one-digit text number, so the
    // order of the texts is compared without their attributes.
    std::vector<std::string> texts;
    for (const std::string& c : calls)
        if (c.rfind("SetTextAttributes", 0) == 0) texts.push_back(c.substr(0, 19));
    EXPECT_EQ(texts, (std::vector<std::string>{"SetTextAttributes 5", "SetTextAttributes 2", "SetTextAttributes 1",
                                               "SetTextAttributes 8", "SetTextAttributes 9"}));
    // Missing values: bar chart, the chart's own colours, no 3-D settings,
    // no legend, no null data, chart texts without a background.
    std::vector<std::string> bare = Settings("");
    EXPECT_EQ(bare[0], "SetType 1");
    // Joining the three results checks in one step that none of the colour setters was called.
    EXPECT_EQ(Matching(bare, "SetColor") + Matching(bare, "SetBackColor") + Matching(bare, "SetShadeColor"), "");
    // The same value as the transparent background passed in the first half of this test.
    EXPECT_NE(Matching(bare, "SetTextAttributes 1").find(" back=536870912 "), std::string::npos);
    EXPECT_EQ(Matching(bare, "SetPerspective"), "");
    EXPECT_EQ(Matching(bare, "SetLegendLocation"), "");
    // Unlike the legend and the perspective, this one is sent even when the attribute is missing,
    // with 0.
    EXPECT_EQ(Matching(bare, "SetPlotNullData"), "SetPlotNullData 0");
}

TEST(GraphSettings, AxisDataTypesValuesAndBounds) {
    std::vector<std::string> calls = Settings(
        "series=\"id > 2\" category=\"hired\" values=\"salary\" values.maximumvalue=\"100\" "
        "category.frame=\"0\" category.majortic=\"4\" category.scaletype=\"2\" category.roundto=\"salary\" "
        "category.displayeverynlabels=\"3\" category.label=\"When\" category.sort=\"2\" series.sort=\"7\"");
    // The axis types follow from the compiled expressions, not from an attribute: a comparison is
    // boolean and gives 1, a datetime column gives 3 and a decimal one gives 2.
    EXPECT_EQ(Matching(calls, "SetSeriesDataType"), "SetSeriesDataType 1");      // boolean
    EXPECT_EQ(Matching(calls, "SetCategoryDataType"), "SetCategoryDataType 3");  // datetime
    EXPECT_EQ(Matching(calls, "SetValueDataType"), "SetValueDataType 2");        // decimal
    // Only a maximum is given, so it goes out alone, and neither a minimum nor a range may appear.
    EXPECT_EQ(Matching(calls, "SetAxisMaximum"), "SetAxisMaximum 2 100");
    EXPECT_EQ(Matching(calls, "SetAxisMinimum"), "");
    EXPECT_EQ(Matching(calls, "SetAxisRange"), "");
    // The category axis in block order, the label-every setting last, then
    // its texts and its sort.
    std::vector<std::string> category;
    for (const std::string& c : calls) {
        // The number 1 between spaces picks the category axis: "SetAxisMaximum 2 100" does not
        // match. A label with a lone 1 in it would match as well, so keep such text out of this
        // test.
        if (c.find(" 1 ") != std::string::npos && c.rfind("SetAxis", 0) == 0) category.push_back(c);
    }
    // The codes arrive mapped: frame 0 as 5, major tic 4 as 3 and scale type 2 as 1. Rounding is
    // given as a column and comes out as 0.
    EXPECT_EQ(category, (std::vector<std::string>{"SetAxisFrame 1 5", "SetAxisLabel 1 When", "SetAxisMajorTic 1 3",
                                                  "SetAxisRoundTo 1 0", "SetAxisScaleType 1 1",
                                                  "SetAxisLabelEvery 1 3"}));
    EXPECT_EQ(Matching(calls, "SetCategorySort"), "SetCategorySort 2");
    // Sort code 7 is not known and falls back to 0.
    EXPECT_EQ(Matching(calls, "SetSeriesSort"), "SetSeriesSort 0");

    // Both bounds, the minimum null (no rows): the range with 0.
    std::vector<std::string> both = Settings(
        "category=\"name\" values=\"salary\" values.maximumvalue=\"100\" values.minimumvalue=\"salary\"");
    // With both bounds there is one range call in place of two single ones, so the chart gets them
    // together.
    EXPECT_EQ(Matching(both, "SetAxisRange"), "SetAxisRange 2 0 100");
    EXPECT_EQ(Matching(both, "SetAxisMaximum"), "");
}

TEST(GraphSettings, PieLabelsStyledByThePieOrTheLegendRecord) {
    std::vector<std::string> plain =
        Settings("graphtype=\"13\" legend.dispattr.textcolor=\"255\" pie.dispattr.font.weight=\"700\"");
    // Cuts off the name, the text number and the space after it, 20 characters in all, so that the
    // attributes of texts 8 and 9 can be compared directly.
    std::string legend = Matching(plain, "SetTextAttributes 8").substr(20);
    // The pie's record sets just a font weight here, and that does not count as styling: text 9
    // gets the legend's attributes, colour 255 included.
    EXPECT_EQ(Matching(plain, "SetTextAttributes 9").substr(20), legend);
    // A text colour does count, and graph type 17, which maps to 14, is treated as a pie like 13.
    std::vector<std::string> styled = Settings("graphtype=\"17\" pie.dispattr.textcolor=\"65280\"");
    EXPECT_NE(Matching(styled, "SetTextAttributes 9").find("color=65280"), std::string::npos);
    // A bar chart uses the legend record even with a styled pie record.
    std::vector<std::string> bar = Settings("graphtype=\"2\" pie.dispattr.textcolor=\"65280\"");
    EXPECT_EQ(Matching(bar, "SetTextAttributes 9").find("color=65280"), std::string::npos);
}

TEST(GraphSettings, FontHeights) {
    Compiled report(ObjectsReport(
        "graph(band=detail x=\"0\" y=\"0\" height=\"10\" width=\"10\" title.dispattr.font.height=\"-10\" "
        "pie.dispattr.font.height=\"-20\")"));
    ASSERT_TRUE(report.ok()) << report.Error();
    // One instance serves all the cases, so each zoom or flag set below stays in force until it is
    // changed again.
    LXInstance* in = report.instance;
    EXPECT_EQ(GraphFontHeight(in, -10, nullptr), -13);
    in->zoom = 150;
    EXPECT_EQ(GraphFontHeight(in, -10, nullptr), -19);  // -13 * 150 / 100 towards zero
    in->SetFlag2(lxFlag2PrintPreview, true);
    in->previewZoom = 50;
    // Both zooms apply, one after the other: -19 * 50 / 100 is -9.5, cut to -9. The preview zoom
    // alone would have given -6.
    EXPECT_EQ(GraphFontHeight(in, -10, nullptr), -9);
    in->SetFlag2(lxFlag2PrintPreview, false);
    // A zoom of 0 means no scaling; taken as a factor it would turn the height into 0.
    in->zoom = 0;
    EXPECT_EQ(GraphFontHeight(in, 16, nullptr), 16);  // report units: pixels here (units=1)
    RecordingGraph graph(10, 10);
    ApplyFontHeights(in, static_cast<GraphDefinition*>(in->detailBand->firstGob), &graph, nullptr);
    // All nine texts get a call, in number order, with 0 where no height was given. Zoom is still
    // 0 here, so -10 gives -13 as at the start. The pie's -20 gives -27 and not twice -13, because
    // rounding comes after the conversion.
    EXPECT_EQ(graph.CallsStartingWith("SetTextFontHeight"),
              "SetTextFontHeight 1 -13\nSetTextFontHeight 2 0\nSetTextFontHeight 3 0\nSetTextFontHeight 4 0\n"
              "SetTextFontHeight 5 0\nSetTextFontHeight 6 0\nSetTextFontHeight 7 0\nSetTextFontHeight 8 0\n"
              "SetTextFontHeight 9 -27");
}

}  // namespace

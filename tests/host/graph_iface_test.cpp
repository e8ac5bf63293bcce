// The graph interfaces: the stand-alone chart object over a fake engine
// (properties, value records, attribute rules, repaint, lifetime) and the
// report graph interface over the graph objects of a report.
#include <functional>
#include <string>
#include <vector>

#include "iface_fixture.h"

#include "definition/band_definition.h"
#include "fake_chart.h"
#include "graph/graph_recorder.h"
#include "graph/graph_engine.h"
#include "host/graph_values.h"
#include "objects/graph.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi_config.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

namespace {

// Drives the slots of the two graph interfaces and checks the return value, the number stored
// through the out pointer, the state of the chart and whether a window was asked to repaint.
// ChartTest puts a FakeChart behind a stand-alone chart object, and ReportGraphTest has one built
// for a graph object of a report. The factory is global, so it must be set before a chart is made
// and put back to nullptr afterwards. Out variables often start at an unlikely value such as 42,
// which tells "stored nothing" from "stored a result".
std::string U8(const char16_t* text) {
    return text == nullptr ? "(null)" : text16::ToUtf8(text);
}

// GetUpdateRect leaves the update region as it is, so asking does not use up the pending repaint.
bool Invalidated(HWND window) {
    RECT rect{};
    return GetUpdateRect(window, &rect, FALSE) != 0;
}
// A null rectangle validates the whole client area. Call this before the step under test, or an
// earlier repaint request would be taken for a new one.
void Validate(HWND window) {
    ValidateRect(window, nullptr);
}

TEST(GraphFactories, AChartThatServesNoHostGivesNoStandAloneChart) {
    SetGraphFactory(MakeRecordingGraph);
    // Starts as a non-null pointer, so the null checked below must have been written by the
    // failing call.
    lvGraphFunctions* chart = reinterpret_cast<lvGraphFunctions*>(1);
    EXPECT_EQ(CreateGraphFunctions(&chart), 0);
    EXPECT_EQ(chart, nullptr);
    EXPECT_EQ(CreateGraphFunctions(nullptr), 0);
    // The report interface is created even with this factory in place, because it takes its charts
    // from the report's graph objects later.
    lvReportGraphFunctions* report = nullptr;
    EXPECT_EQ(LX_CreateGraphFunctions(&report), 1);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->slots->Release(report), 1);
    EXPECT_EQ(LX_CreateGraphFunctions(nullptr), 0);
    // The factory outlives the test, so leaving it set would give later tests the wrong kind of
    // chart.
    SetGraphFactory(nullptr);
}

// The engine's own chart behind the stand-alone interface: data in through
// the slots, columns out through the paint slot and through the chart
// window the host attaches.
TEST(GraphFactories, TheEngineChartDrawsWhatTheHostHandsIt) {
    // No factory is set here, so this test depends on the others having put nullptr back.
    lvGraphFunctions* chart = nullptr;
    ASSERT_EQ(CreateGraphFunctions(&chart), 1);
    const lvGraphFunctionsSlots& s = *chart->slots;
    int32_t out = 0;
    // The return value says that the call went through; the series number comes back through out.
    ASSERT_EQ(s.AddSeries(chart, u"North", &out), 1);
    EXPECT_EQ(out, 1);
    // The value first, then its category.
    ASSERT_EQ(s.AddDataNumberString(chart, 1, 40.0, u"Q1", &out), 1);
    ASSERT_EQ(s.AddDataNumberString(chart, 1, 80.0, u"Q2", &out), 1);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(s.SetTitle(chart, u"Sales"), 1);
    // The same size as the window created below, so that the two pixel counts can be compared.
    HDC dc = lvCreateRecordingDC(200, 150, true);
    EXPECT_EQ(s.Paint(chart, dc, 0, 0, 200, 150), 0);
    // Counts pure red pixels. The check asks for more than 100 instead of an exact number, because
    // the exact area depends on the chart's layout.
    int red = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) red += GetPixel(dc, x, y) == RGB(255, 0, 0);
    EXPECT_GT(red, 100) << "the series' columns in the first palette colour";
    DeleteDC(dc);
    // The chart window class paints the attached chart.
    EXPECT_EQ(s.IsGraphClassRegistered(chart), 1);
    HWND window = CreateWindowExW(0, u"QVGraph", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(s.AttachWindow(chart, window, nullptr), 1);
    // Paints at once instead of waiting for the message loop, so the pixels are there when they
    // are read.
    UpdateWindow(window);
    int shown = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) shown += lvWindowPixel(window, x, y) == RGB(255, 0, 0);
    EXPECT_EQ(shown, red) << "the same columns in the window";
    // The window goes first, because it still refers to the attached chart and must not paint it
    // after the release.
    DestroyWindow(window);
    EXPECT_EQ(s.Release(chart), 1);
}

// Holds a stand-alone chart object attached to the fixture's window, with direct access to the
// fake behind it.
class ChartTest : public IfaceTest {
protected:
    void SetUp() override {
        IfaceTest::SetUp();
        // Must come before CreateGraphFunctions, which makes its chart with the factory set at
        // that moment.
        SetGraphFactory(MakeFakeChart);
        ASSERT_EQ(CreateGraphFunctions(&chart), 1);
        ASSERT_NE(chart, nullptr);
        ShowWindow(window, SW_SHOW);  // hidden windows take no repaints
        ASSERT_EQ(S().AttachWindow(chart, window, nullptr), 1);
        // AttachWindow leaves the chart's Graph pointer in the window's first long, and that is
        // how the test gets at the fake. The cast down holds only because MakeFakeChart made the
        // chart.
        fake = static_cast<FakeChart*>(reinterpret_cast<Graph*>(GetWindowLongPtrW(window, 0)));
        // Showing and attaching can leave a repaint pending, which would spoil the first check of
        // a test.
        Validate(window);
    }
    // The release destroys the chart, which leaves the window's long pointing at nothing valid. It
    // is set to the report before the base class takes the window down. The null test covers a
    // SetUp that failed before there was a chart.
    void TearDown() override {
        if (chart != nullptr) S().Release(chart);
        SetGraphFactory(nullptr);
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(report));
        IfaceTest::TearDown();
    }
    const lvGraphFunctionsSlots& S() const { return *chart->slots; }
    FakeServices& G() { return fake->services; }
    // Two series "a" and "b", "a" with two points.
    void Fill() {
        int32_t out = 0;
        S().AddSeries(chart, u"a", &out);
        S().AddSeries(chart, u"b", &out);
        // The first number is the value and the second its category, and they reach the fake in
        // reverse: the points hold the numbers {1.5, 10.0} and {2.5, 20.0}. Tests that read values
        // back build on this.
        S().AddDataNumberNumber(chart, 1, 10.0, 1.5, &out);
        S().AddDataNumberNumber(chart, 1, 20.0, 2.5, &out);
        Validate(window);
    }

    lvGraphFunctions* chart = nullptr;
    // Owned by the chart object, so it is invalid once chart is released.
    FakeChart* fake = nullptr;
};

// One property round trip. The calls are wrapped in functions because the slots differ in their
// parameter and return types, and value is what the getter must answer after the setter ran.
struct PropertyCase {
    const char* name;
    std::function<int32_t(lvGraphFunctions*, const lvGraphFunctionsSlots&)> set;
    std::function<int32_t(lvGraphFunctions*, const lvGraphFunctionsSlots&)> get;
    int32_t value;
};

// The setters in the table answer 1 and ask for a repaint; the getter must then give the same
// value back.
TEST_F(ChartTest, PropertiesGoToTheChartAndSettersRepaint) {
    using C = lvGraphFunctions;
    using T = const lvGraphFunctionsSlots&;
    const PropertyCase cases[] = {
        {"type", [](C* c, T s) { return s.SetGraphType(c, 12); }, [](C* c, T s) { return s.GetGraphType(c); }, 12},
        {"color", [](C* c, T s) { return s.SetColor(c, 0xFF00FF); }, [](C* c, T s) { return s.GetColor(c); },
         0xFF00FF},
        {"shade", [](C* c, T s) { return s.SetShadeColor(c, 0x80); }, [](C* c, T s) { return s.GetShadeColor(c); },
         0x80},
        {"back", [](C* c, T s) { return s.SetBackColor(c, 0x123456); }, [](C* c, T s) { return s.GetBackColor(c); },
         0x123456},
        {"host option", [](C* c, T s) { return s.SetHostOption(c, 3); }, [](C* c, T s) { return s.GetHostOption(c); },
         3},
        {"overlap", [](C* c, T s) { return s.SetOverlap(c, 40); }, [](C* c, T s) { return s.GetOverlap(c); }, 40},
        {"spacing", [](C* c, T s) { return s.SetSpacing(c, 90); }, [](C* c, T s) { return s.GetSpacing(c); }, 90},
        {"elevation", [](C* c, T s) { return s.SetElevation(c, -20); }, [](C* c, T s) { return s.GetElevation(c); },
         -20},
        {"rotation", [](C* c, T s) { return s.SetRotation(c, 30); }, [](C* c, T s) { return s.GetRotation(c); }, 30},
        {"perspective", [](C* c, T s) { return s.SetPerspective(c, 2); },
         [](C* c, T s) { return s.GetPerspective(c); }, 2},
        {"depth", [](C* c, T s) { return s.SetDepth(c, 100); }, [](C* c, T s) { return s.GetDepth(c); }, 100},
        {"series sort", [](C* c, T s) { return s.SetSeriesSort(c, 2); }, [](C* c, T s) { return s.GetSeriesSort(c); },
         2},
        {"category sort", [](C* c, T s) { return s.SetCategorySort(c, 1); },
         [](C* c, T s) { return s.GetCategorySort(c); }, 1},
        {"legend", [](C* c, T s) { return s.SetLegendLocation(c, 4); },
         [](C* c, T s) { return s.GetLegendLocation(c); }, 4},
    };
    for (const PropertyCase& c : cases) {
        // Cleared for each case, so that the repaint of one setter cannot hide a missing one in
        // the next.
        Validate(window);
        EXPECT_EQ(c.set(chart, S()), 1) << c.name;
        EXPECT_TRUE(Invalidated(window)) << c.name;
        EXPECT_EQ(c.get(chart, S()), c.value) << c.name;
    }
    // Plot-null-data: the chart's answer, no repaint; the getter is 16-bit.
    Validate(window);
    // The 9 comes from the fake, where the setters above answer 1 of their own. The -1 also has to
    // survive the 16-bit getter with its sign.
    EXPECT_EQ(S().SetPlotNullData(chart, -1), 9);
    EXPECT_FALSE(Invalidated(window));
    EXPECT_EQ(S().GetPlotNullData(chart), -1);
    EXPECT_EQ(S().SetTitle(chart, u"Sales"), 1);
    const char16_t* title = nullptr;
    EXPECT_EQ(S().GetTitle(chart, &title), 1);
    EXPECT_EQ(U8(title), "Sales");
    EXPECT_EQ(S().IsGraphClassRegistered(chart), 1);  // registered at start-up
    EXPECT_EQ(S().Reserved38(chart), 1);
    // 7, 3 and 5 are the fake's fixed answers, so these slots pass on the chart's result. The null
    // device context does no harm because the fake's Paint does not touch it.
    EXPECT_EQ(S().LoadSampleData(chart), 7);
    EXPECT_EQ(S().Paint(chart, nullptr, 0, 0, 10, 10), 3);
    EXPECT_EQ(S().CopyToClipboard(chart), 5);
}

// The interface has a separate slot for each kind of text and axis, while the chart has one method
// with a selector. The table pairs each slot with the selector it must send.
TEST_F(ChartTest, TextAndAxisRecordsGoToTheirSelectors) {
    const struct {
        int32_t (*set)(lvGraphFunctions*, const void*);
        int32_t (*get)(lvGraphFunctions*, void*);
        int selector;
        bool text;
    } cases[] = {
        {S().SetTitleTextAttributes, S().GetTitleTextAttributes, 1, true},
        {S().SetLegendTextAttributes, S().GetLegendTextAttributes, 8, true},
        {S().SetPieLabelTextAttributes, S().GetPieLabelTextAttributes, 9, true},
        {S().SetSeriesAxisAttributes, S().GetSeriesAxisAttributes, 0, false},
        {S().SetCategoryAxisAttributes, S().GetCategoryAxisAttributes, 1, false},
        {S().SetValueAxisAttributes, S().GetValueAxisAttributes, 2, false},
    };
    for (const auto& c : cases) {
        // A different record for each selector, so a mix-up shows. The legend case sends 48 with
        // selector 8, and the fake must then hold the pair (8, 48).
        int record = 40 + c.selector;
        EXPECT_EQ(c.set(chart, &record), 1);
        EXPECT_EQ(c.text ? G().lastText : G().lastAxis, std::make_pair(c.selector, 40 + c.selector));
        // The fake's getter writes the selector into the record, so back shows which one was asked
        // for. The getter slots pass on the chart's 0, while the setters answer 1.
        int back = -1;
        EXPECT_EQ(c.get(chart, &back), 0);
        EXPECT_EQ(back, c.selector);
    }
}

TEST_F(ChartTest, AttachingASecondWindowMovesTheRepaints) {
    HWND second =
        CreateWindowExW(0, u"lv_iface_holder", u"", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    // Starts non-null, so the null below must have been stored by the call.
    void* previous = reinterpret_cast<void*>(1);
    EXPECT_EQ(S().AttachWindow(chart, second, &previous), 1);
    EXPECT_EQ(previous, nullptr);
    EXPECT_EQ(reinterpret_cast<Graph*>(GetWindowLongPtrW(second, 0)), fake);
    EXPECT_EQ(reinterpret_cast<Graph*>(GetWindowLongPtrW(window, 0)), fake);  // the first keeps its long
    Validate(window);
    Validate(second);
    // Only the window attached last is repainted, although both still hold the chart's pointer in
    // their first long.
    S().SetGraphType(chart, 3);
    EXPECT_TRUE(Invalidated(second));
    EXPECT_FALSE(Invalidated(window));
    // A handle that is not a window is refused with 0.
    EXPECT_EQ(S().AttachWindow(chart, reinterpret_cast<HWND>(0x777), nullptr), 0);
    DestroyWindow(second);
    EXPECT_EQ(S().SetGraphType(chart, 4), 1);  // a destroyed window is not repainted
    int32_t series = 0, point = 0, element = 0;
    // The fake answers x as the series and y as the point, so 6 and 9 must come back in that
    // order, and the element is its fixed 4. The slot stores them as series, point, element, while
    // the chart's HitTest takes the element first.
    EXPECT_EQ(S().HitTestPoint(chart, &series, &point, &element, 6, 9), 0);
    EXPECT_EQ(series, 6);
    EXPECT_EQ(point, 9);
    EXPECT_EQ(element, 4);
}

TEST_F(ChartTest, ValueRecordsOfCategoriesAndData) {
    int32_t out = 0;
    EXPECT_EQ(S().AddCategoryString(chart, u"north", &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_TRUE(Invalidated(window));
    EXPECT_EQ(S().AddCategoryNumber(chart, 7.0, &out), 1);
    // Position 1 goes in front, so the order becomes first, north, n7. The number 7.0 turned into
    // "n7" in the fake's Label.
    EXPECT_EQ(S().InsertCategoryString(chart, u"first", 1, &out), 1);
    EXPECT_EQ(G().categories, (std::vector<std::u16string>{u"first", u"north", u"n7"}));
    Validate(window);
    EXPECT_EQ(S().FindCategoryString(chart, u"north", &out), 1);
    EXPECT_EQ(out, 2);
    EXPECT_FALSE(Invalidated(window));  // finding does not repaint
    // The call itself still answers 1; that there is no label "n3" is told only through out.
    EXPECT_EQ(S().FindCategoryNumber(chart, 3.0, &out), 1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(S().DeleteCategoryString(chart, u"north", &out), 1);
    EXPECT_EQ(out, 0);
    int32_t count = S().CategoryCount(chart);
    EXPECT_EQ(count, 2);
    const char16_t* label = nullptr;
    // After "north" is deleted the categories are first and n7, so n7 has moved from number 3 to
    // 2.
    EXPECT_EQ(S().GetCategoryLabel(chart, 2, &label), 1);
    EXPECT_EQ(U8(label), "n7");

    // A pair (1.0, 2.0) reaches the chart as the records (2.0, 1.0).
    S().AddSeries(chart, u"s", &out);
    EXPECT_EQ(S().AddDataNumberNumber(chart, 1, 1.0, 2.0, &out), 1);
    EXPECT_EQ(G().series[0].points[0].numbers, (std::vector<double>{2.0, 1.0}));
    EXPECT_EQ(G().series[0].points[0].records[0].flags, 0x0D00);
    // A string then a date: the date record first, with its type.
    char dt[12] = {};
    // This slot has no out pointer and returns the chart's answer directly: the new point count,
    // 2. Position 1 puts the point in front of the earlier one. Code 13 is what makes the record a
    // time.
    EXPECT_EQ(S().InsertDataStringDateTime(chart, 1, 1, u"x", dt, 13), 2);
    // This reference leads into the points vector. The AddDataDateTime below may move the points,
    // so it must not be used after that call.
    const FakePoint& inserted = G().series[0].points[0];
    ASSERT_EQ(inserted.records.size(), 2u);
    EXPECT_EQ(inserted.records[0].type, graphValueTime);
    // The pointer itself is compared: the date reaches the chart without being copied.
    EXPECT_EQ(inserted.records[0].value, dt);
    EXPECT_EQ(inserted.records[1].type, graphValueText);
    EXPECT_EQ(S().AddDataDateTime(chart, 1, dt, 99, &out), 1);
    EXPECT_EQ(G().series[0].points.back().records[0].type, graphValueDateTime);  // other codes: datetime
    // The slot answers 1 even though the chart refused, and the refusal shows only in out.
    EXPECT_EQ(S().AddDataNumber(chart, 9, 1.0, &out), 1);
    EXPECT_EQ(out, -1);  // no series 9
}

// Slots 120 and 121 change the data without asking for a repaint, while the others in the table do
// ask for one. A caller of those two has to repaint for itself.
TEST_F(ChartTest, SetDataRepaintsExceptForTwoSlots) {
    Fill();
    const struct {
        const char* slot;
        std::function<int32_t()> call;
        bool repaints;
    } cases[] = {
        {"120 number, string", [&] { return S().SetDataNumberString(chart, 1, 1, 5.0, u"t"); }, false},
        {"121 number, number", [&] { return S().SetDataNumberNumber(chart, 1, 1, 5.0, 6.0); }, false},
        {"126 number", [&] { return S().SetDataNumber(chart, 1, 1, 5.0); }, true},
        {"123 string, string", [&] { return S().SetDataStringString(chart, 1, 1, u"a", u"b"); }, true},
        {"109 insert number, number", [&] { return S().InsertDataNumberNumber(chart, 1, 0, 1.0, 2.0); }, true},
    };
    for (const auto& c : cases) {
        Validate(window);
        // At least 0, because the SetData slots answer 0 on success and the insert answers the new
        // point count, here 3.
        EXPECT_GE(c.call(), 0) << c.slot;
        EXPECT_EQ(Invalidated(window), c.repaints) << c.slot;
    }
    // A missing point comes straight back as the chart's -1, since this slot has no out pointer.
    EXPECT_EQ(S().SetDataNumber(chart, 1, 99, 5.0), -1);
}

// One attribute setter and the number it must store through out: 0 when the chart took the value,
// -1 when it was refused.
struct AttributeCase {
    const char* what;
    std::function<void(lvGraphFunctions*, const lvGraphFunctionsSlots&, int32_t*)> call;
    int32_t stored;
};

// Besides the ranges, this pins down that a refused value still asks for a repaint, as the check
// in the loop holds for the refused cases too.
TEST_F(ChartTest, AttributeSettersAndTheirRules) {
    Fill();
    using C = lvGraphFunctions;
    using T = const lvGraphFunctionsSlots&;
    // An explode of 250 passes while 501 and -1 are refused. Point 3 fails because Fill gives
    // series "a" two points, and "zz" because there is no such series.
    const AttributeCase cases[] = {
        {"explode 250", [](C* c, T s, int32_t* o) { s.SetDataPieExplode(c, 1, 1, 250, o); }, 0},
        {"explode 501 refused", [](C* c, T s, int32_t* o) { s.SetDataPieExplode(c, 1, 1, 501, o); }, -1},
        {"explode -1 refused", [](C* c, T s, int32_t* o) { s.SetDataPieExplode(c, 1, 1, -1, o); }, -1},
        {"symbol 77 refused", [](C* c, T s, int32_t* o) { s.SetDataSymbol(c, 1, 1, 77, o); }, -1},
        {"symbol 3", [](C* c, T s, int32_t* o) { s.SetDataSymbol(c, 1, 2, 3, o); }, 0},
        {"bad point", [](C* c, T s, int32_t* o) { s.SetDataColor(c, 1, 3, 0, 5, o); }, -1},
        {"series colour", [](C* c, T s, int32_t* o) { s.SetSeriesColor(c, u"b", 2, 0x10, o); }, 0},
        {"missing series", [](C* c, T s, int32_t* o) { s.SetSeriesColor(c, u"zz", 2, 0x10, o); }, -1},
        {"series symbol 77", [](C* c, T s, int32_t* o) { s.SetSeriesSymbol(c, u"a", 77, o); }, -1},
    };
    for (const AttributeCase& c : cases) {
        int32_t out = 42;
        Validate(window);
        c.call(chart, S(), &out);
        EXPECT_EQ(out, c.stored) << c.what;
        EXPECT_TRUE(Invalidated(window)) << c.what;
    }
    // The refused 501 and -1 went to the same point after the 250, so finding 250 here proves that
    // they never reached the chart.
    EXPECT_EQ(G().series[0].points[0].attributes.explode, 250);
    EXPECT_EQ(G().series[0].points[1].attributes.symbol, 3);
    // Series setters go by name: "b" is the second series, hence index 1, and kind 2 has its own
    // colour slot.
    EXPECT_EQ(G().series[1].attributes.colors[2], 0x10u);
}

// An ordinary style is packed with the width in the high byte: style 2 and width 3 give 3 * 256 +
// 2 = 0x0302. Styles 5, 88 and 99 are stored alone, so their width is dropped and reads back as 0.
TEST_F(ChartTest, LineStyleWordsKeepSpecialStylesAlone) {
    Fill();
    const struct {
        int32_t style, width;
        uint16_t word;
        int32_t readStyle, readWidth;
    } cases[] = {{2, 3, 0x0302, 2, 3}, {5, 7, 5, 5, 0}, {88, 4, 88, 88, 0}, {99, 1, 99, 99, 0}, {0, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        int32_t out = 0, style = -1, width = -1;
        S().SetDataLineStyleWidth(chart, 1, 1, c.style, c.width, &out);
        EXPECT_EQ(out, 0);
        EXPECT_EQ(G().series[0].points[0].attributes.line, c.word) << c.style;
        // On success the getter stores 1 through out, while the setter above stores 0. The two
        // must not be tested for the same number.
        EXPECT_EQ(S().GetDataLineStyleWidth(chart, 1, 1, &style, &width, &out), 1);
        EXPECT_EQ(out, 1);
        EXPECT_EQ(style, c.readStyle);
        EXPECT_EQ(width, c.readWidth);
        // The series setter must pack the word in the same way as the one for a point.
        S().SetSeriesLineStyleWidth(chart, u"b", c.style, c.width, &out);
        EXPECT_EQ(G().series[1].attributes.line, c.word);
    }
}

TEST_F(ChartTest, GettersOfPointsAndSeries) {
    Fill();
    int32_t out = 0, value = 0;
    uint32_t color = 0;
    S().SetDataColor(chart, 1, 2, 3, 0xABCDEF, &out);
    EXPECT_EQ(S().GetDataColor(chart, 1, 2, 3, &color, &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(color, 0xABCDEFu);
    // Series "a" has two points, so point 5 is missing. The return value stays 1, and only out
    // tells.
    EXPECT_EQ(S().GetDataColor(chart, 1, 5, 0, &color, &out), 1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(S().GetDataSymbol(chart, 1, 1, &value, &out), 1);
    EXPECT_EQ(value, 88);
    // Series getters leave out alone for a series that is not found.
    int16_t pattern = 0;
    out = 42;
    EXPECT_EQ(S().GetSeriesFillPattern(chart, u"zz", &pattern, &out), 1);
    EXPECT_EQ(out, 42);
    EXPECT_EQ(S().GetSeriesFillPattern(chart, u"a", &pattern, &out), 1);
    EXPECT_EQ(out, 1);
    // The overlay getter stores -1 first, then the chart's answer.
    int32_t flag = 5;
    // Unlike the pattern getter above, this one does touch out for an unknown series. On success
    // out holds the chart's 0, not 1.
    EXPECT_EQ(S().GetSeriesOverlay(chart, u"zz", &flag, &out), 1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(S().GetSeriesOverlay(chart, u"a", &flag, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(flag, 0);

    double number = 0;
    EXPECT_EQ(S().GetDataValue(chart, 1, 2, &number), 1);
    EXPECT_EQ(number, 20.0);  // the second record is the first value
    // Selector 0 reads the first number of the second point, its category 2.5.
    EXPECT_EQ(S().GetDataValueSelected(chart, 1, 2, 0, &number), 1);
    EXPECT_EQ(number, 2.5);
    // The fake answers selector 2 with the series number, hence 1.0. This slot returns -1 for a
    // value that was read, where GetDataValueSelected returns 1.
    EXPECT_EQ(S().GetDataValueSelected2(chart, 1, 2, 2, &number), -1);
    EXPECT_EQ(number, 1.0);
    EXPECT_EQ(S().GetDataLong(chart, 1, 1, &value), 1);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(S().GetDataLong(chart, 1, 9, &value), 1);  // -1 from the chart is non-zero
    EXPECT_EQ(S().GetDataLongSelected(chart, 1, 1, 1, &value), -1);
    // Starts with a non-null pointer, so the last check can show that the slot clears the record
    // even when the chart then finds no point.
    lvGraphValue record{reinterpret_cast<void*>(1), 0, 0};
    EXPECT_EQ(S().GetDataValueObject(chart, 1, 1, 0, &record), 0);
    EXPECT_EQ(record.type, graphValueDouble);
    EXPECT_EQ(S().GetDataValueObject(chart, 1, 9, 0, &record), -1);
    EXPECT_EQ(record.value, nullptr);  // cleared first

    EXPECT_EQ(S().GetDataPointCount(chart, u"a", &out), 1);
    EXPECT_EQ(out, 2);
    // An unknown series leaves out alone here as well, so a caller has to preset it to notice.
    out = 42;
    EXPECT_EQ(S().GetDataPointCount(chart, u"zz", &out), 1);
    EXPECT_EQ(out, 42);
    EXPECT_EQ(S().FindSeries(chart, u"b", &out), 1);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(S().SeriesCount(chart, &out), 1);
    EXPECT_EQ(out, 2);
    const char16_t* name = nullptr;
    EXPECT_EQ(S().GetSeriesName(chart, 2, &name), 1);
    EXPECT_EQ(U8(name), "b");
    // A number past the end still answers 1 but stores a null name.
    EXPECT_EQ(S().GetSeriesName(chart, 7, &name), 1);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(S().DeleteData(chart, 1, 5, &out), 1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(S().DeleteSeries(chart, u"b", &out), 1);
    EXPECT_EQ(out, 0);
}

TEST_F(ChartTest, OverlayIsRefusedQuietlyForLinePieAndScatter) {
    Fill();
    // Type 6 takes the overlay and comes last, because its 1 stays in the fake's series and could
    // show up in the flag read for the other types.
    for (int type : {11, 12, 13, 6}) {
        S().SetGraphType(chart, type);
        int32_t out = 42, flag = 5;
        S().SetSeriesOverlay(chart, u"a", 1, &out);
        S().GetSeriesOverlay(chart, u"a", &flag, &out);
        EXPECT_EQ(flag, type == 6 ? 1 : 0) << type;
    }
    int32_t out = 42;
    S().SetGraphType(chart, 12);
    S().SetSeriesOverlay(chart, u"a", 1, &out);
    // The refusal is quiet: out gets 1, so the caller can notice it only by reading the overlay
    // back.
    EXPECT_EQ(out, 1);
}

TEST_F(ChartTest, ResetImportAndSave) {
    Fill();
    int32_t out = 42;
    // The fake accepts selectors 0 to 3, so 9 is refused and the series must still be there.
    EXPECT_EQ(S().Reset(chart, 9, &out), 1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(G().series.size(), 2u);
    EXPECT_EQ(S().ResetDataStyle(chart, 1, 1, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(S().Reset(chart, 0, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(G().series.empty());

    // Each import slot adds its own source bit to the caller's kind: 8 for a file (0x10 becomes
    // 0x18), 1 for the clipboard (0 becomes 1) and 2 for a string (4 becomes 6).
    EXPECT_EQ(S().ImportFile(chart, 0x10, u"data.txt", 1, 2, 3), 11);
    EXPECT_EQ(U8(G().import.source), "data.txt");
    EXPECT_EQ(G().import.kind, 0x18);
    EXPECT_EQ(G().import.last, 3);
    EXPECT_EQ(G().import.reserved1, -1);
    EXPECT_EQ(S().ImportClipboard(chart, 0, 1, 2, 3), 11);
    EXPECT_EQ(G().import.source, nullptr);
    EXPECT_EQ(G().import.kind, 1);
    EXPECT_EQ(S().ImportString(chart, 4, u"a\tb", 0, 0, 0), 11);
    EXPECT_EQ(G().import.kind, 6);

    // The flag does not reach the chart as 0 or 1: with headers it arrives as 0x8003 and without
    // as 3.
    EXPECT_EQ(S().SaveAs(chart, u"chart.csv", 3, 1, 2, &out), 1);
    EXPECT_EQ(G().saved.format, 3);
    EXPECT_EQ(G().saved.withHeaders, 0x8003);
    EXPECT_EQ(S().SaveAs(chart, u"chart.csv", 3, 0, 2, &out), 1);
    EXPECT_EQ(G().saved.withHeaders, 3);
}

TEST_F(ChartTest, TextBlocksAndLifetime) {
    char16_t* block = nullptr;
    EXPECT_EQ(S().AllocText(chart, u"hello", &block), 1);
    EXPECT_EQ(U8(block), "hello");
    EXPECT_EQ(S().FreeBlock(chart, block), 1);
    EXPECT_EQ(S().FreeBlock(chart, foreignBytes), 1);  // not one of ours: ignored
    EXPECT_EQ(S().FreeBlock(chart, nullptr), 1);

    // Release destroys the chart with the object (and its pool).
    int alive = FakeChart::Alive();
    lvGraphFunctions* second = nullptr;
    ASSERT_EQ(CreateGraphFunctions(&second), 1);
    EXPECT_EQ(FakeChart::Alive(), alive + 1);
    EXPECT_EQ(second->slots->Release(second), 1);
    EXPECT_EQ(FakeChart::Alive(), alive);
    EXPECT_EQ(S().Release(nullptr), 1);
    // Goes through the first chart's slot table, since the released object's own table must not be
    // read any more. The interface has to recognise the stale pointer and answer 0.
    EXPECT_EQ(S().SetGraphType(second, 1), 0);  // a released object is not used
    EXPECT_EQ(S().GetGraphType(reinterpret_cast<lvGraphFunctions*>(foreignBytes)), 0);
}

// The report graph interface over a report with one graph object.
class ReportGraphTest : public IfaceTest {
protected:
    // Calls ReportTest's SetUp directly and so passes over IfaceTest's; TearDown does the same.
    // The test makes its own report and window below.
    void SetUp() override {
        ReportTest::SetUp();
        SetGraphFactory(MakeFakeChart);
        // The summary band holds the graph, and the header holds the text object "label", which
        // serves as a name that exists but is no graph.
        Open(u"", u"graph(band=summary name=Chart x=\"0\" y=\"0\" height=\"100\" width=\"100\" category=\"name\" "
                  u"values=\"sum(amount for graph)\")\n"
                  u"text(band=header name=label text=\"x\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n");
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        // Room for one 64-bit pointer in the window's extra bytes.
        wc.cbWndExtra = 8;
        wc.lpszClassName = u"lv_graph_report";
        // The result is not checked: from the second test on the class already exists, the call
        // fails, and the window is still created from it.
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"lv_graph_report", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_EQ(LX_CreateGraphFunctions(&graphs), 1);
    }
    void TearDown() override {
        graphs->slots->Release(graphs);
        // The report must let go of the window before it is destroyed, as the base TearDown still
        // works with the report.
        if (report != nullptr) report->window = nullptr;
        DestroyWindow(window);
        ReportTest::TearDown();
        SetGraphFactory(nullptr);
    }
    // Builds the chart of the graph object as painting would.
    FakeServices* Build() {
        // The cast relies on the graph being the first object of the summary band in the syntax
        // opened above.
        auto* record = static_cast<GraphDefinition*>(report->summaryBand->firstGob);
        // The gob ends with this method, but the chart stays: the tests go on using the returned
        // services, and the slots reach the same chart by name.
        LXGraphGob gob(report, record);
        auto* chart = static_cast<FakeChart*>(gob.BuildGraphData(100, 100, nullptr));
        return chart != nullptr ? &chart->services : nullptr;
    }
    const lvReportGraphFunctionsSlots& S() const { return *graphs->slots; }
    lvReportGraphFunctions* graphs = nullptr;
};

TEST_F(ReportGraphTest, WithoutAReportOrAChart) {
    int32_t out = 42;
    // A name that is no graph object answers LV_NO_GRAPH from every slot.
    EXPECT_EQ(S().CopyToClipboard(graphs, report, u"label", &out), 1);
    EXPECT_EQ(out, -14);
    EXPECT_EQ(S().SeriesCount(graphs, report, u"label", &out), 1);
    EXPECT_EQ(out, -14);
    // Counted before the two texts are handed out, so that an equal count at the end shows that
    // both blocks went back to the report's pool.
    size_t blocks = shPoolGetStats(report->pool).blocks;
    const char16_t* label = nullptr;
    EXPECT_EQ(S().GetCategoryLabel(graphs, report, u"label", 1, &label), 1);
    EXPECT_EQ(U8(label), "");
    char16_t* name = nullptr;
    EXPECT_EQ(S().GetSeriesName(graphs, report, u"nothing", 1, &name), 1);
    EXPECT_EQ(U8(name), "");
    // The texts go back through lvFreeString.
    lvFreeString(report, const_cast<char16_t*>(label));
    lvFreeString(report, name);
    EXPECT_EQ(shPoolGetStats(report->pool).blocks, blocks);
    double value = 0;
    // Slots that deliver a double store the error code as a double.
    EXPECT_EQ(S().GetDataValue(graphs, report, u"label", 1, 1, &value), 1);
    EXPECT_EQ(value, -14.0);
    // A graph object whose chart was not drawn yet gets it built from the
    // rows when a slot asks.
    out = 42;
    EXPECT_EQ(S().SeriesCount(graphs, report, u"chart", &out), 1);
    // Only the error code is ruled out, because the number of series depends on the report's rows.
    EXPECT_NE(out, -14);

    // Without a valid report the slots answer 0, but what they store differs: CategoryCount and
    // HitTestCursor store nothing, FindCategoryDateTime stores -14 and the rest in this table -13.
    // A foreign pointer is treated like null.
    const struct {
        const char* slot;
        std::function<int32_t(int32_t*)> call;
        int32_t answer, stored;  // 42: nothing stored
    } noReport[] = {
        {"CategoryCount", [&](int32_t* o) { return S().CategoryCount(graphs, nullptr, u"chart", o); }, 0, 42},
        {"CopyToClipboard", [&](int32_t* o) { return S().CopyToClipboard(graphs, nullptr, u"chart", o); }, 0, -13},
        {"FindCategoryDateTime", [&](int32_t* o) { return S().FindCategoryDateTime(graphs, nullptr, u"c", nullptr, o); },
         0, -14},
        {"FindCategoryString", [&](int32_t* o) { return S().FindCategoryString(graphs, nullptr, u"c", u"x", o); }, 0,
         -13},
        {"HitTestCursor", [&](int32_t* o) { return S().HitTestCursor(graphs, nullptr, u"c", nullptr, nullptr, o); }, 0,
         42},
        {"SeriesCount", [&](int32_t* o) { return S().SeriesCount(graphs, Foreign(), u"c", o); }, 0, -13},
        {"Reset", [&](int32_t* o) { return S().Reset(graphs, nullptr, u"c", 0, o); }, 0, -13},
    };
    for (const auto& c : noReport) {
        int32_t stored = 42;
        EXPECT_EQ(c.call(&stored), c.answer) << c.slot;
        EXPECT_EQ(stored, c.stored) << c.slot;
    }
    EXPECT_EQ(S().GetDataValue(graphs, nullptr, u"chart", 1, 1, &value), 0);
    EXPECT_EQ(value, -13.0);
    EXPECT_EQ(S().GetCategoryLabel(graphs, nullptr, u"chart", 1, &label), 0);
}

TEST_F(ReportGraphTest, SlotsReachTheChartOfTheNamedObject) {
    // Built first, so the slots below find this chart and the test can compare their answers with
    // the fake's own state.
    FakeServices* chart = Build();
    ASSERT_NE(chart, nullptr);
    // The setters repaint the report's window, so the report needs one from here on.
    report->window = window;
    int32_t out = 0;
    EXPECT_EQ(S().SeriesCount(graphs, report, u"CHART", &out), 1);  // names without regard to case
    EXPECT_EQ(out, chart->SeriesCount());
    chart->AddSeries(u"s", 0);
    double one = 1.0, two = 2.0;
    // In the order the interface uses, category record first and value last. GetDataValue reads
    // the last number, hence the 1.0 below.
    GraphHostValue pair[2] = {NumberValue(&two), NumberValue(&one)};
    // Uses the series count as the number, because the new series "s" is added behind those built
    // from the rows.
    chart->InsertData(int(chart->series.size()), 0, pair, 2);
    int series = int(chart->series.size());
    EXPECT_EQ(S().FindSeries(graphs, report, u"chart", u"s", &out), 1);
    EXPECT_EQ(out, series);
    EXPECT_EQ(S().GetDataPointCount(graphs, report, u"chart", u"s", &out), 1);
    EXPECT_EQ(out, 1);
    // Stores -1 for an unknown series, where the stand-alone interface leaves out alone.
    EXPECT_EQ(S().GetDataPointCount(graphs, report, u"chart", u"zz", &out), 1);
    EXPECT_EQ(out, -1);
    double value = 0;
    EXPECT_EQ(S().GetDataValue(graphs, report, u"chart", series, 1, &value), 1);
    EXPECT_EQ(value, 1.0);

    // Setters repaint the report window and store 1; refusals store -1.
    ValidateRect(window, nullptr);
    // Style 5 drops its width, so the word is a plain 5, as in the stand-alone interface. The
    // number stored on success is 1 here, not 0.
    EXPECT_EQ(S().SetDataLineStyleWidth(graphs, report, u"chart", series, 1, 5, 9, &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(chart->series.back().points[0].attributes.line, 5);
    RECT rect{};
    EXPECT_FALSE(GetUpdateRect(window, &rect, FALSE));  // repainted at once
    EXPECT_EQ(S().SetDataPieExplode(graphs, report, u"chart", series, 1, 600, &out), 1);
    EXPECT_EQ(out, -1);
    // Series setters: -14 for a series that is not found; colour kinds 0-3 only.
    EXPECT_EQ(S().SetSeriesSymbol(graphs, report, u"chart", u"zz", 3, &out), 1);
    EXPECT_EQ(out, -14);
    out = 42;
    // Kind 7 is turned down without storing anything, so the 42 stays. The fake itself would have
    // put the colour into slot 3.
    EXPECT_EQ(S().SetSeriesColor(graphs, report, u"chart", u"s", 7, 0xFF, &out), 1);
    EXPECT_EQ(out, 42);
    EXPECT_EQ(S().SetSeriesColor(graphs, report, u"chart", u"s", 1, 0xFF, &out), 1);
    EXPECT_EQ(out, 1);
    // Set straight on the fake, so that no setter slot and no repaint come in between.
    chart->type = 12;
    out = 42;
    EXPECT_EQ(S().SetSeriesOverlay(graphs, report, u"chart", u"s", 1, &out), 1);
    EXPECT_EQ(out, 1);
    int32_t flag = 9;
    EXPECT_EQ(S().GetSeriesOverlay(graphs, report, u"chart", u"s", &flag, &out), 1);
    EXPECT_EQ(flag, 0);  // a pie keeps no overlay
    // Reset: nothing stored when it fails.
    out = 42;
    // The stand-alone interface stores -1 for a refused selector; here a caller can notice the
    // failure only by presetting out.
    EXPECT_EQ(S().Reset(graphs, report, u"chart", 8, &out), 1);
    EXPECT_EQ(out, 42);
    EXPECT_EQ(S().Reset(graphs, report, u"chart", 0, &out), 1);
    EXPECT_EQ(out, 1);
    char16_t* name = nullptr;
    // Reset removed the series, so number 1 no longer exists. The slot gives an empty text, where
    // the stand-alone one stores null.
    EXPECT_EQ(S().GetSeriesName(graphs, report, u"chart", 1, &name), 1);
    EXPECT_EQ(U8(name), "");  // no series left
    // The pointer is not over the graph where it is drawn (the report has
    // no window laid out): nothing of it is hit.
    int32_t hitSeries = 7, hitPoint = 7;
    // The 7s must be overwritten with 0, so a miss clears the results instead of leaving old ones
    // behind.
    EXPECT_EQ(S().HitTestCursor(graphs, report, u"chart", &hitSeries, &hitPoint, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(hitSeries, 0);
    EXPECT_EQ(hitPoint, 0);
}

}  // namespace

// Rendering a chart: the fixed points of the layout, the columns and their
// colours from the pixels, the legend's room, charts without room, and the
// kept picture rendered once until something changes.
#include "graph_fixture.h"

#include "graph/graph_axis.h"
#include "graph/graph_display_list.h"
#include "graph/graph_layout.h"
#include "graph/graph_legend.h"
#include "graph/graph_text.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_hidden_report.h"
#include "platform/win/clipboard.h"

namespace {

using namespace graphtest;

// A COLORREF holds red in the low byte and blue in the third, so blue is 0xFF0000 and not the
// 0x0000FF familiar from web colours.
constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

// Counts the text reports made: one per rendering.
int gReportsMade = 0;
// Counts and then passes the request on to the hidden report maker, so the rendering itself goes
// on as usual. The instance argument is not needed and null is passed in its place.
GraphTextReport* CountingMaker(LXInstance*, const GraphTextReportSpec& spec) {
    ++gReportsMade;
    return MakeHiddenTextReport(nullptr, spec);
}

TEST_F(ChartTest, FixedPointsOf400By300) {
    Make(400, 300);
    AddSeries(u"North", {30, 60});
    Paint();
    // Both margins are 8 percent of their side: 400 * 0.08 = 32 and 300 * 0.08 = 24. The title
    // starts at the left margin and is 400 - 2 * 32 = 336 wide.
    EXPECT_EQ(graph->hMargin, 32);
    EXPECT_EQ(graph->vMargin, 24);
    EXPECT_EQ(GraphDefaultFont().lfHeight, 15);
    const GraphLayout* L = graph->layout;
    EXPECT_EQ(L->left[graphRectTitle], 32);
    EXPECT_EQ(L->top[graphRectTitle], 4);
    EXPECT_EQ(L->width[graphRectTitle], 336);
    // One and a half times 15 is 22.5, cut to 22.
    EXPECT_EQ(graph->title->text()->font().lfHeight, 22) << "one and a half times the default";
    for (GraphAxis* axis : {graph->categoryAxis, graph->valueAxis, graph->seriesAxis}) {
        EXPECT_EQ(axis->majorTicLength, 4);
        EXPECT_EQ(axis->minorTicLength, 2);
    }
    // The plot rectangle lies inside the plot area, right of and above the
    // value strips.
    EXPECT_EQ(L->left[graphRectPlot], L->left[graphRectHorizontalValues]);
    EXPECT_EQ(L->top[graphRectPlot], L->top[graphRectVerticalValues]);
    // The strip below the plot begins exactly where the plot ends, with no gap between them.
    EXPECT_EQ(L->top[graphRectHorizontalValues], L->top[graphRectPlot] + L->height[graphRectPlot]);
    EXPECT_EQ(graph->plotSize, std::min(L->width[graphRectPlot], L->height[graphRectPlot]));
}

// Against the chart above only the width differs. The horizontal margin grows to 40 and the
// title's width to 500 - 2 * 40 = 420, while the vertical margin and the default font's height
// stay the same.
TEST_F(ChartTest, FixedPointsOf500By300) {
    Make(500, 300);
    EXPECT_EQ(graph->hMargin, 40);
    EXPECT_EQ(graph->vMargin, 24);
    EXPECT_EQ(GraphDefaultFont().lfHeight, 15);
    AddSeries(u"North", {1});
    Paint();
    EXPECT_EQ(graph->layout->left[graphRectTitle], 40);
    EXPECT_EQ(graph->layout->width[graphRectTitle], 420);
}

TEST_F(ChartTest, SeriesColumnsInPaletteOrder) {
    Make(400, 300);
    graph->seriesSort = 0;
    AddSeries(u"first", {50, 80});
    AddSeries(u"second", {60, 40});
    AddSeries(u"third", {70, 20});
    Paint();
    const RECT red = Box(kRed), green = Box(kGreen), blue = Box(kBlue);
    ASSERT_LT(red.left, red.right);
    ASSERT_LT(green.left, green.right);
    ASSERT_LT(blue.left, blue.right);
    // Side by side in each category: red, green, blue from the left.
    const GraphLayout* L = graph->layout;
    const int bottom = L->top[graphRectPlot] + L->height[graphRectPlot];
    // Two categories share the plot's width, so stopping at the middle keeps the search within the
    // first one.
    const int mid = L->left[graphRectPlot] + L->width[graphRectPlot] / 2;
    // Looks along a row three pixels above the plot's bottom, clear of the base line, and answers
    // the leftmost pixel of the colour or -1.
    auto firstOf = [&](COLORREF c) {
        for (int x = L->left[graphRectPlot]; x < mid; ++x)
            if (Pixel(x, bottom - 3) == c) return x;
        return -1;
    };
    EXPECT_LT(firstOf(kRed), firstOf(kGreen));
    EXPECT_LT(firstOf(kGreen), firstOf(kBlue));
    // Heights follow the values over one baseline: 50, 60, 70 in the first
    // category (the scale runs from 0 to 80).
    const double plot = L->height[graphRectPlot];
    // Starts two pixels inside the column and climbs until the colour ends, which gives the
    // column's top row.
    auto topOf = [&](COLORREF c) {
        const int x = firstOf(c) + 2;
        int y = bottom - 3;
        while (y > 0 && Pixel(x, y - 1) == c) --y;
        return y;
    };
    // With a plot 200 pixels high, the value 50 on a scale of 0 to 80 should reach 200 * 50 / 80 =
    // 125 pixels. Two pixels are allowed for rounding and edges.
    EXPECT_NEAR(bottom - topOf(kRed), plot * 50 / 80, 2.0);
    EXPECT_NEAR(bottom - topOf(kGreen), plot * 60 / 80, 2.0);
    EXPECT_NEAR(bottom - topOf(kBlue), plot * 70 / 80, 2.0);
    EXPECT_EQ(graph->valueAxis->maximumValue, 80);
}

TEST_F(ChartTest, ColumnsStandOnTheEdgeTheDataLiesAgainst) {
    // Neither range contains zero, so a column starts at the edge nearer to zero: the bottom for
    // 10 to 100, the top for -100 to -10.
    struct Case {
        double minimum, maximum, value;
        bool fromBottom;
    } cases[] = {{10, 100, 50, true}, {-100, -10, -50, false}};
    for (const Case& c : cases) {
        Make(300, 300);
        AddSeries(u"only", {c.value});
        // Autoscaling goes off so that the range set next is used instead of one worked out from
        // the data.
        graph->valueAxis->autoscale = 0;
        graph->valueAxis->SetRange(c.minimum, c.maximum);
        Paint();
        const GraphLayout* L = graph->layout;
        const int top = L->top[graphRectPlot], bottom = top + L->height[graphRectPlot];
        const RECT bar = Box(kRed);
        if (c.fromBottom) {
            EXPECT_NEAR(bar.bottom, bottom + 1, 1) << c.value;
            // The range spans 90 and the value lies 100 - 50 = 50 below its upper end, so a plot
            // 180 pixels high has the column's top 100 pixels down.
            EXPECT_NEAR(bar.top, top + L->height[graphRectPlot] * (100 - 50) / 90, 2);
        } else {
            EXPECT_NEAR(bar.top, top, 1) << c.value;
            // From -10 down to -50 is 40 of the 90 units, so a plot 180 pixels high has a hanging
            // column of 80 pixels.
            EXPECT_NEAR(bar.bottom, top + L->height[graphRectPlot] * 40 / 90, 2);
        }
        GraphDestroy(graph);
        // The pointer is cleared so that no destroyed chart is left in the fixture, and the new
        // surface keeps this column's pixels out of the next case.
        graph = nullptr;
        Surface(300, 300);
    }
}

TEST_F(ChartTest, LegendOnlyForTwoOrMoreSeries) {
    Make(400, 300);
    AddSeries(u"only", {5, 6});
    Paint();
    EXPECT_EQ(graph->layout->width[graphRectLegend], 0) << "one series: no legend wherever it is placed";
    AddSeries(u"second", {7, 8});
    Paint();
    const GraphLayout* L = graph->layout;
    ASSERT_GT(L->width[graphRectLegend], 0);
    EXPECT_GT(L->top[graphRectLegend], L->top[graphRectPlot] + L->height[graphRectPlot]) << "at the bottom";
    // Two entries sharing the legend's width: two colour boxes apart by
    // (W - 3 g) / 2.
    const int g = graph->hMargin / 3;
    // The margin of 32 gives g = 10. A legend 336 wide would then have its boxes (336 - 30) / 2 =
    // 153 pixels apart.
    const int pitch = (L->width[graphRectLegend] - 3 * g) / 2;
    const RECT red = Box(kRed);
    int greenBoxLeft = -1;
    // Walks along the legend's middle row; the first green pixel from the left is the left edge of
    // that entry's colour box.
    for (int x = L->left[graphRectLegend]; x < L->left[graphRectLegend] + L->width[graphRectLegend]; ++x) {
        if (Pixel(x, L->top[graphRectLegend] + L->height[graphRectLegend] / 2) == kGreen) {
            greenBoxLeft = x;
            break;
        }
    }
    int redBoxLeft = -1;
    for (int x = L->left[graphRectLegend]; x < L->left[graphRectLegend] + L->width[graphRectLegend]; ++x) {
        if (Pixel(x, L->top[graphRectLegend] + L->height[graphRectLegend] / 2) == kRed) {
            redBoxLeft = x;
            break;
        }
    }
    ASSERT_GE(redBoxLeft, 0);
    EXPECT_NEAR(greenBoxLeft - redBoxLeft, pitch, 1);
    (void)red;
}

TEST_F(ChartTest, LeftLegendTakesAtMostHalfTheWidth) {
    Make(600, 300);
    graph->legend->location = 1;
    AddSeries(u"A very long series name that needs far more room than the legend may take", {1, 2});
    AddSeries(u"short", {3, 4});
    Paint();
    // The long name would need more, but the width stops at half of 600.
    EXPECT_EQ(graph->layout->width[graphRectLegend], 300);
    EXPECT_EQ(graph->layout->left[graphRectLegend], graph->hMargin / 3);
}

TEST_F(ChartTest, NoRoomLeavesBackgroundTitleAndLegend) {
    Make(300, 80);
    graph->border = 1;
    // The title must stop sizing itself before it is given a fixed height. At 60 of the chart's 80
    // pixels it leaves too little room for a plot.
    graph->title->text()->SetAutosize(false);
    graph->title->text()->SetFontHeight(60);
    AddSeries(u"first", {5, 6});
    AddSeries(u"second", {7, 8});
    Paint();
    const GraphLayout* L = graph->layout;
    EXPECT_EQ(L->width[graphRectPlot], 0) << "no plot was laid out";
    const RECT legend{L->left[graphRectLegend], L->top[graphRectLegend],
                      L->left[graphRectLegend] + L->width[graphRectLegend],
                      L->top[graphRectLegend] + L->height[graphRectLegend]};
    EXPECT_GT(Count(kRed, legend), 0) << "the legend is drawn";
    // All red pixels of the picture lie inside the legend, so no column was drawn elsewhere.
    EXPECT_EQ(Count(kRed), Count(kRed, legend)) << "no columns";
    EXPECT_EQ(Pixel(0, 0), 0u) << "the frame in the chart's colour";
}

TEST_F(ChartTest, KeptPictureRendersOnceUntilSomethingChanges) {
    // The maker is a global setting, so it is put back with a null at the end; otherwise later
    // tests would go on using the counting one.
    SetGraphTextReportMaker(CountingMaker);
    gReportsMade = 0;
    Make(300, 200);
    AddSeries(u"only", {1, 2});
    Paint();
    EXPECT_EQ(gReportsMade, 1);
    HBITMAP picture = graph->image;
    ASSERT_NE(picture, nullptr);
    Paint();
    EXPECT_EQ(gReportsMade, 1) << "painting an unchanged chart copies its picture";
    // The same bitmap handle shows that the picture was kept and not made anew with equal
    // contents.
    EXPECT_EQ(graph->image, picture);
    GraphSetAxisLabel(graph, 2, u"Amount");
    Paint();
    EXPECT_EQ(gReportsMade, 2);
    // A new size: a new picture of that size.
    Surface(320, 240);
    // The chart has not been changed since the last painting; the size differing from the kept 300
    // by 200 picture is enough to cause a new rendering.
    GraphPaint(graph, dc, dc, 0, 0, 320, 240);
    EXPECT_EQ(gReportsMade, 3);
    BITMAP info{};
    GetObjectW(graph->image, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 320);
    EXPECT_EQ(info.bmHeight, 240);
    SetGraphTextReportMaker(nullptr);
}

TEST_F(ChartTest, DirectRenderingDrawsAtTheOffset) {
    Make(200, 150);
    AddSeries(u"only", {4});
    // The surface is larger than the chart, so the drawing from (150, 100) to (350, 250) lies
    // wholly inside it and a wrong offset would show.
    Surface(400, 300);
    ASSERT_EQ(GraphRenderDirect(graph, dc, dc, 150, 100, 200, 150), 0);
    const RECT bar = Box(kRed);
    EXPECT_GE(bar.left, 150);
    EXPECT_GE(bar.top, 100);
    EXPECT_LE(bar.right, 350);
    EXPECT_EQ(graph->image, nullptr) << "no picture is kept";
    // The chart still counts as changed, because direct drawing made no picture that a later
    // painting could copy.
    EXPECT_EQ(graph->dirty, 1);
}

TEST_F(ChartTest, CopyToTheClipboardUnlessAnotherWindowHoldsIt) {
    Make(120, 90);
    AddSeries(u"only", {3});
    // An arbitrary handle that stands for another window. While it holds the clipboard the copy
    // must fail with -2 and put nothing there.
    HWND other = reinterpret_cast<HWND>(0x4711);
    ASSERT_TRUE(OpenClipboard(other));
    EXPECT_EQ(GraphCopyToClipboard(graph), -2);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
    CloseClipboard();
    ASSERT_EQ(GraphCopyToClipboard(graph), 0);
    auto* bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(bitmap, nullptr);
    // The clipboard owns a bitmap handed to it and frees it when emptied, so sharing the chart's
    // own picture would leave the chart with a dead handle.
    EXPECT_NE(bitmap, graph->image) << "the clipboard holds a copy of its own";
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 120);
    EXPECT_EQ(info.bmHeight, 90);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    int red = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) red += GetPixel(memory, x, y) == kRed;
    EXPECT_GT(red, 0);
    // The bitmap has to be selected out again before the memory context is deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
    OpenClipboard(nullptr);
    // Emptying removes the bitmap, so that no later test finds it on the clipboard.
    EmptyClipboard();
    CloseClipboard();
}

}  // namespace

// The chart builders of the flat chart types, checked from the pixels they
// paint and the shapes they leave in the display list: pies clockwise from
// 12 o'clock, stacked segments either side of the baseline, lines broken at
// null points, area slivers, scatter symbols, and the symbol bitmaps with
// their shared cache.
#include "graph_fixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "graph/graph_axis.h"
#include "graph/graph_builders.h"
#include "graph/graph_elements.h"
#include "graph/graph_functions.h"
#include "graph/graph_layout.h"
#include "graph/graph_series_functions.h"
#include "graph/graph_shapes.h"
#include "graph/graph_symbols.h"
#include "graph/graph_types.h"
#include "platform/shr/files.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "platform/win/gdiconst.h"
#include "temp_folder.h"

namespace {

using namespace graphtest;

constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

class BuilderTest : public ChartTest {
protected:
    // Paints, and keeps the picture when asked to (graph_fixture.h).
    void Paint() {
        ChartTest::Paint();
        Keep(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // The shapes of a kind in the display list.
    template <class Shape>
    std::vector<Shape*> Shapes(int kind) const {
        std::vector<Shape*> found;
        for (GraphShape* s = graph->displayList->firstShape(); s != nullptr; s = s->next()) {
            if (s->Kind() == kind) found.insert(found.begin(), static_cast<Shape*>(s));
        }
        return found;
    }
    int Plot(int rect, bool vertical) const {
        const GraphLayout* L = graph->layout;
        return vertical ? L->top[rect] : L->left[rect];
    }
};

TEST_F(BuilderTest, PieOfOneAndThreeRunsClockwiseFromTwelve) {
    MakeTyped(graphTypePie, 400, 400);
    AddSeries(u"only", {1, 3});
    Paint();
    const int cx = graph->centreX, cy = graph->centreY;
    const int r = graph->plotSize / 2;
    ASSERT_GT(r, 40);
    const int d = r / 2;
    // The first slice (red) spans the top right quarter; the second (green)
    // the other three.
    EXPECT_EQ(Pixel(cx + d, cy - d), kRed);
    EXPECT_EQ(Pixel(cx - d, cy - d), kGreen);
    EXPECT_EQ(Pixel(cx - d, cy + d), kGreen);
    EXPECT_EQ(Pixel(cx + d, cy + d), kGreen);
    // Its edges: straight up and straight right from the centre.
    EXPECT_EQ(Pixel(cx + 3, cy - d), kRed);
    EXPECT_EQ(Pixel(cx - 3, cy - d), kGreen);
    EXPECT_EQ(Pixel(cx + d, cy - 3), kRed);
    EXPECT_EQ(Pixel(cx + d, cy + 3), kGreen);
    const RECT area{cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2};
    EXPECT_NEAR(double(Count(kRed, area)) / Count(kGreen, area), 1.0 / 3, 0.02);
    // The top of the circle lies r above the centre.
    EXPECT_EQ(Pixel(cx + 2, cy - r + 2), kRed);
    EXPECT_EQ(Pixel(cx + 2, cy - r - 3), kWhite);
}

TEST_F(BuilderTest, ExplodedSliceMovesOutAndThePieShrinks) {
    MakeTyped(graphTypePie, 400, 400);
    AddSeries(u"only", {1, 1});
    graph->Series(1)->Point(1)->explode = 20;
    const double R = 100;
    EXPECT_NEAR(GraphPieRadius(graph, R), R * R / (R + R * 0.2), 1e-9);
    EXPECT_EQ(GraphPieRadius(graph, 0), 1);
    Paint();
    const int cx = graph->centreX, cy = graph->centreY;
    // The red half (right) is moved right: white shows between the halves.
    const RECT red = Box(kRed), green = Box(kGreen);
    EXPECT_GT(red.left, green.right - 1);
    const int re = int(GraphPieRadius(graph, graph->plotSize / 2));
    EXPECT_NEAR(red.left - cx, re * 0.2, 2);
    EXPECT_NEAR(cx - green.left, re, 2);
    EXPECT_EQ(Pixel(cx + int(re * 0.1), cy + re / 2), kWhite);
}

TEST_F(BuilderTest, QuarterSliceOfRadius100HasThirtyOneSegments) {
    MakeTyped(graphTypePie);
    GraphElementCodes codes;
    auto* slice = HeapNewLike<GraphPieSliceElement>(graph, graph->displayList, graph, codes, 200, 150, 100,
                                                    1.570796 + 1.570796, 1.570796, nullptr);
    ASSERT_EQ(slice->Build(false), 0);
    auto* polygon = static_cast<GraphPolygon*>(slice->firstShape());
    // 31 segments: 32 points on the arc, the centre, the first again.
    ASSERT_EQ(polygon->points().count(), 34);
    const POINT* p = polygon->points().data();
    // A point at angle a: (cx - T(r cos a - 0.5), cy - T(r sin a - 0.5)).
    EXPECT_EQ(p[0].x, 200);
    EXPECT_EQ(p[0].y, 51);
    EXPECT_EQ(p[31].x, 300);
    EXPECT_EQ(p[31].y, 150);
    EXPECT_EQ(p[32].x, 200);
    EXPECT_EQ(p[32].y, 150);
    // A slice too thin for one segment makes no shape.
    auto* thin = HeapNewLike<GraphPieSliceElement>(graph, graph->displayList, graph, codes, 200, 150, 10, 1.6, 1.57,
                                                   nullptr);
    EXPECT_EQ(thin->Build(false), -1);
    EXPECT_EQ(thin->firstShape(), nullptr);
}

TEST_F(BuilderTest, StackedColumnsGoBothWaysFromTheBaseline) {
    for (int scale : {0, 1}) {
        MakeTyped(graphTypeStackedColumn);
        AddSeries(u"a", {3});
        AddSeries(u"b", {-2});
        AddSeries(u"c", {5});
        graph->valueAxis->scaleType = scale;
        Paint();
        const RECT red = Box(kRed), green = Box(kGreen), blue = Box(kBlue);
        ASSERT_LT(red.top, red.bottom) << scale;
        ASSERT_LT(blue.top, blue.bottom) << scale;
        // 5 stands on 3.
        EXPECT_NEAR(blue.bottom, red.top, 1) << scale;
        if (scale == 0) {
            // -2 hangs below the baseline where 3 starts.
            ASSERT_LT(green.top, green.bottom);
            EXPECT_NEAR(green.top, red.bottom, 1);
            EXPECT_NEAR(double(green.bottom - green.top) / (red.bottom - red.top), 2.0 / 3, 0.05);
        } else {
            EXPECT_EQ(Count(kGreen), 0) << "a negative value on a logarithmic axis is left out";
        }
        GraphDestroy(graph);
        graph = nullptr;
    }
}

TEST_F(BuilderTest, StackedBarsRunRightFromTheBaseline) {
    MakeTyped(graphTypeStackedBar);
    AddSeries(u"a", {20, 10});
    AddSeries(u"b", {30, 10});
    Paint();
    const RECT red = Box(kRed), green = Box(kGreen);
    // The first category is the lowest bar: 20 red, then 30 green to its
    // right.
    const int y = red.bottom - 3;
    const RECT row{0, y, surfaceWidth, y + 1};
    EXPECT_NEAR(double(Count(kGreen, row)) / Count(kRed, row), 1.5, 0.05);
    int lastRed = 0, firstGreen = surfaceWidth;
    for (int x = 0; x < surfaceWidth; ++x) {
        if (Pixel(x, y) == kRed) lastRed = x;
        if (Pixel(x, y) == kGreen) firstGreen = std::min(firstGreen, x);
    }
    EXPECT_LE(firstGreen - lastRed, 2);
    EXPECT_GT(green.right, red.right);
}

TEST_F(BuilderTest, LineBreaksAtANullPointUnlessNullsArePlotted) {
    for (int plotNulls : {0, 1}) {
        MakeTyped(graphTypeLine);
        AddSeries(u"a", {10, 20, 30, 40, 50});
        graph->Series(1)->ClearPoint(3);
        GraphSetPlotNullData(graph, plotNulls);
        Paint();
        const auto lines = Shapes<GraphPolyline>(graphShapePolyline);
        std::vector<int> counts;
        for (GraphPolyline* l : lines) {
            if (l->element() != nullptr && l->element()->ClassCode() == graphElementPolyline) {
                counts.push_back(l->points().count());
            }
        }
        if (plotNulls == 0) {
            // 1-2, then a start at 4 and 4-5.
            ASSERT_EQ(counts.size(), 2u);
            EXPECT_EQ(counts[0] + counts[1], 5);
        } else {
            // 1-2-4-5 in one line.
            ASSERT_EQ(counts.size(), 1u);
            EXPECT_EQ(counts[0], 4);
        }
        GraphDestroy(graph);
        graph = nullptr;
    }
}

TEST_F(BuilderTest, ALineStyleChangeStartsAPolylineAtTheSharedPoint) {
    MakeTyped(graphTypeLine);
    AddSeries(u"a", {10, 20, 30, 40});
    graph->Series(1)->Point(3)->lineStyle = 1;
    graph->Series(1)->Point(4)->lineStyle = 1;
    Paint();
    std::vector<GraphPolyline*> lines;
    for (GraphPolyline* l : Shapes<GraphPolyline>(graphShapePolyline)) {
        if (l->element() != nullptr && l->element()->ClassCode() == graphElementPolyline) lines.push_back(l);
    }
    ASSERT_EQ(lines.size(), 2u);
    if (lines[0]->style() != 0) std::swap(lines[0], lines[1]);
    ASSERT_EQ(lines[0]->points().count(), 2);
    ASSERT_EQ(lines[1]->points().count(), 3);
    EXPECT_EQ(lines[0]->style(), 0u);
    EXPECT_EQ(lines[1]->style(), 1u);
    const POINT shared = lines[0]->points().data()[1];
    EXPECT_EQ(lines[1]->points().data()[0].x, shared.x);
    EXPECT_EQ(lines[1]->points().data()[0].y, shared.y);
}

TEST_F(BuilderTest, LineSymbolsSitOnThePointsInTheSeriesColour) {
    MakeTyped(graphTypeLine);
    AddSeries(u"a", {10, 50, 30});
    Paint();
    const GraphLayout* L = graph->layout;
    const int left = L->left[graphRectPlot], width = L->width[graphRectHorizontalValues];
    const int bottom = L->top[graphRectPlot] + L->height[graphRectPlot];
    const int size = (400 + 300) / 100;
    ASSERT_EQ(size, 7);
    // Series 1 shows symbol 1, a hollow box, centred on every point.
    for (int i = 0; i < 3; ++i) {
        const int x = left + int(i * width / 2.0 + 0.5);
        const double v = i == 0 ? 10 : i == 1 ? 50 : 30;
        const int y = graph->valueAxis->Position(bottom, L->top[graphRectPlot], v);
        for (int k = -3; k <= 3; ++k) {
            EXPECT_EQ(Pixel(x + k, y - 3), kRed) << i << " top edge " << k;
            EXPECT_EQ(Pixel(x + k, y + 3), kRed) << i << " bottom edge " << k;
            EXPECT_EQ(Pixel(x - 3, y + k), kRed) << i << " left edge " << k;
        }
        // Inside the last box the background shows below the line.
        if (i == 2) {
            EXPECT_EQ(Pixel(x + 2, y + 2), kWhite);
        }
    }
}

TEST_F(BuilderTest, ScatterPutsSymbolsAtTheirXAndY) {
    MakeTyped(graphTypeScatter);
    const int s = GraphAddSeries(graph, u"a", 0);
    graph->Series(s)->SetDataXY(1, 10, 10);
    graph->Series(s)->SetDataXY(2, 80, 40);
    graph->Series(s)->SetDataXY(3, 40, 80);
    graph->Series(s)->lineStyle = 5;
    Paint();
    const GraphLayout* L = graph->layout;
    const int left = L->left[graphRectPlot], right = left + L->width[graphRectPlot];
    const int top = L->top[graphRectPlot], bottom = top + L->height[graphRectPlot];
    const double pts[3][2] = {{10, 10}, {80, 40}, {40, 80}};
    for (const auto& p : pts) {
        const int x = graph->categoryAxis->Position(left, right, p[0]);
        const int y = graph->valueAxis->Position(bottom - 1, top, p[1]);
        EXPECT_EQ(Pixel(x - 3, y - 3), kRed) << p[0];
        EXPECT_EQ(Pixel(x + 3, y + 3), kRed) << p[0];
        EXPECT_EQ(Pixel(x, y), kWhite) << "a hollow box at " << p[0];
    }
    // Without lines only the three boxes are red: 24 pixels each.
    EXPECT_EQ(Count(kRed, RECT{left - 4, top - 4, right + 4, bottom + 4}), 3 * 24);
}

TEST_F(BuilderTest, AnAreaPointBetweenNullsIsAHittableSliver) {
    MakeTyped(graphTypeArea);
    AddSeries(u"a", {10, 10, 40, 10, 10});
    graph->Series(1)->ClearPoint(2);
    graph->Series(1)->ClearPoint(4);
    Paint();
    const GraphLayout* L = graph->layout;
    const double s = (L->width[graphRectHorizontalValues] - 1) / 4.0;
    const int x = L->left[graphRectPlot] + int(2 * s + 0.5);
    const int bottom = L->top[graphRectPlot] + L->height[graphRectPlot];
    // Two pixels wide around its position, as high as its value.
    const int y = bottom - 10;
    EXPECT_EQ(Pixel(x - 1, y), kRed);
    EXPECT_EQ(Pixel(x, y), kRed);
    EXPECT_NE(Pixel(x - 3, y), kRed);
    EXPECT_NE(Pixel(x + 3, y), kRed);
    int element = 0, series = 0, point = 0;
    ASSERT_EQ(GraphHitTest(graph, POINT{x, y}, &element, &series, &point), 0);
    EXPECT_EQ(series, 1);
    EXPECT_EQ(point, 3);
}

TEST_F(BuilderTest, AreaFillsBetweenNeighboursDownToTheBaseline) {
    MakeTyped(graphTypeArea);
    AddSeries(u"a", {10, 10});
    AddSeries(u"b", {20, 40});
    Paint();
    const GraphLayout* L = graph->layout;
    const int left = L->left[graphRectPlot], right = left + L->width[graphRectHorizontalValues] - 1;
    const int bottom = L->top[graphRectPlot] + L->height[graphRectPlot];
    const int mid = (left + right) / 2;
    const int y30 = graph->valueAxis->Position(bottom - 1, L->top[graphRectPlot] + 1, 30);
    // The first series lies over the second: green down to 30 in the
    // middle, red below 10.
    EXPECT_EQ(Pixel(mid, y30 + 3), kGreen);
    EXPECT_EQ(Pixel(mid, y30 - 3), kWhite);
    EXPECT_EQ(Pixel(mid, bottom - 3), kRed);
}

TEST_F(BuilderTest, OverlaySeriesOfAColumnChartIsALineAcrossTheGroups) {
    MakeTyped(graphTypeColumn);
    // A leading overlay series takes no room among the columns.
    GraphAddSeries(graph, u"@OVERLAY\tline", 0);
    ASSERT_EQ(graph->Series(1)->overlay, 1);
    double v1 = 20, v2 = 80;
    GraphHostValue a[2] = {{u"A", 0x0D00, 6}, {&v1, 0x0D00, 4}};
    GraphHostValue b[2] = {{u"B", 0x0D00, 6}, {&v2, 0x0D00, 4}};
    graph->Series(1)->InsertDataFromHost(0, a, 2);
    graph->Series(1)->InsertDataFromHost(0, b, 2);
    AddSeries(u"bars", {40, 60});
    Paint();
    // One green column per category; the overlay's red line joins the
    // middles of the columns.
    std::vector<GraphPolyline*> lines;
    for (GraphPolyline* l : Shapes<GraphPolyline>(graphShapePolyline)) {
        if (l->element() != nullptr && l->element()->ClassCode() == graphElementPolyline) lines.push_back(l);
    }
    ASSERT_EQ(lines.size(), 1u);
    const POINT* p = lines[0]->points().data();
    const RECT green = Box(kGreen);
    const int bottom = graph->layout->top[graphRectPlot] + graph->layout->height[graphRectPlot];
    auto columnAt = [&](int x) { return Pixel(x - 3, bottom - 3) == kGreen && Pixel(x + 3, bottom - 3) == kGreen; };
    EXPECT_TRUE(columnAt(p[0].x));
    EXPECT_TRUE(columnAt(p[1].x));
    EXPECT_LT(p[0].x, p[1].x);
    EXPECT_GT(p[1].x, green.left + (green.right - green.left) / 2);
    EXPECT_GT(Count(kRed), 20);
}

// ---- symbol bitmaps ----

TEST_F(BuilderTest, SeriesOfOneSymbolShareOneCachedBitmap) {
    MakeTyped(graphTypeLine);
    AddSeries(u"a", {1});
    AddSeries(u"b", {2});
    graph->Series(1)->symbol = 2;
    graph->Series(2)->symbol = 2;
    SymbolBitmap* first = graph->Series(1)->SymbolObject(1);
    SymbolBitmap* second = graph->Series(2)->SymbolObject(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->references(), 2);
    EXPECT_EQ(std::u16string(first->name()), u"BGRSOLX");
    // Removing one symbol keeps the entry; removing both destroys it.
    graph->Series(1)->symbol = 0;
    graph->Series(1)->Point(1)->symbol = 5;
    ASSERT_NE(graph->Series(1)->SymbolObject(1), nullptr);
    EXPECT_EQ(first->references(), 2) << "the point's own symbol is another entry";
    GraphDeleteSeries(graph, 2);
    EXPECT_EQ(first->references(), 1);
    GraphDeleteSeries(graph, 1);
    SymbolBitmap** head = graph->displayList->symbolCache();
    EXPECT_EQ(*head, nullptr);
    EXPECT_EQ(SymbolBitmapGet(head, u"NOSUCHPICTURE", graph), nullptr);
    EXPECT_EQ(*head, nullptr);
}

TEST_F(BuilderTest, MonochromeSymbolDrawsInItsColourOverTheBackground) {
    MakeTyped(graphTypeLine);
    Surface(40, 20);
    // A blue background: what is not the symbol keeps it.
    HBRUSH blue = CreateSolidBrush(kBlue);
    RECT all{0, 0, 40, 20};
    FillRect(dc, &all, blue);
    DeleteObject(blue);
    SymbolBitmap* box = SymbolBitmapGet(graph->displayList->symbolCache(), u"BGRHOLBX", graph);
    ASSERT_NE(box, nullptr);
    box->Draw(dc, dc, 10, 10, 7, 7, kRed);
    EXPECT_EQ(Pixel(7, 7), kRed);
    EXPECT_EQ(Pixel(13, 13), kRed);
    EXPECT_EQ(Pixel(10, 10), kBlue) << "inside the hollow box";
    EXPECT_EQ(Pixel(5, 10), kBlue);
    // Colour -1 takes the reference context's text colour.
    SetTextColor(dc, kGreen);
    box->Draw(dc, dc, 30, 10, 14, 14, COLORREF(-1));
    EXPECT_EQ(Pixel(23, 3), kGreen);
    EXPECT_EQ(Pixel(36, 16), kGreen);
    EXPECT_EQ(Pixel(30, 10), kBlue);
    SymbolBitmapRelease(box);
}

// ---- pictures of the report's as symbols ----

// A chart whose symbols may be picture files of a folder the settings allow.
class CustomSymbolTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        if (const char* old = std::getenv("LORVANTINE_INI")) saved_ = old, hadIni_ = true;
        dir_ = text16::ToUtf8(shTempDirCreate(u"lvgraphsymbol"));
        ASSERT_FALSE(dir_.empty());
        std::ofstream(dir_ + "/lorvantine.ini") << "[Lorvantine]\nPictureFolders=" << dir_ << "/allowed\n";
        setenv("LORVANTINE_INI", (dir_ + "/lorvantine.ini").c_str(), 1);
        shSettingsReload();
    }
    void TearDown() override {
        if (hadIni_) setenv("LORVANTINE_INI", saved_.c_str(), 1);
        else unsetenv("LORVANTINE_INI");
        shSettingsReload();
        RemoveTempFolder(dir_);
        BuilderTest::TearDown();
    }
    // A 4 x 4 picture of one colour written as a BMP file under the folder.
    std::u16string Picture(const std::string& name, COLORREF color) const {
        const std::string path = dir_ + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::string bytes = "BM";
        auto put = [&bytes](uint32_t v, int n) {
            for (int i = 0; i < n; ++i) bytes.push_back(char((v >> (8 * i)) & 0xFF));
        };
        put(54 + 48, 4), put(0, 4), put(54, 4);
        put(40, 4), put(4, 4), put(4, 4), put(1, 2), put(24, 2), put(0, 4), put(48, 4);
        put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
        for (int i = 0; i < 16; ++i) put(GetBValue(color), 1), put(GetGValue(color), 1), put(GetRValue(color), 1);
        std::ofstream(path, std::ios::binary) << bytes;
        return text16::FromUtf8(path);
    }
    // The pixel inside point i's symbol, two above its centre (a flat line
    // of 30s through the centres).
    COLORREF InsideSymbol(int i) const {
        const GraphLayout* L = graph->layout;
        const int x = L->left[graphRectPlot] + int(i * L->width[graphRectHorizontalValues] / 2.0 + 0.5);
        const int bottom = L->top[graphRectPlot] + L->height[graphRectPlot];
        return Pixel(x, graph->valueAxis->Position(bottom, L->top[graphRectPlot], 30) - 2);
    }

    std::string dir_, saved_;
    bool hadIni_ = false;
};

TEST_F(CustomSymbolTest, NamedPicturesAreTheSymbolsOfASeriesAndOfItsPoints) {
    constexpr COLORREF kLeaf = 0x00C000, kSea = 0xC00000;
    MakeTyped(graphTypeLine);
    AddSeries(u"a", {30, 30, 30});
    const std::u16string leaf = Picture("allowed/leaf.bmp", kLeaf), sea = Picture("allowed/sea.bmp", kSea);
    ASSERT_EQ(GraphSetSeriesBitmap(graph, 1, leaf.c_str()), 0);
    ASSERT_EQ(GraphSetDataBitmap(graph, 1, 2, sea.c_str()), 0);
    int32_t code = 0;
    EXPECT_EQ(GraphGetSeriesSymbol(graph, 1, &code), 0);
    EXPECT_EQ(code, 77);
    Paint();
    // Drawn in their own colours, not the series' red.
    EXPECT_EQ(InsideSymbol(0), kLeaf);
    EXPECT_EQ(InsideSymbol(1), kSea);
    EXPECT_EQ(InsideSymbol(2), kLeaf);

    // Names that do not load leave no symbol and answer -1: no such file,
    // a file outside the picture folders, a file that is no picture.
    const std::u16string outside = Picture("elsewhere/leaf.bmp", kLeaf);
    std::ofstream(dir_ + "/allowed/notes.bmp") << "not a picture";
    const std::u16string missing = text16::FromUtf8(dir_ + "/allowed/none.bmp");
    const std::u16string notPicture = text16::FromUtf8(dir_ + "/allowed/notes.bmp");
    for (const std::u16string& name : {missing, outside, notPicture}) {
        ASSERT_EQ(GraphSetDataBitmap(graph, 1, 3, leaf.c_str()), 0);
        EXPECT_EQ(GraphSetDataBitmap(graph, 1, 3, name.c_str()), -1) << text16::ToUtf8(name);
        EXPECT_EQ(GraphGetDataSymbol(graph, 1, 3, &code), 0);
        EXPECT_EQ(code, 0) << text16::ToUtf8(name);
        EXPECT_TRUE(graph->Series(1)->Point(3)->customSymbol.empty());
    }
    Surface(graph->width, graph->height);
    Paint();
    EXPECT_EQ(InsideSymbol(1), kSea);
    EXPECT_EQ(InsideSymbol(2), kWhite) << "no symbol";

    // A null name, and a symbol code, drop the picture; an unknown point is
    // refused.
    EXPECT_EQ(GraphSetDataBitmap(graph, 1, 2, nullptr), 0);
    EXPECT_EQ(GraphGetDataSymbol(graph, 1, 2, &code), 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(GraphSetSeriesSymbol(graph, 1, 3), 0);
    EXPECT_TRUE(graph->Series(1)->customSymbol.empty());
    EXPECT_EQ(GraphSetDataBitmap(graph, 1, 9, leaf.c_str()), -1);
    EXPECT_EQ(GraphSetDataBitmap(graph, 2, 1, leaf.c_str()), -1);
}

}  // namespace

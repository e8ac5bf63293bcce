// A chart of the engine in a pool of its own for the graph tests, with
// helpers that fill it and paint it onto a surface with pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graph/graph_attributes.h"
#include "graph/graph_display_list.h"
#include "graph/graph_functions.h"
#include "graph/graph_model.h"
#include "graph/graph_render.h"
#include "graph/graph_series.h"
#include "graph/graph_text.h"
#include "graph/graph_types.h"
#include "graph/graph_value.h"
#include "platform/shr/pool.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"

namespace graphtest {

// A display list of no chart in a pool of its own (for pens, brushes and
// the objects of the graph model).
class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        pool = shPoolCreateSized("graph list test");
        list = HeapNew<GraphDisplayList>(HeapPlace{pool, nullptr}, nullptr);
    }
    void TearDown() override {
        HeapDelete(list);
        shPoolDestroy(pool);
    }
    shPool* pool = nullptr;
    GraphDisplayList* list = nullptr;
};

// A text object of the defaults over a set of black on white.
class TextObjectTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        set = HeapNewLike<GraphAttributeSet>(list, list, 0x000000, 0xFFFFFF, 0x7F7F7F, 0);
        text = HeapNewLike<GraphText>(list, set);
    }
    void TearDown() override {
        HeapDelete(text);
        HeapDelete(set);
        ListTest::TearDown();
    }
    GraphAttributeSet* set = nullptr;
    GraphText* text = nullptr;
};

class ChartTest : public ::testing::Test {
protected:
    void SetUp() override { pool = shPoolCreateSized("graph chart test"); }
    void TearDown() override {
        if (graph != nullptr) GraphDestroy(graph);
        if (dc != nullptr) DeleteDC(dc);
        shPoolDestroy(pool);
    }
    // A report graph object's chart of the size.
    GraphModel* Make(int width, int height) {
        graph = GraphCreateForObject(nullptr, pool, nullptr, width, height);
        return graph;
    }
    // A chart of a type without data (the sample removed), series kept in
    // the order they are added, no legend.
    GraphModel* MakeTyped(int type, int width = 400, int height = 300) {
        Make(width, height);
        GraphSetType(graph, type, false);
        GraphReset(graph, 0);
        graph->seriesSort = 0;
        GraphSetLegendLocation(graph, 0);
        return graph;
    }
    // Adds a series with one number per category ("A", "B", ...).
    int AddSeries(const char16_t* name, const std::vector<double>& values) {
        const int s = GraphAddSeries(graph, name, 0);
        static const char16_t* const kNames[] = {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H"};
        for (size_t i = 0; i < values.size(); ++i) {
            double v = values[i];
            GraphHostValue records[2] = {{kNames[i], 0x0D00, 6}, {&v, 0x0D00, 4}};
            graph->Series(s)->InsertDataFromHost(0, records, 2);
        }
        return s;
    }
    // Paints the chart onto a white surface of its size.
    void Paint() {
        if (dc == nullptr) Surface(graph->width, graph->height);
        ASSERT_EQ(GraphPaint(graph, dc, dc, 0, 0, graph->width, graph->height), 0);
    }
    // A white surface to paint on.
    void Surface(int width, int height) {
        if (dc != nullptr) DeleteDC(dc);
        dc = lvCreateRecordingDC(width, height, true);
        surfaceWidth = width;
        surfaceHeight = height;
    }
    COLORREF Pixel(int x, int y) const { return GetPixel(dc, x, y); }
    // Writes the surface to $LV_GRAPH_TEST_PNG_DIR/name.png when that is set
    // (to look at what a failing test painted).
    void Keep(const char* name) const {
        if (const char* folder = std::getenv("LV_GRAPH_TEST_PNG_DIR")) {
            lvDcWritePng(dc, (std::string(folder) + "/" + name + ".png").c_str());
        }
    }
    // The box of the pixels of one colour (right and bottom exclusive).
    RECT Box(COLORREF color) const {
        RECT box{surfaceWidth, surfaceHeight, 0, 0};
        for (int y = 0; y < surfaceHeight; ++y) {
            for (int x = 0; x < surfaceWidth; ++x) {
                if (Pixel(x, y) != color) continue;
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
        return box;
    }
    // The pixels of one colour in [left, right) x [top, bottom) (the whole
    // surface by default).
    int Count(COLORREF color, RECT area = {0, 0, -1, -1}) const {
        if (area.right < 0) area = RECT{0, 0, surfaceWidth, surfaceHeight};
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += Pixel(x, y) == color;
        return n;
    }

    shPool* pool = nullptr;
    GraphModel* graph = nullptr;
    HDC dc = nullptr;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
};

inline std::string Str(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace graphtest

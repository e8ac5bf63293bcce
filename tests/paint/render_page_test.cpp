// Rendering a report's screen pages: each page drawn through the recording
// device context puts a row's text inside the rectangle the layout gave
// that row, also on a page after the first; the zoom scales the drawing;
// the report window's paint gives the same picture; one PNG a page of the
// layout's page table, as wide as the report.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "control/report_paint.h"
#include "data/aggregate_report.h"
#include "data/buffer.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "host/render_pages.h"
#include "platform/win/dc_surface.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"

namespace {

const std::u16string kList =
    u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=25)\n"
    u"table(column=(type=char(10) name=n dbname=\"t.n\"))\n"
    u"text(band=header x=\"1\" y=\"1\" width=\"60\" height=\"18\" text=\"Names\" name=title)\n"
    u"column(band=detail id=1 x=\"3\" y=\"2\" width=\"80\" height=\"20\" name=n)\n";

TEST(RenderPage, RowTextInsideItsLaidOutRectangleOnEveryPage) {
    std::vector<std::u16string> names;
    for (int i = 0; i < 60; ++i) names.push_back(u"row" + text16::FromUtf8(std::to_string(i)));
    std::vector<InlineRowsReport::Row> rows;
    for (const auto& n : names) rows.push_back({n.c_str()});
    InlineRowsReport r(kList, rows);
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    LayOutScreenPages(in, 0);
    std::vector<ScreenPage> pages = ScreenPages(in);
    ASSERT_GE(pages.size(), 2u);  // 60 rows of 25 pixels on 600-pixel pages
    TableData* t = in->tableData;
    lvGdiSetTestFont(TestFontConfig{true, 7, 13, 10, 0});
    int detailTop = -1;
    for (int32_t p = 0; p < 2; ++p) {
        int32_t first = pages[size_t(p)].firstRow;
        int32_t probe = first + 3;  // a row inside the page
        ASSERT_LE(probe, pages[size_t(p)].lastRow);
        HDC dc = lvCreateRecordingDC(kRenderPageWidth, kRenderPageHeight, false);
        PaintScreenPage(in, dc, pages[size_t(p)]);
        const RowGeometry* g0 = RowGeometryOf(t->primaryBuffer->rows[first], t->geometrySlot);
        const RowGeometry* g = RowGeometryOf(t->primaryBuffer->rows[probe], t->geometrySlot);
        bool sawFirst = false;
        bool sawProbe = false;
        for (const LvDrawOp& op : lvDcRecordedOps(dc)) {
            if (op.text == names[size_t(first)]) {
                if (detailTop < 0) detailTop = op.args[1] - 2;  // the object sits 2 down the row
                sawFirst = true;
            }
            if (op.text == names[size_t(probe)]) {
                ASSERT_GE(op.args.size(), 4u);
                int rowTop = detailTop + (g->y - g0->y);
                EXPECT_GE(op.args[1], rowTop) << "page " << p + 1;
                EXPECT_LE(op.args[3], rowTop + g->height) << "page " << p + 1;
                sawProbe = true;
            }
        }
        DeleteDC(dc);
        EXPECT_TRUE(sawFirst) << "page " << p + 1;
        EXPECT_TRUE(sawProbe) << "page " << p + 1;
    }
    EXPECT_EQ(detailTop, 21);  // below the 20-pixel header and its one-pixel gap
    lvGdiSetTestFont(TestFontConfig{});
}

}  // namespace

namespace {

// Where a text was drawn on the first page at a zoom: its rectangle.
RECT DrawnAt(LXInstance* in, int zoom, const std::u16string& text) {
    LayOutScreenPages(in, zoom);
    HDC dc = lvCreateRecordingDC(kRenderPageWidth, kRenderPageHeight, false);
    PaintScreenPage(in, dc, 0);
    RECT found{-1, -1, -1, -1};
    for (const LvDrawOp& op : lvDcRecordedOps(dc))
        if (op.text == text && op.args.size() >= 4) found = RECT{op.args[0], op.args[1], op.args[2], op.args[3]};
    DeleteDC(dc);
    return found;
}

TEST(RenderPage, ZoomScalesTheDrawing) {
    InlineRowsReport r(kList, {{u"alpha"}, {u"beta"}, {u"gamma"}});
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    lvGdiSetTestFont(TestFontConfig{true, 7, 13, 10, 0});
    RECT title = DrawnAt(in, 100, u"Names");
    RECT row = DrawnAt(in, 100, u"gamma");
    RECT title2 = DrawnAt(in, 200, u"Names");
    RECT row2 = DrawnAt(in, 200, u"gamma");
    RECT title3 = DrawnAt(in, 100, u"Names");  // and back
    lvGdiSetTestFont(TestFontConfig{});
    EXPECT_EQ(title.left, 1);
    EXPECT_EQ(title.top, 1);
    EXPECT_EQ(title2.left, 2);
    EXPECT_EQ(title2.top, 2);
    EXPECT_EQ(title2.right - title2.left, 2 * (title.right - title.left));
    EXPECT_EQ(title2.bottom - title2.top, 2 * (title.bottom - title.top));
    // The third row (2 x 25 pixels below the detail top at 21, 2 into its
    // row) moves with the header's and the rows' doubled heights.
    EXPECT_EQ(row.top, 21 + 50 + 2);
    EXPECT_EQ(row2.top, 41 + 100 + 4);
    EXPECT_EQ(row2.right - row2.left, 2 * (row.right - row.left));
    EXPECT_EQ(title3.right - title3.left, title.right - title.left);
}

}  // namespace

namespace {

// The pixels a paint gives on a fresh 800 x 600 image.
std::vector<unsigned char> Pixels(const std::function<void(HDC)>& paint) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kRenderPageWidth, kRenderPageHeight);
    HDC dc = lvDcCreateForSurface(surface, nullptr);
    paint(dc);
    lvDcFree(dc);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> out(data, data + size_t(cairo_image_surface_get_stride(surface)) * kRenderPageHeight);
    cairo_surface_destroy(surface);
    return out;
}

// The report window's paint and the rendered page draw the same picture.
TEST(RenderPage, WindowPaintMatchesTheRenderedPage) {
    const std::u16string white = u"release 10;\nlorvantine(units=1 processing=0 color=16777215)" +
                                 kList.substr(kList.find(u"\nheader"));
    InlineRowsReport r(white, {{u"alpha"}, {u"beta"}, {u"gamma"}});
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    LayOutScreenPages(in, 0);
    std::vector<unsigned char> page = Pixels([in](HDC dc) { PaintScreenPage(in, dc, 0); });
    std::vector<unsigned char> window = Pixels([in](HDC dc) { PaintReportInto(in, dc, RECT{0, 0, 800, 600}); });
    ASSERT_EQ(page.size(), window.size());
    EXPECT_TRUE(page == window);
    // Something was drawn: not every pixel is the background.
    EXPECT_NE(std::count(page.begin(), page.end(), 0xFF), std::ptrdiff_t(page.size()));
}

}  // namespace

namespace {

// The width and height in a PNG file's header.
std::pair<int, int> PngSize(const std::string& path) {
    unsigned char head[24] = {};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return {0, 0};
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n != sizeof head) return {0, 0};
    auto be = [&](int at) {
        return int(head[at]) << 24 | int(head[at + 1]) << 16 | int(head[at + 2]) << 8 | int(head[at + 3]);
    };
    return {be(16), be(20)};
}

// One PNG for every page of the layout's page table (a row taller than a
// page takes the pages it spans), each as wide as the report.
TEST(RenderPage, OnePngForEveryPageOfThePageTable) {
    struct Case {
        const char* name;
        int detailHeight;
        int zoom;
        int rows;
    } cases[] = {{"rows of 25 pixels", 25, 0, 60},
                 {"rows of 25 pixels at zoom 200", 25, 200, 60},
                 {"rows taller than a page", 700, 0, 3},
                 {"grouped rows at zoom 50", 25, 50, 90}};
    for (const Case& c : cases) {
        std::u16string source =
            u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=" +
            text16::FromUtf8(std::to_string(c.detailHeight)) +
            u")\ntable(column=(type=char(10) name=n dbname=\"t.n\"))\n"
            u"group(level=1 header.height=20 trailer.height=20 by=(\"left(n, 2)\"))\n"
            u"column(band=detail id=1 x=\"3\" y=\"2\" width=\"80\" height=\"20\" name=n)\n"
            u"text(band=header x=\"900\" y=\"1\" width=\"100\" height=\"18\" text=\"far right\" name=far)\n";
        std::vector<std::u16string> names;
        for (int i = 0; i < c.rows; ++i) names.push_back(u"n" + text16::FromUtf8(std::to_string(100 + i)));
        std::vector<InlineRowsReport::Row> rows;
        for (const auto& n : names) rows.push_back({n.c_str()});
        InlineRowsReport r(source, rows);
        ASSERT_NE(r.instance, nullptr) << c.name;
        const std::string dir = ::testing::TempDir() + "lv-render-pages-" + std::to_string(&c - cases);
        std::filesystem::remove_all(dir);
        std::vector<std::string> files;
        std::string why;
        ASSERT_TRUE(RenderPagesToPng(r.instance, dir, c.zoom, &files, &why)) << c.name << ": " << why;
        const LXPagingState& paging = PagingOf(r.instance);
        ASSERT_GT(paging.pageCount, 0) << c.name;
        int32_t pages = 0;
        for (int32_t i = 0; i < paging.pageCount; ++i) pages += paging.pages[i].span;
        EXPECT_EQ(int32_t(files.size()), pages) << c.name;
        EXPECT_GT(pages, 1) << c.name;
        const int zoom = c.zoom == 0 ? 100 : c.zoom;
        for (const std::string& f : files) {
            auto [width, height] = PngSize(f);
            EXPECT_GE(width, 1000 * zoom / 100) << c.name << " " << f;  // the text at x 900 is whole
            EXPECT_EQ(height, kRenderPageHeight) << c.name << " " << f;
        }
        std::filesystem::remove_all(dir);
    }
}

}  // namespace

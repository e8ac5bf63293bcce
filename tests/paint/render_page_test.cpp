// Rendering a report's screen pages: each page drawn through the recording
// device context puts a row's text inside the rectangle the layout gave
// that row, also on a page after the first; the zoom scales the drawing;
// the report window's paint gives the same picture.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "control/report_paint.h"
#include "data/aggregate_report.h"
#include "data/buffer.h"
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
    std::vector<int> pages = ScreenPageFirstRows(in);
    ASSERT_GE(pages.size(), 2u);  // 60 rows of 25 pixels on 600-pixel pages
    TableData* t = in->tableData;
    lvGdiSetTestFont(TestFontConfig{true, 7, 13, 10, 0});
    int detailTop = -1;
    for (int32_t p = 0; p < 2; ++p) {
        int32_t first = pages[size_t(p)];
        int32_t probe = first + 3;  // a row inside the page
        ASSERT_LT(probe, size_t(p) + 1 < pages.size() ? pages[size_t(p) + 1] : 60);
        HDC dc = lvCreateRecordingDC(kRenderPageWidth, kRenderPageHeight, false);
        PaintScreenPage(in, dc, first);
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

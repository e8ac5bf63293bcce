// Rendering a report's screen pages: each page drawn through the recording
// device context puts a row's text inside the rectangle the layout gave
// that row, also on a page after the first.
#include <gtest/gtest.h>

#include <string>

#include "data/aggregate_report.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "host/render_pages.h"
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

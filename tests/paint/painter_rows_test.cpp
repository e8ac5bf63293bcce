// The rows of a rendered screen page through the recording device context:
// n-up rows side by side, band colours that follow the painted row, page
// numbers of each page's footer, rows clipped to their own rectangle, the
// grand totals of a report without rows and of a summary taller than a
// page, and the tree style's hidden rows,
// expand boxes and connecting lines.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/aggregate_report.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "host/render_pages.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "styles/tree.h"

namespace {

using Ops = std::vector<LvDrawOp>;

// Every page of the report's screen view, painted through a recording DC.
std::vector<Ops> RenderOps(LXInstance* in, int zoom = 0) {
    LayOutScreenPages(in, zoom);
    std::vector<Ops> pages;
    for (const ScreenPage& page : ScreenPages(in)) {
        HDC dc = lvCreateRecordingDC(in->clientWidth, in->clientHeight, false);
        PaintScreenPage(in, dc, page);
        pages.push_back(lvDcRecordedOps(dc));
        DeleteDC(dc);
    }
    return pages;
}

std::vector<const LvDrawOp*> TextsOf(const Ops& ops, const std::u16string& text) {
    std::vector<const LvDrawOp*> found;
    for (const LvDrawOp& op : ops)
        if (op.name == "DrawTextW" && op.text == text) found.push_back(&op);
    return found;
}

class PainterRows : public ::testing::Test {
protected:
    void SetUp() override { lvGdiSetTestFont(TestFontConfig{true, 7, 13, 10, 0}); }
    void TearDown() override { lvGdiSetTestFont(TestFontConfig{}); }
};

// rows_per_detail=3: three rows side by side on one detail line, each drawn
// once, the next three a line further down.
TEST_F(PainterRows, NUpRowsSitSideBySideEachDrawnOnce) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0 rows_per_detail=3)\nheader(height=10)\ndetail(height=20)\n"
        u"table(column=(type=char(10) name=n dbname=\"t.n\"))\n"
        u"column(band=detail id=1 row_in_detail=1 x=\"0\" y=\"2\" width=\"60\" height=\"16\" name=n_1)\n"
        u"column(band=detail id=1 row_in_detail=2 x=\"100\" y=\"2\" width=\"60\" height=\"16\" name=n_2)\n"
        u"column(band=detail id=1 row_in_detail=3 x=\"200\" y=\"2\" width=\"60\" height=\"16\" name=n_3)\n";
    std::vector<std::u16string> names;
    std::vector<InlineRowsReport::Row> rows;
    for (int i = 0; i < 7; ++i) names.push_back(u"r" + text16::FromUtf8(std::to_string(i)));
    for (const auto& n : names) rows.push_back({n.c_str()});
    InlineRowsReport r(source, rows);
    ASSERT_NE(r.instance, nullptr);
    std::vector<Ops> pages = RenderOps(r.instance);
    ASSERT_EQ(pages.size(), 1u);
    int top = -1;
    for (int i = 0; i < 7; ++i) {
        auto drawn = TextsOf(pages[0], names[size_t(i)]);
        ASSERT_EQ(drawn.size(), 1u) << "row " << i;
        if (i == 0) top = drawn[0]->args[1];
        EXPECT_EQ(drawn[0]->args[0], 100 * (i % 3)) << "row " << i;
        EXPECT_EQ(drawn[0]->args[1], top + 20 * (i / 3)) << "row " << i;
    }
}

// The detail band's colour expression is evaluated for the row it fills:
// a zebra of getrow().
TEST_F(PainterRows, BandColourFollowsThePaintedRow) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=10)\n"
        u"detail(height=20 color=\"16777215~tif(mod(getrow(), 2) = 0, 255, 65280)\")\n"
        u"table(column=(type=char(10) name=n dbname=\"t.n\"))\n"
        u"column(band=detail id=1 x=\"0\" y=\"2\" width=\"60\" height=\"16\" name=n)\n";
    InlineRowsReport r(source, {{u"a"}, {u"b"}, {u"c"}, {u"d"}});
    ASSERT_NE(r.instance, nullptr);
    std::vector<Ops> pages = RenderOps(r.instance);
    ASSERT_EQ(pages.size(), 1u);
    std::vector<COLORREF> fills;
    for (const LvDrawOp& op : pages[0])
        if (op.name == "FillRgn") fills.push_back(op.brushColor);
    EXPECT_EQ(fills, (std::vector<COLORREF>{65280, 255, 65280, 255}));
}

// Each page's footer shows that page's number, of the pages the layout
// made.
TEST_F(PainterRows, FooterPageNumbersAreThePagesOwn) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=30)\nfooter(height=20)\n"
        u"table(column=(type=char(10) name=n dbname=\"t.n\"))\n"
        u"column(band=detail id=1 x=\"0\" y=\"2\" width=\"60\" height=\"16\" name=n)\n"
        u"compute(band=footer expression=\"'Page ' + string(page()) + ' of ' + string(pagecount())\" x=\"0\" y=\"2\" "
        u"width=\"200\" height=\"16\" name=pg)\n";
    std::vector<std::u16string> names;
    std::vector<InlineRowsReport::Row> rows;
    for (int i = 0; i < 50; ++i) names.push_back(u"n" + text16::FromUtf8(std::to_string(i)));
    for (const auto& n : names) rows.push_back({n.c_str()});
    InlineRowsReport r(source, rows);
    ASSERT_NE(r.instance, nullptr);
    std::vector<Ops> pages = RenderOps(r.instance);
    ASSERT_GE(pages.size(), 3u);  // 50 rows of 30 pixels on pages of about 560
    const std::u16string count = text16::FromUtf8(std::to_string(pages.size()));
    for (size_t p = 0; p < pages.size(); ++p) {
        std::u16string want = u"Page " + text16::FromUtf8(std::to_string(p + 1)) + u" of " + count;
        EXPECT_EQ(TextsOf(pages[p], want).size(), 1u) << "page " << p + 1;
    }
}

// A row draws within its own rectangle (from the pixel above it): a text
// taller than its row does not run over the rows and trailers below.
TEST_F(PainterRows, RowsAreClippedToTheirRectangle) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=10)\ndetail(height=20)\n"
        u"table(column=(type=char(10) name=n dbname=\"t.n\"))\n"
        u"group(level=1 header.height=0 trailer.height=20 by=(\"n\"))\n"
        u"column(band=detail id=1 x=\"0\" y=\"2\" width=\"60\" height=\"60\" name=n)\n"
        u"text(band=trailer.1 text=\"end\" x=\"0\" y=\"2\" width=\"60\" height=\"16\" name=t)\n";
    InlineRowsReport r(source, {{u"a"}, {u"b"}});
    ASSERT_NE(r.instance, nullptr);
    std::vector<Ops> pages = RenderOps(r.instance);
    ASSERT_EQ(pages.size(), 1u);
    auto rowA = TextsOf(pages[0], u"a");
    ASSERT_EQ(rowA.size(), 1u);
    const int rowTop = rowA[0]->args[1] - 2;
    EXPECT_EQ(rowA[0]->clip.top, rowTop - 1);
    EXPECT_EQ(rowA[0]->clip.bottom, rowTop + 20);
    auto trailers = TextsOf(pages[0], u"end");
    ASSERT_EQ(trailers.size(), 2u);
    EXPECT_EQ(trailers[0]->clip.top, rowTop + 20 - 1);
    EXPECT_EQ(trailers[0]->clip.bottom, rowTop + 40);
}

// A report without rows still shows its grand totals, at the top of the
// detail area.
TEST_F(PainterRows, ReportWithoutRowsShowsItsSummary) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=10)\ndetail(height=20)\nsummary(height=20)\n"
        u"table(column=(type=long name=n dbname=\"t.n\"))\n"
        u"column(band=detail id=1 x=\"0\" y=\"2\" width=\"60\" height=\"16\" name=n)\n"
        u"compute(band=summary expression=\"'rows: ' + string(count(n for all))\" x=\"5\" y=\"2\" width=\"100\" "
        u"height=\"16\" name=total)\n";
    InlineRowsReport r(source, {});
    ASSERT_NE(r.instance, nullptr);
    std::vector<Ops> pages = RenderOps(r.instance);
    ASSERT_EQ(pages.size(), 1u);
    auto total = TextsOf(pages[0], u"rows: 0");
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(total[0]->args[0], 5);
    EXPECT_EQ(total[0]->args[1], r.instance->detailBand->windowTop + 2);
}

// A summary taller than what is left of the page runs onto the pages after
// it: its bottom is drawn inside the detail area of the last page.
TEST_F(PainterRows, SummaryTallerThanThePageRunsOntoTheNextPages) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=20)\nsummary(height=700)\n"
        u"table(column=(type=char(10) name=n dbname=\"t.n\"))\n"
        u"column(band=detail id=1 x=\"0\" y=\"2\" width=\"60\" height=\"16\" name=n)\n"
        u"text(band=summary text=\"top\" x=\"5\" y=\"2\" width=\"100\" height=\"16\" name=first)\n"
        u"text(band=summary text=\"bottom\" x=\"5\" y=\"680\" width=\"100\" height=\"16\" name=last)\n";
    InlineRowsReport r(source, {{u"a"}, {u"b"}});
    ASSERT_NE(r.instance, nullptr);
    std::vector<Ops> pages = RenderOps(r.instance);
    // The last row goes to a page of its own with the summary's start; the
    // rest of the summary takes the page after it.
    ASSERT_EQ(pages.size(), 3u);
    const BandDefinition* detail = r.instance->detailBand;
    auto inside = [&](const LvDrawOp* op) {
        return op->args[1] >= detail->windowTop && op->args[3] <= detail->windowBottom;
    };
    EXPECT_EQ(TextsOf(pages[1], u"b").size(), 1u);
    auto top = TextsOf(pages[1], u"top");
    ASSERT_EQ(top.size(), 1u);
    EXPECT_TRUE(inside(top[0]));
    auto bottom = TextsOf(pages[2], u"bottom");
    ASSERT_EQ(bottom.size(), 1u);
    EXPECT_TRUE(inside(bottom[0]));
}

// The tree style: a collapsed node hides its rows, and the next node's
// header follows at once; every node has its expand box at its level's
// indent; expanded, the rows show again and dotted grey lines join them to
// their node.
TEST_F(PainterRows, TreeHidesCollapsedRowsAndDrawsBoxesAndLines) {
    const auto source = [](int expandTo) {
        return u"release 10;\nlorvantine(units=1 processing=8)\nheader(height=10)\ndetail(height=20)\n"
               u"table(column=(type=char(10) name=g dbname=\"t.g\") column=(type=char(10) name=n dbname=\"t.n\"))\n"
               u"group(level=1 header.height=20 trailer.height=0 by=(\"g\"))\n"
               u"tree(type=1 showconnectlines=yes showleafnodeconnectLines=yes indent=20 showtreenodeicon=no "
               u"defaultexpandtolevel=" +
               text16::FromUtf8(std::to_string(expandTo)) +
               u" stateiconalignmode=0)\n"
               u"column(band=header.1 id=1 x=\"40\" y=\"2\" width=\"60\" height=\"16\" name=g)\n"
               u"column(band=detail id=2 x=\"60\" y=\"2\" width=\"60\" height=\"16\" name=n)\n";
    };
    const std::vector<InlineRowsReport::Row> rows = {{u"A", u"a1"}, {u"A", u"a2"}, {u"B", u"b1"}};
    struct Case {
        int expandTo;
        bool rowsShown;
    } cases[] = {{1, false}, {2, true}};
    for (const Case& c : cases) {
        InlineRowsReport r(source(c.expandTo), rows);
        ASSERT_NE(r.instance, nullptr);
        std::vector<Ops> pages = RenderOps(r.instance);
        ASSERT_EQ(pages.size(), 1u);
        const Ops& ops = pages[0];
        auto a = TextsOf(ops, u"A");
        auto b = TextsOf(ops, u"B");
        ASSERT_EQ(a.size(), 1u) << c.expandTo;
        ASSERT_EQ(b.size(), 1u) << c.expandTo;
        for (const char16_t* leaf : {u"a1", u"a2", u"b1"})
            EXPECT_EQ(TextsOf(ops, leaf).size(), c.rowsShown ? 1u : 0u) << c.expandTo;
        EXPECT_EQ(b[0]->args[1] - a[0]->args[1], c.rowsShown ? 20 + 2 * 20 : 20) << c.expandTo;
        // The expand boxes: one a node, centred on x 16 (level 0), 9 wide.
        std::vector<int> boxTops;
        for (const LvDrawOp& op : ops)
            if (op.name == "StretchBlt") {
                EXPECT_EQ(op.args[0], 16 - 4) << c.expandTo;
                EXPECT_EQ(op.args[2] - op.args[0], 9) << c.expandTo;
                boxTops.push_back(op.args[1]);
            }
        ASSERT_EQ(boxTops.size(), 2u) << c.expandTo;
        EXPECT_EQ(boxTops[0], a[0]->args[1] - 2 + 10 - 4) << c.expandTo;  // centred on the header
        // Dotted grey lines, only to shown rows: from the node's box down
        // along x 16, and across to the row (leaf level 1 at x 20 + 16).
        std::map<int, int> dotsInColumn;
        int across = 0;
        for (const LvDrawOp& op : ops)
            if (op.name == "SetPixel") {
                EXPECT_EQ(op.args[2], 0x7A7A7A) << c.expandTo;
                ++dotsInColumn[op.args[0]];
                if (op.args[0] > 16) ++across;
            }
        if (c.rowsShown) {
            EXPECT_GT(dotsInColumn[16], 10);
            EXPECT_GT(across, 0);
            EXPECT_EQ(dotsInColumn.count(17), 0u);  // every second pixel
        } else {
            EXPECT_TRUE(dotsInColumn.empty());
        }
    }
}

}  // namespace

// The painter: the drawing calls, through the recording device context, for
// a grouped report with a selected row and a screen page break (golden
// list), and texts drawn where the layout put their rows.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "paint/band_regions.h"
#include "data/aggregate_report.h"
#include "data/buffer.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/row_layout.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"

namespace {

const std::u16string kGrouped =
    u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=12)\ndetail(height=10)\nsummary(height=10)\n"
    u"footer(height=10)\n"
    u"table(column=(type=long name=g dbname=\"t.g\"))\n"
    u"group(level=1 header.height=8 trailer.height=8 by=(\"g\"))\n"
    u"text(band=header x=\"1\" y=\"1\" width=\"60\" height=\"10\" text=\"Title\" name=title)\n"
    u"text(band=header.1 x=\"2\" y=\"0\" width=\"40\" height=\"8\" text=\"Group\" name=gh)\n"
    u"column(band=detail id=1 x=\"3\" y=\"0\" width=\"30\" height=\"10\" name=g)\n"
    u"compute(band=trailer.1 x=\"4\" y=\"0\" width=\"40\" height=\"8\" expression=\"'n=' + string(count(g for group 1))\" "
    u"name=n)\n"
    u"compute(band=summary x=\"5\" y=\"0\" width=\"40\" height=\"10\" expression=\"'all=' + string(count(g for all))\" "
    u"name=all)\n"
    u"text(band=footer x=\"6\" y=\"0\" width=\"40\" height=\"10\" text=\"End\" name=f)\n";

RowGeometry* Geo(LXInstance* in, int32_t row) {
    TableData* t = in->tableData;
    return RowGeometryOf(t->primaryBuffer->rows[row], t->geometrySlot);
}

// Sets the report up as a 96-dpi screen view of width x height.
void ScreenView(LXInstance* in, int width, int height) {
    in->screenPixelsPerInchX = in->screenPixelsPerInchY = 96;
    in->pixelsPerInchX = in->pixelsPerInchY = 96;
    in->clientWidth = width;
    in->clientHeight = height;
    LXRegion(in).Layout(width, height);
}

// The whole report painted into a new recording DC of the view's size.
HDC PaintAll(LXInstance* in) {
    HDC dc = lvCreateRecordingDC(in->clientWidth, in->clientHeight, false);
    PaintRecord paint;
    paint.dc = dc;
    LXPainter painter(in, &paint);
    in->root->Accept(&painter);
    return dc;
}

std::string Golden(HDC dc) {
    std::ostringstream out;
    for (const LvDrawOp& op : lvDcRecordedOps(dc)) {
        out << op.name << "(";
        for (size_t i = 0; i < op.args.size(); ++i) out << (i ? "," : "") << op.args[i];
        out << ")";
        if (!op.text.empty()) out << " \"" << std::string(op.text.begin(), op.text.end()) << "\"";
        if (!op.text.empty()) out << " color=" << std::hex << op.textColor << std::dec;
        if (op.name == "FillRect" || op.name == "FillRgn") out << " brush=" << std::hex << op.brushColor << std::dec;
        out << "\n";
    }
    return out.str();
}

TEST(Painter, GroupedReportWithSelectionAndPageSeparator) {
    InlineRowsReport r(kGrouped, {{u"1"}, {u"1"}, {u"2"}});
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    ScreenView(in, 120, 150);
    EnsurePagingState(in)->pageHeight = 40;
    Geo(in, 1)->flags |= rowGeometrySelected;
    ComputeRowLayout(in, true);
    lvGdiSetTestFont(TestFontConfig{true, 7, 13, 10, 0});
    HDC dc = PaintAll(in);
    std::string got = Golden(dc);
    DeleteDC(dc);
    lvGdiSetTestFont(TestFontConfig{});
    // Header band at the top; group header, rows and trailer from the
    // detail area's top (13); the selected row on the highlight; group 2
    // does not fit on the 40-pixel screen page and starts the next one
    // behind the separator; the summary after the last trailer; the footer
    // at the window's bottom. Every rectangle is lower than one and a half
    // lines of the 13-pixel font, so each text is drawn on one line.
    const char* expected =
        "DrawTextW(1,1,61,11,96) \"Title\" color=0\n"
        "DrawTextW(2,13,42,21,96) \"Group\" color=0\n"
        "DrawTextW(3,21,33,31,2144) \"1\" color=0\n"
        "FillRgn(0,31,120,41) brush=6a240a\n"
        "DrawTextW(3,31,33,41,2144) \"1\" color=ffffff\n"
        "DrawTextW(4,41,44,49,2144) \"n=2\" color=0\n"
        "DrawTextW(2,53,42,61,96) \"Group\" color=0\n"
        "FillRect(0,51,120,52) brush=c8d0d4\n"
        "FillRect(0,52,120,53) brush=808080\n"
        "DrawTextW(3,61,33,71,2144) \"2\" color=0\n"
        "DrawTextW(4,71,44,79,2144) \"n=1\" color=0\n"
        "DrawTextW(5,79,45,89,2144) \"all=3\" color=0\n"
        "DrawTextW(6,140,46,150,96) \"End\" color=0\n";
    EXPECT_EQ(got, expected);
}

TEST(Painter, LinesShapesAndButtons) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=60)\ndetail(height=10)\n"
        u"table(column=(type=long name=g dbname=\"t.g\"))\n"
        u"line(band=header x1=\"50\" y1=\"3\" x2=\"2\" y2=\"3\" pen.style=\"0\" pen.width=\"1\" pen.color=\"255\")\n"
        u"rectangle(band=header x=\"5\" y=\"10\" width=\"20\" height=\"10\" brush.hatch=\"6\" "
        u"brush.color=\"65280\" pen.color=\"0\")\n"
        u"roundrectangle(band=header x=\"30\" y=\"10\" width=\"20\" height=\"10\" ellipsewidth=\"4\" "
        u"ellipseheight=\"6\" brush.hatch=\"6\" brush.color=\"255\")\n"
        u"button(band=header x=\"5\" y=\"30\" width=\"40\" height=\"20\" text=\"Go\" htextalign=\"1\" "
        u"color=\"255\")\n"
        u"button(band=header x=\"60\" y=\"30\" width=\"40\" height=\"20\" text=\"No\" enabled=no)\n";
    InlineRowsReport r(source, {{u"1"}});
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    ScreenView(in, 120, 100);
    ComputeRowLayout(in, true);
    lvGdiSetTestFont(TestFontConfig{true, 7, 13, 10, 0});
    HDC dc = PaintAll(in);
    std::vector<LvDrawOp> ops = lvDcRecordedOps(dc);
    std::string all = Golden(dc);
    DeleteDC(dc);
    lvGdiSetTestFont(TestFontConfig{});
    auto find = [&](const std::string& name, std::vector<int> args) -> const LvDrawOp* {
        for (const LvDrawOp& op : ops)
            if (op.name == name && op.args == args) return &op;
        return nullptr;
    };
    const LvDrawOp* line = find("LineTo", {50, 3, 2, 3});
    ASSERT_NE(line, nullptr) << all;
    EXPECT_EQ(line->penColor, 0x0000FFu);
    const LvDrawOp* rect = find("Rectangle", {5, 10, 25, 20});
    ASSERT_NE(rect, nullptr) << all;
    EXPECT_EQ(rect->brushColor, 0x00FF00u);
    EXPECT_NE(find("RoundRect", {30, 10, 50, 20, 4, 6, 0, 0, 0, 0}), nullptr) << all;
    // Captions inside the face within the two-pixel raised edge, again two
    // pixels in: left aligned, one line centred; the disabled one embossed
    // in white, then in grey.
    int captions = 0;
    for (const LvDrawOp& op : ops) {
        if (op.name != "DrawTextW") continue;
        ++captions;
        if (op.text == u"Go") {
            EXPECT_EQ(op.args,
                      (std::vector<int>{9, 34, 41, 46, int(DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS)}));
            EXPECT_EQ(op.textColor, 0x0000FFu);
        }
    }
    EXPECT_EQ(captions, 3) << all;

    // While printing, buttons are drawn only when the report asks for them.
    auto captionsPrinted = [&](bool printButtons) {
        in->SetFlag2(lxFlag2Printing, true);
        in->SetFlag4(lxFlag4PrintButtons, printButtons);
        HDC printDc = lvCreateRecordingDC(120, 100, false);
        PaintRecord printPaint;
        printPaint.dc = printDc;
        LXPainter printer(in, &printPaint);
        in->root->Accept(&printer);
        int n = 0;
        for (const LvDrawOp& op : lvDcRecordedOps(printDc)) n += op.name == "DrawTextW" ? 1 : 0;
        DeleteDC(printDc);
        in->SetFlag2(lxFlag2Printing, false);
        return n;
    };
    EXPECT_EQ(captionsPrinted(false), 0);
    EXPECT_EQ(captionsPrinted(true), 3);
}

}  // namespace

namespace {

// The texts drawn in each row's band, row by row.
std::vector<std::string> TextsByRow(LXInstance* in, HDC dc, int rowHeight, int detailTop, int rows) {
    std::vector<std::string> out(size_t(rows), "");
    for (const LvDrawOp& op : lvDcRecordedOps(dc)) {
        if (op.text.empty() || op.args.size() < 2 || op.args[1] < detailTop) continue;
        size_t row = size_t((op.args[1] - detailTop) / rowHeight);
        if (row < out.size()) out[row] += std::string(op.text.begin(), op.text.end());
    }
    (void)in;
    return out;
}

// Suppressed repeating values: with sparse naming a and b, the rows
// (1,1), (1,1), (1,2), (2,2) show a and b, nothing, only b, a and b; the
// first painted row and a row starting a group show everything.
TEST(Painter, SparseLeavesOutRepeatingValues) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=10)\ndetail(height=10)\n"
        u"table(column=(type=long name=a dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\"))\n"
        u"column(band=detail id=1 x=\"0\" y=\"0\" width=\"20\" height=\"10\" name=a)\n"
        u"column(band=detail id=2 x=\"30\" y=\"0\" width=\"20\" height=\"10\" name=b)\n"
        u"sparse(names=\"a\tb\")\n";
    InlineRowsReport r(source, {{u"1", u"1"}, {u"1", u"1"}, {u"1", u"2"}, {u"2", u"2"}, {u"2", u"2"}});
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    ScreenView(in, 100, 100);
    ComputeRowLayout(in, true);
    lvGdiSetTestFont(TestFontConfig{true, 7, 13, 10, 0});
    auto paintFrom = [in](int32_t first) {
        in->tableData->firstVisibleRow = first;
        return PaintAll(in);
    };
    HDC dc = paintFrom(0);
    std::vector<std::string> got = TextsByRow(in, dc, 10, 11, 5);
    DeleteDC(dc);
    EXPECT_EQ(got, (std::vector<std::string>{"11", "", "2", "22", ""}));
    // Scrolled to row 1: it is the first painted row and shows everything.
    in->detailBand->scrollsWithRows = 1;
    in->vScrollPosition = 10;
    dc = paintFrom(1);
    got = TextsByRow(in, dc, 10, 11, 4);
    DeleteDC(dc);
    EXPECT_EQ(got, (std::vector<std::string>{"11", "2", "22", ""}));
    lvGdiSetTestFont(TestFontConfig{});
}

}  // namespace

namespace {

// A coloured detail band fills each row's strip (and nothing above the
// detail area); a selected row gets the highlight instead.
TEST(Painter, BandColourFillsEachRowStrip) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=10)\ndetail(height=10 color=\"255\")\n"
        u"table(column=(type=long name=a dbname=\"t.a\"))\n"
        u"column(band=detail id=1 x=\"0\" y=\"0\" width=\"20\" height=\"10\" name=a)\n";
    InlineRowsReport r(source, {{u"1"}, {u"2"}, {u"3"}});
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    ScreenView(in, 100, 100);
    Geo(in, 1)->flags |= rowGeometrySelected;
    ComputeRowLayout(in, true);
    HDC dc = PaintAll(in);
    std::vector<std::pair<int, int>> strips;
    for (const LvDrawOp& op : lvDcRecordedOps(dc))
        if (op.name == "FillRgn" && op.brushColor == RGB(255, 0, 0)) strips.emplace_back(op.clip.top, op.clip.bottom);
    DeleteDC(dc);
    EXPECT_EQ(strips, (std::vector<std::pair<int, int>>{{11, 21}, {31, 41}}));
}

}  // namespace

// Grid lines of a grid report through the recording device context: when
// they are drawn by grid-lines mode, where the row, header and column lines
// go, their colour, and the line left out under a repeated sparse value.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "paint/band_regions.h"
#include "data/aggregate_report.h"
#include "data/row_geometry.h"
#include "objects/column.h"
#include "paint/grid_lines.h"
#include "control/report_window.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/row_layout.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"
#include "styles/grid_columns.h"
#include "styles/grid_interaction.h"

namespace {

std::u16string GridReport(int mode) {
    return u"release 10;\nlorvantine(units=1 processing=1 grid.lines=" + std::u16string(1, char16_t(u'0' + mode)) +
           u")\nheader(height=20)\ndetail(height=16)\n"
           u"table(column=(type=char(10) name=a dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\"))\n"
           u"text(band=header x=\"2\" y=\"2\" width=\"60\" height=\"16\" text=\"A\" name=a_t)\n"
           u"text(band=header x=\"64\" y=\"2\" width=\"40\" height=\"16\" text=\"B\" name=b_t)\n"
           u"column(band=detail id=1 x=\"2\" y=\"0\" width=\"60\" height=\"16\" name=a tabsequence=10)\n"
           u"column(band=detail id=2 x=\"64\" y=\"0\" width=\"40\" height=\"16\" name=b tabsequence=20)\n"
           u"sparse(names=\"a\")\n";
}

// Every line drawn: "x1,y1-x2,y2".
std::string Lines(HDC dc, COLORREF* color = nullptr) {
    std::ostringstream out;
    for (const LvDrawOp& op : lvDcRecordedOps(dc)) {
        if (op.name != "LineTo") continue;
        out << op.args[0] << "," << op.args[1] << "-" << op.args[2] << "," << op.args[3] << " ";
        if (color != nullptr) *color = op.penColor;
    }
    return out.str();
}

class GridLinesTest : public ::testing::Test {
protected:
    void Open(int mode, std::vector<InlineRowsReport::Row> rows) {
        report_ = std::make_unique<InlineRowsReport>(GridReport(mode), rows);
        in_ = report_->instance;
        ASSERT_NE(in_, nullptr);
        in_->screenPixelsPerInchX = in_->screenPixelsPerInchY = 96;
        in_->pixelsPerInchX = in_->pixelsPerInchY = 96;
        in_->clientWidth = 200;
        in_->clientHeight = 120;
        LXRegion(in_).Layout(200, 120);
        ComputeRowLayout(in_, true);
        ASSERT_NE(in_->gridColumns, nullptr);
        ASSERT_EQ(in_->gridColumns->count, 2);
    }
    std::string Paint(COLORREF* color = nullptr) {
        HDC dc = lvCreateRecordingDC(200, 120, false);
        PaintRecord paint;
        paint.dc = dc;
        PaintGridLines(in_, &paint);
        std::string lines = Lines(dc, color);
        DeleteDC(dc);
        return lines;
    }

    std::unique_ptr<InlineRowsReport> report_;
    LXInstance* in_ = nullptr;
};

TEST_F(GridLinesTest, LinesUnderRowsAndHeadersAndAtColumnEdges) {
    Open(0, {{u"x", u"1"}, {u"y", u"2"}});
    // Arranged: a at 2..62, b at 64..104. Header band 0..20, then the
    // separator pixel; rows from 21, 16 high.
    COLORREF color = 0;
    EXPECT_EQ(Paint(&color),
              "0,0-104,0 0,20-104,20 "      // top and under the header
              "0,36-104,36 0,52-104,52 "    // under each row
              "61,1-61,53 103,0-103,53 ");  // column edges, the last from the top
    EXPECT_EQ(color, GetSysColor(COLOR_BTNFACE));
}

// Every grid-lines mode on every device: whether lines are drawn (and
// columns may be resized and moved), and that the painter draws them then
// and only then, black on the printer.
TEST_F(GridLinesTest, ModeByDeviceTable) {
    enum Device { screen, preview, printer };
    struct Case {
        int mode;
        Device device;
        bool drawn;
    } cases[] = {
        {0, screen, true},   {0, preview, true},   {0, printer, true},   // always
        {1, screen, false},  {1, preview, false},  {1, printer, false},  // never
        {2, screen, true},   {2, preview, false},  {2, printer, false},  // on the screen only
        {3, screen, false},  {3, preview, true},   {3, printer, true},   // printing and preview only
        {4, screen, false},  {4, preview, false},  {4, printer, false},  // no such mode
    };
    const char* names[] = {"screen", "preview", "printer"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + names[c.device]);
        Open(0, {{u"x", u"1"}});
        in_->gridLines = int16_t(c.mode);
        in_->SetFlag2(lxFlag2PrintPreview, c.device == preview);
        in_->SetFlag2(lxFlag2Printing, c.device == printer);
        EXPECT_EQ(AreGridLinesVisible(in_), c.drawn ? 1 : 0);
        EXPECT_EQ(CanResizeGridColumns(in_), c.drawn ? 1 : 0);
        COLORREF color = 0x123456;
        EXPECT_EQ(!Paint(&color).empty(), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(color, c.device == printer ? COLORREF(0) : GetSysColor(COLOR_BTNFACE));
        }
        in_->SetFlag2(lxFlag2PrintPreview, false);
        in_->SetFlag2(lxFlag2Printing, false);
    }
}

TEST_F(GridLinesTest, ColourAgainstTheBackground) {
    Open(0, {{u"x", u"1"}});
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(GridLineColor(in_, RGB(255, 255, 255)), face);
    EXPECT_EQ(GridLineColor(in_, face), GetSysColor(COLOR_BTNSHADOW));
    in_->SetFlag2(lxFlag2Printing, true);
    EXPECT_EQ(GridLineColor(in_, RGB(255, 255, 255)), 0u);
    EXPECT_EQ(GridLineInset(in_), 5);
    in_->SetFlag2(lxFlag2Printing, false);
    in_->SetFlag2(lxFlag2PrintPreview, true);
    EXPECT_EQ(GridLineInset(in_), 1);
    in_->SetFlag2(lxFlag2PrintPreview, false);
    EXPECT_EQ(GridLineInset(in_), 2);
}

TEST_F(GridLinesTest, RepeatedSparseValueLeavesItsCellOpen) {
    Open(0, {{u"x", u"1"}, {u"x", u"2"}, {u"y", u"3"}});
    std::vector<bool> first = SuppressedRepeatingColumns(in_, 0);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(first[0]);
    EXPECT_FALSE(first[1]);  // b is not in the sparse list
    EXPECT_FALSE(SuppressedRepeatingColumns(in_, 1)[0]);
    EXPECT_FALSE(SuppressedRepeatingColumns(in_, 2)[0]);  // the last row
    // Under row 0 only column b gets its line (from 2 left of it).
    EXPECT_NE(Paint().find("0,52-104,52 "), std::string::npos);
    std::string lines = Paint();
    EXPECT_NE(lines.find("62,36-104,36 "), std::string::npos) << lines;
    EXPECT_EQ(lines.find("0,36-104,36 "), std::string::npos) << lines;
}

TEST_F(GridLinesTest, ColumnAtPoint) {
    Open(0, {{u"x", u"1"}, {u"y", u"2"}});
    UpdateVisibleRowRange(in_);
    GobDefinition* a = in_->gridColumns->At(0);
    GobDefinition* b = in_->gridColumns->At(1);
    struct Case {
        const char* name;
        int32_t row;
        int x, y;
        bool selectedMouse;
        GobDefinition* clicked;
        int which;  // 0 none, 1 a, 2 b
    } cases[] = {
        {"a in row 0", 0, 30, 28, false, a, 1},
        {"b in row 1", 1, 80, 44, false, a, 2},
        {"gap between the columns", 0, 63, 28, false, a, 0},
        {"y in another row", 0, 30, 44, false, a, 0},
        {"row out of range", 5, 30, 28, false, a, 0},
        {"nothing clicked, a column", 0, 30, 28, false, nullptr, 0},
        {"tolerance keeps the edge out", 0, 3, 28, true, a, 0},
        {"tolerance keeps the top out", 0, 30, 22, true, a, 0},
        {"inside the tolerance", 0, 30, 28, true, a, 1},
    };
    for (const Case& c : cases) {
        in_->SetFlag2(lxFlag2SelectedMouse, c.selectedMouse);
        in_->clickedObject = c.clicked;
        GobDefinition* hit = GridColumnAtPoint(in_, c.row, c.x, c.y);
        EXPECT_EQ(hit, c.which == 1 ? a : c.which == 2 ? b : nullptr) << c.name;
    }
    // A column outside the tab order is not hit.
    static_cast<ColumnDefinition*>(a)->tabSequence = 32766;
    in_->SetFlag2(lxFlag2SelectedMouse, false);
    in_->clickedObject = a;
    EXPECT_EQ(GridColumnAtPoint(in_, 0, 30, 28), nullptr);
}

// The drawing calls of a whole paint with the given name.
int CountOps(HDC dc, const std::string& name, std::string* last = nullptr) {
    int n = 0;
    for (const LvDrawOp& op : lvDcRecordedOps(dc)) {
        if (op.name != name) continue;
        ++n;
        if (last != nullptr) {
            *last = "";
            for (size_t i = 0; i < 4 && i < op.args.size(); ++i) *last += (i ? "," : "") + std::to_string(op.args[i]);
        }
    }
    return n;
}

TEST_F(GridLinesTest, RowIndicatorTable) {
    struct Case {
        const char* name;
        int mode;
        int16_t kind;
        bool focus, printing;
        const char* op;
        int count;
        const char* where;
    } cases[] = {
        {"frame without grid lines", 1, 1, false, false, "DrawFocusRect", 1, "0,36,200,53"},
        {"frame under grid lines, no focus", 0, 1, false, false, "DrawFocusRect", 0, ""},
        {"frame over grid lines with focus", 0, 1, true, false, "DrawFocusRect", 1, "0,36,200,53"},
        {"bitmap", 0, 3, false, false, "TransparentBlt", 1, "0,37,8,45"},
        {"none", 1, 0, true, false, "DrawFocusRect", 0, ""},
        {"printing", 1, 1, false, true, "DrawFocusRect", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.mode, {{u"x", u"1"}, {u"y", u"2"}});
        UpdateVisibleRowRange(in_);
        in_->tableData->currentRow = 1;
        in_->focusIndicatorKind = c.kind;
        in_->focusIndicatorBitmap = c.kind == 3 ? CreateBitmap(8, 8, 1, 32, nullptr) : nullptr;
        in_->SetFlag2(lxState2HasFocus, c.focus);
        in_->SetFlag2(lxFlag2Printing, c.printing);
        HDC dc = lvCreateRecordingDC(200, 120, false);
        PaintRecord paint;
        paint.dc = dc;
        LXPainter painter(in_, &paint);
        in_->root->Accept(&painter);
        std::string where;
        EXPECT_EQ(CountOps(dc, c.op, &where), c.count);
        if (c.count > 0) {
            EXPECT_EQ(where, c.where);
        }
        DeleteDC(dc);
        in_->SetFlag2(lxFlag2Printing, false);
        if (in_->focusIndicatorBitmap != nullptr) DeleteObject(in_->focusIndicatorBitmap);
        in_->focusIndicatorBitmap = nullptr;
        in_->focusIndicatorKind = 0;
    }
}

}  // namespace

namespace {

// Three header bands over three columns: the middle band's heading "AB"
// spans a and b. A crosstab element names a as the one row key.
const char16_t* kThreeHeaderBands =
    u"release 10;\nlorvantine(units=1 processing=1 grid.lines=0)\n"
    u"header[1](height=20) header[2](height=20) header[3](height=20)\ndetail(height=16)\n"
    u"table(column=(type=char(10) name=a dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\")"
    u" column=(type=long name=c dbname=\"t.c\"))\n"
    u"text(band=header[1] x=\"2\" y=\"2\" width=\"60\" height=\"16\" text=\"T\" name=a_1)\n"
    u"text(band=header[1] x=\"64\" y=\"2\" width=\"40\" height=\"16\" text=\"T\" name=b_1)\n"
    u"text(band=header[1] x=\"106\" y=\"2\" width=\"40\" height=\"16\" text=\"T\" name=c_1)\n"
    u"text(band=header[2] x=\"2\" y=\"2\" width=\"60\" height=\"16\" text=\"AB\" name=a_2)\n"
    u"text(band=header[2] x=\"64\" y=\"2\" width=\"40\" height=\"16\" text=\"AB\" name=b_2)\n"
    u"text(band=header[2] x=\"106\" y=\"2\" width=\"40\" height=\"16\" text=\"C\" name=c_2)\n"
    u"text(band=header[3] x=\"2\" y=\"2\" width=\"60\" height=\"16\" text=\"a\" name=a_t)\n"
    u"text(band=header[3] x=\"64\" y=\"2\" width=\"40\" height=\"16\" text=\"b\" name=b_t)\n"
    u"text(band=header[3] x=\"106\" y=\"2\" width=\"40\" height=\"16\" text=\"c\" name=c_t)\n"
    u"column(band=detail id=1 x=\"2\" y=\"0\" width=\"60\" height=\"16\" name=a tabsequence=10)\n"
    u"column(band=detail id=2 x=\"64\" y=\"0\" width=\"40\" height=\"16\" name=b tabsequence=20)\n"
    u"column(band=detail id=3 x=\"106\" y=\"0\" width=\"40\" height=\"16\" name=c tabsequence=30)\n"
    u"crosstab(columns=\"b\" rows=\"a\" values=\"sum(c for crosstab)\" band=foreground)\n";

// The vertical lines at one x, "y1-y2" each.
std::string LinesAt(const std::string& lines, int x) {
    std::istringstream in(lines);
    std::string line, out;
    std::string prefix = std::to_string(x) + ",";
    while (in >> line) {
        if (line.rfind(prefix, 0) != 0) continue;
        int x1, y1, x2, y2;
        if (std::sscanf(line.c_str(), "%d,%d-%d,%d", &x1, &y1, &x2, &y2) == 4 && x1 == x && x2 == x)
            out += std::to_string(y1) + "-" + std::to_string(y2) + " ";
    }
    return out;
}

TEST(GridHeaderLinesTest, AHeadingOverSeveralColumnsStaysWholeAndRowHeadersRunFromTheTop) {
    InlineRowsReport report(kThreeHeaderBands, {{u"x", u"1", u"2"}});
    LXInstance* in = report.instance;
    ASSERT_NE(in, nullptr);
    in->screenPixelsPerInchX = in->screenPixelsPerInchY = 96;
    in->pixelsPerInchX = in->pixelsPerInchY = 96;
    in->clientWidth = 200;
    in->clientHeight = 140;
    LXRegion(in).Layout(200, 140);
    ComputeRowLayout(in, true);
    ASSERT_NE(in->gridColumns, nullptr);
    ASSERT_EQ(in->gridColumns->count, 3);
    auto paint = [&] {
        HDC dc = lvCreateRecordingDC(200, 140, false);
        PaintRecord record;
        record.dc = dc;
        PaintGridLines(in, &record);
        std::string lines = Lines(dc);
        DeleteDC(dc);
        return lines;
    };
    // Bands: header[1] 0..20, header[2] 21..41, header[3] 42..62, the row
    // from 63 (its line at 78). Column edges at 61, 103 and 145.
    std::string lines = paint();
    // a: through the rows and header[1]; not through the "AB" heading.
    EXPECT_EQ(LinesAt(lines, 61), "43-79 0-20 ") << lines;
    // b: its heading ends before c's, so the line runs through header[2].
    EXPECT_EQ(LinesAt(lines, 103), "43-79 0-20 21-41 ") << lines;
    // c, the last column: from the very top.
    EXPECT_EQ(LinesAt(lines, 145), "0-79 ") << lines;

    // As a crosstab with a as its row key, a's line runs from the top.
    in->presentationStyle = lxStyleCrosstab;
    lines = paint();
    in->presentationStyle = lxStyleGrid;
    EXPECT_EQ(LinesAt(lines, 61), "0-79 ") << lines;
    EXPECT_EQ(LinesAt(lines, 103), "43-79 0-20 21-41 ") << lines;
}

}  // namespace

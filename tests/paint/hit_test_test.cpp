// Hit testing of window points: the band occurrence, row, object and band
// y under a point of a grouped report laid out as a 96-dpi screen view, the
// object order rules (band order, group boxes last, lines near their
// course), rows across, the row-resize zone, and the grid columns that a
// rectangle meets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../data/aggregate_report.h"
#include "data/buffer.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "objects/gob.h"
#include "paint/band_regions.h"
#include "paint/hit_test.h"
#include "paint/row_layout.h"
#include "platform/shr/text16.h"
#include "platform/win/sysmetrics.h"

namespace {

// Header 0..20; the detail area from 21 (group header 12, rows 16,
// trailer 10), the summary after the last trailer, the footer at the
// bottom (185..200). A group box spans the whole detail band, so that a
// point on no other detail object finds it.
const std::u16string kReport =
    u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=16)\nsummary(height=14)\n"
    u"footer(height=15)\n"
    u"table(column=(type=char(4) name=g dbname=\"t.g\") column=(type=long name=n dbname=\"t.n\"))\n"
    u"group(level=1 header.height=12 trailer.height=10 by=(\"g\"))\n"
    u"text(band=header x=\"0\" y=\"2\" width=\"40\" height=\"16\" text=\"H\" name=h_t)\n"
    u"text(band=header.1 x=\"0\" y=\"0\" width=\"40\" height=\"12\" text=\"G\" name=gh_t)\n"
    u"rectangle(band=detail x=\"0\" y=\"0\" width=\"20\" height=\"16\" name=box)\n"
    u"column(band=detail id=1 x=\"0\" y=\"0\" width=\"40\" height=\"16\" name=g)\n"
    u"column(band=detail id=2 x=\"50\" y=\"0\" width=\"40\" height=\"16\" name=n)\n"
    u"line(band=detail x1=\"100\" y1=\"8\" x2=\"190\" y2=\"8\" name=ln)\n"
    u"groupbox(band=detail x=\"0\" y=\"0\" width=\"199\" height=\"16\" text=\"\" name=gb)\n"
    u"compute(band=trailer.1 x=\"0\" y=\"0\" width=\"40\" height=\"10\" expression=\"count(n for group 1)\" "
    u"name=cnt)\n"
    u"text(band=summary x=\"0\" y=\"0\" width=\"40\" height=\"14\" text=\"S\" name=s_t)\n"
    u"text(band=footer x=\"0\" y=\"0\" width=\"40\" height=\"15\" text=\"F\" name=f_t)\n"
    u"text(band=foreground x=\"180\" y=\"0\" width=\"20\" height=\"10\" text=\"*\" name=fg_t)\n"
    u"rectangle(band=background x=\"150\" y=\"185\" width=\"50\" height=\"15\" name=bg)\n";

void ScreenView(LXInstance* in, int width, int height) {
    in->screenPixelsPerInchX = in->screenPixelsPerInchY = 96;
    in->pixelsPerInchX = in->pixelsPerInchY = 96;
    in->clientWidth = int16_t(width);
    in->clientHeight = int16_t(height);
    LXRegion(in).Layout(width, height);
    ComputeRowLayout(in, true);
    UpdateVisibleRowRange(in);
}

std::string Name(const GobDefinition* o) {
    return o == nullptr ? "-" : o->name != nullptr ? text16::ToUtf8(o->name) : "?";
}

// "band row object bandY result" for a point.
std::string Hit(LXInstance* in, int x, int y) {
    ObjectHit hit;
    int16_t result = HitTestObjectAtPoint(in, x, y, &hit);
    std::string band = hit.band != nullptr ? text16::ToUtf8(DescribeBandName(in, hit.band)) : "none";
    return band + " " + std::to_string(hit.row) + " " + Name(hit.object) + " " + std::to_string(hit.bandY) + " " +
           std::to_string(result);
}

class HitTestTest : public ::testing::Test {
protected:
    void Open(const std::u16string& source, const std::vector<InlineRowsReport::Row>& rows, int width = 200,
              int height = 200) {
        report_ = std::make_unique<InlineRowsReport>(source, rows);
        in_ = report_->instance;
        ASSERT_NE(in_, nullptr);
        ScreenView(in_, width, height);
    }
    GobDefinition* Object(const char* name) {
        for (BandDefinition* band : {in_->detailBand, in_->headerBands}) {
            for (GobDefinition* o = band->firstGob; o != nullptr; o = o->next)
                if (Name(o) == name) return o;
        }
        return nullptr;
    }
    std::unique_ptr<InlineRowsReport> report_;
    LXInstance* in_ = nullptr;
};

// Rows 0 and 1 in group "x", row 2 in group "y". Window y: header 0..20,
// group header 21..33, row 0 33..49, row 1 49..65, trailer 65..75, the
// next group's header 75..87, row 2 87..103, trailer 103..113, summary
// 113..127, footer 185..200.
TEST_F(HitTestTest, PointToBandRowObjectAndBandY) {
    Open(kReport, {{u"x", u"1"}, {u"x", u"2"}, {u"y", u"3"}});
    struct Case {
        int x, y;
        const char* expected;  // band row object bandY result
    } cases[] = {
        {10, 10, "header 0 h_t 0 1"},
        {10, 0, "header 0 - 0 0"},            // the header band, above its text
        {10, 25, "header.1 0 gh_t 21 1"},     // the group header above the first row
        {10, 40, "detail 0 box 33 1"},        // the rectangle listed before the column wins
        {30, 40, "detail 0 g 33 1"},
        {60, 55, "detail 1 n 49 1"},
        {95, 55, "detail 1 gb 49 1"},         // nothing else there: the group box
        {150, 57, "detail 1 ln 49 1"},        // on the line (row 1's line at 57)
        {150, 62, "detail 1 ln 49 1"},        // within its widened box below it
        {150, 63, "detail 1 gb 49 1"},        // past the box
        {10, 70, "trailer.1 1 cnt 65 1"},     // the row's trailer
        {10, 80, "header.1 2 gh_t 75 1"},     // the next row's group header
        {10, 110, "trailer.1 2 cnt 103 1"},
        {10, 120, "summary 2 s_t 113 1"},
        {10, 150, "detail 2 - 87 0"},         // below the summary: no object
        {10, 190, "footer 2 f_t 0 1"},
        {190, 5, "foreground 0 fg_t 0 1"},    // the foreground goes over the header
        {160, 190, "background 2 bg 0 1"},    // no footer object there: the background
        {-5, 40, "none -1 - 0 0"},            // outside the client area
        {10, 201, "none -1 - 0 0"},
    };
    in_->tableData->currentRow = 2;
    for (const Case& c : cases) EXPECT_EQ(Hit(in_, c.x, c.y), c.expected) << c.x << "," << c.y;
    // The current row is left as it was.
    EXPECT_EQ(in_->tableData->currentRow, 2);
}

TEST_F(HitTestTest, RowResizeZoneAtTheBottomOfARow) {
    Open(kReport, {{u"x", u"1"}, {u"x", u"2"}, {u"y", u"3"}});
    int frame = GetSystemMetrics(SM_CYFRAME);
    struct Case {
        int16_t rowResize;
        int y;
        int16_t result;
    } cases[] = {
        {1, 65 - frame, hitRowResizeZone},  // within a frame of row 1's bottom
        {1, 64, hitRowResizeZone},
        {1, 64 - frame, hitNothing},
        {0, 64, hitNothing},                // rows cannot be resized
    };
    for (const Case& c : cases) {
        in_->rowResize = c.rowResize;
        ObjectHit hit;
        // Right of every detail object: only the zone can answer.
        EXPECT_EQ(HitTestObjectAtPoint(in_, 199, c.y, &hit), c.result) << c.rowResize << " " << c.y;
        EXPECT_EQ(hit.row, 1);
    }
    // An object there is hit all the same.
    in_->rowResize = 1;
    EXPECT_EQ(Hit(in_, 30, 64), "detail 1 g 49 1");
}

TEST_F(HitTestTest, ReportWithoutRowsFindsTheDetailBandAndNoRow) {
    Open(kReport, {});
    EXPECT_EQ(Hit(in_, 10, 40), "detail -1 - 0 0");
    EXPECT_EQ(Hit(in_, 10, 10), "header -1 h_t 0 1");
    EXPECT_EQ(Hit(in_, 10, 190), "footer -1 f_t 0 1");
}

// Three rows across: a column object names the row of its place in the
// line.
TEST_F(HitTestTest, RowsAcrossNameTheColumnsRow) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0 rows_per_detail=3)\nheader(height=10)\ndetail(height=20)\n"
        u"table(column=(type=char(10) name=n dbname=\"t.n\"))\n"
        u"column(band=detail id=1 row_in_detail=1 x=\"0\" y=\"2\" width=\"60\" height=\"16\" name=n_1)\n"
        u"column(band=detail id=1 row_in_detail=2 x=\"70\" y=\"2\" width=\"60\" height=\"16\" name=n_2)\n"
        u"column(band=detail id=1 row_in_detail=3 x=\"140\" y=\"2\" width=\"60\" height=\"16\" name=n_3)\n";
    Open(source, {{u"a"}, {u"b"}, {u"c"}, {u"d"}, {u"e"}, {u"f"}, {u"g"}});
    // The second line (rows 3, 4, 5) starts at 11 + 20.
    EXPECT_EQ(Hit(in_, 10, 35), "detail 3 n_1 31 1");
    EXPECT_EQ(Hit(in_, 80, 35), "detail 4 n_2 31 1");
    EXPECT_EQ(Hit(in_, 150, 35), "detail 5 n_3 31 1");
    EXPECT_EQ(Hit(in_, 80, 15), "detail 1 n_2 11 1");
}

// Line hits measure distances in 64 bits: a long, far line is still hit on
// its course (a 16-bit product would wrap and miss it).
TEST_F(HitTestTest, LongLinesAreHitOnTheirCourse) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=400)\ndetail(height=16)\n"
        u"table(column=(type=long name=n dbname=\"t.n\"))\n"
        u"line(band=header x1=\"0\" y1=\"0\" x2=\"4000\" y2=\"400\" name=long_ln)\n";
    Open(source, {{u"1"}}, 4100, 500);
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {
        {3000, 300, true},   // on the line
        {3000, 308, true},   // 8 pixels below it
        {3000, 330, false},  // 30 below
        {20, 2, true},       // near its start
        {4000, 399, true},   // near its end
        {2000, 100, false},
    };
    for (const Case& c : cases) {
        ObjectHit hit;
        HitTestObjectAtPoint(in_, c.x, c.y, &hit);
        EXPECT_EQ(Name(hit.object), c.hit ? "long_ln" : "-") << c.x << "," << c.y;
    }
}

int32_t gChildHeight = 0;
bool ChildHeightOfFirst(LXInstance*, const GobDefinition* object, int32_t, int32_t* height) {
    if (object->name == nullptr || text16::ToUtf8(object->name) != "nr1") return false;
    *height = gChildHeight;
    return true;
}

// Each nested-report object is judged by its own child: one that sizes to
// its child but has none for the row is simply not hit, one with a fixed
// height by that height, and the objects after them are still tested.
TEST_F(HitTestTest, NestedReportsAreJudgedByTheirOwnChild) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=10)\ndetail(height=20)\n"
        u"table(column=(type=long name=n dbname=\"t.n\"))\n"
        u"rectangle(band=detail x=\"0\" y=\"0\" width=\"40\" height=\"20\" name=nr1)\n"
        u"rectangle(band=detail x=\"50\" y=\"0\" width=\"40\" height=\"20\" name=nr2)\n"
        u"text(band=detail x=\"100\" y=\"0\" width=\"40\" height=\"20\" text=\"t\" name=after)\n";
    Open(source, {{u"1"}});
    // The two rectangles stand in for nested-report objects: the first
    // sizes to its child, the second keeps its height.
    GobDefinition* nr1 = Object("nr1");
    GobDefinition* nr2 = Object("nr2");
    ASSERT_NE(nr1, nullptr);
    ASSERT_NE(nr2, nullptr);
    nr1->kind = gobReport;
    nr1->flags |= gobFlagHeightAutosize;
    nr2->kind = gobReport;
    // Row 0 spans 11..31.
    SetNestedChildHeightLookup(nullptr);
    EXPECT_EQ(Hit(in_, 10, 15), "detail 0 - 11 0");       // no child: not hit
    EXPECT_EQ(Hit(in_, 60, 15), "detail 0 nr2 11 1");     // its own height
    EXPECT_EQ(Hit(in_, 110, 15), "detail 0 after 11 1");  // the walk goes on
    SetNestedChildHeightLookup(ChildHeightOfFirst);
    gChildHeight = 5;
    EXPECT_EQ(Hit(in_, 10, 14), "detail 0 nr1 11 1");  // within the child's 5 pixels
    EXPECT_EQ(Hit(in_, 10, 17), "detail 0 - 11 0");
    EXPECT_EQ(Hit(in_, 60, 15), "detail 0 nr2 11 1");
    SetNestedChildHeightLookup(nullptr);
    nr1->kind = gobRectangle;
    nr2->kind = gobRectangle;
}

// The grid columns a rectangle of report pixels meets over a row range.
TEST_F(HitTestTest, GridColumnsInRect) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=1 grid.lines=0)\nheader(height=20)\ndetail(height=16)\n"
        u"table(column=(type=long name=a dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\") "
        u"column=(type=long name=c dbname=\"t.c\"))\n"
        u"column(band=detail id=1 x=\"2\" y=\"0\" width=\"60\" height=\"16\" name=a tabsequence=10)\n"
        u"column(band=detail id=2 x=\"64\" y=\"0\" width=\"40\" height=\"16\" name=b tabsequence=20)\n"
        u"column(band=detail id=3 x=\"106\" y=\"0\" width=\"40\" height=\"16\" name=c tabsequence=30)\n";
    Open(source, {{u"1", u"2", u"3"}, {u"4", u"5", u"6"}});
    ASSERT_NE(in_->gridColumns, nullptr);
    auto names = [&](RECT rect, int32_t first, int32_t last) {
        std::vector<GobDefinition*> list;
        GridColumnsInRect(in_, rect, &list, first, last);
        std::string out;
        for (GobDefinition* o : list) out += (out.empty() ? "" : " ") + Name(o);
        return out;
    };
    EXPECT_EQ(names(RECT{30, 0, 70, 10}, 0, 1), "a b");
    EXPECT_EQ(names(RECT{63, 0, 64, 10}, 0, 1), "");       // the gap between a and b
    EXPECT_EQ(names(RECT{110, 20, 120, 30}, 0, 0), "");    // row 1's cell, row 0 only
    EXPECT_EQ(names(RECT{110, 20, 120, 30}, 0, 1), "c");
    EXPECT_EQ(names(RECT{0, 0, 200, 40}, -1, 1), "");      // an unset bound
}

}  // namespace

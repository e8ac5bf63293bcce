// Report walkers over a retrieved report: the band order of the walk and
// the band iterator, the report width and horizontal pages, the current
// page, the row at a window point, n-up copies and column status.
#include <string>
#include <vector>

#include "report_fixture.h"

#include "data/buffer.h"
#include "data/paging.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/report_walk.h"
#include "core/units.h"
#include "objects/column.h"
#include "objects/gob.h"

namespace {

// Opens a report with objects in several bands and one group on id, then calls the walkers
// directly and checks what they return or leave in the report. Tests set row geometry, paging
// state and flags by hand in place of a real layout. The objects are declared out of band order,
// so the order of a walk cannot come from the source text. The right edge of c2, 320 + 680 = 1000,
// sets the report width.
class ReportWalkTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        Open(u"lorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=24)\nsummary(height=30)\n"
             u"footer(height=10)\n",
             u"group(level=1 header.height=16 trailer.height=8 by=(\"id\"))\n"
             u"text(band=background name=bg text=\"b\" x=\"0\" y=\"0\" height=\"10\" width=\"10\")\n"
             u"text(band=summary name=sm text=\"s\" x=\"0\" y=\"0\" height=\"10\" width=\"10\")\n"
             u"column(band=detail id=1 name=c1 x=\"10\" y=\"0\" height=\"20\" width=\"300\")\n"
             u"column(band=detail id=2 name=c2 x=\"320\" y=\"0\" height=\"20\" width=\"680\")\n"
             u"text(band=header.1 name=gh text=\"g\" x=\"0\" y=\"0\" height=\"10\" width=\"10\")\n"
             u"compute(band=header name=hd expression=\"1\" x=\"0\" y=\"0\" height=\"10\" width=\"10\")\n"
             u"text(band=foreground name=fg text=\"f\" x=\"0\" y=\"0\" height=\"10\" width=\"10\")\n");
    }

    // Returning 0 lets the walk go on; a nonzero answer, as stopAtC2 gives below, ends it at that
    // object.
    static int Collect(LXInstance*, GobDefinition* object, void* value) {
        static_cast<std::vector<std::string>*>(value)->push_back(object->name ? text16::ToUtf8(object->name) : "?");
        return 0;
    }
    std::string Walk(int kind) {
        std::vector<std::string> names;
        ForEachBandObject(report, &names, Collect, kind);
        std::string out;
        for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
        return out;
    }
    RowGeometry* Geometry(int32_t row) { return RowGeometryOf(table->primaryBuffer->rows[row], table->geometrySlot); }
};

TEST_F(ReportWalkTest, TheWalkFollowsTheBandOrderAndTheKindFilter) {
    // The order is foreground, header, detail, summary, group header, background. Kind 0 lets all
    // kinds through, while gobText leaves out hd, which is a computed field.
    EXPECT_EQ(Walk(0), "fg hd c1 c2 sm gh bg");
    EXPECT_EQ(Walk(gobText), "fg sm gh bg");
    EXPECT_EQ(Walk(gobColumn), "c1 c2");
    EXPECT_EQ(Walk(gobColumn | 0x100), "c1 c2");  // the low byte decides
    auto stopAtC2 = [](LXInstance*, GobDefinition* o, void*) {
        return o->name != nullptr && std::u16string_view(o->name) == u"c2" ? 1 : 0;
    };
    GobDefinition* found = FindDefinitionObject(report, nullptr, stopAtC2, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::u16string(found->name), u"c2");
}

TEST_F(ReportWalkTest, TheBandIteratorKeepsItsFlags) {
    LXRegionGobIterator it(report->detailBand);
    EXPECT_TRUE(it.BeforeStart());
    EXPECT_FALSE(it.AtEnd());
    std::vector<std::string> seen;
    while (it.StepForward()) seen.push_back(text16::ToUtf8(it.GetCurrent()->name));
    EXPECT_EQ(seen, (std::vector<std::string>{"c1", "c2"}));
    EXPECT_TRUE(it.AtEnd());
    EXPECT_FALSE(it.GuardedHasNext());
    // The iterator stands past the last object here, so one step back lands on c2 and not on c1.
    // Two more steps pass c1 and reach the position before the start.
    EXPECT_TRUE(it.StepBackward());  // from the end: the last object
    EXPECT_EQ(std::u16string(it.GetCurrent()->name), u"c2");
    EXPECT_TRUE(it.StepBackward());
    EXPECT_FALSE(it.StepBackward());
    EXPECT_TRUE(it.BeforeStart());

    LXRegionGobIterator empty(report->footerBand);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.AtEnd());
    EXPECT_FALSE(empty.StepForward());
    // A null band behaves like a band without objects, so callers need no check of their own.
    LXRegionGobIterator none(nullptr);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_FALSE(none.MoveFirst());
}

TEST_F(ReportWalkTest, ReportWidthAndHorizontalPages) {
    ComputeReportWidth(report);
    EXPECT_EQ(report->reportWidth, 1000);
    report->layoutWidth = 400;
    // 1000 over a visible width of 400 is 2.5, rounded up to 3 pages. Print columns or the label
    // style hold the count at 1, though the width stays 1000.
    struct {
        int16_t columns;
        int16_t style;
        int32_t pages;
    } cases[] = {{0, lxStyleTabular, 3}, {2, lxStyleTabular, 1}, {0, lxStyleLabel, 1}};
    for (const auto& c : cases) {
        report->printColumns = c.columns;
        report->presentationStyle = c.style;
        int32_t width = 0, visible = 0, count = 0;
        EXPECT_EQ(GetHorizontalPageCount(report, &width, &visible, &count), c.pages);
        EXPECT_EQ(count, c.pages);
        EXPECT_EQ(width, 1000);
        EXPECT_EQ(visible, 400);
    }
    report->printColumns = 0;
    report->presentationStyle = lxStyleTabular;
    // Invisible objects take no width.
    for (const char16_t* name : {u"c1", u"c2"}) {
        // The text before the tab is the constant value and the text after it the expression. No
        // id is below 0, so both columns become invisible, and the width falls to 10, the right
        // edge of the small objects at x 0 in other bands.
        for (GobDefinition* g = report->detailBand->firstGob; g != nullptr; g = g->next)
            if (std::u16string_view(g->name) == name) g->visible = Compile(u"0\tif(id < 0, 1, 0)", opHolderLong);
    }
    for (GobDefinition* g = report->detailBand->firstGob; g != nullptr; g = g->next) ASSERT_NE(g->visible, nullptr);
    ComputeReportWidth(report);
    EXPECT_EQ(report->reportWidth, 10);
    // A visible expression is evaluated for the current row.
    report->detailBand->firstGob->next->visible = Compile(u"0\tif(id > 2, 1, 0)", opHolderLong);
    // At row index 3 the id is above 2, so c2 is visible again and its right edge brings the width
    // back to 1000.
    table->currentRow = 3;
    ComputeReportWidth(report);
    EXPECT_EQ(report->reportWidth, 1000);
}

TEST_F(ReportWalkTest, AReportOfInvisibleObjectsHasOnePage) {
    // A width of 0 would divide to 0 pages, but the count never drops below 1 here. The three
    // output pointers may be null.
    report->reportWidth = 0;
    report->layoutWidth = 400;
    EXPECT_EQ(GetHorizontalPageCount(report, nullptr, nullptr, nullptr), 1);
}

TEST_F(ReportWalkTest, TheCurrentPageAndItsRows) {
    EXPECT_EQ(GetCurrentPageNumber(report), -1);  // not paginated
    EXPECT_EQ(SelectCurrentPage(report), nullptr);
    LXPagingState* paging = EnsurePagingState(report);
    // The first two fields are the first and last row of the page, and the fifth is the page
    // position that ends up in currentPagePosition. The scroll position expected below is 200, the
    // y of row index 2, and not the 500 in the record.
    PageRecord pages[2] = {{0, 1, 1, 0, 11, 0, 0, 0, 0}, {2, 3, 1, 500, 22, 0, 0, 0, 0}};
    paging->pages = pages;
    paging->pageCount = 2;
    int32_t pageOf[] = {1, 1, 2, 2};
    for (int r = 0; r < 4; ++r) {
        Geometry(r)->pageNumber = pageOf[r];
        Geometry(r)->y = r * 100;
    }
    EXPECT_EQ(GetCurrentPageNumber(report), 1);
    paging->screenPage1 = 1;
    EXPECT_EQ(GetCurrentPageNumber(report), 2);
    report->groups = nullptr;  // no group position adjustment
    PageRecord* selected = SelectCurrentPage(report);
    ASSERT_EQ(selected, &pages[1]);
    EXPECT_EQ(table->firstVisibleRow, 2);
    EXPECT_EQ(table->lastVisibleRow, 3);
    EXPECT_EQ(report->vScrollPosition, 200);
    EXPECT_EQ(paging->currentPagePosition, 22);
    // While the pages are marked out of date the answer falls back to 1, even though the second
    // page is selected.
    report->SetFlag2(lxFlag2PagesOutOfDate, true);
    EXPECT_EQ(GetCurrentPageNumber(report), 1);
    report->SetFlag2(lxFlag2PagesOutOfDate, false);
    // Printing: the scroll position over the printable page height.
    report->SetFlag2(lxFlag2Printing, true);
    paging->printablePageHeight = 300;
    // 650 / 300 is 2 in whole numbers, which counted from 1 is page 3.
    report->vScrollPosition = 650;
    EXPECT_EQ(GetCurrentPageNumber(report), 3);
    report->SetFlag2(lxFlag2Printing, false);
}

TEST_F(ReportWalkTest, TheRowAtAPoint) {
    report->layoutHeight = 400;
    table->firstVisibleRow = 0;
    table->lastVisibleRow = 3;
    // Rows 24 pixels high, one group per row (8 trailer + 16 header between rows).
    for (int r = 0; r < 4; ++r) {
        Geometry(r)->y = r * 48;
        // A different key for each row puts a group break between all neighbours, which makes the
        // spacing 24 + 8 + 16 = 48.
        Geometry(r)->groupKey = uint32_t(r);
    }
    // The cases are offsets from this window position, so they do not depend on the heights of the
    // bands above. From a row's top, 0 to 24 is the row, 24 to 32 its trailer and 32 to 48 the
    // next row's header: offset 28 gives row 0 and offset 36 gives row 1.
    int32_t top0 = ObjectYToWindow(report, report->detailBand, 0, true);
    struct {
        int32_t y;
        int32_t row;
    } cases[] = {
        {-5, 0},          // above the window
        {401, 3},         // below it
        {5, 0},           // in the header band
        {395, 3},         // in the footer band
        {top0 + 10, 0},
        {top0 + 24 + 4, 0},   // the row's group trailer
        {top0 + 24 + 12, 1},  // the next row's group header
        {top0 + 48 + 10, 1},
        {top0 + 3 * 48 + 24 + 4, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(RowAtPoint(report, 0, c.y), c.row) << c.y;
    table->firstVisibleRow = table->lastVisibleRow = -1;
    EXPECT_EQ(RowAtPoint(report, 0, 50), -1);
}

TEST_F(ReportWalkTest, NupCopiesMapToTheirDataRows) {
    // Three copies of column 1 in the detail band, offsets 0, 1 and 2.
    int32_t offset = 0;
    // The detail band holds c1 and c2, so the copies made here get offsets 0 and 1.
    for (GobDefinition* g = report->detailBand->firstGob; g != nullptr; g = g->next) {
        auto* c = static_cast<ColumnDefinition*>(g);
        c->column = 1;
        c->rowInDetail = offset++;
    }
    report->rowsPerDetail = 3;
    int32_t row = 0, column = 0;
    // Row 7 with 3 rows to a detail is 2 * 3 + 1: the detail starts at row 6 and the copy has
    // offset 1. MapRowToColumnOffset goes the other way, 6 + 1 = 7.
    EXPECT_EQ(RowToNupPosition(report, 7, 1, &row, &column), 1);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(column, 1);  // the copy whose offset is 1
    MapRowToColumnOffset(report, 6, 1, &row, &column);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(RowToNupPosition(report, 8, 1, &row, &column), 0);  // no copy with offset 2 (two copies only)
    EXPECT_EQ(column, 0);
    MapRowToColumnOffset(report, 5, -1, &row, &column);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(column, -1);
    // With one row to a detail the copy's offset is ignored, so row 5 stays 5 although the offset
    // of 1 is still set.
    report->rowsPerDetail = 1;
    MapRowToColumnOffset(report, 5, 1, &row, &column);
    EXPECT_EQ(row, 5);
}

TEST_F(ReportWalkTest, QuerySortRowColumnsHaveStatus2AndAreProtected) {
    GobDefinition* c1 = report->detailBand->firstGob;
    GobDefinition* c2 = c1->next;
    table->currentRow = 0;
    table->currentColumn = 1;
    EXPECT_EQ(GetObjectRowStatusFlags(report, c1), 0u);
    EXPECT_EQ(IsObjectProtected(report, c1), 0);
    static_cast<ColumnDefinition*>(c2)->protect = Compile(u"1", opHolderLong);
    EXPECT_EQ(GetObjectRowStatusFlags(report, c2), uint32_t(columnStatusProtected));
    EXPECT_EQ(IsObjectProtected(report, c2), 1);
    report->SetFlag2(lxFlag2QueryMode, true);
    report->querySort = 1;
    for (GobDefinition* c : {c1, c2}) {
        EXPECT_EQ(GetObjectRowStatusFlags(report, c), uint32_t(columnStatusSortRow));
        EXPECT_EQ(IsObjectProtected(report, c), 1);
    }
    EXPECT_EQ(GetColumnStatusFlags(report, false, 1, c1), uint32_t(columnStatusSortRow));
    // Column 1 is the current one, so c2 is reported as not current, and that comes before its
    // sort row status.
    EXPECT_EQ(GetColumnStatusFlags(report, false, 2, c2), uint32_t(columnStatusNotCurrent));
    // Editing: a protected column stays protected.
    EXPECT_EQ(GetColumnStatusFlags(report, true, 2, c2), uint32_t(columnStatusProtected));
}

TEST_F(ReportWalkTest, RectanglesThatShareAnEdgeIntersect) {
    // Edges at the same coordinate count as touching, unlike in the Windows function
    // IntersectRect: 10 against 10 gives 1, and 10 against 11 gives 0. Both argument orders are
    // checked, so the answer has to be symmetric.
    struct {
        RECT a, b;
        int expected;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, 1},
        {{0, 0, 10, 10}, {0, 10, 10, 20}, 1},
        {{0, 0, 10, 10}, {11, 0, 20, 10}, 0},
        {{0, 0, 10, 10}, {2, 2, 4, 4}, 1},
        {{0, 0, 10, 10}, {0, 11, 10, 20}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RectsIntersect(c.a, c.b), c.expected);
        EXPECT_EQ(RectsIntersect(c.b, c.a), c.expected);
    }
}

TEST_F(ReportWalkTest, BandLevels) {
    GobDefinition* c1 = report->detailBand->firstGob;
    // A detail object is placed below all the groups and gets the group count, a group header
    // object gets the level of its group, and the summary, which belongs to no group, gets -1.
    EXPECT_EQ(GetObjectBandIndex(report, c1), report->groupCount);
    GobDefinition* gh = report->groups->header->firstGob;
    ASSERT_NE(gh, nullptr);
    EXPECT_EQ(GetObjectBandIndex(report, gh), report->groups->level);
    EXPECT_EQ(GetObjectBandIndex(report, report->summaryBand->firstGob), -1);
}

}  // namespace

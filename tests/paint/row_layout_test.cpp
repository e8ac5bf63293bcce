// Row layout: each row's y, height and page numbers and the page table, for
// screen paging, groups with NEWPAGE and RESETPAGECOUNT, rows per detail,
// rows taller than a page and the print preview's scale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/aggregate_report.h"
#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "paint/row_layout.h"

namespace {

// One column, g, is enough for these tests: the group lines break on it with by=("g"), and a row's
// value matters only where it differs from the row before.
const std::u16string kTable = u"table(column=(type=long name=g dbname=\"t.g\"))\n";

// Builds the report source as text. The detail height is spliced in as written, and groups follows
// the table line unchanged, so whatever is passed there has to bring its own line end.
std::u16string SourceWithDetail(const std::u16string& detail, const std::u16string& groups = u"") {
    return u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=" + detail + u")\n" + kTable + groups;
}

std::vector<InlineRowsReport::Row> Rows(const std::vector<const char16_t*>& g) {
    std::vector<InlineRowsReport::Row> rows;
    for (const char16_t* v : g) rows.push_back({v});
    return rows;
}

// Finds a row's geometry through the slot that the table data reserves for it. The row is a
// 0-based index into the primary buffer and must exist. The result can be changed in place, which
// some tests do to prepare a row before the layout runs.
RowGeometry* Geo(LXInstance* in, int32_t row) {
    TableData* t = in->tableData;
    return RowGeometryOf(t->primaryBuffer->rows[row], t->geometrySlot);
}

// The two page numbers differ on purpose. page is the number a reader sees: it can restart with a
// group, and it counts a run of pages filled by one tall row once. physical goes up with each
// sheet, so a row after a tall one can have page 2 and physical 4.
struct RowExpect {
    int32_t y, height, page, physical;
};

// Compares the listed rows only, so a list shorter than the report leaves the remaining rows
// unchecked. A row without geometry ends this helper, not the test that called it.
void ExpectRows(LXInstance* in, const std::vector<RowExpect>& expected) {
    for (size_t r = 0; r < expected.size(); ++r) {
        RowGeometry* g = Geo(in, int32_t(r));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->y, expected[r].y) << "row " << r;
        EXPECT_EQ(g->height, expected[r].height) << "row " << r;
        EXPECT_EQ(g->pageNumber, expected[r].page) << "row " << r;
        EXPECT_EQ(g->segmentPageNumber, expected[r].physical) << "row " << r;
    }
}

// first and last are 0-based row numbers, both inclusive. span is the number of sheets the record
// covers, more than 1 when a row is taller than a page. pageBreak is 0 for the first page and 1
// for a page that a break began.
struct PageExpect {
    int32_t first, last, span, top;
    int16_t reset, pageBreak;
};

// The count is asserted before the loop because the loop indexes the page table by the expected
// size.
void ExpectPages(LXInstance* in, const std::vector<PageExpect>& expected) {
    const LXPagingState& p = PagingOf(in);
    ASSERT_EQ(p.pageCount, int32_t(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const PageRecord& e = p.pages[i];
        EXPECT_EQ(e.firstRow, expected[i].first) << "page " << i;
        EXPECT_EQ(e.lastRow, expected[i].last) << "page " << i;
        EXPECT_EQ(e.span, expected[i].span) << "page " << i;
        EXPECT_EQ(e.printY, expected[i].top) << "page " << i;
        EXPECT_EQ(e.reset, expected[i].reset) << "page " << i;
        EXPECT_EQ(e.pageBreak, expected[i].pageBreak) << "page " << i;
        EXPECT_EQ(e.position, int32_t(i));
    }
}

// The screen stays at 96 while the device varies. With 96 for both, layout and screen pixels are
// the same; with 600, a height of 48 becomes 48 * 600 / 96 = 300 device pixels.
void Dpi(LXInstance* in, int16_t device) {
    in->screenPixelsPerInchX = in->screenPixelsPerInchY = 96;
    in->pixelsPerInchX = in->pixelsPerInchY = device;
}

// Each test sets the height its mode uses and passes 0 for the other: the first for the screen,
// the second, in device pixels, for printing and preview.
void PageHeight(LXInstance* in, int32_t screen, int32_t printable) {
    LXPagingState* p = EnsurePagingState(in);
    p->pageHeight = screen;
    p->printablePageHeight = printable;
}

TEST(RowLayout, ScreenWithoutGroupsNeverPushesARowDown) {
    InlineRowsReport r(SourceWithDetail(u"10"), Rows({u"1", u"1", u"1", u"1", u"1"}));
    ASSERT_NE(r.instance, nullptr);
    Dpi(r.instance, 96);
    PageHeight(r.instance, 35, 0);
    EXPECT_EQ(ComputeRowLayout(r.instance, true), 50);
    // Row 3 covers y 30 to 40 and crosses the page end at 35. It is numbered page 2 but keeps y
    // 30, where a pushed row would start at 35. The physical page stays 1 because no break was
    // made.
    ExpectRows(r.instance, {{0, 10, 1, 1}, {10, 10, 1, 1}, {20, 10, 1, 1}, {30, 10, 2, 1}, {40, 10, 2, 1}});
    EXPECT_EQ(PagingOf(r.instance).pageCount, 0);  // no page table on screen
}

// Page 1 holds the header at 0, rows at 5 and 15 and the trailer from 25 to 30. The second group
// opens at the next page top, 40, although 10 pixels are left.
TEST(RowLayout, NewPageGroupWithResetWhilePrinting) {
    InlineRowsReport r(SourceWithDetail(u"10", u"group(level=1 header.height=5 trailer.height=5 by=(\"g\") "
                                               u"newpage=yes resetpagecount=yes)\n"),
                       Rows({u"1", u"1", u"2", u"2", u"2"}));
    ASSERT_NE(r.instance, nullptr);
    Dpi(r.instance, 96);
    PageHeight(r.instance, 0, 40);
    r.instance->SetFlag2(lxFlag2Printing, true);
    // The second group runs from its header at 40 through three rows to a trailer at 75, which
    // ends at 80.
    EXPECT_EQ(ComputeRowLayout(r.instance, true), 80);
    // From row 2 on the shown number is 1 again because of the reset, while the physical page goes
    // on to 2.
    ExpectRows(r.instance, {{5, 10, 1, 1}, {15, 10, 1, 1}, {45, 10, 1, 2}, {55, 10, 1, 2}, {65, 10, 1, 2}});
    ExpectPages(r.instance, {{0, 1, 1, 0, 1, 0}, {2, 4, 1, 40, 1, 1}});
    auto* b0 = RowGroupBreaks(r.instance, 0);
    auto* b1 = RowGroupBreaks(r.instance, 1);
    auto* b2 = RowGroupBreaks(r.instance, 2);
    // Each of these rows starts or ends a group, so each must have a break record before its
    // fields are read.
    ASSERT_TRUE(b0 != nullptr && b1 != nullptr && b2 != nullptr);
    EXPECT_EQ(b0->headerY, 0);
    EXPECT_EQ(b0->headerTotal, 5);
    // Row 1 starts at 15 and is 10 high, so the trailer of its group follows directly at 25.
    EXPECT_EQ(b1->trailerY, 25);
    EXPECT_EQ(b2->headerY, 40);  // at the top of the new page
    // Row 2 opens the new count and carries the flag; row 3 has the same page number but only
    // continues it.
    EXPECT_NE(Geo(r.instance, 2)->flags & rowGeometryStartsPageCount, 0);
    EXPECT_EQ(Geo(r.instance, 3)->flags & rowGeometryStartsPageCount, 0);
}

TEST(RowLayout, NewPageWithoutResetCountsOn) {
    InlineRowsReport r(SourceWithDetail(u"10", u"group(level=1 header.height=5 by=(\"g\") newpage=yes)\n"),
                       Rows({u"1", u"2", u"3"}));
    ASSERT_NE(r.instance, nullptr);
    Dpi(r.instance, 96);
    PageHeight(r.instance, 0, 100);
    r.instance->SetFlag2(lxFlag2Printing, true);
    // Each group needs 15 of 100 pixels, and the rest of its page is skipped. The last header
    // stands at 200 and its row ends at 200 + 5 + 10 = 215.
    EXPECT_EQ(ComputeRowLayout(r.instance, true), 215);
    // Every group starts a page although all would fit on one.
    ExpectRows(r.instance, {{5, 10, 1, 1}, {105, 10, 2, 2}, {205, 10, 3, 3}});
    // Only the first record starts a count; the later ones come from a break and leave reset at 0.
    ExpectPages(r.instance, {{0, 0, 1, 0, 1, 0}, {1, 1, 1, 100, 0, 1}, {2, 2, 1, 200, 0, 1}});
}

// Unlike the screen layout without groups, this one does move rows to the next page top, so the
// physical page advances together with the shown number.
TEST(RowLayout, ScreenGroupsRepeatHeadersAtEachPageTop) {
    InlineRowsReport r(SourceWithDetail(u"10", u"group(level=1 header.height=5 by=(\"g\"))\n"),
                       Rows({u"1", u"1", u"1", u"1"}));
    ASSERT_NE(r.instance, nullptr);
    Dpi(r.instance, 96);
    PageHeight(r.instance, 30, 0);
    // The second page adds the repeated header and two rows to its top: 30 + 5 + 20 = 55.
    EXPECT_EQ(ComputeRowLayout(r.instance, true), 55);
    // Row 2 does not fit (15 + 10 + 10 > 30 with the header): a new screen
    // page starts at 30 and repeats the header.
    ExpectRows(r.instance, {{5, 10, 1, 1}, {15, 10, 1, 1}, {35, 10, 2, 2}, {45, 10, 2, 2}});
}

// Seven rows at three to a line give lines of 3, 3 and 1. y moves on after rows 2, 5 and 6, so the
// unfinished last line still counts towards the total of 30.
TEST(RowLayout, RowsPerDetailAdvanceAfterEachLineAndTheLastRow) {
    InlineRowsReport r(SourceWithDetail(u"10"), Rows({u"1", u"1", u"1", u"1", u"1", u"1", u"1"}));
    ASSERT_NE(r.instance, nullptr);
    Dpi(r.instance, 96);
    r.instance->rowsPerDetail = 3;
    EXPECT_EQ(ComputeRowLayout(r.instance, true), 30);
    ExpectRows(r.instance,
               {{0, 10, 1, 1}, {0, 10, 1, 1}, {0, 10, 1, 1}, {10, 10, 1, 1}, {10, 10, 1, 1}, {10, 10, 1, 1},
                {20, 10, 1, 1}});
}

TEST(RowLayout, TallRowsSpanPagesWhilePrinting) {
    struct Case {
        int32_t tall;
        std::vector<RowExpect> rows;
        std::vector<PageExpect> pages;
    };
    // Row 1 never fits in the 30 pixels left on page 1 and moves to 40. With 90 it ends at 130,
    // inside the fourth sheet, which begins at 120, and row 2 joins its page record. With 80 it
    // ends at exactly 120, so row 2 opens a record of its own.
    const Case cases[] = {
        // 90 pixels from the top of page 2 run into page 4.
        {90, {{0, 10, 1, 1}, {40, 90, 2, 2}, {130, 10, 2, 4}}, {{0, 0, 1, 0, 0, 0}, {1, 2, 3, 40, 0, 1}}},
        // Ending exactly at a page end stays on that page; the next row breaks.
        {80, {{0, 10, 1, 1}, {40, 80, 2, 2}, {120, 10, 3, 4}},
         {{0, 0, 1, 0, 0, 0}, {1, 1, 2, 40, 0, 1}, {2, 2, 1, 120, 0, 1}}},
    };
    for (const Case& c : cases) {
        InlineRowsReport r(SourceWithDetail(u"10"), Rows({u"1", u"1", u"1"}));
        ASSERT_NE(r.instance, nullptr);
        Dpi(r.instance, 96);
        PageHeight(r.instance, 0, 40);
        r.instance->SetFlag2(lxFlag2Printing, true);
        RowGeometry* g = Geo(r.instance, 1);
        // The flag makes the layout take the row's own height in place of the band's 10. It has to
        // be set before the layout runs.
        g->flags |= rowGeometryExplicitHeight;
        g->explicitHeight = c.tall;
        ComputeRowLayout(r.instance, true);
        SCOPED_TRACE(c.tall);
        ExpectRows(r.instance, c.rows);
        ExpectPages(r.instance, c.pages);
    }
}

TEST(RowLayout, PreviewStoresPreviewPixels) {
    InlineRowsReport r(SourceWithDetail(u"48"), Rows({u"1", u"1", u"1", u"1", u"1"}));
    ASSERT_NE(r.instance, nullptr);
    Dpi(r.instance, 600);  // the printer's resolution while previewing
    PageHeight(r.instance, 0, 1000);
    r.instance->SetFlag2(lxFlag2PrintPreview, true);
    // 48 pixels are 300 printer pixels; four rows do not fit on 1000.
    EXPECT_EQ(ComputeRowLayout(r.instance, true), 256);
    // Three rows take 900 of 1000 printer pixels and a fourth would end at 1200. Row 3 therefore
    // starts at printer pixel 1000, which is stored as 1000 * 96 / 600 = 160.
    ExpectRows(r.instance, {{0, 48, 1, 1}, {48, 48, 1, 1}, {96, 48, 1, 1}, {160, 48, 2, 2}, {208, 48, 2, 2}});
    // The page table keeps printer pixels, so page 2 begins at 1000 here although its first row is
    // stored at 160.
    ExpectPages(r.instance, {{0, 2, 1, 0, 0, 0}, {3, 4, 1, 1000, 0, 1}});
    // The layout must leave the mode as it found it: still previewing, and not printing.
    EXPECT_TRUE(r.instance->Flag2(lxFlag2PrintPreview));
    EXPECT_FALSE(r.instance->Flag2(lxFlag2Printing));
}

TEST(RowLayout, RedrawOffLeavesRowsAndMarksThePendingLayout) {
    InlineRowsReport r(SourceWithDetail(u"10"), Rows({u"1", u"1"}));
    ASSERT_NE(r.instance, nullptr);
    Dpi(r.instance, 96);
    EXPECT_EQ(ComputeRowLayout(r.instance, true), 20);
    r.instance->SetFlag2(lxFlag2RedrawOff, true);
    // A y no layout of two rows would give, so it survives only if the next call leaves the row
    // alone.
    Geo(r.instance, 1)->y = 777;
    // A return of 0 here means that nothing was laid out, not that the rows have no height. The
    // flag checked below records that the work is still due.
    EXPECT_EQ(ComputeRowLayout(r.instance, true), 0);
    EXPECT_EQ(Geo(r.instance, 1)->y, 777);
    EXPECT_TRUE(r.instance->Flag2(lxFlag2PagesOutOfDate));
    r.instance->SetFlag2(lxFlag2RedrawOff, false);
    // Once redraw is on again, a full layout runs, returns the real height and clears the pending
    // mark.
    EXPECT_EQ(ComputeRowLayout(r.instance, true), 20);
    EXPECT_FALSE(r.instance->Flag2(lxFlag2PagesOutOfDate));
}

TEST(RowLayout, RowsOfNoHeightStandAtTheTopOfTheFirstPage) {
    // A graph's rows: no height, all on page 1 at y 0, whether their
    // geometry is asked for after the layout, was made by an earlier layout
    // at another height, or one row has a height of its own.
    struct Case {
        const char* name;
        bool summary;
        // Lays the rows out at height 10 first, so that they carry old positions which the second
        // layout has to replace.
        bool earlierLayout;
        int32_t ownHeightRow;  // -1: none
        // The returned height includes the summary band: 20 with the summary and no row height, 10
        // when only row 1 has a height.
        int32_t total;
        std::vector<RowExpect> rows;
        std::vector<PageExpect> pages;
    };
    const Case cases[] = {
        {"screen pages with a summary", true, false, -1, 20,
         {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}}, {{0, 3, 1, 0, 0, 0}}},
        {"rows laid out before at 10", false, true, -1, 0,
         {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}}, {{0, 3, 1, 0, 0, 0}}},
        {"row 1 with a height of its own", false, true, 1, 10,
         {{0, 0, 1, 1}, {0, 10, 1, 1}, {10, 0, 1, 1}, {10, 0, 1, 1}}, {{0, 3, 1, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string source = SourceWithDetail(c.earlierLayout ? u"10" : u"0");
        if (c.summary)
            source += u"summary(height=20)\ntext(band=summary name=s text=\"s\" x=\"0\" y=\"0\" height=\"10\""
                      u" width=\"10\")\n";
        InlineRowsReport r(source, Rows({u"1", u"2", u"3", u"4"}));
        ASSERT_NE(r.instance, nullptr);
        Dpi(r.instance, 96);
        PageHeight(r.instance, 30, 0);
        // Asks for page records on the screen too, where the plain screen layout makes none.
        EnsurePagingState(r.instance)->screenPages = true;
        if (c.earlierLayout) {
            ComputeRowLayout(r.instance, true);
            // The band shrinks only after the first layout, when row 3 already stands at y 30 or
            // lower. Old geometry must not show through in the results.
            r.instance->detailBand->height = 0;
        }
        if (c.ownHeightRow >= 0) {
            RowGeometry* g = Geo(r.instance, c.ownHeightRow);
            g->flags |= rowGeometryExplicitHeight;
            g->explicitHeight = 10;
        }
        EXPECT_EQ(ComputeRowLayout(r.instance, true), c.total);
        ExpectRows(r.instance, c.rows);
        ExpectPages(r.instance, c.pages);
        // The expression functions have to agree with the page numbers and the page count just
        // checked.
        EXPECT_EQ(r.Eval(u"page()", 2), "1");
        EXPECT_EQ(r.Eval(u"pagecount()", 0), "1");
    }
}

}  // namespace

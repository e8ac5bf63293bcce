// The window's band layout: header bands stacked from the top, the footer
// pinned to the bottom, the detail area between them rounded to whole rows,
// the horizontal step and the clip regions of both panes.
#include <gtest/gtest.h>

#include <string>

#include "paint/band_regions.h"
#include "definition/band_definition.h"
#include "definition/syntax_fixture.h"
#include "core/instance.h"
#include "platform/win/gdi.h"

namespace {

struct Rect {
    int32_t left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};

Rect WindowRect(const BandDefinition* b) {
    return {b->windowLeft, b->windowTop, b->windowRight, b->windowBottom};
}

// Rectangles are compared as text so that a failing check shows all four edges at once.
std::string Print(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// One window size with the layout expected for it. Rectangles are half-open: right and bottom are
// the first pixels past the band.
struct LayoutCase {
    const char* name;
    const char* bands;  // band elements of the report
    int32_t width, height;
    // An eighth of the client width, but at least 10: 800 gives 100, while 40 would give 5 and is
    // raised to 10.
    int32_t step;           // horizontal scroll step
    int32_t secondHeaderTop;  // -1: one header only
    Rect detail;
    Rect footer;
};

// Each band starts one pixel below the one above it, so a header of 9 puts the detail at 10. The
// footer's top is the window height less its own height, but not above the end of the headers.
// With header 20 and footer 15 in 200 pixels, the footer starts at 185; 185 - 21 = 164 holds 8
// rows of 20, and the detail ends at 181. With header 50 and footer 80 in 100 pixels, the footer
// would start at 20 and moves to 51; the 49 pixels left are not reduced by it and hold two rows,
// ending at 91.
const LayoutCase kLayoutCases[] = {
    {"narrow window: the step is at least 10", "header(height=9) detail(height=25) footer(height=0)", 40, 120, 10, -1,
     {0, 10, 40, 110}, {0, 120, 40, 120}},
    {"whole detail rows: 110 pixels of 25-pixel rows show 100",
     "header(height=9) detail(height=25) footer(height=0)", 800, 120, 100, -1, {0, 10, 800, 110},
     {0, 120, 800, 120}},
    {"two headers one pixel apart", "header(height=20) header[2](height=30) detail(height=10) footer(height=0)", 800,
     300, 100, 21, {0, 52, 800, 292}, {0, 300, 800, 300}},
    {"the footer is pinned to the bottom", "header(height=20) detail(height=20) footer(height=15)", 400, 200, 50, -1,
     {0, 21, 400, 181}, {0, 185, 400, 200}},
    {"headers taller than the window: the footer follows them, no detail area",
     "header(height=200) detail(height=20) footer(height=10)", 400, 100, 50, -1, {0, 201, 400, 201},
     {0, 201, 400, 211}},
    {"a footer taller than what remains is not taken off", "header(height=50) detail(height=20) footer(height=80)",
     400, 100, 50, -1, {0, 51, 400, 91}, {0, 51, 400, 131}},
    {"a negative width counts as 0", "header(height=9) detail(height=25) footer(height=0)", -5, 120, 10, -1,
     {0, 10, 0, 110}, {0, 120, 0, 120}},
};

class BandLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

// Compiles a small report around the case's bands, lays it out once and compares the results the
// instance and its bands now hold. The case name goes with the checks, since the parameter index
// alone says little.
TEST_P(BandLayoutTable, Rectangles) {
    const LayoutCase& c = GetParam();
    Compiled report(Source((std::string("release 10;\nlorvantine(units=1)\n") + c.bands + "\n" +
                            "table(column=(type=long name=a dbname=\"t.a\"))\n")
                               .c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    LXRegion(in).Layout(c.width, c.height);
    EXPECT_EQ(c.step, in->hScrollStep) << c.name;
    EXPECT_EQ(c.width < 0 ? 0 : c.width, in->clientWidth) << c.name;
    EXPECT_EQ(0, in->headerBands->windowTop);
    if (c.secondHeaderTop >= 0) {
        ASSERT_NE(nullptr, in->headerBands->next);
        EXPECT_EQ(c.secondHeaderTop, in->headerBands->next->windowTop) << c.name;
    }
    EXPECT_EQ(Print(c.detail), Print(WindowRect(in->detailBand))) << c.name;
    // The stored height must agree with the band's rectangle, also when tall headers leave no room
    // and both are 0.
    EXPECT_EQ(c.detail.bottom - c.detail.top, in->detailAreaHeight) << c.name;
    EXPECT_EQ(Print(c.footer), Print(WindowRect(in->footerBand))) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, BandLayoutTable, ::testing::ValuesIn(kLayoutCases));

// The group's header and trailer are 0 high, so they take no space themselves and only the
// presence of a group can change the result.
const char* kGroupReport =
    "release 10;\nlorvantine(units=1)\nheader(height=9) detail(height=25) footer(height=0)\n"
    "table(column=(type=long name=a dbname=\"t.a\"))\n"
    "group(level=1 header.height=0 trailer.height=0 by=(\"a\"))\n";

// The same sizes in the table above give 100, four whole rows of 25. With a group or autosized
// rows the detail rows no longer fill the area in equal steps, so all of 120 - 10 = 110 pixels is
// kept.
TEST(BandLayout, GroupsAndSizedRowsKeepTheWholeDetailArea) {
    Compiled grouped(Source(kGroupReport));
    ASSERT_TRUE(grouped.ok()) << grouped.Error();
    LXRegion(grouped.instance).Layout(800, 120);
    EXPECT_EQ(110, grouped.instance->detailAreaHeight);

    Compiled autosized(Source("release 10;\nlorvantine(units=1)\nheader(height=9) detail(height=25 "
                              "height.autosize=yes) footer(height=0)\ntable(column=(type=long name=a dbname=\"t.a\"))\n"));
    ASSERT_TRUE(autosized.ok()) << autosized.Error();
    LXRegion(autosized.instance).Layout(800, 120);
    EXPECT_EQ(110, autosized.instance->detailAreaHeight);
}

TEST(BandLayout, BackgroundAndForegroundCoverTheWindowAndPrintingShiftsBands) {
    Compiled report(Source("release 10;\nlorvantine(units=1)\nheader(height=20) detail(height=20) footer(height=10)\n"
                           "table(column=(type=long name=a dbname=\"t.a\"))\n"));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    // Fetched before Layout, so the rectangle read from it afterwards shows that Layout reaches
    // this band as well.
    BandDefinition* foreground = GetForegroundBand(in);
    ASSERT_NE(nullptr, foreground);
    LXRegion(in).Layout(300, 200);
    EXPECT_EQ(Print({0, 0, 300, 200}), Print(WindowRect(foreground)));

    // The page offsets are given together with the printing flag, and both Layout and
    // BuildClipRegions run again to take them up. The header's clip goes from -1 + 5 = 4 down to
    // 20 + 5 = 25. Its left edge moves to 7, but the right edge stays at the window's 300 and is
    // not shifted to 307.
    in->SetFlag2(lxFlag2Printing, true);
    in->pageLeftOffset = 7;
    in->pageTopOffset = 5;
    LXRegion region(in);
    region.Layout(300, 200);
    region.BuildClipRegions();
    EXPECT_EQ(7, in->headerBands->windowLeft);
    RECT box{};
    GetRgnBox(in->headerBands->clipRegion, &box);
    EXPECT_EQ(7, box.left);
    EXPECT_EQ(4, box.top);  // one pixel above the band, moved down by the page's offset
    EXPECT_EQ(300, box.right);
    EXPECT_EQ(25, box.bottom);
    // Releasing also clears the handles stored in the bands, so nothing can go on using a deleted
    // region.
    region.ReleaseRegions();
    EXPECT_EQ(nullptr, in->headerBands->clipRegion);
}

// Without a split a band has one clip region and the right-hand one stays null. With a split the
// two regions share top and bottom and differ only in their horizontal range.
TEST(BandLayout, SplitReportsClipBothPanes) {
    Compiled report(Source("release 10;\nlorvantine(units=1)\nheader(height=20) detail(height=20) footer(height=10)\n"
                           "table(column=(type=long name=a dbname=\"t.a\"))\n"));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    LXRegion region(in);
    region.Layout(300, 200);
    region.BuildClipRegions();
    RECT box{};
    GetRgnBox(in->detailBand->clipRegion, &box);
    EXPECT_EQ(300, box.right);
    EXPECT_EQ(181, box.bottom);  // 169 pixels hold 8 rows of 20
    EXPECT_EQ(20, box.top);
    EXPECT_EQ(nullptr, in->detailBand->clipRegionRight);

    // Only the clip regions are rebuilt here. The split does not alter the band rectangles, so the
    // earlier Layout still holds. The 4 pixels from 100 to 103 belong to neither pane.
    in->hSplitPosition = 100;  // the frame is 4 pixels: the right pane starts at 100 + 5 - 1
    region.BuildClipRegions();
    GetRgnBox(in->detailBand->clipRegion, &box);
    EXPECT_EQ(100, box.right);
    ASSERT_NE(nullptr, in->detailBand->clipRegionRight);
    GetRgnBox(in->detailBand->clipRegionRight, &box);
    EXPECT_EQ(104, box.left);
    EXPECT_EQ(300, box.right);
    EXPECT_EQ(20, box.top);
    EXPECT_EQ(181, box.bottom);
    region.ReleaseRegions();
    EXPECT_EQ(nullptr, in->detailBand->clipRegionRight);
}

}  // namespace

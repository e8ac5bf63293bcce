// Report geometry: object positions and rectangles for a row, objects sized
// to the display, borders per kind, counts of kinds and the report's extent
// at zoom and on the printer.
#include <gtest/gtest.h>

#include <string>

#include "definition/band_definition.h"
#include "core/instance.h"
#include "objects/gob.h"
#include "paint/paint_fixture.h"
#include "paint/report_geometry.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// A border kind and the rectangle expected after adjusting {10, 20, 110, 40} for it. These cases
// need no report, while the GeometryTest cases open a small one, change its zoom, printing flag or
// object flags, and compare the pixel results with values worked out by hand from the report
// source.
struct BorderCase {
    int16_t border;
    RECT expected;
};

TEST(ReportGeometry, BorderAdjustmentPerKind) {
    // The frame is 4 pixels wide and high.
    const BorderCase cases[] = {
        {0, {10, 20, 110, 40}},  {1, {9, 19, 114, 44}}, {2, {9, 19, 111, 41}},  {3, {6, 16, 114, 44}},
        {4, {10, 20, 110, 42}},  {5, {8, 18, 112, 42}}, {6, {8, 18, 112, 42}},  {7, {10, 20, 110, 40}},
        {-1, {10, 20, 110, 40}},
    };
    // Kind 1 grows the rectangle by 1 at the left and top and by 4 at the right and bottom, kind 4
    // by 2 at the bottom alone; kinds 0, 7 and -1 leave it as it was.
    for (const BorderCase& c : cases) {
        RECT r{10, 20, 110, 40};
        AdjustRectForBorderKind(c.border, &r);
        EXPECT_EQ(c.expected.left, r.left) << c.border;
        EXPECT_EQ(c.expected.top, r.top) << c.border;
        EXPECT_EQ(c.expected.right, r.right) << c.border;
        EXPECT_EQ(c.expected.bottom, r.bottom) << c.border;
    }
    // Kind 3 takes its thickness from the frame metrics. Unequal values show that width and height
    // are not mixed up: 10 - 3 = 7 across, 20 - 5 = 15 down.
    lvSetSystemMetric(SM_CXFRAME, 3);
    lvSetSystemMetric(SM_CYFRAME, 5);
    RECT r{10, 20, 110, 40};
    AdjustRectForBorderKind(3, &r);
    EXPECT_EQ(7, r.left);
    EXPECT_EQ(15, r.top);
    EXPECT_EQ(113, r.right);
    EXPECT_EQ(45, r.bottom);
    // The metrics outlive this test, and the table above relies on a frame of 4, so they are put
    // back.
    lvSetSystemMetric(SM_CXFRAME, 4);
    lvSetSystemMetric(SM_CYFRAME, 4);
}

// The order of the objects matters: SetUp finds the detail text as the band's first object and the
// column as the one after it.
const char* kObjects =
    "release 10;\nlorvantine(units=0)\nheader(height=80)\ndetail(height=80)\n"
    "table(column=(type=long name=a dbname=\"t.a\"))\n"
    "text(band=header x=\"64\" y=\"16\" width=\"256\" height=\"64\" text=\"x\" name=t1 border=\"1\")\n"
    "text(band=detail x=\"32\" y=\"8\" width=\"128\" height=\"32\" text=\"y\" name=t2 border=\"5\")\n"
    "column(band=detail id=1 x=\"128\" y=\"0\" height=\"64\" width=\"384\" name=a)\n";

// gtest builds a new fixture for each test, so the report is opened afresh and changes to zoom or
// flags do not reach the next test.
class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        in_ = report_.Open();
        // A fatal failure here keeps the null instance from being dereferenced below, and gtest
        // then skips the test body.
        ASSERT_NE(nullptr, in_);
        header_ = in_->headerBands->firstGob;
        detailText_ = in_->detailBand->firstGob;
        column_ = detailText_->next;
    }
    ScreenReport report_{kObjects};
    LXInstance* in_ = nullptr;
    GobDefinition* header_ = nullptr;
    GobDefinition* detailText_ = nullptr;
    GobDefinition* column_ = nullptr;
};

struct ScaleCase {
    const char* name;
    int16_t zoom;
    bool printing;
    int16_t printerDpi;
    int32_t x, y, width, height;  // t1 in pixels
};

TEST_F(GeometryTest, ObjectsInReportUnitsAtZoomAndOnThePrinter) {
    // Report units: x * 96 * 7 / 3072, y * 96 / 384.
    const ScaleCase cases[] = {
        {"screen", 0, false, 96, 14, 4, 56, 16},
        {"zoom 200", 200, false, 96, 28, 8, 112, 32},
        {"zoom 50", 50, false, 96, 7, 2, 28, 8},
        {"printer at 600 dpi", 0, true, 600, 87, 25, 350, 100},
    };
    for (const ScaleCase& c : cases) {
        // All the cases share one instance, so zoom, resolution and printing flag are set each
        // time and nothing carries over. At 600 dpi, x is 64 * 600 * 7 / 3072 = 87.5, truncated to
        // 87.
        in_->zoom = c.zoom;
        in_->pixelsPerInchX = in_->pixelsPerInchY = c.printerDpi;
        in_->SetFlag2(lxFlag2Printing, c.printing);
        EXPECT_EQ(c.x, ObjectX(in_, header_)) << c.name;
        EXPECT_EQ(c.y, ObjectY(in_, header_)) << c.name;
        EXPECT_EQ(c.width, ObjectWidth(in_, header_)) << c.name;
        EXPECT_EQ(c.height, ObjectHeight(in_, header_, nullptr, 0, false)) << c.name;
        // The last argument moves the rectangle down by 100 and leaves x alone.
        RECT r = ObjectRect(in_, header_, 100);
        EXPECT_EQ(c.x, r.left) << c.name;
        EXPECT_EQ(c.y + 100, r.top) << c.name;
        EXPECT_EQ(c.x + c.width, r.right) << c.name;
        EXPECT_EQ(c.y + 100 + c.height, r.bottom) << c.name;
    }
}

TEST_F(GeometryTest, BordersOfObjects) {
    RECT r = ObjectRect(in_, header_, 0);  // 14, 4, 70, 20 with a shadow box
    // The border kind is read from the object here. Kind 1 turns 14, 4, 70, 20 into 13, 3, 74, 24.
    AdjustRectForBorder(in_, header_, &r);
    EXPECT_EQ(13, r.left);
    EXPECT_EQ(3, r.top);
    EXPECT_EQ(74, r.right);
    EXPECT_EQ(24, r.bottom);
    RECT d = ObjectRect(in_, detailText_, 0);  // 7, 2, 35, 10 lowered
    AdjustRectForBorder(in_, detailText_, &d);
    EXPECT_EQ(5, d.left);
    EXPECT_EQ(0, d.top);
    EXPECT_EQ(37, d.right);
    EXPECT_EQ(12, d.bottom);
}

TEST_F(GeometryTest, SizedToDisplayFillsTheClientArea) {
    in_->clientWidth = 300;
    in_->clientHeight = 200;
    // With this flag the declared position and size no longer count. ObjectWidth gives 0, and the
    // client width comes from ObjectAutoWidth instead.
    header_->flags |= gobFlagSizeToDisplay;
    EXPECT_EQ(0, ObjectX(in_, header_));
    EXPECT_EQ(0, ObjectWidth(in_, header_));
    EXPECT_EQ(200, ObjectY(in_, header_));
    EXPECT_EQ(200, ObjectHeight(in_, header_, nullptr, 0, true));
    EXPECT_EQ(300, ObjectAutoWidth(in_, header_, nullptr, 0));
    // The offset of 50 is ignored, since the object fills the client area from its top.
    RECT r = ObjectRect(in_, header_, 50);
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(300, r.right);
    EXPECT_EQ(200, r.bottom);
}

TEST_F(GeometryTest, RecordsWithoutAnObject) {
    // Zero-initialised with just the kind set. Its position and height read as 0, while its
    // rectangle is empty and lies one pixel up and left of the offset: 10 - 1 = 9.
    GobDefinition orphan{};
    orphan.kind = gobText;
    EXPECT_EQ(0, ObjectX(in_, &orphan));
    EXPECT_EQ(0, ObjectHeight(in_, &orphan, nullptr, 0, false));
    RECT r = ObjectRect(in_, &orphan, 10);
    EXPECT_EQ(-1, r.left);
    EXPECT_EQ(9, r.top);
    EXPECT_EQ(-1, r.right);
    EXPECT_EQ(9, r.bottom);
}

TEST_F(GeometryTest, AutoSizeHeightPastTheLastRowIsZero) {
    column_->flags |= gobFlagHeightAutosize;
    // No rows: the column shows nothing.
    EXPECT_EQ(0, ObjectHeight(in_, column_, nullptr, 0, true));
    // With false as the last argument the declared height is used, row or no row: 64 * 96 / 384 =
    // 16.
    EXPECT_EQ(16, ObjectHeight(in_, column_, nullptr, 0, false));
}

TEST_F(GeometryTest, KindsAndExtent) {
    // The count spans the bands: one text is in the header, the other in the detail.
    EXPECT_EQ(2, CountGobsOfKind(in_, gobText));
    EXPECT_EQ(1, CountGobsOfKind(in_, gobColumn));
    EXPECT_EQ(0, CountGobsOfKind(in_, gobLine));
    // One header of 20 pixels (and the pixel below it), rows of 20.
    EXPECT_EQ(21 + 3 * 20, ReportHeightPixels(in_, 3));
    in_->zoom = 200;
    // The zoom doubles the header and the rows but not the pixel below the header: 40 + 1 + 3 * 40
    // = 161.
    EXPECT_EQ(41 + 3 * 40, ReportHeightPixels(in_, 3));
    // The zoom is cleared so that the width below is measured unscaled.
    in_->zoom = 0;
    in_->reportWidth = 3072;  // 3072 x 96 x 7 / 3072 and a half, truncated
    EXPECT_EQ(672, ReportWidthPixels(in_));
}

}  // namespace

namespace {

TEST_F(GeometryTest, DesignPixelsOfColumns) {
    // 128 and 384 report units across.
    EXPECT_EQ(28, ObjectPixelX(in_, column_));
    EXPECT_EQ(84, ObjectWidthPixels(in_, column_));
    // The pixel position follows the zoom: 128 * 672 / 3072 = 28, doubled to 56.
    in_->zoom = 200;
    EXPECT_EQ(56, ObjectPixelX(in_, column_));
}

}  // namespace

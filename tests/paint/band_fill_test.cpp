// Band backgrounds: the band's colour through the paint's clip region, the
// highlight of a selected row, transparent colours and printing, and the
// summary strip across each pane.
#include <gtest/gtest.h>

#include "paint/band_regions.h"
#include "definition/band_definition.h"
#include "core/instance.h"
#include "paint/band_fill.h"
#include "paint/paint_fixture.h"
#include "paint/paint_record.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// Colours are decimal COLORREF values: 255 is 0x0000FF, 65280 is 0x00FF00, and 536870912 is
// 0x20000000, the footer's transparent value. The header names no colour at all, so both ways of
// having nothing to paint are covered.
const char* kColoured =
    "release 10;\nlorvantine(units=1)\nheader(height=20)\ndetail(height=20 color=\"255\")\n"
    "summary(height=10 color=\"65280\")\nfooter(height=10 color=\"536870912\")\n"
    "table(column=(type=long name=a dbname=\"t.a\"))\n";

// Each test gets a freshly opened report, already laid out for a 300 x 200 window, and a recording
// DC. The tests choose the clip and the pane in paint_, call the fill functions, and read back
// what reached the DC through Ops().
class BandFillTest : public ::testing::Test {
protected:
    void SetUp() override {
        in_ = report_.Open();
        ASSERT_NE(nullptr, in_);
        dc_ = lvCreateRecordingDC(300, 200, false);
        lvDcSetRecording(dc_, true);
        LXRegion region(in_);
        // Layout has to come first: the clip regions are cut from the window rectangles it writes
        // into the bands.
        region.Layout(300, 200);
        region.BuildClipRegions();
        paint_.dc = dc_;
    }
    void TearDown() override {
        LXRegion(in_).ReleaseRegions();
        DeleteDC(dc_);
    }
    std::vector<LvDrawOp> Ops() const { return lvDcRecordedOps(dc_); }

    ScreenReport report_{kColoured};
    LXInstance* in_ = nullptr;
    HDC dc_ = nullptr;
    PaintRecord paint_;
};

// Four fills leave two operations, because the transparent footer and the uncoloured header must
// not reach the DC. The clip is set by hand before each band that has a colour entry. For the
// detail band, 200 - 10 - 21 leaves 169 pixels, or 8 rows of 20, so it ends at 21 + 160 = 181.
TEST_F(BandFillTest, BandColourThroughTheClipRegion) {
    paint_.clip = in_->detailBand->clipRegion;
    FillBandBackground(in_, &paint_, in_->detailBand, false);
    FillBandBackground(in_, &paint_, in_->detailBand, true);
    paint_.clip = in_->footerBand->clipRegion;
    FillBandBackground(in_, &paint_, in_->footerBand, false);  // transparent
    FillBandBackground(in_, &paint_, in_->headerBands, false);  // no colour
    auto ops = Ops();
    ASSERT_EQ(2u, ops.size());
    EXPECT_EQ("FillRgn", ops[0].name);
    EXPECT_EQ(0x0000FFu, ops[0].brushColor);
    EXPECT_EQ((std::vector<int>{0, 20, 300, 181}), ops[0].args);  // one pixel above the band
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), ops[1].brushColor);
}

// The two flags are raised one after the other, never together, so each has to suppress the
// drawing by itself. The clip is a valid one, which rules out a missing region as the reason for
// the empty record.
TEST_F(BandFillTest, NothingWhilePrintingOrPreviewing) {
    paint_.clip = in_->detailBand->clipRegion;
    in_->SetFlag2(lxFlag2PrintPreview, true);
    FillBandBackground(in_, &paint_, in_->detailBand, true);
    FillSummaryStrip(in_, &paint_);
    in_->SetFlag2(lxFlag2PrintPreview, false);
    in_->SetFlag2(lxFlag2Printing, true);
    FillBandBackground(in_, &paint_, in_->detailBand, false);
    EXPECT_TRUE(Ops().empty());
}

TEST_F(BandFillTest, SummaryStripAcrossEachPane) {
    // A fixed top makes the strip easy to follow: it runs from 100 - 1 = 99 to 100 + 10 + 1 = 111,
    // one pixel beyond the band on both sides.
    in_->summaryBand->windowTop = 100;
    FillSummaryStrip(in_, &paint_);
    in_->hSplitPosition = 120;  // the frame is 4 pixels wide
    FillSummaryStrip(in_, &paint_);
    // The split stays at 120, so the second pane begins after the frame, at 120 + 4 = 124, and
    // keeps the window's right edge.
    paint_.pane = 1;
    FillSummaryStrip(in_, &paint_);
    auto ops = Ops();
    ASSERT_EQ(3u, ops.size());
    EXPECT_EQ("FillRect", ops[0].name);
    EXPECT_EQ(0x00FF00u, ops[0].brushColor);
    EXPECT_EQ((std::vector<int>{0, 99, 300, 111}), ops[0].args);
    EXPECT_EQ((std::vector<int>{0, 99, 120, 111}), ops[1].args);
    EXPECT_EQ((std::vector<int>{124, 99, 300, 111}), ops[2].args);
}

}  // namespace

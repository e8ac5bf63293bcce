// Print preview: ruler thickness at 96 and 120 dpi, the sheet's geometry
// for the default printer, zoom to fit that fits both ways, the rulers'
// ticks (every second one below 50 %) in inches and centimetres, the margin
// under the mouse and a margin drag that becomes a Modify request and the
// 0x919 event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/instance.h"
#include "core/units.h"
#include "definition/band_definition.h"
#include "data/aggregate_report.h"
#include "data/notify.h"
#include "paint/print_manager.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/gdiconst.h"

namespace {

const std::u16string kSource =
    u"release 10;\nlorvantine(units=2 processing=0)\nheader(height=0)\ndetail(height=200)\n"
    u"table(column=(type=char(10) name=n dbname=\"t.n\"))\n"
    u"column(band=detail id=1 x=\"100\" y=\"10\" width=\"1500\" height=\"180\" name=n)\n";

int g_changed = 0;
LRESULT Count(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext*) {
    if (HIWORD(wParam) == evPrinterChanged) ++g_changed;
    return 0;
}

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        r_ = std::make_unique<InlineRowsReport>(kSource, std::vector<InlineRowsReport::Row>{{u"a"}});
        in_ = r_->instance;
        ASSERT_NE(in_, nullptr);
        in_->SetFlag2(lxFlag2PreviewRulers, true);
        in_->SetFlag2(lxFlag2PrintPreview, true);
        in_->screenPixelsPerInchX = in_->screenPixelsPerInchY = 96;
    }
    std::unique_ptr<InlineRowsReport> r_;
    LXInstance* in_ = nullptr;
};

TEST_F(PreviewTest, RulerThicknessFollowsTheScreenResolution) {
    EXPECT_EQ(RulerThickness(96), 18);
    EXPECT_EQ(RulerThickness(120), 22);
    PrintManager m(in_);
    m.ComputePreviewGeometry(0, 0);
    EXPECT_EQ(m.Preview().rulerX, 18);
    EXPECT_EQ(m.Preview().rulerY, 18);
    in_->screenPixelsPerInchX = in_->screenPixelsPerInchY = 120;
    m.ComputePreviewGeometry(0, 0);
    EXPECT_EQ(m.Preview().rulerX, 22);
    EXPECT_EQ(m.Preview().rulerY, 22);
    in_->SetFlag2(lxFlag2PreviewRulers, false);
    m.ComputePreviewGeometry(0, 0);
    EXPECT_EQ(m.Preview().rulerX, 0);
    in_->SetFlag2(lxFlag2PreviewRulers, true);
    in_->creationStyle |= 0x100;  // no rulers and no margins
    m.ComputePreviewGeometry(0, 0);
    EXPECT_EQ(m.Preview().rulerY, 0);
}

TEST_F(PreviewTest, SheetOfTheDefaultPrinter) {
    // US Letter at 600 dpi with 1/6 inch (99 pixels) unprintable: 4902 x
    // 6402 printable pixels.
    PrintManager m(in_);
    m.ComputePreviewGeometry(0, 0);
    const PreviewGeometry& p = m.Preview();
    EXPECT_EQ(p.width, 4902 * 96 / 600);
    EXPECT_EQ(p.offsetX, 99 * 96 / 600);
    EXPECT_EQ(p.paperWidth, 816);
    EXPECT_EQ(p.paperHeight, 1056);
    EXPECT_EQ(p.pageWidth, 816 + 36);
    EXPECT_EQ(p.pageHeight, 1056 + 36);
    EXPECT_EQ(p.margins.left, 18 + 15);  // the ruler and the unprintable strip
    in_->previewZoom = 50;
    m.ComputePreviewGeometry(0, 0);
    EXPECT_EQ(m.Preview().pageWidth, 816 / 2 + 36);
}

TEST_F(PreviewTest, ZoomToFitFitsBothWays) {
    PrintManager m(in_);
    in_->SetFlag2(lxFlag2NegativePreviewZoom, true);  // zoom to fit
    struct Case {
        int w, h, zoom;
    } cases[] = {
        {2000, 2000, 100},  // fits at 100 %
        {2000, 546, 48},    // the width fits, the height does not
        {426, 2000, 47},
        {300, 400, 32},
    };
    for (const Case& c : cases) {
        m.ComputePreviewGeometry(c.w, c.h);
        EXPECT_EQ(in_->previewZoom, c.zoom) << c.w << "x" << c.h;
        EXPECT_LE(m.Preview().pageWidth, c.w) << c.w << "x" << c.h;
        EXPECT_LE(m.Preview().pageHeight, c.h) << c.w << "x" << c.h;
    }
}

// The LineTo calls of the rulers drawn at a zoom, and the labels.
std::pair<int, std::vector<std::u16string>> Rulers(PrintManager& m, LXInstance* in, int zoom) {
    in->previewZoom = int16_t(zoom);
    m.ComputePreviewGeometry(0, 0);
    HDC dc = lvCreateRecordingDC(1200, 1200, false);
    m.DrawPreviewPage(dc);
    int lines = 0;
    std::vector<std::u16string> labels;
    for (const LvDrawOp& op : lvDcRecordedOps(dc)) {
        if (op.name == "LineTo") ++lines;
        if (op.name == "DrawTextW") labels.push_back(op.text);
    }
    DeleteDC(dc);
    return {lines, labels};
}

TEST_F(PreviewTest, RulerTicksInInchesAndCentimetres) {
    PrintManager m(in_);
    // Sixteenths of an inch: 8.5 x 16 = 136 across, 11 x 16 = 176 down, each
    // on two rulers.
    auto [lines, labels] = Rulers(m, in_, 0);
    EXPECT_EQ(lines, 2 * (136 + 176));
    EXPECT_EQ(labels.size(), 2u * (8 + 11));
    EXPECT_EQ(labels.front(), u"1");
    auto [thin, thinLabels] = Rulers(m, in_, 40);  // every second tick
    EXPECT_EQ(thin, 2 * (68 + 88));
    EXPECT_EQ(thinLabels.size(), labels.size());
    in_->units = 3;  // centimetres: 215 and 279 millimetre ticks
    auto [metric, metricLabels] = Rulers(m, in_, 0);
    EXPECT_EQ(metric, 2 * (215 + 279));
    EXPECT_EQ(metricLabels.size(), 2u * (21 + 27));
    in_->units = 2;
}

// The detail band on the sheet, clipped to the printable area in both panes
// of a split window; the right pane's region moves with the sheet's
// vertical scroll as the left one does.
TEST_F(PreviewTest, DetailBandClipsInBothPanes) {
    PrintManager m(in_);
    m.ComputePreviewGeometry(0, 0);
    in_->clientWidth = 1200;
    in_->hSplitPosition = 300;
    in_->hScrollPosition2 = 100;
    in_->vScrollPosition = 40;
    m.PlaceBandInPreview(3, in_->detailBand);
    const PreviewGeometry& p = m.Preview();
    RECT left{}, right{};
    ASSERT_NE(in_->detailBand->clipRegionRight, nullptr);
    GetRgnBox(in_->detailBand->clipRegion, &left);
    GetRgnBox(in_->detailBand->clipRegionRight, &right);
    int32_t bottom = p.pageHeight - p.margins.bottom - p.margins.top;  // no footer
    EXPECT_EQ(in_->detailBand->windowTop, 0);
    EXPECT_EQ(in_->detailBand->windowBottom, bottom);
    auto box = [](const RECT& r) { return std::vector<int>{r.left, r.top, r.right, r.bottom}; };
    EXPECT_EQ(box(left), (std::vector<int>{p.margins.left, p.margins.top - 40 - 1, 300, bottom + p.margins.top - 40}));
    // The right pane starts at the split bar (4 * 5 / 4 = 5 pixels wide)
    // and ends at the printable right edge as that pane scrolls.
    EXPECT_EQ(box(right), (std::vector<int>{304, left.top, 305 + p.pageWidth - p.margins.right - 100, left.bottom}));
    in_->hSplitPosition = 0;
    m.PlaceBandInPreview(3, in_->detailBand);
    EXPECT_EQ(in_->detailBand->clipRegionRight, nullptr);
    GetRgnBox(in_->detailBand->clipRegion, &left);
    EXPECT_EQ(left.right, p.pageWidth - p.margins.right);
    DeleteObject(in_->detailBand->clipRegion);
    in_->detailBand->clipRegion = nullptr;
}

TEST_F(PreviewTest, MarginDragBecomesAModifyRequest) {
    in_->notifyCallback = Count;
    SetEventMasks(in_, 0xFFFFFFFFu, 0xFFFFFFFFu);
    g_changed = 0;
    PrintManager m(in_);
    m.ComputePreviewGeometry(0, 0);
    const PreviewGeometry& p = m.Preview();
    // Inside the printable area: no drag.
    EXPECT_EQ(m.MarginCursorAt(200, 200), 0);
    EXPECT_EQ(m.EndMarginDrag(150, 200), 0);
    EXPECT_EQ(in_->printMarginLeft, 0);
    // The left margin's marker in the top ruler.
    int32_t x = p.margins.left;
    EXPECT_EQ(m.MarginCursorAt(x + 1, 5), kMarginCursorAcross);
    EXPECT_EQ(m.MarginCursorAt(p.pageWidth - p.margins.right, p.pageHeight - 5), kMarginCursorAcross);
    EXPECT_EQ(m.MarginCursorAt(5, p.margins.top), kMarginCursorDown);
    EXPECT_EQ(m.MarginCursorAt(5, 500), kClassCursor);
    ASSERT_EQ(m.MarginCursorAt(x, 5), kMarginCursorAcross);
    m.BeginMarginDrag(x, 5);
    HDC dc = lvCreateRecordingDC(900, 1100, false);
    m.TrackMarginDrag(dc, 100, 5, 900, 1100);
    m.TrackMarginDrag(dc, 113, 5, 900, 1100);
    std::vector<LvDrawOp> ops = lvDcRecordedOps(dc);
    DeleteDC(dc);
    // The first line, then the first erased and the second drawn, XOR-wise.
    std::vector<int> drawnAt;
    for (const LvDrawOp& op : ops)
        if (op.name == "LineTo") {
            EXPECT_EQ(op.rop2, R2_NOTXORPEN);
            drawnAt.push_back(op.args[0]);
        }
    EXPECT_EQ(drawnAt, (std::vector<int>{100, 100, 113}));
    // Dropped at 113: 113 - 18 + 1 = 96 screen pixels, an inch from the
    // paper's edge.
    EXPECT_EQ(m.EndMarginDrag(113, 5), 1);
    EXPECT_EQ(in_->printMarginLeft, 1000);
    EXPECT_EQ(g_changed, 1);
    // The left margin dragged past the right one stops a pixel short.
    in_->printMarginRight = 2000;  // 192 pixels
    m.ComputePreviewGeometry(0, 0);
    ASSERT_EQ(m.MarginCursorAt(m.Preview().margins.left, 5), kMarginCursorAcross);
    m.BeginMarginDrag(m.Preview().margins.left, 5);
    EXPECT_EQ(m.EndMarginDrag(840, 5), 1);
    EXPECT_EQ(UnitsToPixelsX(in_, in_->printMarginLeft), 816 - 192 - 1);
}

}  // namespace

// The report window's paint as the window system delivers it: the report
// drawn off screen and put into the window by one copy of the client size,
// clipped to what was invalid; only the background while there is no
// client area; each pane of a split report painted with its own clip; and
// the host's paint into a device context of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/report_paint.h"
#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "data/row_geometry.h"
#include "data/runtime.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvPaintTestOwner";

const std::u16string kReport =
    u"release 10;\nlorvantine(units=1 processing=0 color=16777215)\nheader(height=20)\ndetail(height=20)\n"
    u"table(column=(type=char(10) name=a dbname=\"t.a\"))\n"
    u"text(band=header x=\"2\" y=\"2\" width=\"60\" height=\"16\" text=\"Head\" name=h_t)\n"
    u"rectangle(band=detail x=\"2\" y=\"2\" width=\"100\" height=\"16\" brush.color=\"255\" name=box)\n"
    u"column(band=detail id=1 x=\"120\" y=\"2\" width=\"60\" height=\"16\" name=a)\n"
    u"data(\"one\", \"two\", \"three\")\n";

std::vector<std::string> Names(const std::vector<LvDrawOp>& ops) {
    std::vector<std::string> out;
    for (const LvDrawOp& op : ops) out.push_back(op.name);
    return out;
}

class ReportPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        char16_t error[256] = {};
        in_ = lxCompile(kReport.c_str(), error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, owner_.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in_);
        ASSERT_NE(window_, nullptr);
        lvPumpMessages();
    }
    void TearDown() override {
        lvWindowRecordDrawing(window_, false);
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetQueue();
    }
    // The calls made on the window's own DCs while rect (null: all) is
    // invalidated and painted.
    std::vector<LvDrawOp> Repaint(const RECT* rect = nullptr) {
        lvWindowRecordDrawing(window_, true);
        InvalidateRect(window_, rect, TRUE);
        UpdateWindow(window_);
        std::vector<LvDrawOp> ops = lvWindowRecordedOps(window_);
        lvWindowRecordDrawing(window_, false);
        return ops;
    }

    LXInstance* in_ = nullptr;
    OwnerWindow owner_{kOwnerClass};
    HWND window_ = nullptr;
};

TEST_F(ReportPaintTest, TheWindowGetsOneCopyOfTheClientArea) {
    std::vector<LvDrawOp> ops = Repaint();
    ASSERT_EQ(Names(ops), std::vector<std::string>{"BitBlt"});
    // Destination 0,0 to the client size, from the bitmap's 0,0.
    EXPECT_EQ(std::vector<int>(ops[0].args.begin(), ops[0].args.begin() + 6), (std::vector<int>{0, 0, 200, 100, 0, 0}));
    EXPECT_EQ(ops[0].args[8], int(SRCCOPY));
    // The picture arrived: the first row's red box and the white report.
    EXPECT_EQ(lvWindowPixel(window_, 50, 31), RGB(255, 0, 0));
    EXPECT_EQ(lvWindowPixel(window_, 190, 90), RGB(255, 255, 255));
}

TEST_F(ReportPaintTest, OnlyTheInvalidPartChanges) {
    Repaint();
    // A mark outside the next invalid rectangle survives the next paint.
    HDC dc = GetDC(window_);
    RECT mark{150, 80, 160, 90};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &mark, green);
    DeleteObject(green);
    ReleaseDC(window_, dc);
    RECT part{0, 21, 110, 45};
    std::vector<LvDrawOp> ops = Repaint(&part);
    ASSERT_EQ(Names(ops), std::vector<std::string>{"BitBlt"});
    EXPECT_EQ(ops[0].clip.left, 0);
    EXPECT_EQ(ops[0].clip.right, 110);
    EXPECT_EQ(lvWindowPixel(window_, 155, 85), RGB(0, 255, 0));
    EXPECT_EQ(lvWindowPixel(window_, 50, 31), RGB(255, 0, 0));
}

TEST_F(ReportPaintTest, WithoutAClientAreaOnlyTheBackgroundIsErased) {
    SendMessageW(window_, WM_SIZE, 0, MAKELPARAM(200, 0));
    std::vector<LvDrawOp> ops = Repaint();
    EXPECT_EQ(Names(ops), std::vector<std::string>{"PatBlt"});
    EXPECT_EQ(ops[0].brushColor, RGB(255, 255, 255));
}

TEST_F(ReportPaintTest, ATransparentBackgroundIsNotErased) {
    SendMessageW(window_, WM_SIZE, 0, MAKELPARAM(200, 0));
    in_->backgroundColor = 0x20000000u;
    EXPECT_TRUE(Repaint().empty());
}

// Rows scrolled up by a row are painted a row higher: the detail band moves
// with the vertical scroll position.
TEST_F(ReportPaintTest, ScrolledRowsMoveUp) {
    const COLORREF white = RGB(255, 255, 255);
    Repaint();
    EXPECT_NE(lvWindowPixel(window_, 50, 65), white);  // the third row's box
    in_->vScrollPosition = 20;
    UpdateVisibleRowRange(in_);
    Repaint();
    EXPECT_NE(lvWindowPixel(window_, 50, 45), white);
    EXPECT_EQ(lvWindowPixel(window_, 50, 65), white);
    in_->vScrollPosition = 0;
}

// The split report paints each pane into the same bitmap; the window still
// gets one copy.
TEST_F(ReportPaintTest, SplitPanesShareTheOneCopy) {
    in_->hSplitPosition = 90;
    in_->hScrollPosition2 = 100;
    std::vector<LvDrawOp> ops = Repaint();
    ASSERT_EQ(Names(ops), std::vector<std::string>{"BitBlt"});
    // The left pane shows the box (report x 2..102) up to the split; the
    // right pane, scrolled by 100, starts 5 pixels right of the split and
    // shows the box's end (its frame at 96) only up to window x 97.
    EXPECT_EQ(lvWindowPixel(window_, 50, 31), RGB(255, 0, 0));
    EXPECT_EQ(lvWindowPixel(window_, 94, 31), RGB(255, 0, 0));
    EXPECT_EQ(lvWindowPixel(window_, 100, 31), RGB(255, 255, 255));
    in_->hSplitPosition = 0;
    in_->hScrollPosition2 = 0;
}

// The host's paint into a device context of its own draws the report at
// the rectangle's size and leaves the window's size as it was.
TEST_F(ReportPaintTest, PaintIntoTheHostsDeviceContext) {
    HDC dc = lvCreateRecordingDC(300, 60, true);
    RECT area{0, 0, 300, 60};
    PaintReportInto(in_, dc, area);
    std::vector<LvDrawOp> ops = lvDcRecordedOps(dc);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back().name, "BitBlt");
    EXPECT_EQ(in_->clientWidth, 200);
    DeleteDC(dc);
}

}  // namespace

// How a button object looks while the report window's mouse holds it: the
// focus frame on the pressed button while the report has the focus, the
// caption moved down and right while the button is held down with the
// pointer over it, and the button at rest again once the pointer leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/window_codes.h"
#include "data/runtime.h"
#include "definition/lorvantine.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvButtonLookOwner";

// A header button at (100, 2), 60 x 16: its face is inset by the raised
// edge's 2 pixels, its caption by 2 more.
const char16_t kReport[] =
    u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=20)\n"
    u"table(column=(type=char(10) name=a dbname=\"t.a\"))\n"
    u"button(band=header action=\"0\" x=\"100\" y=\"2\" width=\"60\" height=\"16\" text=\"Go\" name=go)\n"
    u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"60\" height=\"16\" name=a tabsequence=10)\n"
    u"data(\"one\", \"two\")\n";

class ButtonLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(owner_.window, nullptr);
        char16_t error[256] = {};
        in_ = lxCompile(kReport, error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 300, 100, owner_.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in_);
        ASSERT_NE(window_, nullptr);
        lvPumpMessages();
        SetFocus(window_);
        lvPumpMessages();
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetQueue();
    }
    void Mouse(UINT message, int x, int y) {
        lvInjectMouseClient(window_, message, x, y);
        lvPumpMessages();
    }
    // The button's caption rectangle and focus frame as the painter draws
    // them now ({} when not drawn).
    struct Look {
        std::vector<int> caption, focus;
    };
    Look Paint() {
        HDC dc = lvCreateRecordingDC(300, 100, false);
        PaintRecord paint;
        paint.dc = dc;
        LXPainter painter(in_, &paint);
        in_->root->Accept(&painter);
        Look look;
        for (const LvDrawOp& op : lvDcRecordedOps(dc)) {
            std::vector<int> rect(op.args.begin(), op.args.begin() + std::min<size_t>(4, op.args.size()));
            if (op.name == "DrawTextW" && op.text == u"Go") look.caption = rect;
            if (op.name == "DrawFocusRect") look.focus = rect;
        }
        DeleteDC(dc);
        return look;
    }

    OwnerWindow owner_{kOwnerClass};
    LXInstance* in_ = nullptr;
    HWND window_ = nullptr;
};

TEST_F(ButtonLookTest, PressedFocusedAndAtRest) {
    const std::vector<int> rest{104, 6, 156, 14}, pressed{106, 8, 158, 16};
    Look look = Paint();
    EXPECT_EQ(look.caption, rest);
    EXPECT_TRUE(look.focus.empty());

    // Held down over the button: pressed, with the focus frame.
    Mouse(WM_LBUTTONDOWN, 110, 10);
    ASSERT_TRUE(in_->Flag2(lxState2HasFocus));
    look = Paint();
    EXPECT_EQ(look.caption, pressed);
    EXPECT_EQ(look.focus, pressed);

    // The pointer leaves with the button still down: at rest, still focused.
    Mouse(WM_MOUSEMOVE, 250, 10);
    look = Paint();
    EXPECT_EQ(look.caption, rest);
    EXPECT_EQ(look.focus, rest);

    // Back over it and released: the action ran, the button keeps the focus
    // frame at rest.
    Mouse(WM_MOUSEMOVE, 110, 10);
    EXPECT_EQ(Paint().caption, pressed);
    Mouse(WM_LBUTTONUP, 110, 10);
    look = Paint();
    EXPECT_EQ(look.caption, rest);
    EXPECT_EQ(look.focus, rest);

    // Not without the report's focus.
    SetFocus(owner_.window);
    lvPumpMessages();
    EXPECT_TRUE(Paint().focus.empty());
}

}  // namespace

// Window creation for a report instance: the report control window, its
// forced first layout, the windowless set-up and the rich-text path.
#include <gtest/gtest.h>

#include <vector>

#include "data/data_services.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "core/library.h"
#include "host/startup.h"
#include "control_fixture.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

namespace {

// What the report window class saw. The test puts a recording procedure in
// place of the control window's so that the creation can be observed.
struct Seen {
    // Counts WM_CREATE messages, so 0 shows that creation never reached a window, not even one
    // that was destroyed again at once.
    int creates = 0;
    // The styles and the parameter are those of the latest WM_CREATE; a test that creates several
    // windows must check after each one.
    DWORD style = 0;
    DWORD exStyle = 0;
    void* param = nullptr;
    std::vector<int> widths;  // window widths in the order they were set
};
// Global because the window procedure has no other way to reach the test; SetUp resets it so that
// counts do not carry over.
Seen seen;

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        ++seen.creates;
        seen.style = DWORD(cs->style);
        seen.exStyle = cs->dwExStyle;
        seen.param = cs->lpCreateParams;
    } else if (msg == WM_WINDOWPOSCHANGED) {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
        // The message also comes for moves, showing and changes of order; with SWP_NOSIZE set, cx
        // is no new width and would spoil the sequence.
        if (!(pos->flags & SWP_NOSIZE)) {
            seen.widths.push_back(pos->cx);
        }
    }
    // WM_CREATE goes on to the default handling as well, which lets the creation succeed.
    return DefWindowProcW(hwnd, msg, wp, lp);
}

class ControlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Attaching the library registered this class name, and a second registration under the
        // same name and module would fail. The library's class has to go before the recording one
        // can take its place.
        UnregisterClassW(lxReportClass, lxModuleHandle());
        WNDCLASSW wc{};
        wc.style = 0x400b;
        wc.lpfnWndProc = RecordingProc;
        wc.cbWndExtra = 4;
        wc.hInstance = lxModuleHandle();
        wc.lpszClassName = lxReportClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
        seen = Seen{};
        instance_ = lxCompile(u"release 10.5; table(column=(type=long dbname=\"t.a\"))", nullptr, nullptr, 0);
        ASSERT_NE(instance_, nullptr);
    }
    void TearDown() override {
        // Windows go before the instance. A test that destroys its window itself clears windows_,
        // so it is not destroyed again here.
        for (HWND w : windows_) {
            DestroyWindow(w);
        }
        lxDestroyInstance(instance_);
        // Puts the switch back on for later tests, since one test here turns it off.
        SwapWindowlessOption(1);
        // Detaching and attaching again brings back the library's own window class in place of the
        // recording one.
        OnProcessDetach();
        OnProcessAttach(TestModule());
    }
    HWND Create(DWORD style, int width, int height) {
        HWND w = lxCreateControlWindow(u"ignored", u"report", style, 10, 20, width, height, nullptr, nullptr,
                                       nullptr, instance_);
        if (w != nullptr) {
            windows_.push_back(w);
        }
        return w;
    }
    HWND CreateEx(DWORD exStyle, DWORD style) {
        HWND w = lxCreateControlWindowEx(exStyle, u"ignored", u"report", style, 0, 0, 200, 100, nullptr,
                                         nullptr, nullptr, instance_);
        if (w != nullptr) {
            windows_.push_back(w);
        }
        return w;
    }
    // Looks for two neighbouring widths, first 5 more than the requested one and then the
    // requested one again. With lastWidth_ 300, the widths 300, 305, 300 match at the second
    // entry. Writing the bound as i + 1 < size keeps an empty list from wrapping below zero.
    bool ForcedResize() const {
        for (size_t i = 0; i + 1 < seen.widths.size(); ++i) {
            if (seen.widths[i] == lastWidth_ + 5 && seen.widths[i + 1] == lastWidth_) {
                return true;
            }
        }
        return false;
    }

    LXInstance* instance_ = nullptr;
    std::vector<HWND> windows_;
    // The test sets this to the width it asks for; ForcedResize compares against it.
    int lastWidth_ = 0;
};

TEST_F(ControlWindowTest, CreatesTheReportWindowAndForcesTheFirstLayout) {
    lastWidth_ = 300;
    HWND w = Create(WS_VISIBLE, 300, 200);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(seen.creates, 1);
    EXPECT_EQ(seen.param, instance_);
    // Masking first means that both bits must be set while other style bits are free to differ.
    EXPECT_EQ(seen.style & 0x6000000u, 0x6000000u);
    EXPECT_EQ(seen.exStyle, 0u);
    EXPECT_TRUE(ForcedResize());
    RECT rc{};
    GetWindowRect(w, &rc);
    // The extra 5 pixels must be gone again: the final size is the one asked for.
    EXPECT_EQ(rc.right - rc.left, 300);
    EXPECT_EQ(rc.bottom - rc.top, 200);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
}

struct NoResizeCase {
    int width;
    int height;
};
class NoForcedResize : public ControlWindowTest, public ::testing::WithParamInterface<NoResizeCase> {};

TEST_P(NoForcedResize, ForZeroOrDefaultSizes) {
    lastWidth_ = GetParam().width;
    HWND w = Create(WS_VISIBLE, GetParam().width, GetParam().height);
    ASSERT_NE(w, nullptr);
    // Checks just that the widened step is missing: no 5 for a requested width of 0, and no 105
    // for 100. Other size messages are allowed.
    for (int width : seen.widths) {
        EXPECT_NE(width, lastWidth_ + 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, NoForcedResize,
                         ::testing::Values(NoResizeCase{0, 100}, NoResizeCase{100, 0},
                                           NoResizeCase{int(0x80000000), 100}));

TEST_F(ControlWindowTest, SplitStyleAddsTheHorizontalScrollBar) {
    ASSERT_NE(Create(0x1, 100, 100), nullptr);
    EXPECT_EQ(seen.style & 0x100000u, 0x100000u);
}

// The three cases show that the bits are added to the caller's own: 0x200 with the style bit gives
// 0x6200, and without it stays 0x200.
TEST_F(ControlWindowTest, RightToLeftSetsTheExtendedStyle) {
    ASSERT_NE(Create(0x800, 100, 100), nullptr);
    EXPECT_EQ(seen.exStyle, 0x6000u);
    ASSERT_NE(CreateEx(0x200, 0x800), nullptr);
    EXPECT_EQ(seen.exStyle, 0x6200u);
    ASSERT_NE(CreateEx(0x200, 0), nullptr);
    EXPECT_EQ(seen.exStyle, 0x200u);
}

TEST_F(ControlWindowTest, WindowlessStyleGetsAWindowWhileTheSwitchIsOn) {
    EXPECT_NE(Create(0x400, 100, 100), nullptr);
    EXPECT_EQ(seen.creates, 1);
}

TEST_F(ControlWindowTest, WindowlessStyleWithTheSwitchOffGetsNoWindow) {
    // The swap returns the previous setting, so this also proves that the switch was on when the
    // test began.
    EXPECT_EQ(SwapWindowlessOption(0), 1);
    // The style passed is 0x410; with the 0x04 that set-up adds, the instance ends up with 0x414.
    // The null result here means a windowless report, not a failed set-up.
    EXPECT_EQ(Create(0x400 | 0x10, 100, 100), nullptr);
    EXPECT_EQ(seen.creates, 0);
    // The run-time set-up adds 0x04 (selection follows the current row) to a
    // child report's style.
    EXPECT_EQ(instance_->creationStyle, 0x414u);
    EXPECT_TRUE(instance_->IsWindowless());
    // Without bit 0x400 the switch does not matter.
    EXPECT_NE(Create(0, 100, 100), nullptr);
    EXPECT_EQ(seen.creates, 1);
}

TEST_F(ControlWindowTest, NoInstanceGivesNoWindow) {
    EXPECT_EQ(lxCreateControlWindow(nullptr, nullptr, 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(lxCreateControlWindowEx(0, nullptr, nullptr, 0, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                      nullptr),
              nullptr);
    EXPECT_EQ(seen.creates, 0);
}

TEST_F(ControlWindowTest, RichTextReportGetsNoWindowWithoutItsModule) {
    // Changes the compiled report's style directly, so no rich-text source is needed. The second
    // attempt goes through the extended function with prompts turned off and must end the same
    // way.
    instance_->presentationStyle = lxStyleRichText;
    EXPECT_EQ(Create(0, 100, 100), nullptr);
    instance_->SetFlag3(lxFlag3NoUserPrompts, true);
    EXPECT_EQ(CreateEx(0, 0), nullptr);
    EXPECT_EQ(seen.creates, 0);
    EXPECT_EQ(instance_->window, nullptr);
}

TEST_F(ControlWindowTest, TheReportWindowBindsItsInstance) {
    // SetUp put the recording class in place, and its procedure binds no instance; this test needs
    // the library's real one.
    OnProcessDetach();
    OnProcessAttach(TestModule());  // the library's own report window class
    HWND w = Create(WS_VISIBLE, 100, 100);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetWindowInstance(w), instance_);
    EXPECT_EQ(instance_->window, w);
    EXPECT_FALSE(instance_->IsWindowless());
    DestroyWindow(w);
    windows_.clear();
    EXPECT_EQ(instance_->window, nullptr);
}

TEST_F(ControlWindowTest, AWindowMayOutliveItsInstance) {
    OnProcessDetach();
    OnProcessAttach(TestModule());
    HWND w = Create(WS_VISIBLE, 100, 100);
    ASSERT_NE(w, nullptr);
    // Destroyed on purpose while its window is still open, the reverse of the order TearDown uses.
    lxDestroyInstance(instance_);
    instance_ = nullptr;
    EXPECT_EQ(GetWindowInstance(w), nullptr);
    DestroyWindow(w);  // must not touch the freed instance
    windows_.clear();
}

TEST_F(ControlWindowTest, AWindowHoldingNoInstanceHasNoReport) {
    HWND w = Create(0, 100, 100);
    ASSERT_NE(w, nullptr);
    // The address is valid memory but belongs to no instance, so the lookup has to check what it
    // finds in the window and not just test for null.
    int notAnInstance = 0;
    SetWindowLongPtrW(w, 0, reinterpret_cast<LONG_PTR>(&notAnInstance));
    EXPECT_EQ(GetWindowInstance(w), nullptr);
    // Starts as a real pointer, so the null found afterwards proves that the failed call cleared
    // it.
    LXLorvantine* root = instance_->root;
    EXPECT_EQ(GetWindowLorvantine(w, &root), 0);
    EXPECT_EQ(root, nullptr);
}

TEST_F(ControlWindowTest, WindowFunctionsFindTheInstanceInWindowLongZero) {
    HWND w = Create(0, 100, 100);
    ASSERT_NE(w, nullptr);
    // The control window binds the instance on creation; stand in for it.
    SetWindowLongPtrW(w, 0, reinterpret_cast<LONG_PTR>(instance_));
    EXPECT_EQ(GetWindowInstance(w), instance_);
    LXLorvantine* root = nullptr;
    EXPECT_EQ(GetWindowLorvantine(w, &root), 1);
    EXPECT_EQ(root, instance_->root);
    EXPECT_EQ(GetInstanceLorvantine(instance_, &root), 1);
    EXPECT_EQ(root, instance_->root);
    EXPECT_EQ(GetInstanceLorvantine(nullptr, &root), 0);
    EXPECT_EQ(root, nullptr);
    EXPECT_TRUE(IsInstanceValid(instance_, w));
    DestroyWindow(w);
    windows_.clear();
    // The instance is still alive here; the destroyed window alone makes the pair invalid.
    EXPECT_FALSE(IsInstanceValid(instance_, w));
    EXPECT_EQ(GetWindowInstance(w), nullptr);
    root = instance_->root;
    EXPECT_EQ(GetWindowLorvantine(w, &root), 0);
    EXPECT_EQ(root, nullptr);
}

}  // namespace

// The mouse leaving a report window that draws with a theme: the hot item is
// forgotten and the place it was drawn at is painted again at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "data/runtime.h"
#include "definition/band_definition.h"
#include "paint/ctrl_draw_service.h"
#include "paint/rendering_engine.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/theme.h"
#include "platform/win/winconst.h"
#include "platform/win/window.h"

namespace {

// Checks what a report window does when the mouse leaves it, once with a theme and once without.
// The hot item is written by hand into the renderer's theme service, then Leave sends the message
// and counts the paints that happen before it returns. With a theme the hot state must be reset,
// and a paint is due only if the item had a place on the screen.
constexpr char16_t kOwnerClass[] = u"lvMouseLeaveTestOwner";

// Every class opens; nothing is drawn by the theme.
class OpenTheme final : public ThemeProvider {
public:
    // Any non-null handle counts as an open theme class; the address of handle_ serves, and its
    // value is never read.
    HTHEME Open(HWND, std::u16string_view) override { return reinterpret_cast<HTHEME>(&handle_); }
    void Close(HTHEME) override {}
    bool DrawBackground(HTHEME, HDC, int, int, const RECT&, const RECT*) override { return false; }
    bool DrawParentBackground(HWND, HDC, const RECT*) override { return false; }
    bool PartiallyTransparent(HTHEME, int, int) override { return false; }
    bool PartSize(HTHEME, HDC, int, int, SIZE*) override { return false; }
    bool ContentRect(HTHEME, HDC, int, int, const RECT&, RECT*) override { return false; }
    bool Color(HTHEME, int, int, int, COLORREF*) override { return false; }
    bool DrawText(HTHEME, HDC, int, int, const char16_t*, int, DWORD, const RECT&) override { return false; }

private:
    int handle_ = 0;
};

// There is no header, so the first row's item covers 2, 2 to 62, 18, the rectangle the test uses
// as the hot place.
const std::u16string kReport =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    u"table(column=(type=char(10) name=a dbname=\"t.a\"))\n"
    u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"60\" height=\"16\" name=a)\n"
    u"data(\"one\", \"two\")\n";

void CountPaints(void* context, const lvTraceRecord& r) {
    if (r.message == WM_PAINT) ++*static_cast<int*>(context);
}

class MouseLeaveTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The provider is set before the window opens, so that its renderer finds a theme when it
        // is created.
        if (GetParam()) lvThemeSetProvider(&theme_);
        window_ = OpenReportWindow(owner_.window, kReport, 200, 100, &in_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        CloseReportWindow(window_, in_);
        // The provider is a member of this fixture, so it is withdrawn before the fixture ends,
        // and after the window that used it has closed.
        lvThemeSetProvider(nullptr);
    }
    // Paints that leaving the window caused.
    int Leave() {
        int paints = 0;
        lvSetMessageTracer(CountPaints, &paints);
        LRESULT r = SendMessageW(window_, WM_MOUSELEAVE, 0, 0);
        // The tracer holds the address of a local counter and must be removed before this returns.
        // No messages are pumped here, so a counted paint took place inside the send itself.
        lvSetMessageTracer(nullptr, nullptr);
        EXPECT_EQ(r, 0);
        return paints;
    }

    OpenTheme theme_;
    LXInstance* in_ = nullptr;
    OwnerWindow owner_{kOwnerClass};
    HWND window_ = nullptr;
};

TEST_P(MouseLeaveTest, TheHotItemIsForgottenAndItsPlacePainted) {
    ASSERT_NE(in_->screenRenderer, nullptr);
    LXCtrlDrawService* hot = in_->screenRenderer->theme();
    if (!GetParam()) {
        // Drawn without a theme there is no hot item: leaving paints nothing.
        EXPECT_EQ(hot, nullptr);
        EXPECT_EQ(Leave(), 0);
        return;
    }
    ASSERT_NE(hot, nullptr);
    const GobDefinition* column = in_->detailBand->firstGob;
    struct Case {
        RECT rect;
        int paints;
    };
    // The first place is a real rectangle and costs one paint; the second is empty and costs none,
    // though the hot item must be forgotten just the same.
    for (const Case& c : {Case{{2, 2, 62, 18}, 1}, Case{{0, 0, 0, 0}, 0}}) {
        hot->hotObject = column;
        hot->hotRow = 1;
        hot->hotIndex = 0;
        hot->hotRect = c.rect;
        EXPECT_EQ(Leave(), c.paints);
        EXPECT_EQ(hot->hotObject, nullptr);
        EXPECT_EQ(hot->hotRow, -1);
        EXPECT_EQ(hot->hotIndex, -1);
        EXPECT_TRUE(IsRectEmpty(&hot->hotRect));
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, MouseLeaveTest, ::testing::Values(true, false));

}  // namespace

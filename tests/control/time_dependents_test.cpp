// Objects that read the time in a report window: the window runs the report
// timer for them, and a tick after the report's interval shows them again
// with the time of the tick; a tick before it leaves them alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/window_codes.h"
#include "data/runtime.h"
#include "platform/shr/clock.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/winconst.h"
#include "platform/win/window.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvTimeDependentsTestOwner";

// The clock in the header (its pixels are read at 2..122 x 2..18).
const std::u16string kReport =
    u"release 10;\nlorvantine(units=1 processing=0 color=16777215 timer_interval=1000)\n"
    u"header(height=20)\ndetail(height=20)\n"
    u"table(column=(type=char(10) name=a dbname=\"t.a\"))\n"
    u"compute(band=header name=clock expression=\"string(now(), 'hh:mm:ss')\" x=\"2\" y=\"2\" width=\"120\" "
    u"height=\"16\" font.height=\"-10\" font.face=\"Arial\")\n"
    u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"60\" height=\"16\" name=a)\n"
    u"data(\"one\")\n";

class TimeDependentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_.now = (int64_t(20000) * 86400 + 10 * 3600) * 1000000 + 500000;  // 10:00:00.5
        clock_.ticks = 5000;
        previous_ = shSetClock(&clock_);
        window_ = OpenReportWindow(owner_.window, kReport, 200, 100, &in_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        CloseReportWindow(window_, in_);
        shSetClock(previous_);
    }
    std::vector<COLORREF> Clock() {
        std::vector<COLORREF> out;
        for (int y = 2; y < 18; ++y)
            for (int x = 2; x < 122; ++x) out.push_back(lvWindowPixel(window_, x, y));
        return out;
    }
    void Tick() {
        SendMessageW(window_, WM_TIMER, lxReportTimerId, 0);
        UpdateWindow(window_);
    }
    std::vector<COLORREF> Repainted() {
        InvalidateRect(window_, nullptr, TRUE);
        UpdateWindow(window_);
        return Clock();
    }

    shManualClock clock_;
    shClock* previous_ = nullptr;
    LXInstance* in_ = nullptr;
    OwnerWindow owner_{kOwnerClass};
    HWND window_ = nullptr;
};

TEST_F(TimeDependentsTest, ATickAfterTheIntervalShowsTheNewTime) {
    EXPECT_EQ(lvTimerCount(), 1);  // the report timer runs for the clock
    std::vector<COLORREF> ten = Clock();
    // 10:00:01.4, but the interval has not passed: the tick leaves the
    // clock as it was painted.
    clock_.Advance(900);
    Tick();
    EXPECT_EQ(Clock(), ten);
    // The interval has passed: the tick paints the time of now.
    clock_.Advance(200);
    Tick();
    std::vector<COLORREF> later = Clock();
    EXPECT_NE(later, ten);
    EXPECT_EQ(Repainted(), later);  // what a whole repaint shows at this time
}

}  // namespace

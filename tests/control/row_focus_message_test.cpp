// The report window's background message sets the row focus indicator: the
// window then draws the frame round the current row, and a kind of 0 takes
// it away.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>
#include <string>

#include "control/report_window.h"
#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/window_codes.h"
#include "data/runtime.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvRowFocusMessageOwner";

TEST(RowFocusMessage, TheBackgroundMessageSetsTheRowFocusIndicator) {
    OwnerWindow owner{kOwnerClass};
    const std::u16string source = text16::FromUtf8(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
        "table(column=(type=char(10) name=a dbname=\"t.a\"))\n"
        "column(band=detail id=1 x=\"2\" y=\"2\" width=\"60\" height=\"16\" name=a tabsequence=10)\n"
        "data(\"one\", \"two\")\n");
    char16_t error[256] = {};
    LXInstance* in = lxCompile(source.c_str(), error, nullptr, 0);
    ASSERT_NE(in, nullptr) << text16::ToUtf8(error);
    HWND window = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, owner.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in);
    ASSERT_NE(window, nullptr);
    lvPumpMessages();
    SendMessageW(window, LXM_SCROLLTOROW, 0, 2);
    // What the window shows, pixel by pixel.
    auto shown = [&] {
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) pixels.push_back(lvWindowPixel(window, x, y));
        return pixels;
    };
    // The rows of pixels that differ between two pictures of the window.
    auto changedRows = [](const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
        std::set<int> rows;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i]) rows.insert(int(i / 200));
        return rows;
    };
    const std::vector<COLORREF> plain = shown();
    EXPECT_EQ(SendMessageW(window, LXM_SETBACKGROUND, 1, -1), 1);
    EXPECT_EQ(in->focusIndicatorKind, 1);
    // The frame round the current row (the second, 20 to 40) and nothing else.
    std::set<int> rows = changedRows(plain, shown());
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(*rows.begin(), 19);
    EXPECT_LE(*rows.rbegin(), 40);
    EXPECT_EQ(SendMessageW(window, LXM_SETBACKGROUND, 0, -1), 1);
    EXPECT_TRUE(changedRows(plain, shown()).empty());
    DestroyWindow(window);
    if (IsLiveInstance(in)) DestroyRuntime(in);
    lvResetQueue();
}

}  // namespace

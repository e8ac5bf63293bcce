// A report window whose rows are not all one height (groups, a detail band
// that sizes itself) lays its rows out again when its height changes and
// shows them from the top; a report of even rows, or a change of width
// only, keeps the place the reader scrolled to.
#include <gtest/gtest.h>

#include <string>

#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvResizeRelayoutTestOwner";

std::u16string Report(const char16_t* extra, const char16_t* detail) {
    std::u16string s = u"release 10;\nlorvantine(units=1 processing=0)\n";
    s += detail;
    s += u"table(column=(type=char(10) name=a dbname=\"t.a\") column=(type=long name=g dbname=\"t.g\"))\n";
    s += extra;
    s += u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"60\" height=\"16\" name=a)\ndata(";
    for (int i = 1; i <= 40; ++i) {
        s += (i > 1 ? u", \"r" : u"\"r") + text16::FromUtf8(std::to_string(i)) + u"\", " +
             text16::FromUtf8(std::to_string(i / 10));
    }
    return s + u")\n";
}

TEST(ResizeRelayout, RowsOfTheirOwnHeightsAreShownFromTheTopAfterAHeightChange) {
    const struct Case {
        const char* name;
        std::u16string source;
        bool relaid;  // a height change shows the rows from the top
    } cases[] = {
        {"groups", Report(u"group(level=1 header.height=10 trailer.height=10 by=(\"g\"))\n", u"detail(height=20)\n"),
         true},
        {"detail band sizes itself", Report(u"", u"detail(height=20 height.autosize=yes)\n"), true},
        {"even rows", Report(u"", u"detail(height=20)\n"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnerWindow owner{kOwnerClass};
        char16_t error[256] = {};
        LXInstance* in = lxCompile(c.source.c_str(), error, nullptr, 0);
        ASSERT_NE(in, nullptr) << text16::ToUtf8(error);
        HWND window = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 100,
                                            owner.window, reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in);
        ASSERT_NE(window, nullptr);
        lvPumpMessages();
        for (int i = 0; i < 5; ++i) SendMessageW(window, WM_VSCROLL, SB_LINEDOWN, 0);
        const int32_t scrolled = in->vScrollPosition;
        ASSERT_GT(scrolled, 0);
        // Wider only: the place stays.
        SetWindowPos(window, nullptr, 0, 0, 240, 100, SWP_NOZORDER | SWP_NOMOVE);
        EXPECT_EQ(in->vScrollPosition, scrolled);
        // Taller.
        SetWindowPos(window, nullptr, 0, 0, 240, 120, SWP_NOZORDER | SWP_NOMOVE);
        EXPECT_EQ(in->vScrollPosition, c.relaid ? 0 : scrolled);
        if (c.relaid) {
            EXPECT_EQ(in->tableData->firstVisibleRow, 0);
        }
        DestroyWindow(window);
        if (IsLiveInstance(in)) DestroyRuntime(in);
        lvResetQueue();
    }
}

}  // namespace

// The visible rows of a report window: only the rows whose whole height
// shows in the detail area, between the header bands and the footer, count
// as visible, for the host's first and last row on the page as for the
// window's own drawing.
#include <gtest/gtest.h>

#include <string>

#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "host/window_api.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/winconst.h"
#include "platform/win/window.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvVisibleRowsTestOwner";
constexpr int kRowHeight = 20;

// Ten rows of 20 pixels under the given header and above the given footer
// (0: no such band).
std::u16string Report(int header, int footer) {
    std::u16string bands;
    if (header > 0) bands += u"header(height=" + text16::FromUtf8(std::to_string(header)) + u")\n";
    if (footer > 0) bands += u"footer(height=" + text16::FromUtf8(std::to_string(footer)) + u")\n";
    std::u16string rows;
    for (int i = 1; i <= 10; ++i) rows += u"data(" + text16::FromUtf8(std::to_string(i)) + u")\n";
    return u"release 10;\nlorvantine(units=1 processing=0 color=16777215)\n" + bands +
           u"detail(height=20)\ntable(column=(type=long name=id dbname=\"t.id\"))\n"
           u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"60\" height=\"16\" font.height=\"-10\" "
           u"font.face=\"Arial\" name=id)\n" +
           rows;
}

class VisibleRowsTest : public ::testing::Test {
protected:
    void Open(int header, int footer, int height) {
        height_ = height;
        window_ = OpenReportWindow(owner_.window, Report(header, footer), 200, height, &in_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        CloseReportWindow(window_, in_);
    }
    std::string Describe(const char16_t* request) {
        char16_t* answer = lxDescribe(window_, request);
        std::string text = answer != nullptr ? text16::ToUtf8(answer) : "(null)";
        lxFreeString(window_, answer);
        return text;
    }
    // Whether anything but the white background is painted where a row
    // whose top is at y shows its value.
    bool ValuePainted(int y) {
        for (int py = y + 2; py < y + 18 && py < height_; ++py)
            for (int x = 2; x < 62; ++x)
                if (lvWindowPixel(window_, x, py) != RGB(255, 255, 255)) return true;
        return false;
    }

    int height_ = 0;
    LXInstance* in_ = nullptr;
    OwnerWindow owner_{kOwnerClass};
    HWND window_ = nullptr;
};

TEST_F(VisibleRowsTest, OnlyRowsWhollyInTheDetailAreaAreVisible) {
    struct Case {
        const char* what;
        int header, footer, height;
        int lastRow;  // 1-based, as the host is answered
    } cases[] = {
        {"120 pixels below the empty header: six rows", 0, 0, 121, 6},
        {"99 pixels below the empty header: four whole rows", 0, 0, 100, 4},
        {"a header leaves 80 pixels: four rows", 19, 0, 100, 4},
        {"a header and a footer leave 60 pixels: three rows", 19, 20, 100, 3},
        {"a header leaves 69 pixels: three whole rows", 30, 0, 100, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.header, c.footer, c.height);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Describe(u"lorvantine.firstrowonpage"), "1");
        EXPECT_EQ(Describe(u"lorvantine.lastrowonpage"), std::to_string(c.lastRow));
        EXPECT_EQ(in_->tableData->lastVisibleRow, c.lastRow - 1);
        // The rows start a pixel below the header (of no height when the
        // report names none).
        const int top = c.header + 1;
        EXPECT_TRUE(ValuePainted(top + (c.lastRow - 1) * kRowHeight));
        EXPECT_FALSE(ValuePainted(top + c.lastRow * kRowHeight));
        TearDown();
        window_ = nullptr;
        in_ = nullptr;
    }
}

}  // namespace

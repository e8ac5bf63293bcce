// Column resizing and moving in a grid report window, driven by mouse input
// through the window's messages: the header cursor, the drag, the widths
// and positions afterwards and the events raised. Also the column under a
// point and the column-aligned horizontal scroll amounts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/report_window.h"
#include "definition/selection_list.h"
#include "control_fixture.h"
#include "data/notify.h"
#include "data/runtime.h"
#include "expression/attr_expr.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "objects/gob.h"
#include "platform/win/input.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "styles/grid_columns.h"
#include "styles/grid_interaction.h"

namespace {

// Drives the headers of a grid report with injected mouse messages and checks the column list that
// results, written as text such as "a:2+60 b:64+40 c:106+40". Open compiles a source from
// GridSource, shows it in a child window and installs RecordEvent, which passes event codes
// through the global gEvents into the fixture's vector. The scroll test uses the same window but
// calls its function directly, with the view set by hand.
constexpr char16_t kOwnerClass[] = u"lvGridTestOwner";
// The notify callback is a plain function that knows nothing of the fixture, so it finds the
// current test's vector here; while this is null, codes are dropped.
std::vector<uint16_t>* gEvents = nullptr;

LRESULT RecordEvent(HWND, UINT message, WPARAM wParam, LPARAM, LXHostContext*) {
    if (message == WM_COMMAND && gEvents != nullptr) gEvents->push_back(HIWORD(wParam));
    return 0;
}

// Three columns a, b, c of widths 60, 40 and 40 with a header text over
// each; arranged 2 pixels apart from x 2.
std::u16string GridSource(const char* settings, int style = 1) {
    // Each x follows from the column before: 2 + 60 + 2 = 64, then 64 + 40 + 2 = 106. Pointer
    // positions and expected strings in the tests rest on these numbers.
    std::string s = "release 10;\nlorvantine(units=1 processing=" + std::to_string(style) + " " + settings +
                    ")\nheader(height=20)\ndetail(height=16)\n"
                    "table(column=(type=long name=a dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\") "
                    "column=(type=long name=c dbname=\"t.c\"))\n"
                    "text(band=header x=\"2\" y=\"2\" width=\"60\" height=\"16\" text=\"A\" name=a_t)\n"
                    "text(band=header x=\"64\" y=\"2\" width=\"40\" height=\"16\" text=\"B\" name=b_t)\n"
                    "text(band=header x=\"106\" y=\"2\" width=\"40\" height=\"16\" text=\"C\" name=c_t)\n"
                    "column(band=detail id=1 x=\"2\" y=\"0\" width=\"60\" height=\"16\" name=a tabsequence=10)\n"
                    "column(band=detail id=2 x=\"64\" y=\"0\" width=\"40\" height=\"16\" name=b tabsequence=20)\n"
                    "column(band=detail id=3 x=\"106\" y=\"0\" width=\"40\" height=\"16\" name=c tabsequence=30)\n";
    return text16::FromUtf8(s);
}

class GridInteractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        gEvents = &events_;
        ASSERT_NE(owner_.window, nullptr);
    }
    void TearDown() override {
        // The members keep their old values after this, and DragsTable runs it once per case, so a
        // null test is not enough: IsWindow and IsLiveInstance turn away what is already gone.
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetQueue();
        gEvents = nullptr;
    }
    void Open(const std::u16string& source) {
        char16_t error[256] = {};
        in_ = lxCompile(source.c_str(), error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200,
                                        owner_.window, reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in_);
        ASSERT_NE(window_, nullptr);
        in_->notifyCallback = RecordEvent;
        lvPumpMessages();
        ASSERT_NE(in_->gridColumns, nullptr);
        ASSERT_EQ(in_->gridColumns->count, 3);
        // The pump above runs with the callback installed; dropping what it recorded leaves a test
        // only the events of its own input.
        events_.clear();
    }
    void Mouse(UINT message, int x, int y = 10) {
        lvInjectMouseClient(window_, message, x, y);
        lvPumpMessages();
    }
    // Moves to the start before pressing, so the header has already seen the pointer there, then
    // goes by way of the midpoint: Drag(62, 82) presses at 62, moves to 72 and 82, and releases at
    // 82.
    void Drag(int from, int to, int y = 10) {
        Mouse(WM_MOUSEMOVE, from, y);
        Mouse(WM_LBUTTONDOWN, from, y);
        Mouse(WM_MOUSEMOVE, (from + to) / 2, y);
        Mouse(WM_MOUSEMOVE, to, y);
        Mouse(WM_LBUTTONUP, to, y);
    }
    // "name:x+width" of the columns in list order.
    std::string Columns() {
        std::string out;
        GridColumnList* list = in_->gridColumns;
        for (int i = 0; i < list->count; ++i) {
            GobDefinition* o = list->At(i);
            out += (i ? " " : "") + text16::ToUtf8(o->name) + ":" + std::to_string(GetGridColumnX(in_, o)) + "+" +
                   std::to_string(GetGridColumnWidth(in_, o));
        }
        return out;
    }
    std::string Events() {
        std::string out;
        for (uint16_t e : events_) {
            // Only the two layout codes are kept, in order of arrival, so other notifications
            // cannot disturb a comparison.
            if (e == evLayoutChanged || e == evGridLayoutChanged) out += (out.empty() ? "" : ",") + std::to_string(e);
        }
        return out;
    }

    std::vector<uint16_t> events_;
    LXInstance* in_ = nullptr;
    OwnerWindow owner_{kOwnerClass};
    HWND window_ = nullptr;
};

TEST_F(GridInteractionTest, HeaderCursorMarksBoundariesAndCells) {
    Open(GridSource("grid.lines=0"));
    ASSERT_EQ(Columns(), "a:2+60 b:64+40 c:106+40");
    GridColumnList* list = in_->gridColumns;
    // The grab zone depends on the system's frame width and is half open: a frame of 4 would make
    // it 58 to 65 around a's edge at 62.
    int frame = GetSystemMetrics(SM_CXFRAME);
    struct Case {
        int x, y;
        bool resize;
        int dragIndex;
        int moving;
    } cases[] = {
        {62, 10, true, 0, 0},               // a's right edge
        {62 - frame, 10, true, 0, 0},       // just inside the tolerance
        {62 + frame - 1, 10, true, 0, 0},   // and right of the edge
        {30, 10, false, 0, 1},              // inside a's cell: a move
        {84, 10, false, 1, 1},              // inside b
        {104, 10, true, 1, 0},              // b's right edge
        {30, 40, false, -1, 0},             // below the header
        {250, 10, false, -1, 0},            // right of the columns
    };
    for (const Case& c : cases) {
        Mouse(WM_MOUSEMOVE, c.x, c.y);
        // Without the null check, a missing resize cursor would equal a null GetCursor result and
        // pass for a resize.
        EXPECT_EQ(GetCursor() == in_->resizeCursor && in_->resizeCursor != nullptr, c.resize) << c.x << "," << c.y;
        EXPECT_EQ(list->dragIndex, c.dragIndex) << c.x << "," << c.y;
        if (c.dragIndex >= 0) {
            EXPECT_EQ(list->moving, c.moving) << c.x;
        }
    }
}

// A resize adds the pointer's travel to the width: 60 + 20 = 80, which puts b at 2 + 80 + 2 = 84.
// Travel past the column's own start stops at width 0, and the gap goes too, so c lands on b's x
// of 64. Resizes raise both codes, moves only 2357.
TEST_F(GridInteractionTest, DragsTable) {
    struct Case {
        const char* name;
        const char* settings;
        int from, to;
        const char* columns;
        const char* events;
    } cases[] = {
        {"widen a", "grid.lines=0", 62, 82, "a:2+80 b:84+40 c:126+40", "2357,2358"},
        {"narrow b", "grid.lines=0", 104, 94, "a:2+60 b:64+30 c:96+40", "2357,2358"},
        {"close b left of its start", "grid.lines=0", 104, 40, "a:2+60 b:64+0 c:64+40", "2357,2358"},
        {"close the first column", "grid.lines=0", 62, 1, "a:2+0 b:2+40 c:44+40", "2357,2358"},
        {"move c first", "grid.lines=0", 126, 5, "c:2+40 a:44+60 b:106+40", "2357"},
        {"move a last", "grid.lines=0", 30, 140, "b:2+40 c:44+40 a:86+60", "2357"},
        {"drop on its own slot", "grid.lines=0", 84, 90, "a:2+60 b:64+40 c:106+40", ""},
        {"no moving", "grid.lines=0 grid.columnmove=no", 126, 5, "a:2+60 b:64+40 c:106+40", ""},
        {"no lines on the screen", "grid.lines=3", 62, 82, "a:2+60 b:64+40 c:106+40", ""},
        {"never lines", "grid.lines=1", 62, 82, "a:2+60 b:64+40 c:106+40", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(GridSource(c.settings));
        Drag(c.from, c.to);
        EXPECT_EQ(Columns(), c.columns);
        EXPECT_EQ(Events(), c.events);
        EXPECT_FALSE(in_->Flag2(lxState2MouseCaptured));
        EXPECT_EQ(in_->gridColumns->tracking, 0);
        // The definition must count as modified exactly when events are expected, so a drop that
        // changes nothing leaves the flag clear.
        EXPECT_EQ((in_->stateFlags & lxStateDefinitionModified) != 0, std::string(c.events) != "");
        TearDown();
        SetUp();
    }
}

// With b closed, the zone around a's edge at 62 serves two columns: its left half takes a, its
// right half the hidden b. The last drag travels 20, so b becomes 20 wide and c moves from 64 to
// 84.
TEST_F(GridInteractionTest, AHiddenColumnIsPulledOpenFromTheRightOfItsBoundary) {
    Open(GridSource("grid.lines=0"));
    Drag(104, 40);  // b closes
    ASSERT_EQ(Columns(), "a:2+60 b:64+0 c:64+40");
    GridColumnList* list = in_->gridColumns;
    int frame = GetSystemMetrics(SM_CXFRAME);
    Mouse(WM_MOUSEMOVE, 62 - frame + 1);  // left half: a's own boundary
    EXPECT_EQ(list->dragIndex, 0);
    Mouse(WM_MOUSEMOVE, 62 + 1);  // right half: the hidden b
    EXPECT_EQ(list->dragIndex, 1);
    Drag(64, 84);
    EXPECT_EQ(Columns(), "a:2+60 b:64+20 c:84+40");
}

// Press and release at one x, without travel, select instead of moving. Nine values over three
// columns make three rows, hence the "1/3" in each expected text.
TEST_F(GridInteractionTest, AClickOnAHeaderSelectsTheWholeColumn) {
    Open(GridSource("grid.lines=0") + u"data(1, 2, 3, 4, 5, 6, 7, 8, 9)\n");
    auto click = [&](int x, int key = 0) {
        // The modifier is held through the whole click, then released and pumped so that it cannot
        // carry over into the next one.
        if (key != 0) lvInjectKey(key, true);
        Mouse(WM_MOUSEMOVE, x);
        Mouse(WM_LBUTTONDOWN, x);
        Mouse(WM_LBUTTONUP, x);
        if (key != 0) {
            lvInjectKey(key, false);
            lvPumpMessages();
        }
        return text16::ToUtf8(GetSelectionListText(in_));
    };
    EXPECT_EQ(click(84), "1/3/b");
    EXPECT_EQ(click(30), "1/3/a") << "a plain click selects that column alone";
    EXPECT_EQ(click(126, VK_CONTROL), "1/3/a/c") << "Ctrl adds the column (the same rows: one range)";
    EXPECT_EQ(click(84), "1/3/b");
    EXPECT_EQ(click(126, VK_SHIFT), "1/3/b/c") << "Shift selects the run from the first selected column";
    // The columns stay where they were.
    EXPECT_EQ(Columns(), "a:2+60 b:64+40 c:106+40");
}

// In style 9 the first column stops at 2 pixels, where the same drag in style 1 reaches 0.
TEST_F(GridInteractionTest, TreeStyleFirstColumnKeepsTwoPixels) {
    Open(GridSource("grid.lines=0", 9));
    int32_t x = GetGridColumnX(in_, in_->gridColumns->At(0));
    int32_t right = x + GetGridColumnWidth(in_, in_->gridColumns->At(0));
    Drag(right, 1);
    EXPECT_EQ(GetGridColumnWidth(in_, in_->gridColumns->At(0)), 2);
}

TEST_F(GridInteractionTest, ExpressionWidthBecomesAConstant) {
    std::u16string source = GridSource("grid.lines=0");
    size_t at = source.find(u"width=\"60\" height=\"16\" name=a ");
    ASSERT_NE(at, std::u16string::npos);
    // Replaces exactly the ten characters of the old width setting. The expression 50 + 10 still
    // gives 60, so a's edge stays at 62 and a drag of 10 makes 70.
    source.replace(at, 10, u"width=\"60~t50 + 10\"");
    Open(source);
    GobDefinition* a = in_->gridColumns->At(0);
    AttrExpr* width = *GridSlotsOf(a).width;
    ASSERT_NE(width, nullptr);
    ASSERT_NE(width->tree, nullptr);
    Drag(62, 72);
    // The slot is read again because the drag may have put a different expression object into it.
    width = *GridSlotsOf(a).width;
    EXPECT_EQ(width->tree, nullptr);
    EXPECT_EQ(text16::ToUtf8(width->text), "70");
}

TEST_F(GridInteractionTest, ScrollDeltaStopsAtColumnStarts) {
    Open(GridSource("grid.lines=0"));
    in_->clientWidth = 100;
    in_->hScrollStep = 10;
    // With a view 100 wide, b's stop is 64 - 2 = 62: -4 from 66 and +2 from 60. Rightmost is 146 +
    // 2 - 100 = 48. A page right from 0 ends at 100, before b's edge at 104, so it stops at 62.
    struct Case {
        int code;
        int32_t pos;
        int32_t amount;
        int32_t delta;
    } cases[] = {
        {0, 0, -10, 0},     // line left at the start
        {0, 66, -10, -4},   // b starts at 64: back to 2 left of it
        {0, 100, -10, -10}, // b is far left: the line step
        {1, 0, 10, 10},     // a starts at 2, b is far: the line step
        {1, 60, 10, 2},     // b's start - 2 is within two steps
        {6, 50, -10, -50},  // leftmost: back to the start
        {7, 0, 10, 48},     // rightmost: c's right edge + 2 at the view's edge
        {2, 0, -10, 0},     // page left at the start
        {3, 0, 100, 62},    // page right: b starts inside but ends outside: to b
        {5, 0, 10, 0},      // other codes
    };
    for (const Case& c : cases) {
        in_->hScrollPosition = c.pos;
        EXPECT_EQ(GridColumnScrollDelta(in_, c.code, false, c.amount), c.delta) << c.code << " at " << c.pos;
    }
}

}  // namespace

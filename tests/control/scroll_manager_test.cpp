// Scrolling and moving in a report window, driven by the messages a host
// sends: the scroll bars' scaling of the laid-out rows onto 0-10,000, the
// WM_VSCROLL codes, the move messages and navigation keys with the events
// the host may refuse, and the row and column the focus lands on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "control/report_window.h"
#include "control/scroll_manager.h"
#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/report_workers.h"
#include "data/buffer.h"
#include "data/notify.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "platform/shr/text16.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/scroll.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// Drives a real report window with messages and checks where it ends up after each one. Open
// compiles a report text into an instance, puts a child window on it and installs RecordEvent as
// the callback. A test then sends messages or keys, and the events they raise go through
// RecordEvent into the fixture's list, which Events() turns into text and empties. The tables are
// sequences: each case starts from the row, column and scroll position the case before it left, so
// adding, dropping or reordering a case changes what the later ones expect.
constexpr char16_t kOwnerClass[] = u"lvScrollTestOwner";

// Rows of 20 pixels, no header or footer: 50 rows lay out 1,000 pixels.
// Columns a and c take the focus, b never does by a move (32766), d is
// protected on every row.
std::u16string ScrollReport(int rows, const char* settings = "") {
    // The settings text lands inside the lorvantine(...) parentheses after processing=0, so it
    // must be written as further name=value settings.
    std::string s = std::string("release 10;\nlorvantine(units=1 processing=0 ") + settings +
                    ")\ndetail(height=20)\n"
                    "table(column=(type=char(10) name=a dbname=\"t.a\") column=(type=char(10) name=b dbname=\"t.b\") "
                    "column=(type=char(10) name=c dbname=\"t.c\") column=(type=char(10) name=d dbname=\"t.d\"))\n"
                    "column(band=detail id=1 x=\"2\" y=\"2\" width=\"40\" height=\"16\" name=a tabsequence=10)\n"
                    "column(band=detail id=2 x=\"50\" y=\"2\" width=\"40\" height=\"16\" name=b tabsequence=32766)\n"
                    "column(band=detail id=3 x=\"100\" y=\"2\" width=\"40\" height=\"16\" name=c tabsequence=20)\n"
                    "column(band=detail id=4 x=\"150\" y=\"2\" width=\"40\" height=\"16\" name=d tabsequence=30 "
                    "protect=\"1\")\n"
                    "data(";
    for (int r = 0; r < rows; ++r) {
        std::string n = std::to_string(r + 1);
        // The values follow one another row by row, four to a row: two rows give "a1", "b1", "c1",
        // "d1", "a2", "b2" and so on. The comma goes before each row but the first.
        s += (r > 0 ? ", " : "") + std::string("\"a") + n + "\", \"b" + n + "\", \"c" + n + "\", \"d" + n + "\"";
    }
    s += ")\n";
    return text16::FromUtf8(s);
}

// The callback is a plain function and cannot capture the fixture, so it reaches the running
// test's containers through these two pointers. They are set and cleared together, which is why
// RecordEvent tests only this one.
std::vector<std::string>* gEvents = nullptr;
std::map<uint16_t, int32_t>* gAnswers = nullptr;

// Writes an event down as its code in hex, with the first argument word in brackets for row
// changes and vertical scrolls, as in "800(2)". It then plays the host's answer.
LRESULT RecordEvent(HWND window, UINT message, WPARAM wParam, LPARAM, LXHostContext*) {
    LXInstance* in = ReportOfWindow(window);
    if (message != WM_COMMAND || in == nullptr || gEvents == nullptr) return 0;
    uint16_t code = HIWORD(wParam);
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%x", code);
    switch (code) {
    case evRowFocusChanged:
    case evScrolledVertically: gEvents->push_back(std::string(buffer) + "(" + std::to_string(in->eventArgs.words[0]) + ")"); break;
    case evRowFocusChanging:
    case evItemFocusChanged:
    case evNavigatePastEnd:
    case evNavigatePastStart:
    case evNavigatePastTop:
    case evNavigatePastBottom: gEvents->push_back(buffer); break;
    // Other events are left out of the list but still reach the lookup below, so a test can answer
    // an event that is not recorded.
    default: break;
    }
    // The answer travels through the action code and not through the return value, which is 0
    // either way. A code without an entry leaves the action code as it was.
    auto answer = gAnswers->find(code);
    if (answer != gAnswers->end()) SetActionCode(in, answer->second);
    return 0;
}

class ScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        gEvents = &events_;
        gAnswers = &answers_;
        ASSERT_NE(owner_.window, nullptr);
    }
    void TearDown() override {
        // The window goes before the instance it shows, and both go while the event pointers are
        // still set. The checks allow for a test that never opened a window or has already
        // destroyed it.
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetQueue();
        BYTE keys[256] = {};
        // The keyboard state outlives the fixture, so a modifier left down would change what keys
        // mean in the next test.
        SetKeyboardState(keys);
        gEvents = nullptr;
        gAnswers = nullptr;
    }
    // With the default size and ScrollReport's 20-pixel rows, 300 pixels of detail are shown, that
    // is 15 whole rows. The function returns void because the ASSERT macros need that.
    void Open(const std::u16string& source, int width = 300, int height = 301, DWORD style = WS_VSCROLL | WS_HSCROLL) {
        char16_t error[256] = {};
        in_ = lxCompile(source.c_str(), error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE | style, 0, 0, width, height,
                                        owner_.window, reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in_);
        ASSERT_NE(window_, nullptr);
        // Set only after the window exists, so events raised during its creation are not recorded;
        // those of the pump and the first move are dropped by the clear below.
        in_->notifyCallback = RecordEvent;
        lvPumpMessages();
        SendMessageW(window_, LXM_SCROLLTOROW, 0, 1);
        events_.clear();
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageW(window_, message, wParam, lParam);
    }
    SCROLLINFO Bar(int bar) {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(window_, bar, &si);
        return si;
    }
    // "row/column" of the current item (1-based row, column id).
    std::string Current() const {
        return std::to_string(in_->tableData->currentRow + 1) + "/" + std::to_string(in_->tableData->currentColumn);
    }
    std::string Events() {
        std::string out;
        for (const std::string& e : events_) out += (out.empty() ? "" : " ") + e;
        events_.clear();
        return out;
    }
    // A key as the window gets it, with the Shift, Ctrl and Alt states.
    LRESULT Key(int vk, bool shift = false, bool ctrl = false, bool alt = false) {
        BYTE keys[256] = {};
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        keys[VK_MENU] = alt ? 0x80 : 0;
        SetKeyboardState(keys);
        // SendMessageW returns only when the key has been handled, so the modifiers can be
        // released straight afterwards.
        LRESULT r = Send(WM_KEYDOWN, WPARAM(vk), 0);
        BYTE none[256] = {};
        SetKeyboardState(none);
        return r;
    }

    std::vector<std::string> events_;
    std::map<uint16_t, int32_t> answers_;
    LXInstance* in_ = nullptr;
    OwnerWindow owner_{kOwnerClass};
    HWND window_ = nullptr;
};

TEST(ScrollBarScaleTest, PageAndPosition) {
    // The page is visible / (visible + maximum) of 10,000: 300 / 1,000 gives 3,000. The position
    // is scaled onto what the page leaves: 350 * 7,000 / 700 = 3,500. A position past the maximum,
    // 900 of 700, is held at 7,000, and a maximum of 0 gives a full page. The large cases have
    // products beyond 32 bits.
    struct Case {
        int64_t visible, maximum, position;
        int page, at;
    } cases[] = {
        {300, 700, 350, 3000, 3500}, {300, 700, 0, 3000, 0},   {300, 700, 700, 3000, 7000},
        {300, 700, 900, 3000, 7000}, {300, 0, 0, 10000, 0},    {20, 19999980, 19999980, 0, 10000},
        {300, 19999700, 9999850, 0, 5000},
    };
    for (const Case& c : cases) {
        ScrollBarScale s = ScaleScrollBar(c.visible, c.maximum, c.position);
        EXPECT_EQ(s.page, c.page) << c.visible << "/" << c.maximum;
        EXPECT_EQ(s.position, c.at) << c.visible << "/" << c.maximum << " at " << c.position;
    }
    // A thumb at a bar position stands for the pixel that shows there.
    EXPECT_EQ(PixelOfScrollBar(3500, 700, 3000), 350);
    // 1 * 700 / 7,000 is 0.1 pixel.
    EXPECT_EQ(PixelOfScrollBar(1, 700, 3000), 1);  // rounded up
}

// 300 pixels shown of 1,000: the bar's page is 3,000 and every position
// scales by 7,000 / 700.
TEST_F(ScrollTest, VerticalScrollCodes) {
    Open(ScrollReport(50));
    ASSERT_EQ(in_->detailAreaHeight, 300);
    SCROLLINFO si = Bar(SB_VERT);
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 10000);
    EXPECT_EQ(int(si.nPage), 3000);
    EXPECT_EQ(si.nPos, 0);
    // Positions stay on row boundaries: pixel 350 becomes 340, the top of row 18. The last
    // position is 1,000 - 300 = 700, where another line down changes nothing. Thumb position 5,000
    // stands for 5,000 * 700 / 7,000 = 500, while tracking to the same place leaves 400 because
    // the style is not set.
    struct Case {
        int code, position;
        int32_t expectY;
        int bar;
        int firstRow;
    } cases[] = {
        {SB_LINEDOWN, 0, 20, 200, 2},     {SB_PAGEDOWN, 0, 320, 3200, 17},  {SB_LINEUP, 0, 300, 3000, 16},
        {kScrollToPixel, 360, 360, 3600, 19}, {kScrollToPixel, 350, 340, 3400, 18}, {SB_BOTTOM, 0, 700, 7000, 36},
        {SB_LINEDOWN, 0, 700, 7000, 36},  {SB_PAGEUP, 0, 400, 4000, 21},    {SB_THUMBTRACK, 5000, 400, 4000, 21},
        {SB_THUMBPOSITION, 5000, 500, 5000, 26}, {SB_TOP, 0, 0, 0, 1},     {SB_LINEUP, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        Send(WM_VSCROLL, MAKEWPARAM(WORD(c.code), WORD(c.position)), 0);
        EXPECT_EQ(in_->vScrollPosition, c.expectY) << "code " << c.code;
        EXPECT_EQ(Bar(SB_VERT).nPos, c.bar) << "code " << c.code;
        EXPECT_EQ(in_->tableData->firstVisibleRow + 1, c.firstRow) << "code " << c.code;
    }
    // The host hears each vertical scroll in report units (pixels here).
    events_.clear();
    // The table ended at the top, so one line down reports 20, the new position and not merely the
    // step.
    Send(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Events(), "90e(20)");
}

TEST_F(ScrollTest, ThumbTrackingFollowsOnlyWithTheStyle) {
    Open(ScrollReport(50));
    // The flag is set on the instance after the window was created, and the next message already
    // follows it.
    in_->creationStyle |= LXS_THUMBTRACK;
    Send(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5000), 0);
    EXPECT_EQ(in_->vScrollPosition, 500);
}

// A report narrower than the window has no horizontal range; one wider
// scrolls by its columns.
TEST_F(ScrollTest, HorizontalRange) {
    Open(ScrollReport(5));
    int lo = -1, hi = -1;
    GetScrollRange(window_, SB_HORZ, &lo, &hi);
    EXPECT_EQ(lo, hi);
    // Rows that fit leave the vertical bar without a range too.
    GetScrollRange(window_, SB_VERT, &lo, &hi);
    // Five rows take 100 of the 300 pixels.
    EXPECT_EQ(lo, hi);
    // Open overwrites window_ and in_, and TearDown destroys only what they hold last, so the
    // first pair has to go here.
    if (IsWindow(window_)) DestroyWindow(window_);
    if (IsLiveInstance(in_)) DestroyRuntime(in_);
    // Column d ends at 150 + 40 = 190, beyond a width of 120 but within the default 300.
    Open(ScrollReport(5), 120, 301);
    GetScrollRange(window_, SB_HORZ, &lo, &hi);
    EXPECT_EQ(hi, 10000);
    Send(WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_GT(in_->hScrollPosition, 0);
    Send(WM_HSCROLL, SB_LEFT, 0);
    EXPECT_EQ(in_->hScrollPosition, 0);
}

// Each message or key in turn: its answer, the current item and the events.
TEST_F(ScrollTest, MoveActionTable) {
    Open(ScrollReport(50));
    // Puts the focus on column a, so the table starts from 1/1.
    Send(LXM_SETCOLUMN, 1, 0);
    events_.clear();
    answers_.clear();
    // A row change reads 802, then 90e if the window scrolls, then 800 with the new row and 700
    // for the item. The row messages answer with the first visible row: row 30 ends at pixel 600,
    // so the window scrolls to 600 - 300 = 300 and the answer is 16. Page Down moves 15 rows, from
    // 1 to 16. Tab answers 1 only where it has nowhere left to go.
    struct Case {
        const char* name;
        UINT message;  // 0: a key
        int arg;       // argument, or the key
        bool shift, ctrl, alt;
        LRESULT result;
        const char* current;
        const char* events;
    } cases[] = {
        {"next row", LXM_SCROLLNEXTROW, 0, false, false, false, 1, "2/1", "802 800(2) 700"},
        {"Down", 0, VK_DOWN, false, false, false, 0, "3/1", "802 800(3) 700"},
        {"Tab", 0, VK_TAB, false, false, false, 0, "3/3", "700"},
        {"Tab skips the protected column to the next row", 0, VK_TAB, false, false, false, 0, "4/1",
         "802 800(4) 700"},
        {"Shift+Tab wraps to the prior row's last focusable column", 0, VK_TAB, true, false, false, 0, "3/3",
         "802 800(3) 700"},
        {"End", 0, VK_END, false, false, false, 0, "3/3", ""},
        {"Home", 0, VK_HOME, false, false, false, 0, "3/1", "700"},
        {"to column 2, never reached by a move", LXM_SETCOLUMN, 2, false, false, false, 1, "3/1", ""},
        {"Alt+Down moves nothing", 0, VK_DOWN, false, false, true, 0, "3/1", ""},
        {"to row 0 is row 1", LXM_SCROLLTOROW, 0, false, false, false, 1, "1/1", "802 800(1) 700"},
        {"Up at the top", 0, VK_UP, false, false, false, 0, "1/1", "902"},
        {"Shift+Tab at the start", 0, VK_TAB, true, false, false, 1, "1/1", "901"},
        {"Page Down", 0, VK_NEXT, false, false, false, 0, "16/1", "802 90e(300) 800(16) 700"},
        {"Ctrl+End", 0, VK_END, false, true, false, 0, "50/3", "802 90e(700) 800(50) 700"},
        {"Tab at the end", 0, VK_TAB, false, false, false, 1, "50/3", "900"},
        {"Enter at the end", 0, VK_RETURN, false, false, false, 0, "50/3", "903"},
        {"Ctrl+Home", 0, VK_HOME, false, true, false, 0, "1/1", "802 90e(0) 800(1) 700"},
        {"to row 30", LXM_SCROLLTOROW, 30, false, false, false, 16, "30/1", "802 90e(300) 800(30) 700"},
    };
    for (const Case& c : cases) {
        // LXM_SCROLLTOROW takes its row in lParam, the other messages their argument in wParam.
        LRESULT r = c.message == LXM_SCROLLTOROW ? Send(c.message, 0, c.arg)
                    : c.message != 0             ? Send(c.message, WPARAM(c.arg), 0)
                                                 : Key(c.arg, c.shift, c.ctrl, c.alt);
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(Current(), c.current) << c.name;
        EXPECT_EQ(Events(), c.events) << c.name;
    }
}

// The host refuses the row change: the row stays and nothing scrolls.
TEST_F(ScrollTest, RefusedRowChangeKeepsRowAndPosition) {
    Open(ScrollReport(50));
    Send(LXM_SETCOLUMN, 1, 0);
    events_.clear();
    answers_[evRowFocusChanging] = 1;
    // Row 40 lies at pixels 780 to 800, out of view, so an accepted move would have had to scroll.
    // The answer 1 is the first visible row, unchanged.
    EXPECT_EQ(Send(LXM_SCROLLTOROW, 0, 40), 1);
    EXPECT_EQ(Current(), "1/1");
    EXPECT_EQ(in_->vScrollPosition, 0);
    // Nothing follows the refused 802: no scroll, row or item event.
    EXPECT_EQ(Events(), "802");
}

// Two rows across: a row move steps by two.
TEST_F(ScrollTest, RowsAcrossStepByTheirCount) {
    Open(ScrollReport(20, "rows_per_detail=2"));
    // Makes sure the setting took effect before the row numbers below rely on it.
    ASSERT_EQ(RowsAcrossOf(in_), 2);
    Send(LXM_SCROLLTOROW, 0, 4);
    EXPECT_EQ(in_->tableData->currentRow + 1, 3);  // rounded down to the line's first row
    Send(LXM_SCROLLNEXTROW, 0, 0);
    // Rows 3 and 4 share a line, so the next row down is 3 + 2 = 5, again the first of its line.
    EXPECT_EQ(in_->tableData->currentRow + 1, 5);
}

}  // namespace

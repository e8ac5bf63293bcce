// The drop-down list popup and the static child as their messages drive
// them: searches, the selected text into a buffer of a given capacity,
// scrolling, a pick by mouse, the wheel, and the face's type-ahead with
// its one-second pause; and the wheel helper's remainder, page mode and
// zoom on a report window.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "control/control_services.h"
#include "control/popup_windows.h"
#include "control/report_window.h"
#include "control/wheel_helper.h"
#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/library.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/describe_entry.h"
#include "platform/shr/clock.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/scroll.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvPopupTestOwner";
constexpr char16_t kRecorderClass[] = u"lvPopupTestRecorder";

// Every WM_COMMAND and WM_VSCROLL a recorder window gets.
std::vector<std::pair<UINT, WPARAM>>* gReceived = nullptr;

LRESULT RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_COMMAND || message == WM_VSCROLL) && gReceived != nullptr) gReceived->push_back({message, wParam});
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class PopupWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gReceived = &received_;
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecorderProc;
        wc.hInstance = TestModule();
        wc.lpszClassName = kRecorderClass;
        wc.cbWndExtra = 8;
        RegisterClassW(&wc);
        in_ = lxCompile(u"release 10;\ntable(column=(type=char(10) name=a dbname=\"t.a\"))\n", nullptr, nullptr, 0);
        ASSERT_NE(in_, nullptr);
        // The popups report to the window the instance names.
        recorder_ = CreateWindowExW(0, kRecorderClass, u"", WS_VISIBLE, 0, 0, 200, 200, owner_.window, nullptr,
                                    TestModule(), nullptr);
        in_->window = recorder_;
        shSetClock(&clock_);
        clock_.ticks = 5000;
    }
    void TearDown() override {
        for (HWND w : made_) DestroyWindow(w);
        in_->window = nullptr;
        DestroyWindow(recorder_);
        UnregisterClassW(kRecorderClass, TestModule());
        lxDestroyInstance(in_);
        shSetClock(nullptr);
        gReceived = nullptr;
        lvResetSystemSettings();
        lvResetQueue();
    }
    // A list popup of 4 visible lines (item height from the default font)
    // with the items, in column slot 3 (control id 13).
    HWND List(std::initializer_list<const char16_t*> items, DWORD extra = 0) {
        HWND list = CreateWindowExW(0, lxListPopupClass, u"", WS_POPUP | WS_VSCROLL | extra, 0, 0, 100, 10, recorder_,
                                    nullptr, nullptr, in_);
        made_.push_back(list);
        SetPropW(list, u"lxprop", reinterpret_cast<HANDLE>(intptr_t(3)));
        for (const char16_t* item : items) SendMessageW(list, lbmAddItem, 0, reinterpret_cast<LPARAM>(item));
        HDC dc = GetDC(list);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        ReleaseDC(list, dc);
        itemHeight_ = tm.tmHeight + tm.tmExternalLeading + 1;
        SetWindowPos(list, nullptr, 0, 0, 100, 4 * itemHeight_, SWP_NOZORDER | SWP_NOMOVE);
        return list;
    }
    static LRESULT Find(HWND list, UINT message, int start, const char16_t* text) {
        return SendMessageW(list, message, WPARAM(start), reinterpret_cast<LPARAM>(text));
    }

    OwnerWindow owner_{kOwnerClass};
    LXInstance* in_ = nullptr;
    HWND recorder_ = nullptr;
    std::vector<HWND> made_;
    std::vector<std::pair<UINT, WPARAM>> received_;
    shManualClock clock_;
    int itemHeight_ = 0;
};

TEST(ListScrollTarget, CodesStayWithinTheItems) {
    // 10 items, 4 lines: the first visible item is at most 6.
    struct Case {
        int code, position, first, expected;
    } cases[] = {
        {SB_LINEDOWN, 0, 0, 1}, {SB_LINEUP, 0, 0, 0},     {SB_PAGEDOWN, 0, 5, 6}, {SB_PAGEUP, 0, 3, 0},
        {SB_BOTTOM, 0, 0, 6},   {SB_TOP, 0, 5, 0},        {SB_THUMBTRACK, 8, 0, 6}, {SB_THUMBPOSITION, 2, 0, 2},
        {SB_ENDSCROLL, 0, 4, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListScrollTarget(c.code, c.position, c.first, 10, 4), c.expected) << "code " << c.code;
    }
    EXPECT_EQ(ListScrollTarget(SB_BOTTOM, 0, 0, 3, 4), 0);  // a list that fits never scrolls
}

TEST_F(PopupWindowsTest, Searches) {
    HWND list = List({u"Apple", u"apricot", u"Banana", u"xylophone", u"Cherry"});
    EXPECT_EQ(SendMessageW(list, lbmCount, 0, 0), 5);
    EXPECT_EQ(Find(list, lbmFindExact, -1, u"Banana"), 2);
    EXPECT_EQ(Find(list, lbmFindExact, -1, u"banana"), -1);  // exact is case-sensitive
    EXPECT_EQ(Find(list, lbmFindExact, 3, u"Banana"), -1);
    EXPECT_EQ(Find(list, lbmFindExact, 0, u""), -1);
    // A prefix in any case; the selection only for an exact text.
    EXPECT_EQ(Find(list, lbmFindPrefix, -1, u"AP"), 0);
    EXPECT_EQ(SendMessageW(list, lbmGetSelection, 0, 0), -1);
    EXPECT_EQ(Find(list, lbmFindPrefix, 1, u"Banana"), 2);
    EXPECT_EQ(SendMessageW(list, lbmGetSelection, 0, 0), 2);
    // Type-ahead: after the selection; one character wraps, two do not.
    EXPECT_EQ(Find(list, lbmTypeAhead, 0, u"x"), 3);
    EXPECT_EQ(SendMessageW(list, lbmSelect, 4, 0), 0);
    EXPECT_EQ(Find(list, lbmTypeAhead, 0, u"x"), 3);
    EXPECT_EQ(Find(list, lbmTypeAhead, 0, u"xy"), -1);
    EXPECT_EQ(SendMessageW(list, lbmFindChar, u'a', 0), 0);  // after Cherry, wrapping
    EXPECT_EQ(SendMessageW(list, lbmSelect, 5, 0), -1);       // past the end
}

// The selected text goes into a buffer no further than its capacity.
TEST_F(PopupWindowsTest, SelectedTextRespectsTheCapacity) {
    std::u16string longText(700, u'w');
    HWND list = List({u"short", longText.c_str()});
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(SendMessageW(list, lbmGetSelectedText, 8, reinterpret_cast<LPARAM>(buffer)), -1);  // nothing selected
    EXPECT_EQ(buffer[0], 0);
    SendMessageW(list, lbmSelect, 1, 0);
    char16_t guarded[12];
    std::fill(std::begin(guarded), std::end(guarded), u'#');
    EXPECT_EQ(SendMessageW(list, lbmGetSelectedText, 8, reinterpret_cast<LPARAM>(guarded)), 7);
    EXPECT_EQ(std::u16string(guarded), u"wwwwwww");
    EXPECT_EQ(guarded[8], u'#');  // nothing past the capacity
    EXPECT_EQ(SendMessageW(list, lbmGetSelectedText, 0, reinterpret_cast<LPARAM>(guarded)), -1);
    EXPECT_EQ(SendMessageW(list, lbmGetSelectedText, 8, 0), -1);
}

// Activation does not take the list's items away; only its end does.
TEST_F(PopupWindowsTest, ActivationKeepsTheItems) {
    HWND list = List({u"one", u"two"});
    SendMessageW(list, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(SendMessageW(list, lbmCount, 0, 0), 2);
    EXPECT_EQ(Find(list, lbmFindExact, 0, u"two"), 1);
    EXPECT_EQ(SendMessageW(list, WM_MOUSEACTIVATE, 0, 0), 3);
}

TEST_F(PopupWindowsTest, ScrollsWithinTheItems) {
    HWND list = List({u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"});
    SendMessageW(list, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 6);
    SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 6);
    SendMessageW(list, lbmShowItem, 0, 0);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 0);
    SendMessageW(list, lbmSelect, 8, 0);  // selecting scrolls the item into view
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 5);
    // Every wheel message is one notch of three lines, whatever its delta.
    SendMessageW(list, WM_VSCROLL, SB_TOP, 0);
    SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-30)), 0);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 3);
}

// A press and release on an item picks it: the report hears code 1 with
// the column's control id; a keep-open list stays shown.
TEST_F(PopupWindowsTest, PickByMouse) {
    for (bool keepOpen : {false, true}) {
        SCOPED_TRACE(keepOpen ? "keep open" : "closes");
        HWND list = List({u"a", u"b", u"c"}, keepOpen ? DWORD(listPopupKeepOpen) : DWORD(0));
        ShowWindow(list, SW_SHOWNOACTIVATE);
        received_.clear();
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, itemHeight_ + 2));
        SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 2 * itemHeight_ + 2));
        SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 2 * itemHeight_ + 2));
        EXPECT_EQ(SendMessageW(list, lbmGetSelection, 0, 0), 2);
        ASSERT_EQ(received_.size(), 1u);
        EXPECT_EQ(received_[0].second, MAKEWPARAM(13, 1));
        EXPECT_EQ(IsWindowVisible(list) != FALSE, keepOpen);
    }
}

// Characters typed within a second make one text; after a longer pause
// the next character starts a new one.
TEST_F(PopupWindowsTest, FaceTypeAheadTiming) {
    HWND list = List({u"apple", u"abacus", u"banana", u"abbey", u"berry"});
    HWND face = CreateWindowExW(0, lxStaticChildClass, u"", WS_CHILD, 0, 0, 80, 16, recorder_, nullptr, nullptr, in_);
    made_.push_back(face);
    SetPropW(face, u"lxprop", reinterpret_cast<HANDLE>(intptr_t(3)));
    SendMessageW(face, stmSetList, reinterpret_cast<WPARAM>(list), 0);
    auto selected = [&] { return SendMessageW(list, lbmGetSelection, 0, 0); };
    SendMessageW(face, WM_CHAR, u'a', 0);
    EXPECT_EQ(selected(), 0);  // apple
    clock_.Advance(400);
    SendMessageW(face, WM_CHAR, u'b', 0);
    EXPECT_EQ(selected(), 1);  // "ab": abacus
    clock_.Advance(999);
    SendMessageW(face, WM_CHAR, u'b', 0);
    EXPECT_EQ(selected(), 3);  // "abb": abbey
    clock_.Advance(2000);
    SendMessageW(face, WM_CHAR, u'b', 0);
    EXPECT_EQ(selected(), 4);  // a new text "b", after abbey: berry
    // Nothing begins with "bz": the search starts again with "z", which
    // finds nothing either; the selection stays.
    clock_.Advance(10);
    SendMessageW(face, WM_CHAR, u'z', 0);
    EXPECT_EQ(selected(), 4);
    // Each hit told the report with code 1 and the column's id.
    int picks = 0;
    for (auto& r : received_) {
        if (r.first == UINT(WM_COMMAND) && r.second == MAKEWPARAM(13, 1)) ++picks;
    }
    EXPECT_EQ(picks, 4);
    // The face's text, and a buffer of no capacity.
    SetWindowTextW(face, u"berry");
    char16_t buffer[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(SendMessageW(face, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_EQ(buffer[0], u'#');
    EXPECT_EQ(SendMessageW(face, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_EQ(std::u16string(buffer), u"ber");
    EXPECT_EQ(SendMessageW(face, WM_GETTEXTLENGTH, 0, 0), 5);
}

// The wheel helper on a window that records what it is sent.
TEST_F(PopupWindowsTest, WheelRemainderAndPages) {
    auto scrolls = [&]() {
        std::vector<WPARAM> codes;
        for (auto& r : received_) if (r.first == WM_VSCROLL) codes.push_back(r.second);
        received_.clear();
        return codes;
    };
    WheelHelper wheel(in_);
    // Two half notches in one direction scroll once, on the second.
    wheel.OnMouseWheel(recorder_, MAKEWPARAM(0, 60), 0, false);
    EXPECT_TRUE(scrolls().empty());
    EXPECT_EQ(in_->wheelRemainder, 60);
    wheel.OnMouseWheel(recorder_, MAKEWPARAM(0, 60), 0, false);
    EXPECT_EQ(scrolls(), (std::vector<WPARAM>{SB_LINEUP, SB_LINEUP, SB_LINEUP}));
    EXPECT_EQ(in_->wheelRemainder, 0);
    // Down: a notch and a half scrolls once and keeps the half, negative.
    wheel.OnMouseWheel(recorder_, MAKEWPARAM(0, WORD(-180)), 0, false);
    EXPECT_EQ(scrolls().size(), 3u);
    EXPECT_EQ(in_->wheelRemainder, -60);
    wheel.ResetRemainder();
    EXPECT_EQ(in_->wheelRemainder, 0);
    // Three rows shown and three lines a notch: lines; two rows: a page.
    wheel.OnMouseWheel(recorder_, MAKEWPARAM(0, WORD(-120)), 3, false);
    EXPECT_EQ(scrolls(), (std::vector<WPARAM>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN}));
    wheel.OnMouseWheel(recorder_, MAKEWPARAM(0, WORD(-120)), 2, false);
    EXPECT_EQ(scrolls(), (std::vector<WPARAM>{SB_PAGEDOWN}));
    // The system asking for pages: every notch a page.
    SystemParametersInfoW(0x0069, WHEEL_PAGESCROLL, nullptr, 0);
    wheel.OnMouseWheel(recorder_, MAKEWPARAM(0, 240), 40, false);
    EXPECT_EQ(scrolls(), (std::vector<WPARAM>{SB_PAGEUP, SB_PAGEUP}));
}

// Ctrl and the wheel change the zoom by ten, the preview's zoom in preview.
TEST_F(PopupWindowsTest, CtrlWheelZooms) {
    auto describe = [&](const char16_t* what) {
        char16_t* answer = DescribeInstance(in_, what);
        std::u16string text = answer != nullptr ? answer : u"";
        if (answer != nullptr) shPoolFree(in_->pool, answer);
        return text;
    };
    BYTE keys[256] = {};
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    WheelHelper wheel(in_);
    wheel.OnMouseWheel(recorder_, MAKEWPARAM(MK_CONTROL, 120), 0, false);
    EXPECT_EQ(describe(u"lorvantine.zoom"), u"110");
    wheel.OnMouseWheel(recorder_, MAKEWPARAM(MK_CONTROL, WORD(-120)), 0, false);
    wheel.OnMouseWheel(recorder_, MAKEWPARAM(MK_CONTROL, WORD(-120)), 0, false);
    EXPECT_EQ(describe(u"lorvantine.zoom"), u"90");
    const std::u16string preview = describe(u"lorvantine.print.preview.zoom");
    in_->SetFlag2(lxFlag2PrintPreview, true);
    wheel.OnMouseWheel(recorder_, MAKEWPARAM(MK_CONTROL, 120), 0, false);
    in_->SetFlag2(lxFlag2PrintPreview, false);
    EXPECT_EQ(describe(u"lorvantine.zoom"), u"90");
    EXPECT_EQ(describe(u"lorvantine.print.preview.zoom"),
              text16::FromUtf8(std::to_string(std::stoi(text16::ToUtf8(preview)) + 10)));
    EXPECT_EQ(in_->wheelRemainder, 0);
    SetKeyboardState(std::array<BYTE, 256>{}.data());
}

}  // namespace

// Scroll bars: value normalisation, showing and hiding with the range, the
// client area, and the scroll-bar control's notifications.
#include "win_fixture.h"

using namespace wintest;

namespace {

// The cases run in order on one window, so a row starts from what the row before it stored. The
// last row depends on this, and the checks after the loop start from the position 15 that it
// leaves.
TEST_F(WinTest, ScrollInfoIsNormalised) {
    HWND h = Top(WS_POPUP | WS_VISIBLE);
    struct Case {
        UINT mask;
        int min, max;
        UINT page;
        int pos;
        int wantPos;
        UINT wantPage;
    };
    // The highest position is max - page + 1, or max when the page is 0. In the second row 10000 -
    // 2500 + 1 = 7501, so 9000 is pulled back. In the fourth the range 0 to 100 holds 101 lines,
    // the page of 500 becomes 101, and the one position left is 100 - 101 + 1 = 0.
    const Case cases[] = {
        {SIF_ALL, 0, 10000, 2500, 5000, 5000, 2500},
        {SIF_ALL, 0, 10000, 2500, 9000, 7501, 2500},   // the page's last line ends at max
        {SIF_ALL, 0, 10000, 0, 20000, 10000, 0},
        {SIF_ALL, 0, 100, 500, 50, 0, 101},            // the page shrinks to the range
        {SIF_ALL, 10, 20, 0, -5, 10, 0},
        {SIF_POS, 10, 20, 0, 15, 15, 0},               // keeps the range from before
    };
    for (const Case& c : cases) {
        SCROLLINFO si{sizeof si, c.mask, c.min, c.max, c.page, c.pos, 0};
        // SetScrollInfo answers with the position after clamping, not the one before it.
        EXPECT_EQ(SetScrollInfo(h, SB_VERT, &si, TRUE), c.wantPos);
        SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &got));
        EXPECT_EQ(got.nPos, c.wantPos);
        EXPECT_EQ(got.nPage, c.wantPage);
        EXPECT_EQ(GetScrollPos(h, SB_VERT), c.wantPos);
    }
    // SetScrollPos, by contrast, answers with the previous position: 15 is what the last case
    // stored.
    EXPECT_EQ(SetScrollPos(h, SB_VERT, 12, TRUE), 15);
    int mn = 0, mx = 0;
    ASSERT_TRUE(GetScrollRange(h, SB_VERT, &mn, &mx));
    EXPECT_EQ(mn, 10);
    EXPECT_EQ(mx, 20);
    // The span from min to max would be 4294967294, more than a signed 32-bit int can hold, so the
    // range is refused.
    EXPECT_FALSE(SetScrollRange(h, SB_VERT, -2147483647, 2147483647, TRUE));
    // A cbSize of 3 matches no layout of the structure, so the call has to fail before the fields
    // are used.
    SCROLLINFO bad{3, SIF_ALL, 0, 1, 0, 0, 0};
    EXPECT_EQ(SetScrollInfo(h, SB_VERT, &bad, TRUE), 0);
    EXPECT_EQ(SetScrollInfo(h, 7, &bad, TRUE), 0);
    EXPECT_EQ(SetScrollInfo(h, SB_CTL, &bad, TRUE), 0);  // not a scroll-bar control
}

TEST_F(WinTest, WindowBarsShowWithARangeAndTakeTheirWidthFromTheClient) {
    HWND h = Top(WS_POPUP | WS_VISIBLE, 200, 100);
    // Creation sends a WM_SIZE of its own. Clearing the log here makes the search below find the
    // one caused by the bar appearing.
    Log().clear();
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 10000, 5000, 0, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    EXPECT_TRUE(GetWindowLongW(h, GWL_STYLE) & WS_VSCROLL);
    RECT rc;
    GetClientRect(h, &rc);
    EXPECT_EQ(rc.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
    auto size = std::find_if(Log().begin(), Log().end(),
                             [](const Entry& e) { return e.msg == WM_SIZE; });
    ASSERT_NE(size, Log().end());
    // The low word of lp is the new client width. 200 - 16 = 184, which also ties the bar width to
    // 16 pixels.
    EXPECT_EQ(LOWORD(uintptr_t(size->lp)), 184);
    // An empty range hides it again, unless asked to keep it disabled.
    si = SCROLLINFO{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    EXPECT_FALSE(GetWindowLongW(h, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(h, &rc);
    EXPECT_EQ(rc.right, 200);
    // The range is still 0 to 0 from the step before, so the flag alone decides that the bar comes
    // back.
    si.fMask = SIF_RANGE | SIF_DISABLENOSCROLL;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    EXPECT_TRUE(GetWindowLongW(h, GWL_STYLE) & WS_VSCROLL);
    // ShowScrollBar sets the style bits directly. The bar goes although its last update asked to
    // keep it shown disabled.
    ShowScrollBar(h, SB_BOTH, FALSE);
    EXPECT_FALSE(GetWindowLongW(h, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
    ShowScrollBar(h, SB_HORZ, TRUE);
    GetClientRect(h, &rc);
    EXPECT_EQ(rc.bottom, 100 - GetSystemMetrics(SM_CYHSCROLL));
    // Hit testing finds the bar.
    POINT p{10 + 5, 20 + 95};
    // WM_NCHITTEST takes screen coordinates. The window stands at (10, 20), so the point is (5,
    // 95) within it, inside the bottom bar, which covers y 84 to 100.
    EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(WORD(p.x), WORD(p.y))), HTHSCROLL);
}

TEST_F(WinTest, ScrollBarControlNotifiesItsParent) {
    HWND top = Top(WS_POPUP | WS_VISIBLE, 200, 200);
    // A vertical bar 16 x 116: arrows of 16, a track of 84.
    HWND bar = CreateWindowExW(0, u"SCROLLBAR", u"", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 16,
                               116, top, reinterpret_cast<HMENU>(uintptr_t(2)), nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 20, 0, 0};
    // The thumb is as large a part of the track as the page is of the range: 84 * 20 / 100 gives
    // 16 pixels. At position 0 it covers y 16 to 32.
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 0);
    struct Case {
        int y;
        WORD code;
    };
    // With the thumb at 16 to 32, y 5 is the up arrow, 110 the down arrow (100 to 116), 90 the
    // track below the thumb and 20 the thumb. The parent just logs and never sets a position, so
    // all the cases meet the thumb in the same place.
    const Case cases[] = {{5, SB_LINEUP}, {110, SB_LINEDOWN}, {90, SB_PAGEDOWN}, {20, SB_THUMBTRACK}};
    for (const Case& c : cases) {
        Log().clear();
        lvInjectMouseClient(bar, WM_LBUTTONDOWN, 8, c.y);
        lvInjectMouseClient(bar, WM_LBUTTONUP, 8, c.y);
        lvPumpMessages();
        std::vector<WORD> codes;
        for (auto& e : Log())
            if (e.hwnd == top && e.msg == WM_VSCROLL) {
                codes.push_back(LOWORD(e.wp));
                EXPECT_EQ(reinterpret_cast<HWND>(e.lp), bar);
            }
        std::vector<WORD> want{c.code};
        // A thumb press that is released without moving still reports its final position before
        // the end of the scroll.
        if (c.code == SB_THUMBTRACK) want.push_back(SB_THUMBPOSITION);
        want.push_back(SB_ENDSCROLL);
        EXPECT_EQ(codes, want) << "y " << c.y;
    }
    // Dragging the thumb reports track positions; the position is the
    // parent's to set.
    SetScrollPos(bar, SB_CTL, 40, TRUE);
    Log().clear();
    // At position 40 of at most 80 the thumb has gone half of its 84 - 16 = 68 pixels of travel,
    // so its top is 16 + 34 = 50. Press, move and release are all queued before the pump, so the
    // drag finds its whole input waiting.
    lvInjectMouseClient(bar, WM_LBUTTONDOWN, 8, 58);  // the thumb: 50 to 66
    lvInjectMouseClient(bar, WM_MOUSEMOVE, 8, 100);
    lvInjectMouseClient(bar, WM_LBUTTONUP, 8, 100);
    lvPumpMessages();
    std::vector<std::pair<WORD, WORD>> got;
    for (auto& e : Log())
        if (e.hwnd == top && e.msg == WM_VSCROLL) got.push_back({LOWORD(e.wp), HIWORD(e.wp)});
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], (std::pair<WORD, WORD>{SB_THUMBTRACK, 40}));
    EXPECT_EQ(got[1].first, SB_THUMBTRACK);
    EXPECT_GT(got[1].second, 40);
    EXPECT_EQ(got[2], (std::pair<WORD, WORD>{SB_THUMBPOSITION, got[1].second}));
    EXPECT_EQ(got[3].first, SB_ENDSCROLL);
    // The control keeps the old position after the drag, because the parent did not answer the
    // notifications with SetScrollPos.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 40);
    EXPECT_EQ(GetCapture(), nullptr);
    // The tracked position is kept apart from nPos and can still be read after the release.
    SCROLLINFO track{sizeof track, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, SB_CTL, &track);
    EXPECT_EQ(track.nTrackPos, int(got[1].second));
}

TEST_F(WinTest, PressingAWindowBarScrollsTheWindowItself) {
    HWND h = Top(WS_POPUP | WS_VISIBLE, 200, 116);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 20, 40, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    lvPumpMessages();
    // The bar is 16 wide at the right, 116 high: arrows of 16, the thumb
    // 50 to 66 as for the control.
    auto codes = [&]() {
        std::vector<std::pair<WORD, WORD>> out;
        for (auto& e : Log())
            if (e.hwnd == h && e.msg == WM_VSCROLL) {
                // A window's own bar passes 0 in lp, where a control passes its handle. Parents
                // tell the two apart by this.
                EXPECT_EQ(e.lp, 0);
                out.push_back({LOWORD(e.wp), HIWORD(e.wp)});
            }
        return out;
    };
    POINT arrow{10 + 190, 20 + 110};
    Log().clear();
    lvInjectMouse(WM_LBUTTONDOWN, arrow);
    lvInjectMouse(WM_LBUTTONUP, arrow);
    lvPumpMessages();
    // A line message carries the current position in its high word too, while SB_ENDSCROLL carries
    // 0.
    EXPECT_EQ(codes(), (std::vector<std::pair<WORD, WORD>>{{SB_LINEDOWN, 40}, {SB_ENDSCROLL, 0}}));
    Log().clear();
    lvInjectMouse(WM_LBUTTONDOWN, POINT{10 + 190, 20 + 58});
    lvInjectMouse(WM_MOUSEMOVE, POINT{10 + 190, 20 + 100});
    lvInjectMouse(WM_LBUTTONUP, POINT{10 + 190, 20 + 100});
    lvPumpMessages();
    auto got = codes();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], (std::pair<WORD, WORD>{SB_THUMBTRACK, 40}));
    EXPECT_GT(got[1].second, 40);
    EXPECT_EQ(got[2], (std::pair<WORD, WORD>{SB_THUMBPOSITION, got[1].second}));
    EXPECT_EQ(got[3].first, SB_ENDSCROLL);
    // The drag consumes the button release itself, yet the key state has to show the button up. A
    // negative value would mean it is still held.
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(WinTest, AThumbDragGoesOnAfterTheQueueRunsDry) {
    HWND h = Top(WS_POPUP | WS_VISIBLE, 200, 116);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 20, 40, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    lvPumpMessages();
    auto codes = [&]() {
        std::vector<std::pair<WORD, WORD>> out;
        for (auto& e : Log())
            if (e.hwnd == h && e.msg == WM_VSCROLL) out.push_back({LOWORD(e.wp), HIWORD(e.wp)});
        // Reading empties the log, so a call returns just what arrived since the call before it.
        Log().clear();
        return out;
    };
    Log().clear();
    // The press alone, as a desktop delivers it: the drag starts and waits.
    lvInjectMouse(WM_LBUTTONDOWN, POINT{10 + 190, 20 + 58});
    // The pump has to return while the thumb is held. A drag that waited here for the release
    // would hang the test, since the release is injected later.
    lvPumpMessages();
    EXPECT_EQ(codes(), (std::vector<std::pair<WORD, WORD>>{{SB_THUMBTRACK, 40}}));
    // The capture is what brings the later move and release to this window between the pumps.
    EXPECT_EQ(GetCapture(), h);
    lvInjectMouse(WM_MOUSEMOVE, POINT{10 + 190, 20 + 90});
    lvPumpMessages();
    auto moved = codes();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].first, SB_THUMBTRACK);
    EXPECT_GT(moved[0].second, 40);
    lvInjectMouse(WM_LBUTTONUP, POINT{10 + 190, 20 + 90});
    lvPumpMessages();
    EXPECT_EQ(codes(), (std::vector<std::pair<WORD, WORD>>{{SB_THUMBPOSITION, moved[0].second}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(GetCapture(), nullptr);
    // Later mouse messages are the window's own again.
    lvInjectMouse(WM_MOUSEMOVE, POINT{10 + 50, 20 + 50});
    lvPumpMessages();
    // Messages has to be read before codes, which would empty the log.
    EXPECT_EQ(Messages(h), (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE}));
    EXPECT_TRUE(codes().empty());
}

}  // namespace

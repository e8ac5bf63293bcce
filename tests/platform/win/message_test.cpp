// Messages: SendMessage re-entrancy, the posted queue and its priorities,
// WM_QUIT, the idle queue, focus, capture and injected input.
#include "win_fixture.h"

using namespace wintest;

namespace {

using Msgs = std::vector<UINT>;

// Numbers from WM_USER up have no system meaning, so default handling leaves them alone. The
// tracer test also relies on this range to tell its own sent messages from the system's.
constexpr UINT kPing = WM_USER + 1, kPong = WM_USER + 2, kEcho = WM_USER + 3;

TEST_F(WinTest, SendMessageIsSynchronousAndReentrant) {
    // Static so that the hook, a lambda without captures, can reach the handles; the same is done
    // in other tests here.
    static HWND a, b;
    a = Top(WS_POPUP);
    b = Top(WS_POPUP);
    // a: Ping -> sends Pong to b, which sends Echo back to a; results add up.
    TheHook() = [](HWND h, UINT m, WPARAM wp, LPARAM, bool* handled) -> LRESULT {
        if (m == kPing && h == a) {
            *handled = true;
            // The parameter grows by one on each hop, 1 to 2 to 3, and the results add up on the
            // way back: Echo gives 100 * 3 = 300, Pong 10 + 300 = 310, Ping 1 + 310 = 311.
            return 1 + SendMessageW(b, kPong, wp + 1, 0);
        }
        if (m == kPong && h == b) {
            *handled = true;
            return 10 + SendMessageW(a, kEcho, wp + 1, 0);
        }
        if (m == kEcho && h == a) {
            *handled = true;
            return 100 * LRESULT(wp);
        }
        return 0;
    };
    Log().clear();
    EXPECT_EQ(SendMessageW(a, kPing, 1, 0), 1 + 10 + 300);
    std::vector<std::pair<HWND, UINT>> got;
    for (auto& e : Log()) got.push_back({e.hwnd, e.msg});
    // Echo is logged for the first window while its Ping is still being handled, which shows the
    // nested call went straight to the procedure and not through the queue.
    EXPECT_EQ(got, (std::vector<std::pair<HWND, UINT>>{{a, kPing}, {b, kPong}, {a, kEcho}}));
}

TEST_F(WinTest, AWindowMayDestroyItselfWhileHandlingASentMessage) {
    HWND h = Top(WS_POPUP);
    // Posted before the window goes, to check at the end that destroying a window removes what
    // still waits for it.
    PostMessageW(h, kPing, 0, 0);
    TheHook() = [](HWND h, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
        if (m != kPing) return 0;
        *handled = true;
        DestroyWindow(h);
        // Runs after the window is gone, and the 2 must still travel back to the sender: the call
        // has to survive the loss of its own window.
        return IsWindow(h) ? 1 : 2;
    };
    EXPECT_EQ(SendMessageW(h, kPing, 0, 0), 2);
    EXPECT_FALSE(IsWindow(h));
    // A send to a handle that is no longer a window returns 0 without reaching the hook, which
    // would have returned 2.
    EXPECT_EQ(SendMessageW(h, kPing, 0, 0), 0);
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));  // its posted message went too
}

TEST_F(WinTest, PostedMessagesComeInOrderAndFiltersApply) {
    HWND a = Top(WS_POPUP), b = Top(WS_POPUP);
    // The parameters 1 to 4 number the messages in posting order, so each check below can tell
    // which one it got.
    PostMessageW(a, kPing, 1, 0);
    PostMessageW(b, kPong, 2, 0);
    PostMessageW(nullptr, kEcho, 3, 0);  // a thread message
    PostMessageW(a, WM_USER + 50, 4, 0);
    MSG m;
    // By window, by range, thread messages only, then the rest in order.
    ASSERT_TRUE(PeekMessageW(&m, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2u);
    // PM_NOREMOVE only looks, so message 4 stays in the queue and turns up again in the rest.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 40, WM_USER + 60, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 4u);
    // A window handle of -1 asks for messages posted to no window, passing over the older message
    // 1.
    ASSERT_TRUE(PeekMessageW(&m, HWND(intptr_t(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_EQ(m.hwnd, nullptr);
    std::vector<WPARAM> rest;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) rest.push_back(m.wParam);
    EXPECT_EQ(rest, (std::vector<WPARAM>{1, 4}));
    EXPECT_FALSE(PeekMessageW(&m, reinterpret_cast<HWND>(uintptr_t(0x1234)), 0, 0, PM_REMOVE));
}

TEST_F(WinTest, RetrievalOrderIsPostedThenQuitThenPaintThenTimer) {
    HWND h = Top(WS_POPUP | WS_VISIBLE);
    // Gets the first painting out of the way, so the only WM_PAINT left is the one asked for
    // below.
    lvPumpMessages();
    SetTimer(h, 1, 100, nullptr);
    clock.Advance(100);
    InvalidateRect(h, nullptr, FALSE);
    // The quit is posted before the ping, and the timer is due before both, so the expected order
    // can only come from priority and not from time.
    PostQuitMessage(3);
    PostMessageW(h, kPing, 0, 0);
    MSG m;
    std::vector<UINT> order;
    for (int i = 0; i < 4; ++i) {
        // GetMessageW returns FALSE for WM_QUIT alone, but the quit does not close the queue:
        // painting and the timer still come after it.
        BOOL r = GetMessageW(&m, nullptr, 0, 0);
        order.push_back(m.message);
        if (m.message == WM_QUIT) {
            EXPECT_EQ(r, FALSE);
            EXPECT_EQ(m.wParam, 3u);
            EXPECT_TRUE(lvQuitWasPosted());
        } else {
            // Handling WM_PAINT has to validate the window. An area left invalid would bring
            // WM_PAINT again in place of the timer.
            DispatchMessageW(&m);
        }
    }
    EXPECT_EQ(order, (Msgs{kPing, WM_QUIT, WM_PAINT, WM_TIMER}));
}

TEST_F(WinTest, AnIdleQueueEndsGetMessageUnlessTheIdleHandlerAddsWork) {
    HWND h = Top(WS_POPUP);
    MSG m;
    // An empty queue does not block here: the call gives up with a WM_QUIT of its own making, and
    // lvQuitWasPosted tells that one from a quit somebody posted.
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_FALSE(lvQuitWasPosted());
    static HWND target;
    static int calls;
    target = h;
    calls = 0;
    // The handler is asked when the queue runs dry; true means it added work and the queue should
    // be looked at again. Calls 1 and 2 each post a ping, and call 3 returns false, which ends the
    // loop after two messages.
    lvSetIdleHandler(
        [](void*) {
            if (++calls > 2) return false;
            PostMessageW(target, kPing, WPARAM(calls), 0);
            return true;
        },
        nullptr);
    int got = 0;
    while (GetMessageW(&m, nullptr, 0, 0)) {
        ++got;
        DispatchMessageW(&m);
    }
    EXPECT_EQ(got, 2);
    EXPECT_EQ(Count(h, kPing), 2);
    // A handle that is no window gives -1, an error that also counts as true in a plain loop
    // condition.
    EXPECT_EQ(GetMessageW(&m, reinterpret_cast<HWND>(uintptr_t(8)), 0, 0), -1);
}

TEST_F(WinTest, PumpStopsAtQuitAndLeavesItPending) {
    HWND h = Top(WS_POPUP);
    PostMessageW(h, kPing, 0, 0);
    PostQuitMessage(9);
    // The result is the number of messages handled, here the ping alone. The quit is left in the
    // queue for an outer loop to see.
    EXPECT_EQ(lvPumpMessages(), 1);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 9u);
    // The quit is taken once: after its removal the queue is empty, not quitting for ever.
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WinTest, TracerSeesMessagesTimersFocusAndCapture) {
    // A copy of the trace record without lParam. The defaulted comparison lets the whole sequence
    // be checked in one go, order included.
    struct Seen {
        lvTraceKind kind;
        HWND hwnd;
        UINT message;
        WPARAM wp;
        bool operator==(const Seen&) const = default;
    };
    static std::vector<Seen> seen;
    seen.clear();
    HWND h = Top(WS_POPUP | WS_VISIBLE);
    HWND c = Child(h, 1);
    // Done before the tracer is set, so this change is not recorded, but it makes this window the
    // previous owner in the focus record that follows.
    SetFocus(h);
    lvSetMessageTracer(
        [](void*, const lvTraceRecord& r) {
            // Moving the focus and the capture sends system messages too. Only sent messages below
            // WM_USER are dropped; every other kind of record is kept whatever its number.
            if (r.kind != lvTraceKind::Sent || r.message >= WM_USER)
                seen.push_back({r.kind, r.hwnd, r.message, r.wParam});
        },
        nullptr);
    PostMessageW(h, 1370, 0, 0);
    SendMessageW(h, kPing, 0, 0);
    SetTimer(h, 2, 100, nullptr);
    KillTimer(h, 2);
    SetFocus(c);
    SetCapture(c);
    ReleaseCapture();
    NotifyWinEvent(EVENT_OBJECT_FOCUS, c, OBJID_CLIENT, 3);
    // Taken off before the comparison, so that tearing the windows down is not recorded.
    lvSetMessageTracer(nullptr, nullptr);
    // For focus and capture the handle is the new owner and the parameter the old one: taking the
    // capture shows 0 as the old owner, and releasing it shows a null handle with the child as the
    // old owner. The timer records carry the timer's id.
    const std::vector<Seen> want = {
        {lvTraceKind::Posted, h, 1370, 0},
        {lvTraceKind::Sent, h, kPing, 0},
        {lvTraceKind::TimerSet, h, WM_TIMER, 2},
        {lvTraceKind::TimerKilled, h, WM_TIMER, 2},
        {lvTraceKind::Focus, c, 0, reinterpret_cast<WPARAM>(h)},
        {lvTraceKind::Capture, c, 0, 0},
        {lvTraceKind::Capture, nullptr, 0, reinterpret_cast<WPARAM>(c)},
        {lvTraceKind::WinEvent, c, EVENT_OBJECT_FOCUS, WPARAM(intptr_t(OBJID_CLIENT))},
    };
    EXPECT_EQ(seen, want);
}

TEST_F(WinTest, FocusChangesNotifyBothWindowsWithTheOtherHandle) {
    HWND top = Top(WS_POPUP | WS_VISIBLE);
    HWND a = Child(top, 1), b = Child(top, 2);
    SetFocus(a);
    ASSERT_EQ(GetFocus(), a);
    Log().clear();
    // SetFocus returns the previous owner. The loser is told first and given the winner's handle,
    // then the winner is told and given the loser's.
    EXPECT_EQ(SetFocus(b), a);
    std::vector<Entry> focus;
    for (auto& e : Log())
        if (e.msg == WM_KILLFOCUS || e.msg == WM_SETFOCUS) focus.push_back(e);
    ASSERT_EQ(focus.size(), 2u);
    EXPECT_EQ(focus[0].hwnd, a);
    EXPECT_EQ(focus[0].msg, UINT(WM_KILLFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(focus[0].wp), b);
    EXPECT_EQ(focus[1].hwnd, b);
    EXPECT_EQ(focus[1].msg, UINT(WM_SETFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(focus[1].wp), a);
    // The focus is on a child, but the active window is the top-level one above it.
    EXPECT_EQ(GetActiveWindow(), top);
    // Destroying the focus window passes the focus to its parent.
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), top);
    DestroyWindow(top);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WinTest, ActivationSetsTheFocusAndDeactivatesThePreviousWindow) {
    HWND one = Top(WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(GetActiveWindow(), one);
    EXPECT_EQ(GetFocus(), one);
    Log().clear();
    // Creating a visible popup activates it without a further call, which is what deactivates the
    // first window.
    HWND two = Top(WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(GetActiveWindow(), two);
    EXPECT_EQ(GetFocus(), two);
    auto act = std::find_if(Log().begin(), Log().end(), [&](const Entry& e) {
        return e.hwnd == one && e.msg == WM_ACTIVATE;
    });
    ASSERT_NE(act, Log().end());
    // The low word of wParam holds the state, and lParam names the other window, here the one
    // taking over.
    EXPECT_EQ(LOWORD(act->wp), WA_INACTIVE);
    EXPECT_EQ(reinterpret_cast<HWND>(act->lp), two);
    EXPECT_EQ(GetTopWindow(nullptr), two);
}

TEST_F(WinTest, CaptureRoutesMouseInputAndReportsChanges) {
    HWND top = Top(WS_POPUP | WS_VISIBLE, 200, 100);
    HWND a = Child(top, 1, 0, 0, 50, 50), b = Child(top, 2, 100, 0, 50, 50);
    SetCapture(a);
    Log().clear();
    EXPECT_EQ(SetCapture(b), a);
    ASSERT_EQ(Count(a, WM_CAPTURECHANGED), 1);
    // Reading the first log entry also checks the order: the old owner must hear of the change
    // before anything else is logged.
    EXPECT_EQ(reinterpret_cast<HWND>(Log()[0].lp), b);
    // Over a, but b has the capture: b gets it, in its client coordinates.
    EXPECT_EQ(lvInjectMouse(WM_MOUSEMOVE, POINT{20, 30}), b);
    lvPumpMessages();
    ASSERT_EQ(Count(b, WM_MOUSEMOVE), 1);
    auto mv = std::find_if(Log().begin(), Log().end(),
                           [](const Entry& e) { return e.msg == WM_MOUSEMOVE; });
    // The second child's client area starts at 110, 20 on the screen, so x is 20 - 110 = -90. With
    // the capture, coordinates may be negative and have to be read as signed.
    EXPECT_EQ(GET_X_LPARAM(mv->lp), 20 - 110);
    EXPECT_EQ(GET_Y_LPARAM(mv->lp), 30 - 20);
    EXPECT_EQ(Count(b, WM_NCHITTEST), 0);  // no hit testing while captured
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Count(b, WM_CAPTURECHANGED), 1);
    // Cancel mode releases the capture through the default procedure.
    SetCapture(a);
    SendMessageW(a, WM_CANCELMODE, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WinTest, MouseInputHitTestsSetsTheCursorAndActivates) {
    HWND top = Top(WS_POPUP | WS_VISIBLE | WS_BORDER, 200, 100);
    HWND other = Top(WS_POPUP | WS_VISIBLE, 50, 50);
    // The newer window is moved out of the way but stays active, so the click lands on the first
    // window and has an activation to cause.
    MoveWindow(other, 500, 500, 50, 50, TRUE);
    ASSERT_EQ(GetActiveWindow(), other);
    lvPumpMessages();
    Log().clear();
    EXPECT_EQ(lvInjectMouse(WM_LBUTTONDOWN, POINT{15, 25}), top);
    lvPumpMessages();
    EXPECT_EQ(Messages(top), (Msgs{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE, WM_LBUTTONDOWN}));
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(lvCursorId(GetCursor()), 32512u);  // the class cursor
    auto down = std::find_if(Log().begin(), Log().end(),
                             [](const Entry& e) { return e.msg == WM_LBUTTONDOWN; });
    EXPECT_EQ(down->wp, MK_LBUTTON);
    // The window stands at 10, 20 with a one-pixel border, so the client area starts at 11, 21 and
    // the point 15, 25 becomes 4, 4.
    EXPECT_EQ(down->lp, MAKELPARAM(4, 4));  // (15,25) less the window origin and border
    // On the border: the non-client message with the hit code.
    Log().clear();
    lvInjectMouse(WM_LBUTTONUP, POINT{10, 20});
    // The release is injected but not yet taken from the queue, so the key state still says down;
    // it changes with the pump that follows.
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    lvPumpMessages();
    EXPECT_EQ(Count(top, WM_NCLBUTTONUP), 1);
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(WinTest, DoubleClicksNeedTheClassStyleTheTimeAndTheDistance) {
    HWND dbl = Top(WS_POPUP | WS_VISIBLE, 100, 100, kDblClass);
    HWND plain = Top(WS_POPUP | WS_VISIBLE, 100, 100);
    MoveWindow(plain, 300, 0, 100, 100, TRUE);
    struct Case {
        HWND hwnd;
        uint32_t wait;
        int dx;
        UINT second;
    };
    // Each case changes one condition. A distance of 2 pixels or a wait of 100 ms still pairs, 5
    // pixels or 600 ms does not, and the plain class gets no double click even when both fit.
    const Case cases[] = {{dbl, 100, 0, WM_LBUTTONDBLCLK},
                          {dbl, 100, 2, WM_LBUTTONDBLCLK},
                          {dbl, 600, 0, WM_LBUTTONDOWN},
                          {dbl, 100, 5, WM_LBUTTONDOWN},
                          {plain, 100, 0, WM_LBUTTONDOWN}};
    for (const Case& c : cases) {
        clock.Advance(5000);  // forget earlier clicks
        POINT p{10, 10};
        ClientToScreen(c.hwnd, &p);
        lvInjectMouse(WM_LBUTTONDOWN, p);
        lvInjectMouse(WM_LBUTTONUP, p);
        clock.Advance(c.wait);
        p.x += c.dx;
        lvInjectMouse(WM_LBUTTONDOWN, p);
        lvInjectMouse(WM_LBUTTONUP, p);
        // Both clicks are queued before anything is handled, so the wait between them counts only
        // if the time is kept from the moment of injection.
        Log().clear();
        lvPumpMessages();
        Msgs buttons;
        // The range runs from button down through button up to the double click, which drops the
        // hit tests and cursor messages in between.
        for (UINT m : Messages(c.hwnd))
            if (m >= WM_LBUTTONDOWN && m <= WM_LBUTTONDBLCLK) buttons.push_back(m);
        EXPECT_EQ(buttons, (Msgs{WM_LBUTTONDOWN, WM_LBUTTONUP, c.second, WM_LBUTTONUP}))
            << c.wait << " ms, dx " << c.dx;
    }
}

TEST_F(WinTest, KeysGoToTheFocusAndTranslateToCharacters) {
    HWND top = Top(WS_POPUP | WS_VISIBLE);
    HWND c = Child(top, 1);
    SetFocus(c);
    struct Case {
        int vk;
        bool shift;
        char16_t ch;
    };
    // A character of 0 marks a key that has none: the left arrow must give WM_KEYDOWN without a
    // WM_CHAR.
    const Case cases[] = {{'A', false, u'a'}, {'A', true, u'A'}, {'7', false, u'7'},
                          {VK_RETURN, false, u'\r'}, {VK_LEFT, false, 0}};
    for (const Case& k : cases) {
        Log().clear();
        if (k.shift) lvInjectKey(VK_SHIFT, true);
        lvInjectKey(k.vk, true);
        lvInjectKey(k.vk, false);
        if (k.shift) lvInjectKey(VK_SHIFT, false);
        lvPumpMessages();
        auto ch = std::find_if(Log().begin(), Log().end(),
                               [](const Entry& e) { return e.msg == WM_CHAR; });
        if (k.ch) {
            ASSERT_NE(ch, Log().end()) << k.vk;
            EXPECT_EQ(ch->wp, WPARAM(k.ch));
            EXPECT_EQ(ch->hwnd, c);
        } else {
            EXPECT_EQ(ch, Log().end());
        }
        // Shift is a key of its own and adds a second WM_KEYDOWN.
        EXPECT_EQ(Count(c, WM_KEYDOWN), k.shift ? 2 : 1);
    }
    // The key state follows the messages as they are taken from the queue.
    lvInjectKey(VK_CONTROL, true);
    // GetAsyncKeyState shows the key as soon as it is injected, while GetKeyState waits until the
    // message has been taken from the queue.
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    lvPumpMessages();
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    lvInjectKey(VK_CONTROL, false);
    lvPumpMessages();
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    // The lowest bit flips on each press and not on release, so one press and release leave it at
    // 1.
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 1, 1);  // toggled once
    // Alt turns keys into system keys.
    Log().clear();
    lvInjectKey(VK_MENU, true);
    lvInjectKey('F', true);
    lvInjectKey('F', false);
    lvInjectKey(VK_MENU, false);
    lvPumpMessages();
    // Alt itself and F each come as WM_SYSKEYDOWN, but only F has a character, so there is one
    // WM_SYSCHAR.
    EXPECT_EQ(Count(c, WM_SYSKEYDOWN), 2);
    EXPECT_EQ(Count(c, WM_SYSCHAR), 1);
}

TEST_F(WinTest, CursorsAndCaret) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    EXPECT_NE(arrow, nullptr);
    EXPECT_NE(arrow, wait);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(5)), nullptr);  // no such stock cursor
    int module = 0;
    // The address of a local variable serves as a module handle. It has no resources behind it,
    // yet the cursor must still remember the id it was asked for.
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(&module);
    HCURSOR own = LoadCursorW(inst, MAKEINTRESOURCEW(320));
    EXPECT_EQ(lvCursorId(own), 320u);
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(GetCursor(), wait);
    // ShowCursor changes a counter and returns it: from 0, hiding gives -1 and showing gives 0
    // again.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);

    HWND h = Top(WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(CreateCaret(h, nullptr, 1, 13));
    // A new caret starts hidden until ShowCaret is called.
    EXPECT_FALSE(lvGetCaret().visible);
    ShowCaret(h);
    SetCaretPos(4, 5);
    lvCaretState c = lvGetCaret();
    EXPECT_TRUE(c.visible);
    EXPECT_EQ(c.x, 4);
    EXPECT_EQ(c.height, 13);
    HideCaret(h);
    EXPECT_FALSE(lvGetCaret().visible);
    DestroyWindow(h);
    // The caret goes with the window that owns it, without a call to DestroyCaret.
    EXPECT_EQ(lvGetCaret().owner, nullptr);
    DestroyCaret();
}

TEST_F(WinTest, MouseLeaveIsPostedWhenThePointerLeaves) {
    HWND top = Top(WS_POPUP | WS_VISIBLE, 200, 100);
    HWND a = Child(top, 1, 0, 0, 50, 50);
    // The pointer has to be inside the child before tracking is asked for, or there would be
    // nothing to leave.
    lvInjectMouseClient(a, WM_MOUSEMOVE, 5, 5);
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, a, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    // A move that stays inside the child must not count as leaving; only the later one at 150, 50
    // is outside its 50 by 50 area.
    lvInjectMouseClient(a, WM_MOUSEMOVE, 6, 6);
    lvPumpMessages();
    EXPECT_EQ(Count(a, WM_MOUSELEAVE), 0);
    lvInjectMouseClient(top, WM_MOUSEMOVE, 150, 50);
    lvPumpMessages();
    EXPECT_EQ(Count(a, WM_MOUSELEAVE), 1);
}

}  // namespace

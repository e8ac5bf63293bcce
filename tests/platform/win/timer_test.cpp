// Timers on the manual clock: due times, coalescing, replacement, killing,
// timer procedures, thread timers and clean-up with the window.
#include "win_fixture.h"

using namespace wintest;

namespace {

// Counts the WM_TIMER messages logged for one timer since the log was last cleared. A timer with a
// procedure adds nothing here, as its message does not reach LoggingProc.
int TimerCount(HWND h, UINT_PTR id) {
    return int(std::count_if(Log().begin(), Log().end(), [&](const Entry& e) {
        return e.hwnd == h && e.msg == WM_TIMER && e.wp == id;
    }));
}

TEST_F(WinTest, TimersFireWhenDueAndCoalesce) {
    struct Case {
        UINT interval;
        std::vector<uint32_t> advances;  // pump after each
        int expected;
    };
    const Case cases[] = {
        {100, {99}, 0},
        {100, {100}, 1},
        {100, {50, 50}, 1},
        {100, {350}, 1},                 // three periods late: one message
        {100, {350, 50}, 2},             // the schedule stays on the period: due again at 400
        {100, {100, 100, 100}, 3},
        {1, {10}, 1},                    // below the minimum: 10 ms
        {1, {9}, 0},
        {60000, {59999, 1}, 1},
    };
    // A case gets a fresh window, so its timer counts from the present clock, and destroying the
    // window removes the timer before the next case.
    for (const Case& c : cases) {
        HWND h = Top(WS_POPUP);
        Log().clear();
        ASSERT_EQ(SetTimer(h, 1, c.interval, nullptr), 1u);
        for (uint32_t a : c.advances) {
            clock.Advance(a);
            lvPumpMessages();
        }
        EXPECT_EQ(TimerCount(h, 1), c.expected) << c.interval << " ms";
        DestroyWindow(h);
    }
}

TEST_F(WinTest, TimersAreKilledReplacedAndGoWithTheirWindow) {
    HWND h = Top(WS_POPUP);
    SetTimer(h, 1, 100, nullptr);
    SetTimer(h, 2, 100, nullptr);
    // Both timers start at 0. Setting timer 2 again at 60 moves its due time from 100 to 160, so
    // the pump at 100 finds timer 1 alone and the pump at 160 finds timer 2.
    clock.Advance(60);
    SetTimer(h, 2, 100, nullptr);  // replaced: counts from now
    clock.Advance(40);
    lvPumpMessages();
    EXPECT_EQ(TimerCount(h, 1), 1);
    EXPECT_EQ(TimerCount(h, 2), 0);
    clock.Advance(60);
    lvPumpMessages();
    EXPECT_EQ(TimerCount(h, 2), 1);
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 99));
    clock.Advance(1000);
    lvPumpMessages();
    EXPECT_EQ(TimerCount(h, 1), 1);
    // Timer 2 is the one left. It was never killed, so it has to go with the window.
    EXPECT_EQ(lvTimerCount(), 1);
    DestroyWindow(h);
    EXPECT_EQ(lvTimerCount(), 0);
}

TEST_F(WinTest, AOneShotTimerKilledInItsHandlerFiresOnce) {
    HWND h = Top(WS_POPUP);
    // The hook is a plain function pointer, so the lambda cannot capture and takes the window and
    // timer id from its arguments.
    TheHook() = [](HWND h, UINT m, WPARAM wp, LPARAM, bool* handled) -> LRESULT {
        if (m == WM_TIMER && wp >= 100) {
            KillTimer(h, wp);
            *handled = true;
        }
        return 0;
    };
    for (UINT_PTR i = 0; i < 3; ++i) SetTimer(h, 100 + i, 50 + UINT(i) * 10, nullptr);
    // Ten steps of 50 ms cover 500 ms, several periods of the 50, 60 and 70 ms timers, so a timer
    // that outlived its kill would be counted more than once.
    for (int step = 0; step < 10; ++step) {
        clock.Advance(50);
        lvPumpMessages();
    }
    for (UINT_PTR i = 0; i < 3; ++i) EXPECT_EQ(TimerCount(h, 100 + i), 1);
    EXPECT_EQ(lvTimerCount(), 0);
}

TEST_F(WinTest, EarliestDueTimerComesFirst) {
    HWND h = Top(WS_POPUP);
    SetTimer(h, 1, 300, nullptr);
    SetTimer(h, 2, 100, nullptr);
    SetTimer(h, 3, 200, nullptr);
    // The delay is that of the earliest due timer, whatever the order in which they were set.
    EXPECT_EQ(lvNextTimerDelay(), 100);
    clock.Advance(300);
    lvPumpMessages();
    std::vector<WPARAM> ids;
    for (auto& e : Log())
        if (e.msg == WM_TIMER) ids.push_back(e.wp);
    // All three are overdue at 300. They come by due time (100, 200, 300), not by id or order of
    // creation, and the missed periods of timer 2 add no second message.
    EXPECT_EQ(ids, (std::vector<WPARAM>{2, 3, 1}));
    EXPECT_EQ(lvNextTimerDelay(), 0 + 100);  // timer 2 next at 400
}

// The procedure has no parameter for caller data, so its calls are gathered in a global that the
// test clears first.
std::vector<std::pair<HWND, UINT_PTR>> g_procCalls;
void TimerProcRecord(HWND h, UINT msg, UINT_PTR id, DWORD) {
    EXPECT_EQ(msg, WM_TIMER);
    g_procCalls.push_back({h, id});
}

TEST_F(WinTest, TimerProceduresAndThreadTimers) {
    g_procCalls.clear();
    HWND h = Top(WS_POPUP);
    SetTimer(h, 5, 100, TimerProcRecord);
    UINT_PTR t1 = SetTimer(nullptr, 0, 100, TimerProcRecord);
    UINT_PTR t2 = SetTimer(nullptr, 0, 100, TimerProcRecord);
    EXPECT_NE(t1, 0u);
    EXPECT_NE(t1, t2);
    // Passing the id of a live thread timer resets that timer. It is now due at 200, so the pump
    // at 100 calls the procedure twice: for window timer 5 and for t2.
    EXPECT_EQ(SetTimer(nullptr, t1, 200, TimerProcRecord), t1);  // the same timer, new interval
    clock.Advance(100);
    lvPumpMessages();
    EXPECT_EQ(TimerCount(h, 5), 0);  // the procedure gets it, not the window
    // Both timers are due at the same moment, so the check does not depend on which is called
    // first.
    std::sort(g_procCalls.begin(), g_procCalls.end());
    ASSERT_EQ(g_procCalls.size(), 2u);
    EXPECT_TRUE(KillTimer(nullptr, t1));
    EXPECT_TRUE(KillTimer(nullptr, t2));
    // A WM_TIMER naming a procedure that no timer has is not called.
    g_procCalls.clear();
    // The message carries the procedure's address in lParam. Dispatch has to match it with a live
    // timer before calling it, and no timer has id 77.
    MSG forged{h, WM_TIMER, 77, reinterpret_cast<LPARAM>(&TimerProcRecord), 0, {0, 0}};
    DispatchMessageW(&forged);
    EXPECT_TRUE(g_procCalls.empty());
}

TEST_F(WinTest, TimersSurviveTheTickCountWrapping) {
    // The due time wraps: 0xFFFFFF00 + 0x200 is 0x100. Comparing raw tick values would make the
    // timer due at once, so the code has to compare differences.
    clock.ticks = 0xFFFFFF00u;
    HWND h = Top(WS_POPUP);
    SetTimer(h, 1, 0x200, nullptr);
    clock.Advance(0x1FF);
    lvPumpMessages();
    EXPECT_EQ(TimerCount(h, 1), 0);
    clock.Advance(1);
    lvPumpMessages();
    EXPECT_EQ(TimerCount(h, 1), 1);
    EXPECT_EQ(lvNextTimerDelay(), 0x200);
}

}  // namespace

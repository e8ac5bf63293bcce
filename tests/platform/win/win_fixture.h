// Shared helpers of the window-system tests: a logging window class, a
// manual clock, and clean-up of every window and queued message between tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/shr/clock.h"
#include "platform/win/dialog.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/scroll.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"

namespace wintest {

// One message with the arguments LoggingProc received, in order of arrival.
struct Entry {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

// A static inside an inline function gives one log for all the source files that include this
// header.
inline std::vector<Entry>& Log() {
    static std::vector<Entry> log;
    return log;
}

// Messages that every window gets and most tests do not care about.
inline bool Noise(UINT m) {
    // Noise is filtered when the log is read, not when it is written, so Count and direct searches
    // of Log still see these messages.
    return m == WM_GETMINMAXINFO || m == WM_NCCALCSIZE || m == WM_GETTEXT ||
           m == WM_GETTEXTLENGTH || m == WM_NCACTIVATE || m == WM_ACTIVATE ||
           m == WM_SETFOCUS || m == WM_KILLFOCUS || m == WM_IME_SETCONTEXT;
}

// Per-window overrides of the logging procedure's answers.
using Hook = LRESULT (*)(HWND, UINT, WPARAM, LPARAM, bool* handled);
// Null means no override. Since this is a plain function pointer, a test's lambda cannot capture
// and has to keep its state in statics.
inline Hook& TheHook() {
    static Hook h = nullptr;
    return h;
}

// The entry is logged before anything answers it, so messages sent while this one is being handled
// come after it in the log.
inline LRESULT LoggingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Log().push_back(Entry{hwnd, msg, wp, lp});
    if (Hook h = TheHook()) {
        bool handled = false;
        LRESULT r = h(hwnd, msg, wp, lp, &handled);
        // Unless the hook sets handled, its result is dropped and DefWindowProcW answers. A hook
        // can thus watch messages without changing them.
        if (handled) return r;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The messages hwnd received (all windows when hwnd is null), without noise.
inline std::vector<UINT> Messages(HWND hwnd = nullptr, bool withNoise = false) {
    std::vector<UINT> out;
    for (auto& e : Log())
        if ((!hwnd || e.hwnd == hwnd) && (withNoise || !Noise(e.msg))) out.push_back(e.msg);
    return out;
}

// Unlike in Messages, a null hwnd is not a wildcard here, and noise is counted.
inline int Count(HWND hwnd, UINT msg) {
    return int(std::count_if(Log().begin(), Log().end(),
                             [&](const Entry& e) { return e.hwnd == hwnd && e.msg == msg; }));
}

constexpr const char16_t* kLogClass = u"LvTestLog";
constexpr const char16_t* kDblClass = u"LvTestLogDbl";

// Resets the queue, the window state and the clock around a test, so that tests can run in any
// order.
class WinTest : public ::testing::Test {
protected:
    void SetUp() override {
        shSetClock(&clock);
        clock.ticks = 1000;
        lvResetQueue();
        lvResetUi();
        lvResetSystemSettings();
        Log().clear();
        TheHook() = nullptr;
        // Classes outlive a test and a second registration of the same name fails, so this is done
        // once per process. Tests must not unregister these two classes.
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = LoggingProc;
            // Room for two 32-bit offsets, 0 and 4, which the window-long tests use.
            wc.cbWndExtra = 8;
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
            wc.lpszClassName = kLogClass;
            ASSERT_NE(RegisterClassW(&wc), 0);
            wc.style = CS_DBLCLKS;
            wc.lpszClassName = kDblClass;
            ASSERT_NE(RegisterClassW(&wc), 0);
            registered = true;
        }
    }
    void TearDown() override {
        // The hook goes first, because destroying the windows below sends messages that would
        // still reach it.
        TheHook() = nullptr;
        // The handles are gathered before any is destroyed, so the enumeration does not walk a
        // list that is changing. An owned popup may already have gone with its owner, and
        // DestroyWindow then just returns FALSE.
        std::vector<HWND> tops;
        EnumWindows(
            [](HWND h, LPARAM lp) {
                reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&tops));
        for (HWND h : tops) DestroyWindow(h);
        SetFocus(nullptr);
        ReleaseCapture();
        BYTE keys[256] = {};
        SetKeyboardState(keys);
        lvResetQueue();
        lvResetUi();
        lvSetIdleHandler(nullptr, nullptr);
        Log().clear();
        // The clock is a member of the fixture, so it has to be detached before the fixture goes.
        shSetClock(nullptr);
    }

    // The fixed origin (10, 20) is what the tests add to window coordinates to get screen points.
    HWND Top(DWORD style = WS_OVERLAPPEDWINDOW, int w = 200, int h = 100,
             const char16_t* cls = kLogClass) {
        return CreateWindowExW(0, cls, u"top", style, 10, 20, w, h, nullptr, nullptr, nullptr,
                               nullptr);
    }
    // For a child window the menu parameter carries the control id.
    HWND Child(HWND parent, int id, int x = 0, int y = 0, int w = 50, int h = 30,
               DWORD style = WS_CHILD | WS_VISIBLE, const char16_t* cls = kLogClass) {
        return CreateWindowExW(0, cls, u"child", style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
    }

    shManualClock clock;
};

// Comparing rectangles as strings makes a failed check print the coordinates.
inline std::string Str(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

}  // namespace wintest

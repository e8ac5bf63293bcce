// Messages: synchronous sending, the posted-message queue and its pump,
// window procedures and subclassing, and timers.
//
// Retrieval order (GetMessageW, PeekMessageW): posted messages in FIFO order
// (input injected by tests is posted too), then WM_QUIT, then WM_PAINT for a
// window with a non-empty update region, then WM_TIMER for a due timer. Paint
// and timer messages are generated on demand, so they are low priority and
// coalesced: a timer that fell due several times gives one WM_TIMER.
//
// Timers run on the injectable clock (shGetTickCount): a test installs an
// shManualClock, advances it, and pumps (lvPumpMessages) to run what is due.
//
// Nothing ever blocks: when GetMessageW finds nothing to deliver it asks the
// idle handler (lvSetIdleHandler) for more work, and without one (or when it
// produces nothing) it returns 0 as if WM_QUIT had been retrieved, with
// msg->message = WM_QUIT and wParam 0, so a message loop ends instead of
// hanging. A real WM_QUIT is distinguished by lvQuitWasPosted().
#pragma once

#include "platform/win/types.h"
#include "platform/win/winconst.h"

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
BOOL WaitMessage();
DWORD GetQueueStatus(UINT flags);
LONG GetMessageTime();
DWORD GetMessagePos();
BOOL InSendMessage();
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
UINT GetDoubleClickTime();

// Accessibility events: recorded through the tracer (lvTraceKind::WinEvent:
// message = the event, wParam = the object id, lParam = the child id).
constexpr DWORD EVENT_OBJECT_CREATE = 0x8000, EVENT_OBJECT_DESTROY = 0x8001,
                EVENT_OBJECT_SHOW = 0x8002, EVENT_OBJECT_HIDE = 0x8003,
                EVENT_OBJECT_FOCUS = 0x8005, EVENT_OBJECT_SELECTION = 0x8006,
                EVENT_OBJECT_STATECHANGE = 0x800A, EVENT_OBJECT_LOCATIONCHANGE = 0x800B,
                EVENT_OBJECT_NAMECHANGE = 0x800C, EVENT_OBJECT_VALUECHANGE = 0x800E;
constexpr LONG OBJID_WINDOW = 0, OBJID_CLIENT = -4, CHILDID_SELF = 0;
void NotifyWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild);
BOOL SetDoubleClickTime(UINT ms);

// ---- Test and host helpers ------------------------------------------------

// Retrieves and dispatches (with TranslateMessage) every message that is
// available now, including paints and due timers; stops at WM_QUIT, which it
// leaves pending. Returns the number dispatched; stops after maxMessages so
// that a window that never validates cannot hang a test.
int lvPumpMessages(int maxMessages = 100000);
// Whether the last 0 from GetMessageW was a posted WM_QUIT (true) or an idle
// queue (false).
bool lvQuitWasPosted();
// Called when GetMessageW has nothing to deliver; returns true when it made
// something available (e.g. advanced a manual clock). Null removes it.
using lvIdleHandler = bool (*)(void* context);
void lvSetIdleHandler(lvIdleHandler handler, void* context);
// Milliseconds until the next timer falls due (0 when one is due now), or -1
// when no timer is set.
long lvNextTimerDelay();
// Number of live timers (for leak checks).
int lvTimerCount();
// Discards every posted message, the quit request and all timers: a clean
// queue between tests.
void lvResetQueue();

// A tracer sees every message sent or posted, before it is handled, and the
// other events tests check:
//   Sent, Posted  the message as given;
//   TimerSet      hwnd, message WM_TIMER, wParam the id, lParam the interval;
//   TimerKilled   hwnd, message WM_TIMER, wParam the id;
//   Focus         hwnd the new focus window, wParam the previous one;
//   Capture       hwnd the new capture window, wParam the previous one;
//   WinEvent      see NotifyWinEvent.
enum class lvTraceKind { Sent, Posted, TimerSet, TimerKilled, Focus, Capture, WinEvent };
struct lvTraceRecord {
    lvTraceKind kind;
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
using lvMessageTracer = void (*)(void* context, const lvTraceRecord& record);
void lvSetMessageTracer(lvMessageTracer tracer, void* context);

// Sending and posting messages, the queue and its pump, timers, and the
// default window procedure.
#include <algorithm>

#include "platform/shr/clock.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/scroll.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/win_internal.h"

namespace lv::win {

// Reports one event to the tracer installed by lvSetMessageTracer and does nothing when there is
// none. SendMessageW and PostMessageW call it before the message is delivered or queued, so a
// trace shows nested sends in the order they began.
void Trace(lvTraceKind kind, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    State& s = S();
    if (s.tracer) s.tracer(s.tracerContext, lvTraceRecord{kind, hwnd, msg, wp, lp});
}

// Drops the queued messages and the timers that name this window, so that PeekMessageW cannot
// later hand out either for it.
void PurgeWindow(HWND hwnd) {
    State& s = S();
    std::erase_if(s.queue, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(s.timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace lv::win

using namespace lv::win;

namespace {

// The signed difference keeps the test right when the 32-bit tick count wraps: with due 0xFFFFFFFB
// and now 5 the difference is 10, so the timer is due, where a plain now >= due would say no.
bool Due(const Timer& t, uint32_t now) { return int32_t(now - t.due) >= 0; }

// A null hwnd accepts messages of any window as well as those without one, while the handle -1
// accepts only those without one. The range lo = hi = 0 means no limit on the message number.
bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
    if (hwnd == HWND(intptr_t(-1))) {
        if (m.hwnd) return false;
    } else if (hwnd && m.hwnd != hwnd) {
        return false;
    }
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

bool InRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

// Depth-first, parents before children, top of the z-order first.
HWND FindPaintTarget(HWND root, HWND filter) {
    Window* w = Find(root);
    // A hidden window ends the search for its whole subtree, so a visible child of a hidden parent
    // gets no WM_PAINT.
    if (!w || !(w->style & WS_VISIBLE)) return nullptr;
    // The desktop is searched but not returned itself. A filter must equal the window exactly; its
    // children do not count as matches.
    if (root != S().desktop && NeedsPaint(w) &&
        (!filter || filter == root))
        return root;
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        if (HWND h = FindPaintTarget(k, filter)) return h;
    return nullptr;
}

// Stamps the message with the tick count and cursor position at posting time. GetMessageTime and
// GetMessagePos therefore report when and where it was posted, not when it was fetched.
MSG Make(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    State& s = S();
    MSG m{hwnd, msg, wp, lp, shGetTickCount(), s.cursorPos};
    return m;
}

}  // namespace

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return proc(hwnd, msg, wParam, lParam);
}

// Calls the window procedure directly and returns its result, without passing through the queue.
// An unknown window yields 0.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    if (hwnd == HWND_BROADCAST) {
        // A copy of the list, because a receiver may create or destroy top-level windows while the
        // loop runs; the Find below skips those that are gone.
        std::vector<HWND> tops = Find(s.desktop)->children;
        for (HWND h : tops)
            if (Find(h)) SendMessageW(h, msg, wParam, lParam);
        return 0;
    }
    Window* w = W(hwnd);
    if (!w) return 0;
    Trace(lvTraceKind::Sent, hwnd, msg, wParam, lParam);
    // The Window record is not touched after the call, since the procedure may destroy its own
    // window.
    WNDPROC proc = w->proc;
    ++s.sendDepth;
    LRESULT r = CallWindowProcW(proc, hwnd, msg, wParam, lParam);
    --s.sendDepth;
    return r;
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : Find(s.desktop)->children) {
            Trace(lvTraceKind::Posted, h, msg, wParam, lParam);
            s.queue.push_back(Make(h, msg, wParam, lParam));
        }
        return TRUE;
    }
    if (hwnd && !W(hwnd)) return FALSE;
    Trace(lvTraceKind::Posted, hwnd, msg, wParam, lParam);
    s.queue.push_back(Make(hwnd, msg, wParam, lParam));
    return TRUE;
}

// Only sets a flag instead of queueing a message, so PeekMessageW delivers matching posted
// messages first. A second call before the quit is fetched replaces the exit code.
void PostQuitMessage(int exitCode) {
    State& s = S();
    s.quitPosted = true;
    s.quitCode = exitCode;
}

// Looks at four sources in a fixed order: posted messages, the quit request, windows that need
// painting, then due timers. Paint and timer messages are made up on the spot and never stored in
// the queue. Without PM_REMOVE the queue, the quit flag and the timers stay as they are.
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT remove) {
    State& s = S();
    if (!msg) return FALSE;
    if (hwnd && hwnd != HWND(intptr_t(-1)) && !W(hwnd)) return FALSE;
    bool take = (remove & PM_REMOVE) != 0;
    uint32_t now = shGetTickCount();
    // Posted messages.
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        // A message that the filter rejects keeps its place in the queue for a later call with a
        // wider filter.
        if (!Matches(*it, hwnd, lo, hi)) continue;
        *msg = *it;
        if (take) {
            s.queue.erase(it);
            // Input takes effect when its message is removed, not when it is posted or merely
            // peeked at, so the input state keeps step with what the program has fetched.
            ApplyInputMessage(*msg);
            s.lastMessageTime = msg->time;
            s.lastMessagePt = msg->pt;
        }
        return TRUE;
    }
    // The quit request.
    if (s.quitPosted) {
        *msg = MSG{nullptr, WM_QUIT, WPARAM(s.quitCode), 0, now, s.cursorPos};
        if (take) s.quitPosted = false;
        return TRUE;
    }
    // Paint.
    if (InRange(WM_PAINT, lo, hi) && hwnd != HWND(intptr_t(-1))) {
        // PM_REMOVE changes nothing here: the same window is found again until it no longer needs
        // painting, which is why a paint handler must validate it, normally through BeginPaint.
        if (HWND target = FindPaintTarget(s.desktop, hwnd)) {
            *msg = MSG{target, WM_PAINT, 0, 0, now, s.cursorPos};
            return TRUE;
        }
    }
    // Timers: the earliest due first.
    if (InRange(WM_TIMER, lo, hi)) {
        Timer* best = nullptr;
        for (auto& t : s.timers) {
            if (!Due(t, now)) continue;
            if (hwnd == HWND(intptr_t(-1)) ? t.hwnd != nullptr : (hwnd && t.hwnd != hwnd))
                continue;
            // Compares due times by signed difference, as Due does, to survive the tick wrap.
            // Equal due times go to the timer created first.
            if (!best || int32_t(t.due - best->due) < 0 ||
                (t.due == best->due && t.order < best->order))
                best = &t;
        }
        if (best) {
            *msg = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), now,
                       s.cursorPos};
            if (take) {
                uint32_t late = now - best->due;
                // Moves the due time past now in whole intervals, so missed ticks merge into one
                // and the rhythm is kept. With interval 100, due 1000 and now 1250, late is 250,
                // the factor is 250 / 100 + 1 = 3 and the next due time is 1300. The interval
                // cannot be zero because SetTimer raises it to a minimum.
                best->due += (late / best->interval + 1) * best->interval;
                s.lastMessageTime = now;
            }
            return TRUE;
        }
    }
    return FALSE;
}

// Does not block by itself. When nothing matches, it calls the idle handler and looks again for as
// long as the handler returns true; otherwise it ends the caller's loop with a WM_QUIT of its own.
// A bad argument gives -1, which a loop testing only for nonzero would take for a message.
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
    State& s = S();
    if (!msg) return -1;
    if (hwnd && hwnd != HWND(intptr_t(-1)) && !W(hwnd)) return -1;
    for (;;) {
        if (PeekMessageW(msg, hwnd, lo, hi, PM_REMOVE)) {
            if (msg->message == WM_QUIT) {
                s.lastQuitWasPosted = true;
                return FALSE;
            }
            return TRUE;
        }
        if (s.idle && s.idle(s.idleContext)) continue;
        // Marks this WM_QUIT as made up because there was nothing left to do, so that
        // lvQuitWasPosted can tell it from one asked for by PostQuitMessage.
        s.lastQuitWasPosted = false;
        *msg = MSG{nullptr, WM_QUIT, 0, 0, shGetTickCount(), s.cursorPos};
        return FALSE;
    }
}

bool lvQuitWasPosted() { return S().lastQuitWasPosted; }

void lvSetIdleHandler(lvIdleHandler handler, void* context) {
    S().idle = handler;
    S().idleContext = context;
}

BOOL WaitMessage() { return TRUE; }

// Reports posted messages only and ignores the requested flags; pending paints, due timers and a
// quit request do not show here.
DWORD GetQueueStatus(UINT) {
    State& s = S();
    return s.queue.empty() ? 0 : 0x00080008;  // QS_POSTMESSAGE in both words
}

// Set when PeekMessageW removes a posted message or a timer tick; paint and quit messages leave it
// unchanged.
LONG GetMessageTime() { return LONG(S().lastMessageTime); }
DWORD GetMessagePos() {
    POINT p = S().lastMessagePt;
    return DWORD(MAKELONG(WORD(p.x), WORD(p.y)));
}
BOOL InSendMessage() { return FALSE; }

// Derives a character from a key press and posts it to the end of the queue, so it arrives after
// messages already waiting there. Keys without a character return FALSE and post nothing.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    int vk = int(msg->wParam);
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // The low bit of the key state is the toggle, unlike the sign bit tested above, which means
    // held down.
    bool caps = GetKeyState(VK_CAPITAL) & 1;
    char16_t ch = 0;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives its control code, for example Ctrl+C gives 'C' - 'A' + 1 = 3.
        // Otherwise Shift and Caps Lock cancel each other, so both together give a lower-case
        // letter.
        if (ctrl)
            ch = char16_t(vk - 'A' + 1);
        else
            ch = (shift != caps) ? char16_t(vk) : char16_t(vk - 'A' + 'a');
    } else if (vk >= '0' && vk <= '9' && !ctrl) {
        // Indexed by the digit and laid out as on a US keyboard: Shift+2 picks entry 2, '@'.
        static const char16_t shifted[] = u")!@#$%^&*(";
        ch = shift ? shifted[vk - '0'] : char16_t(vk);
    } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        ch = char16_t('0' + vk - VK_NUMPAD0);
    } else {
        switch (vk) {
        case VK_SPACE: ch = u' '; break;
        case VK_RETURN: ch = ctrl ? u'\n' : u'\r'; break;
        case VK_BACK: ch = ctrl ? 0x7F : 0x08; break;
        // Zero means no character, so Ctrl+Tab stays a plain key message.
        case VK_TAB: ch = ctrl ? 0 : u'\t'; break;
        case VK_ESCAPE: ch = 0x1B; break;
        case VK_MULTIPLY: ch = u'*'; break;
        case VK_ADD: ch = u'+'; break;
        case VK_SUBTRACT: ch = u'-'; break;
        case VK_DECIMAL: ch = u'.'; break;
        case VK_DIVIDE: ch = u'/'; break;
        default: break;
        }
    }
    if (!ch) return FALSE;
    UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    PostMessageW(msg->hwnd, charMsg, ch, msg->lParam);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    State& s = S();
    if (!msg) return 0;
    // A timer with a procedure bypasses the window procedure; the procedure's address travels in
    // lParam, where PeekMessageW put it.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        // Only a timer procedure that a live timer names is called.
        for (auto& t : s.timers) {
            if (t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc == proc) {
                // The return right after the call is needed: the procedure may set or kill timers,
                // which changes the list this loop is walking.
                proc(msg->hwnd, WM_TIMER, msg->wParam, DWORD(msg->time));
                return 0;
            }
        }
        return 0;
    }
    if (!msg->hwnd) return 0;
    Window* w = W(msg->hwnd);
    if (!w) return 0;
    // A message that the running scroll thumb drag consumes does not reach the window.
    if (ContinueThumbDrag(*msg)) return 0;
    if (msg->message == WM_PAINT) {
        LRESULT r = SendMessageW(msg->hwnd, WM_PAINT, msg->wParam, msg->lParam);
        return r;
    }
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// ---- Timers ------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    State& s = S();
    if (hwnd && !W(hwnd)) return 0;
    // The lower limit also keeps the interval above zero, which PeekMessageW relies on when it
    // divides by it.
    if (elapse < USER_TIMER_MINIMUM) elapse = USER_TIMER_MINIMUM;
    if (elapse > USER_TIMER_MAXIMUM) elapse = USER_TIMER_MAXIMUM;
    uint32_t now = shGetTickCount();
    // Without a window, the caller's id counts only if it names an existing thread timer, which is
    // then restarted. Any other id, zero included, is replaced by a generated one, so the caller
    // must keep the returned value for KillTimer.
    if (!hwnd) {
        auto it = std::find_if(s.timers.begin(), s.timers.end(),
                               [id](const Timer& t) { return !t.hwnd && id && t.id == id; });
        if (it == s.timers.end()) {
            // A new thread timer gets a fresh id.
            do {
                // Ids count down to 0x100 and then start again at 0x7FFF; the loop passes over
                // those still in use.
                id = s.nextThreadTimer;
                s.nextThreadTimer = s.nextThreadTimer > 0x100 ? s.nextThreadTimer - 1 : 0x7FFF;
            } while (std::any_of(s.timers.begin(), s.timers.end(),
                                 [id](const Timer& t) { return !t.hwnd && t.id == id; }));
        }
    }
    Trace(lvTraceKind::TimerSet, hwnd, WM_TIMER, id, LPARAM(elapse));
    // Setting an existing timer again restarts it with a full interval from now and may change its
    // procedure, but it keeps its place in the creation order.
    for (auto& t : s.timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.interval = elapse;
            t.due = now + elapse;
            t.proc = proc;
            // Zero would mean failure, so a window timer with id 0 reports 1. It is still stored
            // under 0, and that is the id its WM_TIMER carries and KillTimer expects.
            return hwnd ? (id ? id : 1) : id;
        }
    }
    s.timers.push_back(Timer{hwnd, id, elapse, now + elapse, proc, s.timerOrder++});
    return hwnd ? (id ? id : 1) : id;
}

// Ticks are not queued, so erasing the timer leaves none behind. One already fetched that names a
// procedure is dropped by DispatchMessageW, which no longer finds the timer.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    State& s = S();
    if (hwnd && !W(hwnd)) return FALSE;
    auto it = std::find_if(s.timers.begin(), s.timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == s.timers.end()) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    s.timers.erase(it);
    Trace(lvTraceKind::TimerKilled, hwnd, WM_TIMER, id, 0);
    return TRUE;
}

// The event goes to the message tracer and nowhere else.
void NotifyWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild) {
    Trace(lvTraceKind::WinEvent, hwnd, UINT(event), WPARAM(intptr_t(idObject)), LPARAM(idChild));
}

UINT GetDoubleClickTime() { return S().doubleClickTime; }
BOOL SetDoubleClickTime(UINT ms) {
    // Zero restores the default of 500 milliseconds.
    S().doubleClickTime = ms ? ms : 500;
    return TRUE;
}

// Milliseconds until the next timer is due, 0 when one is already due and -1 when there are no
// timers. With timers due in 40 and 15 the result is 15.
long lvNextTimerDelay() {
    State& s = S();
    if (s.timers.empty()) return -1;
    uint32_t now = shGetTickCount();
    long best = -1;
    for (auto& t : s.timers) {
        long d = Due(t, now) ? 0 : long(t.due - now);
        if (best < 0 || d < best) best = d;
    }
    return best;
}

int lvTimerCount() { return int(S().timers.size()); }

// Forgets posted messages, a pending quit and all timers, those of live windows included. The idle
// handler and the tracer stay installed.
void lvResetQueue() {
    State& s = S();
    s.queue.clear();
    s.quitPosted = false;
    s.timers.clear();
}

void lvSetMessageTracer(lvMessageTracer tracer, void* context) {
    S().tracer = tracer;
    S().tracerContext = context;
}

// Handles up to maxMessages waiting messages and returns how many were dispatched, without calling
// the idle handler. The limit also ends the loop when a window keeps asking for paint without
// being validated.
int lvPumpMessages(int maxMessages) {
    int n = 0;
    MSG m;
    while (n < maxMessages && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            // Fetching the quit cleared its flag, so it is posted again for the outer message loop
            // to see. It does not count as handled.
            PostQuitMessage(int(m.wParam));
            break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
        ++n;
    }
    return n;
}

// ---- The default window procedure ---------------------------------------------------

namespace {

// Tests from the inside out: client area, scroll bars, the corner between them, caption, and
// border for whatever remains inside the window rectangle.
LRESULT HitTest(HWND hwnd, POINT screen) {
    Window* w = Find(hwnd);
    if (!w) return HTNOWHERE;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    if (!PtInRect(&wr, screen)) return HTNOWHERE;
    POINT c = screen;
    ScreenToClient(hwnd, &c);
    RECT cr{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    if (PtInRect(&cr, c)) return HTCLIENT;
    // Scroll bars sit just outside the client area.
    int vx = GetSystemMetrics(SM_CXVSCROLL), hy = GetSystemMetrics(SM_CYHSCROLL);
    if (w->style & WS_VSCROLL) {
        // In client coordinates the bars lie beyond the client edges. With a client width of 200
        // and a bar width of 17, a right-hand bar covers x from 200 to 216 and a left-hand one
        // from -17 to -1.
        RECT vr = (w->exStyle & WS_EX_LEFTSCROLLBAR) ? RECT{-vx, 0, 0, cr.bottom}
                                                     : RECT{cr.right, 0, cr.right + vx, cr.bottom};
        if (PtInRect(&vr, c)) return HTVSCROLL;
    }
    if (w->style & WS_HSCROLL) {
        RECT hr{0, cr.bottom, cr.right, cr.bottom + hy};
        if (PtInRect(&hr, c)) return HTHSCROLL;
        // Reached only when the point is not on the horizontal bar itself, so with both bars
        // present this is the corner at the end of that bar's row.
        if ((w->style & WS_VSCROLL) && c.y >= cr.bottom && c.y < cr.bottom + hy) return HTSIZE;
    }
    // WS_CAPTION consists of two style bits, one of which is WS_BORDER, so both must be set; a
    // simple nonzero test would give bordered windows a caption.
    if ((w->style & WS_CAPTION) == WS_CAPTION && c.y < 0 &&
        c.y >= -(GetSystemMetrics(SM_CYCAPTION)))
        return HTCAPTION;
    return HTBORDER;
}

HBRUSH ClassBrush(Window* w) {
    HBRUSH b = w->cls->background;
    auto v = reinterpret_cast<uintptr_t>(b);
    // A window class may give a system colour index plus one in place of a brush handle:
    // COLOR_WINDOW is 5, so a value of 6 selects its brush. The plus one keeps index 0 distinct
    // from no brush.
    if (v && v <= 31) return GetSysColorBrush(int(v) - 1);
    return b;
}

}  // namespace

// Cases that send further messages look the window up again before using it afterwards, because a
// receiver may have destroyed it.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    State& s = S();
    Window* w = W(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        // The name may be a resource number instead of a pointer, which must not be read as a
        // string.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
        return TRUE;
    }
    case WM_SETTEXT:
        w->text = lp ? reinterpret_cast<LPCWSTR>(lp) : u"";
        return TRUE;
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<LPWSTR>(lp);
        if (!out || wp == 0) return 0;
        // The buffer size in wp includes the terminator: with wp 5, the text "Window" is cut to
        // "Wind" and 4 is returned.
        size_t n = std::min(w->text.size(), size_t(wp - 1));
        w->text.copy(out, n);
        out[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    case WM_PAINT: {
        // Nothing is drawn, but the pair validates the window; without it PeekMessageW would
        // return the same WM_PAINT again and again.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH b = ClassBrush(w);
        if (!b) return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wp), &rc, b);
        return 1;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_NCHITTEST: return HitTest(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_SETCURSOR: {
        // The parent is asked first and a nonzero answer ends the matter. Top-level windows have
        // the desktop as parent and decide for themselves.
        if ((w->style & WS_CHILD) && w->parent != s.desktop) {
            if (SendMessageW(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
            if (!(w = Find(hwnd))) return TRUE;
        }
        if (LOWORD(uintptr_t(lp)) == HTCLIENT) {
            if (w->cls->cursor) SetCursor(w->cls->cursor);
            return FALSE;
        }
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return FALSE;
    }
    case WM_MOUSEACTIVATE:
        if ((w->style & WS_CHILD) && w->parent != s.desktop) {
            LRESULT r = SendMessageW(w->parent, WM_MOUSEACTIVATE, wp, lp);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
        // Passed to the parent, whose own default handling passes it on again, until a window
        // handles it or a top-level window is reached.
        if ((w->style & WS_CHILD) && w->parent != s.desktop)
            return SendMessageW(w->parent, msg, wp, lp);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
        if (!pos) return 0;
        // WM_MOVE and WM_SIZE come from here, so a window procedure that keeps WM_WINDOWPOSCHANGED
        // to itself does not get them by this route.
        if (!(pos->flags & SWP_NOMOVE))
            SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(w->client.left), WORD(w->client.top)));
        if (!(w = Find(hwnd))) return 0;
        // A frame change can alter the client area while the window keeps its size, so it sends
        // WM_SIZE even with SWP_NOSIZE.
        if (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)) {
            WPARAM kind = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                          : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
            SendMessageW(hwnd, WM_SIZE, kind,
                         MAKELPARAM(WORD(w->client.right - w->client.left),
                                    WORD(w->client.bottom - w->client.top)));
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) SetFocus(hwnd);
        return 0;
    case WM_NCACTIVATE: return TRUE;
    case WM_CANCELMODE:
        if (s.capture == hwnd) ReleaseCapture();
        return 0;
    case WM_SETREDRAW:
        // Redraw is switched off by clearing the visible bit, which makes FindPaintTarget pass
        // over the window and its children.
        if (wp)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved for the system and are masked off:
        // 0xF063 still counts as SC_CLOSE, 0xF060.
        if ((wp & 0xFFF0) == SC_CLOSE) SendMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:  // a quick second press on a bar scrolls again
        if (wp == WPARAM(HTVSCROLL) || wp == WPARAM(HTHSCROLL))
            TrackWindowBar(hwnd, wp == WPARAM(HTVSCROLL) ? SB_VERT : SB_HORZ,
                           POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        // The reply has two parts: text and background colours set in the device context, and the
        // returned brush for the control's background. Edits and list boxes get the window colour,
        // the other controls except scroll bars the dialog face colour.
        HDC dc = reinterpret_cast<HDC>(wp);
        if (msg == WM_CTLCOLORSCROLLBAR) {
            SetBkColor(dc, RGB(255, 255, 255));
            SetTextColor(dc, RGB(0, 0, 0));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
        }
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) {
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam says that Alt is down. The command goes to the root window, so Alt+F4
        // in a child control closes the whole top-level window through SC_CLOSE and WM_CLOSE.
        if (msg == WM_SYSKEYDOWN && wp == WPARAM(VK_F4) && (lp & (1 << 29)))
            SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    default: return 0;
    }
}

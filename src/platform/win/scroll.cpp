// Window scroll bars and the "SCROLLBAR" control.
#include <algorithm>

#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/scroll.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/win_internal.h"

using namespace lv::win;

namespace {

// Keeps range, page and position of window bars and scroll-bar controls and turns mouse input on
// them into scroll messages. Position and range changes go through SetScrollInfo, which brings the
// values into range, shows or hides a window bar and reports the damage. Measure gives the
// geometry for both hit testing and drawing. A control's press lives in its window's sbPart, while
// TrackWindowBar runs drags on window bars and leaves unfinished ones in g_drag for
// ContinueThumbDrag. Sending a message runs window code that may destroy the window, so handles
// are looked up again afterwards.
bool IsScrollControl(Window* w) { return w->cls->atom == 0x0084; }

// The bar record for (hwnd, bar), or null (with the error set).
ScrollBar* Bar(HWND hwnd, int bar, Window** out = nullptr) {
    Window* w = W(hwnd);
    if (!w) return nullptr;
    if (out) *out = w;
    if (bar == SB_CTL) {
        if (!IsScrollControl(w)) {
            SetError(ERROR_NO_SCROLLBARS);
            return nullptr;
        }
        return &w->bars[SB_CTL];
    }
    if (bar != SB_HORZ && bar != SB_VERT) {
        SetError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The record belongs to the window, so the pointer must not be used once the window may have
    // gone.
    return &w->bars[bar];
}

void Normalize(ScrollBar* b) {
    // Counted in 64 bits because max - min + 1 can exceed an int: 0 to 0x7FFFFFFF has 0x80000000
    // positions. An inverted range counts as 0, which also forces the page to 0.
    UINT span = UINT(int64_t(b->max) - b->min + 1 > 0 ? int64_t(b->max) - b->min + 1 : 0);
    if (b->page > span) b->page = span;
    // The last position still shows a full page: range 0 to 99 with page 10 gives top 90, so a
    // position of 95 becomes 90. With page 0 or 1 the position can reach max.
    int top = b->max - std::max(int(b->page) - 1, 0);
    if (b->pos > top) b->pos = top;
    // Checked last, so min wins when the range is inverted.
    if (b->pos < b->min) b->pos = b->min;
}

bool Empty(const ScrollBar* b) {
    // A page that covers the whole range leaves nothing to scroll: for 0 to 99 a page of 100 is
    // empty, while 99 still leaves one step.
    return b->min >= b->max || (b->page > 0 && int64_t(b->page) > int64_t(b->max) - b->min);
}

void ShowBar(HWND hwnd, int bar, bool show) {
    Window* w = Find(hwnd);
    if (!w) return;
    DWORD bit = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    // A bar already in the wanted state causes no size message, so repeated calls with the same
    // data cost the window nothing.
    if (bool(w->style & bit) == show) return;
    if (show)
        w->style |= bit;
    else
        w->style &= ~bit;
    SendSizeAfterFrameChange(hwnd);
}

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL) {
    Window* w = nullptr;
    ScrollBar* b = Bar(hwnd, bar, &w);
    // The shorter size is the structure without nTrackPos, a field this function doesn't read.
    if (!b || !si || (si->cbSize != sizeof(SCROLLINFO) && si->cbSize != sizeof(SCROLLINFO) - 4)) {
        if (b) SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (si->fMask & SIF_RANGE) {
        // Checked before anything is stored, so a refused range leaves the bar as it was. From -1
        // to 0x7FFFFFFF is one too many.
        if (int64_t(si->nMax) - si->nMin > 0x7FFFFFFF) {
            SetError(ERROR_INVALID_SCROLLBAR_RANGE);
            return 0;
        }
        b->min = si->nMin;
        b->max = si->nMax;
    }
    if (si->fMask & SIF_PAGE) b->page = si->nPage;
    if (si->fMask & SIF_POS) b->pos = si->nPos;
    // Runs after all parts are stored, so a position given together with a new range is held
    // against the new range, not the old one.
    Normalize(b);
    // Saved now because ShowBar below can run window code, after which b may no longer be valid.
    int pos = b->pos;
    // A new position alone can't make the range empty or fill it, so it leaves the bar's
    // visibility and arrows alone.
    if (bar != SB_CTL && (si->fMask & (SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL))) {
        bool empty = Empty(b);
        if (si->fMask & SIF_DISABLENOSCROLL) {
            b->disabledArrows = empty ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH;
            ShowBar(hwnd, bar, true);
        } else {
            b->disabledArrows = ESB_ENABLE_BOTH;
            ShowBar(hwnd, bar, !empty);
        }
    }
    // The window may have been destroyed while it handled its new size.
    if ((w = Find(hwnd)) != nullptr) {
        // A control is all bar, but a window's own bars lie in its frame, so its client pixels
        // need no report.
        if (bar == SB_CTL)
            DamageWindow(w);
        else
            DamageFrame(w);
    }
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si) {
    ScrollBar* b = Bar(hwnd, bar);
    if (!b || !si) return FALSE;
    if (si->fMask & SIF_RANGE) {
        si->nMin = b->min;
        si->nMax = b->max;
    }
    if (si->fMask & SIF_PAGE) si->nPage = b->page;
    if (si->fMask & SIF_POS) si->nPos = b->pos;
    if (si->fMask & SIF_TRACKPOS) si->nTrackPos = b->trackPos;
    // Fields that weren't asked for stay untouched, and asking for none of them counts as failure.
    return (si->fMask & SIF_ALL) ? TRUE : FALSE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    ScrollBar* b = Bar(hwnd, bar);
    if (!b) return 0;
    // Read before the change, because SetScrollInfo returns the new position and this function
    // must return the old one.
    int old = b->pos;
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    ScrollBar* b = Bar(hwnd, bar);
    return b ? b->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
    if (!Bar(hwnd, bar)) return FALSE;
    // Tested here as well because SetScrollInfo returns a position, from which a refused range
    // can't be told.
    if (int64_t(max) - min > 0x7FFFFFFF) {
        SetError(ERROR_INVALID_SCROLLBAR_RANGE);
        return FALSE;
    }
    SCROLLINFO si{sizeof si, SIF_RANGE, min, max, 0, 0, 0};
    // Page and position are kept as far as the new range allows. On a window bar, a range such as
    // 0 to 0 also hides the bar.
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    ScrollBar* b = Bar(hwnd, bar);
    if (!b || !min || !max) return FALSE;
    *min = b->min;
    *max = b->max;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Window* w = W(hwnd);
    if (!w) return FALSE;
    switch (bar) {
    case SB_CTL: ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE); return TRUE;
    case SB_HORZ:
    // Holds only until the next SetScrollInfo with a range or page, which decides the visibility
    // anew.
    case SB_VERT: ShowBar(hwnd, bar, show); return TRUE;
    case SB_BOTH:
        ShowBar(hwnd, SB_HORZ, show);
        ShowBar(hwnd, SB_VERT, show);
        return TRUE;
    }
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    if (bar == UINT(SB_BOTH)) {
        return EnableScrollBar(hwnd, SB_HORZ, arrows) && EnableScrollBar(hwnd, SB_VERT, arrows);
    }
    ScrollBar* b = Bar(hwnd, int(bar));
    if (!b) return FALSE;
    if (b->disabledArrows == arrows) return FALSE;  // nothing changed
    b->disabledArrows = arrows;
    if (Window* w = Find(hwnd)) bar == UINT(SB_CTL) ? DamageWindow(w) : DamageFrame(w);
    return TRUE;
}

BOOL lvSetScrollTrackPos(HWND hwnd, int bar, int trackPos) {
    ScrollBar* b = Bar(hwnd, bar);
    if (!b) return FALSE;
    // std::clamp needs its limits in order; the inner max provides that for an inverted range too.
    b->trackPos = std::clamp(trackPos, b->min, std::max(b->min, b->max));
    return TRUE;
}

// ---- The scroll-bar control -------------------------------------------------------

namespace {

// The first four values index kCodes, so both must keep the same order. kThumb has no entry there
// and must be handled before the lookup.
enum Part { kLineUp, kLineDown, kPageUp, kPageDown, kThumb };

struct Geometry {
    int length;  // along the bar
    int arrow;
    int thumbStart, thumbLength;
};

Geometry Measure(const ScrollBar& b, int len, bool vert) {
    // On a short bar the arrows shrink to half the length each, so they never overlap.
    int arrow = std::min(vert ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL),
                         len / 2);
    int track = std::max(len - 2 * arrow, 0);
    int64_t span = int64_t(b.max) - b.min + 1;
    int thumb = GetSystemMetrics(vert ? SM_CYVTHUMB : SM_CXHTHUMB);
    // Without a page the thumb has the system's size. With one it takes the page's share of the
    // track: length 200 with arrows of 17 leaves a track of 166, and page 10 of 100 positions
    // gives 16. The minimum of 8 keeps it easy to grab, though the next line still cuts it to the
    // track.
    if (b.page > 0 && span > 0) thumb = std::max(int(int64_t(track) * b.page / span), 8);
    thumb = std::min(thumb, track);
    int64_t steps = span - std::max<int64_t>(b.page, 1);
    int start = arrow;
    // Position 45 of 90 steps lies halfway along the free 150 pixels: 17 + 75 = 92. At position 90
    // the thumb starts at 167 and ends at 183, right at the lower arrow.
    if (steps > 0) start += int(int64_t(track - thumb) * (b.pos - b.min) / steps);
    return Geometry{len, arrow, start, thumb};
}

int PosFromOffset(const ScrollBar& b, const Geometry& g, int offset) {
    int track = g.length - 2 * g.arrow - g.thumbLength;
    int64_t steps = int64_t(b.max) - b.min + 1 - std::max<int64_t>(b.page, 1);
    if (track <= 0 || steps <= 0) return b.min;
    // The reverse of Measure, with the pointer taken as the middle of the thumb: offset 100 on
    // that bar gives (100 - 17 - 8) * 90 / 150 = 45.
    int64_t p = b.min + int64_t(offset - g.arrow - g.thumbLength / 2) * steps / track;
    // A pointer dragged past either end stays at the first or last position.
    return int(std::clamp<int64_t>(p, b.min, b.min + steps));
}

Part PartAt(const Geometry& g, int at) {
    // Starts are inclusive and ends exclusive: with a thumb from 92 of length 16, 91 is page up,
    // 92 to 107 the thumb and 108 page down.
    if (at < g.arrow) return kLineUp;
    if (at >= g.length - g.arrow) return kLineDown;
    if (at < g.thumbStart) return kPageUp;
    if (at >= g.thumbStart + g.thumbLength) return kPageDown;
    return kThumb;
}

const WORD kCodes[] = {SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN};

Geometry MeasureControl(Window* w) {
    bool vert = (w->style & SBS_VERT) != 0;
    int len = vert ? w->client.bottom - w->client.top : w->client.right - w->client.left;
    return Measure(w->bars[SB_CTL], len, vert);
}

void Notify(HWND hwnd, WORD code, int pos) {
    Window* w = Find(hwnd);
    if (!w) return;
    UINT msg = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    // The message has only 16 bits for the position: 70000 arrives as 4464. A parent with larger
    // ranges has to ask for the full value through GetScrollInfo.
    SendMessageW(w->parent, msg, MAKEWPARAM(code, WORD(pos)), reinterpret_cast<LPARAM>(hwnd));
}

}  // namespace

namespace lv::win {

BarParts MeasureBarParts(const ScrollBar& bar, int length, bool vertical) {
    Geometry g = Measure(bar, length, vertical);
    return BarParts{g.arrow, g.thumbStart, g.thumbLength};
}

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return 0;
    ScrollBar& b = w->bars[SB_CTL];
    bool vert = (w->style & SBS_VERT) != 0;
    switch (msg) {
    case SBM_SETPOS: return SetScrollPos(hwnd, SB_CTL, int(wp), BOOL(lp));
    case SBM_GETPOS: return b.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        // The message answers with the position from before, which the new range may change.
        int old = b.pos;
        SetScrollRange(hwnd, SB_CTL, int(wp), int(lp), msg == SBM_SETRANGEREDRAW);
        return old;
    }
    case SBM_GETRANGE:
        if (wp) *reinterpret_cast<int*>(wp) = b.min;
        if (lp) *reinterpret_cast<int*>(lp) = b.max;
        return 0;
    case SBM_ENABLE_ARROWS: return EnableScrollBar(hwnd, SB_CTL, UINT(wp));
    case SBM_SETSCROLLINFO:
        return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<const SCROLLINFO*>(lp), BOOL(wp));
    case SBM_GETSCROLLINFO:
        return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<SCROLLINFO*>(lp));
    case WM_ENABLE: return 0;
    case WM_LBUTTONDOWN: {
        // Size boxes share this class but have no parts to press.
        if (w->style & (SBS_SIZEBOX | SBS_SIZEGRIP)) return 0;
        int at = vert ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp);
        Part part = PartAt(MeasureControl(w), at);
        w->sbPart = part;
        SetCapture(hwnd);  // tells the previous capture window, which may act
        if (!(w = Find(hwnd))) return 0;
        // Fetched again from the window just looked up, since b was taken before SetCapture.
        ScrollBar& bar = w->bars[SB_CTL];
        if (part == kThumb) {
            bar.trackPos = bar.pos;
            Notify(hwnd, SB_THUMBTRACK, bar.trackPos);
        } else {
            Notify(hwnd, kCodes[part], bar.pos);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (w->sbPart == kThumb && GetCapture() == hwnd) {
            // Only trackPos follows the pointer. The bar's position stays until the parent sets it
            // in answer to the message.
            b.trackPos = PosFromOffset(b, MeasureControl(w), vert ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp));
            Notify(hwnd, SB_THUMBTRACK, b.trackPos);
        }
        return 0;
    case WM_LBUTTONUP:
        if (w->sbPart >= 0) {
            int part = w->sbPart;
            // Cleared before the notifications, so a button-up that arrives while the parent
            // handles them doesn't end the press twice.
            w->sbPart = -1;
            if (part == kThumb) Notify(hwnd, SB_THUMBPOSITION, b.trackPos);
            if (IsWindow(hwnd)) Notify(hwnd, SB_ENDSCROLL, 0);
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture drops the press without telling the parent; -1 means no part is held.
        w->sbPart = -1;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

namespace {

// A thumb drag of a window bar that goes on after the queue ran dry with the
// button still down, as a desktop's pointer delivers its moves one by one.
struct ThumbDrag {
    // Null when no drag is waiting to go on.
    HWND hwnd = nullptr;
    int bar = SB_VERT;
    // Measured at the press and kept for the whole drag, so a window that changes its page or
    // range while scrolling doesn't shift the thumb's scale under the pointer.
    Geometry geometry{};
};
ThumbDrag g_drag;

bool IsMouseMessage(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

// One mouse message of a thumb drag: true when the drag ended with it.
bool DragStep(HWND hwnd, int bar, const Geometry& g, const MSG& m) {
    Window* w = Find(hwnd);
    if (!w) return true;
    const bool vert = bar == SB_VERT;
    POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
    // Client mouse messages have higher numbers than the non-client ones, so this test separates
    // the two. Non-client messages carry screen coordinates.
    if (m.message >= WM_MOUSEFIRST)
        MapWindowPoints(m.hwnd, hwnd, &p, 1);  // client coordinates of m.hwnd
    else
        ScreenToClient(hwnd, &p);
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
        // Stored before the message goes out, so a handler asking for SIF_TRACKPOS gets this
        // step's full value.
        w->bars[bar].trackPos = PosFromOffset(w->bars[bar], g, vert ? p.y : p.x);
        SendMessageW(hwnd, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, WORD(w->bars[bar].trackPos)), 0);
        return false;
    }
    // Other mouse messages, such as presses of another button, are used up without effect on the
    // drag.
    return m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP;
}

void EndDrag(HWND hwnd, int bar) {
    Window* w = Find(hwnd);
    if (!w) return;
    UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    // The final position comes first and the end of scrolling second; the window may go away while
    // handling the first.
    SendMessageW(hwnd, msg, MAKEWPARAM(SB_THUMBPOSITION, WORD(w->bars[bar].trackPos)), 0);
    if (IsWindow(hwnd)) SendMessageW(hwnd, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

}  // namespace

// A press on a window's own scroll bar (from the default procedure's
// WM_NCLBUTTONDOWN): the window gets WM_HSCROLL / WM_VSCROLL with lParam 0.
// Dragging the thumb takes the mouse messages already queued until the
// button is released, as the system's tracking loop. When the queue runs dry
// with the button still down, the window takes the capture and the drag goes
// on with the mouse messages dispatched later (ContinueThumbDrag) until the
// button comes up or the capture goes elsewhere.
void TrackWindowBar(HWND hwnd, int bar, POINT screen) {
    Window* w = Find(hwnd);
    if (!w) return;
    bool vert = bar == SB_VERT;
    UINT msg = vert ? WM_VSCROLL : WM_HSCROLL;
    POINT c = screen;
    // The bar runs alongside the client area and starts level with it, so a client coordinate is
    // directly the offset along the bar.
    ScreenToClient(hwnd, &c);
    int len = vert ? w->client.bottom - w->client.top : w->client.right - w->client.left;
    Geometry g = Measure(w->bars[bar], len, vert);
    Part part = PartAt(g, vert ? c.y : c.x);
    if (part != kThumb) {
        // A press on an arrow or beside the thumb scrolls once and ends at once; it takes no
        // capture and does not repeat.
        SendMessageW(hwnd, msg, MAKEWPARAM(kCodes[part], WORD(w->bars[bar].pos)), 0);
        if (IsWindow(hwnd)) SendMessageW(hwnd, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        return;
    }
    w->bars[bar].trackPos = w->bars[bar].pos;
    SendMessageW(hwnd, msg, MAKEWPARAM(SB_THUMBTRACK, WORD(w->bars[bar].trackPos)), 0);
    bool released = false;
    for (;;) {
        auto& q = S().queue;
        auto it = std::find_if(q.begin(), q.end(), [&](const MSG& m) { return IsMouseMessage(m.message); });
        if (it == q.end()) break;
        MSG m = *it;
        // Copied and removed before any handler runs, as a handler may itself change the queue.
        // The search starts afresh each round for the same reason.
        q.erase(it);
        ApplyInputMessage(m);
        if (!Find(hwnd)) return;
        if (DragStep(hwnd, bar, g, m)) {
            released = true;
            break;
        }
    }
    if (!Find(hwnd)) return;
    // The high bit tells whether the button is still held. If it is up although no release was
    // found in the queue, the drag ends here instead of waiting for one.
    if (!released && (S().asyncKeys[VK_LBUTTON] & 0x80)) {
        g_drag = ThumbDrag{hwnd, bar, g};
        SetCapture(hwnd);
        return;
    }
    EndDrag(hwnd, bar);
}

bool ContinueThumbDrag(const MSG& m) {
    if (!g_drag.hwnd || !IsMouseMessage(m.message)) return false;
    ThumbDrag d = g_drag;
    // Covers a window destroyed between messages as well as a lost capture. False lets the message
    // take its normal way.
    if (!Find(d.hwnd) || GetCapture() != d.hwnd) {
        g_drag = ThumbDrag{};
        return false;  // the drag ended when the capture went elsewhere
    }
    if (!DragStep(d.hwnd, d.bar, d.geometry, m)) return true;
    // The drag is cleared and the capture released before the closing messages, so their handlers
    // find no drag in progress and may start a new one. The copy in d still supplies the window
    // and bar.
    g_drag = ThumbDrag{};
    if (GetCapture() == d.hwnd) ReleaseCapture();
    EndDrag(d.hwnd, d.bar);
    return true;
}

}  // namespace lv::win

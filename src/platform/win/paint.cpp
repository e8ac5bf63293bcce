// Update regions, WM_PAINT, window surfaces and window DCs.

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/win/dc_surface.h"
#include "platform/win/draw_library.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/win_internal.h"

namespace lv::win {

namespace {

// The DCs GetDC and GetDCEx handed out and ReleaseDC has not taken back,
// and the windows whose DCs record what is drawn into them (with the calls
// of the DCs released so far). Both serve every thread: they change under
// this lock.
std::mutex& PaintLock() {
    // Never deleted, like the two tables below, so code still running during process exit can use
    // it. The mutex is not recursive: no function may call another that takes it while holding it.
    static auto* m = new std::mutex;
    return *m;
}

std::unordered_set<HDC>& IssuedDcs() {
    static auto* dcs = new std::unordered_set<HDC>;
    return *dcs;
}

std::unordered_map<HWND, std::vector<LvDrawOp>>& RecordedWindows() {
    static auto* windows = new std::unordered_map<HWND, std::vector<LvDrawOp>>;
    return *windows;
}

// Switches recording on only if the window has an entry in RecordedWindows at this moment. It has
// to run before the DC is drawn on, or the first calls are missed.
void StartRecording(HWND hwnd, HDC dc) {
    if (dc == nullptr) return;
    std::lock_guard<std::mutex> hold(PaintLock());
    if (RecordedWindows().count(hwnd) != 0) lvDcSetRecording(dc, true);
}

// Appends the DC's calls to the window's list, so the list follows the order in which DCs are
// released, not the order of drawing across DCs. It must run before lvDcFree, since the calls are
// read from the DC. If recording was turned off meanwhile, the entry is gone and the calls are
// dropped.
void KeepRecording(HWND hwnd, HDC dc) {
    std::lock_guard<std::mutex> hold(PaintLock());
    auto it = RecordedWindows().find(hwnd);
    if (it == RecordedWindows().end()) return;
    std::vector<LvDrawOp> ops = lvDcRecordedOps(dc);
    it->second.insert(it->second.end(), ops.begin(), ops.end());
}

// The screen a window-less GetDC draws on: one for each thread, so that
// threads measuring and drawing at once share no pixels. A DC keeps its
// own reference to the surface.
struct ThreadScreen {
    cairo_surface_t* surface = nullptr;
    ~ThreadScreen() {
        if (surface != nullptr) cairo_surface_destroy(surface);
    }
};

// Created at the thread's first use and kept until the thread ends; the screen metrics are read
// only then.
cairo_surface_t* ScreenSurface() {
    thread_local ThreadScreen screen;
    if (screen.surface == nullptr) {
        screen.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, GetSystemMetrics(SM_CXSCREEN),
                                                    GetSystemMetrics(SM_CYSCREEN));
    }
    return screen.surface;
}

int ClientW(Window* w) { return w->client.right - w->client.left; }
int ClientH(Window* w) { return w->client.bottom - w->client.top; }

// An inverted client rectangle counts as size 0. surfaceW and surfaceH are stored with the surface
// because ScrollWindowEx and lvWindowPixel check their bounds against them before touching pixels.
cairo_surface_t* EnsureSurface(Window* w) {
    if (!w->surface) {
        w->surfaceW = std::max(ClientW(w), 0);
        w->surfaceH = std::max(ClientH(w), 0);
        w->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w->surfaceW, w->surfaceH);
    }
    return w->surface;
}

// Right and bottom are exclusive, so plain differences give the size: {10, 20, 30, 50} becomes x
// 10, y 20, width 20, height 30.
cairo_rectangle_int_t CR(const RECT& r) {
    return cairo_rectangle_int_t{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Keeps the rule that a window with nothing invalid has a null update pointer: an emptied region
// is freed at once, because NeedsPaint tests only the pointer.
void ClipUpdateToClient(Window* w) {
    if (!w->update) return;
    cairo_rectangle_int_t all{0, 0, ClientW(w), ClientH(w)};
    cairo_region_intersect_rectangle(w->update, &all);
    if (cairo_region_is_empty(w->update)) {
        cairo_region_destroy(w->update);
        w->update = nullptr;
    }
}

// Fills rgn (a drawing-services region) with the pixels of r.
void ToHrgn(cairo_region_t* r, HRGN rgn) {
    // Emptied first, so that a null r leaves an empty region and no earlier content of rgn
    // survives the unions below.
    SetRectRgn(rgn, 0, 0, 0, 0);
    if (!r) return;
    int n = cairo_region_num_rectangles(r);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t c;
        cairo_region_get_rectangle(r, i, &c);
        HRGN part = CreateRectRgn(c.x, c.y, c.x + c.width, c.y + c.height);
        CombineRgn(rgn, rgn, part, RGN_OR);
        DeleteObject(part);
    }
}

// An empty region is not a failure: it succeeds with kind NULLREGION. Only ERROR makes this false.
bool RegionBox(HRGN rgn, RECT* box, int* kind) {
    int k = GetRgnBox(rgn, box);
    if (kind) *kind = k;
    return k != ERROR;
}

// A null rc validates everything. The erase request covers the whole pending region, so it is
// dropped only when nothing is left: validating the left half of a fully invalid window keeps
// erase set for the right half.
void ValidateClient(Window* w, const RECT* rc) {
    if (!w->update) return;
    if (!rc) {
        cairo_region_destroy(w->update);
        w->update = nullptr;
        w->erase = false;
        return;
    }
    cairo_rectangle_int_t c = CR(*rc);
    cairo_region_t* sub = cairo_region_create_rectangle(&c);
    cairo_region_subtract(w->update, sub);
    cairo_region_destroy(sub);
    if (cairo_region_is_empty(w->update)) {
        cairo_region_destroy(w->update);
        w->update = nullptr;
        w->erase = false;
    }
}

// Applies the flags to w and then, with the area cut down and shifted, to its visible children. rc
// is in w's client coordinates. Validation comes after invalidation, so it wins if both flags are
// given.
void Redraw(Window* w, const RECT* rc, UINT flags) {
    RECT area = rc ? *rc : RECT{0, 0, ClientW(w), ClientH(w)};
    if (flags & RDW_INVALIDATE) InvalidateClient(w, &area, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE) ValidateClient(w, &area);
    if (flags & RDW_INTERNALPAINT) w->internalPaint = Visible(w);
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    if (flags & RDW_NOERASE) w->erase = false;
    // RDW_ALLCHILDREN overrides everything else; without it, either RDW_NOCHILDREN or the window's
    // own WS_CLIPCHILDREN style stops the descent.
    bool children = (flags & RDW_ALLCHILDREN) ||
                    (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (!children) return;
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) {
        Window* c = Find(k);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        RECT part;
        if (!IntersectRect(&part, &area, &c->client)) continue;
        // From the parent's client coordinates to the child's: area {0, 0, 100, 100} over a child
        // at {50, 50, 150, 150} meets in {50, 50, 100, 100}, which the child sees as {0, 0, 50,
        // 50}.
        OffsetRect(&part, -c->client.left, -c->client.top);
        Redraw(c, &part, flags);
    }
}

// Paints parents before children. A WM_PAINT handler may destroy windows or change the child list,
// so w is looked up again after the message, the list is copied, and each child is found by handle
// when its turn comes.
void UpdateTree(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    if (NeedsPaint(w)) SendMessageW(hwnd, WM_PAINT, 0, 0);
    if (!(w = Find(hwnd))) return;
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) UpdateTree(k);
}

void Compose(Window* w, cairo_t* cr) {
    if (w->surface) {
        cairo_surface_flush(w->surface);
        cairo_set_source_surface(cr, w->surface, 0, 0);
        cairo_paint(cr);
    }
    // Walks the list from its end, so the first child is drawn last and lies on top. Each child is
    // clipped to its client rectangle inside its parent's clip, and the save and restore pair
    // keeps one child's clip and offset from reaching the next.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* c = Find(*it);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        cairo_save(cr);
        cairo_rectangle(cr, c->client.left, c->client.top, ClientW(c), ClientH(c));
        cairo_clip(cr);
        cairo_translate(cr, c->client.left, c->client.top);
        Compose(c, cr);
        cairo_restore(cr);
    }
}

// Registers the DC for ReleaseDC, which refuses any other. A null DC passes through unregistered.
HDC Issue(HDC dc) {
    if (dc) {
        std::lock_guard<std::mutex> hold(PaintLock());
        IssuedDcs().insert(dc);
    }
    return dc;
}

}  // namespace

// Adds the part of rc inside the client area to the update region; a part wholly outside adds
// nothing and requests no erase. The erase flag is only ever raised here, so a later call without
// erase does not cancel a pending one.
void InvalidateClient(Window* w, const RECT* rc, bool erase) {
    if (!Visible(w)) return;
    RECT all{0, 0, ClientW(w), ClientH(w)};
    RECT r;
    if (!IntersectRect(&r, rc ? rc : &all, &all)) return;
    cairo_rectangle_int_t c = CR(r);
    if (!w->update)
        w->update = cairo_region_create_rectangle(&c);
    else
        cairo_region_union_rectangle(w->update, &c);
    if (erase) w->erase = true;
}

void InvalidateParentArea(Window* w, const RECT& rcInParent) {
    Window* p = Find(w->parent);
    if (!p || p->handle == S().desktop) return;
    RECT r = rcInParent;
    OffsetRect(&r, -p->client.left, -p->client.top);
    InvalidateClient(p, &r, true);
}

void InvalidateTree(Window* w) { Redraw(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN); }

bool NeedsPaint(Window* w) { return (w->update || w->internalPaint) && Visible(w); }

// Carries the old pixels over at the top left corner; a smaller size cuts them off, and a larger
// one leaves the new part transparent. It does not invalidate that part. A window without a
// surface needs no copy, as EnsureSurface will take the new size.
void ResizeSurface(Window* w) {
    ClipUpdateToClient(w);
    if (!w->surface) return;
    cairo_surface_t* old = w->surface;
    // EnsureSurface creates a surface only when the pointer is null, so the old one is set aside
    // first.
    w->surface = nullptr;
    EnsureSurface(w);
    cairo_t* cr = cairo_create(w->surface);
    cairo_set_source_surface(cr, old, 0, 0);
    // SOURCE copies colour and alpha as they are, instead of blending them onto the new surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(old);
}

void FreePaintState(Window* w) {
    if (w->update) cairo_region_destroy(w->update);
    if (w->surface) cairo_surface_destroy(w->surface);
    w->update = nullptr;
    w->surface = nullptr;
}

}  // namespace lv::win

using namespace lv::win;

// The common path of the invalidate and validate calls. A null window means the desktop; rc takes
// precedence over rgn, which is used through its bounding box. Marking is finished before any
// WM_PAINT is sent.
BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags) {
    if (!hwnd) hwnd = S().desktop;
    Window* w = W(hwnd);
    if (!w) return FALSE;
    RECT box;
    const RECT* area = rc;
    if (!rc && rgn) {
        int kind = 0;
        if (!RegionBox(rgn, &box, &kind)) return FALSE;
        // The box of a complex region holds pixels outside the region. Squares {0, 0, 10, 10} and
        // {90, 90, 100, 100} have the box {0, 0, 100, 100}; validating that would lose pending
        // paint between them.
        if (kind == COMPLEXREGION && (flags & RDW_VALIDATE)) flags &= ~RDW_VALIDATE;
        area = &box;
    }
    Redraw(w, area, flags);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        if (flags & RDW_ALLCHILDREN)
            UpdateTree(hwnd);
        else if (NeedsPaint(w))
            SendMessageW(hwnd, WM_PAINT, 0, 0);
    }
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase) {
    return RedrawWindow(hwnd, rc, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    return RedrawWindow(hwnd, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

// RDW_NOCHILDREN leaves the children's own update regions pending, whereas InvalidateRect passes
// its area on to them unless the window has WS_CLIPCHILDREN.
BOOL ValidateRect(HWND hwnd, const RECT* rc) {
    return RedrawWindow(hwnd, rc, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
    return RedrawWindow(hwnd, nullptr, rgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL UpdateWindow(HWND hwnd) {
    if (!W(hwnd)) return FALSE;
    UpdateTree(hwnd);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL) {
    Window* w = W(hwnd);
    if (!w) return FALSE;
    RECT r{0, 0, 0, 0};
    if (w->update) {
        cairo_rectangle_int_t e;
        cairo_region_get_extents(w->update, &e);
        r = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
    }
    if (out) *out = r;
    return !IsRectEmpty(&r);
}

// rgn is overwritten even when nothing is invalid; it is then empty and the result is NULLREGION.
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL) {
    Window* w = W(hwnd);
    if (!w || !rgn) return ERROR;
    ToHrgn(w->update, rgn);
    if (!w->update) return NULLREGION;
    return cairo_region_num_rectangles(w->update) == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The order matters: the clip and rcPaint are taken from the update region before it is freed, and
// the region is freed before any handler runs. When only an internal paint was pending there is no
// region, so the clip and rcPaint are empty.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = W(hwnd);
    if (!w || !ps) return nullptr;
    *ps = PAINTSTRUCT{};
    HDC dc = lvDcCreateForSurface(EnsureSurface(w), hwnd, POINT{0, 0});
    if (!dc) return nullptr;
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    ToHrgn(w->update, clip);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    GetUpdateRect(hwnd, &ps->rcPaint, FALSE);
    // Saved because the flag is cleared below, before the erase message is sent.
    bool erase = w->erase;
    // The window is valid from here on: invalidation while painting asks for
    // another WM_PAINT.
    if (w->update) cairo_region_destroy(w->update);
    w->update = nullptr;
    w->erase = false;
    w->internalPaint = false;
    // Ahead of WM_ERASEBKGND, so that the background the handler draws is recorded too.
    StartRecording(hwnd, dc);
    ps->hdc = dc;
    ps->fErase = FALSE;
    // A handler that returns zero has not erased, so fErase tells the painter to do it. w is not
    // used after this message, since the handler may destroy the window.
    if (erase) ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc) return FALSE;
    // The calls are read out of the DC before it is freed. The window is then looked up afresh,
    // because it may have been destroyed while it was painting; the DC is freed either way.
    KeepRecording(hwnd, ps->hdc);
    lvDcFree(ps->hdc);
    if (Window* w = Find(hwnd)) DamageClient(w, ps->rcPaint);
    return TRUE;
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
    if (!hwnd) return Issue(lvDcCreateForSurface(ScreenSurface(), nullptr, POINT{0, 0}));
    Window* w = W(hwnd);
    if (!w) return nullptr;
    POINT origin{0, 0};
    // The window corner relative to the client corner: with the window's left at 10 and its
    // client's left at 13, the origin's x is -3. Without DCX_WINDOW the two origins coincide.
    if (flags & DCX_WINDOW) origin = POINT{w->rect.left - w->client.left, w->rect.top - w->client.top};
    HDC dc = lvDcCreateForSurface(EnsureSurface(w), hwnd, origin);
    if (dc && clip && (flags & DCX_INTERSECTRGN)) SelectClipRgn(dc, clip);
    StartRecording(hwnd, dc);
    return Issue(dc);
}

HDC GetDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, 0); }
HDC GetWindowDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, DCX_WINDOW); }

int ReleaseDC(HWND hwnd, HDC dc) {
    {
        // Taking the DC out of the set first makes a second release, or one of a BeginPaint DC,
        // return 0 without freeing anything. The block ends the lock before KeepRecording, which
        // takes the same mutex and would otherwise deadlock.
        std::lock_guard<std::mutex> hold(PaintLock());
        if (IssuedDcs().erase(dc) == 0) return 0;
    }
    KeepRecording(hwnd, dc);
    lvDcFree(dc);
    if (Window* w = hwnd ? Find(hwnd) : nullptr) DamageWindow(w);
    return 1;
}

// Works out where the source lands, moves pixels, then pending invalid parts, then reports and
// invalidates what was uncovered, and last moves the children. For a 100 by 100 client and dy -10,
// landed is {0, 0, 100, 90}, read from {0, 10, 100, 100}, and {0, 90, 100, 100} is uncovered.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   RECT* updateRect, UINT flags) {
    Window* w = W(hwnd);
    if (!w) return ERROR;
    RECT all{0, 0, ClientW(w), ClientH(w)};
    RECT src = scroll ? *scroll : all;
    IntersectRect(&src, &src, &all);
    RECT lim = clip ? *clip : all;
    IntersectRect(&lim, &lim, &all);
    RECT area;  // where pixels may change
    IntersectRect(&area, &src, &lim);
    RECT dst = src;
    OffsetRect(&dst, dx, dy);
    RECT landed;
    IntersectRect(&landed, &dst, &lim);

    // Move the pixels in place, row by row in the order that reads each
    // source row before it is overwritten.
    RECT surface{0, 0, w->surfaceW, w->surfaceH}, from = landed, inside;
    OffsetRect(&from, -dx, -dy);
    // Both the target and its source must lie wholly within the surface, or the row copies below
    // would run outside its memory. An empty target fails the test too, so nothing is copied.
    bool fits = IntersectRect(&inside, &landed, &surface) && EqualRect(&inside, &landed) &&
                IntersectRect(&inside, &from, &surface) && EqualRect(&inside, &from);
    if (w->surface && fits && (dx || dy)) {
        cairo_surface_flush(w->surface);
        unsigned char* data = cairo_image_surface_get_data(w->surface);
        int stride = cairo_image_surface_get_stride(w->surface);
        size_t bytes = size_t(landed.right - landed.left) * 4;
        int rows = landed.bottom - landed.top;
        for (int i = 0; i < rows; ++i) {
            // With dy 10, row 50 is read from row 40, so rows go bottom up; top down, row 40 would
            // already hold row 30. For a negative dy the reverse holds.
            int y = dy > 0 ? landed.bottom - 1 - i : landed.top + i;
            unsigned char* to = data + size_t(y) * stride + size_t(landed.left) * 4;
            const unsigned char* from = data + size_t(y - dy) * stride + size_t(landed.left - dx) * 4;
            // In a purely horizontal scroll source and target overlap in the same row, which
            // memmove allows and memcpy does not.
            std::memmove(to, from, bytes);
        }
        cairo_surface_mark_dirty(w->surface);
        DamageClient(w, landed);
    }
    // Pending invalid parts inside the scrolled area move with the pixels.
    if (w->update && (dx || dy) && !IsRectEmpty(&area)) {
        cairo_rectangle_int_t a = CR(area);
        // The parts inside are cut out, shifted and limited to where pixels landed, then joined to
        // the untouched rest: with dy -10, a pending {0, 50, 100, 60} becomes {0, 40, 100, 50}.
        // Left in place, it would repaint the wrong rows.
        cairo_region_t* inside = cairo_region_copy(w->update);
        cairo_region_intersect_rectangle(inside, &a);
        cairo_region_subtract_rectangle(w->update, &a);
        cairo_region_translate(inside, dx, dy);
        cairo_rectangle_int_t l = CR(landed);
        cairo_region_intersect_rectangle(inside, &l);
        cairo_region_union(w->update, inside);
        cairo_region_destroy(inside);
        ClipUpdateToClient(w);
    }
    // The uncovered area.
    cairo_rectangle_int_t a = CR(area);
    cairo_region_t* exposed = cairo_region_create_rectangle(&a);
    if (dx || dy) {
        cairo_rectangle_int_t l = CR(landed);
        // A diagonal scroll leaves an L: 100 by 100 moved by (10, 10) uncovers a top and a left
        // strip, two rectangles, hence COMPLEXREGION.
        cairo_region_subtract_rectangle(exposed, &l);
    } else {
        cairo_region_destroy(exposed);
        exposed = cairo_region_create();
    }
    int n = cairo_region_num_rectangles(exposed);
    int kind = n == 0 ? NULLREGION : (n == 1 ? SIMPLEREGION : COMPLEXREGION);
    if (update) ToHrgn(exposed, update);
    cairo_rectangle_int_t e;
    cairo_region_get_extents(exposed, &e);
    if (updateRect) *updateRect = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
    if (flags & SW_INVALIDATE) {
        // Rectangle by rectangle, not by bounding box, so an L-shaped area does not invalidate the
        // pixels that were just moved.
        for (int i = 0; i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(exposed, i, &r);
            RECT rr{r.x, r.y, r.x + r.width, r.y + r.height};
            InvalidateClient(w, &rr, (flags & SW_ERASE) != 0);
        }
    }
    cairo_region_destroy(exposed);
    if ((flags & SW_SCROLLCHILDREN) && (dx || dy)) {
        // A copy, since moving a child may run code that changes the list. With a scroll
        // rectangle, only children that touch it move; their pixels are in their own surfaces and
        // go with them.
        std::vector<HWND> kids = w->children;
        for (HWND k : kids) {
            Window* c = Find(k);
            if (!c) continue;
            RECT cr = c->rect, tmp;
            if (scroll && !IntersectRect(&tmp, &cr, scroll)) continue;
            SetWindowPos(k, nullptr, cr.left + dx, cr.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
    }
    return kind;
}

// Children move only when the whole client scrolls. NULLREGION still counts as success; only ERROR
// gives FALSE.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN)) != ERROR;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

cairo_surface_t* lvWindowSurface(HWND hwnd) {
    Window* w = W(hwnd);
    return w ? EnsureSurface(w) : nullptr;
}

BOOL lvWindowSavePng(HWND hwnd, const char* path, bool withChildren) {
    if (!path) return FALSE;
    cairo_surface_t* out = lvWindowSnapshot(hwnd, withChildren);
    if (!out) return FALSE;
    cairo_status_t st = cairo_surface_write_to_png(out, path);
    cairo_surface_destroy(out);
    return st == CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* lvWindowSnapshot(HWND hwnd, bool withChildren) {
    Window* w = W(hwnd);
    if (!w) return nullptr;
    EnsureSurface(w);
    // At least 1 by 1, so a window with an empty client area still gives a picture.
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(ClientW(w), 1),
                                                      std::max(ClientH(w), 1));
    cairo_t* cr = cairo_create(out);
    if (withChildren) {
        Compose(w, cr);
    } else {
        cairo_surface_flush(w->surface);
        cairo_set_source_surface(cr, w->surface, 0, 0);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(out);
    return out;
}

COLORREF lvWindowPixel(HWND hwnd, int x, int y) {
    Window* w = Find(hwnd);
    if (!w) return CLR_INVALID;
    cairo_surface_t* s = EnsureSurface(w);
    // Checked against the surface's stored size, which is what the memory read below depends on.
    if (x < 0 || y < 0 || x >= w->surfaceW || y >= w->surfaceH) return CLR_INVALID;
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    if (!data) return CLR_INVALID;
    uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(s) +
                                                     x * 4);
    uint32_t a = px >> 24;
    uint32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    // ARGB32 stores colours multiplied by alpha, and this undoes it: red 64 at alpha 128 gives 64
    // * 255 / 128 = 127. Alpha 255 needs no change, and alpha 0 is left out to avoid dividing by
    // zero.
    if (a && a != 255) {
        r = r * 255 / a;
        g = g * 255 / a;
        b = b * 255 / a;
    }
    return RGB(BYTE(r), BYTE(g), BYTE(b));
}

// Turning it on again empties the list and starts afresh. DCs already handed out are not switched
// on, because StartRecording looks at the table only when a DC is made.
void lvWindowRecordDrawing(HWND hwnd, bool on) {
    std::lock_guard<std::mutex> hold(PaintLock());
    if (on) {
        RecordedWindows()[hwnd].clear();
    } else {
        RecordedWindows().erase(hwnd);
    }
}

// Returns a copy made under the lock. Calls on DCs not yet released are not in it; a window that
// is not recorded gives an empty list.
std::vector<LvDrawOp> lvWindowRecordedOps(HWND hwnd) {
    std::lock_guard<std::mutex> hold(PaintLock());
    auto it = RecordedWindows().find(hwnd);
    return it != RecordedWindows().end() ? it->second : std::vector<LvDrawOp>{};
}

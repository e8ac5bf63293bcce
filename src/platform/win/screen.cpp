// The screen as a desktop shell shows it: changed areas gathered in screen
// coordinates, and a window drawn whole with the frame parts the window
// system draws itself (scroll bars in the classic look, the size box).

#include <algorithm>

#include "platform/win/screen.h"
#include "platform/win/draw_library.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/win_internal.h"

namespace lv::win {

namespace {

// Gathers the changed areas of the screen in one cairo region and paints a window with its frame,
// children and popups into a cairo context. The damage functions turn client or parent coordinates
// into screen coordinates and unite them into the shared record, which lvTakeScreenDamage hands
// out and empties. Nothing is gathered until lvTrackScreenDamage switches the record on. Drawing
// is a separate path that doesn't touch the record: lvDrawWindowTree sets origin and clip, and
// DrawTree recurses through the visible children.
struct Damage {
    bool on = false;
    // Owned by this record. Null means nothing has changed since the last take; the first
    // rectangle creates it.
    cairo_region_t* region = nullptr;
};

Damage& TheDamage() {
    static Damage d;
    return d;
}

// A rectangle in the client coordinates of w (the desktop's client is the
// screen) added to the damage.
void AddDamage(Window* w, RECT r) {
    Damage& d = TheDamage();
    // Empty and inverted rectangles stop here, before a region is made, so a region that exists
    // holds at least one rectangle.
    if (!d.on || !w || r.right <= r.left || r.bottom <= r.top) return;
    POINT o = w->handle == S().desktop ? POINT{0, 0} : ClientOrigin(w);
    // Cairo wants a width and height, not a right and bottom edge: {5, 5, 15, 25} in a client area
    // at (100, 200) becomes x 105, y 205, width 10, height 20.
    cairo_rectangle_int_t c{r.left + o.x, r.top + o.y, r.right - r.left, r.bottom - r.top};
    if (!d.region)
        d.region = cairo_region_create_rectangle(&c);
    else
        cairo_region_union_rectangle(d.region, &c);
}

int ClientW(const Window* w) { return w->client.right - w->client.left; }
int ClientH(const Window* w) { return w->client.bottom - w->client.top; }

void SetColor(cairo_t* cr, int sysColor) {
    COLORREF c = GetSysColor(sysColor);
    // A COLORREF keeps red in its lowest byte, and cairo takes parts from 0 to 1: 0x00FF8000 gives
    // red 0, green about 0.5, blue 1.
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

void Fill(cairo_t* cr, int sysColor, double x, double y, double w, double h) {
    // Edge lines of tiny boxes come in with sizes such as w - 3, which can fall to zero or below;
    // cairo would draw a negative size toward the other side.
    if (w <= 0 || h <= 0) return;
    SetColor(cr, sysColor);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// A raised button face with the classic two-pixel edge.
void RaisedBox(cairo_t* cr, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    // The face goes down first and the edges over it. The light lines stop short of the dark ones:
    // with w = 16 the outer light line covers columns 0 to 14, and column 15 belongs to the dark
    // shadow.
    Fill(cr, COLOR_BTNFACE, x, y, w, h);
    Fill(cr, COLOR_3DLIGHT, x, y, w - 1, 1);
    Fill(cr, COLOR_3DLIGHT, x, y, 1, h - 1);
    Fill(cr, COLOR_BTNHIGHLIGHT, x + 1, y + 1, w - 3, 1);
    Fill(cr, COLOR_BTNHIGHLIGHT, x + 1, y + 1, 1, h - 3);
    Fill(cr, COLOR_BTNSHADOW, x + 1, y + h - 2, w - 2, 1);
    Fill(cr, COLOR_BTNSHADOW, x + w - 2, y + 1, 1, h - 2);
    Fill(cr, COLOR_3DDKSHADOW, x, y + h - 1, w, 1);
    Fill(cr, COLOR_3DDKSHADOW, x + w - 1, y, 1, h);
}

// dir: 0 up, 1 down, 2 left, 3 right.
void Arrow(cairo_t* cr, int x, int y, int w, int h, int dir, bool enabled) {
    RaisedBox(cr, x, y, w, h);
    double cx = x + w / 2.0, cy = y + h / 2.0;
    // Half the base of the triangle, whose height is s: a 16 by 16 button gives s = 4, so a base
    // of 8 and a height of 4. The lower limit of 2 keeps the arrow visible on small buttons.
    double s = std::max(2.0, std::min(w, h) / 4.0);
    SetColor(cr, enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    switch (dir) {
    case 0:
        cairo_move_to(cr, cx - s, cy + s / 2), cairo_line_to(cr, cx + s, cy + s / 2), cairo_line_to(cr, cx, cy - s / 2);
        break;
    case 1:
        cairo_move_to(cr, cx - s, cy - s / 2), cairo_line_to(cr, cx + s, cy - s / 2), cairo_line_to(cr, cx, cy + s / 2);
        break;
    case 2:
        cairo_move_to(cr, cx + s / 2, cy - s), cairo_line_to(cr, cx + s / 2, cy + s), cairo_line_to(cr, cx - s / 2, cy);
        break;
    default:
        cairo_move_to(cr, cx - s / 2, cy - s), cairo_line_to(cr, cx - s / 2, cy + s), cairo_line_to(cr, cx + s / 2, cy);
        break;
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

// One scroll bar in the rectangle (x, y, w, h).
void DrawBar(cairo_t* cr, const ScrollBar& bar, bool vertical, int x, int y, int w, int h) {
    int length = vertical ? h : w;
    // The same measurement serves the hit test in scroll.cpp, so the thumb is drawn where a press
    // will find it.
    BarParts p = MeasureBarParts(bar, length, vertical);
    // An empty range counts as disabled even if no arrow is: both arrows turn grey and the thumb
    // is left out.
    bool enabled = bar.disabledArrows != ESB_DISABLE_BOTH && bar.max > bar.min;
    Fill(cr, COLOR_SCROLLBAR, x, y, w, h);
    if (vertical) {
        Arrow(cr, x, y, w, p.arrow, 0, enabled && !(bar.disabledArrows & ESB_DISABLE_UP));
        Arrow(cr, x, y + h - p.arrow, w, p.arrow, 1, enabled && !(bar.disabledArrows & ESB_DISABLE_DOWN));
        if (enabled) RaisedBox(cr, x, y + p.thumbStart, w, p.thumbLength);
    } else {
        Arrow(cr, x, y, p.arrow, h, 2, enabled && !(bar.disabledArrows & ESB_DISABLE_LEFT));
        Arrow(cr, x + w - p.arrow, y, p.arrow, h, 3, enabled && !(bar.disabledArrows & ESB_DISABLE_RIGHT));
        if (enabled) RaisedBox(cr, x + p.thumbStart, y, p.thumbLength, h);
    }
}

// The window's thin border, its own scroll bars and the box where they
// meet, in window coordinates (the window rectangle's top left at the
// origin).
void DrawFrame(cairo_t* cr, Window* w) {
    // Both rectangles are in the parent's coordinates, so their difference is the client area's
    // offset within the window.
    int cx = w->client.left - w->rect.left, cy = w->client.top - w->rect.top;
    int cw = ClientW(w), ch = ClientH(w);
    // Windows with a wider frame get no line here. That includes captioned ones, since WS_CAPTION
    // contains WS_DLGFRAME.
    if ((w->style & WS_BORDER) && !(w->style & (WS_DLGFRAME | WS_THICKFRAME)) && !(w->exStyle & WS_EX_DLGMODALFRAME)) {
        int ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
        int b = GetSystemMetrics(SM_CXBORDER);
        Fill(cr, COLOR_WINDOWFRAME, 0, 0, ww, b);
        Fill(cr, COLOR_WINDOWFRAME, 0, wh - b, ww, b);
        Fill(cr, COLOR_WINDOWFRAME, 0, 0, b, wh);
        Fill(cr, COLOR_WINDOWFRAME, ww - b, 0, b, wh);
    }
    int vx = GetSystemMetrics(SM_CXVSCROLL), hy = GetSystemMetrics(SM_CYHSCROLL);
    bool vert = (w->style & WS_VSCROLL) != 0, horz = (w->style & WS_HSCROLL) != 0;
    // The bars lie outside the client area, against its edge: with cx = 1 and cw = 100 a
    // right-hand bar starts at x = 101.
    int barX = (w->exStyle & WS_EX_LEFTSCROLLBAR) ? cx - vx : cx + cw;
    if (vert) DrawBar(cr, w->bars[SB_VERT], true, barX, cy, vx, ch);
    if (horz) DrawBar(cr, w->bars[SB_HORZ], false, cx, cy + ch, cw, hy);
    if (vert && horz) Fill(cr, COLOR_BTNFACE, barX, cy + ch, vx, hy);
}

bool IsScrollControl(const Window* w) { return w->cls && w->cls->atom == 0x0084; }

void DrawTree(Window* w, cairo_t* cr) {
    // The frame must be drawn before the clip below, which would cut off everything outside the
    // client area.
    DrawFrame(cr, w);
    int cx = w->client.left - w->rect.left, cy = w->client.top - w->rect.top;
    cairo_save(cr);
    cairo_rectangle(cr, cx, cy, ClientW(w), ClientH(w));
    cairo_clip(cr);
    cairo_translate(cr, cx, cy);
    // A scroll-bar control is drawn from its bar state; its surface, if it has one, is not used.
    if (IsScrollControl(w) && !(w->style & (SBS_SIZEBOX | SBS_SIZEGRIP))) {
        DrawBar(cr, w->bars[SB_CTL], (w->style & SBS_VERT) != 0, 0, 0, ClientW(w), ClientH(w));
    } else if (IsScrollControl(w)) {
        Fill(cr, COLOR_BTNFACE, 0, 0, ClientW(w), ClientH(w));
    } else if (w->surface) {
        // Finishes drawing still pending on the surface before its pixels are read.
        cairo_surface_flush(w->surface);
        cairo_set_source_surface(cr, w->surface, 0, 0);
        cairo_paint(cr);
    }
    // Children from the bottom of the z-order up, each at its window
    // rectangle (kept in this window's client coordinates).
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* c = Find(*it);
        // Skipping a hidden child skips its whole subtree, even children that are marked visible
        // themselves.
        if (!c || !(c->style & WS_VISIBLE)) continue;
        cairo_save(cr);
        cairo_translate(cr, c->rect.left, c->rect.top);
        cairo_rectangle(cr, 0, 0, c->rect.right - c->rect.left, c->rect.bottom - c->rect.top);
        // Clips intersect, so a child is cut by its own rectangle and by the client areas of all
        // windows above it in this drawing.
        cairo_clip(cr);
        DrawTree(c, cr);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

}  // namespace

void DamageClient(Window* w, const RECT& r) {
    if (!TheDamage().on || !w) return;
    // Cut to the client area, so that a paint reaching past the edge does not report pixels of
    // neighbouring windows.
    RECT all{0, 0, ClientW(w), ClientH(w)}, part;
    if (IntersectRect(&part, &r, &all)) AddDamage(w, part);
}

// Takes r in the coordinates w->rect uses, the parent's client. A window whose parent isn't found
// adds nothing.
void DamageInParent(Window* w, const RECT& r) {
    if (!TheDamage().on || !w) return;
    if (Window* p = Find(w->parent)) AddDamage(p, r);
}

void DamageWindow(Window* w) { DamageInParent(w, w->rect); }

void DamageFrame(Window* w) {
    if (!TheDamage().on || !w) return;
    const RECT& o = w->rect;
    const RECT& i = w->client;
    // Four strips around the client area, top and bottom at full width and the sides between them,
    // so client pixels aren't reported. For a window {0, 0, 100, 80} with client {1, 1, 83, 79}
    // the right strip is {83, 1, 100, 79}. A side without a frame gives an empty strip, which
    // AddDamage drops.
    DamageInParent(w, RECT{o.left, o.top, o.right, i.top});
    DamageInParent(w, RECT{o.left, i.bottom, o.right, o.bottom});
    DamageInParent(w, RECT{o.left, i.top, i.left, i.bottom});
    DamageInParent(w, RECT{i.right, i.top, o.right, i.bottom});
}

}  // namespace lv::win

using namespace lv::win;

void lvTrackScreenDamage(bool on) {
    Damage& d = TheDamage();
    d.on = on;
    // Done when switching on as well, so tracking starts with nothing left over from before.
    if (d.region) cairo_region_destroy(d.region);
    d.region = nullptr;
}

std::vector<RECT> lvTakeScreenDamage() {
    Damage& d = TheDamage();
    std::vector<RECT> out;
    if (!d.region) return out;
    int n = cairo_region_num_rectangles(d.region);
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t c;
        cairo_region_get_rectangle(d.region, i, &c);
        out.push_back(RECT{c.x, c.y, c.x + c.width, c.y + c.height});
    }
    // Tracking stays on; the next change starts a new region.
    cairo_region_destroy(d.region);
    d.region = nullptr;
    return out;
}

std::vector<HWND> lvShownPopups(HWND hwnd) {
    std::vector<HWND> out;
    Window* w = Find(hwnd);
    Window* desktop = Find(S().desktop);
    if (!w || !desktop) return out;
    // A popup is a child of the desktop whoever owns it, so the search runs over the desktop's
    // children, lowest first.
    for (auto it = desktop->children.rbegin(); it != desktop->children.rend(); ++it) {
        Window* p = Find(*it);
        if (!p || p == w || !(p->style & WS_VISIBLE)) continue;
        // A window with a caption (a dialog) is a window of its own on the
        // desktop, not part of its owner's picture.
        if ((p->style & WS_CAPTION) == WS_CAPTION) continue;
        HWND owner = p->owner;
        // Climbs from the popup to hwnd by owner or, for a child window without an owner, by
        // parent. A popup owned by a child C of hwnd goes from C to its parent hwnd and matches;
        // one owned by another popup first goes through that popup's owner. The climb ends without
        // a match at an ownerless top window or an unknown handle.
        while (owner && owner != hwnd) {
            Window* o = Find(owner);
            owner = o ? (o->owner ? o->owner : (o->style & WS_CHILD ? o->parent : nullptr)) : nullptr;
        }
        if (owner == hwnd) out.push_back(*it);
    }
    return out;
}

void lvDrawWindowTree(HWND hwnd, cairo_t* cr, bool withPopups) {
    Window* w = Find(hwnd);
    if (!w || !cr) return;
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
    cairo_clip(cr);
    DrawTree(w, cr);
    // Drops the window's clip before the popups are drawn, since they may reach beyond the window.
    cairo_restore(cr);
    if (!withPopups) return;
    // The popups it owns (list popups, drop-downs), at their places on the
    // screen relative to the window.
    POINT origin = ClientOrigin(Find(w->parent));
    // The desktop's client area is the screen itself, so rect already holds screen coordinates for
    // a top-level window.
    if (w->parent == S().desktop) origin = POINT{0, 0};
    origin.x += w->rect.left;
    origin.y += w->rect.top;
    for (HWND h : lvShownPopups(hwnd)) {
        Window* p = Find(h);
        cairo_save(cr);
        // Popup rectangles are screen coordinates: a popup at (310, 240) over a window at (300,
        // 200) is drawn at (10, 40).
        cairo_translate(cr, p->rect.left - origin.x, p->rect.top - origin.y);
        cairo_rectangle(cr, 0, 0, p->rect.right - p->rect.left, p->rect.bottom - p->rect.top);
        cairo_clip(cr);
        DrawTree(p, cr);
        cairo_restore(cr);
    }
}

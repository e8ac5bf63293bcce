// Lines and shapes: pens and brushes applied with GDI's pixel rules (the last
// pixel of a line and the right and bottom edges of filled shapes excluded,
// no antialiasing on pixel devices) and the binary raster operations.

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/win/draw_library.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/sysmetrics.h"

namespace lv::gdi {

using PathFn = std::function<void(cairo_t*)>;

// Takes red from the low byte of the COLORREF and scales each channel from 0..255 to cairo's 0..1.
// The high byte is ignored and the source is opaque.
void setColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

namespace {

// Reverses the channel order for cairo's 32-bit pixels: a COLORREF keeps red in the low byte,
// ARGB32 keeps blue there. RGB(1, 2, 3), which is 0x00030201, becomes 0xFF010203.
uint32_t argbOf(COLORREF c) {
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// Tells whether cell (x, y) of an 8 by 8 tile belongs to the hatch line; both coordinates must be
// in 0..7. With y growing downwards, x == y runs from top left to bottom right and x + y == 7 the
// other way. An unknown hatch sets no cell.
bool hatchBit(int hatch, int x, int y) {
    switch (hatch) {
    case HS_HORIZONTAL: return y == 7;
    case HS_VERTICAL: return x == 7;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 7 || y == 7;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
    }
}

}  // namespace

// Builds a cairo source for a brush from the DC's present colours, background mode and brush
// origin, so the result goes stale once any of these changes. The caller owns the pattern and must
// destroy it. Null comes back for a missing or null brush and for one that gives no tile.
cairo_pattern_t* brushPattern(DcObj* dc, BrushObj* b) {
    if (!b || b->style == BS_NULL) return nullptr;
    if (b->style == BS_SOLID) {
        COLORREF c = brushColorOf(dc, b);
        return cairo_pattern_create_rgb(GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
    }
    cairo_surface_t* img = nullptr;
    if (b->style == BS_HATCHED) {
        img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
        unsigned char* d = cairo_image_surface_get_data(img);
        int stride = cairo_image_surface_get_stride(img);
        uint32_t fg = argbOf(b->color);
        // Zero is a fully transparent pixel, so with a transparent background mode the cells
        // between the hatch lines leave the destination as it is.
        uint32_t bg = dc->st.bkMode == OPAQUE ? argbOf(dc->st.bkColor) : 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                reinterpret_cast<uint32_t*>(d + y * stride)[x] = hatchBit(b->hatch, x, y) ? fg : bg;
        // The tile was written behind cairo's back through its data pointer; cairo must be told
        // before it reads the surface again.
        cairo_surface_mark_dirty(img);
    } else if (b->pattern && b->pattern->surface) {
        BitmapObj* bm = b->pattern.get();
        // The bitmap is copied rather than used directly because its pixels are changed on the
        // way: mono ones are recoloured for this DC, and colour ones get an alpha of 255, whatever
        // their top byte held.
        img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bm->width, bm->height);
        // Completes pending cairo drawing on the bitmap so that the bytes read below are current.
        cairo_surface_flush(bm->surface);
        unsigned char* s = cairo_image_surface_get_data(bm->surface);
        int ss = cairo_image_surface_get_stride(bm->surface);
        unsigned char* d = cairo_image_surface_get_data(img);
        int ds = cairo_image_surface_get_stride(img);
        // Monochrome patterns take the DC's colours: 0 the text colour, 1 the background.
        uint32_t fg = argbOf(dc->st.textColor), bg = argbOf(dc->st.bkColor);
        for (int y = 0; y < bm->height; ++y) {
            auto* in = reinterpret_cast<uint32_t*>(s + size_t(y) * ss);
            auto* out = reinterpret_cast<uint32_t*>(d + size_t(y) * ds);
            for (int x = 0; x < bm->width; ++x)
                out[x] = bm->mono ? ((in[x] & 0xFFFFFF) ? bg : fg) : (in[x] | 0xFF000000u);
        }
        cairo_surface_mark_dirty(img);
    }
    if (!img) return nullptr;
    cairo_pattern_t* p = cairo_pattern_create_for_surface(img);
    // The pattern holds its own reference to the surface, so this drops the local one and the tile
    // lives as long as the pattern.
    cairo_surface_destroy(img);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    // Nearest sampling keeps the tile's pixels exact instead of blending neighbours.
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    cairo_matrix_t m;
    // A pattern matrix maps from user space to the tile, hence the negative sign: with a brush
    // origin of (3, 0), x = 3 reads tile column 0 and x = 11 reads column 0 of the next 8-pixel
    // repeat.
    cairo_matrix_init_translate(&m, -dc->st.brushOrg.x, -dc->st.brushOrg.y);
    cairo_pattern_set_matrix(p, &m);
    return p;
}

namespace {

// How a path is painted.
struct Paint {
    // False fills the path by the rule below; true strokes it with the width, cap and join.
    bool stroke = false;
    double width = 1;
    cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
    cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
    cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING;
};

// Paints a device-space path with a source (pattern, or a colour when null).
// Binary raster operations other than copy go through a mask.
void paintPath(DcObj* dc, const PathFn& path, const Paint& how, cairo_pattern_t* pattern,
               COLORREF color, int rop2) {
    if (rop2 == R2_NOP) return;
    cairo_t* cr = beginDraw(dc);
    if (!cr) return;
    Pixels px;
    // Copying needs no destination pixels, so it takes the plain cairo route further down. Other
    // operations combine with what is already there and need pixel access; vector DCs and DCs
    // without pixels fall through to the plain route too.
    if (rop2 != R2_COPYPEN && !dc->vector && beginPixels(dc, px)) {
        // The mask covers the clip box only, in surface coordinates.
        Region clip = effectiveClip(dc);
        RECT box = clip.box();
        if (clip.empty()) return;
        int mx = box.left + dc->origin.x;
        // On a flipped surface rows count from the bottom, so the box's bottom edge gives the
        // mask's first row. With a height of 100, no origin offset and a box from 10 to 30, the
        // mask starts at surface row 70 and covers rows 70 to 89.
        int my = dc->flipped ? px.height - (box.bottom + dc->origin.y) : box.top + dc->origin.y;
        cairo_surface_t* mask =
            cairo_image_surface_create(CAIRO_FORMAT_A8, box.right - box.left, box.bottom - box.top);
        cairo_t* m = cairo_create(mask);
        cairo_matrix_t mt, shift;
        cairo_get_matrix(cr, &mt);
        cairo_matrix_init_translate(&shift, -mx, -my);
        // cairo applies the first matrix first: the DC's own transform takes the path to surface
        // coordinates, then the shift moves the mask's corner to (0, 0). With mx = 20, surface
        // column 25 lands in mask column 5.
        cairo_matrix_multiply(&mt, &mt, &shift);
        cairo_set_matrix(m, &mt);
        // These rectangles go through the same matrix as the path, so they are given in device
        // coordinates. Clipping to each of them matters because the mask itself spans their whole
        // bounding box.
        for (const RECT& r : clip.rects)
            cairo_rectangle(m, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_clip(m);
        // Each mask pixel has to be fully in or fully out, since a raster operation has no meaning
        // for partial coverage.
        cairo_set_antialias(m, CAIRO_ANTIALIAS_NONE);
        path(m);
        cairo_set_source_rgba(m, 0, 0, 0, 1);
        if (how.stroke) {
            cairo_set_line_width(m, how.width);
            cairo_set_line_cap(m, how.cap);
            cairo_set_line_join(m, how.join);
            cairo_stroke(m);
        } else {
            cairo_set_fill_rule(m, how.rule);
            cairo_fill(m);
        }
        cairo_destroy(m);
        rop2Mask(dc, mask, mx, my, color, rop2);
        cairo_surface_destroy(mask);
        return;
    }
    if (pattern) cairo_set_source(cr, pattern);
    else setColor(cr, rop2 == R2_BLACK ? 0 : rop2 == R2_WHITE ? 0xFFFFFF : color);
    path(cr);
    if (how.stroke) {
        cairo_set_line_width(cr, how.width);
        cairo_set_line_cap(cr, how.cap);
        cairo_set_line_join(cr, how.join);
        cairo_stroke(cr);
    } else {
        cairo_set_fill_rule(cr, how.rule);
        cairo_fill(cr);
    }
}

// A pen resolved for one drawing call.
struct Pen {
    // A default Pen draws nothing; resolvePen clears this once it has found a pen that is not
    // PS_NULL.
    bool none = true;
    bool cosmetic = true;  // one device pixel, drawn pixel by pixel
    int style = PS_SOLID;
    double width = 1;
    COLORREF color = 0;
    cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
    cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
    bool insideFrame = false;
};

// Reads the selected pen once and turns it into device units and cairo settings. Callers test none
// before they use the other fields, which keep their defaults when there is no pen.
Pen resolvePen(DcObj* dc) {
    Pen p;
    PenObj* po = penOf(dc);
    if (!po || po->styleBase() == PS_NULL) return p;
    p.none = false;
    p.style = po->styleBase();
    p.color = penColorOf(dc, po);
    // Width 0 means one pixel under any mapping. Other widths are scaled and held to at least 1,
    // so a pen does not vanish when the mapping shrinks it.
    int w = po->width == 0 ? 1 : std::max(1, deviceLen(dc, po->width, false));
    p.width = w;
    // Decided by the scaled width, not by the pen's type: a wide pen that the mapping reduces to
    // one pixel is walked like a thin one and can show dashes.
    p.cosmetic = w == 1;
    p.insideFrame = p.style == PS_INSIDEFRAME;
    switch (po->style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE: p.cap = CAIRO_LINE_CAP_SQUARE; break;
    case PS_ENDCAP_FLAT: p.cap = CAIRO_LINE_CAP_BUTT; break;
    // Round caps, and round joins in the switch below, are the defaults already set in Pen.
    default: break;
    }
    switch (po->style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: p.join = CAIRO_LINE_JOIN_BEVEL; break;
    case PS_JOIN_MITER: p.join = CAIRO_LINE_JOIN_MITER; break;
    default: break;
    }
    return p;
}

// Dash pattern of a styled cosmetic pen in pixels, on/off alternately.
std::vector<int> dashOf(int style) {
    // Each list has an even number of entries, which lets PixelRuns treat even indexes as dashes
    // and odd ones as gaps even after wrapping. An empty list stands for a solid line.
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE: return {1, 1};
    default: return {};
    }
}

// Pixels of one-pixel lines, as horizontal runs, split into the pen's dashes
// and gaps.
struct PixelRuns {
    // Rectangles are half open. Dashes go to one list and gaps to the other, as the caller may
    // paint them in different colours or leave the gaps out.
    std::vector<RECT> on, off;
    std::vector<int> dash;
    // Position within the current dash entry and the entry's index. They carry over from one line
    // call to the next, so the pattern runs on round the corners of a polyline.
    int dashPos = 0, dashIndex = 0;

    void pixel(int x, int y) {
        bool isOn = true;
        if (!dash.empty()) {
            // The state is taken before the counter moves. With {3, 3}, pixels 0 to 2 are on, 3 to
            // 5 are off, and pixel 6 is on again.
            isOn = (dashIndex % 2) == 0;
            if (++dashPos >= dash[size_t(dashIndex)]) {
                dashPos = 0;
                dashIndex = (dashIndex + 1) % int(dash.size());
            }
        }
        std::vector<RECT>& v = isOn ? on : off;
        if (!v.empty()) {
            // Growth is tried on the newest rectangle alone. Runs going right or down merge into
            // one rectangle; a line walked leftwards or upwards keeps one rectangle per pixel,
            // which covers the same pixels at a higher cost.
            RECT& b = v.back();
            if (b.top == y && b.bottom == y + 1 && b.right == x) {  // along a row
                b.right = x + 1;
                return;
            }
            // Requires a rectangle one pixel wide, so a run that has already grown along a row
            // cannot be stretched downwards over pixels the line does not touch.
            if (b.left == x && b.right == x + 1 && b.bottom == y) {  // down a column
                b.bottom = y + 1;
                return;
            }
        }
        v.push_back({x, y, x + 1, y + 1});
    }

    // Bresenham from a to b, b itself excluded.
    void line(POINT a, POINT b) {
        // Steps along the longer axis and moves sideways when the error drops below zero. From (0,
        // 0) to (4, 2) the error starts at 2 and the pixels are (0,0), (1,0), (2,1), (3,1). Equal
        // end points give no pixel.
        int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
        int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        int x = a.x, y = a.y;
        if (dx >= dy) {
            int err = dx / 2;
            for (int i = 0; i < dx; ++i) {
                pixel(x, y);
                x += sx;
                err -= dy;
                if (err < 0) {
                    y += sy;
                    err += dx;
                }
            }
        } else {
            int err = dy / 2;
            for (int i = 0; i < dy; ++i) {
                pixel(x, y);
                y += sy;
                err -= dx;
                if (err < 0) {
                    x += sx;
                    err += dy;
                }
            }
        }
    }
};

PathFn rectsPath(std::vector<RECT> rects) {
    // The closure owns its rectangles, so it stays valid after the caller's list is gone.
    return [rects = std::move(rects)](cairo_t* cr) {
        for (const RECT& r : rects) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
}

// Longest distance per axis, 32768 pixels, that strokePoly still walks one pixel at a time.
constexpr long long kMaxWalk = 1 << 15;

// Sets the pixels of device rectangles directly (one-pixel lines on image
// surfaces), through the clip and the binary raster operation. False when the
// DC has no pixels to set.
bool setPixels(DcObj* dc, const std::vector<RECT>& rects, COLORREF color, int rop2) {
    Pixels px;
    // A false result tells strokePoly to paint the same runs through cairo instead. True means the
    // request is dealt with, even if nothing had to be drawn.
    if (dc->vector || !beginPixels(dc, px)) return false;
    if (rop2 == R2_NOP || rects.empty()) return true;
    // Colour in the pixel's own order, 0x00RRGGBB, with no alpha, because rop2Pixel works on the
    // 24 colour bits.
    uint32_t pen = (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8) | GetBValue(color);
    Region clip = effectiveClip(dc);
    RECT cb = clip.box();
    for (const RECT& r : rects) {
        // Cheap rejection against the clip's bounding box before the rectangle is compared with
        // each clip rectangle.
        if (r.right <= cb.left || r.left >= cb.right || r.bottom <= cb.top || r.top >= cb.bottom) continue;
        // Relies on clip rectangles that do not overlap: a pixel in two of them would be combined
        // twice, which cancels out under R2_XORPEN.
        for (const RECT& c : clip.rects) {
            int x0 = std::max(r.left, c.left), x1 = std::min(r.right, c.right);
            int y0 = std::max(r.top, c.top), y1 = std::min(r.bottom, c.bottom);
            for (int y = y0; y < y1; ++y) {
                int sy = y + dc->origin.y;
                // The clip is in device coordinates; after the origin is added, the position is
                // checked against the surface itself before memory is touched.
                if (sy < 0 || sy >= px.height) continue;
                uint32_t* row = px.row(sy);
                for (int x = x0; x < x1; ++x) {
                    int sx = x + dc->origin.x;
                    if (sx < 0 || sx >= px.width) continue;
                    // The operation is kept to the colour bits and alpha is set to 255, as an
                    // inverting operation would otherwise leave stray bits in the top byte.
                    row[sx] = 0xFF000000u | (rop2Pixel(rop2, pen, row[sx] & 0xFFFFFF) & 0xFFFFFF);
                }
            }
        }
    }
    endPixels(dc);
    return true;
}

// Strokes a device polyline (closed or open) with the DC's pen.
void strokePoly(DcObj* dc, const std::vector<POINT>& pts, bool closed, const Pen& pen) {
    // A line needs two points. The later code uses pts[0] and pts.back() without checking again.
    if (pen.none || pts.size() < 2) return;
    // Very long segments (far outside any surface) are stroked by cairo
    // rather than walked pixel by pixel.
    bool walkable = true;
    // A closed figure has one segment more than an open one. With four points, i reaches 3 and the
    // modulo pairs the last point with the first.
    for (size_t i = 0; i + 1 < pts.size() + (closed ? 1 : 0); ++i) {
        const POINT& a = pts[i];
        const POINT& b = pts[(i + 1) % pts.size()];
        // Widened before subtracting, because the difference of two extreme 32-bit coordinates
        // would overflow.
        if (std::llabs((long long)b.x - a.x) > kMaxWalk || std::llabs((long long)b.y - a.y) > kMaxWalk)
            walkable = false;
    }
    if (pen.cosmetic && !dc->vector && walkable) {
        PixelRuns runs;
        runs.dash = dashOf(pen.style);
        for (size_t i = 0; i + 1 < pts.size(); ++i) runs.line(pts[i], pts[i + 1]);
        if (closed) runs.line(pts.back(), pts.front());
        // The gaps of a styled pen are painted in the background colour when the background mode
        // is opaque; otherwise they stay untouched.
        bool gaps = !runs.off.empty() && dc->st.bkMode == OPAQUE;
        if (setPixels(dc, runs.on, pen.color, dc->st.rop2)) {
            if (gaps) setPixels(dc, runs.off, dc->st.bkColor, dc->st.rop2);
            return;
        }
        // Left at its defaults, this fills: the runs are already rectangles of whole pixels, so
        // there is nothing to stroke.
        Paint fill;
        if (gaps) paintPath(dc, rectsPath(runs.off), fill, nullptr, dc->st.bkColor, dc->st.rop2);
        if (!runs.on.empty()) paintPath(dc, rectsPath(runs.on), fill, nullptr, pen.color, dc->st.rop2);
        return;
    }
    Paint how;
    how.stroke = true;
    how.width = pen.width;
    how.cap = pen.cap;
    how.join = pen.join;
    // Half a pixel is added to run the line through pixel centres; on whole coordinates a
    // one-pixel stroke would straddle two rows or columns.
    PathFn path = [pts, closed](cairo_t* cr) {
        cairo_move_to(cr, pts[0].x + 0.5, pts[0].y + 0.5);
        for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
        if (closed) cairo_close_path(cr);
    };
    // A one-pixel pen gets here on a vector DC or with a segment too long to walk, and then cairo
    // does the dashing. Wider pens skip this and are stroked solid whatever their style.
    if (pen.cosmetic) {
        std::vector<int> d = dashOf(pen.style);
        if (!d.empty()) {
            cairo_t* cr = beginDraw(dc);
            if (!cr) return;
            std::vector<double> dd(d.begin(), d.end());
            setColor(cr, pen.color);
            path(cr);
            cairo_set_line_width(cr, 1);
            cairo_set_dash(cr, dd.data(), int(dd.size()), 0);
            cairo_stroke(cr);
            return;
        }
    }
    paintPath(dc, path, how, nullptr, pen.color, dc->st.rop2);
}

std::vector<POINT> toDevicePts(DcObj* dc, const POINT* pts, int n) {
    // A negative count is treated as zero, since converting it to size_t would ask for a huge
    // vector.
    std::vector<POINT> out(size_t(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) out[size_t(i)] = toDevice(dc, pts[i].x, pts[i].y);
    return out;
}

RECT deviceBox(DcObj* dc, int l, int t, int r, int b) {
    POINT a = toDevice(dc, l, t), c = toDevice(dc, r, b);
    // Sorting the corners makes the order of the arguments irrelevant and also covers mappings
    // that flip an axis: with a one-to-one mapping, (10, 20, 0, 5) gives {0, 5, 10, 20}.
    return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// Fills a path with the DC's selected brush under the current raster operation; a null brush
// leaves the interior alone. The brush colour goes along for the cases where paintPath does not
// use the pattern.
void fillWithBrush(DcObj* dc, const PathFn& path, cairo_fill_rule_t rule) {
    BrushObj* b = brushOf(dc);
    if (!b || b->style == BS_NULL) return;
    cairo_pattern_t* pat = brushPattern(dc, b);
    Paint how;
    how.rule = rule;
    paintPath(dc, path, how, pat, brushColorOf(dc, b), dc->st.rop2);
    // Any cairo context that took the pattern as its source holds its own reference, so the local
    // one can go.
    if (pat) cairo_pattern_destroy(pat);
}

enum class Shape { Ellipse, RoundRect, Arc, Pie, Chord };

// Adds the outline of a shape with the box [x0, x1] x [y0, y1] (pixel-centre
// coordinates) to the path.
void shapePath(cairo_t* cr, Shape kind, double x0, double y0, double x1, double y1, double rw,
               double rh, double a0, double a1, bool ccw) {
    double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
    // A box with no width or height cannot be scaled, as the matrix would not be invertible, so a
    // flat rectangle stands in for the curve.
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0));
        return;
    }
    cairo_save(cr);
    if (kind == Shape::RoundRect) {
        // The corner ellipse comes as a full width and height, so it is halved, then held to half
        // the box. In a box 20 wide, a corner width of 60 gives min(30, 10) = 10, and the top and
        // bottom become pure curve.
        rw = std::min(rw / 2, rx);
        rh = std::min(rh / 2, ry);
        if (rw <= 0 || rh <= 0) {
            cairo_restore(cr);
            cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
            return;
        }
        cairo_new_sub_path(cr);
        // Adds a quarter of a scaled unit circle. The inner save and restore keep one corner's
        // scale from affecting the next, and cairo_arc joins each corner to the previous one with
        // a straight side.
        auto corner = [&](double ccx, double ccy, double from) {
            cairo_save(cr);
            cairo_translate(cr, ccx, ccy);
            cairo_scale(cr, rw, rh);
            cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
            cairo_restore(cr);
        };
        // Top right, bottom right, bottom left, top left: clockwise on screen, because angles grow
        // clockwise when y points down. Another order would make the connecting sides cross.
        corner(x1 - rw, y0 + rh, -M_PI / 2);
        corner(x1 - rw, y1 - rh, 0);
        corner(x0 + rw, y1 - rh, M_PI / 2);
        corner(x0 + rw, y0 + rh, M_PI);
        cairo_close_path(cr);
        cairo_restore(cr);
        return;
    }
    cairo_translate(cr, cx, cy);
    // Path points are stored already transformed, so the ellipse keeps its shape after the restore
    // below, while the caller's stroke sees the unscaled matrix and an even pen width.
    cairo_scale(cr, rx, ry);
    if (kind == Shape::Ellipse) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_close_path(cr);
    } else {
        // Starting at the centre makes the arc begin with a radius, and closing the path adds the
        // other. The other kinds start a fresh subpath so that no line leads in from an earlier
        // point.
        if (kind == Shape::Pie) cairo_move_to(cr, 0, 0);
        else cairo_new_sub_path(cr);
        // Moves the end angle to the proper side of the start. From 0 to -pi/2, counterclockwise
        // sweeps the upper right quarter, while clockwise ends at 3pi/2 and sweeps the other
        // three. Equal angles give the full ellipse.
        if (ccw) cairo_arc_negative(cr, 0, 0, 1, a0, a1 >= a0 ? a1 - 2 * M_PI : a1);
        else cairo_arc(cr, 0, 0, 1, a0, a1 <= a0 ? a1 + 2 * M_PI : a1);
        if (kind != Shape::Arc) cairo_close_path(cr);
    }
    cairo_restore(cr);
}

// Shared body of the curved shapes: record, fill unless it is an Arc, then outline. Callers pass
// zeros for what their kind does not use; shapePath ignores the angles for ellipses and round
// rectangles.
BOOL drawShape(HDC hdc, Shape kind, int l, int t, int r, int b, int rw, int rh, int xs, int ys,
               int xe, int ye, const char* name) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return FALSE;
    RECT box = deviceBox(dc, l, t, r, b);
    POINT s = toDevice(dc, xs, ys), e = toDevice(dc, xe, ye);
    int drw = deviceLen(dc, rw, false), drh = deviceLen(dc, rh, true);
    record(dc, name, {int(box.left), int(box.top), int(box.right), int(box.bottom), drw, drh,
                      int(s.x), int(s.y), int(e.x), int(e.y)});
    // Comes after recording, so an empty shape still appears in the log. It also guarantees that
    // rx and ry are not zero when the angles are computed.
    if (box.right - box.left < 1 || box.bottom - box.top < 1) return TRUE;
    Pen pen = resolvePen(dc);
    double inset = 0.5;
    // Moves the centre line in by half the pen so the stroke's outer edge meets the box: a width
    // of 4 on 0..10 draws through 2 and 8 and covers 0 to 10.
    if (!pen.none && pen.insideFrame && pen.width > 1) inset = pen.width / 2.0;
    // The outline runs through pixel centres; without a pen the fill leaves out
    // the right and bottom edges.
    double x0 = box.left + inset, y0 = box.top + inset, x1 = box.right - inset, y1 = box.bottom - inset;
    double fx0 = x0, fy0 = y0, fx1 = x1, fy1 = y1;
    if (pen.none) {
        fx0 = box.left;
        fy0 = box.top;
        fx1 = box.right - 1;
        fy1 = box.bottom - 1;
    }
    double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
    // Dividing by the radii turns the point's direction into an angle on the unit circle that
    // shapePath later stretches. In a 200 by 100 box, the bottom right corner gives atan2(1, 1) =
    // pi/4; the raw offsets would give about 0.46 and miss the line through that point.
    double a0 = std::atan2((s.y - cy) / ry, (s.x - cx) / rx);
    double a1 = std::atan2((e.y - cy) / ry, (e.x - cx) / rx);
    bool ccw = dc->st.arcDir == AD_COUNTERCLOCKWISE;
    if (kind != Shape::Arc) {
        // The fill is drawn half a pixel further in than the outline's centre line, so a box of
        // 0..10 is filled from 1 to 9.
        if (kind == Shape::RoundRect && pen.cosmetic && !pen.none) {
            // Fill inside the outline pixels.
            fillWithBrush(dc, [=](cairo_t* cr) {
                shapePath(cr, kind, x0 + 0.5, y0 + 0.5, x1 - 0.5, y1 - 0.5, drw, drh, a0, a1, ccw);
            }, CAIRO_FILL_RULE_WINDING);
        } else {
            fillWithBrush(dc, [=](cairo_t* cr) {
                shapePath(cr, kind, fx0, fy0, fx1, fy1, drw, drh, a0, a1, ccw);
            }, CAIRO_FILL_RULE_WINDING);
        }
    }
    if (pen.none) return TRUE;
    Paint how;
    how.stroke = true;
    how.width = pen.width;
    how.cap = pen.cap;
    how.join = pen.join;
    paintPath(dc, [=](cairo_t* cr) { shapePath(cr, kind, x0, y0, x1, y1, drw, drh, a0, a1, ccw); },
              how, nullptr, pen.color, dc->st.rop2);
    return TRUE;
}

// Recognises the Win32 convention of passing a system colour index plus one in place of a brush
// handle: the value 6 means colour 5, COLOR_WINDOW. Zero is not such a value and is left to the
// handle lookup.
COLORREF sysColorBrush(HBRUSH h, bool* isSys) {
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    *isSys = v >= 1 && v <= 31;
    return *isSys ? COLORREF(GetSysColor(int(v - 1))) : 0;
}

// FillRect and relatives: the brush over device rectangles, right and bottom exclusive.
BOOL fillDeviceRects(DcObj* dc, const std::vector<RECT>& rects, HBRUSH hb) {
    bool isSys = false;
    COLORREF sys = sysColorBrush(hb, &isSys);
    BrushObj* b = isSys ? nullptr : lookupAs<BrushObj>(hb, OBJ_BRUSH);
    if (!isSys && !b) return FALSE;
    cairo_t* cr = beginDraw(dc);
    if (!cr) return TRUE;
    cairo_pattern_t* pat = b ? brushPattern(dc, b) : nullptr;
    if (b && !pat) return TRUE;  // null brush
    if (pat) cairo_set_source(cr, pat);
    else setColor(cr, sys);
    // All rectangles join one path and are filled in a single call.
    for (const RECT& r : rects) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
    if (pat) cairo_pattern_destroy(pat);
    return TRUE;
}

}  // namespace

void recordBrush(DcObj* dc, HBRUSH hb, const char* name, std::initializer_list<int> args) {
    // Without recording there may be no entry for ops.back() to refer to further down.
    if (!dc->recording) return;
    // Record with the given brush as the DC's brush.
    std::lock_guard<std::recursive_mutex> selecting(selectionLock());
    // The swap is temporary, and the lock is held until the old brush is back, so code that takes
    // the same lock does not see the borrowed one.
    HBRUSH old = dc->st.brush;
    bool isSys = false;
    COLORREF sys = sysColorBrush(hb, &isSys);
    if (!isSys) dc->st.brush = hb;
    record(dc, name, args);
    // A system colour value is no real brush object, so it is not selected; the entry just
    // recorded is overwritten to show a solid brush of that colour.
    if (isSys) {
        dc->ops.back().brushStyle = BS_SOLID;
        dc->ops.back().brushColor = sys;
    }
    dc->st.brush = old;
}

}  // namespace lv::gdi

using namespace lv::gdi;

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->st.cur;
    // Kept in logical coordinates and converted when a line is drawn, so a change of mapping
    // between the two calls also moves the line's start.
    dc->st.cur = {x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* out) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !out) return FALSE;
    *out = dc->st.cur;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return FALSE;
    POINT a = toDevice(dc, dc->st.cur.x, dc->st.cur.y), b = toDevice(dc, x, y);
    record(dc, "LineTo", {int(a.x), int(a.y), int(b.x), int(b.y)});
    // The end pixel is left to the next line: from (0,0) to (5,0) sets columns 0 to 4, and a
    // following LineTo begins at (5,0). The shared pixel is thus drawn once, which matters for
    // XOR.
    strokePoly(dc, {a, b}, false, resolvePen(dc));
    dc->st.cur = {x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !pts || count < 2) return FALSE;
    std::vector<POINT> d = toDevicePts(dc, pts, count);
    if (dc->recording) {
        std::vector<int> args;
        for (const POINT& p : d) {
            args.push_back(p.x);
            args.push_back(p.y);
        }
        record(dc, "Polyline", {});
        // The number of points is known only at run time, so the entry is made with an empty list
        // and filled in afterwards. This must stay inside the recording test, as ops.back() has to
        // be that new entry.
        dc->ops.back().args = args;
    }
    strokePoly(dc, d, false, resolvePen(dc));
    return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !pts || count == 0 || count > 0x7FFFFFFF) return FALSE;
    // The current position becomes the first point, so a single given point is enough for a line.
    std::vector<POINT> all{dc->st.cur};
    all.insert(all.end(), pts, pts + count);
    if (!Polyline(hdc, all.data(), int(all.size()))) return FALSE;
    // Reached after a successful Polyline, which itself leaves the current position alone.
    dc->st.cur = pts[count - 1];
    return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD polys) {
    if (!lookupDc(hdc) || !pts || !counts) return FALSE;
    size_t at = 0;
    for (DWORD i = 0; i < polys; ++i) {
        // Counts are checked one polyline at a time, so those before a bad count have already been
        // drawn when FALSE is returned.
        if (counts[i] < 2 || counts[i] > 0x7FFFFFFF) return FALSE;
        Polyline(hdc, pts + at, int(counts[i]));
        at += counts[i];
    }
    return TRUE;
}

BOOL PolyPolygon(HDC hdc, const POINT* pts, const int* counts, int polys) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !pts || !counts || polys <= 0) return FALSE;
    std::vector<std::vector<POINT>> rings;
    size_t at = 0;
    std::vector<int> args;
    for (int i = 0; i < polys; ++i) {
        // All counts are checked in this loop before any painting, so a bad one leaves the DC
        // untouched.
        if (counts[i] < 2) return FALSE;
        rings.push_back(toDevicePts(dc, pts + at, counts[i]));
        at += size_t(counts[i]);
        for (const POINT& p : rings.back()) {
            args.push_back(p.x);
            args.push_back(p.y);
        }
    }
    if (dc->recording) {
        // A polygon records its points; several record their number and
        // each one's count of points first.
        if (polys > 1) {
            std::vector<int> head{polys};
            head.insert(head.end(), counts, counts + polys);
            // Two polygons of 3 and 4 points record 2, 3, 4 and then 14 coordinates.
            args.insert(args.begin(), head.begin(), head.end());
        }
        record(dc, polys == 1 ? "Polygon" : "PolyPolygon", {});
        dc->ops.back().args = args;
    }
    Pen pen = resolvePen(dc);
    cairo_fill_rule_t rule = dc->st.polyFill == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
    // Fill the pixels whose centres lie inside the polygon through the
    // vertices' pixel centres (the outline covers the edges).
    fillWithBrush(dc, [&rings](cairo_t* cr) {
        for (const auto& ring : rings) {
            cairo_move_to(cr, ring[0].x + 0.5, ring[0].y + 0.5);
            for (size_t i = 1; i < ring.size(); ++i) cairo_line_to(cr, ring[i].x + 0.5, ring[i].y + 0.5);
            cairo_close_path(cr);
        }
    }, rule);
    // Each ring is stroked by its own call, so a dash pattern starts afresh on every polygon.
    for (const auto& ring : rings) strokePoly(dc, ring, true, pen);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
    if (count < 2) return FALSE;
    return PolyPolygon(hdc, pts, &count, 1);
}

BOOL PolyBezier(HDC hdc, const POINT* pts, DWORD count) {
    DcObj* dc = lookupDc(hdc);
    // One start point plus three points per curve, so 4, 7, 10 and so on are accepted.
    if (!dc || !pts || count < 4 || (count - 1) % 3 != 0 || count > 0x7FFFFFF) return FALSE;
    std::vector<POINT> d = toDevicePts(dc, pts, int(count));
    record(dc, "PolyBezier", {int(d[0].x), int(d[0].y), int(d.back().x), int(d.back().y)});
    Pen pen = resolvePen(dc);
    if (pen.none) return TRUE;
    Paint how;
    how.stroke = true;
    how.width = pen.width;
    paintPath(dc, [&d](cairo_t* cr) {
        cairo_move_to(cr, d[0].x + 0.5, d[0].y + 0.5);
        // Each step takes two control points and an end point, which is also the next curve's
        // start. With 7 points, i takes the values 1 and 4.
        for (size_t i = 1; i + 2 < d.size(); i += 3)
            cairo_curve_to(cr, d[i].x + 0.5, d[i].y + 0.5, d[i + 1].x + 0.5, d[i + 1].y + 0.5,
                           d[i + 2].x + 0.5, d[i + 2].y + 0.5);
    }, how, nullptr, pen.color, dc->st.rop2);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return FALSE;
    RECT box = deviceBox(dc, l, t, r, b);
    record(dc, "Rectangle", {int(box.left), int(box.top), int(box.right), int(box.bottom)});
    if (box.right - box.left < 1 || box.bottom - box.top < 1) return TRUE;
    Pen pen = resolvePen(dc);
    if (pen.none) {
        // With a box of 0..10 and no pen, the fill covers pixels 0 to 8 in each direction.
        fillWithBrush(dc, rectsPath({{box.left, box.top, box.right - 1, box.bottom - 1}}),
                      CAIRO_FILL_RULE_WINDING);
        return TRUE;
    }
    if (pen.cosmetic) {
        // The interior alone: for a box of 0..10 the fill takes pixels 1 to 8 and the outline 0
        // and 9. Keeping them apart matters for operations such as XOR, where painting a pixel
        // twice would undo it.
        fillWithBrush(dc, rectsPath({{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}}),
                      CAIRO_FILL_RULE_WINDING);
        // A closed outline of a box one pixel thick would run along the same pixels there and
        // back, so a single line is drawn. It ends at the exclusive edge, since the last pixel is
        // left out.
        if (box.right - box.left == 1 || box.bottom - box.top == 1) {
            if (box.right - box.left == 1) strokePoly(dc, {{box.left, box.top}, {box.left, box.bottom}}, false, pen);
            else strokePoly(dc, {{box.left, box.top}, {box.right, box.top}}, false, pen);
            return TRUE;
        }
        // Each of the four sides leaves out its end pixel, which the next side starts with, so
        // every corner is set once.
        strokePoly(dc, {{box.left, box.top}, {box.right - 1, box.top}, {box.right - 1, box.bottom - 1},
                        {box.left, box.bottom - 1}}, true, pen);
        return TRUE;
    }
    double inset = pen.insideFrame ? pen.width / 2.0 : 0.5;
    fillWithBrush(dc, rectsPath({{box.left, box.top, box.right - 1, box.bottom - 1}}),
                  CAIRO_FILL_RULE_WINDING);
    Paint how;
    how.stroke = true;
    how.width = pen.width;
    // Mitred joins keep the corners of an inside frame square, whatever join the pen asks for.
    how.join = pen.insideFrame ? CAIRO_LINE_JOIN_MITER : pen.join;
    double x0 = box.left + inset, y0 = box.top + inset, x1 = box.right - inset, y1 = box.bottom - inset;
    paintPath(dc, [=](cairo_t* cr) { cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0); }, how, nullptr,
              pen.color, dc->st.rop2);
    return TRUE;
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
    return drawShape(hdc, Shape::RoundRect, l, t, r, b, w, h, 0, 0, 0, 0, "RoundRect");
}
BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
    return drawShape(hdc, Shape::Ellipse, l, t, r, b, 0, 0, 0, 0, 0, 0, "Ellipse");
}
BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return drawShape(hdc, Shape::Arc, l, t, r, b, 0, 0, xs, ys, xe, ye, "Arc");
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return drawShape(hdc, Shape::Pie, l, t, r, b, 0, 0, xs, ys, xe, ye, "Pie");
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return drawShape(hdc, Shape::Chord, l, t, r, b, 0, 0, xs, ys, xe, ye, "Chord");
}

int FillRect(HDC hdc, const RECT* rc, HBRUSH brush) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !rc) return FALSE;
    RECT box = deviceBox(dc, rc->left, rc->top, rc->right, rc->bottom);
    // deviceBox sorts its corners and would turn an inverted rectangle into a real area, so
    // emptiness is judged on the caller's values. The zero box paints nothing, but the call is
    // still recorded and the brush still checked.
    if (rc->right <= rc->left || rc->bottom <= rc->top) box = {0, 0, 0, 0};
    recordBrush(dc, brush, "FillRect", {int(box.left), int(box.top), int(box.right), int(box.bottom)});
    return fillDeviceRects(dc, {box}, brush);
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !rc) return FALSE;
    RECT b = deviceBox(dc, rc->left, rc->top, rc->right, rc->bottom);
    recordBrush(dc, brush, "FrameRect", {int(b.left), int(b.top), int(b.right), int(b.bottom)});
    if (rc->right <= rc->left || rc->bottom <= rc->top) return TRUE;
    // Four strips, one device pixel thick under any mapping. The side strips skip the top and
    // bottom rows: a box of 0, 0, 10, 5 gives sides covering rows 1 to 3.
    return fillDeviceRects(dc, {{b.left, b.top, b.right, b.top + 1}, {b.left, b.bottom - 1, b.right, b.bottom},
                                {b.left, b.top + 1, b.left + 1, b.bottom - 1},
                                {b.right - 1, b.top + 1, b.right, b.bottom - 1}}, brush);
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
    DcObj* dc = lookupDc(hdc);
    auto* r = lookupAs<RegionObj>(rgn, OBJ_REGION);
    if (!dc || !r) return FALSE;
    RECT box = r->rgn.box();
    recordBrush(dc, brush, "FillRgn", {int(box.left), int(box.top), int(box.right), int(box.bottom)});
    // Region coordinates are logical; map each rectangle.
    std::vector<RECT> rects;
    for (const RECT& rr : r->rgn.rects) rects.push_back(deviceBox(dc, rr.left, rr.top, rr.right, rr.bottom));
    return fillDeviceRects(dc, rects, brush);
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return FALSE;
    // The selected brush takes the same path as an explicit one, including its recording.
    return FillRgn(hdc, rgn, dc->st.brush);
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h) {
    DcObj* dc = lookupDc(hdc);
    auto* r = lookupAs<RegionObj>(rgn, OBJ_REGION);
    if (!dc || !r || w < 0 || h < 0) return FALSE;
    // The frame is the region less the region shrunk by (w, h).
    Region inner = r->rgn;
    // A point stays inside if the points w to its left and right are in the region too; the next
    // loop does the same for h. For a 10 by 10 region with w = 2 and h = 1, columns 2 to 7 and
    // rows 1 to 8 remain. With both zero nothing is removed and the frame is empty.
    for (int dx : {-w, w}) {
        Region s = r->rgn;
        s.offset(dx, 0);
        inner = Region::combine(inner, s, RGN_AND);
    }
    for (int dy : {-h, h}) {
        Region s = r->rgn;
        s.offset(0, dy);
        inner = Region::combine(inner, s, RGN_AND);
    }
    Region frame = Region::combine(r->rgn, inner, RGN_DIFF);
    std::vector<RECT> rects;
    // Mapped after the subtraction, so w and h are logical lengths and scale with the DC.
    for (const RECT& rr : frame.rects) rects.push_back(deviceBox(dc, rr.left, rr.top, rr.right, rr.bottom));
    RECT box = r->rgn.box();
    recordBrush(dc, brush, "FrameRgn", {int(box.left), int(box.top), int(box.right), int(box.bottom), w, h});
    return fillDeviceRects(dc, rects, brush);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return CLR_INVALID;
    POINT p = toDevice(dc, x, y);
    record(dc, "SetPixel", {int(p.x), int(p.y), int(color & 0xFFFFFF)});
    // The clip is tested in device coordinates, and a point outside it is reported as a failure
    // rather than silently dropped.
    if (!effectiveClip(dc).contains(p.x, p.y)) return CLR_INVALID;
    cairo_t* cr = beginDraw(dc);
    if (!cr) return color & 0xFFFFFF;
    setColor(cr, color);
    // Paints one device pixel in the plain colour; the DC's raster operation is not consulted
    // here.
    cairo_rectangle(cr, p.x, p.y, 1, 1);
    cairo_fill(cr);
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return CLR_INVALID;
    POINT p = toDevice(dc, x, y);
    if (!effectiveClip(dc).contains(p.x, p.y)) return CLR_INVALID;
    Pixels px;
    if (!beginPixels(dc, px)) return CLR_INVALID;
    int sx = p.x + dc->origin.x, sy = p.y + dc->origin.y;
    // The clip test does not replace this one: the index is formed after adding the origin and
    // must lie within the surface.
    if (sx < 0 || sy < 0 || sx >= px.width || sy >= px.height) return CLR_INVALID;
    uint32_t v = px.row(sy)[sx];
    // Drops the alpha byte and swaps red and blue back into COLORREF order: the pixel 0xFF102030
    // is returned as 0x00302010.
    return RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
}

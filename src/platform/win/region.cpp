// Regions: banded rectangle sets, their combination, and clipping of DCs.
#include <algorithm>
#include <cmath>

#include "platform/win/gdi_internal.h"

namespace lv::gdi {

namespace {

using Spans = std::vector<std::pair<int, int>>;  // sorted, disjoint [x0, x1)

// Walks the bands of a region downwards: spans(y) gives the spans at row y
// for non-decreasing y, in time linear in the region's size overall.
struct BandCursor {
    // Held by reference, so the region must outlive the cursor and stay unchanged while it is
    // walked.
    const Region& r;
    // Index of the first rectangle that may still reach the current row. It only moves forward, so
    // a smaller y after a larger one would miss the rectangles already passed.
    size_t at = 0;
    explicit BandCursor(const Region& reg) : r(reg) {}
    Spans spans(int y) {
        while (at < r.rects.size() && r.rects[at].bottom <= y) ++at;
        Spans s;
        // Stops at the first rectangle starting below y. This relies on the banded order:
        // rectangles of one band lie together, sorted by left edge. The index itself stays put, so
        // further rows of the same band find the same spans.
        for (size_t k = at; k < r.rects.size() && r.rects[k].top <= y; ++k)
            if (y < r.rects[k].bottom) s.push_back({r.rects[k].left, r.rects[k].right});
        return s;
    }
};

// Cuts the axis at every span edge and decides each piece on its own, as membership cannot change
// between two edges. For [0,10) and [5,15) the cuts are 0, 5, 10, 15; RGN_XOR keeps [0,5) and
// [10,15), RGN_OR keeps all three pieces and joins them to [0,15).
Spans combineSpans(const Spans& a, const Spans& b, int mode) {
    std::vector<int> xs;
    xs.reserve(2 * (a.size() + b.size()));
    for (auto& p : a) { xs.push_back(p.first); xs.push_back(p.second); }
    for (auto& p : b) { xs.push_back(p.first); xs.push_back(p.second); }
    std::sort(xs.begin(), xs.end());
    // Without this, shared edges would yield empty pieces [x, x).
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    Spans out;
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        int x = xs[i];
        while (ia < a.size() && a[ia].second <= x) ++ia;
        while (ib < b.size() && b[ib].second <= x) ++ib;
        // Spans ending at or before x were skipped above, so the current one either covers x or
        // starts later.
        bool inA = ia < a.size() && a[ia].first <= x;
        bool inB = ib < b.size() && b[ib].first <= x;
        bool in = false;
        switch (mode) {
        case RGN_AND: in = inA && inB; break;
        case RGN_OR: in = inA || inB; break;
        case RGN_XOR: in = inA != inB; break;
        case RGN_DIFF: in = inA && !inB; break;
        default: in = inA; break;
        }
        if (!in) continue;
        // Joining touching pieces keeps one form per row. RegionBuilder compares spans literally,
        // so a split span would stop equal bands from merging.
        if (!out.empty() && out.back().second == x) out.back().second = xs[i + 1];
        else out.push_back({x, xs[i + 1]});
    }
    return out;
}

// Appends a band of spans to a region under construction, growing the band
// above instead when it has the same spans and touches it.
struct RegionBuilder {
    Region out;
    Spans prev;
    // Index in out.rects where the latest band begins; everything from there to the end belongs to
    // that band.
    size_t prevStart = 0;
    int prevBottom = 0;
    // Bands must arrive from top to bottom. Adding rows 0 to 5 and then 5 to 8 with equal spans
    // gives one set of rectangles from 0 to 8.
    void add(int y0, int y1, const Spans& s) {
        if (s.empty() || y1 <= y0) {
            // An empty band adds nothing, and forgetting prev makes the next band start new
            // rectangles.
            prev.clear();
            return;
        }
        if (!prev.empty() && s == prev && prevBottom == y0) {
            for (size_t k = prevStart; k < out.rects.size(); ++k) out.rects[k].bottom = y1;
        } else {
            prevStart = out.rects.size();
            for (auto& p : s) out.rects.push_back({p.first, y0, p.second, y1});
        }
        prev = s;
        prevBottom = y1;
    }
};

// Sorts spans and merges the overlapping or touching ones.
Spans normalise(Spans s) {
    std::sort(s.begin(), s.end());
    Spans out;
    for (auto& p : s) {
        if (p.second <= p.first) continue;
        // The maximum matters for nested spans: [0,10) followed by [2,5) must still end at 10.
        if (!out.empty() && p.first <= out.back().second) out.back().second = std::max(out.back().second, p.second);
        else out.push_back(p);
    }
    return out;
}

}  // namespace

// Region coordinates are held within 27 bits, so that offsets and sizes
// never overflow.
constexpr int kMaxRegionCoord = 1 << 27;
// Takes 64 bits so callers can add or subtract two ints before the limit is applied. Two clamped
// values differ by at most 1 << 28, which fits an int.
static int clampRgn(long long v) {
    return int(std::max<long long>(-kMaxRegionCoord, std::min<long long>(kMaxRegionCoord, v)));
}

// Accepts corners in either order, so {10,10,0,0} gives [0,10) x [0,10). A rectangle without area,
// or squeezed flat by the clamp, gives the empty region.
Region Region::fromRect(const RECT& rc0) {
    Region r;
    RECT rc{clampRgn(rc0.left), clampRgn(rc0.top), clampRgn(rc0.right), clampRgn(rc0.bottom)};
    RECT n{std::min(rc.left, rc.right), std::min(rc.top, rc.bottom), std::max(rc.left, rc.right),
           std::max(rc.top, rc.bottom)};
    if (n.right > n.left && n.bottom > n.top) r.rects.push_back(n);
    return r;
}

// An empty region yields an all-zero box, so emptiness has to be told from complexity() or the
// list itself.
RECT Region::box() const {
    if (rects.empty()) return {0, 0, 0, 0};
    RECT b = rects[0];
    for (const RECT& r : rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

// Counts stored rectangles, so SIMPLEREGION depends on the builder having merged equal bands.
int Region::complexity() const {
    return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The right and bottom edges are outside: [0,10) holds 9 but not 10.
bool Region::contains(int x, int y) const {
    for (const RECT& r : rects)
        if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) return true;
    return false;
}

// Expects rc with ordered edges, which RectInRegion and deviceRect provide. Rectangles that merely
// share an edge do not intersect.
bool Region::intersects(const RECT& rc) const {
    for (const RECT& r : rects)
        if (r.left < rc.right && rc.left < r.right && r.top < rc.bottom && rc.top < r.bottom)
            return true;
    return false;
}

void Region::offset(int dx, int dy) {
    for (RECT& r : rects) {
        // Each edge is clamped separately. A rectangle from 134217720 to 134217728 moved right by
        // 10 ends with both edges at 134217728 and is dropped below, so the opposite offset does
        // not bring it back.
        r.left = clampRgn((long long)r.left + dx);
        r.right = clampRgn((long long)r.right + dx);
        r.top = clampRgn((long long)r.top + dy);
        r.bottom = clampRgn((long long)r.bottom + dy);
    }
    // Clamping may have squashed rectangles to nothing.
    std::vector<RECT> kept;
    for (const RECT& r : rects)
        if (r.right > r.left && r.bottom > r.top) kept.push_back(r);
    rects.swap(kept);
}

// Splits the plane into strips at every top and bottom of both regions. Within a strip the spans
// are constant, so its first row stands for all of it. Taking [3,7) x [4,6) out of [0,10) x [0,10)
// gives strips 0-4, 4-6 and 6-10, the middle one with two spans: four rectangles in all.
Region Region::combine(const Region& a, const Region& b, int mode) {
    if (mode == RGN_COPY) return a;
    // Fast path for the common case of two rectangles.
    if (mode == RGN_AND && a.rects.size() == 1 && b.rects.size() == 1) {
        const RECT &p = a.rects[0], &q = b.rects[0];
        RECT r{std::max(p.left, q.left), std::max(p.top, q.top), std::min(p.right, q.right),
               std::min(p.bottom, q.bottom)};
        // Must come before fromRect, which reorders edges: [0,5) and [8,10) meet as left 8, right
        // 5, and would come back as [5,8).
        if (r.right <= r.left || r.bottom <= r.top) return {};
        return fromRect(r);
    }
    std::vector<int> ys;
    ys.reserve(2 * (a.rects.size() + b.rects.size()));
    for (const RECT& r : a.rects) { ys.push_back(r.top); ys.push_back(r.bottom); }
    for (const RECT& r : b.rects) { ys.push_back(r.top); ys.push_back(r.bottom); }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // The rows asked for come from the sorted ys, which meets the cursors' need for non-decreasing
    // y.
    BandCursor ca(a), cb(b);
    RegionBuilder out;
    for (size_t i = 0; i + 1 < ys.size(); ++i)
        out.add(ys[i], ys[i + 1], combineSpans(ca.spans(ys[i]), cb.spans(ys[i]), mode));
    // A member of a local is not moved implicitly on return, so without std::move the rectangles
    // would be copied.
    return std::move(out.out);
}

// Takes one span per pixel row, row i being top + i. A span whose end is not past its start leaves
// that row empty, and equal neighbouring rows merge into one rectangle.
Region Region::fromSpans(int top, const std::vector<std::pair<int, int>>& spans) {
    RegionBuilder out;
    for (size_t i = 0; i < spans.size(); ++i) {
        int y = top + int(i);
        out.add(y, y + 1, normalise({spans[i]}));
    }
    return std::move(out.out);
}

// The pixel rows of an ellipse inscribed in [l, r) x [t, b), corners of
// radius (rw/2, rh/2) for a rounded rectangle (rw = r - l gives the ellipse).
// Regions built row by row are limited to this many rows (and widths): more
// is no drawing, only a way to exhaust memory.
constexpr long long kMaxRows = 1 << 16;

static Region roundRegion(int l, int t, int r, int b, int rw, int rh) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    // Checked in 64 bits before w and h are computed, so those subtractions fit an int. An
    // oversized shape becomes the empty region.
    if ((long long)r - l > kMaxRows || (long long)b - t > kMaxRows) return {};
    std::vector<std::pair<int, int>> spans;
    int w = r - l, h = b - t;
    if (w <= 0 || h <= 0) return {};
    // Corner sizes may be negative and are cut to the box. At full box size the straight sides
    // vanish and the shape is an ellipse.
    rw = std::min(std::abs(rw), w);
    rh = std::min(std::abs(rh), h);
    double a = rw / 2.0, c = rh / 2.0;
    for (int y = t; y < b; ++y) {
        // Rows are sampled at the pixel centre. For the ellipse in 0,0,4,4 row 0 has dy 1.5 and dx
        // about 1.32, giving [1,3); row 1 has dy 0.5 and dx about 1.94, giving [0,4). Rows 2 and 3
        // mirror them, so the region holds three rectangles.
        double py = y + 0.5;
        double dy = 0;
        if (py < t + c) dy = t + c - py;
        else if (py > b - c) dy = py - (b - c);
        int x0 = l, x1 = r;
        // Rows between the corners keep the full width. A zero radius does too, which also avoids
        // dividing by zero.
        if (dy > 0 && c > 0 && a > 0) {
            // From the ellipse equation: dx is the half-width at height dy, and the test on f
            // keeps a negative value out of the square root.
            double f = 1 - (dy * dy) / (c * c);
            double dx = f > 0 ? a * std::sqrt(f) : 0;
            x0 = int(std::lround(l + a - dx));
            x1 = int(std::lround(r - a + dx));
        }
        spans.push_back({x0, x1});
    }
    return Region::fromSpans(t, spans);
}

// Scanline fill: for each row, finds where the edges cross its centre line, sorts the crossings
// and fills between them by the fill rule. Fewer than three points, or too many rows, give the
// empty region.
static Region polygonRegion(const POINT* pts, int n, int fillMode) {
    if (n < 3) return {};
    int top = pts[0].y, bottom = pts[0].y;
    for (int i = 1; i < n; ++i) {
        top = std::min(top, int(pts[i].y));
        bottom = std::max(bottom, int(pts[i].y));
    }
    if ((long long)bottom - top > kMaxRows) return {};
    RegionBuilder out;
    for (int y = top; y < bottom; ++y) {
        double py = y + 0.5;
        std::vector<std::pair<double, int>> xs;  // crossing x and winding direction
        for (int i = 0; i < n; ++i) {
            // The modulo closes the polygon from the last point back to the first.
            POINT p = pts[i], q = pts[(i + 1) % n];
            // A level edge never crosses a row centre, and would make the division below one by
            // zero.
            if (p.y == q.y) continue;
            bool up = p.y > q.y;
            double ylo = std::min(p.y, q.y), yhi = std::max(p.y, q.y);
            // Points have whole coordinates and py ends in .5, so a row never runs through a
            // vertex and no crossing is counted twice.
            if (py < ylo || py >= yhi) continue;
            // Linear interpolation: the edge from (0,0) to (10,4) crosses row 1, centre 1.5, at x
            // = 3.75.
            double x = p.x + (py - p.y) * (double(q.x) - p.x) / (double(q.y) - p.y);
            xs.push_back({x, up ? -1 : 1});
        }
        std::sort(xs.begin(), xs.end());
        Spans row;
        int wind = 0;
        for (size_t k = 0; k + 1 < xs.size(); ++k) {
            wind += xs[k].second;
            // With two nested squares drawn in the same direction, the running sum is 1, 2, 1, so
            // WINDING fills straight through, while the alternate rule takes every other gap and
            // leaves a hole.
            bool in = fillMode == WINDING ? wind != 0 : (k % 2) == 0;
            if (!in) continue;
            // A pixel counts when its centre lies in the half-open interval between crossings. A
            // left crossing at 3.75 starts at pixel 4, as the centre of pixel 3 is at 3.5; a
            // crossing at exactly 3.5 starts at pixel 3.
            int x0 = clampRgn(std::llround(std::ceil(xs[k].first - 0.5))),
                x1 = clampRgn(std::llround(std::ceil(xs[k + 1].first - 0.5)));
            if (x1 > x0) row.push_back({x0, x1});
        }
        // WINDING can produce touching spans in one row; merging them lets equal rows join into a
        // band.
        out.add(y, y + 1, normalise(row));
    }
    return std::move(out.out);
}

// Unlike CreatePolygonRgn this does not check its arguments; a fill mode other than WINDING is
// treated as alternate.
Region polygonToRegion(const POINT* pts, int n, int fillMode) { return polygonRegion(pts, n, fillMode); }
Region ellipseToRegion(int l, int t, int r, int b) {
    // The sizes may be negative here when the corners are swapped, as roundRegion takes their
    // absolute values.
    return roundRegion(l, t, r, b, clampRgn((long long)r - l), clampRgn((long long)b - t));
}

}  // namespace lv::gdi

using namespace lv::gdi;

static HRGN newRegion(Region r) {
    auto* o = new RegionObj;
    o->rgn = std::move(r);
    return static_cast<HRGN>(addObject(o));
}

static RegionObj* regionOf(HRGN h) { return lookupAs<RegionObj>(h, OBJ_REGION); }

HRGN CreateRectRgn(int l, int t, int r, int b) { return newRegion(Region::fromRect({l, t, r, b})); }
HRGN CreateRectRgnIndirect(const RECT* rc) {
    return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
    // w and h are the full width and height of the corner ellipse; roundRegion halves them to
    // radii.
    return newRegion(roundRegion(l, t, r, b, w, h));
}
HRGN CreateEllipticRgn(int l, int t, int r, int b) {
    // The difference is taken in 64 bits because two ints can lie further apart than an int can
    // hold.
    return newRegion(roundRegion(l, t, r, b, clampRgn(std::llabs((long long)r - l)),
                                 clampRgn(std::llabs((long long)b - t))));
}
HRGN CreateEllipticRgnIndirect(const RECT* rc) {
    return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}
HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
    // A count of 0 to 2 is accepted and gives a handle to an empty region, not a null handle.
    if (!pts || count < 0 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
    return newRegion(polygonRegion(pts, count, fillMode));
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    RegionObj* d = regionOf(dst);
    RegionObj* ra = regionOf(a);
    // The range test relies on the mode constants running without gaps from RGN_AND to RGN_COPY.
    if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    // Copying ignores b, so it is handled before b is looked up and b may be null.
    if (mode == RGN_COPY) {
        d->rgn = ra->rgn;
        return d->rgn.complexity();
    }
    RegionObj* rb = regionOf(b);
    if (!rb) return ERROR;
    // The result is built as a separate region before it is assigned, so dst may be the same
    // handle as a or b.
    d->rgn = Region::combine(ra->rgn, rb->rgn, mode);
    return d->rgn.complexity();
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
    RegionObj* o = regionOf(h);
    if (!o) return FALSE;
    o->rgn = Region::fromRect({l, t, r, b});
    return TRUE;
}

int OffsetRgn(HRGN h, int dx, int dy) {
    RegionObj* o = regionOf(h);
    if (!o) return ERROR;
    o->rgn.offset(dx, dy);
    // The clamp in offset can empty the region, so the complexity is worked out after the move.
    return o->rgn.complexity();
}

int GetRgnBox(HRGN h, RECT* out) {
    RegionObj* o = regionOf(h);
    if (!o || !out) return ERROR;
    *out = o->rgn.box();
    return o->rgn.complexity();
}

BOOL PtInRegion(HRGN h, int x, int y) {
    RegionObj* o = regionOf(h);
    return o && o->rgn.contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN h, const RECT* rc) {
    RegionObj* o = regionOf(h);
    if (!o || !rc) return FALSE;
    // Edges are put in order first, as intersects expects.
    RECT n{std::min(rc->left, rc->right), std::min(rc->top, rc->bottom),
           std::max(rc->left, rc->right), std::max(rc->top, rc->bottom)};
    return o->rgn.intersects(n) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    RegionObj* ra = regionOf(a);
    RegionObj* rb = regionOf(b);
    if (!ra || !rb) return ERROR;
    // The symmetric difference is empty exactly when both cover the same points, however each is
    // divided into rectangles.
    return Region::combine(ra->rgn, rb->rgn, RGN_XOR).empty() ? TRUE : FALSE;
}

// Clipping. Clip regions are in device units; the rectangle calls take
// logical units.

int SelectClipRgn(HDC hdc, HRGN rgn) { return ExtSelectClipRgn(hdc, rgn, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return ERROR;
    // A null region is passed on for selectClip to deal with by mode, whereas a handle that is not
    // a region is an error.
    if (!rgn) return selectClip(dc, nullptr, mode);
    RegionObj* o = regionOf(rgn);
    if (!o) return ERROR;
    return selectClip(dc, &o->rgn, mode);
}

// Corners are sorted after mapping because a mapping may flip an axis: if y turns into -y, top 0
// and bottom 10 become 0 and -10, and the result must run from -10 to 0.
static RECT deviceRect(DcObj* dc, int l, int t, int r, int b) {
    POINT a = toDevice(dc, l, t), c = toDevice(dc, r, b);
    return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return ERROR;
    Region rr = Region::fromRect(deviceRect(dc, l, t, r, b));
    // rr is a local, so its address is good only for the duration of this call.
    return selectClip(dc, &rr, RGN_AND);
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return ERROR;
    Region rr = Region::fromRect(deviceRect(dc, l, t, r, b));
    return selectClip(dc, &rr, RGN_DIFF);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return ERROR;
    // Moves only a clip that has been set. The sign of each offset is applied separately, so
    // deviceLen must supply a magnitude here.
    if (dc->st.hasClip) dc->st.clip.offset(deviceLen(dc, dx, false) * (dx < 0 ? -1 : 1),
                                           deviceLen(dc, dy, true) * (dy < 0 ? -1 : 1));
    return effectiveClip(dc).complexity();
}

int GetClipBox(HDC hdc, RECT* out) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !out) return ERROR;
    Region r = effectiveClip(dc);
    RECT b = r.box();
    // The box is in device units and the caller gets logical ones. Converting can flip an axis,
    // hence the sorting below. The returned complexity is that of the clip, not of its box.
    POINT p[2] = {{b.left, b.top}, {b.right, b.bottom}};
    DPtoLP(hdc, p, 2);
    *out = {std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
            std::max(p[0].y, p[1].y)};
    return r.complexity();
}

// Returns -1 on a bad handle, 0 with out untouched when no clip is set, and 1 after copying. The
// copy stays in device units and is the DC's own clip, not the effective one.
int GetClipRgn(HDC hdc, HRGN out) {
    DcObj* dc = lookupDc(hdc);
    RegionObj* o = regionOf(out);
    if (!dc || !o) return -1;
    if (!dc->st.hasClip) return 0;
    o->rgn = dc->st.clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
    DcObj* dc = lookupDc(hdc);
    // An unknown DC gives -1, which is not zero, so callers have to compare with TRUE.
    if (!dc) return -1;
    POINT p = toDevice(dc, x, y);
    return effectiveClip(dc).contains(p.x, p.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rc) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !rc) return FALSE;
    // Tests the clip's actual rectangles, so a rectangle lying in a hole of the clip is not
    // visible even though it is inside the clip box.
    return effectiveClip(dc).intersects(deviceRect(dc, rc->left, rc->top, rc->right, rc->bottom))
               ? TRUE : FALSE;
}

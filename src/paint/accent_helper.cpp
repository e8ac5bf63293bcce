/*
 * Measures and paints the borders around graphic objects. DrawBorder turns an object's rectangle
 * into an inner and an outer ring of pixels with the insets from BorderInsets, then picks a flat,
 * gradient or resize frame by kind. The frames are cut into strips, and Strip leaves out the
 * exclusion rectangle before Block fills what remains. Frame rectangles are inclusive while strips
 * are exclusive, which is why so many edges carry a + 1. StripBrush must be alive while strips are
 * painted, because they use whatever brush and pen the device context holds.
 */
#include "paint/accent_helper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/instance.h"
#include "objects/gob.h"
#include "paint/gdi_cache.h"
#include "paint/paint_record.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// Truncates, then lifts to 1: 2.9 gives 2, while 0.4, zero and negative values give 1, so a small
// zoom cannot make a border part vanish.
int AtLeastOne(double v) {
    int n = int(v);
    return n < 1 ? 1 : n;
}

// Takes a long long so that callers can widen a coordinate before adding an inset; the sum is then
// clamped rather than overflowing first.
int16_t Clamp16(long long v) {
    return int16_t(std::clamp<long long>(v, -32768, 32767));
}

// Edges are exclusive, so rectangles that only touch do not meet.
bool Meets(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Paints the pixels [left, right) x [top, bottom) with the selected brush
// and the null pen (which fills one pixel less each way).
void Block(HDC dc, LONG left, LONG top, LONG right, LONG bottom) {
    // Strip hands over pieces that may be empty or inverted and relies on this test to drop them.
    if (right > left && bottom > top) Rectangle(dc, left, top, right + 1, bottom + 1);
}

// A strip of pixels (exclusive rectangle) less the exclusion rectangle: the
// part before it, then what lies outside both.
void Strip(HDC dc, const RECT& strip, const RECT* exclusion) {
    if (exclusion == nullptr || !Meets(strip, *exclusion)) {
        Block(dc, strip.left, strip.top, strip.right, strip.bottom);
        return;
    }
    const RECT& e = *exclusion;
    // The strip 0..100 by 0..2 with an exclusion of 10..40 by 0..12 takes the other branch: it
    // paints columns 0 to 9 here and 40 to 99 below, leaving the gap open. When the left edges
    // coincide there is nothing to the left, so the part above is painted across the full width
    // instead.
    if (strip.left == e.left) {
        Block(dc, strip.left, strip.top, strip.right, e.top);  // above it
    } else {
        Block(dc, strip.left, strip.top, e.left, strip.bottom);  // left of it
    }
    // The rest: right of the exclusion, and above and below it within its
    // columns.
    Block(dc, std::max(strip.left, e.right), strip.top, strip.right, strip.bottom);
    // The columns shared by strip and exclusion. The part above them is skipped when the left
    // edges coincide, since the first branch has painted it already.
    LONG l = std::max(strip.left, e.left), r = std::min(strip.right, e.right);
    if (strip.left != e.left) Block(dc, l, strip.top, r, e.top);
    Block(dc, l, std::max(strip.top, e.bottom), r, strip.bottom);
}

// Selects a solid brush of the colour with the null pen for the strips.
class StripBrush {
public:
    StripBrush(HDC dc, COLORREF color) : dc_(dc), brush_(CreateSolidBrush(color)) {
        oldBrush_ = SelectObject(dc, brush_);
        oldPen_ = SelectObject(dc, GetStockObject(NULL_PEN));
    }
    ~StripBrush() {
        // The old pen and brush go back first, because GDI must not delete a brush that is still
        // selected into a device context.
        SelectObject(dc_, oldPen_);
        SelectObject(dc_, oldBrush_);
        DeleteObject(brush_);
    }
    // A copy would restore the old objects and delete the same brush a second time.
    StripBrush(const StripBrush&) = delete;
    StripBrush& operator=(const StripBrush&) = delete;

private:
    HDC dc_;
    HBRUSH brush_;
    HGDIOBJ oldBrush_;
    HGDIOBJ oldPen_;
};

// One channel of the gradient at ring k: the difference spread over the
// steps, its remainder one unit at a time over the first rings.
int Channel(int from, int to, int steps, int k) {
    // Zero steps means a single ring, which takes the midpoint of both colours. From 0 to 10 in 4
    // steps, quotient 2 and remainder 2 give 0, 3, 6, 8, 10. For a falling channel the remainder
    // is negative, so the extra units are subtracted.
    if (steps <= 0) return from + (to - from) / 2;
    int diff = to - from;
    int quotient = diff / steps;
    int remainder = diff % steps;
    int extra = std::min(k, std::abs(remainder)) * (remainder < 0 ? -1 : 1);
    return std::clamp(from + quotient * k + extra, 0, 255);
}

COLORREF Blend(COLORREF from, COLORREF to, int steps, int k) {
    return RGB(Channel(GetRValue(from), GetRValue(to), steps, k), Channel(GetGValue(from), GetGValue(to), steps, k),
               Channel(GetBValue(from), GetBValue(to), steps, k));
}

RECT Shrunk(const RECT& r, int by) {
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

RECT Grown(const RECT& r, int by) {
    return Shrunk(r, -by);
}

}  // namespace

double LXPaintAccentHelper::ZoomFactor(const LXInstance* in) {
    double factor = 1.0;
    if (in == nullptr) return factor;
    // Zero counts as not set. A zoom of 150 with a preview zoom of 50 gives 0.75.
    if (in->zoom != 0 && in->zoom != 100) factor = in->zoom / 100.0;
    if (in->Flag2(lxFlag2PrintPreview) && in->previewZoom != 0 && in->previewZoom != 100)
        factor *= in->previewZoom / 100.0;
    return factor;
}

double LXPaintAccentHelper::FactorX(const LXInstance* in) {
    return ZoomFactor(in) * PrinterScaleX(in);
}

double LXPaintAccentHelper::FactorY(const LXInstance* in) {
    return ZoomFactor(in) * PrinterScaleY(in);
}

// A size passed in is scaled in place whatever the kind, even when the insets come out as 0.
RECT LXPaintAccentHelper::BorderInsets(const LXInstance* in, int kind, SIZE* size) {
    const double fx = FactorX(in), fy = FactorY(in);
    if (size != nullptr) {
        size->cx = AtLeastOne(size->cx * fx);
        size->cy = AtLeastOne(size->cy * fy);
    }
    switch (kind) {
    // Left and top hold just the one-pixel line; right and bottom hold line and shadow together.
    // DrawBorder gets the shadow's depth back as the difference, 3 pixels at factor 1.
    case borderKindShadowBox: return RECT{1, 1, AtLeastOne(4 * fx), AtLeastOne(4 * fy)};
    case borderKindBox: return RECT{1, 1, 1, 1};
    case borderKindResize: {
        // The smaller direction sets all four sides, so the frame stays equally wide when the x
        // and y factors differ.
        int frame = std::min(AtLeastOne(GetSystemMetrics(SM_CXFRAME) * fx), AtLeastOne(GetSystemMetrics(SM_CYFRAME) * fy));
        return RECT{frame, frame, frame, frame};
    }
    case borderKindUnderline: return RECT{0, 0, 0, 1};
    case borderKindLowered:
    case borderKindRaised:
    case borderKindButtonFace:
    case borderKindButtonPressed: {
        int bevel = std::min(AtLeastOne(2 * fx), AtLeastOne(2 * fy));
        return RECT{bevel, bevel, bevel, bevel};
    }
    default: return RECT{0, 0, 0, 0};
    }
}

RECT LXPaintAccentHelper::BorderOuterRect(const LXInstance* in, int kind, const RECT& object) {
    RECT insets = BorderInsets(in, kind);
    return RECT{Clamp16((long long)object.left - insets.left), Clamp16((long long)object.top - insets.top),
                Clamp16((long long)object.right + insets.right), Clamp16((long long)object.bottom + insets.bottom)};
}

// The four strips overlap at the corners, which does no harm with one solid colour. When inner
// equals outer the frame is one pixel wide.
void LXPaintAccentHelper::FillFrame(HDC dc, const RECT& outer, const RECT& inner, const RECT* exclusion,
                                    COLORREF color) {
    StripBrush brush(dc, color);
    Strip(dc, RECT{outer.left, outer.top, inner.left + 1, outer.bottom + 1}, exclusion);     // left
    Strip(dc, RECT{outer.left, outer.top, outer.right + 1, inner.top + 1}, exclusion);       // top
    Strip(dc, RECT{inner.right, outer.top, outer.right + 1, outer.bottom + 1}, exclusion);   // right
    Strip(dc, RECT{outer.left, inner.bottom, outer.right + 1, outer.bottom + 1}, exclusion); // bottom
}

// Paints rings from the outside in. The width is measured on the left side alone, so inner must
// lie equally far inside outer on all sides.
void LXPaintAccentHelper::GradientFrame(HDC dc, int step, const RECT& outer, const RECT& inner, const RECT* exclusion,
                                        const COLORREF colors[4]) {
    if (step < 1) step = 1;
    const int width = inner.left - outer.left + 1;
    if (width <= 0) return;
    const int rings = (width + step - 1) / step;
    // Width 4 with step 1 gives 4 rings and 3 steps, so the last ring reaches the inner colour
    // exactly. Width 5 with step 2 gives 3 rings and 3 steps; the last ring is one pixel wide and
    // stops at two thirds of the way.
    const int steps = width == 1 ? 0 : (width % step == 0 ? rings - 1 : rings);
    for (int k = 0; k < rings; ++k) {
        RECT ring = Shrunk(outer, k * step);
        int s = std::min(step, inner.left - ring.left + 1);  // the last ring stops at the inner edge
        COLORREF topLeft = Blend(colors[0], colors[1], steps, k);
        COLORREF bottomRight = Blend(colors[3], colors[2], steps, k);
        {
            StripBrush brush(dc, bottomRight);
            Strip(dc, RECT{ring.left, ring.bottom - s + 1, ring.right + 1, ring.bottom + 1}, exclusion);  // bottom
            Strip(dc, RECT{ring.right - s + 1, ring.top, ring.right + 1, ring.bottom + 1}, exclusion);   // right
        }
        StripBrush brush(dc, topLeft);
        // The top strip ends before the right one and the left strip before the bottom one, so the
        // top-right and bottom-left corners keep the bottom-right colour.
        Strip(dc, RECT{ring.left, ring.top, ring.right - s + 1, ring.top + s}, exclusion);     // top
        Strip(dc, RECT{ring.left, ring.top, ring.left + s, ring.bottom - s + 1}, exclusion);   // left
    }
}

void LXPaintAccentHelper::ResizeFrame(HDC dc, int step, const RECT& outer, const RECT& inner, int frameWidth) {
    int cx = std::max(1, GetSystemMetrics(SM_CXFRAME)), cy = std::max(1, GetSystemMetrics(SM_CYFRAME));
    int t = std::min((frameWidth + 1) / cx, (frameWidth + 1) / cy);
    int bevel = t < 1 ? 2 : 2 * t;
    int line = t < 1 ? (frameWidth <= 1 ? 0 : 1) : t;
    // The bevel is cut to the frame first and the line to what is left, so the band cannot become
    // negative.
    bevel = std::min(bevel, frameWidth);
    line = std::min(line, frameWidth - bevel);
    const COLORREF colors[4] = {GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT),
                                GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW)};
    GradientFrame(dc, step, outer, Shrunk(outer, bevel - 1), nullptr, colors);
    int band = frameWidth - bevel - line;
    if (band > 0) FillFrame(dc, Shrunk(outer, bevel), Grown(inner, line), nullptr, GetSysColor(COLOR_INACTIVEBORDER));
    if (line > 0) FillFrame(dc, Grown(inner, line - 1), inner, nullptr, GetSysColor(COLOR_3DLIGHT));
}

void LXPaintAccentHelper::DrawBorder(LXInstance* in, PaintRecord* paint, const GobDefinition* object,
                                     const RECT& rect, int kind, const RECT* exclusion) {
    if (paint == nullptr || paint->dc == nullptr || kind < 1 || kind > 8) return;
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    HDC dc = paint->dc;
    // Worked case: rect 10,10,50,30 with insets of 2 becomes 10,10,49,29 inclusive. The inner ring
    // is then 9,9,50,30, just outside the object, and the outer ring 8,8,51,31.
    RECT inner{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
    RECT outer = inner;
    const RECT insets = BorderInsets(in, kind);
    const double scale = PrinterScale(in);
    const int step = scale >= 3 ? int((scale + 1) / 2) : 1;
    inner = Grown(inner, 1);
    // Right and bottom grow by the left and top insets, which keeps the shadow box's larger insets
    // out of the black frame.
    outer = RECT{outer.left - insets.left, outer.top - insets.top, outer.right + insets.left,
                 outer.bottom + insets.top};
    const bool groupBox = object != nullptr && object->kind == gobGroupBox;
    const COLORREF black = RGB(0, 0, 0);
    switch (kind) {
    case borderKindShadowBox: {
        FillFrame(dc, outer, inner, nullptr, black);
        int dx = insets.right - insets.left, dy = insets.bottom - insets.top;
        if (dx > 0 || dy > 0) {
            StripBrush shadow(dc, GetSysColor(COLOR_BTNSHADOW));
            // The shadow starts dx further right and dy further down than the frame, so it looks
            // offset.
            Block(dc, outer.left + dx, outer.bottom + 1, outer.right + dx + 1, outer.bottom + dy + 1);
            Block(dc, outer.right + 1, outer.top + dy, outer.right + dx + 1, outer.bottom + dy + 1);
        }
        break;
    }
    case borderKindBox: FillFrame(dc, outer, inner, exclusion, black); break;
    case borderKindResize: ResizeFrame(dc, step, outer, inner, insets.left); break;
    case borderKindUnderline: {
        StripBrush line(dc, black);
        // For a rect bottom of 30 the call gets 30 and 32, and with the null pen only row 30,
        // directly below the object, is filled.
        Rectangle(dc, inner.left + 1, inner.bottom, inner.right + 1, outer.bottom + insets.bottom + 2);
        break;
    }
    default: {
        // The bevels: outer top-left, inner top-left, inner bottom-right,
        // outer bottom-right.
        int c[4];
        switch (kind) {
        case borderKindLowered:
            if (groupBox) {
                c[0] = COLOR_BTNSHADOW, c[1] = COLOR_BTNHIGHLIGHT, c[2] = COLOR_BTNSHADOW, c[3] = COLOR_BTNHIGHLIGHT;
            } else {
                c[0] = COLOR_BTNSHADOW, c[1] = COLOR_3DDKSHADOW, c[2] = COLOR_3DLIGHT, c[3] = COLOR_BTNHIGHLIGHT;
            }
            break;
        case borderKindRaised:
            if (groupBox) {
                c[0] = COLOR_BTNHIGHLIGHT, c[1] = COLOR_BTNSHADOW, c[2] = COLOR_BTNHIGHLIGHT, c[3] = COLOR_BTNSHADOW;
            } else {
                c[0] = COLOR_3DLIGHT, c[1] = COLOR_BTNHIGHLIGHT, c[2] = COLOR_BTNSHADOW, c[3] = COLOR_3DDKSHADOW;
            }
            break;
        case borderKindButtonFace:
            c[0] = COLOR_BTNHIGHLIGHT, c[1] = COLOR_3DLIGHT, c[2] = COLOR_BTNSHADOW, c[3] = COLOR_3DDKSHADOW;
            break;
        // Only borderKindButtonPressed arrives here, as the range test at the top and the outer
        // cases take the rest.
        default:
            c[0] = COLOR_BTNSHADOW, c[1] = COLOR_3DLIGHT, c[2] = COLOR_3DLIGHT, c[3] = COLOR_BTNSHADOW;
            break;
        }
        const COLORREF colors[4] = {GetSysColor(c[0]), GetSysColor(c[1]), GetSysColor(c[2]), GetSysColor(c[3])};
        GradientFrame(dc, step, outer, inner, exclusion, colors);
        break;
    }
    }
}

// Device contexts: creation over surfaces, state, saving and restoring,
// coordinate mapping, device capabilities and the join with the window manager.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/win/dc_surface.h"
#include "platform/win/draw_library.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/gdi_config.h"

namespace lv::gdi {

namespace {

// One setting for the whole process, made on first use and so independent of the order in which
// static objects are set up. lvGdiSetScreen writes through the returned reference.
ScreenConfig& screenConfig() {
    static ScreenConfig c;
    return c;
}

// Each thread's screen DCs draw on a screen of that thread's own, so
// threads that measure and draw at once never share pixels or a surface's
// state. A DC holds a reference to its surface: it outlives the thread.
struct ThreadScreen {
    cairo_surface_t* surface = nullptr;
    ~ThreadScreen() {
        if (surface) cairo_surface_destroy(surface);
    }
};

cairo_surface_t* screenSurface() {
    thread_local ThreadScreen screen;
    cairo_surface_t*& s = screen.surface;
    const ScreenConfig& c = screenConfig();
    // A changed screen size is noticed here, when the thread next asks for its screen. DCs made
    // earlier hold their own reference, so they go on drawing on the old surface at the old size.
    if (!s || cairo_image_surface_get_width(s) != c.width ||
        cairo_image_surface_get_height(s) != c.height) {
        if (s) cairo_surface_destroy(s);
        s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, c.width, c.height);
    }
    return s;
}

}  // namespace

DcObj::~DcObj() {
    // The print job is ended first, while the context and the surface still exist.
    if (job) printerFinish(this, true);
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
}

// Resets the whole DcState, including the selected bitmap and the clip region. The surface, size,
// resolution, visible region and saved states lie outside it and are left alone.
void resetState(DcObj* dc) {
    ensureStock();
    dc->st = DcState{};
    dc->st.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    dc->st.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    dc->st.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Points the DC at another surface, or at none when s is null. The cairo context is bound to the
// old surface, so it is dropped here and beginDraw makes a new one when needed.
void selectSurface(DcObj* dc, cairo_surface_t* s, int w, int h, bool flipped) {
    if (dc->cr) {
        cairo_destroy(dc->cr);
        dc->cr = nullptr;
    }
    // The new reference is taken before the old one is dropped: if s is the surface already
    // selected, the other order could free it in between.
    if (s) cairo_surface_reference(s);
    if (dc->surface) cairo_surface_destroy(dc->surface);
    dc->surface = s;
    dc->width = w;
    dc->height = h;
    dc->flipped = flipped;
}

// The last step in creating a DC. The state is reset before the DC can be found by its handle, so
// a creator that wants other values in st must set them after this call.
static HDC newDc(DcObj* dc) {
    resetState(dc);
    registerDc(dc);
    return static_cast<HDC>(addObject(dc));
}

HDC createScreenDc() {
    auto* dc = new DcObj(DcKind::Screen);
    const ScreenConfig& c = screenConfig();
    selectSurface(dc, screenSurface(), c.width, c.height, false);
    dc->dpiX = dc->dpiY = c.dpi;
    return newDc(dc);
}

HDC createPrinterDc(const char16_t* device, const DEVMODEW* devmode);

// The region a DC may draw on before its clip region: its device area,
// narrowed by the owner's visible region.
static Region visibleOf(const DcObj* dc) {
    // Device coordinates start at 0,0. hasVisible tells "no limit" from an empty visible region,
    // which hides everything.
    Region r = Region::fromRect({0, 0, dc->width, dc->height});
    if (dc->hasVisible) r = Region::combine(r, dc->visible, RGN_AND);
    return r;
}

// Worked out anew on each call from the device area, the visible region and the selected clip
// region. A change of visible region therefore takes effect at the next drawing without touching
// st.clip.
Region effectiveClip(const DcObj* dc) {
    Region r = visibleOf(dc);
    if (dc->st.hasClip) r = Region::combine(r, dc->st.clip, RGN_AND);
    return r;
}

int selectClip(DcObj* dc, const Region* rgn, int mode) {
    if (!rgn) {
        // A null region means "remove the clip region", which makes sense for RGN_COPY alone;
        // other modes need a region to combine with.
        if (mode != RGN_COPY) return ERROR;
        dc->st.hasClip = false;
        dc->st.clip = Region{};
    } else if (mode == RGN_COPY) {
        dc->st.hasClip = true;
        dc->st.clip = *rgn;
    } else {
        if (mode < RGN_AND || mode > RGN_DIFF) return ERROR;
        // With no clip region set, combining starts from all that is visible. On a 100 by 100 DC,
        // RGN_DIFF with a 10 by 10 corner leaves everything but that corner.
        Region current = dc->st.hasClip ? dc->st.clip : visibleOf(dc);
        dc->st.clip = Region::combine(current, *rgn, mode);
        dc->st.hasClip = true;
    }
    // The result describes the area that can really be drawn on, not the stored clip: a clip
    // region wholly outside the device counts as empty.
    return effectiveClip(dc).complexity();
}

// Device pixels per logical unit, as a fraction. MM_LOMETRIC at 96 dpi gives 96 / 254, about
// 0.378. The window extent must not be 0; setExt and SetMapMode keep it so.
double scaleX(const DcObj* dc) { return double(dc->st.vpExt.cx) / dc->st.winExt.cx; }
// Negative in the metric and English modes, where logical y grows upwards.
double scaleY(const DcObj* dc) { return double(dc->st.vpExt.cy) / dc->st.winExt.cy; }

// Device coordinates are kept within what cairo's fixed-point paths hold.
constexpr double kMaxCoord = 1 << 22;

static LONG clampCoord(double v) {
    // Limiting comes before rounding, so the value given to lround fits a LONG.
    return LONG(std::lround(std::max(-kMaxCoord, std::min(kMaxCoord, v))));
}

// Takes off the window origin, scales, then adds the viewport origin. In MM_LOMETRIC at 96 dpi
// with a viewport origin of 10, x = 254 becomes 96 + 10 = 106. The sums are done in double, so
// extreme origins cannot overflow an int.
POINT toDevice(const DcObj* dc, int x, int y) {
    const DcState& s = dc->st;
    if (s.mapMode == MM_TEXT)
        return {clampCoord(double(x) - s.winOrg.x + s.vpOrg.x), clampCoord(double(y) - s.winOrg.y + s.vpOrg.y)};
    return {clampCoord((double(x) - s.winOrg.x) * scaleX(dc) + s.vpOrg.x),
            clampCoord((double(y) - s.winOrg.y) * scaleY(dc) + s.vpOrg.y)};
}

static LONG clampLong(double v) {
    // The lower limit is one above the smallest LONG, which makes the range the same on both sides
    // of zero.
    return LONG(std::lround(std::max(-2147483647.0, std::min(2147483647.0, v))));
}

// Undoes toDevice in the opposite order. Both round, so a round trip can lose detail: in
// MM_LOMETRIC at 96 dpi, logical 1 becomes pixel 0 and comes back as 0.
static POINT toLogical(const DcObj* dc, int x, int y) {
    const DcState& s = dc->st;
    if (s.mapMode == MM_TEXT)
        return {clampLong(double(x) - s.vpOrg.x + s.winOrg.x), clampLong(double(y) - s.vpOrg.y + s.winOrg.y)};
    return {clampLong((double(x) - s.vpOrg.x) / scaleX(dc) + s.winOrg.x),
            clampLong((double(y) - s.vpOrg.y) / scaleY(dc) + s.winOrg.y)};
}

// Converts a length, so origins play no part and fabs drops the sign of a flipped axis. Short
// lengths can round to 0: 1 unit in MM_LOMETRIC at 96 dpi is 0.378 pixels. A caller that needs at
// least one pixel must see to it.
int deviceLen(const DcObj* dc, int len, bool vertical) {
    double s = vertical ? scaleY(dc) : scaleX(dc);
    return int(std::lround(std::min(kMaxCoord, std::fabs(len * s))));
}

// Sets up clip, matrix, path, antialiasing, operator and dashes afresh each time, so nothing from
// an earlier drawing carries over. The mapping mode is not part of the matrix: logical points must
// go through toDevice first. Returns null for a DC without a surface.
cairo_t* beginDraw(DcObj* dc) {
    if (!dc->surface) return nullptr;
    // A context left in an error state (by a degenerate transform) is replaced.
    if (dc->cr && cairo_status(dc->cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(dc->cr);
        dc->cr = nullptr;
    }
    if (!dc->cr) dc->cr = cairo_create(dc->surface);
    cairo_t* cr = dc->cr;
    // cairo_clip can only narrow the current clip, so the old one has to go before the new one is
    // set.
    cairo_reset_clip(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    if (dc->kind == DcKind::Printer) {
        const PrinterJobView v = printerView(dc);
        // Points on PDF and PostScript pages; a page drawn as an image has
        // the printer's pixels. Both hold the whole sheet of paper.
        if (cairo_surface_get_type(dc->surface) != CAIRO_SURFACE_TYPE_IMAGE)
            cairo_scale(cr, 72.0 / dc->dpiX, 72.0 / dc->dpiY);
        // Moves 0,0 from the corner of the sheet to the start of the printable area. It comes
        // after the scaling, so the offset is in printer pixels: at 600 dpi the scale is 0.12, and
        // 100 pixels become 12 points.
        cairo_translate(cr, v.offsetX, v.offsetY);
    } else if (dc->flipped) {
        // For surfaces whose rows run from the bottom up. In one 100 rows high, y from 0 to 1
        // lands on 100 to 99, the last row in memory.
        cairo_translate(cr, 0, cairo_image_surface_get_height(dc->surface));
        cairo_scale(cr, 1, -1);
    }
    // Applied before the clip is built, so the visible and clip regions are measured from the DC's
    // own 0,0, not from the corner of the surface.
    cairo_translate(cr, dc->origin.x, dc->origin.y);
    Region clip = effectiveClip(dc);
    // All rectangles go into one path. An empty region leaves the path empty, and clipping to an
    // empty path stops all drawing, as it should.
    for (const RECT& r : clip.rects)
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    // With the winding rule, rectangles that overlap add up instead of cutting holes in each
    // other.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
    cairo_set_antialias(cr, dc->vector ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_dash(cr, nullptr, 0, 0);
    return cr;
}

// Gives direct access to the pixels of 32-bit image surfaces and returns false for all else, in
// which case the caller has to draw through cairo. px spans the whole surface: the DC's origin and
// clip are not applied to it.
bool beginPixels(DcObj* dc, Pixels& px) {
    if (!dc->surface || dc->vector || cairo_surface_get_type(dc->surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    cairo_format_t f = cairo_image_surface_get_format(dc->surface);
    if (f != CAIRO_FORMAT_RGB24 && f != CAIRO_FORMAT_ARGB32) return false;
    // Finishes pending cairo drawing, so the memory read below is up to date.
    cairo_surface_flush(dc->surface);
    px.data = cairo_image_surface_get_data(dc->surface);
    px.stride = cairo_image_surface_get_stride(dc->surface);
    px.width = cairo_image_surface_get_width(dc->surface);
    px.height = cairo_image_surface_get_height(dc->surface);
    px.flipped = dc->flipped;
    return px.data != nullptr;
}

// Must follow writes made through beginPixels: it tells cairo that the memory changed behind its
// back.
void endPixels(DcObj* dc) { cairo_surface_mark_dirty(dc->surface); }

}  // namespace lv::gdi

using namespace lv::gdi;

// The join with the window manager.

HDC lvDcCreateForSurface(cairo_surface_t* surface, HWND hwnd, POINT origin) {
    auto* dc = new DcObj(DcKind::Surface);
    int w = 0, h = 0;
    if (surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
        // The DC covers what is left of the surface to the right of and below its origin: 800 by
        // 600 with origin 100,50 gives 700 by 550. An origin beyond the edge is cut to 0 below. A
        // surface that is not an image keeps the size 0 by 0.
        w = cairo_image_surface_get_width(surface) - origin.x;
        h = cairo_image_surface_get_height(surface) - origin.y;
    }
    selectSurface(dc, surface, w < 0 ? 0 : w, h < 0 ? 0 : h, false);
    dc->origin = origin;
    dc->hwnd = hwnd;
    dc->dpiX = dc->dpiY = screenConfig().dpi;
    return newDc(dc);
}

void lvDcFree(HDC hdc) { DeleteDC(hdc); }

// A recording DC: over a surface, or with none (the calls are only logged).
HDC lvDcCreateForSurfaceRecording(cairo_surface_t* surface) {
    // Without a surface, beginDraw returns null and beginPixels returns false, so code that draws
    // has to accept both.
    auto* dc = new DcObj(DcKind::Recording);
    if (surface)
        selectSurface(dc, surface, cairo_image_surface_get_width(surface),
                      cairo_image_surface_get_height(surface), false);
    dc->dpiX = dc->dpiY = screenConfig().dpi;
    return newDc(dc);
}

BOOL lvDcSetVisibleRect(HDC hdc, const RECT* rc) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return FALSE;
    // A null rectangle lifts the limit, while an empty one keeps it and hides everything.
    dc->hasVisible = rc != nullptr;
    dc->visible = rc ? Region::fromRect(*rc) : Region{};
    return TRUE;
}

BOOL lvDcSetVisibleRgn(HDC hdc, HRGN rgn) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return FALSE;
    if (!rgn) {
        dc->hasVisible = false;
        dc->visible = Region{};
        return TRUE;
    }
    auto* r = lookupAs<RegionObj>(rgn, OBJ_REGION);
    // A handle that is not a region leaves the earlier visible region in force.
    if (!r) return FALSE;
    dc->hasVisible = true;
    dc->visible = r->rgn;  // a copy: later changes to rgn do not reach the DC
    return TRUE;
}

HDC lvDcCreateScreen() { return createScreenDc(); }

void lvGdiSetScreen(const ScreenConfig& cfg) {
    // A setting with any value of 0 or less is ignored as a whole. DCs that already exist keep the
    // size and resolution they were made with.
    if (cfg.width > 0 && cfg.height > 0 && cfg.dpi > 0) screenConfig() = cfg;
}
const ScreenConfig& lvGdiScreen() { return screenConfig(); }

// Creation and deletion

HDC CreateCompatibleDC(HDC hdc) {
    DcObj* ref = hdc ? lookupDc(hdc) : nullptr;
    // Null asks for a DC like the screen, but a handle that does not name a DC is an error.
    if (hdc && !ref) return nullptr;
    auto* dc = new DcObj(DcKind::Memory);
    // The memory DC takes over the printer's resolution, so sizes worked out on it match the page.
    // printerLike passes this on to DCs made compatible with this one in turn.
    if (ref && (ref->kind == DcKind::Printer || ref->printerLike)) {
        dc->dpiX = ref->dpiX;
        dc->dpiY = ref->dpiY;
        dc->printerLike = true;
    } else {
        dc->dpiX = dc->dpiY = screenConfig().dpi;
    }
    HDC h = newDc(dc);
    HBITMAP stock = stockBitmap();
    std::lock_guard<std::recursive_mutex> selecting(selectionLock());
    // Set after newDc, which has just reset the state. New memory DCs all start with this same
    // stock bitmap, so it is not marked here as selected in one of them.
    dc->st.bitmap = stock;
    auto* bm = lookupAs<BitmapObj>(stock, OBJ_BITMAP);
    if (bm) selectSurface(dc, bm->surface, bm->width, bm->height, false);
    return h;
}

// Ignores the case of ASCII letters, so "display" matches "DISPLAY". A shorter s stops at its
// closing zero, which differs from the next letter, and the final test turns down longer ones such
// as "DISPLAY1".
static bool equalsAscii(const char16_t* s, const char* a) {
    if (!s) return false;
    for (; *a; ++s, ++a) {
        char16_t c = *s;
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        char d = *a;
        if (d >= 'a' && d <= 'z') d = char(d - 32);
        if (c != char16_t(d)) return false;
    }
    return *s == 0;
}

HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const void* devmode) {
    // The screen is meant by the driver "DISPLAY", by the device "DISPLAY" without a driver, or by
    // neither being given. Anything else goes to the printer code with the device name; the driver
    // and port names are not passed on.
    if (equalsAscii(driver, "DISPLAY") || (!driver && equalsAscii(device, "DISPLAY")) ||
        (!driver && !device))
        return createScreenDc();
    return createPrinterDc(device, static_cast<const DEVMODEW*>(devmode));
}

HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const void* devmode) {
    // An information context is a full DC here, so it can also be drawn on.
    return CreateDCW(driver, device, port, devmode);
}

BOOL DeleteDC(HDC hdc) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return FALSE;
    // The handles are copied out because dc must not be used once removeObject has run. The saved
    // levels count too, as they may name objects the current state no longer does.
    std::vector<HGDIOBJ> held;
    auto collect = [&held](const DcState& s) {
        held.push_back(s.pen);
        held.push_back(s.brush);
        held.push_back(s.font);
        held.push_back(s.bitmap);
    };
    {
        std::lock_guard<std::recursive_mutex> selecting(selectionLock());
        collect(dc->st);
        for (const DcState& s : dc->saved) collect(s);
        // The bitmap becomes free for another DC. The owner is compared first, so a bitmap marked
        // as selected elsewhere keeps its mark.
        if (auto* bm = lookupAs<BitmapObj>(dc->st.bitmap, OBJ_BITMAP))
            if (bm->selectedIn == hdc) bm->selectedIn = nullptr;
        unregisterDc(dc);
    }
    removeObject(hdc);
    // Done last, when neither the current state nor a saved one of this DC can still name these
    // objects.
    for (HGDIOBJ h : held) releasePending(h);
    return TRUE;
}

HWND WindowFromDC(HDC hdc) {
    DcObj* dc = lookupDc(hdc);
    return dc ? dc->hwnd : nullptr;
}

int SaveDC(HDC hdc) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return 0;
    std::lock_guard<std::recursive_mutex> selecting(selectionLock());
    // Stores the DcState alone; the visible region and the window are not saved. The level
    // returned counts from 1, and 0 means failure.
    dc->saved.push_back(dc->st);
    return int(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return FALSE;
    std::unique_lock<std::recursive_mutex> selecting(selectionLock());
    int n = int(dc->saved.size());
    // Negative levels count back from the latest save: with 3 saved, -1 is level 3 and -3 is level
    // 1. Level 0 and anything outside 1 to n fail without changing the DC.
    int target = level < 0 ? n + level + 1 : level;
    if (target < 1 || target > n) return FALSE;
    DcState old = dc->st;
    dc->st = dc->saved[size_t(target - 1)];
    // The restored level goes too, along with those above it: restoring level 2 of 3 leaves one
    // saved state.
    dc->saved.resize(size_t(target - 1));
    // The state holds just the bitmap's handle. When it changes, the old bitmap must be released,
    // the new one marked and its surface selected, or drawing would go on in the old bitmap.
    if (dc->kind == DcKind::Memory && dc->st.bitmap != old.bitmap) {
        auto* ob = lookupAs<BitmapObj>(old.bitmap, OBJ_BITMAP);
        if (ob) ob->selectedIn = nullptr;
        auto* bm = lookupAs<BitmapObj>(dc->st.bitmap, OBJ_BITMAP);
        // The saved bitmap may have been deleted since SaveDC; the stock bitmap then takes its
        // place.
        if (!bm) {
            dc->st.bitmap = stockBitmap();
            bm = lookupAs<BitmapObj>(dc->st.bitmap, OBJ_BITMAP);
        }
        bm->selectedIn = hdc;
        selectSurface(dc, bm->surface, bm->width, bm->height, bm->flipped);
    }
    // The lock covers the exchange of states. The objects of the replaced state are dealt with
    // after it, as in DeleteDC.
    selecting.unlock();
    for (HGDIOBJ h : {HGDIOBJ(old.pen), HGDIOBJ(old.brush), HGDIOBJ(old.font), HGDIOBJ(old.bitmap)})
        releasePending(h);
    return TRUE;
}

// Simple state

#define LV_DC_SETGET(Set, Get, Type, field, bad, check)   \
    Type Set(HDC hdc, Type v) {                          \
        DcObj* dc = lookupDc(hdc);                       \
        if (!dc || !(check)) return bad;                 \
        Type old = dc->st.field;                         \
        dc->st.field = v;                                \
        return old;                                      \
    }                                                    \
    Type Get(HDC hdc) {                                  \
        DcObj* dc = lookupDc(hdc);                       \
        return dc ? dc->st.field : bad;                  \
    }

// Each setter returns the value it replaced. With a bad handle or a value that fails the check, it
// returns the error value and changes nothing: SetROP2 takes R2_BLACK to R2_WHITE, and 0 can mean
// failure because it is no valid mode.
LV_DC_SETGET(SetTextColor, GetTextColor, COLORREF, textColor, CLR_INVALID, true)
LV_DC_SETGET(SetBkColor, GetBkColor, COLORREF, bkColor, CLR_INVALID, true)
LV_DC_SETGET(SetBkMode, GetBkMode, int, bkMode, 0, v == TRANSPARENT || v == OPAQUE)
LV_DC_SETGET(SetROP2, GetROP2, int, rop2, 0, v >= R2_BLACK && v <= R2_WHITE)
LV_DC_SETGET(SetTextAlign, GetTextAlign, UINT, textAlign, GDI_ERROR, true)
LV_DC_SETGET(SetPolyFillMode, GetPolyFillMode, int, polyFill, 0, v == ALTERNATE || v == WINDING)
LV_DC_SETGET(SetStretchBltMode, GetStretchBltMode, int, stretchMode, 0, v >= 1 && v <= 4)
LV_DC_SETGET(SetArcDirection, GetArcDirection, int, arcDir, 0, v == 1 || v == 2)
LV_DC_SETGET(SetGraphicsMode, GetGraphicsMode, int, graphicsMode, 0, v == 1 || v == 2)
LV_DC_SETGET(SetTextCharacterExtra, GetTextCharacterExtra, int, charExtra, int(0x80000000), true)

#undef LV_DC_SETGET

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->st.brushOrg;
    dc->st.brushOrg = {x, y};
    return TRUE;
}
BOOL GetBrushOrgEx(HDC hdc, POINT* out) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !out) return FALSE;
    *out = dc->st.brushOrg;
    return TRUE;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE, BOOL) {
    // Every device here is true colour: palettes change nothing.
    return lookupDc(hdc) ? reinterpret_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)) : nullptr;
}
// 0 is the count of palette entries changed, so it means success here; GDI_ERROR marks a bad
// handle.
UINT RealizePalette(HDC hdc) { return lookupDc(hdc) ? 0 : GDI_ERROR; }

int Escape(HDC hdc, int escape, int inSize, const char* in, void*) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return SP_ERROR;
    if (escape == QUERYESCSUPPORT) {
        // The question is passed as an int in a byte buffer. It is copied out with memcpy because
        // the buffer need not be aligned for an int.
        if (inSize < int(sizeof(int)) || !in) return 0;
        int which;
        std::memcpy(&which, in, sizeof which);
        return which == QUERYESCSUPPORT ? 1 : 0;
    }
    return 0;  // no printer escapes are supported (DRAWPATTERNRECT included)
}

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
    // In true colour the nearest colour is the colour itself. The top byte, which can hold a
    // palette flag, is cleared: 0x020000FF becomes 0x0000FF.
    return lookupDc(hdc) ? (color & 0xFFFFFF) : CLR_INVALID;
}

// Coordinates

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    long long p = (long long)number * numerator;
    // Adding half the divisor before dividing rounds to the nearest number, with halves going away
    // from zero. The sign is kept apart because C++ division cuts towards zero: 5 * 1 / 2 gives (5
    // + 1) / 2 = 3, and -5 gives -3.
    long long half = (denominator < 0 ? -(long long)denominator : denominator) / 2;
    bool neg = (p < 0) != (denominator < 0);
    long long ap = p < 0 ? -p : p, ad = denominator < 0 ? -(long long)denominator : denominator;
    long long q = (ap + half) / ad;
    // -1 reports a result too large for an int as well as a zero divisor, but it can also be a
    // true result, so callers cannot tell these apart.
    if (q > 0x7FFFFFFFLL) return -1;
    return neg ? -int(q) : int(q);
}

// Isotropic mapping keeps one scale both ways: the smaller viewport extent
// shrinks to match (keeping its sign).
static void isotropicFix(DcState& s) {
    // The extents are divisors below, so a zero window extent leaves early.
    if (s.mapMode != MM_ISOTROPIC || s.winExt.cx == 0 || s.winExt.cy == 0) return;
    double sx = std::fabs(double(s.vpExt.cx) / s.winExt.cx);
    double sy = std::fabs(double(s.vpExt.cy) / s.winExt.cy);
    // With a 100 by 100 window and a 400 by 200 viewport, sx is 4 and sy is 2, so the viewport
    // width becomes 2 * 100 = 200 and both scales are 2.
    if (sx > sy) {
        LONG v = LONG(std::lround(sy * std::fabs(double(s.winExt.cx))));
        s.vpExt.cx = s.vpExt.cx < 0 ? -v : v;
    } else if (sy > sx) {
        LONG v = LONG(std::lround(sx * std::fabs(double(s.winExt.cy))));
        s.vpExt.cy = s.vpExt.cy < 0 ? -v : v;
    }
    // Shrinking can round an extent to 0: a 1 by 1000 window with a 1 by 1 viewport gives a width
    // of 0.001. A zero here would make toLogical divide by zero.
    if (s.vpExt.cx == 0) s.vpExt.cx = 1;
    if (s.vpExt.cy == 0) s.vpExt.cy = 1;
}

// Returns the mode it replaces, or 0 for a bad handle or an unknown mode. The window and viewport
// origins stay as they are.
int SetMapMode(HDC hdc, int mode) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    DcState& s = dc->st;
    int old = s.mapMode;
    s.mapMode = mode;
    int units = 0;  // logical units per inch
    switch (mode) {
    // Extents of 1 make the scale exactly 1, so deviceLen needs no special case for this mode.
    case MM_TEXT: s.winExt = {1, 1}; s.vpExt = {1, 1}; break;
    case MM_LOMETRIC: units = 254; break;
    case MM_HIMETRIC: units = 2540; break;
    case MM_LOENGLISH: units = 100; break;
    case MM_HIENGLISH: units = 1000; break;
    case MM_TWIPS: units = 1440; break;
    case MM_ISOTROPIC:
        // Coming from MM_TEXT, the extents start at tenths of a millimetre with y upwards. From
        // other modes the present extents are kept and just evened out by isotropicFix.
        if (old == MM_TEXT) {
            s.winExt = {254, 254};
            s.vpExt = {dc->dpiX, -dc->dpiY};
        }
        isotropicFix(s);
        break;
    // MM_ANISOTROPIC keeps the extents of the mode before it until the program sets its own.
    default: break;
    }
    // One inch of logical units covers one inch of pixels: MM_TWIPS at 96 dpi maps 1440 units to
    // 96 pixels, 15 to a pixel. The negative height makes y grow upwards.
    if (units) {
        s.winExt = {units, units};
        s.vpExt = {dc->dpiX, -dc->dpiY};
    }
    return old;
}
int GetMapMode(HDC hdc) {
    DcObj* dc = lookupDc(hdc);
    return dc ? dc->st.mapMode : 0;
}

#define LV_DC_POINT(Set, Get, Offset, field)                  \
    BOOL Set(HDC hdc, int x, int y, POINT* old) {             \
        DcObj* dc = lookupDc(hdc);                            \
        if (!dc) return FALSE;                                \
        if (old) *old = dc->st.field;                         \
        dc->st.field = {x, y};                                \
        return TRUE;                                          \
    }                                                         \
    BOOL Get(HDC hdc, POINT* out) {                           \
        DcObj* dc = lookupDc(hdc);                            \
        if (!dc || !out) return FALSE;                        \
        *out = dc->st.field;                                  \
        return TRUE;                                          \
    }                                                         \
    BOOL Offset(HDC hdc, int dx, int dy, POINT* old) {        \
        DcObj* dc = lookupDc(hdc);                            \
        if (!dc) return FALSE;                                \
        if (old) *old = dc->st.field;                         \
        dc->st.field.x += dx;                                 \
        dc->st.field.y += dy;                                 \
        return TRUE;                                          \
    }
// Moving either origin is plain addition without scaling. The two work in opposite directions:
// toDevice subtracts the window origin in logical units and adds the viewport origin in device
// units.
LV_DC_POINT(SetWindowOrgEx, GetWindowOrgEx, OffsetWindowOrgEx, winOrg)
LV_DC_POINT(SetViewportOrgEx, GetViewportOrgEx, OffsetViewportOrgEx, vpOrg)
#undef LV_DC_POINT

static BOOL setExt(HDC hdc, int x, int y, SIZE* old, bool window) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return FALSE;
    SIZE& e = window ? dc->st.winExt : dc->st.vpExt;
    // Filled in before the checks, so the caller gets the present extent even when the new one is
    // refused or ignored.
    if (old) *old = e;
    // The other modes have fixed extents: the call succeeds but changes nothing.
    if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC) return TRUE;
    // Extents are limited to 27 bits, as coordinates are.
    if (x == 0 || y == 0 || std::abs((long long)x) > (1 << 27) || std::abs((long long)y) > (1 << 27))
        return FALSE;
    e = {x, y};
    // In MM_ISOTROPIC this may shrink the viewport even when the window extent was the one set. A
    // program should therefore set the window extent first, so that the viewport it asks for is
    // fitted to the final window.
    isotropicFix(dc->st);
    return TRUE;
}
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old) { return setExt(hdc, x, y, old, true); }
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old) { return setExt(hdc, x, y, old, false); }
BOOL GetWindowExtEx(HDC hdc, SIZE* out) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !out) return FALSE;
    *out = dc->st.winExt;
    return TRUE;
}
BOOL GetViewportExtEx(HDC hdc, SIZE* out) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !out) return FALSE;
    *out = dc->st.vpExt;
    return TRUE;
}
static BOOL scaleExt(HDC hdc, int xn, int xd, int yn, int yd, SIZE* old, bool window) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || xd == 0 || yd == 0) return FALSE;
    SIZE e = window ? dc->st.winExt : dc->st.vpExt;
    if (old) *old = e;
    if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC) return TRUE;
    // old is already filled, so null is passed on. A scaled extent that rounds to 0 is refused by
    // setExt: 1 * 1 / 3 gives 0, and the call returns FALSE.
    return setExt(hdc, MulDiv(e.cx, xn, xd), MulDiv(e.cy, yn, yd), nullptr, window);
}
BOOL ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, SIZE* old) {
    return scaleExt(hdc, xn, xd, yn, yd, old, false);
}
BOOL ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, SIZE* old) {
    return scaleExt(hdc, xn, xd, yn, yd, old, true);
}

BOOL LPtoDP(HDC hdc, POINT* pts, int count) {
    DcObj* dc = lookupDc(hdc);
    // A count of 0 succeeds even without an array. The points are converted in place.
    if (!dc || (count > 0 && !pts) || count < 0) return FALSE;
    for (int i = 0; i < count; ++i) pts[i] = toDevice(dc, pts[i].x, pts[i].y);
    return TRUE;
}
BOOL DPtoLP(HDC hdc, POINT* pts, int count) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || (count > 0 && !pts) || count < 0) return FALSE;
    for (int i = 0; i < count; ++i) pts[i] = toLogical(dc, pts[i].x, pts[i].y);
    return TRUE;
}

// Device capabilities

int GetDeviceCaps(HDC hdc, int index) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return 0;
    bool printer = dc->kind == DcKind::Printer;
    int w = dc->width, h = dc->height;
    // DCs other than printers report the present screen, not their own surface, so a memory DC
    // with a tiny bitmap still gives the full screen size.
    if (!printer) {
        w = screenConfig().width;
        h = screenConfig().height;
    }
    PrinterJobView pv{};
    if (printer) pv = printerView(dc);
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return printer || dc->printerLike ? DT_RASPRINTER : DT_RASDISPLAY;
    // Millimetres from pixels: 1920 pixels at 96 dpi are 1920 * 25.4 / 96 = 508.
    case HORZSIZE: return int(std::lround(w * 25.4 / dc->dpiX));
    case VERTSIZE: return int(std::lround(h * 25.4 / dc->dpiY));
    case HORZRES: return w;
    case VERTRES: return h;
    case DESKTOPHORZRES: return w;
    case DESKTOPVERTRES: return h;
    case LOGPIXELSX: return dc->dpiX;
    case LOGPIXELSY: return dc->dpiY;
    // A printer without colour reports one bit and, under NUMCOLORS, two colours. Everything else
    // is 32-bit, for which the colour count is -1.
    case BITSPIXEL: return printer && !pv.color ? 1 : 32;
    case PLANES: return 1;
    case NUMBRUSHES: case NUMPENS: return -1;
    case NUMCOLORS: return printer && !pv.color ? 2 : -1;
    case NUMMARKERS: return 0;
    case NUMFONTS: return 0;
    case PDEVICESIZE: return 0;
    case CURVECAPS: return 511;
    case LINECAPS: return 254;
    case POLYGONALCAPS: return 255;
    case TEXTCAPS: return 0x7E07;
    case CLIPCAPS: return 1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
               (printer ? RC_BANDING : 0);
    case ASPECTX: case ASPECTY: return 36;
    // The diagonal of a 36 by 36 pixel, 50.9 rounded up; equal sides tell programs that pixels are
    // square.
    case ASPECTXY: return 51;
    case SIZEPALETTE: case NUMRESERVED: return 0;
    case COLORRES: return 24;
    // The whole sheet in pixels, with the margins the printer cannot reach. The offsets below are
    // the ones beginDraw uses to move 0,0 to the printable area. Other DCs have no sheet and give
    // 0.
    case PHYSICALWIDTH: return printer ? pv.physWidth : 0;
    case PHYSICALHEIGHT: return printer ? pv.physHeight : 0;
    case PHYSICALOFFSETX: return printer ? pv.offsetX : 0;
    case PHYSICALOFFSETY: return printer ? pv.offsetY : 0;
    case SCALINGFACTORX: case SCALINGFACTORY: return 0;
    case VREFRESH: return printer ? 0 : 60;
    case BLTALIGNMENT: return 0;
    case SHADEBLENDCAPS: return 0;
    case COLORMGMTCAPS: return 0;
    default: return 0;
    }
}

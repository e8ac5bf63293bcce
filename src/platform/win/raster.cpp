// Raster operations on pixels: the ternary operations of the blits, the
// binary operations of pens, inverting and the focus rectangle. They work on
// the 32-bit pixels of image surfaces directly, since cairo has no such
// operators; on vector devices (printers) the copy forms are drawn with cairo.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/win/draw_library.h"
#include "platform/win/gdi_internal.h"

namespace lv::gdi {

namespace {

uint32_t rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    switch (code) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x55: return ~d;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x33: return ~s;
    case 0x5A: return p ^ d;
    case 0xAA: return d;
    default: break;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

}  // namespace

uint32_t rop2Pixel(int rop2, uint32_t p, uint32_t d) {
    if (rop2 == R2_COPYPEN) return p;
    uint32_t r = 0;
    int code = rop2 - 1;
    for (int i = 0; i < 4; ++i) {
        if (!((code >> i) & 1)) continue;
        r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
    }
    return r;
}

namespace {

uint32_t rop2Apply(int rop2, uint32_t p, uint32_t d) {
    int code = rop2 - 1;
    uint32_t r = 0;
    for (int i = 0; i < 4; ++i) {
        if (!((code >> i) & 1)) continue;
        r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
    }
    return r;
}

uint32_t pixelOf(COLORREF c) {
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

bool usesSource(uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }
bool usesPattern(uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

bool isMonoDc(DcObj* dc) {
    if (dc->kind != DcKind::Memory) return false;
    auto* bm = lookupAs<BitmapObj>(dc->st.bitmap, OBJ_BITMAP);
    return bm && bm->mono;
}

uint32_t toMono(uint32_t v) {
    unsigned lum = ((v >> 16) & 0xFF) * 30 + ((v >> 8) & 0xFF) * 59 + (v & 0xFF) * 11;
    return lum >= 128 * 100 ? 0xFFFFFF : 0;
}

// a + b kept within int.
int addc(int a, long long b) {
    long long v = a + b;
    return int(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, v)));
}

RECT deviceRect(DcObj* dc, int x, int y, int w, int h) {
    POINT a = toDevice(dc, x, y), b = toDevice(dc, addc(x, w), addc(y, h));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The brush's pixels over a device rectangle (solid, hatched or pattern).
std::vector<uint32_t> brushPixels(DcObj* dc, BrushObj* b, const RECT& r) {
    int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<uint32_t> out(size_t(w) * size_t(h), 0);
    if (!b || b->style == BS_NULL) return out;
    if (b->style == BS_SOLID) {
        std::fill(out.begin(), out.end(), pixelOf(brushColorOf(dc, b)));
        return out;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    // Hatch backgrounds in transparent mode keep the destination: paint the
    // brush over a marker colour and read it as "no pattern" later. Here the
    // background is simply the DC's background colour.
    setColor(cr, dc->st.bkColor);
    cairo_paint(cr);
    cairo_translate(cr, -r.left, -r.top);
    cairo_pattern_t* p = brushPattern(dc, b);
    if (p) {
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    unsigned char* d = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[size_t(y) * w + x] = reinterpret_cast<uint32_t*>(d + size_t(y) * stride)[x] & 0xFFFFFF;
    cairo_surface_destroy(s);
    return out;
}

}  // namespace

// Source pixels for a blit: valid ones carry 0xFF in the top byte.
using SourceBuf = std::vector<uint32_t>;

bool ropRect(DcObj* dc, const RECT& r, DWORD rop, const uint32_t* src, int srcStride, BrushObj* brush) {
    uint8_t code = uint8_t((rop >> 16) & 0xFF);
    if (r.right <= r.left || r.bottom <= r.top) return true;
    Pixels px;
    if (!beginPixels(dc, px)) return false;
    bool needS = usesSource(code), needP = usesPattern(code);
    bool mono = isMonoDc(dc);
    Region clip = Region::combine(effectiveClip(dc), Region::fromRect(r), RGN_AND);
    if (clip.empty()) return true;
    // A solid brush copied (the background fills of every paint): the
    // colour goes into the rows at once.
    if (code == 0xF0 && !mono && brush != nullptr && brush->style == BS_SOLID) {
        const uint32_t v = 0xFF000000u | pixelOf(brushColorOf(dc, brush));
        for (const RECT& c : clip.rects) {
            int lo = std::max(c.left, -dc->origin.x), hi = std::min(c.right, px.width - dc->origin.x);
            if (hi <= lo) continue;
            for (int y = c.top; y < c.bottom; ++y) {
                int sy = y + dc->origin.y;
                if (sy < 0 || sy >= px.height) continue;
                uint32_t* row = px.row(sy) + dc->origin.x;
                std::fill(row + lo, row + hi, v);
            }
        }
        endPixels(dc);
        return true;
    }
    // The pattern is made for the clipped part only.
    RECT pr = clip.box();
    int pw = pr.right - pr.left;
    std::vector<uint32_t> pat;
    if (needP) pat = brushPixels(dc, brush, pr);
    for (const RECT& c : clip.rects) {
        for (int y = c.top; y < c.bottom; ++y) {
            int sy = y + dc->origin.y;
            if (sy < 0 || sy >= px.height) continue;
            uint32_t* row = px.row(sy);
            for (int x = c.left; x < c.right; ++x) {
                int sx = x + dc->origin.x;
                if (sx < 0 || sx >= px.width) continue;
                uint32_t s = 0;
                if (needS) {
                    s = src[size_t(y - r.top) * size_t(srcStride) + size_t(x - r.left)];
                    if ((s >> 24) == 0) continue;  // no source pixel here
                }
                uint32_t p = needP ? pat[size_t(y - pr.top) * size_t(pw) + size_t(x - pr.left)] : 0;
                uint32_t v = rop3(code, p, s & 0xFFFFFF, row[sx] & 0xFFFFFF) & 0xFFFFFF;
                if (mono) v = toMono(v);
                row[sx] = 0xFF000000u | v;
            }
        }
    }
    endPixels(dc);
    return true;
}

void rop2Mask(DcObj* dc, cairo_surface_t* mask, int mx, int my, COLORREF color, int rop2) {
    Pixels px;
    if (!beginPixels(dc, px)) return;
    cairo_surface_flush(mask);
    unsigned char* m = cairo_image_surface_get_data(mask);
    int ms = cairo_image_surface_get_stride(mask);
    int mw = cairo_image_surface_get_width(mask), mh = cairo_image_surface_get_height(mask);
    uint32_t p = pixelOf(color);
    bool mono = isMonoDc(dc);
    for (int y = 0; y < mh; ++y) {
        int sy = y + my;
        if (sy < 0 || sy >= px.height) continue;
        // The mask was drawn with the DC's own transform: its rows are surface rows.
        auto* row = reinterpret_cast<uint32_t*>(px.data + size_t(sy) * px.stride);
        for (int x = 0; x < mw; ++x) {
            if (m[size_t(y) * ms + x] < 128) continue;
            int sx = x + mx;
            if (sx < 0 || sx >= px.width) continue;
            uint32_t v = rop2Apply(rop2, p, row[sx] & 0xFFFFFF) & 0xFFFFFF;
            if (mono) v = toMono(v);
            row[sx] = 0xFF000000u | v;
        }
    }
    endPixels(dc);
}

namespace {

// Reads the source pixels for the part sub of a destination rectangle of
// w x h pixels, which shows the source block (sx, sy, sw, sh) stretched by
// nearest pixel (mirrored when flipX / flipY), converted for dst. The result
// holds sub's pixels row by row; valid ones carry 0xFF in the top byte.
bool readSource(DcObj* src, DcObj* dst, int sx, int sy, int sw, int sh, int w, int h, const RECT& sub,
                int subX, int subY, bool flipX, bool flipY, SourceBuf& out, bool keyed = false,
                COLORREF key = 0) {
    Pixels px;
    if (!beginPixels(src, px)) return false;
    int cw = sub.right - sub.left, ch = sub.bottom - sub.top;
    out.assign(size_t(cw) * size_t(ch), 0);
    bool srcMono = isMonoDc(src), dstMono = isMonoDc(dst);
    uint32_t fg = pixelOf(dst->st.textColor), bg = pixelOf(dst->st.bkColor);
    uint32_t srcBk = pixelOf(src->st.bkColor), keyPx = pixelOf(key);
    for (int y = 0; y < ch; ++y) {
        int dy = subY + y;  // row within the whole destination
        if (flipY) dy = h - 1 - dy;
        int py = sy + int(std::floor((dy + 0.5) * sh / double(h)));
        for (int x = 0; x < cw; ++x) {
            int dx = subX + x;
            if (flipX) dx = w - 1 - dx;
            int pxx = sx + int(std::floor((dx + 0.5) * sw / double(w)));
            int ssx = pxx + src->origin.x, ssy = py + src->origin.y;
            if (ssx < 0 || ssy < 0 || ssx >= px.width || ssy >= px.height) continue;
            if (pxx < 0 || py < 0 || (src->width && pxx >= src->width) || (src->height && py >= src->height))
                continue;
            uint32_t v = px.row(ssy)[ssx] & 0xFFFFFF;
            if (keyed && v == keyPx) continue;
            if (srcMono && !dstMono) v = v ? bg : fg;
            else if (!srcMono && dstMono) v = v == srcBk ? 0xFFFFFF : 0;
            out[size_t(y) * cw + x] = 0xFF000000u | v;
        }
    }
    return true;
}

// Draws source pixels (w x h) into the device rectangle r of a vector device
// (a printer), scaled by cairo. Paper has no pixels to combine with, so the
// operations are approximated on a white page: AND leaves out white source
// pixels, OR leaves out black ones, NOTSRCCOPY inverts, the rest copy.
void paintSource(DcObj* dc, const RECT& r, const SourceBuf& buf, int w, int h, uint8_t code) {
    cairo_t* cr = beginDraw(dc);
    if (!cr) return;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* d = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = buf[size_t(y) * w + x];
            uint32_t c = v & 0xFFFFFF;
            if ((v >> 24) == 0) v = 0;
            else if (code == 0x33) v = 0xFF000000u | (~v & 0xFFFFFF);
            else if (code == 0x88 && c == 0xFFFFFF) v = 0;
            else if (code == 0xEE && c == 0) v = 0;
            reinterpret_cast<uint32_t*>(d + size_t(y) * stride)[x] = v;
        }
    cairo_surface_mark_dirty(img);
    cairo_save(cr);
    cairo_translate(cr, r.left, r.top);
    cairo_scale(cr, double(r.right - r.left) / w, double(r.bottom - r.top) / h);
    cairo_set_source_surface(cr, img, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(img);
}

// Pattern-only operations on a vector device.
void paintPattern(DcObj* dc, const RECT& r, uint8_t code) {
    cairo_t* cr = beginDraw(dc);
    if (!cr) return;
    if (code == 0x00 || code == 0xFF) {
        setColor(cr, code ? 0xFFFFFF : 0);
    } else if (code == 0xF0) {
        cairo_pattern_t* p = brushPattern(dc, brushOf(dc));
        if (!p) return;
        cairo_set_source(cr, p);
        cairo_pattern_destroy(p);
    } else {
        return;  // destination-reading operations have no meaning on paper
    }
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
}

// A plain copy between two raster surfaces at the same size, which every
// double-buffered paint makes: row by row, without the general path's source
// buffer and per-pixel operation. False when it does not apply.
bool copySameSize(DcObj* src, DcObj* dst, int ssx, int ssy, const RECT& r, const Region& vis) {
    if (src->surface == dst->surface || isMonoDc(src) || isMonoDc(dst)) return false;
    Pixels s, d;
    if (!beginPixels(src, s) || !beginPixels(dst, d)) return false;
    // Destination column x reads source column x + shiftX (device pixels).
    const int shiftX = ssx - r.left + src->origin.x;
    for (const RECT& c : vis.rects) {
        int lo = std::max({c.left, r.left - ssx, -shiftX, -dst->origin.x});
        int hi = std::min({c.right, s.width - shiftX, d.width - dst->origin.x});
        if (src->width) hi = std::min(hi, r.left - ssx + src->width);
        if (hi <= lo) continue;
        for (int y = c.top; y < c.bottom; ++y) {
            int py = ssy + (y - r.top);
            if (py < 0 || (src->height && py >= src->height)) continue;
            int sy = py + src->origin.y, dy = y + dst->origin.y;
            if (sy < 0 || sy >= s.height || dy < 0 || dy >= d.height) continue;
            const uint32_t* from = s.row(sy) + shiftX;
            uint32_t* to = d.row(dy) + dst->origin.x;
            for (int x = lo; x < hi; ++x) to[x] = 0xFF000000u | from[x];
        }
    }
    endPixels(dst);
    return true;
}

BOOL blit(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop,
          const char* name, bool keyed = false, COLORREF key = 0) {
    DcObj* dst = lookupDc(hdst);
    if (!dst) return FALSE;
    uint8_t code = uint8_t((rop >> 16) & 0xFF);
    bool needS = usesSource(code) || keyed;
    DcObj* src = nullptr;
    if (needS) {
        src = lookupDc(hsrc);
        if (!src) return FALSE;
    }
    RECT r = deviceRect(dst, x, y, w, h);
    bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
    record(dst, name, {int(r.left), int(r.top), int(r.right), int(r.bottom), sx, sy, sw, sh, int(rop)});
    int dw = r.right - r.left, dh = r.bottom - r.top;
    if (dw <= 0 || dh <= 0) return TRUE;
    // Only the part within the clip is worked on.
    Region vis = Region::combine(effectiveClip(dst), Region::fromRect(r), RGN_AND);
    if (vis.empty()) return TRUE;
    RECT sub = vis.box();
    int cw = sub.right - sub.left;
    SourceBuf buf;
    if (needS && !dst->vector) {
        POINT s0 = toDevice(src, sx, sy), s1 = toDevice(src, addc(sx, sw), addc(sy, sh));
        int ssx = std::min(s0.x, s1.x), ssy = std::min(s0.y, s1.y);
        int ssw = std::abs(s1.x - s0.x), ssh = std::abs(s1.y - s0.y);
        if (ssw == 0 || ssh == 0) return FALSE;
        if (code == 0xCC && !keyed && ssw == dw && ssh == dh && !flipX && !flipY && !src->vector &&
            copySameSize(src, dst, ssx, ssy, r, vis))
            return TRUE;
        if (!readSource(src, dst, ssx, ssy, ssw, ssh, dw, dh, sub, sub.left - r.left, sub.top - r.top,
                        flipX, flipY, buf, keyed, key))
            return FALSE;
    }
    if (!dst->vector && ropRect(dst, sub, rop, needS ? buf.data() : nullptr, cw, brushOf(dst)))
        return TRUE;
    if (!needS) {
        paintPattern(dst, sub, code);
        return TRUE;
    }
    // Vector devices: read the source at its own size and let cairo scale it.
    POINT s0 = toDevice(src, sx, sy), s1 = toDevice(src, addc(sx, sw), addc(sy, sh));
    int ssw = std::abs(s1.x - s0.x), ssh = std::abs(s1.y - s0.y);
    if (ssw == 0 || ssh == 0 || (long long)ssw * ssh > (1LL << 24)) return FALSE;
    RECT whole{0, 0, ssw, ssh};
    if (!readSource(src, dst, std::min(s0.x, s1.x), std::min(s0.y, s1.y), ssw, ssh, ssw, ssh, whole, 0, 0,
                    flipX, flipY, buf, keyed, key))
        return FALSE;
    paintSource(dst, r, buf, ssw, ssh, code);
    return TRUE;
}

}  // namespace

}  // namespace lv::gdi

using namespace lv::gdi;

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    uint8_t code = uint8_t((rop >> 16) & 0xFF);
    if (usesSource(code)) return FALSE;
    return blit(hdc, x, y, w, h, nullptr, 0, 0, 1, 1, rop, "PatBlt");
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    return blit(dst, x, y, w, h, src, sx, sy, w, h, rop, "BitBlt");
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
    return blit(dst, x, y, w, h, src, sx, sy, sw, sh, rop, "StretchBlt");
}

BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                    UINT transparent) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return FALSE;
    return blit(dst, x, y, w, h, src, sx, sy, sw, sh, SRCCOPY, "TransparentBlt", true, transparent);
}

BOOL InvertRect(HDC hdc, const RECT* rc) {
    if (!rc) return FALSE;
    return blit(hdc, rc->left, rc->top, addc(rc->right, -(long long)rc->left),
                addc(rc->bottom, -(long long)rc->top), nullptr, 0, 0, 1, 1, DSTINVERT, "InvertRect");
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
    DcObj* dc = lookupDc(hdc);
    auto* r = lookupAs<RegionObj>(rgn, OBJ_REGION);
    if (!dc || !r) return FALSE;
    for (const RECT& rr : r->rgn.rects) {
        POINT a = toDevice(dc, rr.left, rr.top), b = toDevice(dc, rr.right, rr.bottom);
        ropRect(dc, {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)},
                DSTINVERT, nullptr, 0, nullptr);
    }
    RECT box = r->rgn.box();
    record(dc, "InvertRgn", {int(box.left), int(box.top), int(box.right), int(box.bottom)});
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !rc) return FALSE;
    POINT a = toDevice(dc, rc->left, rc->top), b = toDevice(dc, rc->right, rc->bottom);
    RECT r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    record(dc, "DrawFocusRect", {int(r.left), int(r.top), int(r.right), int(r.bottom)});
    if (r.right <= r.left || r.bottom <= r.top) return TRUE;
    Pixels px;
    if (!beginPixels(dc, px)) return TRUE;
    // A dotted frame, every other pixel inverted, so drawing it twice removes it.
    Region clip = effectiveClip(dc);
    auto flip = [&](int x, int y) {
        if (((x + y) & 1) || !clip.contains(x, y)) return;
        int sx = x + dc->origin.x, sy = y + dc->origin.y;
        if (sx < 0 || sy < 0 || sx >= px.width || sy >= px.height) return;
        uint32_t* p = &px.row(sy)[sx];
        *p = 0xFF000000u | (~*p & 0xFFFFFF);
    };
    // Only the part of the frame within the clip box is walked.
    RECT cb = clip.box();
    int x0 = std::max(r.left, cb.left), x1 = std::min(r.right, cb.right);
    int y0 = std::max(r.top + 1, cb.top), y1 = std::min(r.bottom - 1, cb.bottom);
    for (int x = x0; x < x1; ++x) {
        flip(x, r.top);
        if (r.bottom - 1 > r.top) flip(x, r.bottom - 1);
    }
    for (int y = y0; y < y1; ++y) {
        flip(r.left, y);
        if (r.right - 1 > r.left) flip(r.right - 1, y);
    }
    endPixels(dc);
    return TRUE;
}

// DIB pixels to a device: drawn through a temporary memory DC over the DIB.
int StretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !bits || !bmi) return 0;
    cairo_surface_t* s = surfaceFromDib(bmi, bits, usage);
    if (!s) return 0;
    int H = cairo_image_surface_get_height(s);
    // Source y counts from the bottom for bottom-up DIBs.
    int top = bmi->bmiHeader.biHeight > 0 ? addc(H, -(long long)sy - sh) : sy;
    HDC mem = CreateCompatibleDC(nullptr);
    DcObj* m = lookupDc(mem);
    auto* bm = new BitmapObj;
    bm->surface = s;
    bm->width = cairo_image_surface_get_width(s);
    bm->height = H;
    bm->bpp = bmi->bmiHeader.biBitCount;
    HBITMAP hb = static_cast<HBITMAP>(addObject(bm));
    HGDIOBJ old = SelectObject(mem, hb);
    m->recording = false;
    bool wasRecording = dc->recording;
    dc->recording = false;
    BOOL ok = StretchBlt(hdc, x, y, w, h, mem, sx, top, sw, sh, rop);
    dc->recording = wasRecording;
    POINT a = toDevice(dc, x, y), b = toDevice(dc, x + w, y + h);
    record(dc, "StretchDIBits", {int(a.x), int(a.y), int(b.x), int(b.y), sx, sy, sw, sh, int(rop)});
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(hb);
    return ok ? std::abs(sh) : 0;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* bmi, UINT usage) {
    if (!bmi || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return 0;
    // Only whole DIBs (all scan lines given at once) are drawn.
    int H = bmi->bmiHeader.biHeight < 0 ? -bmi->bmiHeader.biHeight : bmi->bmiHeader.biHeight;
    if (start != 0 || lines < UINT(H)) return 0;
    int r = StretchDIBits(hdc, x, y, int(w), int(h), sx, sy, int(w), int(h), bits, bmi, usage, SRCCOPY);
    return r ? int(lines) : 0;
}

BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
              RECT* updateRect) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return FALSE;
    auto devRect = [dc](const RECT& r) {
        POINT a = toDevice(dc, r.left, r.top), b = toDevice(dc, r.right, r.bottom);
        return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    };
    RECT src = scroll ? devRect(*scroll) : RECT{0, 0, dc->width, dc->height};
    Region limit = Region::fromRect(clip ? devRect(*clip) : src);
    limit = Region::combine(limit, effectiveClip(dc), RGN_AND);
    int ddx = deviceLen(dc, dx, false) * (dx < 0 ? -1 : 1);
    int ddy = deviceLen(dc, dy, true) * (dy < 0 ? -1 : 1);
    // Destination of the moved pixels, limited by the clip.
    Region srcRgn = Region::combine(Region::fromRect(src), limit, RGN_AND);
    Region moved = srcRgn;
    moved.offset(ddx, ddy);
    moved = Region::combine(moved, limit, RGN_AND);
    Pixels px;
    if (beginPixels(dc, px)) {
        RECT box = moved.box();
        int w = box.right - box.left, h = box.bottom - box.top;
        if (w > 0 && h > 0) {
            std::vector<uint32_t> copy(size_t(w) * size_t(h), 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int sx = box.left + x - ddx + dc->origin.x, sy = box.top + y - ddy + dc->origin.y;
                    if (sx >= 0 && sy >= 0 && sx < px.width && sy < px.height)
                        copy[size_t(y) * w + x] = px.row(sy)[sx];
                }
            for (const RECT& r : moved.rects)
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x) {
                        int sx = x + dc->origin.x, sy = y + dc->origin.y;
                        if (sx >= 0 && sy >= 0 && sx < px.width && sy < px.height)
                            px.row(sy)[sx] = copy[size_t(y - box.top) * w + (x - box.left)];
                    }
            endPixels(dc);
        }
    }
    record(dc, "ScrollDC", {dx, dy, int(src.left), int(src.top), int(src.right), int(src.bottom)});
    // What the scroll uncovered: the clip area not reached by moved pixels.
    Region uncovered = Region::combine(srcRgn, moved, RGN_DIFF);
    if (auto* u = lookupAs<RegionObj>(update, OBJ_REGION)) u->rgn = uncovered;
    if (updateRect) {
        RECT b = uncovered.box();
        POINT p[2] = {{b.left, b.top}, {b.right, b.bottom}};
        DPtoLP(hdc, p, 2);
        *updateRect = {std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
                       std::max(p[0].y, p[1].y)};
    }
    return TRUE;
}

/*
 * Computes check-box and radio-button glyphs pixel by pixel as colour arrays and turns them into
 * GDI bitmaps. shCreateButtonGlyph picks the pixel function for the kind and hands its rows to
 * shBitmapFromPixels. Frame colours are read from the system on each call, so a finished bitmap
 * keeps the colours of that moment. The remaining functions draw, stretch or recolour what the
 * caller passes in and keep no state between calls.
 */
#include "platform/win/button_glyphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/win/gdi.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

constexpr int kGlyphSize = 13;

// Distance of a point from a segment.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    // Where the point falls along the segment, 0 at one end and 1 at the other; the clamp makes
    // points past an end measure to that end. The ends must differ, or this divides by zero.
    double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    double cx = ax + t * dx - px, cy = ay + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

// The check mark inside a square of the given inner origin and edge: two
// strokes about a sixth of the edge thick.
bool OnCheckMark(int x, int y, double origin, double edge) {
    // The 0.5 measures from the pixel's centre. With an edge of 9 the half thickness is 1.0; below
    // an edge of 8.1 the floor of 0.9 stops the strokes from thinning further.
    double px = x + 0.5 - origin, py = y + 0.5 - origin;
    double half = std::max(0.9, edge / 9.0);
    return SegmentDistance(px, py, edge * 0.18, edge * 0.48, edge * 0.40, edge * 0.72) <= half ||
           SegmentDistance(px, py, edge * 0.40, edge * 0.72, edge * 0.84, edge * 0.22) <= half;
}

std::vector<COLORREF> CheckBoxPixels(int n, int state, COLORREF fill, bool threeD) {
    std::vector<COLORREF> px(size_t(n) * n, fill);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW),
                   light = GetSysColor(COLOR_3DLIGHT), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const int frame = threeD ? 2 : 1;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            COLORREF& p = px[size_t(y) * n + x];
            // Distance to the nearest edge, 0 being the outermost ring. With n 13, pixel (1, 5)
            // gives min(1, 5, 11, 7) = 1: the inner ring of a sunken frame, but already the inside
            // of a flat one.
            int ring = std::min(std::min(x, y), std::min(n - 1 - x, n - 1 - y));
            if (ring >= frame) {
                if (state != glyphStateUnchecked && OnCheckMark(x, y, frame, n - 2 * frame))
                    p = state == glyphStateThird ? shadow : RGB(0, 0, 0);
                continue;
            }
            if (!threeD) {
                p = RGB(0, 0, 0);
                continue;
            }
            // The strict comparisons give each ring's top-right and bottom-left corners to the
            // lower-right colours, as for pixel (0, 12) with n 13.
            bool topLeft = (x == ring && y < n - 1 - ring) || (y == ring && x < n - 1 - ring);
            p = ring == 0 ? (topLeft ? shadow : highlight) : (topLeft ? dark : light);
        }
    return px;
}

std::vector<COLORREF> RadioPixels(int n, bool checked, COLORREF fill, bool threeD) {
    std::vector<COLORREF> px(size_t(n) * n, kGlyphTransparent);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW),
                   light = GetSysColor(COLOR_3DLIGHT), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const double c = n / 2.0, r = n / 2.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double dx = x + 0.5 - c, dy = y + 0.5 - c;
            double d = std::sqrt(dx * dx + dy * dy);
            // Pixels outside the circle keep the key colour. With n 13 a corner pixel's centre
            // lies about 8.5 from the middle, beyond the radius of 6.5.
            if (d > r) continue;
            COLORREF& p = px[size_t(y) * n + x];
            // The colours change on the diagonal from bottom left to top right; pixels exactly on
            // it count as lower right.
            bool upperLeft = dx + dy < 0;
            if (d > r - 1) {
                p = threeD ? (upperLeft ? shadow : highlight) : RGB(0, 0, 0);
            } else if (threeD && d > r - 2) {
                p = upperLeft ? dark : light;
            } else {
                // The dot's radius is a sixth of the size, about 2.17 at 13, with a floor of 1.5.
                p = checked && d <= std::max(1.5, n / 6.0) ? RGB(0, 0, 0) : fill;
            }
        }
    return px;
}

}  // namespace

int shGetButtonGlyphSize() {
    return kGlyphSize;
}

HBITMAP shBitmapFromPixels(int width, int height, const std::vector<COLORREF>& pixels) {
    if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * height) return nullptr;
    std::vector<uint32_t> bits(size_t(width) * height);
    // COLORREF keeps red in the low byte, a 32-bit DIB pixel keeps blue there, so the two swap:
    // 0x0000FF becomes 0xFF0000.
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = (uint32_t(GetRValue(pixels[i])) << 16) | (uint32_t(GetGValue(pixels[i])) << 8) |
                  GetBValue(pixels[i]);
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // The negative height marks the rows as top-down; a positive one would turn the picture upside
    // down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, bits.data(), &info, DIB_RGB_COLORS);
    DeleteDC(screen);
    return bitmap;
}

HBITMAP shCreateButtonGlyph(int kind, int state, COLORREF fill, bool threeD, int size) {
    int n = size > 0 ? size : kGlyphSize;
    if (kind == glyphCheckBox) return shBitmapFromPixels(n, n, CheckBoxPixels(n, state, fill, threeD));
    if (kind == glyphRadioButton)
        return shBitmapFromPixels(n, n, RadioPixels(n, state != glyphStateUnchecked, fill, threeD));
    return nullptr;
}

BOOL shDrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y, COLORREF key) {
    BITMAP info{};
    if (dc == nullptr || bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0) return FALSE;
    HDC source = CreateCompatibleDC(nullptr);
    if (source == nullptr) return FALSE;
    HGDIOBJ old = SelectObject(source, bitmap);
    BOOL ok = TransparentBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, info.bmWidth, info.bmHeight, key);
    // The caller's bitmap must leave the temporary context before that is deleted, whether or not
    // the copy worked.
    SelectObject(source, old);
    DeleteDC(source);
    return ok;
}

HBITMAP shStretchBitmap(HBITMAP bitmap, int width, int height) {
    BITMAP info{};
    if (bitmap == nullptr || width <= 0 || height <= 0 || GetObjectW(bitmap, sizeof info, &info) == 0) return nullptr;
    HDC source = CreateCompatibleDC(nullptr);
    HDC target = CreateCompatibleDC(nullptr);
    // Made for the screen: a new memory device context holds a monochrome
    // bitmap, and a bitmap made for it would be monochrome too.
    HDC screen = GetDC(nullptr);
    HBITMAP stretched = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    if (stretched != nullptr) {
        HGDIOBJ oldSource = SelectObject(source, bitmap);
        HGDIOBJ oldTarget = SelectObject(target, stretched);
        // Drops or repeats whole pixels instead of blending them, so a key colour still matches
        // after stretching.
        SetStretchBltMode(target, COLORONCOLOR);
        StretchBlt(target, 0, 0, width, height, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        SelectObject(target, oldTarget);
        SelectObject(source, oldSource);
    }
    DeleteDC(target);
    DeleteDC(source);
    return stretched;
}

void shDrawDisabledLook(HDC dc, const RECT& rect) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (dc == nullptr || w <= 0 || h <= 0) return;
    // Everything is read before anything is written: the passes below overwrite the picture they
    // depend on, and an unreadable pixel must end the call with nothing changed.
    std::vector<COLORREF> before(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = GetPixel(dc, rect.left + x, rect.top + y);
            if (c == CLR_INVALID) return;  // nothing to read on this device
            before[size_t(y) * w + x] = c;
        }
    const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW),
                   highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    // Dark means a channel sum below 432: grey 128 (384) is dark, grey 192 (576) is not and gets
    // wiped to the face colour.
    auto dark = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 0x90; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = before[size_t(y) * w + x];
            if (c == face) continue;
            SetPixel(dc, rect.left + x, rect.top + y, face);
        }
    // Highlights go down before shadows, so where one lands on another dark pixel the shadow wins.
    // The bounds check keeps the offset copy inside the rectangle.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dark(before[size_t(y) * w + x]) && x + 1 < w && y + 1 < h)
                SetPixel(dc, rect.left + x + 1, rect.top + y + 1, highlight);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dark(before[size_t(y) * w + x])) SetPixel(dc, rect.left + x, rect.top + y, shadow);
}

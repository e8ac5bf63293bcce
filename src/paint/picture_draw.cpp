#include "paint/picture_draw.h"

#include <algorithm>
#include <vector>

#include "platform/win/button_glyphs.h"
#include "platform/win/gdi.h"

namespace {

// The colour that marks left-out pixels in the bitmap handed to the blit.
constexpr COLORREF kHole = 0xFF00FF;

// The picture's pixels turned clockwise, as colours; pixels mostly
// transparent, and those of the key colour, become holes.
std::vector<COLORREF> Pixels(const shImage& image, const PictureLook& look, int* width, int* height) {
    const int w = image.width, h = image.height;
    const int turns = ((look.rotation % 360 + 360) % 360) / 90;
    *width = turns % 2 == 0 ? w : h;
    *height = turns % 2 == 0 ? h : w;
    std::vector<COLORREF> out(size_t(w) * h, kHole);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t p = image.pixels[size_t(y) * w + x];
            uint32_t a = p >> 24;
            COLORREF c = kHole;
            if (a >= 128) {
                // Premultiplied: back to the full colour.
                auto full = [a](uint32_t v) { return BYTE(std::min<uint32_t>(255, v * 255 / a)); };
                c = RGB(full((p >> 16) & 0xFF), full((p >> 8) & 0xFF), full(p & 0xFF));
                if (c == kHole) c = RGB(254, 0, 255);  // a real magenta stays visible
                if (look.keyed && c == (look.key & 0xFFFFFF)) c = kHole;
            }
            int tx = x, ty = y;
            switch (turns) {
            case 1: tx = h - 1 - y, ty = x; break;
            case 2: tx = w - 1 - x, ty = h - 1 - y; break;
            case 3: tx = y, ty = w - 1 - x; break;
            default: break;
            }
            out[size_t(ty) * *width + tx] = c;
        }
    return out;
}

}  // namespace

void DrawPicture(HDC dc, const shImage& image, const RECT& rect, const PictureLook& look) {
    const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    if (dc == nullptr || image.width <= 0 || image.height <= 0 || rw <= 0 || rh <= 0) return;
    int w = 0, h = 0;
    std::vector<COLORREF> pixels = Pixels(image, look, &w, &h);
    HBITMAP bitmap = shBitmapFromPixels(w, h, pixels);
    if (bitmap == nullptr) return;
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, bitmap);
    if (look.stretch) {
        TransparentBlt(dc, rect.left, rect.top, rw, rh, source, 0, 0, w, h, kHole);
    } else {
        const int tw = std::max(1, int(w * look.scaleX)), th = std::max(1, int(h * look.scaleY));
        int saved = SaveDC(dc);
        IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
        for (int y = rect.top; y < rect.bottom; y += th)
            for (int x = rect.left; x < rect.right; x += tw) TransparentBlt(dc, x, y, tw, th, source, 0, 0, w, h, kHole);
        RestoreDC(dc, saved);
    }
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
}

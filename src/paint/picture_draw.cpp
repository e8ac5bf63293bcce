#include "paint/picture_draw.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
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
    // The picture is first scaled to the size it is drawn at (made once per
    // size and kept with the picture), so each row draws only that many
    // pixels whatever the picture's own size.
    const bool turned = ((look.rotation % 360 + 360) % 360) / 90 % 2 == 1;
    const int shownW = turned ? image.height : image.width, shownH = turned ? image.width : image.height;
    const int tw = look.stretch ? rw : std::max(1, int(shownW * look.scaleX));
    const int th = look.stretch ? rh : std::max(1, int(shownH * look.scaleY));
    // At the size the device shows it (a zoomed page shows more pixels).
    POINT corners[2] = {{0, 0}, {tw, th}};
    LPtoDP(dc, corners, 2);
    const int dw = std::max(1, std::abs(int(corners[1].x - corners[0].x)));
    const int dh = std::max(1, std::abs(int(corners[1].y - corners[0].y)));
    std::shared_ptr<const shImage> scaled = shImageScaled(&image, turned ? dh : dw, turned ? dw : dh);
    if (scaled == nullptr) return;
    int w = 0, h = 0;
    std::vector<COLORREF> pixels = Pixels(*scaled, look, &w, &h);
    HBITMAP bitmap = shBitmapFromPixels(w, h, pixels);
    if (bitmap == nullptr) return;
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, bitmap);
    if (look.stretch) {
        TransparentBlt(dc, rect.left, rect.top, rw, rh, source, 0, 0, w, h, kHole);
    } else {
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

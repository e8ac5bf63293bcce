/*
 * Measures and draws text with the font selected in the device context, and maps alignment codes
 * to DrawText formats. MeasureText chooses between line splitting, accelerator stripping and a
 * plain measurement. DrawObjectTextIn needs the alignment besides the format, since justification
 * is not part of the format; unturned text goes through the DrawText calls, turned text is placed
 * by its own geometry.
 */
#include "paint/text_services.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"

namespace {

SIZE Extent(HDC dc, const char16_t* text, int32_t length) {
    SIZE size{0, 0};
    if (!GetTextExtentPointW(dc, text, length, &size)) {
        return SIZE{0, 0};
    }
    return size;
}

}  // namespace

SIZE MeasureText(HDC dc, const char16_t* text, int32_t length, bool stripAccelerators) {
    if (text == nullptr) {
        return SIZE{0, 0};
    }
    // A negative length means the text runs to its terminating zero.
    if (length < 0) {
        length = int32_t(std::char_traits<char16_t>::length(text));
    }
    std::u16string_view all(text, size_t(length));
    // A text with carriage returns is measured with its '&' characters in place; stripAccelerators
    // is not looked at.
    if (all.find(u'\r') != std::u16string_view::npos) {
        SIZE out{0, 0};
        int32_t lines = 0;
        int32_t tallest = 0;
        size_t start = 0;
        // The <= lets a closing carriage return count as one more, empty line: "ab\r" gives two
        // lines.
        while (start <= all.size()) {
            size_t end = all.find(u'\r', start);
            std::u16string_view line = all.substr(start, end == std::u16string_view::npos ? all.npos : end - start);
            SIZE s = Extent(dc, line.data(), int32_t(line.size()));
            out.cx = std::max(out.cx, s.cx);
            tallest = std::max<int32_t>(tallest, s.cy);
            ++lines;
            if (end == std::u16string_view::npos) {
                break;
            }
            start = end + 1;
            if (start < all.size() && all[start] == u'\n') {
                ++start;
            }
        }
        out.cy = tallest * lines;
        return out;
    }
    if (stripAccelerators && length < 256 && all.find(u'&') != std::u16string_view::npos) {
        std::u16string shown;
        for (size_t i = 0; i < all.size(); ++i) {
            // "A&&B &C" is measured as "A&B C"; a lone '&' at the end is dropped too.
            if (all[i] == u'&') {
                if (i + 1 < all.size() && all[i + 1] == u'&') {
                    shown += u'&';
                    ++i;
                }
                continue;
            }
            shown += all[i];
        }
        return Extent(dc, shown.data(), int32_t(shown.size()));
    }
    return Extent(dc, text, length);
}

int32_t LineHeight(HDC dc) {
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(dc, &tm)) {
        return 0;
    }
    return tm.tmHeight + tm.tmExternalLeading;
}

void SetTextMapMode(HDC dc) {
    SetMapMode(dc, MM_TEXT);
}

UINT ObjectTextFormat(int32_t alignment, bool wrap, bool ellipsis) {
    UINT format = DT_NOPREFIX;
    if (alignment == 1) {
        format |= DT_RIGHT;
    } else if (alignment == 2) {
        format |= DT_CENTER;
    }
    if (wrap) {
        format |= DT_WORDBREAK;
    } else {
        // DT_VCENTER takes effect only together with DT_SINGLELINE.
        format |= DT_SINGLELINE | DT_VCENTER;
    }
    if (ellipsis) {
        format |= DT_END_ELLIPSIS;
    }
    return format;
}

void DrawObjectTextIn(HDC dc, const std::u16string& text, RECT rc, UINT format, int32_t alignment,
                      int32_t escapement) {
    // 3600 tenths are a full turn, so multiples of it draw as unturned text.
    if (escapement % 3600 == 0) {
        if (alignment == 3 && (format & DT_WORDBREAK) != 0) {
            lvDrawTextJustified(dc, text.c_str(), -1, &rc, format);
        } else {
            DrawTextW(dc, text.c_str(), -1, &rc, format);
        }
        return;
    }
    // One line along the turned baseline: the corners of its cell from the
    // reference point (top left of the cell), then the point that puts them
    // inside the rectangle.
    SIZE size = MeasureText(dc, text.c_str(), int32_t(text.size()), false);
    // y grows downward, hence the minus in ay. At 900, a text of 100 by 20 gives ax 0, ay -100, nx
    // 20, ny 0: its corners span x 0 to 20 and y -100 to 0, so left aligned it starts at rc.left,
    // rc.bottom.
    const double angle = escapement / 10.0 * M_PI / 180.0;
    const double ax = std::cos(angle) * size.cx, ay = -std::sin(angle) * size.cx;  // along the baseline
    const double nx = std::sin(angle) * size.cy, ny = std::cos(angle) * size.cy;   // down the cell
    const double xs[] = {0, ax, nx, ax + nx}, ys[] = {0, ay, ny, ay + ny};
    const double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    double x = rc.left - minX;
    if (alignment == 1) {
        x = rc.right - maxX;
    } else if (alignment == 2) {
        x = (rc.left + rc.right - minX - maxX) / 2;
    }
    double y = (rc.top + rc.bottom - minY - maxY) / 2;
    // Half a pixel of slack keeps the rounding error at 180 degrees from passing for a rise; such
    // text stays centred vertically.
    if (ay < -0.5) {
        y = rc.bottom - maxY;  // rising text starts at the bottom
    } else if (ay > 0.5) {
        y = rc.top - minY;  // falling text starts at the top
    }
    // The point worked out above is the cell's top left corner, so the alignment has to say the
    // same; the previous setting is put back after drawing.
    UINT align = SetTextAlign(dc, TA_LEFT | TA_TOP);
    const UINT clip = (format & DT_NOCLIP) != 0 ? 0 : ETO_CLIPPED;
    ExtTextOutW(dc, int(std::lround(x)), int(std::lround(y)), clip, &rc, text.c_str(), UINT(text.size()), nullptr);
    SetTextAlign(dc, align);
}

// Words broken over lines start at the top: DT_VCENTER and DT_BOTTOM need DT_SINGLELINE, so case 3
// carries neither.
UINT ButtonTextFormat(int32_t horizontal, int32_t vertical) {
    UINT format = horizontal == 1 ? DT_LEFT : horizontal == 2 ? DT_RIGHT : DT_CENTER;
    switch (vertical) {
    case 1: return format | DT_SINGLELINE | DT_TOP;
    case 2: return format | DT_SINGLELINE | DT_BOTTOM;
    case 3: return format | DT_WORDBREAK;
    default: return format | DT_SINGLELINE | DT_VCENTER;
    }
}

/*
 * Converts colour words, pen style words, numbers and dialog names into the forms that drawing and
 * the dialogs work with. HatchForColor builds on the system-colour resolver and the default
 * palette, so a change to the palette also changes the hatches. The name functions work over runs
 * of consecutive string ids, which ties the order of those strings to the numeric values. Nothing
 * here keeps state between calls.
 */
#include "graph/graph_color.h"

#include <cmath>
#include <string_view>

#include "platform/shr/text16.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/gdiconst.h"
#include "platform/win/winconst.h"
#include "resources/graph_strings.h"

uint32_t ResolveSystemColor(uint32_t color) {
    int index = 0;
    if ((color & graphColorDesktop) != 0) index = COLOR_BACKGROUND;
    else if ((color & graphColorWindowText) != 0) index = COLOR_WINDOWTEXT;
    else if ((color & graphColorWorkspace) != 0) index = COLOR_APPWORKSPACE;
    else if ((color & graphColorWindow) != 0) index = COLOR_WINDOW;
    else if ((color & graphColorButtonFace) != 0) index = COLOR_BTNFACE;
    else if ((color & graphColorSystem) != 0) index = int(int16_t(uint16_t(color & 0xFFFF)));
    else return color;
    // Button face, 0x04000000, with a current system colour of 0x00F0F0F0 gives 0x04F0F0F0. The
    // flag survives, so a later call resolves the colour again.
    return (color & graphColorFlags) | (GetSysColor(index) & 0x00FFFFFFu);
}

COLORREF DefaultPaletteColor(int n) {
    static constexpr COLORREF kPalette[14] = {
        0x808080, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF,
        0x000080, 0x008000, 0x800000, 0x008080, 0x808000, 0x800080, 0xC000C0,
    };
    // The remainder of a negative number is negative or zero in C++: -1 gives black, while -14
    // gives the first palette entry.
    if (n < 0) return n % 14 == 0 ? kPalette[0] : 0x000000;
    // Entry 14 wraps round to 0, so series 0 and 14 share 0x808080; computed colours begin at 15.
    if (n < 15) return kPalette[n % 14];
    // Past the palette (series 15 on), colours of their own: hues a golden
    // angle apart, in two saturations and three brightnesses.
    const int k = n - 15;
    // The hue is counted in sixths of the circle, 0 up to but not including 6. For n = 16, k is 1
    // and the hue about 2.29, so case 2 applies; saturation 0.5 and brightness 0.95 then give red
    // 121, green 242, blue 156.
    const double hue = std::fmod(k * 137.50776405, 360.0) / 60.0;
    const double saturation = k % 2 == 0 ? 0.8 : 0.5;
    const double value = (k / 2) % 3 == 0 ? 0.95 : (k / 2) % 3 == 1 ? 0.7 : 0.5;
    const double chroma = value * saturation;
    const double x = chroma * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(hue)) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
    }
    // Added to every channel, this lifts the strongest one from chroma to exactly value.
    const double m = value - chroma;
    auto byte = [m](double c) { return COLORREF(std::lround((c + m) * 255)); };
    return byte(r) | byte(g) << 8 | byte(b) << 16;
}

uint32_t HalfColor(uint32_t color) {
    // The shift pushes each channel's lowest bit into the channel below, and the mask removes it:
    // 0x00FF00 becomes 0x007F00.
    return ((color >> 1) & 0x7F7F7Fu) | (color & graphColorFlags);
}

int HatchForColor(uint32_t color) {
    const uint32_t rgb = ResolveSystemColor(color) & 0x00FFFFFFu;
    for (int i = 0; i < 16; ++i) {
        // Red, 0x0000FF, is entry 1 and gets hatch 2; entry 7 gets 2 as well, since six patterns
        // serve sixteen entries.
        if (DefaultPaletteColor(i) == rgb) return i % 6 + 1;
    }
    return int(rgb & 1) + 1;
}

UINT TextAlignFlags(int horizontal, int verticalKind) {
    UINT flags = horizontal == 1 ? TA_CENTER : horizontal == 2 ? TA_RIGHT : TA_LEFT;
    if (verticalKind == 1) flags |= TA_BOTTOM;
    else if (verticalKind == 2) flags |= TA_BASELINE;
    return flags;
}

uint32_t SetStyleWidth(uint32_t word, int width) {
    const uint32_t style = word & 0xFF;
    if (style == graphLineNone || style == graphLineAsSeries || style == graphLineHidden) return word;
    // The cast to 16 bits stops a negative width from setting bits above 23. Style 0 with width 3
    // gives 0x300.
    return style | (uint32_t(uint16_t(width)) << 8);
}

int ParseGraphDouble(double* out, const char16_t* text) {
    if (out == nullptr || text == nullptr) return -1;
    const std::u16string_view view(text);
    size_t end = 0;
    const double value = text16::ToDouble(view, &end);
    if (end == 0) return -1;
    // "12x" stops at position 2 of 3 and gives -2. This test precedes the one for infinity, and
    // the output is written only on success.
    if (end < view.size()) return -2;
    if (std::isinf(value)) return -3;
    *out = value;
    return 0;
}

namespace {

int FromNames(const char16_t* text, unsigned first, int count) {
    if (text == nullptr) return -1;
    for (int i = 0; i < count; ++i) {
        const char16_t* name = GraphString(first + unsigned(i));
        if (name != nullptr && std::u16string_view(name) == text) return i;
    }
    return -1;
}

}  // namespace

const char16_t* LineStyleName(int style) {
    return style >= 0 && style <= 5 ? GraphString(5700u + unsigned(style)) : nullptr;
}

int LineStyleFromName(const char16_t* text) {
    const int i = FromNames(text, 5700, 6);
    return i >= 0 ? i : 99;
}

const char16_t* AlignmentName(int alignment) {
    return alignment >= 0 && alignment <= 2 ? GraphString(5200u + unsigned(alignment)) : nullptr;
}

int AlignmentFromName(const char16_t* text) {
    const int i = FromNames(text, 5200, 3);
    return i >= 0 ? i : 99;
}

const char16_t* RotationName(int tenths) {
    // The double remainder brings negative angles into range: -450 becomes 3150, which selects id
    // 5303.
    const int a = (tenths % 3600 + 3600) % 3600;
    unsigned id = 5300;
    if (a == 0) id = 5300;
    else if (a <= 450) id = 5301;
    else if (a <= 1800) id = 5302;
    else if (a >= 3150) id = 5303;
    else id = 5304;
    return GraphString(id);
}

int RotationFromName(const char16_t* text) {
    // Listed in the order of ids 5300 to 5304, with one angle standing for each range. The way
    // back is therefore not exact: 1800 is named by id 5302, which reads back as 900.
    static constexpr int kAngles[5] = {0, 450, 900, 3150, 2700};
    const int i = FromNames(text, 5300, 5);
    return i >= 0 ? kAngles[i] : int(int16_t(-1));
}

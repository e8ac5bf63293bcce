/*
 * Settles the two fonts of a generation and derives sizes from them. SetupGenFonts has to run
 * first: it leaves the measured fonts in ctx.columnFont and ctx.textFont, which the width and
 * text-block functions read. Measuring is done in pixels, and results are turned into report units
 * at the end.
 */
#include "styles/gen_fonts.h"

#include <algorithm>

#include "styles/gen_database.h"
#include "styles/gen_measure.h"

namespace {

bool HasFace(const LOGFONTW& font) {
    return font.lfFaceName[0] != 0;
}

// A database font's height from report units (negative: points) to pixels.
LOGFONTW FromDatabase(const SyntaxGenContext& ctx, LOGFONTW font) {
    int32_t h = font.lfHeight;
    // At 96 dpi -10 becomes -13; a positive 64 becomes charHeight.
    font.lfHeight = h < 0 ? -MulDiv(-h, ctx.dpiY, 72) : h * ctx.charHeight * 2 / 128;
    return font;
}

GenFontMetrics Measure(SyntaxGenContext& ctx, const LOGFONTW& chosen) {
    GenFontMetrics m;
    m.pixels = chosen;
    // Only the width is still in report units here; the height must already be in pixels. If
    // measuring fails, the metrics keep their initial values.
    m.pixels.lfWidth = GenUnitsToPixelsX(ctx, chosen.lfWidth);
    int line = 0, average = 0, points = 0;
    if (ctx.measure != nullptr && ctx.measure->Font(m.pixels, &line, &average, &points)) {
        m.lineHeight = line;
        m.averageWidth = average;
        m.points = points;
    }
    return m;
}

LOGFONTW Choose(const SyntaxGenContext& ctx, const LOGFONTW& styleFont, const LOGFONTW* databaseFont) {
    // A style font with a face comes first only for a query style; otherwise the database font
    // goes before it. The default face is the last resort and keeps the style font's remaining
    // fields, such as italic and underline.
    if (ctx.style.query && HasFace(styleFont)) return styleFont;
    if (databaseFont != nullptr) return FromDatabase(ctx, *databaseFont);
    if (HasFace(styleFont)) return styleFont;
    LOGFONTW f = styleFont;
    // An empty face means only that the first character is zero, so the whole array is cleared to
    // end the copied name properly.
    std::fill(std::begin(f.lfFaceName), std::end(f.lfFaceName), u'\0');
    std::u16string_view face = u"Tahoma";
    face.copy(f.lfFaceName, face.size());
    f.lfCharSet = 0;
    f.lfHeight = ctx.charHeight;
    f.lfWeight = 400;
    f.lfPitchAndFamily = 34;
    return f;
}

// Characters of a text column of no declared length: from the longest
// value read, between the minimum and the maximum; without values, the
// default.
constexpr int32_t kOpenLength = 32767;
constexpr int32_t kOpenMinimum = 8;
constexpr int32_t kOpenMaximum = 40;
constexpr int32_t kOpenDefault = 20;

}  // namespace

void SetupGenFonts(SyntaxGenContext& ctx, int textFontChoice) {
    const GenFontSet* fonts = ctx.database != nullptr ? ctx.database->Fonts() : nullptr;
    ctx.columnFont = Measure(ctx, Choose(ctx, ctx.style.columnFont, fonts != nullptr ? &fonts->data : nullptr));
    const LOGFONTW* textFont = fonts == nullptr ? nullptr : textFontChoice == 1 ? &fonts->label : &fonts->heading;
    ctx.textFont = Measure(ctx, Choose(ctx, ctx.style.textFont, textFont));
}

int32_t ColumnDisplayWidth(SyntaxGenContext& ctx, const DbResultColumn& column) {
    int32_t width = 0;
    if (column.displayWidth != 0) {
        // A display width of 32 equals one charWidth: 32 * 8 * 2 / 64 = 8 pixels. This branch is
        // not held to maxColumnWidth.
        width = GenPixelsToUnitsX(ctx, column.displayWidth * ctx.charWidth * 2 / 64);
    } else {
        int32_t chars = column.length != 0 ? column.length : 8;
        // Text or binary data of no declared length (32,766 characters) is
        // as wide as the longest value its rows showed, within bounds.
        bool text = column.type == 1 || column.type == 2 || column.type == 14;
        if (text && column.length >= kOpenLength)
            chars = column.sampledLength > 0 ? std::clamp(column.sampledLength, kOpenMinimum, kOpenMaximum) : kOpenDefault;
        // These types get a fixed number of characters, whatever length the column declares.
        switch (column.type) {
        case 3: case 4: case 5: case 6: case 7: case 11: case 16: case 17:
        case 19: case 20: case 21: case 22: case 23: case 25: chars = 12; break;
        case 8: chars = 10; break;
        case 9: chars = 22; break;
        default: break;
        }
        int32_t perChar = ctx.columnFont.averageWidth + (column.Binary() ? 1 : 0);
        // Multiplied in 64 bits and capped at 1 << 24, so the cast to int32_t cannot overflow.
        long long pixels = std::min<long long>((long long)chars * perChar, 1 << 24);
        width = std::min(GenPixelsToUnitsX(ctx, int32_t(pixels)), ctx.maxColumnWidth);
    }
    // dpiX pixels are one inch, the least width in a query style; it is applied last and can
    // exceed maxColumnWidth.
    if (ctx.style.query) width = std::max(width, GenPixelsToUnitsX(ctx, ctx.dpiX));
    return width;
}

int32_t MeasureLine(SyntaxGenContext& ctx, const LOGFONTW& font, std::u16string_view line) {
    int measured = ctx.measure != nullptr ? ctx.measure->LineWidth(font, line) : -1;
    return measured >= 0 ? measured : int32_t(line.size()) * 6;
}

int32_t MeasureTextBlock(SyntaxGenContext& ctx, std::u16string_view text, bool columnFont, int32_t* height,
                         int32_t* width) {
    const GenFontMetrics& font = columnFont ? ctx.columnFont : ctx.textFont;
    // Counting starts at 1 because the last line has no carriage return: "a\r\nb" gives 2 lines,
    // an empty text 1, and "a\r" 2.
    int32_t lines = 1, widest = 0;
    std::u16string line;
    auto endLine = [&] {
        widest = std::max(widest, MeasureLine(ctx, font.pixels, line));
        line.clear();
    };
    for (char16_t c : text) {
        if (c == u'\r') {
            endLine();
            ++lines;
        } else if (c != u'\n') {
            line.push_back(c);
        }
    }
    endLine();
    *width = GenPixelsToUnitsX(ctx, widest);
    *height = GenPixelsToUnitsY(ctx, lines * font.lineHeight);
    return *height;
}

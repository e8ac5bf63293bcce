// Shaped text through Pango over HarfBuzz: runs that the selected font alone
// cannot show as the classic renderer would (characters it lacks, combining
// marks, right-to-left and other complex scripts) are shaped with per-glyph
// font fallback; plain runs keep the direct glyph path.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace lv::gdi {

// The selected font as Pango is asked for it.
struct ShapeFont {
    std::string family;  // the family of the matched font file
    int weight = 400;
    bool italic = false;
    double emPixels = 12;  // the em size in device pixels
    double xscale = 1;     // horizontal stretch
};

// One run of glyphs drawn from a single font: the family Pango used and the
// UTF-16 text the run shows.
struct ShapedRun {
    std::string family;
    std::u16string text;
};

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t c);

// True when a code point needs shaping: a combining mark, a right-to-left
// or complex-script character.
bool needsShaping(char32_t cp);

// The advance of cp, in the units of an em of upem, in the font fallback
// chooses for it; 0 when no font has it.
int fallbackAdvanceUnits(const ShapeFont& font, int upem, char32_t cp);

// The width each UTF-16 unit of s takes when drawShapedText draws it, in
// device pixels: a cluster's width goes to its first unit, the others get
// 0; the widths add up to the width of the drawn line.
std::vector<double> shapedUnitWidths(const ShapeFont& font, const char16_t* s, int n);

// Whether a thread other than the calling one still holds a Pango font map
// (made when it first shaped text; Pango lets it go when the thread ends).
bool otherThreadsHoldFontMaps();
// Lets go of the calling thread's Pango font map.
void forgetThreadFontMap();

// Draws s (n UTF-16 units) with its baseline origin at (0, 0) of cr's user
// space (already translated and rotated for the text) in the source colour,
// with font fallback and bidirectional reordering. Answers the runs drawn.
std::vector<ShapedRun> drawShapedText(cairo_t* cr, const ShapeFont& font, const char16_t* s, int n);

}  // namespace lv::gdi

// Presentation helpers of HTML objects: the line count of a text in a box
// of a given width, and the thin-border adjustments that keep bordered
// objects of a positioned page at their painted size.
#pragma once

#include <cstdint>
#include <string_view>

struct CellStyle;

// Lines of the text at a width in characters: line feeds break (a carriage
// return before one is not counted); with wrap a blank breaks where the
// next word would pass the width, without wrap a longer line continues on
// the next. 1 for an empty text or a width of 0 or less. Counting stops as
// soon as the limit (unless -1) is passed.
int32_t CountTextLines(std::u16string_view text, int32_t width, bool wrap, int32_t limit);

// Where the thin-border adjustments apply: the page's browser and layout,
// and one pixel of the report in the page's units.
struct ThinBorderPage {
    bool explorer = false;
    bool positioned = false;
    bool standardCompliant = false;
    int32_t unit = 1;
};

// A border style other than none, 1 and 3: thin on Internet Explorer, two
// pixels wide elsewhere.
void AdjustThinBorder(CellStyle* style, const ThinBorderPage& page);
// axis: 1 x and width, 2 y and height, 3 both.
void WidenForThinBorder(CellStyle* style, int axis, const ThinBorderPage& page);
// How far a border moves a box's place up and left (its outer edge where
// print draws the border around the box).
int32_t ThinBorderInset(int16_t border, const ThinBorderPage& page);
void NarrowForThinBorder(CellStyle* style, int axis, const ThinBorderPage& page);

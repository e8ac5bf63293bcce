// The CSS of what print draws with a pen and a brush, for the pages that
// draw it as print does: a line's pen (its width, style and colour, turned
// for a slanting line), a shape's frame, fill and corners, and a picture
// repeated across its box at its own size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct CellStyle;

// The border style of a pen: solid, dashed, dotted.
const char16_t* PenCssStyle(int32_t pen);

// A line drawn as the top border of an element as wide as the line is long
// (its element's own height none): "border:none;border-top:..;margin:0;
// padding:0;height:0;width:..;" and, for a line turned from the
// horizontal, the turn about its start.
std::u16string LineCss(const CellStyle& style);

// A shape's box of width x height pixels: its border inside the box (pen:
// the shape's pen, of the style's lineStyle and textColor, when its
// borderStyle is 2; else a frame of the object's border kind), its brush as
// its background, its corners rounded (an ellipse's whole box). min: the
// box grows with what it holds (min-height).
std::u16string ShapeCss(const CellStyle& style, int32_t width, int32_t height, bool min, bool pen);

// A picture repeated across a box of width x height pixels, from its top
// left corner at its own size.
std::u16string TiledPictureCss(std::u16string_view url, int32_t width, int32_t height);

// A frame of the style's border kind drawn inside the box of an element
// (an image's, a picture's): "box-sizing:border-box;border-style:.."; empty
// without a border.
std::u16string FrameCss(const CellStyle& style);

// The width in pixels of the border ShapeCss gives a frame of the style's
// border kind (0 for none), and of a shape's pen.
int32_t FrameWidth(const CellStyle& style);
int32_t PenWidth(const CellStyle& style);

// The text quoted for a CSS url(): in double quotes, its quotes and
// backslashes escaped, line ends left out.
std::u16string CssUrl(std::u16string_view url);

// How the report source generator measures: the screen's font and density,
// a font's line height and character width, and the width of a line of
// text. Over the screen device context, or without one, where the
// generator's fixed values apply and every character is 6 pixels wide.
#pragma once

#include <string_view>

#include "platform/win/gdi.h"

class GenMeasure {
public:
    virtual ~GenMeasure() = default;
    // Average character width and height of the screen's current font, its
    // pixels per inch across and down and its width; false without a screen.
    virtual bool Screen(int* charWidth, int* charHeight, int* dpiX, int* dpiY, int* screenWidth) = 0;
    // Line height (character height and external leading), average
    // character width and points of the font (pixel sizes); false without a
    // screen.
    virtual bool Font(const LOGFONTW& font, int* lineHeight, int* averageWidth, int* points) = 0;
    // Width of one line in the font (pixels); -1 without a screen.
    virtual int LineWidth(const LOGFONTW& font, std::u16string_view line) = 0;
};

// Measures through the screen device context of the window system.
GenMeasure& ScreenGenMeasure();
// Answers as when there is no screen: texts come out the same everywhere.
GenMeasure& FixedGenMeasure();

// Line counts and thin-border adjustments of HTML objects.
#include "web/html_presentation.h"

#include "web/text_renderer.h"

// With wrap, a word is measured together with the blanks before it. At width 5, "ab cdef" gives 2:
// "ab" brings the column to 2, " cdef" would bring it to 7, so the word opens line two at column
// 4, without its blank.
int32_t CountTextLines(std::u16string_view text, int32_t width, bool wrap, int32_t limit) {
    if (text.empty() || width <= 0) return 1;
    int32_t lines = 1;
    int32_t column = 0;  // characters on the current line
    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == u'\n' || (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) {
            i += c == u'\r' ? 2 : 1;
            ++lines;
            column = 0;
        } else if (wrap) {
            // The next word with the blanks before it.
            size_t end = i;
            while (end < text.size() && text[end] == u' ') ++end;
            while (end < text.size() && text[end] != u' ' && text[end] != u'\n' && text[end] != u'\r') ++end;
            const int32_t length = int32_t(end - i);
            // The test on column keeps a word longer than the width on the line it starts, where
            // it counts as one line.
            if (column > 0 && column + length > width) {
                ++lines;
                size_t start = i;
                while (start < end && text[start] == u' ') ++start;
                column = int32_t(end - start);
            } else {
                column += length;
            }
            i = end;
        } else {
            // The break waits for a further character, so a text that just fills the width stays
            // on one line: at width 3, "abc" gives 1 and "abcd" gives 2.
            if (column == width) {
                ++lines;
                column = 0;
            }
            ++column;
            ++i;
        }
        // One turn adds at most one line, so with a limit of 1 or more the result passes it by one
        // at most; read it as "more than the limit", not as the full count.
        if (limit != -1 && lines > limit) return lines;
    }
    return lines;
}

void AdjustThinBorder(CellStyle* style, const ThinBorderPage& page) {
    const int16_t b = style->borderStyle;
    if (b == 0 || b == 1 || b == 3 || b == -1) return;
    if (page.explorer)
        style->borderWidthKind = 1;
    else
        style->borderWidth = 2;
}

void WidenForThinBorder(CellStyle* style, int axis, const ThinBorderPage& page) {
    if (!page.positioned || !page.explorer || page.standardCompliant) return;
    const int16_t b = style->borderStyle;
    if (b < 1 || b > 8) return;
    auto grow = [](int32_t* v, int32_t by) {
        // A size of -1 is a marker, not a length, and must stay as it is.
        if (*v != -1) *v += by;
    };
    const bool horizontal = axis == 1 || axis == 3, vertical = axis == 2 || axis == 3;
    if (b == 4) {
        if (vertical) grow(&style->height, page.unit);
        return;
    }
    const int32_t by = (b == 1 || b == 3) ? 6 * page.unit : 3 * page.unit;
    if (horizontal) grow(&style->width, by);
    if (vertical) grow(&style->height, by);
}

int32_t ThinBorderInset(int16_t b, const ThinBorderPage& page) {
    if (!page.positioned) return 0;
    if (page.explorer) return (b == 2 || (b >= 5 && b <= 8)) ? page.unit : (b == 1 || b == 3) ? 2 * page.unit : 0;
    return b >= 1 && b <= 8 && b != 4 ? 2 * page.unit : 0;
}

void NarrowForThinBorder(CellStyle* style, int axis, const ThinBorderPage& page) {
    const int32_t by = ThinBorderInset(style->borderStyle, page);
    if (by == 0) return;
    auto move = [by](int32_t* v) {
        if (*v == -1) return;
        *v -= by;
        // Stopping at 0 also keeps a moved place from turning into the marker -1: 1 less an inset
        // of 2 becomes 0.
        if (*v < 0) *v = 0;
    };
    if (axis == 1 || axis == 3) move(&style->x);
    if (axis == 2 || axis == 3) move(&style->y);
}

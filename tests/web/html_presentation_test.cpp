// Line counts of texts in boxes and the thin-border adjustments.
#include <gtest/gtest.h>

#include "web/html_presentation.h"
#include "web/text_renderer.h"

namespace {

TEST(HtmlPresentation, CountTextLines) {
    struct Case {
        const char16_t* text;
        int32_t width;
        bool wrap;
        int32_t limit;
        int32_t lines;
    } const cases[] = {
        {u"", 10, true, -1, 1},
        {u"abc", 0, true, -1, 1},
        {u"abc", 10, true, -1, 1},
        {u"one\r\ntwo\nthree", 10, true, -1, 3},
        {u"one two three", 7, true, -1, 2},     // "one two" | "three"
        {u"one two three", 5, true, -1, 3},
        {u"abcdefghij", 4, false, -1, 3},       // continues on the next lines
        {u"abcdefghij", 4, true, -1, 1},        // one word: no blank to break at
        {u"a\nb\nc\nd\ne", 10, true, 2, 3},     // stops once past the limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountTextLines(c.text, c.width, c.wrap, c.limit), c.lines)
            << std::u16string_view(c.text).size() << " width " << c.width;
}

TEST(HtmlPresentation, ThinBorders) {
    CellStyle s;
    s.Reset();
    s.x = 10;
    s.y = 1;
    s.width = 100;
    s.height = 20;
    s.borderStyle = 2;
    ThinBorderPage ie{true, true, false, 1};
    AdjustThinBorder(&s, ie);
    EXPECT_EQ(s.borderWidthKind, 1);
    WidenForThinBorder(&s, 3, ie);
    EXPECT_EQ(s.width, 103);
    EXPECT_EQ(s.height, 23);
    NarrowForThinBorder(&s, 3, ie);
    EXPECT_EQ(s.x, 9);
    EXPECT_EQ(s.y, 0);
    // A standard-compliant page is not widened; a style-4 border only grows
    // in height; other browsers move back by two units and stop at 0.
    CellStyle t;
    t.Reset();
    t.width = 50;
    t.height = 10;
    t.borderStyle = 4;
    WidenForThinBorder(&t, 3, ThinBorderPage{true, true, true, 1});
    EXPECT_EQ(t.width, 50);
    WidenForThinBorder(&t, 3, ie);
    EXPECT_EQ(t.width, 50);
    EXPECT_EQ(t.height, 11);
    t.borderStyle = 1;
    t.x = 1;
    t.y = 5;
    NarrowForThinBorder(&t, 3, ThinBorderPage{false, true, false, 1});
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 3);
    // Without positioned layout nothing moves.
    NarrowForThinBorder(&t, 3, ThinBorderPage{false, false, false, 1});
    EXPECT_EQ(t.y, 3);
}

}  // namespace

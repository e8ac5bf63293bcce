// The escaped UTF-8 of printed rows: plain ASCII as it is, the escapes of
// COPY's text format, byte marks, surrogate pairs (also where a long text
// is written in pieces) and lone surrogates.
#include <gtest/gtest.h>

#include <string>

#include "data/row_text.h"

namespace {

std::string Escaped(const std::u16string& text) {
    std::string out = "<";
    AppendEscapedUtf8(&out, text.data(), text.size());
    return out;
}

TEST(RowText, EscapedUtf8) {
    const std::u16string longAscii(300, u'a');
    const std::u16string pair = u"\U0001F600";
    struct Case {
        std::u16string text;
        std::string shown;
    } cases[] = {
        {u"", "<"},
        {u"name0007919", "<name0007919"},
        {u"a\\b\tc\nd\re", "<a\\\\b\\tc\\nd\\re"},
        {u"\x7F\x01~", "<\x7F\x01~"},
        {u"x\u20AC\u00E9", "<x\xE2\x82\xAC\xC3\xA9"},
        {u"\xDC00\xDCFF" u"A", "<\\000\\xffA"},
        {u"a\xD800" u"b\xDFFF", "<a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
        {longAscii + u"\t", "<" + std::string(300, 'a') + "\\t"},
        // A pair across the end of the first piece of 256 units after the
        // tab, and at the very end.
        {u"\t" + std::u16string(254, u'a') + pair + u"b", "<\\t" + std::string(254, 'a') + "\xF0\x9F\x98\x80" "b"},
        {u"\t" + std::u16string(255, u'a') + pair, "<\\t" + std::string(255, 'a') + "\xF0\x9F\x98\x80"},
        {u"\t" + std::u16string(600, u'\u00E9'), "<\\t" + [] {
             std::string s;
             for (int i = 0; i < 600; ++i) s += "\xC3\xA9";
             return s;
         }()},
    };
    for (const Case& c : cases) EXPECT_EQ(Escaped(c.text), c.shown) << c.shown.substr(0, 20);
}

// Plain ASCII is copied eight units at a time: a unit that is not plain
// (or the edges of plain) at every place of the first blocks.
TEST(RowText, EscapedUtf8AtEveryPlaceOfABlock) {
    const struct {
        char16_t unit;
        std::string shown;
    } units[] = {{u'\\', "\\\\"}, {0x1F, "\x1F"}, {0x7F, "\x7F"}, {0x80, "\xC2\x80"}, {0x8000, "\xE8\x80\x80"},
                 {0xFFFF, "\xEF\xBF\xBF"}, {u' ', " "}, {u'~', "~"}, {u'\t', "\\t"}};
    for (const auto& u : units) {
        for (size_t at = 0; at < 26; ++at) {
            const std::u16string text = std::u16string(at, u'a') + u.unit + std::u16string(at % 11, u'b');
            EXPECT_EQ(Escaped(text), "<" + std::string(at, 'a') + u.shown + std::string(at % 11, 'b')) << at;
        }
    }
}

}  // namespace

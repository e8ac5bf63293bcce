/*
 * Escapes text with tildes for report syntax; the single-quoted form adds its own rule for
 * apostrophes and leaves the rest to the shared escaper.
 */
#include "core/syntax_escape.h"

void EscapeSyntaxText(std::u16string* out, std::u16string_view text) {
    for (char16_t c : text) {
        switch (c) {
        case u'"': *out += u"~\""; break;
        case u'\n': *out += u"~n"; break;
        case u'\r': *out += u"~r"; break;
        case u'~': *out += u"~~"; break;
        default: *out += c;
        }
    }
}

std::u16string QuoteModifyValue(std::u16string_view text) {
    std::u16string out = u"'";
    for (char16_t c : text) {
        if (c == u'\'') {
            out += u"~'";
        } else {
            // A one-character view suffices, since each character is escaped independently.
            EscapeSyntaxText(&out, std::u16string_view(&c, 1));
        }
    }
    out += u'\'';
    return out;
}

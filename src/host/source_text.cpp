/*
 * Turns the stored bytes of a report source into UTF-16 text and notes where that source cannot be
 * accepted. DecodeSourceBytes picks the encoding from the first two bytes, decodes, and fills the
 * position fields through PositionOf. UTF-8 input is also checked by a separate pass over the raw
 * bytes, so a bad byte is reported with its line and column while the text is still returned.
 * There is no failure result: the caller has to look at badLine and nulLine.
 */
#include "host/source_text.h"

#include "platform/shr/text16.h"

namespace {

std::u16string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string text;
    // The extra unit is room for the replacement character of an odd last byte: 5 bytes give 2
    // pairs and 1 replacement, so 3 units.
    text.reserve(bytes.size() / 2 + 1);
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        auto a = static_cast<unsigned char>(bytes[i]);
        auto b = static_cast<unsigned char>(bytes[i + 1]);
        text.push_back(bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a));
    }
    if (i < bytes.size()) {
        text.push_back(u'\uFFFD');  // a lone last byte
    }
    return text;
}

// Line and column as the lexer counts them: CR LF, LF and CR end a line; a
// surrogate pair is one column.
void PositionOf(std::u16string_view text, size_t at, int32_t* line, int32_t* column) {
    int32_t l = 1;
    int32_t c = 1;
    for (size_t i = 0; i < at; ++i) {
        char16_t ch = text[i];
        if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < at && text[i + 1] == u'\n') {
                ++i;
            }
            ++l;
            c = 1;
        } else if (!(ch >= 0xDC00 && ch <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF)) {
            // A low surrogate gets here only when no high one stands before it, so a lone half
            // still takes a column.
            ++c;
        }
    }
    *line = l;
    *column = c;
}

// The offset of the first byte that does not belong to a well-formed UTF-8
// sequence (no overlong forms, surrogates or values past U+10FFFF), or the
// size when there is none.
size_t FirstBadUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        size_t n = 0;
        // Only the second byte has narrowed bounds: E0 80 would begin an overlong form, ED A0 a
        // surrogate, F0 80 an overlong form and F4 90 a value past U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            return i;
        }
        for (size_t k = 1; k <= n; ++k) {
            // A cut-off or broken sequence is reported at its lead byte: 41 E2 82 gives 1, not 3.
            if (i + k >= bytes.size()) return i;
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return i;
        }
        i += n + 1;
    }
    return i;
}

}  // namespace

SourceText DecodeSourceBytes(std::string_view bytes) {
    SourceText out;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        out.text = FromUtf16(bytes.substr(2), false);
    } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
               static_cast<unsigned char>(bytes[1]) == 0xFF) {
        out.text = FromUtf16(bytes.substr(2), true);
    } else {
        out.text = text16::FromUtf8(bytes);
        const bool mark = !out.text.empty() && out.text[0] == u'\uFEFF';
        if (mark) {
            out.text.erase(0, 1);
        }
        const size_t bad = FirstBadUtf8(bytes);
        if (bad < bytes.size()) {
            std::u16string before = text16::FromUtf8(bytes.substr(0, bad));
            if (mark) before.erase(0, 1);
            PositionOf(before, before.size(), &out.badLine, &out.badColumn);
            out.badByte = static_cast<unsigned char>(bytes[bad]);
        }
    }
    size_t nul = out.text.find(u'\0');
    if (nul != std::u16string::npos) {
        PositionOf(out.text, nul, &out.nulLine, &out.nulColumn);
    }
    return out;
}

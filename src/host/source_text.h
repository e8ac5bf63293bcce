// Report source as stored bytes to the wide text the compiler reads: UTF-8
// (a byte-order mark is skipped), or UTF-16 little- or big-endian when the
// bytes begin with that byte-order mark.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct SourceText {
    std::u16string text;  // without the byte-order mark
    // The 1-based line and column of the first NUL character, 0 when there
    // is none: the text after it would be lost, so such a source is refused.
    int32_t nulLine = 0;
    int32_t nulColumn = 0;
    // Where UTF-8 source first holds a byte that is not UTF-8, and that
    // byte; line 0 when all of it is. Such a source is refused rather than
    // compiled with a replacement character in its place.
    int32_t badLine = 0;
    int32_t badColumn = 0;
    unsigned char badByte = 0;
};

SourceText DecodeSourceBytes(std::string_view bytes);

// Shared between the display-format compiler and the formatters: the units
// of the compiled forms and a bounded output writer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace shfmt {

// Kind units (first unit of a compiled format).
constexpr char16_t kKindString = 29;
constexpr char16_t kKindDateTime = 30;
constexpr char16_t kKindNumber = 31;

// Date-time codes (see format.h).
enum : char16_t {
    kDay = 1, kDay2 = 2, kWeekdayShort = 3, kWeekdayLong = 4,
    kMonth = 5, kMonth2 = 6, kMonthShort = 7, kMonthLong = 8,
    kYear2 = 9, kYear4 = 10,
    kHour24 = 11, kHour24x2 = 12, kHour12 = 13, kHour12x2 = 14,
    kMinute = 15, kMinute2 = 16, kSecond = 17, kSecond2 = 18,
    kAmPmUpper = 19, kAmPmLower = 20, kAPUpper = 21, kAPLower = 22,
    kLitStart = 23, kLitEnd = 24, kSection = 25, kFraction = 26, kColour = 27, kGeneral = 28,
};

// Number sections: kSecStart followed by kSecFields descriptor units (each
// 0x8000 | value), then the section's literal stream in which kNumBlock marks
// where the number goes and kEscape + (c | 0x100) carries a character below
// 32. A string format uses kPlaceholder for "@".
constexpr char16_t kSecStart = 1;
constexpr char16_t kNumBlock = 2;
constexpr char16_t kEscape = 3;
constexpr char16_t kPlaceholder = 4;
// A literal between integer placeholders ("000-00-0000"): kIntLiteral, then
// 0x8000 | the number of placeholders to its right, then the character.
// These triples follow kNumBlock directly.
constexpr char16_t kIntLiteral = 5;
constexpr int kMaxIntLiterals = 16;
constexpr int kSecFields = 11;
enum Field {
    fFlags, fIntZeros, fIntQ, fFracZeros, fFracTotal, fFracQ, fScaleDiv, fPercent, fExpZeros,
    fColLo, fColHi
};
enum Flag : uint16_t {
    flGeneral = 1, flPoint = 2, flGroup = 4, flExp = 8, flExpPlus = 16, flExpUpper = 32,
    flDigits = 64, flColour = 128,
};

inline char16_t Enc(unsigned v) { return char16_t(0x8000u | (v & 0x7FFFu)); }
inline unsigned Dec(char16_t u) { return unsigned(u) & 0x7FFFu; }

struct Out {
    char16_t* p;
    size_t cap;
    size_t n = 0;
    Out(char16_t* buf, size_t capacity) : p(buf), cap(capacity) {}
    void Put(char16_t c) {
        if (n + 1 < cap) p[n++] = c;
    }
    void Put(const char16_t* s) {
        while (*s) Put(*s++);
    }
    void PutAscii(const char* s, size_t len) {
        for (size_t i = 0; i < len; ++i) Put(char16_t(s[i]));
    }
    void Num(unsigned v, int width);
    void Finish() {
        if (cap) p[n < cap ? n : cap - 1] = 0;
    }
};

// The unit after a code and its arguments (never past the terminator).
inline const char16_t* Skip(const char16_t* p) {
    if (*p == kColour) return !p[1] ? p + 1 : !p[2] ? p + 2 : p + 3;
    if (*p == kFraction) return p[1] ? p + 2 : p + 1;
    return p + 1;
}

// Colour of a section starting at a kColour unit.
inline uint32_t ColourAt(const char16_t* c) { return Dec(c[1]) | (Dec(c[2]) << 12); }

// Changes whenever the date patterns change (caches of expanded patterns
// compare it).
unsigned PatternGeneration();

}  // namespace shfmt

// Shared between the display-format compiler and the formatters: the units
// of the compiled forms and a bounded output writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
    kCurrent = 29,
};

// String format places (units below 32 in a string format's sections).
enum : char16_t {
    kPlaceAny = 4,     // "@": any character (a lone "@" takes the whole text)
    kPlaceX = 7,       // "X" "x": any character
    kPlaceAlnum = 8,   // "A" "a": a letter or digit
    kPlaceUpper = 9,   // "!": a letter, digit or decimal character, in capitals
    kPlaceLower = 10,  // "^": the same in small letters
    kPlaceDigit = 11,  // "#" "0": a digit
};

// Number sections: kSecStart followed by kSecFields descriptor units (each
// 0x8000 | value), then the section's literal stream in which kNumBlock marks
// where the number goes and kEscape + (c | 0x100) carries a character below
// 32. A string format uses kPlaceholder for "@".
constexpr char16_t kSecStart = 1;
constexpr char16_t kNumBlock = 2;
constexpr char16_t kEscape = 3;
constexpr char16_t kPlaceholder = 4;
// A fraction block follows kNumBlock as kFracSpec and eight units (each
// 0x8000 | value): integer places, numerator places, numerator padding (0
// none, 1 blanks, 2 zeros), denominator places, denominator padding (1
// blanks), fixed denominator (0: the best one for the places), separator
// length; then the separator's characters.
constexpr char16_t kFracSpec = 6;
constexpr int kFracSpecUnits = 7;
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
    flDigits = 64, flColour = 128, flFraction = 256,
    flSigned = 512,  // a colour-only section: the value with its own sign
};

inline char16_t Enc(unsigned v) { return char16_t(0x8000u | (v & 0x7FFFu)); }
inline unsigned Dec(char16_t u) { return unsigned(u) & 0x7FFFu; }

struct Out {
    char16_t* p;
    size_t cap;
    size_t n = 0;
    Out(char16_t* buf, size_t capacity) : p(buf), cap(capacity) {}
    // Output past the capacity is cut, never between the two halves of a
    // surrogate pair.
    void Put(char16_t c) {
        if (c < 0xD800 && !pendingHigh) {
            PutOne(c);
            return;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            pendingHigh = true;  // stored only with its low half
            high = c;
            return;
        }
        if (pendingHigh) {
            pendingHigh = false;
            if (c >= 0xDC00 && c <= 0xDFFF) {
                PutPair(high, c);
                return;
            }
            PutOne(high);  // a lone high half stays as it was
        }
        PutOne(c);
    }
    void PutPair(char16_t hi, char16_t lo) {
        if (n + 2 < cap) {
            p[n++] = hi;
            p[n++] = lo;
        } else {
            full = true;
        }
    }
    void PutOne(char16_t c) {
        if (!full && n + 1 < cap) p[n++] = c;
        else full = true;
    }
    void Put(const char16_t* s) {
        while (*s) Put(*s++);
    }
    void PutAscii(const char* s, size_t len) {
        for (size_t i = 0; i < len; ++i) Put(char16_t(s[i]));
    }
    void Num(unsigned v, int width);
    void Finish() {
        if (pendingHigh) {
            pendingHigh = false;
            PutOne(high);
        }
        if (cap) p[n < cap ? n : cap - 1] = 0;
    }
    bool pendingHigh = false;
    bool full = false;  // something was cut: nothing more is written
    char16_t high = 0;
};

// A section of a compiled number format, read from its descriptor units.
struct Section {
    unsigned f[kSecFields];
    const char16_t* stream;  // literal stream start
    const char16_t* end;     // next section or terminator
};

// The sections of a compiled number format (fmt at its kind unit), at most
// four; 0 for a damaged format.
inline int ReadSections(const char16_t* fmt, Section* secs) {
    int ns = 0;
    const char16_t* p = fmt + 1;
    while (*p == kSecStart && ns < 4) {
        ++p;
        Section& s = secs[ns++];
        for (int i = 0; i < kSecFields; ++i) {
            if (!*p) return 0;  // damaged
            s.f[i] = Dec(*p++);
        }
        s.stream = p;
        while (*p && *p != kSecStart) p += (*p == kEscape && p[1]) ? 2 : 1;
        s.end = p;
    }
    return ns;
}

// The unit after a code and its arguments (never past the terminator).
inline const char16_t* Skip(const char16_t* p) {
    if (*p == kColour) return !p[1] ? p + 1 : !p[2] ? p + 2 : p + 3;
    if (*p == kFraction) return p[1] ? p + 2 : p + 1;
    return p + 1;
}

// Colour of a section starting at a kColour unit.
inline uint32_t ColourAt(const char16_t* c) { return Dec(c[1]) | (Dec(c[2]) << 12); }

// True unless shFormatSetShortCuts turned the short cuts off.
bool ShortCutsOn();

// The locale's designators for the AM/PM marks, as shFormatSetTimeDesignators
// set them (the lower-case and one-letter marks from them), or null while the
// marks are the plain "AM" and "PM". Never freed once set.
struct TimeDesignators {
    std::u16string am, pm, amLower, pmLower;
};
const TimeDesignators* CustomDesignators();

// Changes whenever the date patterns change (caches of expanded patterns
// compare it).
unsigned PatternGeneration();

}  // namespace shfmt

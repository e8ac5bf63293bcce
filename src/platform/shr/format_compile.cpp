// The display-format compiler: format texts to the compiled unit arrays that
// format_number.cpp and format_datetime.cpp walk.
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/shr/datetime.h"
#include "platform/shr/format.h"
#include "platform/shr/text16.h"
#include "platform/shr/format_compile.h"
#include "platform/shr/format_internal.h"

using namespace shfmt;

namespace {

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool EqualNoCase(const char16_t* s, size_t n, const char* lit) {
    size_t i = 0;
    for (; i < n; ++i) {
        if (!lit[i] || Lower(s[i]) != char16_t(lit[i])) return false;
    }
    return lit[i] == 0;
}

struct ColourName {
    const char* name;
    uint32_t rgb;
};
const ColourName kColours[] = {
    {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0x0000FF},     {"green", 0x00FF00},
    {"blue", 0xFF0000},  {"cyan", 0xFFFF00},  {"magenta", 0xFF00FF}, {"yellow", 0x00FFFF},
};

// A colour keyword: a name of the table, or a number taken as the colour
// value itself (0x00BBGGRR).
bool ColourOf(const char16_t* s, size_t n, uint32_t* rgb) {
    if (n > 0 && n <= 9) {
        uint32_t v = 0;
        size_t i = 0;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') v = v * 10 + uint32_t(s[i++] - u'0');
        if (i == n) {
            *rgb = v & 0xFFFFFF;
            return true;
        }
    }
    for (const ColourName& c : kColours)
        if (EqualNoCase(s, n, c.name)) {
            *rgb = c.rgb;
            return true;
        }
    return false;
}

// Finds the "]" that closes a "[" at s; null when none before end.
const char16_t* CloseBracket(const char16_t* s, const char16_t* end) {
    for (const char16_t* p = s + 1; p < end; ++p)
        if (*p == u']') return p;
    return nullptr;
}

void PutLiteral(std::u16string& o, char16_t c) {
    if (c >= 32) {
        o += c;
    } else {
        o += kEscape;
        o += char16_t(c | 0x100);
    }
}

// Text between double or single quotes is literal.
bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }

// Splits at ";" outside quotes, escapes and brackets. Answers false on an
// unterminated quote or bracket or a trailing "\".
bool SplitSections(const char16_t* s, const char16_t* end,
                   std::vector<std::pair<const char16_t*, const char16_t*>>& out) {
    const char16_t* start = s;
    while (s < end) {
        const char16_t c = *s;
        if (IsQuote(c)) {
            ++s;
            while (s < end && *s != c) ++s;
            if (s >= end) return false;
            ++s;
        } else if (c == u'\\') {
            if (s + 1 >= end) return false;
            s += 2;
        } else if (c == u'[') {
            const char16_t* e = CloseBracket(s, end);
            if (!e) return false;
            s = e + 1;
        } else if (c == u';') {
            out.emplace_back(start, s);
            start = ++s;
        } else {
            ++s;
        }
    }
    out.emplace_back(start, end);
    return true;
}

size_t Len(const char16_t* s) {
    size_t n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

int Emit(const std::u16string& body, char16_t* out, size_t capacity) {
    if (!out || body.size() + 1 > capacity) return shFormatTooSmall;
    std::memcpy(out, body.data(), body.size() * sizeof(char16_t));
    out[body.size()] = 0;
    return shFormatOk;
}

// ---------------------------------------------------------------------------
// Number formats.

struct NumSection {
    unsigned f[kSecFields] = {};
    std::u16string stream;
};

bool IsPh(char16_t c) { return c == u'0' || c == u'#' || c == u'?'; }

// When integer placeholders follow after plain literals (as in
// "000-00-0000"), the position of the next placeholder; else null. Quoted
// runs and escapes count as literals; ".", "%", "[", "," and exponents end
// the search.
const char16_t* NextPlaceholder(const char16_t* s, const char16_t* end) {
    while (s < end) {
        const char16_t c = *s;
        if (IsPh(c)) return s;
        if (IsQuote(c)) {
            ++s;
            while (s < end && *s != c) ++s;
            if (s >= end) return nullptr;
            ++s;
        } else if (c == u'\\') {
            if (s + 1 >= end) return nullptr;
            s += 2;
        } else if (c == u'.' || c == u'%' || c == u'[' || c == u',' || c == u'_' || c == u'*' ||
                   ((c == u'e' || c == u'E') && s + 1 < end && (s[1] == u'+' || s[1] == u'-'))) {
            return nullptr;
        } else {
            ++s;
        }
    }
    return nullptr;
}

// A fraction block: optional integer places and a separator, numerator
// places, "/", denominator places or a fixed denominator ("# ?/?",
// "# ??/??", "0/4", "?/16"). On success s moves past it and the block is
// appended to the section.
bool TryFraction(const char16_t*& s, const char16_t* end, NumSection& sec) {
    auto run = [&](const char16_t*& q, unsigned* zeros, bool* blank) {
        const char16_t* start = q;
        while (q < end && IsPh(*q)) {
            if (*q == u'0') ++*zeros;
            if (*q == u'?') *blank = true;
            ++q;
        }
        return unsigned(q - start);
    };
    const char16_t* p = s;
    unsigned intZeros = 0, numZeros = 0, denZeros = 0;
    bool intBlank = false, numBlank = false, denBlank = false;
    unsigned intPlaces = run(p, &intZeros, &intBlank);
    if (intPlaces == 0) return false;
    std::u16string sep;
    unsigned numWidth = 0;
    if (p < end && *p == u'/') {
        numWidth = intPlaces;  // no integer part: the first run is the numerator
        numZeros = intZeros;
        numBlank = intBlank;
        intPlaces = intZeros = 0;
    } else {
        while (p < end && sep.size() < 8 && (*p == u' ' || *p == u'-' || *p == u'+')) sep += *p++;
        if (sep.empty()) return false;
        numWidth = run(p, &numZeros, &numBlank);
        if (numWidth == 0 || p >= end || *p != u'/') return false;
    }
    ++p;  // the "/"
    unsigned fixed = 0, denWidth = 0;
    if (p < end && *p >= u'1' && *p <= u'9') {
        while (p < end && *p >= u'0' && *p <= u'9') {
            fixed = fixed * 10 + unsigned(*p++ - u'0');
            if (fixed > 32767) return false;
        }
    } else {
        denWidth = run(p, &denZeros, &denBlank);
        if (denWidth == 0) return false;
    }
    if (numWidth > 4 || denWidth > 4) return false;  // denominators up to 9999
    sec.f[fFlags] |= flDigits | flFraction;
    sec.f[fIntZeros] = intZeros;
    sec.stream += kNumBlock;
    sec.stream += kFracSpec;
    sec.stream += Enc(intPlaces);
    sec.stream += Enc(numWidth);
    sec.stream += Enc(numBlank ? 1 : numZeros ? 2 : 0);
    sec.stream += Enc(denWidth);
    sec.stream += Enc(denBlank ? 1 : 0);
    sec.stream += Enc(fixed);
    sec.stream += Enc(unsigned(sep.size()));
    sec.stream += sep;
    s = p;
    return true;
}

bool ParseNumberSection(const char16_t* s, const char16_t* end, NumSection& sec) {
    bool blockDone = false;
    while (s < end) {
        const char16_t c = *s;
        if (!blockDone && end - s >= 7 && EqualNoCase(s, 7, "general")) {  // the bare word
            sec.f[fFlags] |= flGeneral;
            sec.stream += kNumBlock;
            blockDone = true;
            s += 7;
            continue;
        }
        if (IsQuote(c)) {
            ++s;
            while (s < end && *s != c) PutLiteral(sec.stream, *s++);
            if (s >= end) return false;
            ++s;
            continue;
        }
        if (c == u'\\') {
            if (s + 1 >= end) return false;
            PutLiteral(sec.stream, s[1]);
            s += 2;
            continue;
        }
        if (c == u'[') {
            const char16_t* e = CloseBracket(s, end);
            if (!e) return false;
            uint32_t rgb;
            if (EqualNoCase(s + 1, size_t(e - s - 1), "general")) {
                if (blockDone) return false;
                sec.f[fFlags] |= flGeneral;
                sec.stream += kNumBlock;
                blockDone = true;
            } else if (ColourOf(s + 1, size_t(e - s - 1), &rgb)) {
                sec.f[fFlags] |= flColour;
                sec.f[fColLo] = rgb & 0xFFF;
                sec.f[fColHi] = rgb >> 12;
            } else {
                return false;
            }
            s = e + 1;
            continue;
        }
        if (c == u'_') {  // the width of the next character: a blank
            if (s + 1 >= end) return false;
            sec.stream += u' ';
            s += 2;
            continue;
        }
        if (c == u'%') {
            ++sec.f[fPercent];
            sec.stream += u'%';
            ++s;
            continue;
        }
        const bool startsBlock = IsPh(c) || (c == u'.' && s + 1 < end && IsPh(s[1]));
        if (!blockDone && IsPh(c) && TryFraction(s, end, sec)) {
            blockDone = true;
            continue;
        }
        if (!blockDone && startsBlock) {
            unsigned pendingCommas = 0;
            bool any = false;
            unsigned placeholders = 0;
            // Literals between integer placeholders: character and the
            // placeholder count before it.
            std::vector<std::pair<char16_t, unsigned>> inner;
            for (;;) {
                if (s < end && (IsPh(*s) || (*s == u',' && any))) {
                    if (*s == u',') {
                        ++pendingCommas;
                    } else {
                        if (pendingCommas) sec.f[fFlags] |= flGroup;
                        pendingCommas = 0;
                        any = true;
                        ++placeholders;
                        if (*s == u'0') ++sec.f[fIntZeros];
                        else if (*s == u'?') ++sec.f[fIntQ];
                    }
                    ++s;
                    continue;
                }
                const char16_t* next = any && pendingCommas == 0 ? NextPlaceholder(s, end) : nullptr;
                if (!next) break;
                for (char16_t quote = 0; s < next; ++s) {
                    if (quote ? *s == quote : IsQuote(*s)) {
                        quote = quote ? 0 : *s;
                        continue;
                    }
                    if (quote) {
                        if (*s >= 32 && inner.size() < size_t(kMaxIntLiterals))
                            inner.emplace_back(*s, placeholders);
                        continue;
                    }
                    if (*s == u'\\') ++s;
                    if (*s >= 32 && inner.size() < size_t(kMaxIntLiterals))
                        inner.emplace_back(*s, placeholders);
                }
            }
            if (s < end && *s == u'.') {
                sec.f[fFlags] |= flPoint;
                ++s;
                while (s < end && IsPh(*s)) {
                    if (sec.f[fFracTotal] >= 60) return false;
                    ++sec.f[fFracTotal];
                    if (*s == u'0') ++sec.f[fFracZeros];
                    else if (*s == u'?') ++sec.f[fFracQ];
                    ++s;
                }
                while (s < end && *s == u',') {
                    ++pendingCommas;
                    ++s;
                }
            }
            sec.f[fScaleDiv] = pendingCommas;
            if (s + 2 < end && (*s == u'e' || *s == u'E') && (s[1] == u'+' || s[1] == u'-') &&
                (s[2] == u'0' || s[2] == u'#')) {
                sec.f[fFlags] |= flExp;
                if (*s == u'E') sec.f[fFlags] |= flExpUpper;
                if (s[1] == u'+') sec.f[fFlags] |= flExpPlus;
                s += 2;
                while (s < end && (*s == u'0' || *s == u'#')) {
                    if (*s == u'0') ++sec.f[fExpZeros];
                    ++s;
                }
            }
            if (sec.f[fIntZeros] > 60 || sec.f[fIntQ] > 60 || sec.f[fScaleDiv] > 10) return false;
            sec.f[fFlags] |= flDigits;
            sec.stream += kNumBlock;
            for (const auto& lit : inner) {
                sec.stream += kIntLiteral;
                sec.stream += Enc(placeholders - lit.second);
                sec.stream += lit.first;
            }
            blockDone = true;
            continue;
        }
        PutLiteral(sec.stream, c);
        ++s;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Date-time formats.

// The locale date patterns. Built on first use: the library's start-up sets
// them from the settings before this file's static initialisers may have
// run.
struct DatePatterns {
    std::mutex lock;
    std::atomic<unsigned> generation{1};
    std::u16string shortDate = u"m/d/yyyy";
    std::u16string longDate = u"dddd, mmmm d, yyyy";
    std::u16string time = u"h:mm:ss AM/PM";
};

DatePatterns& Patterns() {
    static DatePatterns patterns;
    return patterns;
}

// One element of a date-time section before "m" is resolved.
struct Item {
    char16_t code;   // a code, or 0 for a literal unit
    char16_t unit;   // literal unit, or the digit count after kFraction
    bool ambiguousM; // "m"/"mm" not yet known to be month or minute
    int mCount;
};

bool IsHour(char16_t c) { return c >= kHour24 && c <= kHour12x2; }

bool ParseDateSection(const char16_t* s, const char16_t* end, std::vector<Item>& items,
                      uint32_t* colour, bool* hasColour, int depth);

bool ExpandPattern(const std::u16string& pattern, std::vector<Item>& items, int depth) {
    uint32_t c;
    bool hc = false;
    return ParseDateSection(pattern.data(), pattern.data() + pattern.size(), items, &c, &hc,
                            depth + 1);
}

bool ParseDateSection(const char16_t* s, const char16_t* end, std::vector<Item>& items,
                      uint32_t* colour, bool* hasColour, int depth) {
    if (depth > 2) return false;
    auto lit = [&](char16_t u) {
        if (u >= 32) items.push_back(Item{0, u, false, 0});
    };
    auto code = [&](char16_t c) { items.push_back(Item{c, 0, false, 0}); };
    while (s < end) {
        const char16_t c = *s;
        const char16_t lc = Lower(c);
        auto run = [&](char16_t letter) {
            int n = 0;
            while (s < end && Lower(*s) == letter) {
                ++s;
                ++n;
            }
            return n;
        };
        if (IsQuote(c)) {
            ++s;
            code(kLitStart);
            while (s < end && *s != c) lit(*s++);
            if (s >= end) return false;
            ++s;
            code(kLitEnd);
        } else if (c == u'\\') {
            if (s + 1 >= end) return false;
            lit(s[1]);
            s += 2;
        } else if (c == u'[') {
            const char16_t* e = CloseBracket(s, end);
            if (!e) return false;
            const char16_t* name = s + 1;
            const size_t n = size_t(e - s - 1);
            uint32_t rgb;
            std::u16string pattern;
            const bool shortDate = EqualNoCase(name, n, "shortdate") || EqualNoCase(name, n, "date");
            if (shortDate || EqualNoCase(name, n, "longdate") || EqualNoCase(name, n, "time")) {
                {
                    DatePatterns& dp = Patterns();
                    std::lock_guard<std::mutex> lock(dp.lock);
                    pattern = shortDate                          ? dp.shortDate
                              : EqualNoCase(name, n, "longdate") ? dp.longDate
                                                                  : dp.time;
                }
                if (!ExpandPattern(pattern, items, depth)) return false;
            } else if (EqualNoCase(name, n, "general")) {
                code(kGeneral);
            } else if (EqualNoCase(name, n, "current")) {
                code(kCurrent);
            } else if (ColourOf(name, n, &rgb)) {
                *colour = rgb;
                *hasColour = true;
            } else {
                return false;
            }
            s = e + 1;
        } else if (lc == u'd') {
            const int n = run(u'd');
            if (n > 4) return false;
            code(n == 1 ? kDay : n == 2 ? kDay2 : n == 3 ? kWeekdayShort : kWeekdayLong);
        } else if (lc == u'y') {
            const int n = run(u'y');
            if (n != 2 && n != 4) return false;
            code(n == 2 ? kYear2 : kYear4);
        } else if (lc == u'h') {
            const int n = run(u'h');
            if (n > 2) return false;
            code(n == 1 ? kHour24 : kHour24x2);
        } else if (lc == u's') {
            const int n = run(u's');
            if (n > 2) return false;
            code(n == 1 ? kSecond : kSecond2);
        } else if (lc == u'm') {
            const int n = run(u'm');
            if (n > 4) return false;
            items.push_back(Item{0, 0, true, n});
        } else if (lc == u'f') {
            const int n = run(u'f');
            if (n > 6) return false;
            items.push_back(Item{kFraction, char16_t(n), false, 0});
        } else if (lc == u'a' && end - s >= 5 && Lower(s[1]) == u'm' && s[2] == u'/' &&
                   Lower(s[3]) == u'p' && Lower(s[4]) == u'm') {
            code(c == u'A' ? kAmPmUpper : kAmPmLower);
            s += 5;
        } else if (lc == u'a' && end - s >= 3 && s[1] == u'/' && Lower(s[2]) == u'p') {
            code(c == u'A' ? kAPUpper : kAPLower);
            s += 3;
        } else {
            lit(c);
            ++s;
        }
    }
    return true;
}

// Resolves "m" (minute after an hour or before a second, else month) and
// turns hours into 12-hour codes when the section has an am/pm marker.
void ResolveSection(std::vector<Item>& items) {
    bool ampm = false;
    for (const Item& it : items)
        if (it.code >= kAmPmUpper && it.code <= kAPLower) ampm = true;
    for (size_t i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        if (it.ambiguousM) {
            bool minute = false;
            for (size_t j = i; j-- > 0;) {
                const Item& p = items[j];
                if (p.code == 0 && !p.ambiguousM) continue;
                if (p.code == kLitStart || p.code == kLitEnd) continue;
                minute = IsHour(p.code);
                break;
            }
            if (!minute && it.mCount <= 2) {
                for (size_t j = i + 1; j < items.size(); ++j) {
                    const Item& q = items[j];
                    if ((q.code == 0 && !q.ambiguousM) || q.code == kLitStart || q.code == kLitEnd)
                        continue;
                    minute = q.code == kSecond || q.code == kSecond2;
                    break;
                }
            }
            if (minute && it.mCount <= 2) it.code = it.mCount == 1 ? kMinute : kMinute2;
            else it.code = it.mCount == 1 ? kMonth : it.mCount == 2 ? kMonth2 : it.mCount == 3 ? kMonthShort : kMonthLong;
            it.ambiguousM = false;
        }
        if (ampm && it.code == kHour24) it.code = kHour12;
        if (ampm && it.code == kHour24x2) it.code = kHour12x2;
    }
}

void EmitItems(const std::vector<Item>& items, std::u16string& o) {
    for (const Item& it : items) {
        if (it.code == 0) {
            o += it.unit;
        } else if (it.code == kFraction) {
            o += kFraction;
            o += it.unit;
        } else {
            o += it.code;
        }
    }
}

int CompileDate(const char16_t* text, size_t n, std::u16string& body, int depth) {
    std::vector<std::pair<const char16_t*, const char16_t*>> sections;
    if (!SplitSections(text, text + n, sections) || sections.size() > 2) return shFormatInvalid;
    body += kKindDateTime;
    for (size_t i = 0; i < sections.size(); ++i) {
        std::vector<Item> items;
        uint32_t colour = 0;
        bool hasColour = false;
        if (!ParseDateSection(sections[i].first, sections[i].second, items, &colour, &hasColour,
                              depth))
            return shFormatInvalid;
        // An empty main section, or one that is only a colour, shows the
        // value in the general form.
        if (i == 0 && items.empty()) items.push_back(Item{kGeneral, 0, false, 0});
        if (EqualNoCase(sections[i].first, size_t(sections[i].second - sections[i].first),
                        "general")) {
            items.assign(1, Item{kGeneral, 0, false, 0});
        }
        ResolveSection(items);
        if (i > 0) body += kSection;
        if (hasColour) {
            body += kColour;
            body += Enc(colour & 0xFFF);
            body += Enc(colour >> 12);
        }
        EmitItems(items, body);
    }
    return shFormatOk;
}

bool PatternValid(const char16_t* p) {
    if (!p) return true;
    for (const char16_t* s = p; *s; ++s)
        if (*s == u'[' || *s == u';') return false;
    std::u16string body;
    return CompileDate(p, Len(p), body, 1) == shFormatOk;
}

// The numeric date order of a short date pattern, by the first of d, m, y.
int OrderOf(const char16_t* p) {
    for (; *p; ++p) {
        const char16_t c = Lower(*p);
        if (c == u'd') return shDateOrderDMY;
        if (c == u'm') return shDateOrderMDY;
        if (c == u'y') return shDateOrderYMD;
    }
    return shDateOrderMDY;
}

// The separator of a short date pattern: the first character after its
// first run of d, m or y that is none of them ("." of "dd.MM.yyyy").
char16_t SeparatorOf(const char16_t* p) {
    bool field = false;
    for (; *p; ++p) {
        const char16_t c = Lower(*p);
        const bool letter = c == u'd' || c == u'm' || c == u'y';
        if (letter) field = true;
        else if (field) return *p;
    }
    return u'/';
}

}  // namespace

int shFormatCompileNumber(char16_t* out, size_t capacity, const char16_t* text) {
    if (!text) return shFormatInvalid;
    std::u16string src = text;
    // "[currency]" stands for the whole currency format.
    for (size_t i = 0; (i = src.find(u'[', i)) != std::u16string::npos; ++i) {
        if (i + 10 <= src.size() && EqualNoCase(src.data() + i, 10, "[currency]"))
            src.replace(i, 10, u"$#,##0.00;($#,##0.00)");
    }
    std::vector<std::pair<const char16_t*, const char16_t*>> sections;
    if (!SplitSections(src.data(), src.data() + src.size(), sections) || sections.size() > 4)
        return shFormatInvalid;
    std::u16string body;
    body += kKindNumber;
    for (size_t i = 0; i < sections.size(); ++i) {
        NumSection sec;
        if (sections.size() == 1 && sections[0].first == sections[0].second) {
            sec.f[fFlags] = flGeneral;
            sec.stream += kNumBlock;
        } else if (!ParseNumberSection(sections[i].first, sections[i].second, sec)) {
            return shFormatInvalid;
        }
        // A section that is only a colour shows the value in that colour.
        if (sec.stream.empty() && (sec.f[fFlags] & flColour)) {
            sec.f[fFlags] |= flGeneral | flSigned;
            sec.stream += kNumBlock;
        }
        body += kSecStart;
        for (unsigned v : sec.f) body += Enc(v);
        body += sec.stream;
    }
    return Emit(body, out, capacity);
}

int shFormatCompileDateTime(char16_t* out, size_t capacity, const char16_t* text) {
    if (!text) return shFormatInvalid;
    std::u16string body;
    const int rc = CompileDate(text, Len(text), body, 0);
    if (rc != shFormatOk) return rc;
    return Emit(body, out, capacity);
}

int shFormatCompileString(char16_t* out, size_t capacity, const char16_t* text) {
    if (!text) return shFormatInvalid;
    const size_t n = Len(text);
    std::vector<std::pair<const char16_t*, const char16_t*>> sections;
    if (!SplitSections(text, text + n, sections) || sections.size() > 2) return shFormatInvalid;
    std::u16string body;
    body += kKindString;
    for (size_t i = 0; i < sections.size(); ++i) {
        if (i > 0) body += kSection;
        const size_t sectionStart = body.size();
        bool content = false;  // places, the whole text or literal text
        bool hasColour = false;
        const char16_t* s = sections[i].first;
        const char16_t* end = sections[i].second;
        while (s < end) {
            const char16_t c = *s;
            if (IsQuote(c)) {
                for (++s; s < end && *s != c; ++s)
                    if (*s >= 32) body += *s;
                ++s;
                content = true;
            } else if (c == u'\\') {
                if (s[1] >= 32) body += s[1];
                s += 2;
                content = true;
            } else if (c == u'[') {
                const char16_t* e = CloseBracket(s, end);
                if (!e) return shFormatInvalid;
                uint32_t rgb;
                if (EqualNoCase(s + 1, size_t(e - s - 1), "general")) {
                    body += kGeneral;  // the whole text
                    content = true;
                } else if (ColourOf(s + 1, size_t(e - s - 1), &rgb)) {
                    body += kColour;
                    body += Enc(rgb & 0xFFF);
                    body += Enc(rgb >> 12);
                    hasColour = true;
                } else {
                    return shFormatInvalid;
                }
                s = e + 1;
            } else {
                char16_t place = 0;
                switch (c) {
                case u'@': place = kPlaceAny; break;
                case u'X': case u'x': place = kPlaceX; break;
                case u'A': case u'a': place = kPlaceAlnum; break;
                case u'!': place = kPlaceUpper; break;
                case u'^': place = kPlaceLower; break;
                case u'#': case u'0': place = kPlaceDigit; break;
                default: break;
                }
                if (place) body += place;
                else if (c >= 32) body += c;
                content = true;
                ++s;
            }
        }
        // A section that is only a colour shows the whole text in it.
        if (!content && hasColour && body.size() > sectionStart) body += kGeneral;
    }
    return Emit(body, out, capacity);
}

int shFormatSetDatePatterns(const char16_t* shortDate, const char16_t* longDate,
                            const char16_t* time) {
    if (!PatternValid(shortDate) || !PatternValid(longDate) || !PatternValid(time))
        return shFormatInvalid;
    DatePatterns& dp = Patterns();
    std::lock_guard<std::mutex> lock(dp.lock);
    if (shortDate) {
        dp.shortDate = shortDate;
        shSetDateOrder(OrderOf(shortDate));
        shSetDateSeparator(SeparatorOf(shortDate));
    }
    if (longDate) dp.longDate = longDate;
    if (time) dp.time = time;
    ++dp.generation;
    return shFormatOk;
}

void shFormatDatePatterns(std::u16string* shortDate, std::u16string* longDate, std::u16string* time) {
    DatePatterns& dp = Patterns();
    std::lock_guard<std::mutex> lock(dp.lock);
    *shortDate = dp.shortDate;
    *longDate = dp.longDate;
    *time = dp.time;
}

unsigned shfmt::PatternGeneration() { return Patterns().generation; }

namespace {
std::atomic<const shfmt::TimeDesignators*> gDesignators{nullptr};
}  // namespace

const shfmt::TimeDesignators* shfmt::CustomDesignators() { return gDesignators.load(std::memory_order_acquire); }

void shFormatSetTimeDesignators(const char16_t* am, const char16_t* pm) {
    if (am == nullptr || pm == nullptr || *am == 0 || *pm == 0) {
        gDesignators.store(nullptr, std::memory_order_release);
        return;
    }
    // Every pair set is kept for the process's life (a formatter may still
    // hold an earlier one), once: setting a pair again takes the kept one.
    static std::mutex lock;
    static auto* kept = new std::deque<shfmt::TimeDesignators>;
    std::lock_guard<std::mutex> hold(lock);
    const shfmt::TimeDesignators* d = nullptr;
    for (const shfmt::TimeDesignators& k : *kept) {
        if (k.am == am && k.pm == pm) d = &k;
    }
    if (d == nullptr) d = &kept->emplace_back(shfmt::TimeDesignators{am, pm, text16::ToLower(am), text16::ToLower(pm)});
    gDesignators.store(d, std::memory_order_release);
}

bool shFormatFromLocaleTime(const char16_t* pattern, std::u16string* out) {
    if (pattern == nullptr || *pattern == 0) return false;
    bool hour = false;
    for (const char16_t* p = pattern; *p; ++p) {
        if (*p == u'\'') {
            while (p[1] != 0 && p[1] != u'\'') ++p;
            if (p[1] == 0) break;
            ++p;
        } else if (*p == u'h' || *p == u'H') {
            hour = true;
        }
    }
    if (!hour) return false;
    std::u16string f;
    auto literal = [&f](char16_t c) {
        if (c == u'"') return;  // a display format cannot quote it
        if (c == u':' || c == u'.' || c == u' ' || c == u',' || c == u'-' || c == u'/') {
            f += c;
        } else {
            f += u'"';
            f += c;
            f += u'"';
        }
    };
    for (const char16_t* p = pattern; *p;) {
        const char16_t c = *p;
        size_t n = 1;
        while (p[n] == c) ++n;
        if (c == u'h' || c == u'H' || c == u'm' || c == u's') {
            const size_t digits = n >= 2 ? 2 : 1;
            f.append(digits, c == u'H' ? u'h' : c);
        } else if (c == u't') {
            f += n >= 2 ? u"AM/PM" : u"A/P";
        } else if (c == u'\'') {
            // Quoted text; '' inside stands for one quote.
            n = 1;
            while (p[n] != 0) {
                if (p[n] == u'\'' && p[n + 1] == u'\'') {
                    literal(u'\'');
                    n += 2;
                } else if (p[n] == u'\'') {
                    ++n;
                    break;
                } else {
                    literal(p[n++]);
                }
            }
        } else {
            for (size_t k = 0; k < n; ++k) literal(c);
        }
        p += n;
    }
    *out = std::move(f);
    return true;
}

namespace {
std::atomic<bool> gShortCuts{true};
}  // namespace

bool shfmt::ShortCutsOn() { return gShortCuts.load(std::memory_order_relaxed); }

bool shFormatSetShortCuts(bool on) { return gShortCuts.exchange(on); }

size_t shFormatLength(const char16_t* compiled) { return Len(compiled); }

int shFormatCompileText(shFormatCompiler compile, const char16_t* text, std::u16string* out) {
    out->clear();
    if (compile == nullptr || text == nullptr) return shFormatInvalid;
    // Named patterns and "[currency]" make the compiled form longer than the
    // text; the bound only stops a compiler that never fits.
    const size_t length = Len(text);
    std::u16string buffer(length + shFormatGrowBy, u'\0');
    for (;;) {
        const int rc = compile(buffer.data(), buffer.size(), text);
        if (rc == shFormatOk) {
            buffer.resize(Len(buffer.c_str()));
            *out = std::move(buffer);
            return shFormatOk;
        }
        if (rc != shFormatTooSmall || buffer.size() > length * 8 + 4096) return shFormatInvalid;
        buffer.resize(buffer.size() + shFormatGrowBy);
    }
}

// Patterns: the language of pattern.h is checked and rewritten into an ICU
// regular expression; the compiled form is that expression behind a marker
// unit. Matching keeps a few ICU matchers per thread, each bounded by ICU's
// step limit and stack limit.
#include "platform/shr/pattern.h"

#include <unicode/uregex.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr char16_t kMarker = 0x0001;

// Appends c as an ICU hexadecimal escape, so it is always a plain character.
void AppendHex(std::u16string& out, char16_t c) {
    static const char kHex[] = "0123456789ABCDEF";
    out += u"\\x{";
    for (int sh = 12; sh >= 0; sh -= 4) out += char16_t(kHex[(c >> sh) & 0xF]);
    out += u'}';
}

// The ASCII classes of \d \w \s and their complements.
const char16_t* ClassOf(char16_t n) {
    switch (n) {
    case u'd': return u"[0-9]";
    case u'D': return u"[^0-9]";
    case u'w': return u"[A-Za-z0-9_]";
    case u'W': return u"[^A-Za-z0-9_]";
    case u's': return u"[\\x{20}\\t\\n\\r\\f\\x{0B}]";
    case u'S': return u"[^\\x{20}\\t\\n\\r\\f\\x{0B}]";
    default: return nullptr;
    }
}

bool IsQuantifier(char16_t c) { return c == u'*' || c == u'+' || c == u'?'; }

bool Translate(const char16_t* p, std::u16string& out) {
    bool haveAtom = false;  // an item a quantifier may follow
    bool afterQuant = false;
    while (*p) {
        const char16_t c = *p;
        if (IsQuantifier(c)) {
            if (!haveAtom || afterQuant) return false;
            out += c;
            afterQuant = true;
            ++p;
            continue;
        }
        afterQuant = false;
        if (c == u'\\') {
            const char16_t n = p[1];
            if (!n) return false;
            if (const char16_t* cls = ClassOf(n)) {
                out += cls;
            } else {
                AppendHex(out, n);
            }
            p += 2;
            haveAtom = true;
            continue;
        }
        if (c == u'[') {
            out += u'[';
            ++p;
            if (*p == u'^') {
                out += u'^';
                ++p;
            }
            bool any = false;
            char16_t prev = 0;
            bool havePrev = false;
            while (*p && (*p != u']' || !any)) {
                char16_t ch = *p;
                if (ch == u'\\') {
                    if (!p[1]) return false;
                    ch = p[1];
                    ++p;
                } else if (ch == u'-' && havePrev && p[1] && p[1] != u']') {
                    char16_t hi = p[1];
                    if (hi == u'\\') {
                        if (!p[2]) return false;
                        hi = p[2];
                        ++p;
                    }
                    if (hi < prev) return false;
                    out += u'-';
                    AppendHex(out, hi);
                    p += 2;
                    havePrev = false;
                    continue;
                }
                AppendHex(out, ch);
                prev = ch;
                havePrev = true;
                any = true;
                ++p;
            }
            if (*p != u']' || !any) return false;
            out += u']';
            ++p;
            haveAtom = true;
            continue;
        }
        if (c == u'^' || c == u'$') {
            out += c == u'^' ? u"\\A" : u"\\z";  // the very start and end only
            haveAtom = false;
            ++p;
            continue;
        }
        if (c == u'.') {
            out += c;
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                   (c >= u'0' && c <= u'9') || (c >= 0xD800 && c <= 0xDFFF)) {
            out += c;  // letters, digits and surrogate halves pass as they are
        } else {
            AppendHex(out, c);
        }
        haveAtom = true;
        ++p;
    }
    return true;
}

URegularExpression* Open(const std::u16string& expr) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError pe;
    // "." matches line breaks as well.
    URegularExpression* re = uregex_open(reinterpret_cast<const UChar*>(expr.data()),
                                         int32_t(expr.size()), UREGEX_DOTALL, &pe, &status);
    if (U_FAILURE(status)) {
        if (re) uregex_close(re);
        return nullptr;
    }
    return re;
}

// The translated expression of a pattern; false when the pattern is invalid
// in our language.
bool Expression(const char16_t* pattern, std::u16string& expr) {
    if (!pattern || !Translate(pattern, expr)) return false;
    if (expr.empty()) expr = u"(?:)";  // the empty pattern matches every text
    return true;
}

// A few open matchers per thread, most recently used first. A null matcher
// under a key records an invalid pattern.
struct Cache {
    static constexpr int kSize = 16;
    std::u16string key[kSize];
    URegularExpression* re[kSize] = {};
    bool used[kSize] = {};
    ~Cache() {
        for (URegularExpression* r : re)
            if (r) uregex_close(r);
    }
    // The slot of key, moved to the front; false when absent.
    bool Find(std::u16string_view k) {
        for (int i = 0; i < kSize; ++i) {
            if (used[i] && key[i].size() == k.size() && key[i] == k) {
                for (; i > 0; --i) {
                    std::swap(key[i], key[i - 1]);
                    std::swap(re[i], re[i - 1]);
                    std::swap(used[i], used[i - 1]);
                }
                return true;
            }
        }
        return false;
    }
    void Put(std::u16string_view k, URegularExpression* r) {
        if (re[kSize - 1]) uregex_close(re[kSize - 1]);
        for (int i = kSize - 1; i > 0; --i) {
            key[i] = std::move(key[i - 1]);
            re[i] = re[i - 1];
            used[i] = used[i - 1];
        }
        key[0] = k;
        re[0] = r;
        used[0] = true;
    }
};

// Matches with the step and stack limits: 1, 0, or 0 when the limits ran
// out, -1 when ICU refuses the text.
int Find(URegularExpression* re, const char16_t* text, size_t length) {
    if (!text) {
        text = u"";
        length = 0;
    }
    if (length > size_t(INT32_MAX)) return 0;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts time in units of some ten thousand matcher steps: a fixed
    // budget plus a share per character keeps every ordinary pattern well
    // inside it while a runaway backtracking match stops within
    // milliseconds.
    const int32_t limit = int32_t(200 + length / 64);
    uregex_setTimeLimit(re, limit, &status);
    uregex_setStackLimit(re, 1 << 20, &status);
    uregex_setText(re, reinterpret_cast<const UChar*>(text), int32_t(length), &status);
    if (U_FAILURE(status)) return -1;
    const UBool found = uregex_find(re, 0, &status);
    // Drop the reference to the caller's text.
    UErrorCode ignore = U_ZERO_ERROR;
    uregex_setText(re, reinterpret_cast<const UChar*>(u""), 0, &ignore);
    if (status == U_REGEX_TIME_OUT || status == U_REGEX_STACK_OVERFLOW) return 0;
    if (U_FAILURE(status)) return -1;
    return found ? 1 : 0;
}

size_t Length(const char16_t* s) {
    size_t n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

}  // namespace

size_t shPatternCompiledSize(const char16_t* pattern) {
    std::u16string expr;
    if (!Expression(pattern, expr)) return 0;
    return expr.size() + 2;
}

int shPatternCompile(char16_t* out, size_t capacity, const char16_t* pattern) {
    std::u16string expr;
    if (!Expression(pattern, expr)) return shPatternInvalid;
    if (!out || expr.size() + 2 > capacity) return shPatternTooSmall;
    URegularExpression* re = Open(expr);
    if (!re) return shPatternInvalid;
    uregex_close(re);
    out[0] = kMarker;
    std::memcpy(out + 1, expr.data(), expr.size() * sizeof(char16_t));
    out[expr.size() + 1] = 0;
    return shPatternOk;
}

int shPatternMatch(const char16_t* compiled, const char16_t* text) {
    if (!compiled || compiled[0] != kMarker) return -1;
    thread_local Cache cache;
    const std::u16string_view expr(compiled + 1);
    if (!cache.Find(expr)) cache.Put(expr, Open(std::u16string(expr)));
    if (!cache.re[0]) return -1;
    return Find(cache.re[0], text, Length(text));
}

int shPatternMatchText(const char16_t* pattern, size_t patternLength, const char16_t* text,
                       size_t textLength) {
    if (!pattern) {
        if (patternLength) return -1;
        pattern = u"";
    }
    thread_local Cache cache;
    const std::u16string_view source(pattern, patternLength);
    if (!cache.Find(source)) {
        std::u16string expr;
        // A pattern with a zero unit inside is not one.
        const bool ok = source.find(u'\0') == std::u16string_view::npos &&
                        Expression(std::u16string(source).c_str(), expr);
        cache.Put(source, ok ? Open(expr) : nullptr);
    }
    if (!cache.re[0]) return -1;
    return Find(cache.re[0], text, textLength);
}

// Patterns: the language of pattern.h is checked and rewritten into an ICU
// regular expression; the compiled form is that expression behind a marker
// unit. Matching keeps a few ICU matchers per thread.
#include "platform/shr/pattern.h"

#include <unicode/uregex.h>

#include <cstring>
#include <string>

namespace {

constexpr char16_t kMarker = 0x0001;

// Appends c as an ICU hexadecimal escape, so it is always a plain character.
void AppendHex(std::u16string& out, char16_t c) {
    static const char kHex[] = "0123456789ABCDEF";
    out += u"\\x{";
    for (int sh = 12; sh >= 0; sh -= 4) out += char16_t(kHex[(c >> sh) & 0xF]);
    out += u'}';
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
            if (n == u'd' || n == u'D' || n == u'w' || n == u'W' || n == u's' || n == u'S') {
                out += u'\\';
                out += n;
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
            out += c;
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
    URegularExpression* re = uregex_open(reinterpret_cast<const UChar*>(expr.data()),
                                         int32_t(expr.size()), 0, &pe, &status);
    if (U_FAILURE(status)) {
        if (re) uregex_close(re);
        return nullptr;
    }
    return re;
}

// A few open matchers per thread, most recently used first.
struct Cache {
    static constexpr int kSize = 8;
    std::u16string key[kSize];
    URegularExpression* re[kSize] = {};
    ~Cache() {
        for (URegularExpression* r : re)
            if (r) uregex_close(r);
    }
    URegularExpression* Get(const char16_t* expr) {
        for (int i = 0; i < kSize; ++i) {
            if (re[i] && key[i] == expr) {
                if (i > 0) {
                    std::swap(key[i], key[0]);
                    std::swap(re[i], re[0]);
                }
                return re[0];
            }
        }
        URegularExpression* r = Open(expr);
        if (!r) return nullptr;
        if (re[kSize - 1]) uregex_close(re[kSize - 1]);
        for (int i = kSize - 1; i > 0; --i) {
            key[i] = std::move(key[i - 1]);
            re[i] = re[i - 1];
        }
        key[0] = expr;
        re[0] = r;
        return r;
    }
};

}  // namespace

int shPatternCompile(char16_t* out, size_t capacity, const char16_t* pattern) {
    if (!pattern) return shPatternInvalid;
    std::u16string expr;
    if (!Translate(pattern, expr)) return shPatternInvalid;
    if (expr.empty()) expr = u"(?:)";  // the empty pattern matches every text
    URegularExpression* re = Open(expr);
    if (!re) return shPatternInvalid;
    uregex_close(re);
    if (!out || expr.size() + 2 > capacity) return shPatternTooSmall;
    out[0] = kMarker;
    std::memcpy(out + 1, expr.data(), expr.size() * sizeof(char16_t));
    out[expr.size() + 1] = 0;
    return shPatternOk;
}

int shPatternMatch(const char16_t* compiled, const char16_t* text) {
    if (!compiled || compiled[0] != kMarker) return -1;
    thread_local Cache cache;
    URegularExpression* re = cache.Get(compiled + 1);
    if (!re) return -1;
    if (!text) text = u"";
    UErrorCode status = U_ZERO_ERROR;
    uregex_setText(re, reinterpret_cast<const UChar*>(text), -1, &status);
    if (U_FAILURE(status)) return -1;
    const UBool found = uregex_find(re, 0, &status);
    // Drop the reference to the caller's text.
    UErrorCode ignore = U_ZERO_ERROR;
    uregex_setText(re, reinterpret_cast<const UChar*>(u""), 0, &ignore);
    if (U_FAILURE(status)) return -1;
    return found ? 1 : 0;
}

// Locale number texts.
#include "platform/shr/numtext.h"

#include <atomic>

namespace {

std::atomic<char16_t> g_decimal{u'.'};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool IsNumber(const char16_t* s, char16_t sep) {
    if (!s) return false;
    while (IsBlank(*s)) ++s;
    if (*s == u'+' || *s == u'-') ++s;
    int digits = 0;
    while (IsDigit(*s)) { ++s; ++digits; }
    if (*s == sep) {
        ++s;
        while (IsDigit(*s)) { ++s; ++digits; }
    }
    if (digits == 0) return false;
    if (*s == u'e' || *s == u'E') {
        ++s;
        if (*s == u'+' || *s == u'-') ++s;
        if (!IsDigit(*s)) return false;
        while (IsDigit(*s)) ++s;
    }
    while (IsBlank(*s)) ++s;
    return *s == 0;
}

}  // namespace

void shSetDecimalSeparator(char16_t c) {
    if (c != 0) g_decimal = c;
}

char16_t shGetDecimalSeparator() { return g_decimal; }

char16_t shGetGroupSeparator() { return g_decimal == u',' ? u'.' : u','; }

bool shIsNumberText(const char16_t* text) { return IsNumber(text, g_decimal); }

bool shIsNumberTextNeutral(const char16_t* text) { return IsNumber(text, u'.'); }

void shNumberTextNormalize(char16_t* text) {
    if (!text) return;
    const char16_t sep = g_decimal;
    if (sep == u'.') return;
    for (char16_t* p = text; *p; ++p)
        if (*p == sep) {
            *p = u'.';
            return;
        }
}

void shNumberTextNormalize2(char16_t* text) {
    if (!text) return;
    const char16_t sep = g_decimal;
    const char16_t group = shGetGroupSeparator();
    char16_t* o = text;
    bool first = true;
    for (const char16_t* p = text; *p; ++p) {
        const char16_t c = *p;
        if (IsBlank(c)) continue;
        if (c == u'+' && first) { first = false; continue; }
        first = false;
        if (c == sep) *o++ = u'.';
        else if (c == group) continue;
        else *o++ = c;
    }
    *o = 0;
}

// Locale number texts.
#include "platform/shr/numtext.h"

#include <atomic>

namespace {

// Atomic, so one thread may change the separator while others read it; a function that copies it
// to a local works with that one value to its end.
std::atomic<char16_t> g_decimal{u'.'};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// A single pass with no conversion. Digits on both sides of the separator are counted together, so
// "5." and ".5" pass while "." alone does not.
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
        // An exponent mark needs a digit after it: "1e+5" passes, "1e" and "1e+" do not.
        if (!IsDigit(*s)) return false;
        while (IsDigit(*s)) ++s;
    }
    while (IsBlank(*s)) ++s;
    return *s == 0;
}

}  // namespace

void shSetDecimalSeparator(char16_t c) {
    // Zero is ignored: IsNumber would take the terminator for the separator and read on past the
    // end of the text.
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
    // A "." already in the text stays, so with a decimal comma "1.234,5" becomes "1.234.5", which
    // is no number.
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
    // Each unit read writes at most one, so o never passes p and the text can be rewritten in its
    // own buffer.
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

int shNumberTextFromLocale(char16_t* text) {
    if (!text) return shNumberTextRead;
    const char16_t sep = g_decimal;
    if (sep == u'.') return shNumberTextRead;
    const char16_t group = shGetGroupSeparator();
    // The whole part: after blanks and a sign, up to the separator, an
    // exponent or the end.
    char16_t* p = text;
    while (IsBlank(*p)) ++p;
    if (*p == u'+' || *p == u'-') ++p;
    char16_t* whole = p;
    int groups = 0, lead = 0, run = 0;
    bool grouped = true;  // every group separator follows 1-3 digits, then whole groups of three
    for (; IsDigit(*p) || *p == group; ++p) {
        if (*p == group) {
            // The first group may be shorter than three digits, so its length is kept for the
            // check after the loop.
            if (groups == 0) lead = run;
            else if (run != 3) grouped = false;
            ++groups;
            run = 0;
        } else {
            ++run;
        }
    }
    // No group separator follows the last group, so its length is checked here: "1.23" fails with
    // run 2.
    if (groups > 0 && run != 3) grouped = false;
    if (groups > 0 && (lead < 1 || lead > 3)) grouped = false;
    const bool hasSeparator = *p == sep;
    // Decided before anything is written, so the text is still as typed. "1.234.567" has two
    // groups and reads only one way.
    if (groups == 1 && !hasSeparator && group == u'.' && grouped) return shNumberTextAmbiguous;
    if (groups == 1 && !hasSeparator && group == u'.') {
        // "3.5": no group separator can stand there, so it is the point.
        return shNumberTextRead;
    }
    if (groups > 0 && grouped) {
        char16_t* o = whole;
        for (char16_t* q = whole; q < p; ++q)
            if (*q != group) *o++ = *q;
        char16_t* rest = p;
        while ((*o++ = *rest++) != 0) {}
        // The text has moved left, so p is found again: "1.234,5" is now "1234,5", with the
        // separator at index 4 instead of 5.
        p = whole;
        while (IsDigit(*p)) ++p;
    }
    if (*p == sep) *p = u'.';
    return shNumberTextRead;
}

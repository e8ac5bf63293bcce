// UTF-16 text services on ICU.
#include "platform/shr/text16.h"
#include "platform/shr/code_page_label.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <mutex>

namespace text16 {

namespace {

// Simple (one-to-one) case folding of a code point; never changes the length.
UChar32 FoldCodePoint(UChar32 c) {
    // ASCII is folded without a call into ICU; 'A' (0x41) plus 32 is 'a' (0x61).
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return u_foldCase(c, U_FOLD_CASE_DEFAULT);
}

// Walks a text yielding the UTF-16 code units of its simple case folding.
class FoldedUnits {
public:
    // Holds only a view, so the text must outlive the walker. Next may be called only while Done
    // is false, because it reads s_[pos_] without a check of its own.
    explicit FoldedUnits(std::u16string_view s) : s_(s) {}
    bool Done() const { return pending_ == 0 && pos_ >= s_.size(); }
    char16_t Next() {
        // The second half of a folded surrogate pair waits here for one call. Zero can mean
        // "nothing waiting" because a trail surrogate is never zero.
        if (pending_ != 0) {
            char16_t u = pending_;
            pending_ = 0;
            return u;
        }
        char16_t u = s_[pos_++];
        if (u < 0x80) return (u >= 'A' && u <= 'Z') ? char16_t(u + 32) : u;
        // A pair is folded as one code point, since its halves have no case of their own. Both
        // units are consumed here, even when the result needs only one.
        if (U16_IS_LEAD(u) && pos_ < s_.size() && U16_IS_TRAIL(s_[pos_])) {
            UChar32 folded = FoldCodePoint(U16_GET_SUPPLEMENTARY(u, s_[pos_]));
            ++pos_;
            if (folded <= 0xFFFF) return char16_t(folded);
            pending_ = U16_TRAIL(folded);
            return U16_LEAD(folded);
        }
        if (U16_IS_SURROGATE(u)) return u;  // lone surrogate: itself
        UChar32 folded = FoldCodePoint(u);
        // A folding that would need two units is dropped in favour of the original, so one unit in
        // stays one unit out.
        return folded <= 0xFFFF ? char16_t(folded) : u;
    }

private:
    std::u16string_view s_;
    size_t pos_ = 0;
    char16_t pending_ = 0;
};

// Collators of the root locale, opened once (equal texts compare 0, as
// lstrcmpW does for texts that differ only in ignorable ways). Comparing with a shared
// collator is safe from several threads; ICU only forbids changing it.
UCollator* OpenCollator(UColAttributeValue strength) {
    // ICU functions return at once when the code passed in already holds a failure, so it must
    // start as U_ZERO_ERROR. A null result sends the comparisons to their fallbacks.
    UErrorCode err = U_ZERO_ERROR;
    UCollator* coll = ucol_open("", &err);
    if (U_FAILURE(err)) return nullptr;
    ucol_setStrength(coll, strength);
    return coll;
}

UCollator* CaseCollator() {
    // The static is initialised once, even with several threads arriving together. A failed open
    // is kept as null and not tried again.
    static UCollator* coll = OpenCollator(UCOL_TERTIARY);
    return coll;
}

UCollator* NoCaseCollator() {
    // Secondary strength ignores case but still tells accents apart: "a" equals "A", while "a" and
    // "á" differ.
    static UCollator* coll = OpenCollator(UCOL_SECONDARY);
    return coll;
}

int CollateWith(UCollator* coll, std::u16string_view a, std::u16string_view b) {
    // Without a collator the order is by code unit, which is still a consistent order for sorting.
    if (!coll) return Compare(a, b);
    // ICU takes int32_t lengths; texts this long do not occur, but never
    // pass a truncated length that would make ICU read a wrong extent.
    if (a.size() > INT32_MAX || b.size() > INT32_MAX) return Compare(a, b);
    UCollationResult r = ucol_strcoll(coll, reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
                                      reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()));
    if (r == UCOL_EQUAL) return 0;
    return r == UCOL_LESS ? -1 : 1;
}

std::u16string MapCase(std::u16string_view s, bool upper) {
    std::u16string out;
    if (s.empty()) return out;
    // ASCII maps letter by letter (what the root locale's full mapping
    // gives it); anything else goes through ICU.
    bool ascii = true;
    // One unit of 0x80 or above sends the whole text through ICU.
    for (char16_t c : s) ascii = ascii && c < 0x80;
    if (ascii) {
        out.assign(s);
        for (char16_t& c : out) {
            if (upper && c >= u'a' && c <= u'z') c = char16_t(c - 32);
            if (!upper && c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        }
        return out;
    }
    // A mapping can make a text up to three times as long, so this limit keeps the needed length
    // within int32_t. A longer text comes back unchanged.
    if (s.size() > INT32_MAX / 3) return std::u16string(s);
    out.resize(s.size());
    // The first pass tries the source length; on overflow ICU reports the length needed and the
    // second pass uses it. "ß" to upper case starts with room for 1 unit, learns that "SS" needs
    // 2, and succeeds on the second pass.
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode err = U_ZERO_ERROR;
        auto* dest = reinterpret_cast<UChar*>(out.data());
        auto* src = reinterpret_cast<const UChar*>(s.data());
        int32_t n = upper ? u_strToUpper(dest, int32_t(out.size()), src, int32_t(s.size()), "", &err)
                          : u_strToLower(dest, int32_t(out.size()), src, int32_t(s.size()), "", &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(size_t(n));
            continue;
        }
        // A result that fills the buffer exactly leaves no room for a terminator, which ICU
        // reports as a warning only; U_FAILURE lets that through.
        if (U_FAILURE(err)) return std::u16string(s);
        out.resize(size_t(n));
        return out;
    }
    return std::u16string(s);
}

// ---- ANSI code page -------------------------------------------------------

struct AnsiState {
    // Guards conv and the conversion state inside it. A converter cannot serve two threads at
    // once, so the lock is held for the whole conversion and not just while the pointer is read.
    std::mutex lock;
    UConverter* conv = nullptr;
};

// Returns null when ICU does not know the name. The caller owns the converter and must close it or
// hand it to AnsiState.
UConverter* OpenAnsiConverter(const char* name) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(name, &err);
    if (U_FAILURE(err)) return nullptr;
    // Characters the code page lacks become '?', as the Win32 conversion does.
    err = U_ZERO_ERROR;
    ucnv_setSubstChars(conv, "?", 1, &err);
    return conv;
}

AnsiState& Ansi() {
    static AnsiState state;
    static std::once_flag once;
    // Windows-1252 is opened on first use, whichever function comes first. If that fails conv
    // stays null and the conversions return empty text.
    std::call_once(once, [] { state.conv = OpenAnsiConverter("windows-1252"); });
    return state;
}

// The caller must hold the AnsiState lock, as the converter is changed by the work. A null
// converter and an empty text both give an empty result.
std::string FromUnicodeWith(UConverter* conv, std::u16string_view s) {
    std::string out;
    if (!conv || s.empty()) return out;
    // Clears what an earlier conversion may have left in the shared converter, so that it cannot
    // leak into this text.
    ucnv_resetFromUnicode(conv);
    out.resize(s.size() * size_t(ucnv_getMaxCharSize(conv)) + 8);
    const UChar* src = reinterpret_cast<const UChar*>(s.data());
    const UChar* srcEnd = src + s.size();
    char* dest = out.data();
    for (;;) {
        // Each round needs a fresh code, because the overflow of the previous round would make ICU
        // return without converting.
        UErrorCode err = U_ZERO_ERROR;
        char* destEnd = out.data() + out.size();
        ucnv_fromUnicode(conv, &dest, destEnd, &src, srcEnd, nullptr, true, &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            // resize may move the buffer, so the position is kept as an offset and turned back
            // into a pointer afterwards. src has already advanced past the converted input, so the
            // next round continues instead of starting over.
            size_t used = size_t(dest - out.data());
            out.resize(out.size() * 2);
            dest = out.data() + used;
            continue;
        }
        // Reached on success and on errors other than overflow; in the second case the part
        // converted so far is returned.
        out.resize(size_t(dest - out.data()));
        return out;
    }
}

// The reverse of FromUnicodeWith, with the same locking rule and the same way of growing. The
// first guess is one unit per byte plus 8 spare.
std::u16string ToUnicodeWith(UConverter* conv, std::string_view s) {
    std::u16string out;
    if (!conv || s.empty()) return out;
    ucnv_resetToUnicode(conv);
    out.resize(s.size() + 8);
    const char* src = s.data();
    const char* srcEnd = src + s.size();
    UChar* dest = reinterpret_cast<UChar*>(out.data());
    for (;;) {
        UErrorCode err = U_ZERO_ERROR;
        UChar* destEnd = reinterpret_cast<UChar*>(out.data()) + out.size();
        ucnv_toUnicode(conv, &dest, destEnd, &src, srcEnd, nullptr, true, &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            size_t used = size_t(dest - reinterpret_cast<UChar*>(out.data()));
            out.resize(out.size() * 2);
            dest = reinterpret_cast<UChar*>(out.data()) + used;
            continue;
        }
        out.resize(size_t(dest - reinterpret_cast<UChar*>(out.data())));
        return out;
    }
}

// ---- numbers --------------------------------------------------------------

bool IsAsciiDigit(char16_t c) { return c >= '0' && c <= '9'; }

size_t SkipSpace(std::u16string_view s) {
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    return i;
}

locale_t CLocale() {
    // A locale object of its own keeps number parsing independent of setlocale, which could make
    // the decimal point a comma.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

int DigitValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // 99 is above every accepted base, so the test "digit >= base" also stops at characters that
    // are no digits at all.
    return 99;
}

}  // namespace

size_t Length(const char16_t* s) {
    if (!s) return 0;
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

int Compare(std::u16string_view a, std::u16string_view b) {
    // The common part decides first; if it is equal the shorter text comes first. By code unit, a
    // surrogate pair (from 0xD800) sorts before U+E000 to U+FFFF, although its code point is
    // higher.
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
    // Folds both texts on the fly without allocating. "AB" against "abc" matches on a and b, then
    // the first text is done and the answer is -1.
    FoldedUnits fa(a), fb(b);
    while (!fa.Done() && !fb.Done()) {
        char16_t ca = fa.Next(), cb = fb.Next();
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (fa.Done() && fb.Done()) return 0;
    return fa.Done() ? -1 : 1;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    return CompareNoCase(a, b) == 0;
}

char32_t FoldCase(char32_t c) {
    // Surrogates and values beyond Unicode pass unchanged, matching what FoldedUnits does with a
    // lone surrogate.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return c;
    UChar32 folded = FoldCodePoint(UChar32(c));
    return (c <= 0xFFFF && folded > 0xFFFF) ? c : char32_t(folded);  // as FoldedUnits does
}

int Collate(std::u16string_view a, std::u16string_view b) {
    return CollateWith(CaseCollator(), a, b);
}

std::string CollationKey(std::u16string_view s) {
    std::string key;
    UCollator* coll = CaseCollator();
    if (coll == nullptr || s.size() > INT32_MAX) {
        // Code-unit order, as CollateWith falls back to: big-endian units.
        key.reserve(s.size() * 2);
        // The high byte goes first so that byte order equals unit order: U+0100 gives 01 00 and
        // sorts after U+00FF, which gives 00 FF.
        for (char16_t c : s) {
            key += char(c >> 8);
            key += char(c & 0xFF);
        }
        return key;
    }
    auto* text = reinterpret_cast<const UChar*>(s.data());
    key.resize(s.size() * 4 + 16);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The return value is the full key length, terminating zero included, even when the buffer
        // was too small. The second pass can therefore use the exact size.
        int32_t n = ucol_getSortKey(coll, text, int32_t(s.size()), reinterpret_cast<uint8_t*>(key.data()),
                                    int32_t(key.size()));
        if (n <= int32_t(key.size())) {
            // The key ends with a zero byte that adds nothing to the order.
            key.resize(n > 0 ? size_t(n - 1) : 0);
            return key;
        }
        key.resize(size_t(n));
    }
    return key;
}

int CollateNoCase(std::u16string_view a, std::u16string_view b) {
    // This fallback comes before CollateWith, whose own fallback for a missing collator is Compare
    // and would tell case apart.
    if (!NoCaseCollator()) return CompareNoCase(a, b);
    return CollateWith(NoCaseCollator(), a, b);
}

std::u16string ToUpper(std::u16string_view s) { return MapCase(s, true); }
std::u16string ToLower(std::u16string_view s) { return MapCase(s, false); }

char16_t ToUpper(char16_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? char16_t(c - 32) : c;
    // Half a pair has no case mapping. Since only one-to-one mappings apply here, 'ß' stays as it
    // is, while the string overload turns it into "SS".
    if (U16_IS_SURROGATE(c)) return c;
    UChar32 r = u_toupper(c);
    return r <= 0xFFFF ? char16_t(r) : c;
}

char16_t ToLower(char16_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
    if (U16_IS_SURROGATE(c)) return c;
    UChar32 r = u_tolower(c);
    return r <= 0xFFFF ? char16_t(r) : c;
}

// Works on a single unit, so either half of a letter beyond U+FFFF answers false.
bool IsAlpha(char16_t c) { return u_isalpha(c); }
bool IsDigit(char16_t c) { return IsAsciiDigit(c); }
// Wider than IsDigit: an Arabic-Indic digit such as U+0661 counts here but not there.
bool IsAlnum(char16_t c) { return u_isalpha(c) || u_isdigit(c); }
bool IsSpace(char16_t c) {
    // 0x09 to 0x0D are tab, line feed, vertical tab, form feed and carriage return. Above ASCII
    // the Unicode property decides, which includes the no-break space U+00A0.
    if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return u_isUWhiteSpace(c);
}
bool IsAllSpace(const char16_t* text) {
    for (const char16_t* p = text; p != nullptr && *p != 0; ++p) {
        if (!IsSpace(*p)) return false;
    }
    return true;
}
bool IsUpper(char16_t c) { return u_isupper(c); }
bool IsLower(char16_t c) { return u_islower(c); }
bool IsPunct(char16_t c) {
    // Setting bit 0x20 maps upper case letters onto lower case, so one range test excludes both.
    if (c < 0x80) return c > 0x20 && c < 0x7F && !IsAsciiDigit(c) && !((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    if (U16_IS_SURROGATE(c)) return false;
    if (u_ispunct(c)) return true;
    int8_t t = u_charType(c);
    // u_ispunct leaves out symbols, yet the ASCII branch accepts '+' and '$'. Adding the symbol
    // categories treats others alike, for example the euro sign U+20AC.
    return t == U_MATH_SYMBOL || t == U_CURRENCY_SYMBOL || t == U_MODIFIER_SYMBOL || t == U_OTHER_SYMBOL;
}

// Decimal numbers only, in the C locale: [space][sign]digits[.digits][(e|E)[sign]digits]
// with at least one digit in the mantissa. "inf", "nan" and hexadecimal forms
// are not numbers here. An exponent without digits is not consumed ("1e" reads
// "1"). Out of range gives +-HUGE_VAL; underflow gives a signed zero or the
// nearest subnormal.
double ToDouble(std::u16string_view s, size_t* end) {
    // Set before any return, so a failed parse reports 0 even if white space or a sign was passed.
    if (end) *end = 0;
    size_t i = SkipSpace(s);
    size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Counts digits on both sides of the point together: ".5" and "5." are numbers, "." is not.
    size_t digits = 0;
    while (i < s.size() && IsAsciiDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsAsciiDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // j looks ahead and i moves only once an exponent digit is found. For "1e+x" i stays at 1,
        // so the value is 1 and one unit is consumed.
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && IsAsciiDigit(s[j])) {
            while (j < s.size() && IsAsciiDigit(s[j])) ++j;
            i = j;
        }
    }
    std::string ascii;
    ascii.reserve(i - start);
    // The scan admitted only ASCII, so narrowing loses nothing, and strtod_l never sees the forms
    // it would accept beyond this grammar. " -2.5e3x" passes on "-2.5e3", giving -2500 with *end
    // 7.
    for (size_t k = start; k < i; ++k) ascii.push_back(char(s[k]));
    double v = strtod_l(ascii.c_str(), nullptr, CLocale());
    if (end) *end = i;
    return v;
}

// [space][sign][0x|0X when base is 16 or 0][digits]; base 0 picks 16 for
// "0x", 8 for a leading 0, else 10. Out of range saturates at the limits of
// long long. A prefix "0x" without hex digits reads the "0" alone.
long long ToLong(std::u16string_view s, size_t* end, int base) {
    if (end) *end = 0;
    // Valid bases are 0 and 2 to 36; others read nothing and leave *end at 0.
    if (base < 0 || base == 1 || base > 36) return 0;
    size_t i = SkipSpace(s);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // The prefix counts only with a hex digit behind it. "0xg" in base 0 falls through to octal,
    // reads the 0 and stops at x, so *end is 1.
    if ((base == 0 || base == 16) && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
        i + 2 < s.size() && DigitValue(s[i + 2]) < 16) {
        i += 2;
        base = 16;
    } else if (base == 0) {
        base = (i < s.size() && s[i] == '0') ? 8 : 10;
    }
    size_t firstDigit = i;
    unsigned long long value = 0;
    bool overflow = false;
    // The negative side reaches one further, as LLONG_MIN has no positive counterpart.
    const unsigned long long limit = negative ? (unsigned long long)LLONG_MAX + 1 : (unsigned long long)LLONG_MAX;
    while (i < s.size()) {
        int d = DigitValue(s[i]);
        if (d >= base) break;
        if (!overflow) {
            // Tests before multiplying, so the arithmetic cannot wrap. In base 10 with the
            // positive limit ending in 807, the value 922337203685477580 still accepts a 7, but
            // for an 8 the quotient is one lower and overflow is set.
            if (value > (limit - unsigned(d)) / unsigned(base)) {
                overflow = true;
            } else {
                value = value * unsigned(base) + unsigned(d);
            }
        }
        // Digits are consumed after an overflow too, so *end covers the whole number.
        ++i;
    }
    if (i == firstDigit) return 0;
    if (end) *end = i;
    if (overflow) {
        errno = ERANGE;
        return negative ? LLONG_MIN : LLONG_MAX;
    }
    // The magnitude of LLONG_MIN does not fit in long long, so it cannot be converted and then
    // negated like the others.
    if (negative) return value == (unsigned long long)LLONG_MAX + 1 ? LLONG_MIN : -(long long)value;
    return (long long)value;
}

std::string ToAnsi(std::u16string_view s) {
    AnsiState& a = Ansi();
    std::lock_guard<std::mutex> guard(a.lock);
    return FromUnicodeWith(a.conv, s);
}

namespace {

// The substitution of characters the code page lacks, counted.
void CountedSubstitute(const void* context, UConverterFromUnicodeArgs* args, const UChar* units, int32_t length,
                       UChar32 codePoint, UConverterCallbackReason reason, UErrorCode* err) {
    // context points to the caller's counter. ICU also calls with other reasons, such as a
    // converter reset, which stand for no character and are not counted.
    if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR)
        ++*static_cast<size_t*>(const_cast<void*>(context));
    UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, codePoint, reason, err);
}

}  // namespace

std::string ToAnsi(std::u16string_view s, size_t* lost) {
    AnsiState& a = Ansi();
    std::lock_guard<std::mutex> guard(a.lock);
    size_t count = 0;
    UConverterFromUCallback previous = nullptr;
    const void* previousContext = nullptr;
    UErrorCode err = U_ZERO_ERROR;
    // Installed while the lock is held, so no other thread's characters reach this count.
    if (a.conv != nullptr) ucnv_setFromUCallBack(a.conv, CountedSubstitute, &count, &previous, &previousContext, &err);
    std::string out = FromUnicodeWith(a.conv, s);
    err = U_ZERO_ERROR;
    // The converter outlives this call but count does not, so the previous callback must be back
    // before the lock is released.
    if (a.conv != nullptr) ucnv_setFromUCallBack(a.conv, previous, previousContext, nullptr, nullptr, &err);
    if (lost != nullptr) *lost = count;
    return out;
}

size_t AnsiLostCharacters(std::u16string_view s) {
    // Only a text with a unit of 0x80 or above pays for a conversion; the whole text is then
    // converted once and the loop ends.
    for (char16_t c : s)
        if (c >= 0x80) {
            size_t lost = 0;
            ToAnsi(s, &lost);
            return lost;
        }
    return 0;  // ASCII: every code page carries it
}

std::u16string FromAnsi(std::string_view s) {
    AnsiState& a = Ansi();
    std::lock_guard<std::mutex> guard(a.lock);
    return ToUnicodeWith(a.conv, s);
}

bool SetAnsiCodePage(const char* icuName) {
    if (!icuName || !*icuName) return false;
    UConverter* conv = nullptr;
    // A bare number is a Windows code page number ("1252", "1250").
    bool numeric = std::strspn(icuName, "0123456789") == std::strlen(icuName) && std::strlen(icuName) < 8;
    // "1250" is tried as "windows-1250" and then as "cp1250". Eight or more digits are taken as a
    // converter name.
    if (numeric) {
        std::string name = std::string("windows-") + icuName;
        conv = OpenAnsiConverter(name.c_str());
        if (!conv) conv = OpenAnsiConverter((std::string("cp") + icuName).c_str());
    } else {
        conv = OpenAnsiConverter(icuName);
    }
    // The new converter is opened before the old one is touched, so an unknown name leaves the
    // current code page in force.
    if (!conv) return false;
    // Ansi() has opened the default by the time it returns, so a later first use cannot overwrite
    // the choice made here.
    AnsiState& a = Ansi();
    std::lock_guard<std::mutex> guard(a.lock);
    // Closing under the lock ensures that no conversion is still using the old converter.
    if (a.conv) ucnv_close(a.conv);
    a.conv = conv;
    return true;
}

std::string AnsiCodePageLabel() {
    AnsiState& a = Ansi();
    std::lock_guard<std::mutex> guard(a.lock);
    if (a.conv == nullptr) return "windows-1252";
    UErrorCode err = U_ZERO_ERROR;
    const char* name = ucnv_getName(a.conv, &err);
    if (U_FAILURE(err) || name == nullptr) return "windows-1252";
    err = U_ZERO_ERROR;
    // The Windows name is preferred, then the MIME name, then "windows-1252". The result is in
    // lower case whatever ICU's spelling.
    const char* label = ucnv_getStandardName(name, "WINDOWS", &err);
    if (U_FAILURE(err) || label == nullptr) {
        err = U_ZERO_ERROR;
        label = ucnv_getStandardName(name, "MIME", &err);
    }
    if (U_FAILURE(err) || label == nullptr) label = "windows-1252";
    std::string out(label);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string ToUtf8(std::u16string_view s) {
    std::string out;
    if (s.empty()) return out;
    if (s.size() > INT32_MAX / 3) return out;
    // Three bytes per unit is the worst case: a single unit takes at most 3, a pair takes 4 for
    // two units, and U+FFFD takes 3. One pass is therefore enough.
    out.resize(s.size() * 3);
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = 0;
    u_strToUTF8WithSub(out.data(), int32_t(out.size()), &n, reinterpret_cast<const UChar*>(s.data()),
                       int32_t(s.size()), 0xFFFD, nullptr, &err);
    if (U_FAILURE(err)) return std::string();
    out.resize(size_t(n));
    return out;
}

std::u16string FromUtf8(std::string_view s) {
    std::u16string out;
    if (s.empty()) return out;
    if (s.size() > INT32_MAX) return out;
    // UTF-8 never needs more units than bytes: sequences of 1 to 3 bytes give one unit and 4 bytes
    // give two.
    out.resize(s.size());
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = 0;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &n, s.data(), int32_t(s.size()),
                         0xFFFD, nullptr, &err);
    if (U_FAILURE(err)) return std::u16string();
    out.resize(size_t(n));
    return out;
}

size_t AnsiLength(std::u16string_view s) {
    return ToAnsi(s).size();
}

}  // namespace text16

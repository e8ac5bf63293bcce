// Number, real and decimal formatters. Values are turned into decimal digits
// first (the shortest form that reads back as the same binary value, or the
// exact digits of a decimal), so rounding happens on decimal digits, half
// away from zero.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/shr/decimal.h"
#include "platform/shr/format.h"
#include "platform/shr/format_internal.h"
#include "platform/shr/format_plain.h"
#include "platform/shr/numtext.h"

using namespace shfmt;

namespace {

// value = 0.d[0]d[1]...d[n-1] x 10^e; n == 0 is zero.
struct Digits {
    char d[48];
    int n = 0;
    int e = 0;
};

void StripTrailingZeros(Digits& g) {
    while (g.n > 0 && g.d[g.n - 1] == '0') --g.n;
    if (g.n == 0) g.e = 0;
}

// From "d.ddde+xx" (std::to_chars scientific output).
void FromScientific(Digits& g, const char* s, const char* end) {
    g.n = 0;
    if (*s == '-') ++s;
    int exp = 0;
    for (; s < end && *s != 'e'; ++s)
        if (*s >= '0' && *s <= '9' && g.n < 40) g.d[g.n++] = *s;
    if (s < end) {
        ++s;
        bool neg = false;
        if (*s == '+' || *s == '-') neg = *s++ == '-';
        for (; s < end; ++s) exp = exp * 10 + (*s - '0');
        if (neg) exp = -exp;
    }
    g.e = exp + 1;
    // Drop leading zeros (only for zero itself).
    int lead = 0;
    while (lead < g.n && g.d[lead] == '0') ++lead;
    if (lead == g.n) {
        g.n = 0;
        g.e = 0;
        return;
    }
    StripTrailingZeros(g);
}

void FromDouble(Digits& g, double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    FromScientific(g, buf, r.ptr);
}

void FromFloat(Digits& g, float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    FromScientific(g, buf, r.ptr);
}

void FromDecimal(Digits& g, const shDecimal& v) {
    char dig[32];
    int scale = 0;
    const int n = shDecimalDigits(v, dig, &scale);
    g.n = 0;
    int i = 0;
    while (i < n && dig[i] == '0') ++i;
    for (int k = i; k < n; ++k) g.d[g.n++] = dig[k];
    g.e = (n - i) - scale;
    StripTrailingZeros(g);
}

// Keeps `keep` leading digits, rounding half away from zero.
void KeepDigits(Digits& g, int keep) {
    if (keep >= g.n) return;
    if (keep < 0) {
        g.n = 0;
        g.e = 0;
        return;
    }
    const bool up = g.d[keep] >= '5';
    g.n = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && g.d[i] == '9') g.d[i--] = '0';
        if (i < 0) {
            g.d[0] = '1';
            g.n = 1;
            ++g.e;
        } else {
            ++g.d[i];
        }
    }
    StripTrailingZeros(g);
}

// Rounds to f digits after the point.
void RoundFraction(Digits& g, int f) {
    if (g.n == 0) return;
    if (g.e + f < 0) {
        g.n = 0;
        g.e = 0;
        return;
    }
    if (g.e + f == 0) {  // only the first digit decides
        if (g.d[0] >= '5') {
            g.d[0] = '1';
            g.n = 1;
            g.e += 1;
        } else {
            g.n = 0;
            g.e = 0;
        }
        return;
    }
    KeepDigits(g, g.e + f);
}

char DigitAt(const Digits& g, int i) { return i >= 0 && i < g.n ? g.d[i] : '0'; }

void PutExponent(Out& o, int exp, bool upper, bool plus, int minDigits) {
    o.Put(upper ? u'E' : u'e');
    if (exp < 0) o.Put(u'-');
    else if (plus) o.Put(u'+');
    o.Num(unsigned(exp < 0 ? -exp : exp), minDigits < 1 ? 1 : minDigits);
}

enum class Kind { Double, Float, Decimal };

struct Value {
    Kind kind;
    double dv;
    float fv;
    const shDecimal* dec;
};

// The short cut of the general form of a double with 15 or fewer shortest
// digits and no exponent (a decimal exponent from -4 to 14). A decimal of
// 15 or fewer significant digits that reads back as the double is its
// shortest form: two such decimals lie a unit of their fifteenth digit
// apart, more than the width of the interval that reads back as one double.
// Such a decimal is a whole number r over 10^k for the largest k that keeps
// the double times 10^k below 10^15, if r, that product rounded, gives the
// double again as r / 10^k (both exact, the division rounded once). Its
// digits, without r's trailing zeros after the point, are the text of the
// digit path, found without making the shortest digits. Answers the text's
// length in text (48 units), -1 for other values.
template <typename Unit>
int GeneralShortText(double v, bool withSign, Unit sep, Unit* text) {
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                       1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    const double a = v < 0 ? -v : v;
    if (!(a >= 1e-4 && a < 1e15)) return -1;
    // The decimal exponent from the binary one: est or est + 1.
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const int est = ((int((bits >> 52) & 0x7FF) - 1023) * 78913) >> 18;
    int k = 13 - est;
    if (k + 1 < int(std::size(kTens)) && a * kTens[k + 1] < 1e15) ++k;
    if (k < 0 || k >= int(std::size(kTens))) return -1;
    const double r = double(int64_t(a * kTens[k] + 0.5));
    if (r >= 1e15 || r / kTens[k] != a) return -1;
    uint64_t whole = uint64_t(r);
    for (; k >= 4 && whole % 10000 == 0; k -= 4) whole /= 10000;
    while (k > 0 && whole % 10 == 0) {
        whole /= 10;
        --k;
    }
    char digits[24];
    const int n = int(std::to_chars(digits, digits + sizeof digits, whole).ptr - digits);
    if (n - k < -3) return -1;  // the digit path writes an exponent
    // Whole digits ("0" when none), the separator, zeros, the fraction.
    int len = 0;
    if (withSign && v < 0) text[len++] = Unit('-');
    if (n <= k) text[len++] = Unit('0');
    for (int i = 0; i < n - k; ++i) text[len++] = Unit(digits[i]);
    if (k > 0) {
        text[len++] = sep;
        for (int i = n; i < k; ++i) text[len++] = Unit('0');
        for (int i = n > k ? n - k : 0; i < n; ++i) text[len++] = Unit(digits[i]);
    }
    return len;
}

// GeneralShortText written to o; false, writing nothing, for other values.
bool GeneralShort(Out& o, double v, bool withSign, char16_t sep) {
    char16_t text[48];
    const int len = GeneralShortText(v, withSign, sep, text);
    if (len < 0) return false;
    if (!o.pendingHigh && !o.full && o.n + size_t(len) < o.cap && sep < 0xD800) {
        for (int i = 0; i < len; ++i) o.p[o.n++] = text[i];
    } else {
        for (int i = 0; i < len; ++i) o.Put(text[i]);
    }
    return true;
}

// "[GENERAL]" text of |value| (withSign adds "-" for negatives): a double
// to fifteen significant digits, or with exact to the shortest digits that
// read back as the same double.
void General(Out& o, const Value& v, bool withSign, bool exact = false) {
    const char16_t sep = shGetDecimalSeparator();
    if (v.kind == Kind::Decimal) {
        Digits g;
        FromDecimal(g, *v.dec);
        if (withSign && g.n > 0 && (v.dec->sign & shDecimalNegative)) o.Put(u'-');
        char dig[32];
        int scale = 0;
        const int n = shDecimalDigits(*v.dec, dig, &scale);
        const int intDigits = n - scale;
        if (intDigits <= 0) o.Put(u'0');
        for (int i = 0; i < intDigits; ++i) o.Put(char16_t(dig[i]));
        if (scale > 0) {
            o.Put(sep);
            for (int i = 0; i < scale; ++i) {
                const int k = intDigits + i;
                o.Put(k < 0 ? u'0' : char16_t(dig[k]));
            }
        }
        return;
    }
    const double d = v.kind == Kind::Float ? double(v.fv) : v.dv;
    if (std::isnan(d)) {
        o.Put(u"NaN");
        return;
    }
    if (std::isinf(d)) {
        o.Put(d < 0 && withSign ? u"-Infinity" : u"Infinity");
        return;
    }
    if (v.kind == Kind::Double && ShortCutsOn() && GeneralShort(o, v.dv, withSign, sep)) return;
    Digits g;
    if (v.kind == Kind::Float) FromFloat(g, v.fv);
    else FromDouble(g, v.dv);
    if (!exact) KeepDigits(g, 15);
    if (g.n == 0) {
        o.Put(u'0');
        return;
    }
    if (withSign && d < 0) o.Put(u'-');
    if (g.e > 15 || g.e < -3) {  // decimal exponent above 14 or below -4
        o.Put(char16_t(g.d[0]));
        if (g.n > 1) {
            o.Put(sep);
            for (int i = 1; i < g.n; ++i) o.Put(char16_t(g.d[i]));
        }
        PutExponent(o, g.e - 1, false, true, 2);
        return;
    }
    if (g.e <= 0) o.Put(u'0');
    for (int i = 0; i < g.e; ++i) o.Put(char16_t(DigitAt(g, i)));
    if (g.n > g.e) {
        o.Put(sep);
        for (int i = g.e < 0 ? g.e : 0; i < 0; ++i) o.Put(u'0');
        for (int i = g.e > 0 ? g.e : 0; i < g.n; ++i) o.Put(char16_t(g.d[i]));
    }
}

struct IntLiteral {
    int pos;  // integer placeholders to its right
    char16_t ch;
};

// Writes the number block of a fixed (not general) section for prepared
// digits g, with the literals that sit between integer placeholders.
void PutFixed(Out& o, const unsigned* f, const Digits& g, const IntLiteral* lits, int nlits) {
    const char16_t sep = shGetDecimalSeparator();
    const char16_t group = shGetGroupSeparator();
    const int intZeros = int(f[fIntZeros]);
    const int intQ = int(f[fIntQ]);
    const int intLen = g.n > 0 && g.e > 0 ? g.e : 0;
    // Integer part padded with zeros to the "0" count, then blanks for "?".
    const int width = intLen > intZeros ? intLen : intZeros;
    const int pads = intZeros + intQ > width ? intZeros + intQ - width : 0;
    for (int i = 0; i < pads; ++i) o.Put(u' ');
    int li = 0;
    while (li < nlits && lits[li].pos > width) o.Put(lits[li++].ch);
    for (int i = 0; i < width; ++i) {
        const int posFromRight = width - i;  // 1-based
        while (li < nlits && lits[li].pos == posFromRight) o.Put(lits[li++].ch);
        const int digitIndex = i - (width - intLen);
        o.Put(digitIndex >= 0 ? char16_t(DigitAt(g, digitIndex)) : u'0');
        if ((f[fFlags] & flGroup) && posFromRight > 1 && posFromRight % 3 == 1) o.Put(group);
    }
    if (!(f[fFlags] & flPoint)) return;
    o.Put(sep);
    const int total = int(f[fFracTotal]);
    const int zeros = int(f[fFracZeros]);
    const int qs = int(f[fFracQ]);
    // Digits after the point; trailing zeros beyond the required ones are
    // dropped ("#") or blanked ("?").
    auto fracDigit = [&](int i) { return g.e + i >= 0 ? DigitAt(g, g.e + i) : '0'; };
    int last = 0;  // fraction digits up to the last non-zero one
    for (int i = 0; i < total; ++i)
        if (fracDigit(i) != '0') last = i + 1;
    for (int i = 0; i < total; ++i) {
        if (i < zeros || i < last) o.Put(char16_t(fracDigit(i)));
        else if (i >= total - qs) o.Put(u' ');
    }
}

void PutScientific(Out& o, const unsigned* f, Digits g) {
    const char16_t sep = shGetDecimalSeparator();
    int exp = 0;
    if (g.n > 0) {
        KeepDigits(g, 1 + int(f[fFracTotal]));
        exp = g.e - 1;
    }
    o.Put(g.n > 0 ? char16_t(g.d[0]) : u'0');
    if (f[fFlags] & flPoint) {
        o.Put(sep);
        const int total = int(f[fFracTotal]);
        const int zeros = int(f[fFracZeros]);
        const int qs = int(f[fFracQ]);
        int last = 0;
        for (int i = 0; i < total; ++i)
            if (DigitAt(g, 1 + i) != '0') last = i + 1;
        for (int i = 0; i < total; ++i) {
            if (i < zeros || i < last) o.Put(char16_t(DigitAt(g, 1 + i)));
            else if (i >= total - qs) o.Put(u' ');
        }
    }
    PutExponent(o, exp, (f[fFlags] & flExpUpper) != 0, (f[fFlags] & flExpPlus) != 0,
                int(f[fExpZeros]));
}

// Digits as text: the integer part of g (without leading zeros; empty for
// zero) and the value of its fraction.
void SplitDigits(const Digits& g, std::string* whole, double* fraction) {
    whole->clear();
    for (int i = 0; i < g.e; ++i) *whole += DigitAt(g, i);
    std::string frac = "0.";
    for (int i = g.e; i < 0; ++i) frac += '0';
    for (int i = g.e > 0 ? g.e : 0; i < g.n; ++i) frac += g.d[i];
    *fraction = std::strtod(frac.c_str(), nullptr);
}

// Adds one to a decimal digit text ("" counts as zero).
void Increment(std::string& digits) {
    int i = int(digits.size()) - 1;
    while (i >= 0 && digits[size_t(i)] == '9') digits[size_t(i--)] = '0';
    if (i < 0) digits.insert(digits.begin(), '1');
    else ++digits[size_t(i)];
}

void PutPadded(Out& o, unsigned v, unsigned width, unsigned pad, bool right) {
    char16_t tmp[16];
    int n = 0;
    do {
        tmp[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v && n < 16);
    const unsigned padding = width > unsigned(n) && pad ? width - unsigned(n) : 0;
    if (!right)
        for (unsigned i = 0; i < padding; ++i) o.Put(pad == 2 ? u'0' : u' ');
    while (n) o.Put(tmp[--n]);
    if (right)
        for (unsigned i = 0; i < padding; ++i) o.Put(u' ');
}

// The fraction closest to x (x >= 0) with a denominator up to maxDen, by
// the continued fraction of x: its convergents, and at the end the best
// semiconvergent (the smaller denominator on a tie).
void BestFraction(double x, unsigned maxDen, unsigned* num, unsigned* den) {
    if (maxDen < 1) maxDen = 1;
    if (x > 4e9) x = 4e9;
    double p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double r = x;
    for (int step = 0; step < 64; ++step) {
        const double a = std::floor(r);
        const double p2 = a * p1 + p0, q2 = a * q1 + q0;
        if (q2 > maxDen) {
            const double k = std::floor((maxDen - q0) / q1);
            const double sp = k * p1 + p0, sq = k * q1 + q0;
            if (std::fabs(x - sp / sq) < std::fabs(x - p1 / q1)) {
                p1 = sp;
                q1 = sq;
            }
            break;
        }
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        if (r - a < 1e-12) break;
        r = 1 / (r - a);
    }
    *num = unsigned(p1);
    *den = unsigned(q1);
}

// A fraction block: spec points at the units after kFracSpec; g holds the
// value's digits without sign. The fraction is the closest one whose
// denominator fits the places (the smallest such denominator on a tie), or
// the one with the fixed denominator.
void PutFraction(Out& o, const unsigned* f, const char16_t* spec, const Digits& g) {
    const unsigned intPlaces = Dec(spec[0]), numWidth = Dec(spec[1]), numPad = Dec(spec[2]);
    const unsigned denWidth = Dec(spec[3]), denPad = Dec(spec[4]), fixed = Dec(spec[5]);
    const unsigned sepLen = Dec(spec[6]);
    const char16_t* sep = spec + kFracSpecUnits;
    std::string whole;
    double frac = 0;
    SplitDigits(g, &whole, &frac);
    if (!intPlaces) {  // the whole value goes into the numerator
        frac += whole.empty() ? 0 : std::strtod(whole.c_str(), nullptr);
        whole.clear();
    }
    unsigned num = 0, den = 1;
    if (fixed) {
        den = fixed;
        const double n = std::floor(frac * den + 0.5);
        num = n > 4e9 ? 4000000000u : unsigned(n);
    } else {
        unsigned maxDen = 1;
        for (unsigned i = 0; i < denWidth; ++i) maxDen *= 10;
        BestFraction(frac, maxDen - 1, &num, &den);
    }
    if (intPlaces && num >= den) {  // rounded up to the next whole number
        Increment(whole);
        num -= den;
    }
    // The integer part: its digits, zeros up to the required count, or "0"
    // when nothing else would show.
    if (intPlaces) {
        const unsigned zeros = f[fIntZeros];
        for (size_t i = whole.size(); i < zeros; ++i) o.Put(u'0');
        for (char c : whole) o.Put(char16_t(c));
        if (whole.empty() && zeros == 0 && num == 0) o.Put(u'0');
        for (unsigned i = 0; i < sepLen && sep[i]; ++i) o.Put(sep[i]);
        if (num == 0) {  // a whole number: blanks where the fraction would be
            const unsigned denShown = fixed ? unsigned(std::to_string(fixed).size()) : denWidth;
            for (unsigned i = 0; i < numWidth + 1 + denShown; ++i) o.Put(u' ');
            return;
        }
    }
    PutPadded(o, num, numWidth, numPad, false);
    o.Put(u'/');
    PutPadded(o, den, denWidth, denPad, true);
}

// True for the compiled "[GENERAL]" alone (a report's default number
// format), which shows a value exactly as no format does.
bool IsBareGeneral(const char16_t* fmt) {
    static const std::u16string bare = [] {
        char16_t buf[64];
        return std::u16string(shFormatCompileNumber(buf, 64, u"[GENERAL]") == shFormatOk ? buf : u"");
    }();
    if (fmt == nullptr || bare.empty()) return false;
    for (size_t i = 0; i < bare.size(); ++i)
        if (fmt[i] != bare[i]) return false;  // a shorter fmt stops at its terminator
    return fmt[bare.size()] == 0;
}

uint32_t FormatValue(char16_t* out, size_t capacity, const char16_t* fmt, const Value& v,
                     bool isNull) {
    Out o(out, capacity);
    if (ShortCutsOn() && IsBareGeneral(fmt)) fmt = nullptr;  // no sections to read
    Section secs[4];
    const int ns = fmt && fmt[0] == kKindNumber ? ReadSections(fmt, secs) : 0;
    // Sign and zero test of the value itself.
    bool neg = false, zero = false;
    Digits g;
    if (!isNull) {
        switch (v.kind) {
        case Kind::Double:  // digits below, only for a section that is not general
            neg = v.dv < 0;
            zero = v.dv == 0;
            break;
        case Kind::Float:
            neg = v.fv < 0;
            zero = v.fv == 0;
            break;
        case Kind::Decimal:
            FromDecimal(g, *v.dec);
            zero = g.n == 0;
            neg = !zero && (v.dec->sign & shDecimalNegative);
            break;
        }
    }
    if (ns == 0) {
        if (!isNull) General(o, v, true);
        o.Finish();
        return 0;
    }
    const Section* s;
    bool withSign = false;
    if (isNull) {
        if (ns < 4) {
            o.Finish();
            return 0;
        }
        s = &secs[3];
    } else if (neg && ns >= 2 && !(zero)) {
        s = &secs[1];
    } else if (zero && ns >= 3) {
        s = &secs[2];
    } else {
        s = &secs[0];
        withSign = neg;
    }
    const unsigned* f = s->f;
    if (f[fFlags] & flSigned) withSign = neg;
    const bool nonFinite = v.kind != Kind::Decimal &&
                           !std::isfinite(v.kind == Kind::Float ? double(v.fv) : v.dv);
    const bool general = (f[fFlags] & flGeneral) || nonFinite;
    if (!general && !isNull && v.kind == Kind::Double) FromDouble(g, v.dv);
    if (!general && !isNull && v.kind == Kind::Float) FromFloat(g, v.fv);
    if (!general && !isNull && g.n > 0) {
        g.e += 2 * int(f[fPercent]) - 3 * int(f[fScaleDiv]);
        if (!(f[fFlags] & (flExp | flFraction))) RoundFraction(g, int(f[fFracTotal]));
    }
    if (!general && withSign && g.n == 0) withSign = false;  // no "-0.00"
    if (withSign && !general) o.Put(u'-');
    for (const char16_t* p = s->stream; p < s->end; ++p) {
        if (*p == kEscape) {
            o.Put(char16_t(p[1] & 0xFF));
            ++p;
        } else if (*p == kNumBlock) {
            if (p[1] == kFracSpec) {
                const char16_t* spec = p + 2;
                for (int k = 0; k < kFracSpecUnits; ++k)
                    if (spec + k >= s->end) return o.Finish(), 0u;  // damaged
                const unsigned sepLen = Dec(spec[6]);
                if (spec + kFracSpecUnits + sepLen > s->end) return o.Finish(), 0u;
                p = spec + kFracSpecUnits + sepLen - 1;
                if (isNull) continue;
                if (general) General(o, v, withSign);
                else PutFraction(o, f, spec, g);
                continue;
            }
            IntLiteral lits[kMaxIntLiterals];
            int nlits = 0;
            while (p + 3 < s->end + 1 && p[1] == kIntLiteral && p[2] && p[3]) {
                if (nlits < kMaxIntLiterals) lits[nlits++] = IntLiteral{int(Dec(p[2])), p[3]};
                p += 3;
            }
            if (isNull) continue;
            if (general) General(o, v, withSign);
            else if (f[fFlags] & flExp) PutScientific(o, f, g);
            else PutFixed(o, f, g, lits, nlits);
        } else if (*p == kIntLiteral) {  // out of place: skip it
            if (p[1] && p[2]) p += 2;
        } else {
            o.Put(*p);
        }
    }
    o.Finish();
    return (f[fFlags] & flColour) ? (f[fColLo] | (f[fColHi] << 12)) : 0;
}

}  // namespace

void shfmt::Out::Num(unsigned v, int width) {
    char16_t tmp[16];
    int k = 0;
    do {
        tmp[k++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v && k < 16);
    while (k < width && k < 16) tmp[k++] = u'0';
    if (pendingHigh) Put(tmp[--k]);  // settles a waiting high half
    if (!full && n + size_t(k) < cap) {  // every digit fits: no check a digit
        while (k) p[n++] = tmp[--k];
        return;
    }
    while (k) PutOne(tmp[--k]);
}

uint32_t shFormatNumber(char16_t* out, size_t capacity, const char16_t* format, double value,
                        int isNull) {
    if (!out || capacity == 0) return 0;
    return FormatValue(out, capacity, format, Value{Kind::Double, value, 0, nullptr}, isNull != 0);
}

void shFormatNumberExact(char16_t* out, size_t capacity, double value) {
    if (!out || capacity == 0) return;
    Out o(out, capacity);
    General(o, Value{Kind::Double, value, 0, nullptr}, true, true);
    o.Finish();
}

bool shFormatNumberHasColour(const char16_t* format) {
    if (format == nullptr || format[0] != kKindNumber) return false;
    Section secs[4];
    const int ns = ReadSections(format, secs);
    for (int i = 0; i < ns; ++i)
        if (secs[i].f[fFlags] & flColour) return true;
    return false;
}

uint32_t shFormatReal(char16_t* out, size_t capacity, const char16_t* format, float value,
                      int isNull) {
    if (!out || capacity == 0) return 0;
    return FormatValue(out, capacity, format, Value{Kind::Float, 0, value, nullptr}, isNull != 0);
}

uint32_t shFormatDecimal(char16_t* out, size_t capacity, const char16_t* format,
                         const shDecimal* value, int isNull) {
    if (!out || capacity == 0) return 0;
    const bool null = isNull != 0 || !value || shDecimalIsNull(*value);
    shDecimal zero{};
    return FormatValue(out, capacity, format, Value{Kind::Decimal, 0, 0, value ? value : &zero},
                       null);
}

bool shFormatShowsGeneral(const char16_t* compiled) {
    return compiled == nullptr || compiled[0] != kKindNumber || IsBareGeneral(compiled);
}

size_t shWritePlainGeneral(double value, char* out) {
    if (!ShortCutsOn()) return 0;
    const char16_t sep = shGetDecimalSeparator();
    if (sep < 0x20 || sep >= 0x7F || sep == u'\\') return 0;
    if (value == 0) {  // also -0, which shows as "0"
        out[0] = '0';
        return 1;
    }
    const int len = GeneralShortText(value, true, char(sep), out);
    return len > 0 ? size_t(len) : 0;
}

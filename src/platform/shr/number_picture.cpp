#include "platform/shr/number_picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "platform/shr/format_internal.h"
#include "platform/shr/numtext.h"

using namespace shfmt;

namespace {

// A point moved further than this (by an exponent) is past any double or
// decimal: no number.
constexpr long kMaxPointMove = 400;

enum class Block { None, Fixed, General, Exponent, Fraction };

// What a section writes: literal text, the number, literal text.
struct Shape {
    unsigned f[kSecFields] = {};
    std::u16string before, after;
    Block block = Block::None;
    std::u16string inner;         // literals between integer placeholders ("000-00-0000")
    std::u16string fractionSep;   // between a fraction's whole part and its numerator
    unsigned fractionWhole = 0;   // places of a fraction's whole part (0: all in the numerator)
};

Shape ShapeOf(const Section& s) {
    Shape shape;
    std::copy(std::begin(s.f), std::end(s.f), std::begin(shape.f));
    const bool general = (s.f[fFlags] & flGeneral) != 0;
    std::u16string* literal = &shape.before;
    for (const char16_t* p = s.stream; p < s.end; ++p) {
        if (*p == kEscape) {
            if (p + 1 < s.end) *literal += char16_t(p[1] & 0xFF);
            ++p;
        } else if (*p == kNumBlock) {
            if (p + 1 < s.end && p[1] == kFracSpec) {
                const char16_t* spec = p + 2;
                if (s.end - spec < kFracSpecUnits) break;  // damaged
                const unsigned sepLength = Dec(spec[6]);
                if (spec + kFracSpecUnits + sepLength > s.end) break;
                shape.fractionWhole = Dec(spec[0]);
                shape.fractionSep.assign(spec + kFracSpecUnits, sepLength);
                p = spec + kFracSpecUnits + sepLength - 1;
                shape.block = general ? Block::General : Block::Fraction;
            } else {
                while (p + 3 <= s.end && p[1] == kIntLiteral && p[2] && p[3]) {
                    shape.inner += p[3];
                    p += 3;
                }
                shape.block = general ? Block::General : (s.f[fFlags] & flExp) ? Block::Exponent : Block::Fixed;
            }
            literal = &shape.after;
        } else if (*p == kIntLiteral) {
            if (p[1] && p[2]) p += 2;
        } else {
            *literal += *p;
        }
    }
    return shape;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string_view Trim(std::u16string_view t) {
    while (!t.empty() && t.front() == u' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == u' ') t.remove_suffix(1);
    return t;
}

// Takes a literal off the front (or the back) of t; blanks, in either, do
// not count (the text may have been trimmed, "_" and "?" write blanks).
bool EatFront(std::u16string_view* t, std::u16string_view literal) {
    size_t i = 0;
    for (char16_t c : literal) {
        if (c == u' ') continue;
        while (i < t->size() && (*t)[i] == u' ') ++i;
        if (i >= t->size() || (*t)[i] != c) return false;
        ++i;
    }
    t->remove_prefix(i);
    return true;
}

bool EatBack(std::u16string_view* t, std::u16string_view literal) {
    size_t i = t->size();
    for (size_t k = literal.size(); k > 0; --k) {
        const char16_t c = literal[k - 1];
        if (c == u' ') continue;
        while (i > 0 && (*t)[i - 1] == u' ') --i;
        if (i == 0 || (*t)[i - 1] != c) return false;
        --i;
    }
    t->remove_suffix(t->size() - i);
    return true;
}

// A number as shown: its digits and where the point sits among them.
struct Reading {
    bool negative = false;
    std::string digits;
    long point = 0;  // digits before the decimal point
};

// Where the group separators of a whole part stand: each after a run of
// digits, the first run one to three digits long and every later one three,
// as the formatter groups them ("1,234,567"; never "1,23,4" or "1234,5").
class GroupPlaces {
public:
    void Digit() { ++run_; }
    void Separator() {
        if (run_ == 0 || run_ > 3 || (grouped_ && run_ != 3)) wrong_ = true;
        grouped_ = true;
        run_ = 0;
    }
    // A literal of the mask between digit places: the digits are not grouped.
    void Literal() { literal_ = true; }
    bool Right() const { return literal_ || !(wrong_ || (grouped_ && run_ != 3)); }

private:
    int run_ = 0;
    bool grouped_ = false;
    bool wrong_ = false;
    bool literal_ = false;
};

// Digits with at most one decimal separator; before it also group
// separators where they group the digits by three, and the characters of
// `skip`; blanks anywhere. With exponent, "e" or "E", a sign and digits may
// follow.
bool ReadDigits(std::u16string_view t, std::u16string_view skip, bool exponent, Reading* r) {
    const char16_t sep = shGetDecimalSeparator(), group = shGetGroupSeparator();
    bool afterPoint = false;
    GroupPlaces groups;
    size_t i = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i];
        if (IsDigit(c)) {
            r->digits += char(c);
            if (!afterPoint) {
                ++r->point;
                groups.Digit();
            }
        } else if (c == sep && !afterPoint) {
            afterPoint = true;
            if (!groups.Right()) return false;
        } else if (c == u' ') {
            continue;
        } else if (!afterPoint && skip.find(c) != std::u16string_view::npos) {
            groups.Literal();
        } else if (!afterPoint && c == group) {
            groups.Separator();
        } else {
            break;
        }
    }
    if (!afterPoint && !groups.Right()) return false;
    if (i == t.size()) return true;
    if (!exponent || (t[i] != u'e' && t[i] != u'E') || r->digits.empty()) return false;
    ++i;
    bool negativeExponent = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negativeExponent = t[i++] == u'-';
    if (i == t.size()) return false;
    long e = 0;
    for (; i < t.size(); ++i) {
        if (!IsDigit(t[i])) return false;
        if (e <= kMaxPointMove * 10) e = e * 10 + (t[i] - u'0');
    }
    r->point += negativeExponent ? -e : e;
    return true;
}

double ToNumber(std::u16string_view digits) {
    return std::strtod(std::string(digits.begin(), digits.end()).c_str(), nullptr);
}

bool AllDigits(std::u16string_view t) {
    if (t.empty()) return false;
    for (char16_t c : t)
        if (!IsDigit(c)) return false;
    return true;
}

// A fraction as the formatter writes it: "1 1/2", "3/2", or a whole number
// (its fraction places blank).
bool ReadFraction(std::u16string_view t, const Shape& shape, double* value) {
    const size_t slash = t.rfind(u'/');
    if (slash == std::u16string_view::npos) {
        if (shape.fractionWhole == 0 || !AllDigits(t)) return false;
        *value = ToNumber(t);
        return std::isfinite(*value);
    }
    const std::u16string_view den = Trim(t.substr(slash + 1));
    const std::u16string_view left = Trim(t.substr(0, slash));
    size_t k = left.size();
    while (k > 0 && IsDigit(left[k - 1])) --k;
    const std::u16string_view num = left.substr(k);
    std::u16string_view whole = left.substr(0, k);
    while (!whole.empty() && (whole.back() == u' ' || shape.fractionSep.find(whole.back()) != std::u16string::npos))
        whole.remove_suffix(1);
    if (num.empty() || !AllDigits(den)) return false;
    if (!whole.empty() && (shape.fractionWhole == 0 || !AllDigits(whole))) return false;
    const double d = ToNumber(den);
    if (d == 0) return false;
    *value = (whole.empty() ? 0 : ToNumber(whole)) + ToNumber(num) / d;
    return std::isfinite(*value);
}

// The shortest digits of a non-negative double.
Reading ReadingOf(double v) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific).ptr;
    Reading r;
    const char* p = text;
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') r.digits += *p;
    r.point = 1 + (p < end ? std::strtol(p + 1, nullptr, 10) : 0);
    return r;
}

// The plain text of a reading with the point moved left by shift places.
bool Compose(Reading r, long shift, std::u16string* out) {
    size_t lead = 0;
    while (lead < r.digits.size() && r.digits[lead] == '0') ++lead;
    r.digits.erase(0, lead);
    r.point -= long(lead) + shift;
    const long n = long(r.digits.size());
    std::u16string text;
    if (n == 0) {
        *out = u"0";
        return true;
    }
    if (r.point < -kMaxPointMove || r.point > n + kMaxPointMove) return false;
    if (r.negative) text += u'-';
    const char16_t sep = shGetDecimalSeparator();
    if (r.point <= 0) {
        text += u'0';
        text += sep;
        text.append(size_t(-r.point), u'0');
        text.append(r.digits.begin(), r.digits.end());
    } else if (r.point >= n) {
        text.append(r.digits.begin(), r.digits.end());
        text.append(size_t(r.point - n), u'0');
    } else {
        text.append(r.digits.begin(), r.digits.begin() + r.point);
        text += sep;
        text.append(r.digits.begin() + r.point, r.digits.end());
    }
    *out = std::move(text);
    return true;
}

// Reads t as written by one section (0 positive, 1 negative, 2 zero), with
// or without a sign in front of it all (the formatter puts the sign of a
// negative value shown by the first section there).
bool ReadSectionAs(const Shape& s, int index, std::u16string_view t, bool leadingSign, bool negativeSign,
                   std::u16string* number) {
    const bool selfSigned = (s.f[fFlags] & flSigned) != 0;
    const bool mayBeSigned = index == 0 || selfSigned;
    if (leadingSign && !mayBeSigned) return false;
    bool negative = (index == 1 && !selfSigned) || negativeSign;
    if (!EatFront(&t, s.before) || !EatBack(&t, s.after)) return false;
    t = Trim(t);
    if (s.block == Block::None) {
        // Only the zero section tells its value without a number.
        if (!t.empty() || leadingSign || index != 2) return false;
        *number = u"0";
        return true;
    }
    Reading r;
    const long shift = s.block == Block::General ? 0 : 2 * long(s.f[fPercent]) - 3 * long(s.f[fScaleDiv]);
    switch (s.block) {
    case Block::General:
        // The general form writes its own sign.
        if (mayBeSigned && !t.empty() && (t[0] == u'-' || t[0] == u'+')) {
            if (leadingSign) return false;
            negative = t[0] == u'-';
            t.remove_prefix(1);
        }
        if (!ReadDigits(t, {}, true, &r) || r.digits.empty()) return false;
        break;
    case Block::Exponent:
        if (!ReadDigits(t, {}, true, &r) || r.digits.empty()) return false;
        break;
    case Block::Fixed:
        if (!ReadDigits(t, s.inner, false, &r)) return false;
        // Only places that all may stay empty show no digit (zero through
        // "#,###").
        if (r.digits.empty() && (leadingSign || s.f[fIntZeros] + s.f[fFracZeros] > 0)) return false;
        // No more decimals than the format has places for: a value it would
        // round is not one of its pictures.
        if (s.f[fPercent] == 0 && long(r.digits.size()) - r.point > long(s.f[fFracTotal])) return false;
        break;
    default: {
        double value = 0;
        if (!ReadFraction(t, s, &value)) return false;
        r = ReadingOf(value);
        break;
    }
    }
    r.negative = negative;
    return Compose(r, shift, number);
}

bool ReadSection(const Shape& s, int index, std::u16string_view t, std::u16string* number) {
    if (!t.empty() && (t[0] == u'-' || t[0] == u'+') &&
        ReadSectionAs(s, index, Trim(t.substr(1)), true, t[0] == u'-', number))
        return true;
    return ReadSectionAs(s, index, t, false, false, number);
}

}  // namespace

bool shNumberTyped(const char16_t* compiled, std::u16string_view text, std::u16string* number) {
    number->clear();
    std::u16string_view t = Trim(text);
    if (t.empty()) return true;
    Section sections[4];
    const int count = compiled != nullptr && compiled[0] == kKindNumber ? ReadSections(compiled, sections) : 0;
    Reading r;
    if (t[0] == u'-' || t[0] == u'+') {
        r.negative = t[0] == u'-';
        t = Trim(t.substr(1));
    }
    if (!ReadDigits(t, {}, true, &r) || r.digits.empty()) return false;
    if (count > 0) {
        // The decimals the first section has places for, as its picture.
        const Shape first = ShapeOf(sections[0]);
        const bool exponent = t.find_first_of(u"eE") != std::u16string_view::npos;
        if (first.block == Block::Fixed && first.f[fPercent] == 0 &&
            (exponent || long(r.digits.size()) - r.point > long(first.f[fFracTotal])))
            return false;
    }
    return Compose(r, 0, number);
}

bool shNumberPictureRead(const char16_t* compiled, std::u16string_view text, std::u16string* number) {
    number->clear();
    const std::u16string_view t = Trim(text);
    if (t.empty()) return true;
    Section sections[4];
    const int count = compiled != nullptr && compiled[0] == kKindNumber ? ReadSections(compiled, sections) : 0;
    if (count == 0) {
        Shape general;
        general.block = Block::General;
        return ReadSection(general, 0, t, number);
    }
    for (int i = 0; i < count && i < 3; ++i) {
        if (ReadSection(ShapeOf(sections[i]), i, t, number)) return true;
    }
    if (count == 4) {
        // The null section writes its literals only.
        const Shape null = ShapeOf(sections[3]);
        std::u16string_view rest = t;
        if (EatFront(&rest, null.before + null.after) && Trim(rest).empty()) return true;
    }
    number->clear();
    return false;
}

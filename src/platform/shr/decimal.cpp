// Exact decimal arithmetic. Intermediate results are kept in a 384-bit
// unsigned integer, so every operation computes the exact value first and
// rounds once (half away from zero) when storing it.
#include "platform/shr/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using u128 = unsigned __int128;

// Unsigned 384-bit integer in six 64-bit limbs, w[0] the least significant. It knows no sign or
// scale; callers carry both beside it and hand them to Normalize or Store at the end.
struct Big {
    static constexpr int N = 6;
    uint64_t w[N] = {};

    // Takes the magnitude alone: lo and mid fill w[0], hi goes to the low half of w[1]. Scale,
    // sign and the null flag have to be handled by the caller.
    static Big From(const shDecimal& d) {
        Big b;
        b.w[0] = uint64_t(d.mid) << 32 | d.lo;
        b.w[1] = d.hi;
        return b;
    }
    static Big FromU64(uint64_t v) {
        Big b;
        b.w[0] = v;
        return b;
    }
    bool IsZero() const {
        for (uint64_t x : w)
            if (x) return false;
        return true;
    }
    // A record holds w[0] and the low 32 bits of w[1], so the upper half of w[1] and the limbs
    // above it must be zero.
    bool Fits96() const {
        if (w[1] >> 32) return false;
        for (int i = 2; i < N; ++i)
            if (w[i]) return false;
        return true;
    }
    // Multiplies by m; answers false on overflow of 384 bits.
    bool MulSmall(uint64_t m) {
        u128 carry = 0;
        for (uint64_t& x : w) {
            // The largest product of two 64-bit values plus a 64-bit carry still fits 128 bits, so
            // p cannot wrap.
            const u128 p = u128(x) * m + carry;
            x = uint64_t(p);
            carry = p >> 64;
        }
        return carry == 0;
    }
    // 10^19 is the largest power of ten a 64-bit factor can hold, so bigger exponents go in steps:
    // k = 29 multiplies by 10^19, then by 10^10. A k of 0 multiplies by 1 and leaves the value
    // alone.
    bool MulPow10(int k) {
        while (k >= 19) {
            if (!MulSmall(10000000000000000000ULL)) return false;
            k -= 19;
        }
        uint64_t m = 1;
        while (k-- > 0) m *= 10;
        return MulSmall(m);
    }
    // Long division in place, top limb first; the quotient replaces the value and the remainder is
    // returned. d must not be zero.
    uint64_t DivSmall(uint64_t d) {
        u128 rem = 0;
        for (int i = N - 1; i >= 0; --i) {
            // rem is below d here, so cur / d fits one limb and the cast below loses nothing.
            const u128 cur = rem << 64 | w[i];
            w[i] = uint64_t(cur / d);
            rem = cur % d;
        }
        return uint64_t(rem);
    }
    bool Add(const Big& o) {
        u128 carry = 0;
        for (int i = 0; i < N; ++i) {
            const u128 s = u128(w[i]) + o.w[i] + carry;
            w[i] = uint64_t(s);
            carry = s >> 64;
        }
        return carry == 0;
    }
    void Sub(const Big& o) {  // requires *this >= o
        uint64_t borrow = 0;
        for (int i = 0; i < N; ++i) {
            const uint64_t a = w[i], b = o.w[i];
            const uint64_t d = a - b - borrow;
            // The second test catches a == b with a borrow pending: a - b is 0, which is less than
            // 1, so the borrow has to travel on to the next limb.
            borrow = (a < b) || (a - b < borrow) ? 1 : 0;
            w[i] = d;
        }
    }
    int Cmp(const Big& o) const {
        for (int i = N - 1; i >= 0; --i)
            if (w[i] != o.w[i]) return w[i] < o.w[i] ? -1 : 1;
        return 0;
    }
    // Position of the highest set bit plus one: 0 for zero, 1 for one, 65 for 2^64.
    int BitLength() const {
        for (int i = N - 1; i >= 0; --i)
            if (w[i]) return i * 64 + 64 - __builtin_clzll(w[i]);
        return 0;
    }
    bool Bit(int i) const { return (w[i / 64] >> (i % 64)) & 1; }
    void Shl1() {
        // Runs from the top down because each limb needs the highest bit of its lower neighbour
        // before that neighbour is shifted.
        for (int i = N - 1; i > 0; --i) w[i] = w[i] << 1 | w[i - 1] >> 63;
        w[0] <<= 1;
    }
};

// 10^115 is the last power below 2^384. The overflow answer of MulPow10 is not passed on, so k has
// to stay within that.
Big Pow10(int k) {
    Big b = Big::FromU64(1);
    b.MulPow10(k);
    return b;
}

// q = n / d, r = n % d (d not zero).
void DivMod(const Big& n, const Big& d, Big* q, Big* r) {
    // A divisor of one limb takes the fast path through DivSmall; larger ones need the bitwise
    // division below. Either output may be null when the caller has no use for it.
    if (d.BitLength() <= 64) {
        Big t = n;
        const uint64_t rem = t.DivSmall(d.w[0]);
        if (q) *q = t;
        if (r) *r = Big::FromU64(rem);
        return;
    }
    Big quot, rem;
    // Binary long division: bring down the next bit of n, and where the running remainder reaches
    // d, subtract d and set that quotient bit. rem is below d after each step, so a single
    // subtraction is enough.
    for (int i = n.BitLength() - 1; i >= 0; --i) {
        rem.Shl1();
        if (n.Bit(i)) rem.w[0] |= 1;
        if (rem.Cmp(d) >= 0) {
            rem.Sub(d);
            quot.w[i / 64] |= uint64_t(1) << (i % 64);
        }
    }
    if (q) *q = quot;
    if (r) *r = rem;
}

// Writes the low 96 bits of m without checking them, so the caller must have made sure that m fits
// and that scale is in range.
void Store(shDecimal* r, const Big& m, int scale, bool neg) {
    r->lo = uint32_t(m.w[0]);
    r->mid = uint32_t(m.w[0] >> 32);
    r->hi = uint32_t(m.w[1]);
    r->scale = uint8_t(scale);
    // Zero is stored without a sign, so a result that rounds to nothing does not become -0.
    r->sign = neg && !m.IsZero() ? shDecimalNegative : 0;
    r->flags = 0;
    r->reserved = 0;
}

void SetNullResult(shDecimal* r) {
    std::memset(r, 0, sizeof *r);
    r->flags = shDecimalNullFlag;
}

// Drops k low decimal digits of m, rounding half away from zero.
Big DropDigits(const Big& m, int k) {
    if (k <= 0) return m;
    // Magnitudes passed in by this file have at most about 100 digits, so dropping more than 110
    // leaves zero. The limit also keeps 10^k and the doubled remainder inside 384 bits.
    if (k > 110) return Big{};
    const Big p = Pow10(k);
    Big q, rem;
    DivMod(m, p, &q, &rem);
    Big twice = rem;
    twice.Shl1();
    // Comparing twice the remainder with 10^k finds the half exactly. With k = 2, 12345 leaves 45,
    // and 90 < 100 keeps 123; 12350 leaves 50, and 100 >= 100 gives 124. As m has no sign,
    // rounding up here is away from zero for negative values too.
    if (twice.Cmp(p) >= 0) q.Add(Big::FromU64(1));
    return q;
}

// Stores m / 10^scale with the sign, reducing the scale (with one rounding)
// until the magnitude fits 96 bits and the scale is at most 28.
int Normalize(shDecimal* r, const Big& m, int scale, bool neg) {
    // Zero needs no digits dropped, so its scale is just clamped to 0-28 instead of running into
    // the overflow test below.
    if (m.IsZero()) {
        Store(r, m, scale > shDecimalMaxScale ? shDecimalMaxScale : (scale < 0 ? 0 : scale), false);
        return shDecimalOk;
    }
    int k = scale > shDecimalMaxScale ? scale - shDecimalMaxScale : 0;
    // Estimate the digits to drop from the bit length, then settle exactly.
    const int bits = m.BitLength();
    if (bits > 96) {
        // The estimate cannot drop too much: what remains is still at least 2^95, so one digit
        // fewer would not have fitted. 100 bits give 4 * 0.30103, cut to 1.
        const int est = (bits - 96) * 30103 / 100000;  // log10(2)
        if (est > k) k = est;
    }
    for (;;) {
        // Just the decimal places may go. Needing more than scale digits means the integer part
        // itself exceeds 96 bits.
        if (k > scale) {
            SetNullResult(r);
            return shDecimalOverflow;
        }
        // Each try starts again from m, because rounding a rounded value can go wrong: 1449 cut by
        // one digit gives 145 and then 15, while cutting two digits at once gives 14.
        const Big q = DropDigits(m, k);
        if (q.Fits96()) {
            Store(r, q, scale - k, neg);
            return shDecimalOk;
        }
        ++k;
    }
}

bool IsNeg(const shDecimal& d) { return (d.sign & shDecimalNegative) != 0; }

// Brings both magnitudes to the larger scale.
int Align(const shDecimal& a, const shDecimal& b, Big* ma, Big* mb) {
    // The scale is clamped because a record read from bytes can hold any value there. With at most
    // 28 places to add, a 96-bit magnitude stays below 190 bits and the multiplications cannot
    // overflow.
    const int sa = a.scale > shDecimalMaxScale ? shDecimalMaxScale : a.scale;
    const int sb = b.scale > shDecimalMaxScale ? shDecimalMaxScale : b.scale;
    *ma = Big::From(a);
    *mb = Big::From(b);
    // 1.5 and 0.25 are 15 at scale 1 and 25 at scale 2; they come out as 150 and 25 at scale 2.
    const int s = sa > sb ? sa : sb;
    ma->MulPow10(s - sa);
    mb->MulPow10(s - sb);
    return s;
}

// Serves both addition and subtraction. The operands are copied into ma and mb before r is
// written, so r may be the same object as a or b.
int AddSigned(shDecimal* r, const shDecimal& a, const shDecimal& b, bool negateB) {
    if (shDecimalIsNull(a) || shDecimalIsNull(b)) {
        SetNullResult(r);
        return shDecimalNullOperand;
    }
    Big ma, mb;
    const int s = Align(a, b, &ma, &mb);
    const bool na = IsNeg(a);
    // Subtraction is addition with the sign of b flipped. For 1.5 - 2 the magnitudes are 15 and 20
    // with opposite signs, so the code below takes 20 - 15 with the flipped sign of b and stores
    // -0.5.
    const bool nb = IsNeg(b) != negateB;
    if (na == nb) {
        ma.Add(mb);
        return Normalize(r, ma, s, na);
    }
    if (ma.Cmp(mb) >= 0) {
        ma.Sub(mb);
        return Normalize(r, ma, s, na);
    }
    mb.Sub(ma);
    return Normalize(r, mb, s, nb);
}

bool IsSpaceC(int c) { return c == ' ' || c == '\t'; }

// Parses [blanks][sign]digits[.digits][e[sign]digits][blanks].
template <typename C>
int ParseText(shDecimal* r, const C* s, const C* end) {
    // Set null first, so that each early return below leaves a null result.
    SetNullResult(r);
    while (s < end && IsSpaceC(int(*s))) ++s;
    while (end > s && IsSpaceC(int(end[-1]))) --end;
    bool neg = false;
    if (s < end && (*s == C('+') || *s == C('-'))) {
        neg = *s == C('-');
        ++s;
    }
    Big m;
    int sig = 0;          // significant digits kept in m
    int scale = 0;        // decimal places of m
    int dropped = 0;      // integer digits dropped after 40 significant ones
    int digits = 0;
    bool point = false;
    for (; s < end; ++s) {
        const C c = *s;
        if (c >= C('0') && c <= C('9')) {
            ++digits;
            // Leading zeros do not count towards the 40 digits. Cutting the rest is harmless to
            // the result, since half away from zero depends on the first dropped digit alone, and
            // 40 digits are well past the 29 a record can hold.
            if (sig < 40) {
                if (sig > 0 || c != C('0')) {
                    m.MulSmall(10);
                    m.Add(Big::FromU64(uint64_t(c - C('0'))));
                    ++sig;
                }
                // Counts zeros ahead of the first significant digit as well: "0.05" ends with m =
                // 5 and scale 2.
                if (point) ++scale;
            } else if (!point) {
                ++dropped;
            }
        } else if (c == C('.') && !point) {
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or point has no digits and is refused, while "5." and ".5" pass.
    if (digits == 0) return shDecimalInvalid;
    long exp = 0;
    if (s < end && (*s == C('e') || *s == C('E'))) {
        ++s;
        bool eneg = false;
        if (s < end && (*s == C('+') || *s == C('-'))) {
            eneg = *s == C('-');
            ++s;
        }
        int ed = 0;
        while (s < end && *s >= C('0') && *s <= C('9')) {
            // Counts typed digits, leading zeros included, which also keeps exp small enough for
            // the sums below.
            if (++ed > 4) return shDecimalInvalid;
            exp = exp * 10 + (*s - C('0'));
            ++s;
        }
        if (ed == 0) return shDecimalInvalid;
        if (eneg) exp = -exp;
    }
    if (s != end) return shDecimalInvalid;
    // "1.25e1" has m = 125, scale 2 and exp 1, so sc is 1 and the value 12.5. "12e3" gives sc =
    // -3, and m is multiplied up to 12000 at scale 0.
    long sc = long(scale) - exp - dropped;
    if (sc < 0) {
        // Zero stays zero whatever its exponent. For other values 40 digits plus 60 zeros still
        // fit 384 bits, and anything larger is far beyond 96 bits anyway.
        if (m.IsZero()) sc = 0;
        else if (sc < -60 || !m.MulPow10(int(-sc))) return shDecimalOverflow;
        sc = sc < 0 ? 0 : sc;
    }
    if (sc > 200) {  // rounds to zero
        Store(r, Big{}, shDecimalMaxScale, false);
        return shDecimalOk;
    }
    return Normalize(r, m, int(sc), neg);
}

// Digits of a 96-bit magnitude, most significant first; returns the count.
int MagDigits(const shDecimal& d, char* out) {
    u128 v = u128(d.hi) << 64 | u128(d.mid) << 32 | d.lo;
    char tmp[32];
    int n = 0;
    // Runs at least once so that zero yields "0". A 96-bit value has at most 29 digits, and no
    // terminator is written.
    do {
        tmp[n++] = char('0' + int(v % 10));
        v /= 10;
    } while (v);
    for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
    return n;
}

// ASCII text of a decimal ("-123.45"); returns the length (at most 32).
int ToAscii(const shDecimal& d, char* out) {
    char dig[32];
    int n = MagDigits(d, dig);
    int scale = d.scale > shDecimalMaxScale ? shDecimalMaxScale : d.scale;
    int o = 0;
    // A sign byte set on a zero magnitude is ignored, so no "-0" appears.
    if (IsNeg(d) && !(n == 1 && dig[0] == '0')) out[o++] = '-';
    // No integer digits are left in this case: 5 at scale 3 gives "0.", two zeros and "5", that is
    // "0.005".
    if (scale >= n) {
        out[o++] = '0';
        out[o++] = '.';
        for (int i = 0; i < scale - n; ++i) out[o++] = '0';
        for (int i = 0; i < n; ++i) out[o++] = dig[i];
    } else {
        for (int i = 0; i < n; ++i) {
            // 12345 at scale 2 gets its point before index 3, as "123.45". At scale 0 the index n
            // is not reached, so no point is written.
            if (i == n - scale) out[o++] = '.';
            out[o++] = dig[i];
        }
    }
    out[o] = 0;
    return o;
}

}  // namespace

void shDecimalSetNull(shDecimal* d) { SetNullResult(d); }
void shDecimalSetZero(shDecimal* d) { std::memset(d, 0, sizeof *d); }

bool shDecimalIsZero(const shDecimal& d) {
    return !shDecimalIsNull(d) && d.lo == 0 && d.mid == 0 && d.hi == 0;
}

bool shDecimalIsLarge(const shDecimal& d) {
    if (shDecimalIsNull(d)) return false;
    Big m = Big::From(d);
    Big lim = Big::FromU64(2147483647ULL);
    // Scales the limit up instead of the value down, so the fraction counts: 2147483647.5 is
    // already large.
    lim.MulPow10(d.scale > shDecimalMaxScale ? shDecimalMaxScale : d.scale);
    return m.Cmp(lim) > 0;
}

int shDecimalAdd(shDecimal* r, const shDecimal& a, const shDecimal& b) {
    return AddSigned(r, a, b, false);
}

int shDecimalSub(shDecimal* r, const shDecimal& a, const shDecimal& b) {
    return AddSigned(r, a, b, true);
}

int shDecimalMul(shDecimal* r, const shDecimal& a, const shDecimal& b) {
    if (shDecimalIsNull(a) || shDecimalIsNull(b)) {
        SetNullResult(r);
        return shDecimalNullOperand;
    }
    const Big mb = Big::From(b);
    Big p;
    // Schoolbook: (w0 + w1 * 2^64) of a times b.
    Big t = mb;
    // The product has at most 192 bits, so none of the steps here can overflow and their answers
    // need no check.
    t.MulSmall(uint64_t(a.mid) << 32 | a.lo);
    p = t;
    t = mb;
    t.MulSmall(a.hi);
    Big shifted;
    // Moving up one limb multiplies by 2^64, the weight of a.hi.
    for (int i = Big::N - 1; i > 0; --i) shifted.w[i] = t.w[i - 1];
    p.Add(shifted);
    // Scales add up: 1.5 * 0.25 is 15 * 25 = 375 at scale 3, or 0.375. The sum may pass 28, and
    // Normalize then cuts it back.
    return Normalize(r, p, int(a.scale) + int(b.scale), IsNeg(a) != IsNeg(b));
}

int shDecimalDiv(shDecimal* r, const shDecimal& a, const shDecimal& b) {
    if (shDecimalIsNull(a) || shDecimalIsNull(b)) {
        SetNullResult(r);
        return shDecimalNullOperand;
    }
    const Big mb = Big::From(b);
    if (mb.IsZero()) {
        SetNullResult(r);
        return shDecimalDivByZero;
    }
    // Quotient at scale 29 (one digit past the most the record holds), then
    // one rounding when stored.
    const int sa = a.scale > shDecimalMaxScale ? shDecimalMaxScale : a.scale;
    const int sb = b.scale > shDecimalMaxScale ? shDecimalMaxScale : b.scale;
    // Scaling the dividend by 10^k makes the integer quotient come out at scale 29. k lies between
    // 1 and 57, so n stays under 384 bits. For 1 / 3, k is 29 and q is twenty-nine threes, of
    // which Normalize keeps twenty-eight.
    const int k = 29 + sb - sa;
    Big n = Big::From(a);
    n.MulPow10(k);
    Big q;
    DivMod(n, mb, &q, nullptr);
    shDecimal t;
    const int rc = Normalize(&t, q, 29, IsNeg(a) != IsNeg(b));
    if (rc != shDecimalOk) {
        *r = t;
        return rc;
    }
    // Remove trailing zeros.
    Big m = Big::From(t);
    int s = t.scale;
    // 1 / 4 arrives as 25 followed by 26 zeros at scale 28 and leaves as 25 at scale 2. A zero
    // quotient runs down to scale 0.
    while (s > 0) {
        Big c = m;
        if (c.DivSmall(10) != 0) break;
        m = c;
        --s;
    }
    Store(r, m, s, IsNeg(t));
    return shDecimalOk;
}

int shDecimalMod(shDecimal* r, const shDecimal& a, const shDecimal& b) {
    if (shDecimalIsNull(a) || shDecimalIsNull(b)) {
        SetNullResult(r);
        return shDecimalNullOperand;
    }
    Big ma, mb;
    const int s = Align(a, b, &ma, &mb);
    if (mb.IsZero()) {
        SetNullResult(r);
        return shDecimalDivByZero;
    }
    Big rem;
    // At a common scale the integer remainder is the decimal one: -7.5 mod 2 is 75 % 20 = 15 at
    // scale 1, with the sign of a, so -1.5. One of the operands was not multiplied by Align, so
    // the remainder fits 96 bits and is stored exactly.
    DivMod(ma, mb, nullptr, &rem);
    return Normalize(r, rem, s, IsNeg(a));
}

int shDecimalNeg(shDecimal* r, const shDecimal& a) {
    *r = a;
    if (shDecimalIsNull(a)) return shDecimalNullOperand;
    // Zero keeps its sign byte, so negating it does not make a -0.
    if (!(a.lo == 0 && a.mid == 0 && a.hi == 0)) r->sign ^= shDecimalNegative;
    return shDecimalOk;
}

int shDecimalAbs(shDecimal* r, const shDecimal& a) {
    *r = a;
    if (shDecimalIsNull(a)) return shDecimalNullOperand;
    r->sign = 0;
    return shDecimalOk;
}

int shDecimalRound(shDecimal* r, const shDecimal& a, int decimals) {
    if (shDecimalIsNull(a)) {
        SetNullResult(r);
        return shDecimalNullOperand;
    }
    if (decimals < 0) decimals = 0;
    if (a.scale <= decimals) {
        *r = a;
        return shDecimalOk;
    }
    const int drop = a.scale - decimals;
    // 2.345 to two places drops one digit of 2345 and gives 235, so 2.35. When -0.4 goes to no
    // places the result is 0, without a sign.
    const Big q = DropDigits(Big::From(a), drop);
    return Normalize(r, q, decimals, IsNeg(a));
}

int shDecimalCompare(const shDecimal& a, const shDecimal& b) {
    const bool an = shDecimalIsNull(a), bn = shDecimalIsNull(b);
    if (an || bn) return an && bn ? 0 : (an ? -1 : 1);
    Big ma, mb;
    Align(a, b, &ma, &mb);
    const bool za = ma.IsZero(), zb = mb.IsZero();
    // The sign of a zero is ignored, so -0 equals 0.
    const bool na = IsNeg(a) && !za, nb = IsNeg(b) && !zb;
    if (na != nb) return na ? -1 : 1;
    const int c = ma.Cmp(mb);
    // Of two negative values the one with the larger magnitude is the smaller, hence the reversed
    // answer.
    return na ? -c : c;
}

int shDecimalFromLong(shDecimal* r, int32_t v) { return shDecimalFromInt64(r, v); }

int shDecimalFromULong(shDecimal* r, uint32_t v) {
    Store(r, Big::FromU64(v), 0, false);
    return shDecimalOk;
}

int shDecimalFromInt64(shDecimal* r, int64_t v) {
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude 2^63 has
    // no signed counterpart.
    const uint64_t mag = v < 0 ? 0ULL - uint64_t(v) : uint64_t(v);
    Store(r, Big::FromU64(mag), 0, v < 0);
    return shDecimalOk;
}

namespace {

// A binary floating value through its shortest text in its own type, so a
// float gives the digits of the float, not of its double widening.
template <typename F>
int FromFloating(shDecimal* r, F v) {
    if (!std::isfinite(v)) {
        SetNullResult(r);
        return shDecimalInvalid;
    }
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    // The text may be in exponent form, which ParseText reads. A large float such as 1e30 ends as
    // shDecimalOverflow with a null result.
    return ParseText(r, buf, res.ptr);
}

}  // namespace

// A double carries 15 meaningful significant digits: the digits past them
// are noise of the binary form (0.1 + 0.2 is 0.3, not 0.30000000000000004).
int shDecimalFromDouble(shDecimal* r, double v) {
    if (!std::isfinite(v)) {
        SetNullResult(r);
        return shDecimalInvalid;
    }
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return ParseText(r, buf, res.ptr);
}

int shDecimalFromReal(shDecimal* r, float v) { return FromFloating(r, v); }

double shDecimalToDouble(const shDecimal& d) {
    if (shDecimalIsNull(d)) return 0.0;
    // 40 characters are enough for a sign, 29 digits, a point and the terminator. Going through
    // text leaves the rounding to a single step in strtod.
    char buf[40];
    ToAscii(d, buf);
    return std::strtod(buf, nullptr);
}

float shDecimalToReal(const shDecimal& d) {
    if (shDecimalIsNull(d)) return 0.0f;
    char buf[40];
    ToAscii(d, buf);
    return std::strtof(buf, nullptr);
}

int shDecimalToInt64(const shDecimal& d, int64_t* out) {
    *out = 0;
    if (shDecimalIsNull(d)) return shDecimalNullOperand;
    Big m = Big::From(d);
    // Dividing digit by digit and ignoring the remainders truncates toward zero: 12.99 goes from
    // 1299 to 129 to 12.
    for (int i = 0; i < d.scale && i <= shDecimalMaxScale; ++i) m.DivSmall(10);
    // The negative side reaches one further, to 2^63. Testing w[1] is enough for the upper part,
    // as a 96-bit magnitude does not use the higher limbs.
    if (m.w[1] != 0 || m.w[0] > (IsNeg(d) ? 9223372036854775808ULL : 9223372036854775807ULL))
        return shDecimalOverflow;
    *out = IsNeg(d) ? int64_t(0ULL - m.w[0]) : int64_t(m.w[0]);
    return shDecimalOk;
}

int shDecimalToLong(const shDecimal& d, int32_t* out) {
    int64_t v;
    *out = 0;
    const int rc = shDecimalToInt64(d, &v);
    if (rc != shDecimalOk) return rc;
    if (v < INT32_MIN || v > INT32_MAX) return shDecimalOverflow;
    *out = int32_t(v);
    return shDecimalOk;
}

int shDecimalToULong(const shDecimal& d, uint32_t* out) {
    int64_t v;
    *out = 0;
    const int rc = shDecimalToInt64(d, &v);
    if (rc != shDecimalOk) return rc;
    // The test sees the truncated value, so -0.5 passes as 0 while -1 is out of range.
    if (v < 0 || v > int64_t(UINT32_MAX)) return shDecimalOverflow;
    *out = uint32_t(v);
    return shDecimalOk;
}

int shDecimalFromTextN(shDecimal* r, const char16_t* text, size_t length) {
    if (!text) {
        SetNullResult(r);
        return shDecimalInvalid;
    }
    return ParseText(r, text, text + length);
}

int shDecimalFromText(shDecimal* r, const char16_t* text) {
    if (!text) {
        SetNullResult(r);
        return shDecimalInvalid;
    }
    size_t n = 0;
    while (text[n]) ++n;
    return ParseText(r, text, text + n);
}

int shDecimalFromTextScaled(shDecimal* r, const char16_t* text, int decimals) {
    const int rc = shDecimalFromText(r, text);
    if (rc != shDecimalOk || decimals < 0) return rc;
    // The parsed value is copied so that source and result of the rounding are separate objects.
    const shDecimal t = *r;
    return shDecimalRound(r, t, decimals > shDecimalMaxScale ? shDecimalMaxScale : decimals);
}

int shDecimalToText(const shDecimal& d, char16_t* out, size_t capacity, int decimals) {
    if (!out || capacity == 0) return -1;
    if (shDecimalIsNull(d)) {
        out[0] = 0;
        return 0;
    }
    char buf[80];
    int n;
    if (decimals < 0 || decimals == d.scale) {
        n = ToAscii(d, buf);
    } else if (decimals < d.scale) {
        shDecimal t;
        shDecimalRound(&t, d, decimals);
        n = ToAscii(t, buf);
    } else {
        n = ToAscii(d, buf);
        // The limit keeps the padded text within buf: at most 31 characters from ToAscii, a point,
        // 40 places and the terminator.
        if (decimals > 40) decimals = 40;
        // ToAscii writes no point at scale 0, so 7 with two places needs "." before "00", while
        // 12.5 with three places just gets "00" appended.
        if (d.scale == 0) buf[n++] = '.';
        for (int i = d.scale; i < decimals; ++i) buf[n++] = '0';
        buf[n] = 0;
    }
    if (size_t(n) + 1 > capacity) {
        out[0] = 0;
        return -1;
    }
    // Runs to n inclusive to copy the terminator, which the capacity test above has counted.
    for (int i = 0; i <= n; ++i) out[i] = char16_t(buf[i]);
    return n;
}

int shDecimalDigits(const shDecimal& d, char* digits30, int* scale) {
    // digits30 and scale are left untouched for a null value. Otherwise up to 29 characters are
    // written, without a terminator.
    if (shDecimalIsNull(d)) return 0;
    *scale = d.scale > shDecimalMaxScale ? shDecimalMaxScale : d.scale;
    return MagDigits(d, digits30);
}

void shDecimalToBytes(const shDecimal& d, uint8_t out[16]) {
    const uint32_t words[3] = {d.lo, d.mid, d.hi};
    // Shifting instead of copying memory gives the little-endian form on any host.
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b) out[i * 4 + b] = uint8_t(words[i] >> (8 * b));
    out[12] = d.scale;
    out[13] = d.sign;
    out[14] = d.flags;
    out[15] = d.reserved;
}

void shDecimalFromBytes(shDecimal* d, const uint8_t in[16]) {
    uint32_t words[3];
    for (int i = 0; i < 3; ++i)
        words[i] = uint32_t(in[i * 4]) | uint32_t(in[i * 4 + 1]) << 8 |
                   uint32_t(in[i * 4 + 2]) << 16 | uint32_t(in[i * 4 + 3]) << 24;
    d->lo = words[0];
    d->mid = words[1];
    d->hi = words[2];
    // The byte fields are taken over unchecked, so a scale above 28 can enter here; Align, ToAscii
    // and others clamp it when they use it.
    d->scale = in[12];
    d->sign = in[13];
    d->flags = in[14];
    d->reserved = in[15];
}

// For magnitude words held in the opposite byte order. Applying it twice restores the record.
void shSwapDecimal(shDecimal* d) {
    d->lo = __builtin_bswap32(d->lo);
    d->mid = __builtin_bswap32(d->mid);
    d->hi = __builtin_bswap32(d->hi);
}

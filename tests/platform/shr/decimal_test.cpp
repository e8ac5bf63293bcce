/*
 * Checks the 96-bit decimal type through its text form: operands are parsed from literals, an
 * operation runs, and the result is printed back and compared as a string, so the scale (the count
 * of decimal places) is tested along with the value. The arithmetic, rounding and parsing cases
 * run from tables, while the rest call the functions directly. Results pass through an out
 * parameter and errors through the return code. The arithmetic and parsing tables also expect a
 * failed call to leave its result null. The two text helpers depend on parsing and printing being
 * right, so a fault there shows up across many tests.
 */
#include "platform/shr/decimal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

shDecimal D(const char16_t* text) {
    shDecimal d;
    EXPECT_EQ(shDecimalFromText(&d, text), shDecimalOk)
        << std::string(text, text + std::char_traits<char16_t>::length(text));
    return d;
}

// With decimals at -1 the number prints with the scale it holds, which lets a test tell "0.00"
// from "0". The longest value has 29 digits, so 64 characters leave ample room for sign, leading
// zero, point and terminator.
std::u16string T(const shDecimal& d, int decimals = -1) {
    char16_t buf[64];
    EXPECT_GE(shDecimalToText(d, buf, 64, decimals), 0);
    return buf;
}

using BinOp = int (*)(shDecimal*, const shDecimal&, const shDecimal&);

struct ArithCase {
    const char* name;
    BinOp op;
    const char16_t* a;
    const char16_t* b;
    // Rows write success as a plain 0 while the loop compares with shDecimalOk, so the table
    // relies on the two being equal.
    int rc;
    const char16_t* want;  // text of the result when rc is ok
};

// The largest magnitude is 2^96-1, or 79228162514264337593543950335, and 28 is the most decimal
// places expected here. A result needing more gives up places and rounds:
// 10000000000000000000000000000 + 0.5 would need the digits 100000000000000000000000000005, which
// exceed the maximum, so the place is dropped and the half rounds up to end in 1. Multiplication
// adds the scales and keeps trailing zeros (1.5 * -0.02 is -0.030), while division strips them
// (1.00 / 0.5 is 2).
const ArithCase kArith[] = {
    {"add scales", shDecimalAdd, u"1.5", u"2.25", 0, u"3.75"},
    {"add carry", shDecimalAdd, u"9999999999999999999999999999", u"1", 0,
     u"10000000000000000000000000000"},
    {"add max", shDecimalAdd, u"79228162514264337593543950334", u"1", 0,
     u"79228162514264337593543950335"},
    {"add overflow", shDecimalAdd, u"79228162514264337593543950335", u"1", shDecimalOverflow, nullptr},
    {"add rounds 29th digit", shDecimalAdd, u"1", u"0.0000000000000000000000000005", 0,
     u"1.0000000000000000000000000005"},
    {"add drops past precision", shDecimalAdd, u"10000000000000000000000000000", u"0.5", 0,
     u"10000000000000000000000000001"},
    {"add opposite signs", shDecimalAdd, u"-5.5", u"2.25", 0, u"-3.25"},
    {"sub to zero keeps scale", shDecimalSub, u"1.10", u"1.1", 0, u"0.00"},
    {"sub negative", shDecimalSub, u"1", u"3.5", 0, u"-2.5"},
    {"mul scales", shDecimalMul, u"1.5", u"-0.02", 0, u"-0.030"},
    {"mul 28 digits", shDecimalMul, u"1234567890123456.789", u"1000000000", 0,
     u"1234567890123456789000000.000"},
    {"mul rounds", shDecimalMul, u"0.0000000000000001", u"0.0000000000000015", 0,
     u"0.0000000000000000000000000000"},
    {"mul overflow", shDecimalMul, u"79228162514264337593543950335", u"2", shDecimalOverflow,
     nullptr},
    {"div third", shDecimalDiv, u"1", u"3", 0, u"0.3333333333333333333333333333"},
    {"div two thirds rounds up", shDecimalDiv, u"2", u"3", 0, u"0.6666666666666666666666666667"},
    {"div exact", shDecimalDiv, u"10", u"4", 0, u"2.5"},
    {"div trailing zeros", shDecimalDiv, u"1.00", u"0.5", 0, u"2"},
    {"div negative", shDecimalDiv, u"-7", u"2", 0, u"-3.5"},
    {"div large", shDecimalDiv, u"79228162514264337593543950335", u"0.5", shDecimalOverflow,
     nullptr},
    {"div big by small", shDecimalDiv, u"7922816251426433759354395033.5", u"3", 0,
     u"2640938750475477919784798344.5"},
    {"div by zero", shDecimalDiv, u"1", u"0.00", shDecimalDivByZero, nullptr},
    {"div 96-bit divisor", shDecimalDiv, u"79228162514264337593543950335",
     u"39614081257132168796771975169", 0, u"1.9999999999999999999999999999"},
    {"div rounds to 2", shDecimalDiv, u"79228162514264337593543950335",
     u"39614081257132168796771975168", 0, u"2"},
    {"mod", shDecimalMod, u"7.5", u"2", 0, u"1.5"},
    {"mod sign of dividend", shDecimalMod, u"-7.5", u"2", 0, u"-1.5"},
    {"mod scales", shDecimalMod, u"10", u"0.3", 0, u"0.1"},
    {"mod zero", shDecimalMod, u"1", u"0", shDecimalDivByZero, nullptr},
};

TEST(Decimal, Arithmetic) {
    for (const ArithCase& c : kArith) {
        SCOPED_TRACE(c.name);
        shDecimal r;
        const int rc = c.op(&r, D(c.a), D(c.b));
        EXPECT_EQ(rc, c.rc);
        // The branch follows the expected code, because failing rows have a null want that must
        // not be compared as text.
        if (c.rc == shDecimalOk) EXPECT_EQ(T(r), c.want);
        else EXPECT_TRUE(shDecimalIsNull(r));
    }
}

TEST(Decimal, NullOperands) {
    shDecimal n, r;
    shDecimalSetNull(&n);
    EXPECT_EQ(shDecimalAdd(&r, n, D(u"1")), shDecimalNullOperand);
    EXPECT_TRUE(shDecimalIsNull(r));
    EXPECT_EQ(shDecimalDiv(&r, D(u"1"), n), shDecimalNullOperand);
    EXPECT_TRUE(shDecimalIsNull(r));
    // Null sorts below every number tried here, even -1000, and equals itself, so comparison stays
    // usable for ordering where arithmetic reports an error.
    EXPECT_EQ(shDecimalCompare(n, D(u"-1000")), -1);
    EXPECT_EQ(shDecimalCompare(n, n), 0);
    EXPECT_EQ(shDecimalToDouble(n), 0.0);
    char16_t buf[4];
    // Null prints as empty text with length 0, and the terminator is still written.
    EXPECT_EQ(shDecimalToText(n, buf, 4), 0);
    EXPECT_EQ(buf[0], 0);
}

TEST(Decimal, CompareAcrossScales) {
    EXPECT_EQ(shDecimalCompare(D(u"1.0"), D(u"1.00")), 0);
    // The bare digits would mislead: 101 is more than 11, yet 1.01 is less than 1.1. Scales have
    // to be aligned before magnitudes are compared.
    EXPECT_EQ(shDecimalCompare(D(u"1.01"), D(u"1.1")), -1);
    EXPECT_EQ(shDecimalCompare(D(u"-1.01"), D(u"-1.1")), 1);
    EXPECT_EQ(shDecimalCompare(D(u"-0.00"), D(u"0")), 0);
    // Both sides hold the same digits, at scale 0 and scale 28. Bringing the first to scale 28
    // needs far more than 96 bits, so the comparison must not overflow or wrap there.
    EXPECT_EQ(shDecimalCompare(D(u"79228162514264337593543950335"),
                               D(u"7.9228162514264337593543950335")),
              1);
    EXPECT_EQ(shDecimalCompare(D(u"0.0000000000000000000000000001"), D(u"0")), 1);
    EXPECT_EQ(shDecimalCompare(D(u"-3"), D(u"2")), -1);
}

// Ties move away from zero on both sides (2.5 to 3, -2.5 to -3) and a carry may lengthen the
// number (9.995 to 10.00). Asking for more places than the value has adds no zeros, and a negative
// that rounds to zero loses its sign.
TEST(Decimal, RoundHalfAwayFromZero) {
    const struct {
        const char16_t* in;
        int places;
        const char16_t* out;
    } cases[] = {
        {u"2.5", 0, u"3"},       {u"-2.5", 0, u"-3"},     {u"2.45", 1, u"2.5"},
        {u"2.449", 1, u"2.4"},   {u"9.995", 2, u"10.00"}, {u"1.5", 3, u"1.5"},
        {u"-0.4", 0, u"0"},      {u"0.05", 1, u"0.1"},
    };
    for (const auto& c : cases) {
        shDecimal r;
        ASSERT_EQ(shDecimalRound(&r, D(c.in), c.places), shDecimalOk);
        EXPECT_EQ(T(r), c.out);
    }
}

TEST(Decimal, NegateAndAbs) {
    shDecimal r;
    shDecimalNeg(&r, D(u"1.25"));
    EXPECT_EQ(T(r), u"-1.25");
    // Source and destination are the same object, so the operation has to work in place.
    shDecimalAbs(&r, r);
    EXPECT_EQ(T(r), u"1.25");
    shDecimalNeg(&r, D(u"0"));
    EXPECT_EQ(T(r), u"0");
}

// Digits past the 28th place are rounded, not refused, and tiny exponents collapse to zero with 28
// places. Too large a value is an overflow, but an exponent as long as 99999 counts as malformed
// text. Blanks are accepted around the number, not inside it.
TEST(Decimal, TextParsing) {
    const struct {
        const char16_t* in;
        int rc;
        const char16_t* out;
    } cases[] = {
        {u"  -12.340 ", 0, u"-12.340"},
        {u"+.5", 0, u"0.5"},
        {u"5.", 0, u"5"},
        {u"1e3", 0, u"1000"},
        {u"1.5E-3", 0, u"0.0015"},
        {u"0.12345678901234567890123456789", 0, u"0.1234567890123456789012345679"},
        {u"123456789012345678901234567890", shDecimalOverflow, nullptr},
        {u"1e-40", 0, u"0.0000000000000000000000000000"},
        {u"1e40", shDecimalOverflow, nullptr},
        {u"", shDecimalInvalid, nullptr},
        {u"-", shDecimalInvalid, nullptr},
        {u".", shDecimalInvalid, nullptr},
        {u"1.2.3", shDecimalInvalid, nullptr},
        {u"1,5", shDecimalInvalid, nullptr},
        {u"1e", shDecimalInvalid, nullptr},
        {u"1e99999", shDecimalInvalid, nullptr},
        {u"12abc", shDecimalInvalid, nullptr},
        {u"1 2", shDecimalInvalid, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in, c.in + std::char_traits<char16_t>::length(c.in)));
        shDecimal r;
        EXPECT_EQ(shDecimalFromText(&r, c.in), c.rc);
        if (c.rc == shDecimalOk) EXPECT_EQ(T(r), c.out);
        else EXPECT_TRUE(shDecimalIsNull(r));
    }
    // Only the given length is read.
    shDecimal r;
    // Length 4 ends just before "xyz"; reading on would make the text invalid, as with "12abc".
    EXPECT_EQ(shDecimalFromTextN(&r, u"12.5xyz", 4), shDecimalOk);
    EXPECT_EQ(T(r), u"12.5");
}

TEST(Decimal, ScaledTextAndFixedPlaces) {
    shDecimal r;
    ASSERT_EQ(shDecimalFromTextScaled(&r, u"3.14159", 2), shDecimalOk);
    EXPECT_EQ(T(r), u"3.14");
    // A fixed count of places pads with zeros, unlike shDecimalRound, which leaves 1.5 alone when
    // asked for 3 places.
    EXPECT_EQ(T(D(u"2"), 3), u"2.000");
    EXPECT_EQ(T(D(u"2.5"), 0), u"3");
    EXPECT_EQ(T(D(u"-0.004"), 2), u"0.00");
    char16_t small[5];
    // "-12.5" is five characters and needs a sixth for the terminator. A buffer of 5 therefore
    // gives -1, and a buffer of 6 returns 5, the length without the terminator.
    EXPECT_EQ(shDecimalToText(D(u"-12.5"), small, 5), -1);
    char16_t fit[6];
    EXPECT_EQ(shDecimalToText(D(u"-12.5"), fit, 6), 5);
}

TEST(Decimal, Conversions) {
    shDecimal r;
    shDecimalFromDouble(&r, 0.1);
    EXPECT_EQ(T(r), u"0.1");
    shDecimalFromDouble(&r, -1234.5678);
    EXPECT_EQ(T(r), u"-1234.5678");
    shDecimalFromDouble(&r, 1e20);
    EXPECT_EQ(T(r), u"100000000000000000000");
    // 15 significant digits: the binary noise after them is dropped.
    shDecimalFromDouble(&r, 0.1 + 0.2);
    EXPECT_EQ(T(r), u"0.3");
    // Rounding to 15 significant digits gives 123456789012346, and zeros fill the remaining three
    // whole places.
    shDecimalFromDouble(&r, 123456789012345678.0);
    EXPECT_EQ(T(r), u"123456789012346000");
    shDecimalFromDouble(&r, 2.0 / 3);
    EXPECT_EQ(T(r), u"0.666666666666667");
    EXPECT_EQ(shDecimalFromDouble(&r, 1e30), shDecimalOverflow);
    EXPECT_EQ(shDecimalFromDouble(&r, 0.0 / 0.0), shDecimalInvalid);
    // Widened to double, 0.1f is about 0.100000001490116 at 15 digits, so a real must be cut to
    // fewer digits than a double to give 0.1.
    shDecimalFromReal(&r, 0.1f);
    EXPECT_EQ(T(r), u"0.1");

    EXPECT_EQ(shDecimalToDouble(D(u"0.1")), 0.1);
    // The nearest double to 2^96-1 is 2^96 itself, which is what the literal stands for.
    EXPECT_EQ(shDecimalToDouble(D(u"-79228162514264337593543950335")), -7.922816251426434e28);
    EXPECT_EQ(shDecimalToReal(D(u"0.1")), 0.1f);

    // The magnitude 2147483648 does not fit in int32_t, so negating the value in its own type
    // would overflow. INT64_MIN below has the same edge.
    shDecimalFromLong(&r, INT32_MIN);
    EXPECT_EQ(T(r), u"-2147483648");
    shDecimalFromULong(&r, UINT32_MAX);
    EXPECT_EQ(T(r), u"4294967295");
    shDecimalFromInt64(&r, INT64_MIN);
    EXPECT_EQ(T(r), u"-9223372036854775808");

    int32_t l;
    // Conversion to an integer cuts the fraction toward zero before the range check: rounding
    // -2147483648.9 would give -2147483649 and overflow.
    EXPECT_EQ(shDecimalToLong(D(u"-2147483648.9"), &l), shDecimalOk);
    EXPECT_EQ(l, INT32_MIN);
    EXPECT_EQ(shDecimalToLong(D(u"2147483648"), &l), shDecimalOverflow);
    uint32_t ul;
    EXPECT_EQ(shDecimalToULong(D(u"-1"), &ul), shDecimalOverflow);
    EXPECT_EQ(shDecimalToULong(D(u"4294967295.99"), &ul), shDecimalOk);
    EXPECT_EQ(ul, UINT32_MAX);
    int64_t ll;
    EXPECT_EQ(shDecimalToInt64(D(u"-9223372036854775808"), &ll), shDecimalOk);
    EXPECT_EQ(ll, INT64_MIN);
    EXPECT_EQ(shDecimalToInt64(D(u"9223372036854775808"), &ll), shDecimalOverflow);

    // The fraction counts: 2147483647.01 is already past INT32_MAX, though its whole part still
    // fits.
    EXPECT_TRUE(shDecimalIsLarge(D(u"2147483647.01")));
    EXPECT_FALSE(shDecimalIsLarge(D(u"-2147483647")));
}

TEST(Decimal, StoredBytesAndSwap) {
    const shDecimal v = D(u"-1.5");
    uint8_t b[16];
    shDecimalToBytes(v, b);
    // The digits 15 sit in byte 0, low byte first; byte 12 is the scale, 1, and byte 13 carries
    // the sign as 0x80.
    const uint8_t want[16] = {15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x80, 0, 0};
    EXPECT_EQ(std::memcmp(b, want, 16), 0);
    shDecimal r;
    shDecimalFromBytes(&r, b);
    EXPECT_EQ(shDecimalCompare(r, v), 0);
    shDecimal n;
    shDecimalSetNull(&n);
    shDecimalToBytes(n, b);
    // Null is marked by a flag of its own in byte 14, which keeps it distinct from zero, stored as
    // sixteen zero bytes.
    EXPECT_EQ(b[14], 0x02);
    shDecimal z;
    shDecimalSetZero(&z);
    shDecimalToBytes(z, b);
    for (uint8_t x : b) EXPECT_EQ(x, 0);

    shDecimal s = D(u"79228162514264337593543950335");
    shSwapDecimal(&s);
    EXPECT_EQ(s.scale, 0);
    // The digits are 169090605, or 0x0A141E2D, whose four bytes all differ, so a wrong byte order
    // shows. The maximum used above has every bit set and reads the same either way, so it can
    // only reveal a disturbed scale.
    shDecimal w = D(u"16909060.5");  // magnitude 0x0A141E2D in lo
    shSwapDecimal(&w);
    EXPECT_EQ(w.lo, 0x2D1E140Au);
    EXPECT_EQ(w.scale, 1);
}

}  // namespace

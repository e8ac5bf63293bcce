// Exact decimal numbers: a 96-bit unsigned magnitude with a power-of-ten
// scale (0-28) and a sign, about 28-29 significant digits. Arithmetic is
// exact where the result fits and rounds half away from zero otherwise;
// nothing goes through floating point.
#pragma once

#include <cstddef>
#include <cstdint>

// Layout (also the stored 16-byte form, little-endian):
//   bytes 0-3 lo, 4-7 mid, 8-11 hi (the magnitude), 12 scale, 13 sign (0x80
//   negative), 14 flags (0x02 null), 15 zero. Sixteen zero bytes are 0.
struct shDecimal {
    uint32_t lo;
    uint32_t mid;
    uint32_t hi;
    uint8_t scale;
    uint8_t sign;
    uint8_t flags;
    uint8_t reserved;
};
static_assert(sizeof(shDecimal) == 16, "shDecimal is 16 bytes");

constexpr uint8_t shDecimalNullFlag = 0x02;
constexpr uint8_t shDecimalNegative = 0x80;
constexpr int shDecimalMaxScale = 28;

// Results of the operations that can fail.
enum : int {
    shDecimalOk = 0,
    shDecimalOverflow = 1,    // magnitude beyond 79228162514264337593543950335
    shDecimalDivByZero = 2,
    shDecimalInvalid = 3,     // malformed text, NaN or infinity
    shDecimalNullOperand = 4  // an operand was null; the result is null
};

inline bool shDecimalIsNull(const shDecimal& d) { return (d.flags & shDecimalNullFlag) != 0; }
void shDecimalSetNull(shDecimal* d);
void shDecimalSetZero(shDecimal* d);
bool shDecimalIsZero(const shDecimal& d);
// True when the absolute value exceeds 2147483647 (callers then switch to
// an exponent display format).
bool shDecimalIsLarge(const shDecimal& d);

// Arithmetic. A null operand gives a null result and shDecimalNullOperand.
// On overflow or division by zero the result is set null as well.
int shDecimalAdd(shDecimal* r, const shDecimal& a, const shDecimal& b);
int shDecimalSub(shDecimal* r, const shDecimal& a, const shDecimal& b);
int shDecimalMul(shDecimal* r, const shDecimal& a, const shDecimal& b);
// Quotient rounded half away from zero to as many digits as fit (at most 28
// decimals), trailing zeros removed.
int shDecimalDiv(shDecimal* r, const shDecimal& a, const shDecimal& b);
// a - trunc(a / b) * b, the sign of a (like fmod).
int shDecimalMod(shDecimal* r, const shDecimal& a, const shDecimal& b);
int shDecimalNeg(shDecimal* r, const shDecimal& a);
int shDecimalAbs(shDecimal* r, const shDecimal& a);
// Rounds half away from zero to `decimals` places (0-28); a value with fewer
// places is unchanged.
int shDecimalRound(shDecimal* r, const shDecimal& a, int decimals);
// -1, 0, 1 by value (1.0 equals 1.00); null sorts before every value.
int shDecimalCompare(const shDecimal& a, const shDecimal& b);

// Conversions.
int shDecimalFromLong(shDecimal* r, int32_t v);
int shDecimalFromULong(shDecimal* r, uint32_t v);
int shDecimalFromInt64(shDecimal* r, int64_t v);
// From the shortest decimal text that reads back as the same double.
int shDecimalFromDouble(shDecimal* r, double v);
int shDecimalFromReal(shDecimal* r, float v);
// Correctly rounded to the nearest double; a null decimal gives 0.
double shDecimalToDouble(const shDecimal& d);
float shDecimalToReal(const shDecimal& d);
// Truncated toward zero; out of range answers shDecimalOverflow and 0.
int shDecimalToLong(const shDecimal& d, int32_t* out);
int shDecimalToULong(const shDecimal& d, uint32_t* out);
int shDecimalToInt64(const shDecimal& d, int64_t* out);

// Text: optional blanks, sign, digits with an optional "." and fraction, an
// optional exponent (e/E, sign, up to 4 digits), optional blanks. Digits
// beyond what the record holds round half away from zero. Anything else is
// shDecimalInvalid and leaves the result null.
int shDecimalFromText(shDecimal* r, const char16_t* text);
int shDecimalFromTextN(shDecimal* r, const char16_t* text, size_t length);
// The same, then rounded to `decimals` places (negative: as read).
int shDecimalFromTextScaled(shDecimal* r, const char16_t* text, int decimals);
// Plain text with "." as separator: all stored decimals when decimals < 0,
// else exactly `decimals` places (rounded or padded). A null value writes an
// empty text. Returns the length, or -1 when capacity is too small (the
// buffer then holds an empty text).
int shDecimalToText(const shDecimal& d, char16_t* out, size_t capacity, int decimals = -1);

// Stored form, field by field.
void shDecimalToBytes(const shDecimal& d, uint8_t out[16]);
void shDecimalFromBytes(shDecimal* d, const uint8_t in[16]);
// Swaps the three 32-bit magnitude words in place; the byte fields stay.
void shSwapDecimal(shDecimal* d);

// The decimal digits of |d| without separator (most significant first) and
// its scale: used by the display formatters. Returns the digit count (at
// least 1; "0" for zero) or 0 for a null value.
int shDecimalDigits(const shDecimal& d, char* digits30, int* scale);

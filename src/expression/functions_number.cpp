// Number functions: rounding and truncation, the elementary functions,
// factorial, random numbers and rgb(); abs() and mod() of decimals.
#include <charconv>
#include <cmath>

#include "expression/eval_internal.h"
#include "platform/shr/clock.h"

namespace {

constexpr double kPi = 3.141592653589793;

// round(x, n) in binary: halves go away from zero; a y + 0.5 that falls
// short of the next integer by less than about 1e-16 of its magnitude still
// reaches it.
double RoundBinary(double x, double n) {
    double p = std::pow(10.0, n);
    double y = x * p;
    int e = 0;
    double r;
    if (y >= 0) {
        double m = std::frexp(y + 0.5, &e);
        r = std::floor(std::ldexp(m + 1e-16, e));
    } else {
        double m = std::frexp(y - 0.5, &e);
        r = std::ceil(std::ldexp(m - 1e-16, e));
    }
    return r / p;
}

// round(x, n) for a whole n on the exact decimal form of x: the shortest
// digits that read back as x are cut after n places, halves going away from
// zero, and the result read back. A value that needs no rounding comes back
// unchanged, however large it is.
double RoundDecimal(double x, int places) {
    char text[40];
    auto written = std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::scientific);
    if (written.ec != std::errc()) return RoundBinary(x, places);
    // text: d[.ddd]e(+|-)xx
    char digits[24];
    int count = 0;
    const char* c = text;
    for (; c != written.ptr && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9' && count < int(sizeof digits)) digits[count++] = *c;
    int exponent = 0;
    if (c != written.ptr) std::from_chars(c + 1 + (c[1] == '+'), written.ptr, exponent);
    // Digits kept: those before the place after the n-th decimal.
    int keep = exponent + 1 + places;
    if (keep >= count) return x;
    bool up = keep >= 0 && digits[keep] >= '5';
    if (keep < 0 || (keep == 0 && !up)) return std::copysign(0.0, x);
    if (keep == 0) {  // 0.5 of the last place kept rounds up to one of it
        digits[0] = '1';
        keep = 1;
        exponent += 1;
    } else if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {  // 999 became 1000
            digits[0] = '1';
            exponent += 1;
        }
    }
    // Back to text "d.ddde<exponent>", then to a double.
    char out[64];
    char* o = out;
    *o++ = digits[0];
    if (keep > 1) *o++ = '.';
    for (int i = 1; i < keep; ++i) *o++ = digits[i];
    *o++ = 'e';
    o = std::to_chars(o, out + sizeof out, exponent).ptr;
    double r = 0;
    if (std::from_chars(out, o, r).ec != std::errc()) r = HUGE_VAL;  // rounded up past the largest double
    return x < 0 ? -r : r;
}

// round(x, n): on the decimal form for a whole n, in binary otherwise (and
// for NaN and the infinities).
double Round(double x, double n) {
    if (std::isfinite(x) && n == std::trunc(n) && std::fabs(n) <= 1000) return RoundDecimal(x, int(n));
    return RoundBinary(x, n);
}

double Truncate(double x, double n) {
    double p = std::pow(10.0, n);
    double y = x * p;
    return (y >= 0 ? std::floor(y + 5e-15) : std::ceil(y - 5e-15)) / p;
}

double Fact(double x) {
    double k = std::floor(x);
    if (x != k || k <= 0 || k >= 171) return NullNumber();
    double product = 1;
    for (int i = 2; i <= int(k); ++i) product *= i;
    return product;
}

double Rand(double n) {
    if (IsNullNumber(n) || !(n > 0)) return NullNumber();
    double r = shRandom();
    return std::ceil(r * n / 32768.0);
}

double Exp(double x) {
    static const double e = std::pow(2.0, 1.4426950408889634);  // 2 to the power log2(e)
    return std::pow(e, x);
}

double Rgb(double r, double g, double b) {
    if (IsNullNumber(r) || IsNullNumber(g) || IsNullNumber(b)) return NullNumber();
    return double(LowBits(b, 8)) * 65536 + double(LowBits(g, 8)) * 256 + double(LowBits(r, 8));
}

double Unary(int op, double x) {
    if (IsNullNumber(x)) return x;
    switch (op) {
    case 108: return std::ceil(x);
    case 109: return std::cos(x);
    case 110: return Exp(x);
    case 111: return Fact(x);
    case 112: return std::floor(x);
    case 113: return std::log(x);
    case 114: return std::log10(x);
    case 116: return x * kPi;
    case 117: return Rand(x);
    case 119: return x < 0 ? -1 : x > 0 ? 1 : 0;
    case 120: return std::sin(x);
    case 121: return x < 0 ? NullNumber() : x == 0 ? 0 : std::sqrt(x);
    case 122: return std::tan(x);
    case 138: return x < 0 ? -x : x;
    case 273: return std::atan(x);
    case 274: return std::asin(x);
    case 275: return std::acos(x);
    default: return NullNumber();
    }
}

}  // namespace

bool EvalNumberFunctionNumber(const ExprNode* node, const EvalContext& ctx, double* out) {
    int op = node->opcode;
    switch (op) {
    case 108: case 109: case 110: case 111: case 112: case 113: case 114: case 116: case 117: case 119:
    case 120: case 121: case 122: case 138: case 273: case 274: case 275:
        *out = Unary(op, EvalExprDouble(Operand(node, 0), ctx));
        return true;
    case 115: case 118: case 123: {  // mod, round, truncate
        double x = EvalExprDouble(Operand(node, 0), ctx);
        double y = EvalExprDouble(Operand(node, 1), ctx);
        if (IsNullNumber(x) || IsNullNumber(y))
            *out = NullNumber();
        else
            *out = op == 115 ? std::fmod(x, y) : op == 118 ? Round(x, y) : Truncate(x, y);
        return true;
    }
    case 269:  // rgb
        *out = Rgb(EvalExprDouble(Operand(node, 0), ctx), EvalExprDouble(Operand(node, 1), ctx),
                   EvalExprDouble(Operand(node, 2), ctx));
        return true;
    default:
        return false;
    }
}

bool EvalNumberFunctionDecimal(const ExprNode* node, const EvalContext& ctx, shDecimal* out) {
    switch (node->opcode) {
    case opAbsDecimal: {
        shDecimal a;
        EvalExprDecimal(&a, Operand(node, 0), ctx);
        if (shDecimalAbs(out, a) != shDecimalOk) shDecimalSetNull(out);
        return true;
    }
    case opModDecimal: {
        shDecimal a, b;
        EvalExprDecimal(&a, Operand(node, 0), ctx);
        EvalExprDecimal(&b, Operand(node, 1), ctx);
        if (shDecimalMod(out, a, b) != shDecimalOk) shDecimalSetNull(out);
        return true;
    }
    default:
        return false;
    }
}

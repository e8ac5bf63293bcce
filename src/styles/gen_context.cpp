/*
 * Appends text, numbers and messages to one generation's context and converts lengths between the
 * context's units and pixels. The converters multiply in 64 bits, so that a large value times the
 * dpi does not overflow 32 bits, and divide through Div, which gives 0 for a dpi of 0. The X and Y
 * versions use their own dpi and, in the default units, different ratios.
 */
#include "styles/gen_context.h"

#include <string>

#include "core/msgtext.h"
#include "core/syntax_escape.h"

namespace {

// Integer division truncating toward zero, as the conversions want it.
int32_t Div(long long numerator, long long denominator) {
    return denominator != 0 ? int32_t(numerator / denominator) : 0;
}

// Half the divisor, given the sign of the value, makes the truncating Div round to the nearest,
// halves away from zero.
long long Away(long long value, long long term) {
    return value < 0 ? -term : term;
}

}  // namespace

void SyntaxGenContext::Escaped(std::u16string_view text) {
    EscapeSyntaxText(&out, text);
}

void SyntaxGenContext::Number(long long value) {
    out += GenNumberText(value);
}

void SyntaxGenContext::Fail(uint16_t id, std::initializer_list<shMsgArg> values) {
    error = MessageString(id, values);
}

std::u16string GenNumberText(long long value) {
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

int32_t GenUnitsToPixelsX(const SyntaxGenContext& ctx, int32_t value) {
    long long v = value, dpi = ctx.dpiX;
    switch (ctx.style.units) {
    case 1: return value;
    case 2: return Div(v * dpi + 499, 1000);
    case 3: return Div(v * dpi + 1269, 2540);
    default: return Div(v * dpi * 7 + Away(v, 1536), 3072);
    }
}

int32_t GenUnitsToPixelsY(const SyntaxGenContext& ctx, int32_t value) {
    long long v = value, dpi = ctx.dpiY;
    switch (ctx.style.units) {
    case 1: return value;
    case 2: return Div(v * dpi + 499, 1000);
    case 3: return Div(v * dpi + 1269, 2540);
    default: return Div(v * dpi + Away(v, 192), 384);
    }
}

int32_t GenPixelsToUnitsX(const SyntaxGenContext& ctx, int32_t value) {
    long long v = value, dpi = ctx.dpiX;
    switch (ctx.style.units) {
    case 1: return value;
    case 2: return Div(v * 1000, dpi);
    case 3: return Div(v * 2540, dpi);
    // Both sides are doubled so that half the divisor, dpi * 7, is whole: 7 pixels at 96 dpi give
    // 43680 / 1344, 32 units.
    default: return Div(v * 6144 + Away(v, dpi * 7), dpi * 14);
    }
}

int32_t GenPixelsToUnitsY(const SyntaxGenContext& ctx, int32_t value) {
    long long v = value, dpi = ctx.dpiY;
    switch (ctx.style.units) {
    case 1: return value;
    case 2: return Div(v * 1000, dpi);
    case 3: return Div(v * 2540, dpi);
    default: return Div(v * 768 + Away(v, dpi), dpi * 2);
    }
}

// Date and time functions: parts of a date and a time, weekday, day and
// second differences, relative dates and times, today() and now().
#include "expression/eval_internal.h"
#include "core/instance.h"
#include "platform/shr/text16.h"

namespace {

// Computes parts of dates and times, differences, shifts and the current moment from evaluated
// operands. The evaluators at the end switch on the opcode and return false, with out untouched,
// for one that is not theirs. A shDateTime has a date part and a time part that can be null
// separately, so the date functions test the one and the time functions the other; a null in the
// part they use gives a null result.
shDateTime DateTimeOf(const ExprNode* node, const EvalContext& ctx) {
    shDateTime d;
    EvalExprDateTime(&d, node, ctx);
    return d;
}

// The current date and time: the recorded print start while printing,
// else the clock's.
shDateTime Today(const EvalContext& ctx) {
    shDateTime d{};
    // The recorded start keeps the value the same from page to page of a print. When the source
    // has none, the clock answers.
    if (ctx.instance && ctx.instance->Flag2(lxFlag2Printing) && GetEvalItemSource().PrintStartTime(ctx, &d)) return d;
    shDateTimeNow(&d);
    return d;
}

shDateTime RelativeDate(const ExprNode* node, const EvalContext& ctx) {
    shDateTime d = DateTimeOf(Operand(node, 0), ctx);
    double n = EvalExprDouble(Operand(node, 1), ctx);
    if (shDateIsNull(d) || IsNullNumber(n)) return NullDateTime();
    // Beyond about 12 million days every result leaves the calendar.
    if (!(n > -1e9 && n < 1e9)) return NullDateTime();
    // The range test above has to come first, so that only a bounded count is truncated and added.
    // A result outside the calendar is reported by a non-zero return.
    if (shDateAddDays(&d, TruncCount(n)) != 0) return NullDateTime();
    return d;
}

shDateTime RelativeTime(const ExprNode* node, const EvalContext& ctx) {
    shDateTime t = DateTimeOf(Operand(node, 0), ctx);
    double n = EvalExprDouble(Operand(node, 1), ctx);
    if (shTimeIsNull(t) || IsNullNumber(n) || !(n > -1e9 && n < 1e9)) return NullDateTime();
    // 10:30:00 plus 90 is 37800 + 90 = 37890, which splits into 10:31:30. 23:59:50 plus 15 is
    // 86405 and gives null.
    int64_t s = int64_t(t.hour) * 3600 + int64_t(t.minute) * 60 + t.second + TruncCount(n);
    if (s < 0 || s >= 86400) return NullDateTime();  // no wrap past midnight
    // Copying t keeps its fraction of a second, which the sum leaves out.
    shDateTime r = t;
    r.hour = uint8_t(s / 3600);
    r.minute = uint8_t(s % 3600 / 60);
    r.second = uint8_t(s % 60);
    shDateTimeSetDateNull(&r);
    return r;
}

}  // namespace

bool EvalDateFunctionDateTime(const ExprNode* node, const EvalContext& ctx, shDateTime* out) {
    switch (node->opcode) {
    case 129: *out = RelativeDate(node, ctx); return true;
    case 130: *out = Today(ctx); return true;
    case 134:
        *out = Today(ctx);
        shDateTimeSetDateNull(out);
        return true;
    case 135: *out = RelativeTime(node, ctx); return true;
    default: return false;
    }
}

bool EvalDateFunctionNumber(const ExprNode* node, const EvalContext& ctx, double* out) {
    int op = node->opcode;
    switch (op) {
    case 124: case 125: case 128: case 131: {  // day, daynumber, month, year
        // The stored month counts from 0 and the stored year from 1900: month 2 and year 124 come
        // out as 3 and 2024.
        shDateTime d = DateTimeOf(Operand(node, 0), ctx);
        if (shDateIsNull(d)) {
            *out = NullNumber();
        } else if (op == 124) {
            *out = d.day;
        } else if (op == 125) {
            // The weekday counts from 0 and is negative on failure, so a valid one is raised by 1.
            int w = shDateWeekday(d);
            *out = w < 0 ? NullNumber() : w + 1;
        } else {
            *out = op == 128 ? d.month + 1 : d.year + 1900;
        }
        return true;
    }
    case 132: case 133: case 136: {  // hour, minute, second
        shDateTime t = DateTimeOf(Operand(node, 0), ctx);
        if (shTimeIsNull(t))
            *out = NullNumber();
        else
            *out = op == 132 ? t.hour : op == 133 ? t.minute : t.second;
        return true;
    }
    case 126: {  // daysafter: d2 - d1 in whole days
        // The later operand goes first into the difference, so the result is positive when the
        // second date follows the first.
        shDateTime a = DateTimeOf(Operand(node, 0), ctx);
        shDateTime b = DateTimeOf(Operand(node, 1), ctx);
        *out = shDateIsNull(a) || shDateIsNull(b) ? NullNumber() : double(shDateDiffDays(b, a));
        return true;
    }
    case 137: {  // secondsafter: t2 - t1 of the time parts
        shDateTime a = DateTimeOf(Operand(node, 0), ctx);
        shDateTime b = DateTimeOf(Operand(node, 1), ctx);
        *out = shTimeIsNull(a) || shTimeIsNull(b) ? NullNumber() : double(shTimeDiffSeconds(b, a));
        return true;
    }
    default:
        return false;
    }
}

bool EvalDateFunctionString(const ExprNode* node, const EvalContext& ctx, ExprString** out) {
    if (node->opcode != opDayName) return false;
    shDateTime d = DateTimeOf(Operand(node, 0), ctx);
    // A null date and a weekday without a name both end as a null string.
    const char16_t* name = shDateIsNull(d) ? nullptr : shWeekdayName(shDateWeekday(d));
    *out = name ? MakeEvalString(ctx, name, text16::Length(name)) : nullptr;
    return true;
}

// Arithmetic on numbers, the comparisons of every type, and string
// concatenation with its formatting of each operand type.
#include <algorithm>
#include <cmath>
#include <string>

#include "expression/eval_compare.h"
#include "expression/eval_internal.h"
#include "expression/expr_names.h"
#include "core/instance.h"
#include "platform/shr/format.h"
#include "platform/shr/text16.h"

namespace {

// A null on either side gives null. A negative base with an exponent between 0 and 1 is taken as a
// root, which has a real result only for an odd whole degree. So -8 with the exponent 1.0/3 gives
// k = 3 and returns -pow(8, 1.0/3), about -2, while 0.5 gives k = 2 and returns null. Everything
// else goes to std::pow as it is.
double PowerOf(double b, double e) {
    if (IsNullNumber(b) || IsNullNumber(e)) return NullNumber();
    if (b < 0 && e > 0 && e < 1) {
        double k = 1 / e;
        // The degree must come out as an exact whole number: an exponent of 0.4 gives k = 2.5 and
        // ends here as null.
        if (k != std::floor(k)) return NullNumber();
        if (std::fmod(k, 2.0) == 0) return NullNumber();
        return -std::pow(-b, e);
    }
    return std::pow(b, e);
}

}  // namespace

// Both operands are evaluated before the opcode is looked at, so neither side is skipped when the
// other is null. The second switch runs only with two non-null operands.
double EvalArithmetic(const ExprNode* node, const EvalContext& ctx) {
    double a = EvalExprDouble(Operand(node, 0), ctx);
    double b = EvalExprDouble(Operand(node, 1), ctx);
    switch (node->opcode) {
    case opDivide:
        // A zero divisor answers null instead of an infinity; the test holds for negative zero as
        // well.
        if (b == 0) return NullNumber();
        if (IsNullNumber(a) || IsNullNumber(b)) return NullNumber();
        return a / b;
    // PowerOf makes its own null check, so this case can leave ahead of the common one below.
    case opPower: return PowerOf(a, b);
    }
    if (IsNullNumber(a) || IsNullNumber(b)) return NullNumber();
    switch (node->opcode) {
    case opMultiply: return a * b;
    case opAdd: return a + b;
    // Subtraction is the fallback: every opcode other than the four named above lands here, so a
    // new arithmetic opcode needs its own case.
    default: return a - b;
    }
}

// ---- Comparisons --------------------------------------------------------------------

int16_t CompareByOrder(int op, int order) {
    // Only the sign of order counts, so callers may pass any negative or positive number: -5 with
    // opLessEqual gives 1. Greater-or-equal is the default case.
    switch (op) {
    case opLess: return order < 0;
    case opLessEqual: return order <= 0;
    case opNotEqual: return order != 0;
    case opEqual: return order == 0;
    case opGreater: return order > 0;
    default: return order >= 0;
    }
}

// A null on either side makes the answer 0 for every operator, not-equal included, so "not equal"
// is no test for null.
int16_t CompareNumbers(int op, double a, double b) {
    if (IsNullNumber(a) || IsNullNumber(b)) return 0;
    // The tolerance is absolute: 0.1 + 0.2 against 0.3 differs by about 5.6e-17 and counts as
    // equal, but from 8 upward neighbouring doubles lie more than 1e-15 apart and only exact
    // equality passes. The plain == is still needed for two equal infinities, whose difference is
    // NaN.
    bool equal = a == b || std::fabs(a - b) < 1e-15;
    switch (op) {
    case opLess: return a < b;
    case opLessEqual: return equal || a < b;
    case opNotEqual: return a != b;
    case opEqual: return equal;
    case opGreater: return a > b;
    default: return equal || a > b;
    }
}

namespace {

// Strips only the space character, not tabs or other blanks, and turns an all-space text into an
// empty one. The result is a view into the caller's text, which must outlive it.
std::u16string_view TrimRight(std::u16string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == u' ') --n;
    return s.substr(0, n);
}

// The two StrArg objects must stay alive through the comparison, because the trimmed views point
// into the text they hold.
int16_t CompareStrings(int op, const ExprNode* node, const EvalContext& ctx) {
    StrArg a(Operand(node, 0), ctx);
    StrArg b(Operand(node, 1), ctx);
    if (a.IsNull() || b.IsNull()) return 0;
    // Trailing spaces are cut before collating, so "ab  " and "ab" compare as equal.
    return CompareByOrder(op, text16::Collate(TrimRight(a.View()), TrimRight(b.View())));
}

// A direct test for a string column against a literal. It compares code units instead of
// collating, and answers 0 when the operands have other shapes, the column cannot be read or its
// value is null.
int16_t ColumnEqualsLiteral(const ExprNode* node, const EvalContext& ctx) {
    const ExprNode* column = Operand(node, 0);
    auto* literal = static_cast<const ExprStringLiteral*>(Operand(node, 1));
    if (!column || column->opcode != opColumnString || !literal || literal->opcode != opStringLiteral ||
        !literal->value)
        return 0;
    // The guard has to stay in scope until the end, since the view a below points at the text of
    // its item.
    ItemGuard guard(ctx);
    if (!guard.Read(column) || guard.item.isNull || guard.item.type != colTypeString) return 0;
    std::u16string_view a(guard.item.text ? guard.item.text : u"", guard.item.text ? guard.item.length : 0);
    std::u16string_view b(ExprStringText(literal->value));
    // The common length must match exactly and whatever the longer text has beyond it must be
    // spaces. "ab" against "ab  " has n = 2 and a rest of two spaces, giving 1; "ab" against "abc"
    // leaves "c" and gives 0.
    size_t n = std::min(a.size(), b.size());
    if (a.substr(0, n) != b.substr(0, n)) return 0;
    std::u16string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
    for (char16_t c : rest)
        if (c != u' ') return 0;
    return 1;
}

// Whole seconds decide first; the fractions are looked at only when these are equal.
int OrderOfTimes(const shDateTime& a, const shDateTime& b) {
    int64_t seconds = shTimeDiffSeconds(a, b);
    if (seconds != 0) return seconds < 0 ? -1 : 1;
    return a.fraction < b.fraction ? -1 : a.fraction > b.fraction ? 1 : 0;
}

// Only the time parts are tested for null, so a date part plays no role in that check.
int16_t CompareTimes(int op, const ExprNode* node, const EvalContext& ctx) {
    shDateTime a, b;
    EvalExprDateTime(&a, Operand(node, 0), ctx);
    EvalExprDateTime(&b, Operand(node, 1), ctx);
    if (shTimeIsNull(a) || shTimeIsNull(b)) return 0;
    return CompareByOrder(op, OrderOfTimes(a, b));
}

// The calendar day decides first and the time only breaks a tie. A plain date against the same day
// at 09:30 is therefore less, and against the same day at 00:00:00 equal.
int16_t CompareDates(int op, const ExprNode* node, const EvalContext& ctx) {
    shDateTime a, b;
    EvalExprDateTime(&a, Operand(node, 0), ctx);
    EvalExprDateTime(&b, Operand(node, 1), ctx);
    if (shDateIsNull(a) || shDateIsNull(b)) return 0;
    int64_t days = shDateDiffDays(a, b);
    // The 64-bit difference is reduced to its sign because CompareByOrder takes an int.
    if (days != 0) return CompareByOrder(op, days < 0 ? -1 : 1);
    // The same day: a missing time is midnight.
    if (shTimeIsNull(a)) a.hour = a.minute = a.second = 0, a.fraction = 0;
    if (shTimeIsNull(b)) b.hour = b.minute = b.second = 0, b.fraction = 0;
    return CompareByOrder(op, OrderOfTimes(a, b));
}

// Unlike CompareNumbers, this applies no tolerance of its own; the order comes straight from
// shDecimalCompare.
int16_t CompareDecimals(int op, const ExprNode* node, const EvalContext& ctx) {
    shDecimal a, b;
    EvalExprDecimal(&a, Operand(node, 0), ctx);
    EvalExprDecimal(&b, Operand(node, 1), ctx);
    if (shDecimalIsNull(a) || shDecimalIsNull(b)) return 0;
    return CompareByOrder(op, shDecimalCompare(a, b));
}

}  // namespace

// Returns whether the opcode is a comparison at all; the answer itself goes to *out, which stays
// untouched when the result is false.
bool EvalComparison(const ExprNode* node, const EvalContext& ctx, int16_t* out) {
    int op = node->opcode;
    // Number opcodes are passed on unchanged, while the other families subtract their base and
    // pass 0 to 5. This works only while opLess to opGreaterEqual are themselves 0 to 5 and each
    // family keeps its six operators in that same order.
    if (op >= opLess && op <= opGreaterEqual)
        *out = CompareNumbers(op, EvalExprDouble(Operand(node, 0), ctx), EvalExprDouble(Operand(node, 1), ctx));
    else if (op >= opStringCompareBase && op < opStringCompareBase + 6)
        *out = CompareStrings(op - opStringCompareBase, node, ctx);
    else if (op >= opTimeCompareBase && op < opTimeCompareBase + 6)
        *out = CompareTimes(op - opTimeCompareBase, node, ctx);
    else if (op >= opDateCompareBase && op < opDateCompareBase + 6)
        *out = CompareDates(op - opDateCompareBase, node, ctx);
    else if (op >= opDecimalCompareBase && op < opDecimalCompareBase + 6)
        *out = CompareDecimals(op - opDecimalCompareBase, node, ctx);
    else if (op == opStringColumnEqualsLiteral)
        *out = ColumnEqualsLiteral(node, ctx);
    else
        return false;
    return true;
}

// ---- Concatenation ------------------------------------------------------------------

namespace {

// Counted in UTF-16 units without the terminator: a result of exactly 32000 is kept, one of 32001
// becomes null.
constexpr size_t kConcatLimit = 32000;

// The text of a concatenation operand, appended to out; false when it is
// null.
bool AppendOperandText(const ExprNode* node, const EvalContext& ctx, std::u16string& out) {
    ExprType type = ExprResultType(node);
    // Aggregate result nodes are registered as untyped, so the type to format by is taken from the
    // aggregate they refer to. If that cannot be found, the operand ends in the default case and
    // counts as null.
    if (node && IsAggregateResultOpcode(node->opcode)) {
        auto* ref = static_cast<const ExprAggregateResult*>(node);
        const ExprNode* aggregate = GetEvalItemSource().AggregateNode(ctx, ref->range, ref->index);
        type = aggregate ? ExprResultType(aggregate) : exprUntyped;
    }
    LXInstance* instance = ctx.instance;
    char16_t buffer[1024];
    switch (type) {
    case exprString: {
        StrArg s(node, ctx);
        if (s.IsNull()) return false;
        out.append(s.View());
        return true;
    }
    case exprNumber: {
        // In XSL-FO output a page function is replaced by a fixed text, so it must be caught
        // before the node is evaluated as a number.
        if (const char16_t* fo = XslFoPageText(ctx, node, true)) {
            out.append(fo);
            return true;
        }
        double v = EvalExprDouble(node, ctx);
        if (IsNullNumber(v)) return false;
        shFormatNumber(buffer, std::size(buffer), instance ? instance->numberFormat : nullptr, v, 0);
        out.append(buffer);
        return true;
    }
    case exprBoolean:
        // There is no null test for booleans: any non-zero value becomes "true" and the operand is
        // always appended.
        out.append(EvalExprBool(node, ctx) != 0 ? u"true" : u"false");
        return true;
    case exprTime: {
        shDateTime d;
        EvalExprDateTime(&d, node, ctx);
        if (shTimeIsNull(d)) return false;
        shFormatDateTime(buffer, std::size(buffer), instance ? instance->timeFormat : nullptr, &d, 0);
        out.append(buffer);
        return true;
    }
    case exprDate: {
        shDateTime d;
        EvalExprDateTime(&d, node, ctx);
        if (shDateIsNull(d)) return false;
        const char16_t* format = nullptr;
        // A value without a time part uses the date format, one with a time the combined format.
        // Without an instance the format stays null.
        if (instance) format = shTimeIsNull(d) ? instance->dateFormat : instance->dateTimeFormat;
        shFormatDateTime(buffer, std::size(buffer), format, &d, 0);
        out.append(buffer);
        return true;
    }
    case exprDecimal: {
        shDecimal d;
        EvalExprDecimal(&d, node, ctx);
        if (shDecimalIsNull(d)) return false;
        shFormatDecimal(buffer, std::size(buffer), instance ? instance->numberFormat : nullptr, &d, 0);
        out.append(buffer);
        return true;
    }
    default:
        // Types without a text form, and a missing operand node, whose type is untyped, make the
        // whole concatenation null.
        return false;
    }
}

}  // namespace

// One null operand makes the result null; it is not treated as empty text. The caller receives a
// reference and has to release it.
ExprString* EvalConcatenation(const ExprNode* node, const EvalContext& ctx) {
    const ExprNode* left = Operand(node, 0);
    const ExprNode* right = Operand(node, 1);
    // Two plain strings are joined without an intermediate copy.
    if (ExprResultType(left) == exprString && ExprResultType(right) == exprString) {
        StrArg a(left, ctx);
        if (a.IsNull()) return nullptr;
        // The right side is evaluated only after the left proved non-null.
        StrArg b(right, ctx);
        if (b.IsNull()) return nullptr;
        size_t n = a.View().size() + b.View().size();
        if (n > kConcatLimit) return nullptr;
        ExprString* s = NewEvalStringBuffer(ctx, n);
        if (!s) return nullptr;
        char16_t* out = ExprStringText(s);
        // NewEvalStringBuffer has already set the count and the terminator, so only the characters
        // remain to be filled in.
        std::copy(a.View().begin(), a.View().end(), out);
        std::copy(b.View().begin(), b.View().end(), out + a.View().size());
        return s;
    }
    // Any other mix of types is built in a local string, so the text of the left operand is simply
    // dropped when the right one turns out null.
    std::u16string text;
    if (!AppendOperandText(left, ctx, text)) return nullptr;
    if (!AppendOperandText(right, ctx, text)) return nullptr;
    if (text.size() > kConcatLimit) return nullptr;
    return MakeEvalString(ctx, text);
}

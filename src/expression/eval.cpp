// The typed evaluators: dispatch, literals, holders, column, named-value,
// retrieval-argument and aggregate references, and logic. Operators are in
// eval_operators.cpp; functions, IN/BETWEEN/LIKE and CASE/IF are handled by
// the function modules through the handlers of eval_internal.h.
#include "expression/eval.h"

#include <algorithm>
#include <string>

#include "expression/eval_internal.h"
#include "expression/expr_names.h"
#include "core/instance.h"
#include "platform/shr/format.h"
#include "platform/shr/numtext.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Named values may refer to others to any depth a report really has; the
// limit only keeps a run-away chain (values that reach each other through
// other rows) from exhausting the stack.
constexpr int kNamedValueDepth = 1000;

// The named values being evaluated on this thread, outermost first, each
// with its row: meeting one again on the same row is a cycle, whose value is
// null.
struct NamedValueFrame {
    // Compared by address, so a cycle is noticed only if the item source returns the same node
    // each time it is asked for the same value.
    const ExprNode* value;
    int32_t row;
};
// Only the first namedValueDepth frames are in use; what lies above them is left over from earlier
// evaluations.
thread_local NamedValueFrame namedValueStack[kNamedValueDepth];
thread_local int namedValueDepth = 0;

// Looks the named value up and enters it; expr() is what to evaluate, null
// for a missing name, a cycle or a chain past the limit (the value is null).
class NamedValueGuard {
public:
    // Each early return leaves expr_ null and entered_ false, so the caller sees a null value and
    // the destructor leaves the depth alone.
    NamedValueGuard(const ExprNode* node, const EvalContext& ctx) {
        const char16_t* name = static_cast<const ExprNamedRef*>(node)->name;
        const ExprNode* value = name ? GetEvalItemSource().FindNamedValue(ctx, name) : nullptr;
        if (!value || namedValueDepth >= kNamedValueDepth) return;
        // Both the value and the row must match. A value on row 5 may thus read itself on row 4,
        // as a running total does, while reading itself on row 5 again is a cycle.
        for (int i = 0; i < namedValueDepth; ++i)
            if (namedValueStack[i].value == value && namedValueStack[i].row == ctx.row) return;
        // The frame keeps the value as it was found, even when expr_ is moved to its tree below,
        // because the next lookup of the same name is compared with this pointer.
        namedValueStack[namedValueDepth++] = {value, ctx.row};
        entered_ = true;
        // A holder's tree, not the holder: a null result stays null instead
        // of falling back on the holder's constant.
        expr_ = value;
        // A holder without a tree stays as it is, so that its constant can still be read.
        // opHolderList is never unwrapped.
        if (IsHolderOpcode(value->opcode) && value->opcode != opHolderList) {
            auto* holder = static_cast<const AttrExpr*>(value);
            if (holder->tree) expr_ = holder->tree;
        }
    }
    // Guards must end in the reverse order of their creation, which block scope ensures. A guard
    // also has to live until its expression is evaluated, or nested lookups would miss the frame.
    ~NamedValueGuard() {
        if (entered_) --namedValueDepth;
    }
    // A copy would lower the depth a second time for one frame.
    NamedValueGuard(const NamedValueGuard&) = delete;
    NamedValueGuard& operator=(const NamedValueGuard&) = delete;
    const ExprNode* expr() const { return expr_; }

private:
    const ExprNode* expr_ = nullptr;
    bool entered_ = false;
};

// The aggregate an aggregate result refers to (its type tells how its value
// block reads) and the block; false when either is missing.
bool AggregateSlot(const ExprNode* node, const EvalContext& ctx, bool recalc, ExprType* type,
                   const void** value) {
    // The type is written before the block is fetched, so on a false return it may be set or not
    // and must not be used.
    auto* ref = static_cast<const ExprAggregateResult*>(node);
    EvalItemSource& source = GetEvalItemSource();
    // Pending aggregates are recalculated before the block is fetched, so the pointer handed out
    // refers to the new values. Without an instance there is nothing to ask, and the values are
    // read as they stand.
    if (recalc && ctx.instance && ctx.instance->Flag2(lxFlag2AggregatesPending))
        source.RecalcAggregatesNow(ctx.instance);
    const ExprNode* aggregate = source.AggregateNode(ctx, ref->range, ref->index);
    if (!aggregate) return false;
    *type = ExprResultType(aggregate);
    *value = source.AggregateValue(ctx, ref->range, ref->index);
    return *value != nullptr;
}

// The cumulative total of the context row; false outside the block's rows.
const void* CumulativeTotal(const ExprNode* node, const EvalContext& ctx, size_t width) {
    ExprType type;
    const void* value = nullptr;
    // Passes false for recalc, so reading a running total does not start a recalculation, unlike
    // the other aggregate reads in this code.
    if (!AggregateSlot(node, ctx, false, &type, &value)) return nullptr;
    auto* block = static_cast<const CumulativeValues*>(value);
    // firstRow is included and endRow is not. With rows 11 to 20 stored (endRow 21) and a width of
    // 8, row 13 is found 16 bytes into totals. The width must be the size of the stored element,
    // since the block is addressed in bytes.
    if (!block->totals || ctx.row < block->firstRow || ctx.row >= block->endRow) return nullptr;
    return static_cast<const char*>(block->totals) + size_t(ctx.row - block->firstRow) * width;
}

// True promises that argument->values is not null, so callers go straight to checking count and
// type. A negative index is refused before the source is asked.
bool ReadArgument(const ExprNode* node, const EvalContext& ctx, EvalArgument* argument) {
    int index = static_cast<const ExprRowArgument*>(node)->value;
    return index >= 0 && GetEvalItemSource().ReadArgument(ctx, index, argument) && argument->values;
}

// Number text of a string holder or number(): normalised for the locale and
// converted like wcstod (no validity test: a non-number reads as 0 or its
// leading numeric part).
double NumberFromText(std::u16string_view text) {
    char16_t small[64];
    std::u16string large;
    char16_t* buffer = small;
    // One place is needed for the terminator, so up to 63 characters fit the stack buffer and 64
    // or more go to the string, which ends in a null by itself.
    if (text.size() + 1 > std::size(small)) {
        large.assign(text);
        buffer = large.data();
    } else {
        std::copy(text.begin(), text.end(), small);
        small[text.size()] = 0;
    }
    // Works in place on the copy, so the text of the caller is not changed. The conversion below
    // then reads as many characters as the original text had.
    shNumberTextNormalize(buffer);
    return text16::ToDouble(std::u16string_view(buffer, text.size()));
}

double NumberColumn(const ExprNode* node, const EvalContext& ctx) {
    ItemGuard guard(ctx);
    // A row or column that cannot be read counts as null, just like a null item. The item is
    // converted while the guard that read it is still in scope.
    if (!guard.Read(node) || guard.item.isNull) return NullNumber();
    return EvalItemNumber(guard.item);
}

double NumberArgument(const ExprNode* node, const EvalContext& ctx) {
    EvalArgument a;
    // A count of -1 marks a single value, while a list has a count of 0 or more. A list has no
    // number value, so it gives null here.
    if (!ReadArgument(node, ctx, &a) || a.count != -1) return NullNumber();
    if (a.type == colTypeNumber) return *static_cast<const double*>(a.values);
    if (a.type == colTypeDecimal) {
        auto* d = static_cast<const shDecimal*>(a.values);
        return shDecimalIsNull(*d) ? NullNumber() : shDecimalToDouble(*d);
    }
    return NullNumber();
}

// Null needs its own translation, because decimals and doubles mark it differently.
double DecimalAsDouble(const ExprNode* node, const EvalContext& ctx) {
    shDecimal d;
    EvalExprDecimal(&d, node, ctx);
    return shDecimalIsNull(d) ? NullNumber() : shDecimalToDouble(d);
}

// ---- Retrieval arguments as text -----------------------------------------------------

ExprString* StringArgument(const ExprNode* node, const EvalContext& ctx) {
    // A single string comes back as it is, and a single value of another type gives null. A list
    // becomes one text with spaces between the elements: strings a and b give 'a' 'b', the numbers
    // 1 and 2 stand without quotes. An empty list gives an empty string and not null.
    EvalArgument a;
    if (!ReadArgument(node, ctx, &a)) return nullptr;
    if (a.count == -1) {
        if (a.type != colTypeString) return nullptr;
        // values points to the array of string pointers even for a single value, hence the extra
        // dereference. A null pointer is a null value here, but inside a list it is written as ''.
        const char16_t* text = *static_cast<const char16_t* const*>(a.values);
        return text ? MakeEvalString(ctx, text, text16::Length(text)) : nullptr;
    }
    if (a.count < 0) return nullptr;
    LXInstance* instance = ctx.instance;
    const char16_t* numberFormat = instance ? instance->numberFormat : nullptr;
    std::u16string text;
    char16_t buffer[1024];
    for (int32_t i = 0; i < a.count; ++i) {
        if (i) text += u' ';
        switch (a.type) {
        case colTypeString: {
            const char16_t* s = static_cast<const char16_t* const*>(a.values)[i];
            text += u'\'';
            if (s) text += s;
            text += u'\'';
            break;
        }
        case colTypeNumber: {
            double v = static_cast<const double*>(a.values)[i];
            // Null elements are passed on with a flag, so the number format decides how they look
            // and they keep their place in the list.
            shFormatNumber(buffer, std::size(buffer), numberFormat, v, IsNullNumber(v) ? 1 : 0);
            text += buffer;
            break;
        }
        case colTypeDecimal: {
            const shDecimal& d = static_cast<const shDecimal*>(a.values)[i];
            shFormatDecimal(buffer, std::size(buffer), numberFormat, &d, shDecimalIsNull(d) ? 1 : 0);
            text += buffer;
            break;
        }
        case colTypeDateTime: case colTypeDate: case colTypeTime: {
            const shDateTime& d = static_cast<const shDateTime*>(a.values)[i];
            int kind = a.type == colTypeDateTime ? shDateKindDateTime
                       : a.type == colTypeDate ? shDateKindDate : shDateKindTime;
            // The buffer is shared by all elements. Emptying it after a failed conversion gives ''
            // instead of text left from the element before.
            if (shDateTimeToText(d, kind, buffer, std::size(buffer)) < 0) buffer[0] = 0;
            text += u'\'';
            text += buffer;
            text += u'\'';
            break;
        }
        default:
            // An element type without a text form makes the whole result null, not just the one
            // element.
            return nullptr;
        }
        // Checked after each element, so the text can pass the limit by at most one element before
        // the result is given up as null.
        if (text.size() > 0x7FFFFFF) return nullptr;
    }
    return MakeEvalString(ctx, text);
}

// Holders: the current text of a string holder (expression first, then the
// constant).
ExprString* HolderString(const AttrExpr* holder, const EvalContext& ctx) {
    // Only a null result falls through to the constant. An empty string from the expression is a
    // value and is returned.
    if (holder->tree)
        if (ExprString* s = EvalExprString(holder->tree, ctx)) return s;
    if (holder->textConstant) return MakeEvalString(ctx, holder->textConstant, text16::Length(holder->textConstant));
    return nullptr;
}

}  // namespace

// Number columns arrive in several storage types, and each is read from its own field. A type that
// is not numeric gives null instead of a misread field.
double EvalItemNumber(const EvalItem& item) {
    switch (item.type) {
    case colTypeNumber: return item.number;
    case colTypeDecimal: return shDecimalIsNull(item.decimal) ? NullNumber() : shDecimalToDouble(item.decimal);
    case colTypeReal: return double(item.real);
    case colTypeLong: return double(item.longValue);
    case colTypeULong: return double(item.ulongValue);
    default: return NullNumber();
    }
}

// ---- The evaluators -------------------------------------------------------------------

int16_t EvalExprBool(const ExprNode* node, const EvalContext& ctx) {
    // Results are 1 for true, 0 for false and -1 for null. A missing node and an opcode that no
    // handler takes give 0, not null.
    if (!node) return 0;
    int16_t result = 0;
    // Comparisons are tried before the switch. The return value says whether the node was one, and
    // the answer itself comes back in result.
    if (EvalComparison(node, ctx, &result)) return result;
    switch (node->opcode) {
    case opHolderBoolean: {
        auto* holder = static_cast<const AttrExpr*>(node);
        return holder->tree ? EvalExprBool(holder->tree, ctx) : 0;
    }
    // A left side of 0 or -1 is the result at once, and the right side is not evaluated. Hence
    // false and null gives 0, while null and false gives -1.
    case opAnd: {
        int16_t l = EvalExprBool(Operand(node, 0), ctx);
        if (l == 0 || l == -1) return l;
        return EvalExprBool(Operand(node, 1), ctx);
    }
    // Only a true left side ends the evaluation early. Otherwise the right side is the result,
    // even when the left is null: null or false gives 0.
    case opOr: {
        int16_t l = EvalExprBool(Operand(node, 0), ctx);
        if (l == 1) return 1;
        return EvalExprBool(Operand(node, 1), ctx);
    }
    case opNot: {
        int16_t v = EvalExprBool(Operand(node, 0), ctx);
        // Null stays null under negation, since only 0 and 1 are swapped.
        return v == 0 ? 1 : v == 1 ? 0 : v;
    }
    case opHostBoolean:  // the host-call hook gives no result here
        return 0;
    }
    // The handlers are asked in turn, and the first that returns true has put its answer in
    // result. The others are then not called.
    if (EvalConditionalBool(node, ctx, &result) || EvalStringFunctionBool(node, ctx, &result) ||
        EvalConversionBool(node, ctx, &result) || EvalReportFunctionBool(node, ctx, &result))
        return result;
    return 0;
}

// Gives the null number for anything that has no number value, so callers must test with
// IsNullNumber before they calculate with the result.
double EvalExprDouble(const ExprNode* node, const EvalContext& ctx) {
    if (!node) return NullNumber();
    switch (node->opcode) {
    case opColumnNumber: return NumberColumn(node, ctx);
    case opNumberLiteral: return static_cast<const ExprNumberLiteral*>(node)->value;
    case opHolderNumber: {
        auto* holder = static_cast<const AttrExpr*>(node);
        // The constant stands in when the expression gives null, not only when there is none. A
        // decimal holder behaves differently: once it has a tree, its constant is not used.
        if (holder->tree) {
            double v = EvalExprDouble(holder->tree, ctx);
            if (!IsNullNumber(v)) return v;
        }
        return holder->numberConstant;
    }
    case opHolderLong: {
        auto* holder = static_cast<const AttrExpr*>(node);
        if (holder->tree) {
            double v = EvalExprDouble(holder->tree, ctx);
            if (!IsNullNumber(v)) return v;
        }
        return double(holder->longConstant);
    }
    case opHolderString: {
        ExprString* s = HolderString(static_cast<const AttrExpr*>(node), ctx);
        if (!s) return NullNumber();
        // The text is a view into the string, so the conversion has to come before the release.
        double v = NumberFromText(ExprStringText(s));
        ReleaseEvalString(ctx, s);
        return v;
    }
    case opNegate: {
        double v = EvalExprDouble(Operand(node, 0), ctx);
        // A null is handed back as it came, so that IsNullNumber still recognises it.
        return IsNullNumber(v) ? v : -v;
    }
    case opMultiply: case opAdd: case opSubtract: case opDivide: case opPower:
        return EvalArithmetic(node, ctx);
    case opAggregateResult: {
        ExprType type;
        const void* value = nullptr;
        // The block is an untyped pointer, so its type must be checked before it is read. An
        // aggregate that is neither number nor decimal gives null.
        if (!AggregateSlot(node, ctx, true, &type, &value)) return NullNumber();
        if (type == exprNumber) return *static_cast<const double*>(value);
        if (type == exprDecimal) {
            auto* d = static_cast<const shDecimal*>(value);
            return shDecimalIsNull(*d) ? NullNumber() : shDecimalToDouble(*d);
        }
        return NullNumber();
    }
    case opCumulativeSumResult: {
        const void* total = CumulativeTotal(node, ctx, sizeof(double));
        return total ? *static_cast<const double*>(total) : NullNumber();
    }
    // These blocks hold decimals, so they are read by the decimal evaluator and then converted;
    // reading them as doubles would misinterpret the memory.
    case opDecimalAggregateResult: case opCumulativeSumDecimalResult:
        return DecimalAsDouble(node, ctx);
    case opComputedNumber: {
        NamedValueGuard guard(node, ctx);
        return guard.expr() ? EvalExprDouble(guard.expr(), ctx) : NullNumber();
    }
    case opArgumentNumber: return NumberArgument(node, ctx);
    case opHostNumber: return NullNumber();
    }
    double result = NullNumber();
    if (EvalConditionalNumber(node, ctx, &result) || EvalNumberFunctionNumber(node, ctx, &result) ||
        EvalStringFunctionNumber(node, ctx, &result) || EvalDateFunctionNumber(node, ctx, &result) ||
        EvalConversionNumber(node, ctx, &result) || EvalReportFunctionNumber(node, ctx, &result))
        return result;
    // Decimal-typed nodes read through the decimal evaluator.
    if (ExprResultType(node) == exprDecimal) return DecimalAsDouble(node, ctx);
    return NullNumber();
}

void EvalExprDecimal(shDecimal* out, const ExprNode* node, const EvalContext& ctx) {
    // Setting null first lets each later exit without a value simply return.
    shDecimalSetNull(out);
    if (!node) return;
    switch (node->opcode) {
    case opColumnDecimal: {
        ItemGuard guard(ctx);
        if (guard.Read(node) && !guard.item.isNull && guard.item.type == colTypeDecimal) *out = guard.item.decimal;
        return;
    }
    case opDecimalLiteral: *out = static_cast<const ExprDecimalLiteral*>(node)->value; return;
    case opHolderDecimal: {
        auto* holder = static_cast<const AttrExpr*>(node);
        // With a tree, its result is final even if it is null; the constant counts only for a
        // holder without one.
        if (holder->tree)
            EvalExprDecimal(out, holder->tree, ctx);
        else
            *out = holder->decimalConstant;
        return;
    }
    case opNegateDecimal: {
        shDecimal a;
        EvalExprDecimal(&a, Operand(node, 0), ctx);
        // A failed operation may have written to out, so it is set back to null. The four binary
        // operations below do the same.
        if (shDecimalNeg(out, a) != shDecimalOk) shDecimalSetNull(out);
        return;
    }
    case opMultiplyDecimal: case opAddDecimal: case opSubtractDecimal: case opDivideDecimal: {
        // The operands go into locals because out is already in use for the result. Both are
        // evaluated, whether or not the first turns out null.
        shDecimal a, b;
        EvalExprDecimal(&a, Operand(node, 0), ctx);
        EvalExprDecimal(&b, Operand(node, 1), ctx);
        int rc;
        switch (node->opcode) {
        case opMultiplyDecimal: rc = shDecimalMul(out, a, b); break;
        case opAddDecimal: rc = shDecimalAdd(out, a, b); break;
        case opSubtractDecimal: rc = shDecimalSub(out, a, b); break;
        default: rc = shDecimalDiv(out, a, b); break;
        }
        if (rc != shDecimalOk) shDecimalSetNull(out);
        return;
    }
    case opDecimalAggregateResult: case opAggregateResult: {
        ExprType type;
        const void* value = nullptr;
        if (!AggregateSlot(node, ctx, true, &type, &value)) return;
        if (type == exprDecimal) {
            *out = *static_cast<const shDecimal*>(value);
        } else if (type == exprNumber) {
            // A number aggregate is converted, with null left as null and a value that does not
            // fit turned into null. Other aggregate types keep the null set at the start.
            double v = *static_cast<const double*>(value);
            if (!IsNullNumber(v) && shDecimalFromDouble(out, v) != shDecimalOk) shDecimalSetNull(out);
        }
        return;
    }
    case opCumulativeSumDecimalResult: {
        const void* total = CumulativeTotal(node, ctx, sizeof(shDecimal));
        if (total) *out = *static_cast<const shDecimal*>(total);
        return;
    }
    case opComputedDecimal: {
        NamedValueGuard guard(node, ctx);
        if (guard.expr()) EvalExprDecimal(out, guard.expr(), ctx);
        return;
    }
    case opArgumentDecimal: {
        EvalArgument a;
        if (ReadArgument(node, ctx, &a) && a.count == -1 && a.type == colTypeDecimal)
            *out = *static_cast<const shDecimal*>(a.values);
        return;
    }
    case opHostDecimal: return;
    }
    if (EvalConditionalDecimal(node, ctx, out) || EvalNumberFunctionDecimal(node, ctx, out) ||
        EvalConversionDecimal(node, ctx, out) || EvalReportFunctionDecimal(node, ctx, out))
        return;
    // The type decides which evaluator may help. A decimal node must not go on to EvalExprDouble
    // from here, because that sends decimal nodes back to this function and the two would call
    // each other without end.
    ExprType type = ExprResultType(node);
    if (type == exprString) {  // parsed
        // Text that does not parse as a decimal gives null. This is stricter than the number
        // evaluator's string holders, where such text reads as 0 or as its leading number.
        StrArg s(node, ctx);
        if (!s.IsNull() && shDecimalFromTextN(out, s.View().data(), s.View().size()) != shDecimalOk)
            shDecimalSetNull(out);
    } else if (type == exprNumber || node->opcode == opHolderLong) {
        // Every number (columns, arithmetic, functions, named values, number
        // and long holders) converts, so that IN, BETWEEN and CASE over
        // decimals see the number operands they are given. NaN and the
        // infinities give null.
        double v = EvalExprDouble(node, ctx);
        if (!IsNullNumber(v) && shDecimalFromDouble(out, v) != shDecimalOk) shDecimalSetNull(out);
    }
}

void EvalExprDateTime(shDateTime* out, const ExprNode* node, const EvalContext& ctx) {
    *out = NullDateTime();
    if (!node) return;
    switch (node->opcode) {
    case opColumnDate: case opColumnTime: case opColumnDateTime: {
        ItemGuard guard(ctx);
        // Like the other column reads, a failed read and a null item both leave the null set at
        // the start. The item's own type is then checked, so a column that delivers something else
        // is null too.
        if (!guard.Read(node) || guard.item.isNull) return;
        switch (guard.item.type) {
        case colTypeDateTime: case colTypeDate: case colTypeTime: case colTypeTimestamp:
            *out = guard.item.dateTime;
            break;
        default:
            break;
        }
        return;
    }
    case opDateLiteral:
        *out = static_cast<const ExprDateTimeLiteral*>(node)->value;
        // The hour is set on the copy in out, marking the time part as missing whatever the
        // literal holds. The literal itself stays unchanged.
        out->hour = shTimeNullHour;
        return;
    case opTimeLiteral:
        *out = static_cast<const ExprDateTimeLiteral*>(node)->value;
        // The counterpart for times: a null year marks the date part as missing.
        out->year = shDateNullYear;
        return;
    case opDateTimeLiteral: *out = static_cast<const ExprDateTimeLiteral*>(node)->value; return;
    case opHolderDate: case opHolderTime: case opHolderDateTime: {
        auto* holder = static_cast<const AttrExpr*>(node);
        // No constant is consulted for these holders, so one without a tree gives null.
        if (holder->tree) EvalExprDateTime(out, holder->tree, ctx);
        return;
    }
    case opAggregateResult: {
        ExprType type;
        const void* value = nullptr;
        // Only date and time aggregates store an shDateTime in their block; reading another type
        // that way would give a meaningless date.
        if (AggregateSlot(node, ctx, true, &type, &value) && (type == exprDate || type == exprTime))
            *out = *static_cast<const shDateTime*>(value);
        return;
    }
    case opComputedDate: case opComputedTime: {
        NamedValueGuard guard(node, ctx);
        if (guard.expr()) EvalExprDateTime(out, guard.expr(), ctx);
        return;
    }
    case opArgumentDate: case opArgumentTime: {
        EvalArgument a;
        // A list gives null here, as in the number and decimal evaluators; only StringArgument
        // reads lists.
        if (ReadArgument(node, ctx, &a) && a.count == -1 &&
            (a.type == colTypeDateTime || a.type == colTypeDate || a.type == colTypeTime))
            *out = *static_cast<const shDateTime*>(a.values);
        return;
    }
    case opHostDate: case opHostTime: return;
    }
    if (EvalConditionalDateTime(node, ctx, out) || EvalDateFunctionDateTime(node, ctx, out) ||
        EvalConversionDateTime(node, ctx, out))
        return;
}

// The string returned carries a reference that the caller must give back with ReleaseEvalString.
// Null stands for the null value, which differs from an empty string.
ExprString* EvalExprString(const ExprNode* node, const EvalContext& ctx) {
    if (!node) return nullptr;
    switch (node->opcode) {
    case opColumnString: {
        ItemGuard guard(ctx);
        if (!guard.Read(node) || guard.item.isNull || guard.item.type != colTypeString) return nullptr;
        // An item that is not null but has no text becomes an empty string, so it does not turn
        // into a null value.
        return MakeEvalString(ctx, guard.item.text ? guard.item.text : u"", guard.item.text ? guard.item.length : 0);
    }
    case opStringLiteral: {
        ExprString* s = static_cast<const ExprStringLiteral*>(node)->value;
        // The literal is shared and not copied. Raising the count gives the caller a reference of
        // its own, so that releasing it does not free the string the node still uses.
        if (s) ++s->count;
        return s;
    }
    case opHolderString: case opHolderFormat: case opHolderPointer:
        return HolderString(static_cast<const AttrExpr*>(node), ctx);
    // A bitmap holder has only its expression: textConstant is not used as a fallback, and without
    // a tree the result is null.
    case opHolderBitmap: return EvalExprString(static_cast<const AttrExpr*>(node)->tree, ctx);
    case opConcat: return EvalConcatenation(node, ctx);
    case opAggregateResult: {
        ExprType type;
        const void* value = nullptr;
        if (!AggregateSlot(node, ctx, true, &type, &value) || type != exprString) return nullptr;
        // The aggregate's string is shared like a literal, and the const cast is needed only to
        // raise its count. The characters must not be changed through it.
        auto* s = const_cast<ExprString*>(static_cast<const ExprString*>(value));
        ++s->count;
        return s;
    }
    case opComputedString: {
        NamedValueGuard guard(node, ctx);
        // The guard is left after the string has been produced, so the nested evaluation runs with
        // the frame in place.
        return guard.expr() ? EvalExprString(guard.expr(), ctx) : nullptr;
    }
    case opArgumentString: return StringArgument(node, ctx);
    case opHostString: return nullptr;
    }
    ExprString* result = nullptr;
    // Reached by opcodes that the switch does not settle. The first handler that takes the node
    // decides, even if its string is null, so a null result from it is not offered to the next.
    if (EvalConditionalString(node, ctx, &result) || EvalStringFunctionString(node, ctx, &result) ||
        EvalConversionString(node, ctx, &result) || EvalDateFunctionString(node, ctx, &result) ||
        EvalReportFunctionString(node, ctx, &result))
        return result;
    return nullptr;
}

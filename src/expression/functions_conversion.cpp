// Conversion functions (string, number, real, long, integer, dec, date,
// datetime, time, bitmap) and the type tests (isnull, isNumber, isDate,
// isTime).
#include <algorithm>
#include <string>

#include "expression/eval_internal.h"
#include "core/instance.h"
#include "platform/shr/format.h"
#include "platform/shr/format_compile.h"
#include "platform/shr/numtext.h"
#include "platform/shr/text16.h"

namespace {

// Turns evaluated operands into values of another type, and tests whether a text could be turned.
// The evaluators at the end switch on the node's opcode, pass the node to a helper and return
// true; false means that the opcode is not theirs and that out was left alone. Helpers fetch their
// operands by position with Operand and read text through StrArg or TextOf. A null result travels
// in the result type itself: a null pointer, NullNumber, NullDateTime or a null shDecimal, so a
// null is still a handled call.
constexpr size_t kFormatOutput = 513;  // the formatters write at most 512 characters

// CompileFormat picks the compiler by testing Number and DateTime and takes anything else as
// String, so a further kind needs a branch of its own there.
enum class FormatKind { Number, DateTime, String };

// Compiles a display format text for a kind of value. When the text does
// not compile, the report's default format of that kind is used (for
// strings: none, answered as false).
bool CompileFormat(FormatKind kind, const char16_t* text, const char16_t* fallback,
                   std::u16string& out) {
    const shFormatCompiler compile = kind == FormatKind::Number     ? shFormatCompileNumber
                                     : kind == FormatKind::DateTime ? shFormatCompileDateTime
                                                                    : shFormatCompileString;
    if (shFormatCompileText(compile, text, &out) == shFormatOk) return true;
    // Without a fallback out may not hold a usable format, so callers have to go by the result and
    // not by out.
    if (!fallback) return false;
    // The fallback is taken over without being compiled, and the formatters then receive it just
    // like compiler output. The instance's default formats therefore have to be in compiled form
    // already.
    out.assign(fallback);
    return true;
}

// The format argument of string(): absent (false, *given false), null
// (false, *given true) or compiled into out.
bool FormatArgument(const ExprNode* node, const EvalContext& ctx, FormatKind kind, const char16_t* fallback,
                    std::u16string& out, bool* given, bool* usable) {
    *given = node != nullptr;
    *usable = false;
    // An absent format is not a failure: the result is true with *given false. Only a null format
    // answers false, and string() then returns null whatever its value is.
    if (!node) return true;
    StrArg text(node, ctx);
    if (text.IsNull()) return false;
    // The compiler takes a zero-terminated text while View() gives a view, hence the copy.
    std::u16string copy(text.View());
    *usable = CompileFormat(kind, copy.c_str(), fallback, out);
    return true;
}

// Decimals are evaluated and formatted as shDecimal, so their digits do not pass through a double.
// Both branches treat null alike: without a format argument the result is null, with one the
// formatter is told of the null and decides what is shown.
ExprString* StringOfNumber(const ExprNode* node, const EvalContext& ctx, bool decimal) {
    const ExprNode* x = Operand(node, 0);
    // This comes before x is evaluated. When it yields a text, that text is the whole result and
    // the format argument is not looked at; decimals skip the step.
    if (!decimal)
        if (const char16_t* fo = XslFoPageText(ctx, x, false)) return MakeEvalString(ctx, fo, text16::Length(fo));
    LXInstance* instance = ctx.instance;
    std::u16string format;
    bool given = false, usable = false;
    if (!FormatArgument(Operand(node, 1), ctx, FormatKind::Number, instance ? instance->numberFormat : nullptr,
                        format, &given, &usable))
        return nullptr;
    // Without a format the formatters write "[GENERAL]".
    char16_t buffer[kFormatOutput];
    if (decimal) {
        shDecimal d;
        EvalExprDecimal(&d, x, ctx);
        bool isNull = shDecimalIsNull(d);
        // The test is on given and not on usable: a null value with a format that did not compile
        // still goes to the formatter.
        if (!given && isNull) return nullptr;
        shFormatDecimal(buffer, kFormatOutput, usable ? format.c_str() : nullptr, &d, isNull);
    } else {
        double v = EvalExprDouble(x, ctx);
        bool isNull = IsNullNumber(v);
        if (!given && isNull) return nullptr;
        shFormatNumber(buffer, kFormatOutput, usable ? format.c_str() : nullptr, v, isNull);
    }
    return MakeEvalString(ctx, buffer, text16::Length(buffer));
}

// Serves dates and datetimes (time false) as well as times (time true). Unlike in StringOfNumber,
// a null value gives null even when a format is present.
ExprString* StringOfDateTime(const ExprNode* node, const EvalContext& ctx, bool time) {
    shDateTime d;
    // The value has to be evaluated before the format argument, because the choice of the fallback
    // depends on whether it has a time part.
    EvalExprDateTime(&d, Operand(node, 0), ctx);
    LXInstance* instance = ctx.instance;
    std::u16string format;
    bool given = false, usable = false;
    // A format that does not compile falls back by the value's kind: a date
    // (no time part) shows as the short date.
    const char16_t* fallback = instance == nullptr ? nullptr
                               : time              ? instance->timeFormat
                               : shTimeIsNull(d)   ? instance->dateFormat
                                                   : instance->dateTimeFormat;
    if (!FormatArgument(Operand(node, 1), ctx, FormatKind::DateTime, fallback, format, &given, &usable))
        return nullptr;
    // Only the part being shown counts: a time is null by its time part, a date or datetime by its
    // date part.
    if (time ? shTimeIsNull(d) : shDateIsNull(d)) return nullptr;
    if (!given) {
        // "[GENERAL]" is what the formatter writes without a format.
        const char16_t* text = u"[time]";
        if (!time) {
            // A datetime at 14:30:00 is shown with "[shortdate] [time]"; one at 00:00:00 leaves
            // text null and is written like a plain date.
            bool midnight = d.hour == 0 && d.minute == 0 && d.second == 0 && d.fraction == 0;
            text = !shTimeIsNull(d) && !midnight ? u"[shortdate] [time]" : nullptr;
        }
        usable = text && CompileFormat(FormatKind::DateTime, text, nullptr, format);
    }
    char16_t buffer[kFormatOutput];
    shFormatDateTime(buffer, kFormatOutput, usable ? format.c_str() : nullptr, &d, 0);
    return MakeEvalString(ctx, buffer, text16::Length(buffer));
}

// Without a usable format the operand itself is the result. With one, a null value is formatted
// too, so the result can be a text.
ExprString* StringOfString(const ExprNode* node, const EvalContext& ctx) {
    StrArg x(Operand(node, 0), ctx);
    const ExprNode* f = Operand(node, 1);
    if (!f) return x.Take();
    std::u16string format;
    bool given = false, usable = false;
    if (!FormatArgument(f, ctx, FormatKind::String, nullptr, format, &given, &usable)) return nullptr;
    if (!usable) return x.Take();  // a format that does not compile: no format
    // The buffer allows two characters for each one of the value and at least the length of the
    // format, plus the terminator. A value of 10 with a format of 30 gives max(20, 30) + 1 = 31; a
    // null value with the same format gives max(200, 30) + 1 = 201.
    size_t capacity = x.IsNull() ? 200 : 2 * x.View().size();
    capacity = std::max(capacity, format.size()) + 1;
    std::u16string value(x.View());
    std::u16string buffer(capacity, u'\0');
    shFormatString(buffer.data(), capacity, format.c_str(), x.IsNull() ? nullptr : value.c_str(), x.IsNull());
    return MakeEvalString(ctx, buffer.c_str(), text16::Length(buffer.c_str()));
}

// A zero-terminated copy of a string operand; false when it is null.
bool TextOf(const ExprNode* node, const EvalContext& ctx, std::u16string& out) {
    StrArg s(node, ctx);
    if (s.IsNull()) return false;
    // The caller owns this copy and may rewrite it in place, which the normalizing calls below do.
    // On null, out keeps what it had.
    out.assign(s.View());
    return true;
}

double NumberOf(const ExprNode* node, const EvalContext& ctx, bool checked) {
    std::u16string text;
    if (!TextOf(Operand(node, 0), ctx, text)) return NullNumber();
    if (checked && !shIsNumberText(text.c_str())) return 0;
    shNumberTextNormalize(text.data());
    return text16::ToDouble(text);
}

// long() and integer(): 0 for a non-number, null with a decimal point or an
// exponent, 0 outside the range.
double WholeNumberOf(const ExprNode* node, const EvalContext& ctx, long long low, long long high) {
    std::u16string text;
    if (!TextOf(Operand(node, 0), ctx, text)) return NullNumber();
    if (!shIsNumberText(text.c_str())) return 0;
    shNumberTextNormalize2(text.data());
    // The string does not notice a terminator written inside its buffer, so the length is taken
    // anew. Otherwise the search and ToLong would also see the characters behind it.
    text.resize(text16::Length(text.c_str()));
    // "12.5" and "1e3" end here as null, while a text that failed the number check above has
    // already given 0.
    if (text.find_first_of(u".eE") != std::u16string::npos) return NullNumber();
    long long v = text16::ToLong(text);
    // The comparison is made in 64 bits, before any narrowing: 40000 gives 0 for integer(), whose
    // high is 32767, and stays 40000 for long().
    if (v > high || v < low) return 0;
    return double(v);
}

// Parses text of a kind strictly, else with the lenient check.
int ParseText(const std::u16string& text, int kind, shDateTime* d, bool* lenient) {
    *lenient = false;
    // Zero means success in both calls. The lenient check runs only after the strict parse failed,
    // and *lenient tells the caller which of the two filled d.
    if (shParseDateTime(d, text.c_str(), kind) == 0) return 0;
    *lenient = true;
    return shCheckDateTime(d, text.c_str(), kind, 1);
}

shDateTime DateOfText(const ExprNode* node, const EvalContext& ctx, int kind) {
    shDateTime d = NullDateTime();
    std::u16string text;
    if (!TextOf(Operand(node, 0), ctx, text)) return d;
    bool lenient = false;
    // Parsing works on a second variable, so a failed attempt that wrote some fields cannot spoil
    // the null value returned.
    shDateTime parsed = d;
    if (ParseText(text, kind, &parsed, &lenient) != 0) return d;
    // A strictly parsed time loses its date part here and becomes a pure time. A value from the
    // lenient check is passed on as it came.
    if (kind == shDateKindTime && !lenient) shDateTimeSetDateNull(&parsed);
    return parsed;
}

shDateTime DateOfYMD(const ExprNode* node, const EvalContext& ctx) {
    double y = EvalExprDouble(Operand(node, 0), ctx);
    double m = EvalExprDouble(Operand(node, 1), ctx);
    double d = EvalExprDouble(Operand(node, 2), ctx);
    shDateTime r = NullDateTime();
    // Written as a negated range so that a NaN, which fails every comparison, also ends as null.
    // The limits keep the int conversions below in range. Day 31 passes for each month; whether
    // the month has it is left to shDateTimeFromYMD.
    if (!(y >= 1 && y <= 32000 && m >= 1 && m <= 12 && d >= 1 && d <= 31)) return r;
    if (shDateTimeFromYMD(&r, int(TruncCount(y)), int(TruncCount(m)), int(TruncCount(d))) != 0) return NullDateTime();
    // A null time part marks the value as a plain date, which StringOfDateTime looks at when it
    // chooses a fallback format.
    shDateTimeSetTimeNull(&r);
    return r;
}

// Joins the date part of the first operand with the time part of the second. A null in either one
// makes the whole result null, not just the part concerned.
shDateTime DateTimeOfDate(const ExprNode* node, const EvalContext& ctx) {
    shDateTime d;
    EvalExprDateTime(&d, Operand(node, 0), ctx);
    if (shDateIsNull(d)) return NullDateTime();
    if (const ExprNode* timeNode = Operand(node, 1)) {
        shDateTime t;
        EvalExprDateTime(&t, timeNode, ctx);
        if (shTimeIsNull(t)) return NullDateTime();
        d.hour = t.hour;
        d.minute = t.minute;
        d.second = t.second;
        d.fraction = t.fraction;
        return d;
    }
    // With no second operand the time becomes midnight, whatever time part the first one carried.
    d.hour = d.minute = d.second = 0;
    d.fraction = 0;
    return d;
}

// Kind 0 stands for a number, so the date kinds must differ from 0. Dates and times go through the
// same ParseText as date() and time(), lenient check included, so the tests accept what those
// functions convert. Null text answers false.
bool TextIs(const ExprNode* node, const EvalContext& ctx, int kind) {
    std::u16string text;
    if (!TextOf(Operand(node, 0), ctx, text)) return false;
    if (kind == 0) return shIsNumberText(text.c_str());
    shDateTime d{};
    bool lenient = false;
    return ParseText(text, kind, &d, &lenient) == 0;
}

}  // namespace

bool EvalConversionString(const ExprNode* node, const EvalContext& ctx, ExprString** out) {
    switch (node->opcode) {
    case opStringOfNumber: *out = StringOfNumber(node, ctx, false); return true;
    case opStringOfDecimal: *out = StringOfNumber(node, ctx, true); return true;
    case opStringOfDate: *out = StringOfDateTime(node, ctx, false); return true;
    case opStringOfTime: *out = StringOfDateTime(node, ctx, true); return true;
    case opStringOfString: *out = StringOfString(node, ctx); return true;
    case 166: *out = EvalExprString(Operand(node, 0), ctx); return true;  // bitmap
    default: return false;
    }
}

bool EvalConversionNumber(const ExprNode* node, const EvalContext& ctx, double* out) {
    switch (node->opcode) {
    case 142: *out = NumberOf(node, ctx, false); return true;                       // number
    case 164: *out = NumberOf(node, ctx, true); return true;                        // real
    case 163: *out = WholeNumberOf(node, ctx, -2147483648LL, 2147483647LL); return true;  // long
    case 165: *out = WholeNumberOf(node, ctx, -32768, 32767); return true;          // integer
    default: return false;
    }
}

bool EvalConversionDateTime(const ExprNode* node, const EvalContext& ctx, shDateTime* out) {
    switch (node->opcode) {
    case opDateOfString: *out = DateOfText(node, ctx, shDateKindDate); return true;
    case opDateTimeOfString: *out = DateOfText(node, ctx, shDateKindDateTime); return true;
    case opTimeOfString: *out = DateOfText(node, ctx, shDateKindTime); return true;
    case opDateOfDateTime:
        // The value is evaluated straight into out and the unwanted part is nulled afterwards, so
        // the order of the two calls matters.
        EvalExprDateTime(out, Operand(node, 0), ctx);
        shDateTimeSetTimeNull(out);
        return true;
    case opTimeOfDateTime:
        EvalExprDateTime(out, Operand(node, 0), ctx);
        shDateTimeSetDateNull(out);
        return true;
    case opDateOfYMD: *out = DateOfYMD(node, ctx); return true;
    case opDateTimeOfDate: *out = DateTimeOfDate(node, ctx); return true;
    default: return false;
    }
}

bool EvalConversionDecimal(const ExprNode* node, const EvalContext& ctx, shDecimal* out) {
    if (node->opcode != 284) return false;  // dec
    // The text is written as number() reads it: the locale's decimal
    // separator stands for ".".
    std::u16string text;
    // Set first, so that a null operand can return at once with a null result.
    shDecimalSetNull(out);
    if (!TextOf(Operand(node, 0), ctx, text)) return true;
    shNumberTextNormalize(text.data());
    // A failed conversion may have written to out, so it is set to null again.
    if (shDecimalFromTextN(out, text.data(), text.size()) != shDecimalOk) shDecimalSetNull(out);
    return true;
}

bool EvalConversionBool(const ExprNode* node, const EvalContext& ctx, int16_t* out) {
    switch (node->opcode) {
    case 149: *out = TextIs(node, ctx, 0); return true;               // isNumber
    case 154: *out = TextIs(node, ctx, shDateKindDate); return true;  // isDate
    case 150: *out = TextIs(node, ctx, shDateKindTime); return true;  // isTime
    case opIsNull: *out = IsNullNumber(EvalExprDouble(Operand(node, 0), ctx)); return true;
    case opIsNullString: {
        StrArg s(Operand(node, 0), ctx);
        *out = s.IsNull();
        return true;
    }
    // Both parts have to be null: a pure time has a null date part and a plain date a null time
    // part, yet neither is a null value.
    case opIsNullDate: {
        shDateTime d;
        EvalExprDateTime(&d, Operand(node, 0), ctx);
        *out = shDateIsNull(d) && shTimeIsNull(d);
        return true;
    }
    default:
        return false;
    }
}

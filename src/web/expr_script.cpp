// The frame of the client script translation: statements, temporaries and
// null guards, the leaves (literals, column and computed-field references,
// holders), the operators and the four typed walks. The function emitters
// are in expr_script_functions.cpp.
#include "web/expr_script.h"

#include <cstdio>

#include "expression/attr_expr.h"
#include "expression/expr_node.h"
#include "platform/shr/decimal.h"
#include "web/expr_script_walk.h"
#include "web/html_escape.h"

using Walker = ExprScriptTranslator::Walker;

namespace {

// Widens byte by byte, so it is right for ASCII text only, such as the snprintf results below. The
// step through unsigned char keeps a byte above 0x7F from being sign-extended.
std::u16string Ascii(const char* text) {
    std::u16string out;
    for (; *text != 0; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return out;
}

// The cast is unchecked, so the caller must already know from the opcode that the node is an
// operator. A null operand may be passed on, since the four typed walks answer it with Fail.
const ExprNode* Op(const ExprNode* node, int i) { return static_cast<const ExprOperator*>(node)->operand[i]; }

bool IsColumnRef(int op) {
    return op == opColumnNumber || op == opColumnString || op == opColumnDate || op == opColumnTime ||
           op == opColumnDateTime || op == opColumnDecimal;
}
bool IsComputedRef(int op) {
    return op == opComputedNumber || op == opComputedString || op == opComputedDate || op == opComputedTime ||
           op == opComputedDecimal;
}
// The first range test relies on the number, string, time and date comparisons lying between
// opLess and the sixth date comparison in the opcode order.
bool IsComparisonOp(int op) {
    return (op >= opLess && op < opDateCompareBase + 6) || (op >= opDecimalCompareBase && op < opDecimalCompareBase + 6) ||
           op == opStringColumnEqualsLiteral;
}
// Aggregates cannot run on the client in any walk: their values are the
// server's.
bool IsAggregateNode(int op) { return IsAggregateOpcode(op) || IsAggregateResultOpcode(op); }

// A name usable after a dot in script; other names are written as quoted
// member names.
bool IsPlainName(const char16_t* name) {
    // Null and empty names are refused, and a digit passes only after the first character: "a1"
    // can follow a dot, "1a" cannot. Letters outside ASCII also lead to the quoted form.
    if (name == nullptr || *name == 0) return false;
    for (const char16_t* p = name; *p != 0; ++p) {
        const char16_t c = *p;
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$';
        if (!letter && !(p != name && c >= u'0' && c <= u'9')) return false;
    }
    return true;
}

}  // namespace

std::u16string ScriptNumberText(double value) {
    char text[64];
    // Twenty significant digits are more than the 17 a double needs to be read back unchanged. The
    // value 0.1 comes out as 0.10000000000000000555, which the script reads as the same double.
    std::snprintf(text, sizeof text, "%.20g", value);
    return Ascii(text);
}

std::u16string ScriptIntText(long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    return Ascii(text);
}

// ---- Statements, temporaries, guards ------------------------------------------------

void Walker::Line(std::u16string_view text) {
    // Statements are collected here apart from the expression text in ScriptValue. A line added
    // while an operand is walked therefore runs before the statement that finally uses the
    // operand's text.
    statements.append(static_cast<size_t>(indentLevel) * 4, u' ');
    statements.append(text);
    statements.append(u"\r\n");
}

std::u16string Walker::NewTemp(const char16_t* prefix) {
    char digits[16];
    // One counter serves all prefixes and is written in hexadecimal: temp9 may be followed by
    // bool_tempA. Translate does not reset it, so names stay distinct over several statements
    // translated by the same object.
    std::snprintf(digits, sizeof digits, "%X", tempCounter++);
    return std::u16string(prefix) + Ascii(digits);
}

void Walker::Request(const char16_t* section) {
    // A section is pushed at each request, so the list can hold the same name several times.
    // Without a list the request is dropped.
    if (sections != nullptr) sections->push_back(section);
}

// A condition is a list of null tests joined by ||, and an empty one means that the value cannot
// be null. Two nullable operands give "temp0 == null || temp1 == null", so either one makes the
// whole expression null.
void Walker::AddCond(std::u16string* cond, std::u16string_view more) {
    if (more.empty()) return;
    if (!cond->empty()) cond->append(u" || ");
    cond->append(more);
}

// A text search is enough because one "true" among terms joined by || decides the whole condition.
// For the same reason no temporary's name may contain that word.
bool Walker::IsCertainNull(std::u16string_view cond) { return cond.find(u"true") != std::u16string_view::npos; }

bool Walker::IsSimpleValue(const ExprNode* node) {
    return node != nullptr && (IsColumnRef(node->opcode) || IsComputedRef(node->opcode) || node->opcode == 111);
}

// Turns a value with a null condition into one that can be used directly, and appends it to out.
// nullValue is the script text that stands for a null: "false" ends the null there, while "null"
// passes it on through out's condition.
void Walker::GuardNull(const char16_t* nullValue, bool simple, const ScriptValue& in, ScriptValue& out) {
    const std::u16string_view nv(nullValue);
    // A simple value needs no second temporary, as its own one already holds null when the value
    // is null. nullValue is not used on this path.
    if (simple) {
        out.text += in.text;
        AddCond(&out.cond, in.cond);
        return;
    }
    if (in.cond.empty()) {
        out.text += in.text;
        return;
    }
    // The value's text is dropped here, as it would never be reached. With "false" no condition
    // goes out, so the caller sees a plain boolean.
    if (IsCertainNull(in.cond)) {
        out.text += nv;
        if (nv == u"null") AddCond(&out.cond, u"true");
        return;
    }
    // For the text "(temp0 + 1)" with the condition "temp0 == null" and nullValue "null", this
    // writes "var temp1;" and an if/else that sets temp1 to null or to the sum. The caller gets
    // the text "temp1" with the condition "temp1 == null".
    const std::u16string name = NewTemp(nv == u"false" ? u"bool_temp" : u"temp");
    Line(u"var " + name + u";");
    Line(u"if (" + in.cond + u")");
    ++indentLevel;
    Line(name + u" = " + std::u16string(nv) + u";");
    --indentLevel;
    Line(u"else");
    ++indentLevel;
    Line(name + u" = " + in.text + u";");
    --indentLevel;
    out.text += name;
    if (nv == u"null") AddCond(&out.cond, name + u" == null");
}

// ---- Leaves ------------------------------------------------------------------------

void Walker::StringLiteral(const char16_t* text, ScriptValue& v) {
    // An empty literal counts as null, the same as a missing one, and the "true" condition makes
    // everything built on it null too.
    if (text == nullptr || *text == 0) {
        v.text += u"null";
        AddCond(&v.cond, u"true");
        return;
    }
    // Besides the quote and the line ends, backslashes and whatever could
    // end the page's script element are escaped; the string is the same.
    v.text += u'"';
    EscapeScriptString(&v.text, text);
    v.text += u'"';
}

// The cell is read once into a temporary, so the null test and the use see the same value. Column
// 3 with row offset 1 and the original value asked for gives "var temp0 =
// exprCtx.lx.rows[exprCtx.row+1][0].original[3];".
void Walker::ColumnRef(const ExprNode* node, ScriptValue& v) {
    const auto* ref = static_cast<const ExprColumnRef*>(node);
    const std::u16string name = NewTemp(u"temp");
    std::u16string line = u"var " + name + u" = exprCtx.lx.rows[exprCtx.row";
    if (ref->rowOffset > 0) line += u"+" + ScriptIntText(ref->rowOffset);
    line += u"]";
    line += ref->original ? u"[0].original[" : u"[";
    line += ScriptIntText(ref->column) + u"];";
    Line(line);
    v.text += name;
    AddCond(&v.cond, name + u" == null");
}

void Walker::ComputedRef(const ExprNode* node, ScriptValue& v) {
    const auto* ref = static_cast<const ExprNamedRef*>(node);
    if (ref->name == nullptr || ref->name[0] == 0) {
        v.text += u"null";
        AddCond(&v.cond, u"true");
        return;
    }
    const std::u16string name = NewTemp(u"temp");
    std::u16string member;
    // A field named total is reached as .total, one named "net sum" as ["net sum"]. The quoted
    // form has to be escaped, since the name then stands inside a script string.
    if (IsPlainName(ref->name)) {
        member = u"." + std::u16string(ref->name);
    } else {
        member = u"[\"";
        EscapeScriptString(&member, ref->name);
        member += u"\"]";
    }
    // Keeping the result in a temporary means compute runs once, although the name appears in both
    // the null test and the value.
    Line(u"var " + name + u" = exprCtx.lx.gobs" + member + u".compute(exprCtx);");
    v.text += name;
    AddCond(&v.cond, name + u" == null");
}

namespace {

std::u16string DateArgs(const shDateTime& d) {
    // The month is passed on just as shDateTime holds it, without a shift to the zero-based months
    // of JavaScript's own Date.
    return ScriptIntText(d.year) + u", " + ScriptIntText(d.month) + u", " + ScriptIntText(d.day);
}
std::u16string TimeArgs(const shDateTime& d) {
    return ScriptIntText(d.hour) + u", " + ScriptIntText(d.minute) + u", " + ScriptIntText(d.second) + u", " +
           ScriptIntText(d.fraction);
}

// A date-time value of the kind: 0 date, 1 time, 2 datetime.
std::u16string DateTimeConstruction(const shDateTime& d, int kind) {
    if (kind == 0) return u"(new LX_DateClass(" + DateArgs(d) + u"))";
    if (kind == 1) return u"(new LX_TimeClass(" + TimeArgs(d) + u"))";
    return u"(new LX_DatetimeClass(" + DateArgs(d) + u", " + TimeArgs(d) + u"))";
}

}  // namespace

void Walker::DateLiteral(const ExprNode* node, ScriptValue& v) {
    const shDateTime& d = static_cast<const ExprDateTimeLiteral*>(node)->value;
    const int kind = node->opcode == opDateLiteral ? 0 : node->opcode == opTimeLiteral ? 1 : 2;
    Request(u"DatetimeManagement");
    v.text += DateTimeConstruction(d, kind);
}

// ---- Walks -------------------------------------------------------------------------

void Walker::ByType(const ExprNode* node, ScriptValue& v) {
    // Serves parents whose operator does not fix the operand's type, such as opConcat. A type
    // without a walk becomes null instead of failing the translation.
    switch (ExprResultType(node)) {
    case exprString:
    case exprBitmap: String(node, v); break;
    case exprNumber:
    case exprDecimal: Number(node, v); break;
    case exprBoolean: Bool(node, v); break;
    case exprDate:
    case exprTime: Date(node, v); break;
    default:
        v.text += u"null";
        AddCond(&v.cond, u"true");
        break;
    }
}

// Like the other walks, this appends to v.text and adds null tests to v.cond, so operands written
// one after the other into the same v share one condition. Unlike String and Date, it fails on a
// node it does not know instead of writing null.
void Walker::Number(const ExprNode* node, ScriptValue& v) {
    if (failed) return;
    if (node == nullptr) return Fail();
    const int op = node->opcode;
    if (IsHolderOpcode(op)) {
        const auto* h = static_cast<const AttrExpr*>(node);
        if (op != opHolderNumber && op != opHolderLong && op != opHolderString && op != opHolderDecimal) return Fail();
        // A holder's tree takes precedence, and its constant is used only when there is no tree.
        if (h->tree != nullptr) {
            if (op == opHolderString) {
                v.text += u"LX_FloatParse(";
                // The string's null condition lands in v.cond, outside the call, so whoever guards
                // v tests for null before LX_FloatParse runs.
                String(h->tree, v);
                v.text += u")";
                return;
            }
            return Number(h->tree, v);
        }
        switch (op) {
        case opHolderNumber: v.text += ScriptNumberText(h->numberConstant); return;
        case opHolderLong: v.text += ScriptIntText(h->longConstant); return;
        case opHolderDecimal: v.text += ScriptNumberText(shDecimalToDouble(h->decimalConstant)); return;
        default:
            if (h->textConstant == nullptr) {
                v.text += u"null";
                AddCond(&v.cond, u"true");
                return;
            }
            v.text += u"LX_FloatParse(";
            StringLiteral(h->textConstant, v);
            v.text += u")";
            return;
        }
    }
    switch (op) {
    case opColumnNumber:
    case opColumnDecimal: return ColumnRef(node, v);
    case opComputedNumber:
    case opComputedDecimal: return ComputedRef(node, v);
    case opNumberLiteral: v.text += ScriptNumberText(static_cast<const ExprNumberLiteral*>(node)->value); return;
    case opDecimalLiteral:
        v.text += ScriptNumberText(shDecimalToDouble(static_cast<const ExprDecimalLiteral*>(node)->value));
        return;
    case opNegate:
    case opNegateDecimal:
        v.text += u"(-";
        Number(Op(node, 0), v);
        v.text += u")";
        return;
    case opMultiply: case opAdd: case opSubtract: case opDivide:
    case opMultiplyDecimal: case opAddDecimal: case opSubtractDecimal: case opDivideDecimal: {
        static const char16_t* const kOps[] = {u" * ", u" + ", u" - ", u" / "};
        // Both opcode groups must keep the order multiply, add, subtract, divide, with the decimal
        // group above the plain one. opSubtract and opSubtractDecimal then both give index 2. The
        // parentheses around the result keep the tree's grouping whatever the script's precedence.
        const int i = op >= opMultiplyDecimal ? op - opMultiplyDecimal : op - opMultiply;
        v.text += u"(";
        Number(Op(node, 0), v);
        v.text += kOps[i];
        Number(Op(node, 1), v);
        v.text += u")";
        return;
    }
    case opPower:
        v.text += u"Math.pow(";
        Number(Op(node, 0), v);
        v.text += u", ";
        Number(Op(node, 1), v);
        v.text += u")";
        return;
    case opIf:
    case opIfDecimal: return If(node, v);
    default: break;
    }
    // Aggregates are sorted out first, so NumberFunction is never asked about one.
    if (!IsAggregateNode(op) && NumberFunction(node, v)) return;
    // Aggregates, CASE, PAGEABS, host functions, retrieval arguments and
    // anything else without a script form.
    Fail();
}

void Walker::String(const ExprNode* node, ScriptValue& v) {
    if (failed) return;
    if (node == nullptr) return Fail();
    const int op = node->opcode;
    if (IsHolderOpcode(op)) {
        const auto* h = static_cast<const AttrExpr*>(node);
        // A holder of another type gives null here, where Number would fail the translation.
        if (op != opHolderString && op != opHolderFormat && op != opHolderBitmap && op != opHolderPointer) {
            v.text += u"null";
            AddCond(&v.cond, u"true");
            return;
        }
        if (h->tree != nullptr) return String(h->tree, v);
        // A bitmap holder without a text constant falls back to ownedText; if that is null as
        // well, StringLiteral writes null.
        StringLiteral(op == opHolderBitmap && h->textConstant == nullptr ? h->ownedText : h->textConstant, v);
        return;
    }
    switch (op) {
    case opColumnString: return ColumnRef(node, v);
    case opComputedString: return ComputedRef(node, v);
    case opStringLiteral: {
        const ExprString* s = static_cast<const ExprStringLiteral*>(node)->value;
        return StringLiteral(s != nullptr ? ExprStringText(s) : nullptr, v);
    }
    case opConcat:
        v.text += u"(";
        // Each operand goes through the walk of its own type, so a number or date can be joined
        // without a string conversion node. A null on either side makes the whole text null
        // through the shared condition.
        ByType(Op(node, 0), v);
        v.text += u" + ";
        ByType(Op(node, 1), v);
        v.text += u")";
        return;
    case opIfString:
    case opIfBitmap: return If(node, v);
    // DESCRIBE, LOOKUPDISPLAY, CASE, host functions and retrieval arguments
    // need the server.
    case 181: case opLookupDisplay: case opCaseString: case opHostString: case opArgumentString: return Fail();
    default: break;
    }
    if (IsAggregateNode(op)) return Fail();
    if (StringFunction(node, v)) return;
    // What StringFunction does not take becomes a certain null and the translation goes on; only
    // the cases above that need the server stop it.
    v.text += u"null";
    AddCond(&v.cond, u"true");
}

void Walker::Date(const ExprNode* node, ScriptValue& v) {
    if (failed) return;
    if (node == nullptr) return Fail();
    const int op = node->opcode;
    if (IsHolderOpcode(op)) {
        const auto* h = static_cast<const AttrExpr*>(node);
        if (op != opHolderDate && op != opHolderTime && op != opHolderDateTime) {
            v.text += u"null";
            AddCond(&v.cond, u"true");
            return;
        }
        if (h->tree != nullptr) return Date(h->tree, v);
        const shDateTime& d = h->dateConstant;
        const int kind = op == opHolderDate ? 0 : op == opHolderTime ? 1 : 2;
        // A pure time is judged by its time part, while a date or datetime is judged by its date
        // part. A datetime without a time is thus not null yet.
        if ((kind != 1 && shDateIsNull(d)) || (kind == 1 && shTimeIsNull(d))) {
            v.text += u"null";
            AddCond(&v.cond, u"true");
            return;
        }
        Request(u"DatetimeManagement");
        // A datetime whose time part is null is written as a plain date, so no null time fields
        // reach the script constructor.
        v.text += DateTimeConstruction(d, kind == 2 && shTimeIsNull(d) ? 0 : kind);
        return;
    }
    switch (op) {
    case opColumnDate:
    case opColumnTime:
    case opColumnDateTime: return ColumnRef(node, v);
    case opComputedDate:
    case opComputedTime: return ComputedRef(node, v);
    case opDateLiteral:
    case opTimeLiteral:
    case opDateTimeLiteral: return DateLiteral(node, v);
    case opIfDate:
    case opIfTime: return If(node, v);
    case opCaseDate: case opCaseTime: case opHostDate: case opHostTime: case opArgumentDate: case opArgumentTime:
        return Fail();
    default: break;
    }
    if (IsAggregateNode(op)) return Fail();
    if (DateFunction(node, v)) return;
    v.text += u"null";
    AddCond(&v.cond, u"true");
}

void Walker::Bool(const ExprNode* node, ScriptValue& v) {
    if (failed) return;
    if (node == nullptr) return Fail();
    const int op = node->opcode;
    if (IsHolderOpcode(op)) {
        const auto* h = static_cast<const AttrExpr*>(node);
        // Only a tree gives a boolean holder a value; any other holder is false.
        if (op == opHolderBoolean && h->tree != nullptr) return Bool(h->tree, v);
        v.text += u"false";
        return;
    }
    switch (op) {
    // Both operands come back from Bool without a null condition, so plain && and || suffice. The
    // statements an operand needs are written beforehand, so the second operand's temporaries are
    // filled even when the first decides the result.
    case opAnd:
    case opOr:
        v.text += u"(";
        Bool(Op(node, 0), v);
        v.text += op == opAnd ? u" && " : u" || ";
        Bool(Op(node, 1), v);
        v.text += u")";
        return;
    case opNot:
        // The operand is guarded before it is negated: a comparison with a null operand becomes
        // false, and NOT of it is therefore true.
        v.text += u"(!";
        Bool(Op(node, 0), v);
        v.text += u")";
        return;
    case opHostBoolean: return Fail();
    default: break;
    }
    if (IsAggregateNode(op)) return Fail();
    // Comparisons and tests are written apart and guarded: a null operand
    // makes them false, so a boolean never carries a null outward.
    ScriptValue own;
    if (IsComparisonOp(op))
        Comparison(node, own);
    else if (!BoolFunction(node, own))
        own.text = u"false";
    if (failed) return;
    GuardNull(u"false", false, own, v);
}

// Writes the bare comparison and leaves null operands in v.cond, which Bool then guards. Both
// tables follow the opcode order within each group of six: <, <=, !=, ==, >, >=.
void Walker::Comparison(const ExprNode* node, ScriptValue& v) {
    static const char16_t* const kOps[] = {u" < ", u" <= ", u" != ", u" == ", u" > ", u" >= "};
    static const char16_t* const kTests[] = {u" < 0)", u" <= 0)", u" != 0)", u" == 0)", u" > 0)", u" >= 0)"};
    const int op = node->opcode;
    if (op == opStringColumnEqualsLiteral) {
        // The report compares a column with a literal without regard to
        // trailing blanks.
        const ExprNode* literal = Op(node, 1);
        const ExprString* s = literal != nullptr ? static_cast<const ExprStringLiteral*>(literal)->value : nullptr;
        // An empty or missing literal makes the comparison certainly null, which Bool's guard
        // turns into false.
        if (s == nullptr || ExprStringText(s)[0] == 0) {
            v.text += u"null";
            AddCond(&v.cond, u"true");
            return;
        }
        Request(u"LX_RightTrim");
        v.text += u"(LX_RightTrim(";
        String(Op(node, 0), v);
        v.text += u") == LX_RightTrim(";
        StringLiteral(ExprStringText(s), v);
        v.text += u"))";
        return;
    }
    if (op >= opTimeCompareBase && op < opDateCompareBase + 6) {
        const bool time = op < opDateCompareBase;
        const char16_t* compare = time ? u"LX_TimeCompare" : u"LX_DatetimeCompare";
        Request(u"DatetimeManagement");
        Request(compare);
        v.text += u"(" + std::u16string(compare) + u"(";
        Date(Op(node, 0), v);
        v.text += u",";
        Date(Op(node, 1), v);
        v.text += u")";
        // The date group must begin a multiple of six after the time group for the remainder to
        // pick the right test. An opcode 8 past opTimeCompareBase gives 8 % 6 = 2, that is " !=
        // 0)". The table entry also closes the parenthesis opened first.
        v.text += kTests[(op - opTimeCompareBase) % 6];
        return;
    }
    const bool strings = op >= opStringCompareBase && op < opTimeCompareBase;
    // A plain number comparison uses its opcode as the index, so those six opcodes must be 0 to 5.
    // The other groups subtract their base: opStringCompareBase + 3 gives " == ".
    const int i = op >= opDecimalCompareBase ? op - opDecimalCompareBase : strings ? op - opStringCompareBase : op;
    v.text += u"(";
    if (strings) String(Op(node, 0), v); else Number(Op(node, 0), v);
    v.text += kOps[i];
    if (strings) String(Op(node, 1), v); else Number(Op(node, 1), v);
    v.text += u")";
}

// Becomes an if/else statement that fills one temporary, not a ?: expression, because an arm may
// need statements of its own.
void Walker::If(const ExprNode* node, ScriptValue& v) {
    const std::u16string name = NewTemp(u"cond_temp");
    ScriptValue test;
    // The test's own statements are written here, ahead of the if line. Its condition can be
    // ignored, since Bool leaves none.
    Bool(Op(node, 0), test);
    if (failed) return;
    Line(u"var " + name + u";");
    Line(u"if (" + test.text + u")");
    bool nullable = false;
    for (int branch = 1; branch <= 2 && !failed; ++branch) {
        if (branch == 2) Line(u"else");
        ++indentLevel;
        Line(u"{");
        // The arm is walked after its brace is opened, so its statements fall inside the block and
        // run only when that arm is chosen.
        const ExprNode* arm = Op(node, branch);
        ScriptValue value, guarded;
        // The IF's own opcode picks the walk for both arms, whatever their type, so the result has
        // one type.
        switch (node->opcode) {
        case opIfString:
        case opIfBitmap: String(arm, value); break;
        case opIfDate:
        case opIfTime: Date(arm, value); break;
        default: Number(arm, value); break;
        }
        if (!failed) {
            GuardNull(u"null", IsSimpleValue(arm), value, guarded);
            Line(name + u" = " + guarded.text + u";");
            // One nullable arm is enough to make the result nullable. Outward there is a single
            // test on the cond_temp name, as the arm's temporaries may be unset when the other arm
            // ran.
            nullable = nullable || !guarded.cond.empty();
        }
        // The brace and the indent are closed even after a failure, so indentLevel is balanced for
        // the next call.
        Line(u"}");
        --indentLevel;
    }
    v.text += name;
    if (nullable) AddCond(&v.cond, name + u" == null");
}

// ---- The translator -----------------------------------------------------------------

ExprScriptTranslator::ExprScriptTranslator(LXInstance* instance, bool javaScript40)
    : walker_(std::make_unique<Walker>()) {
    walker_->instance = instance;
    walker_->javaScript40 = javaScript40;
}

// Defined here, where Walker is a complete type, as unique_ptr needs to delete it.
ExprScriptTranslator::~ExprScriptTranslator() = default;

void ExprScriptTranslator::WriteSourceComment(std::u16string* out, const ExprNode* statement) {
    out->append(u"/* ");
    if (statement == nullptr || !IsHolderOpcode(statement->opcode)) {
        out->append(u"BAD EXPR SOURCE, SHOULD BE A STATEMENT!!!");
    } else if (const char16_t* text = static_cast<const AttrExpr*>(statement)->text) {
        // The source may hold what would close the comment or the script
        // element around it.
        for (const char16_t* p = text; *p != 0; ++p) {
            if (p[0] == u'*' && p[1] == u'/') {
                out->append(u"* ");
            } else if (p[0] == u'<' && p[1] == u'/') {
                out->append(u"<\\");
            } else if (*p == 0x2028 || *p == 0x2029) {
                out->push_back(u' ');
            } else {
                out->push_back(*p);
            }
        }
    }
    out->append(u" */\r\n");
}

// Returns null when the statement has no script form. Otherwise the pointer leads into the
// walker's own buffer, which the next call clears, so the caller must copy or use the text before
// that.
const std::u16string* ExprScriptTranslator::Translate(int kind, const ExprNode* statement, const char16_t* target,
                                                      ScriptSectionList* sections) {
    Walker& w = *walker_;
    w.statements.clear();
    w.sections = sections;
    std::u16string comment;
    WriteSourceComment(&comment, statement);
    // The indent is added by hand because the comment already ends with CR LF, which Line would
    // add again.
    w.statements.append(static_cast<size_t>(w.indentLevel) * 4, u' ');
    w.statements += comment;

    ScriptValue v;
    switch (kind) {
    case kScriptBoolean: w.Bool(statement, v); break;
    case kScriptString:
    case kScriptFormat: w.String(statement, v); break;
    case kScriptNumber: w.Number(statement, v); break;
    case kScriptInteger: {
        ScriptValue inner;
        w.Number(statement, inner);
        v.text = u"Math.trunc(" + inner.text + u")";
        // The condition must be carried over, because Math.trunc(null) is 0 in JavaScript and the
        // null would be lost.
        v.cond = inner.cond;
        break;
    }
    case kScriptDate: w.Date(statement, v); break;
    default: w.Fail(); break;
    }
    // The statements may be half written at this point, so nothing of them is handed out.
    if (w.failed) return nullptr;

    const std::u16string t = target != nullptr ? target : u"result";
    // A null is settled only here, at the assignment. The text "temp0" with the condition "temp0
    // == null" and no target gives an if that sets result to null and an else that sets it to
    // temp0.
    if (v.cond.empty()) {
        w.Line(t + u" = " + v.text + u";");
    } else if (Walker::IsCertainNull(v.cond)) {
        w.Line(t + u" = null;");
    } else {
        w.Line(u"if (" + v.cond + u")");
        ++w.indentLevel;
        w.Line(t + u" = null;");
        --w.indentLevel;
        w.Line(u"else");
        ++w.indentLevel;
        w.Line(t + u" = " + v.text + u";");
        --w.indentLevel;
    }
    return &w.statements;
}

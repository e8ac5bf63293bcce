// The client script of each built-in function of the expression language:
// one emitter per function, in the walk of the function's result type, with
// the library sections the script needs.
#include "expression/attr_expr.h"
#include "expression/expr_node.h"
#include "web/expr_script_walk.h"

using Walker = ExprScriptTranslator::Walker;

namespace {

// The cast is unchecked, so the node must be an operator node. An optional argument that was left
// out is a null pointer here, and callers test for it before they start a walk.
const ExprNode* Arg(const ExprNode* node, int i) { return static_cast<const ExprOperator*>(node)->operand[i]; }

// A call written as prefix, the arguments by their own walks joined by
// ", ", and ")".
struct Call {
    Walker& w;
    ScriptValue& v;
    // The arguments are appended to one v, so their null conditions gather in v.cond and a null in
    // one of them counts for the whole call. The count must cover only operands that are present,
    // since none is tested here.
    void Args(const ExprNode* node, int count) {
        for (int i = 0; i < count; ++i) {
            if (i > 0) v.text += u", ";
            w.ByType(Arg(node, i), v);
        }
    }
    // The prefix carries its own opening parenthesis and the default suffix closes it: with an
    // argument written as x, "Math.abs(" gives "Math.abs(x)". A caller with more to append passes
    // an empty suffix and closes the call itself.
    void operator()(const char16_t* prefix, const ExprNode* node, int count, const char16_t* suffix = u")") {
        v.text += prefix;
        Args(node, count);
        v.text += suffix;
    }
};

}  // namespace

// True means that the opcode belongs to this walk, not that it was translated: a function that
// cannot run sets failed and still returns true, so the caller has to look at failed too. On false
// nothing has been written to v.
bool Walker::NumberFunction(const ExprNode* node, ScriptValue& v) {
    Call call{*this, v};
    switch (node->opcode) {
    case opAbs:
    case opAbsDecimal: call(u"Math.abs(", node, 1); return true;
    case 275: call(u"Math.acos(", node, 1); return true;
    case 274: call(u"Math.asin(", node, 1); return true;
    case 273: call(u"Math.atan(", node, 1); return true;
    case 109: call(u"Math.cos(", node, 1); return true;
    case 120: call(u"Math.sin(", node, 1); return true;
    case 122: call(u"Math.tan(", node, 1); return true;
    case 110: call(u"Math.exp(", node, 1); return true;
    case 113: call(u"Math.log(", node, 1); return true;
    case 121: call(u"Math.sqrt(", node, 1); return true;
    case 108: call(u"Math.ceil(", node, 1); return true;
    case 112: call(u"Math.floor(", node, 1); return true;
    case 92:   // ASC
    case 298:  // ASCA
        if (!javaScript40) {
            Fail();
            return true;
        }
        String(Arg(node, 0), v);
        v.text += u".charCodeAt(0)";
        return true;
    case 270: v.text += u"exprCtx.row"; return true;
    case opGetRow: v.text += u"exprCtx.row + 1"; return true;
    case 190: v.text += u"exprCtx.lx.rowCount"; return true;
    case 208: v.text += u"exprCtx.lx.rowHeight"; return true;
    case 168: v.text += u"exprCtx.lx.currPage"; return true;
    case 169: v.text += u"exprCtx.lx.pageCount"; return true;
    case 243:
    case 244: v.text += u"1"; return true;
    case 124:  // DAY
        Request(u"DatetimeManagement");
        Date(Arg(node, 0), v);
        v.text += u".day";
        return true;
    case 128:  // MONTH
        Request(u"DatetimeManagement");
        // The script object counts months from 0, so January is read as 0 and gives 1. The
        // parentheses keep the sum whole when the result stands inside a larger expression, such
        // as a product.
        v.text += u"(";
        Date(Arg(node, 0), v);
        v.text += u".month + 1)";
        return true;
    case 131:  // YEAR
        Request(u"DatetimeManagement");
        // Years are held less 1900: a stored 124 gives 2024. DateFunction subtracts the same 1900
        // when it builds a date from three numbers.
        v.text += u"(";
        Date(Arg(node, 0), v);
        v.text += u".year + 1900)";
        return true;
    case 132:
    case 133:
    case 136:  // HOUR, MINUTE, SECOND
        Request(u"DatetimeManagement");
        Date(Arg(node, 0), v);
        v.text += node->opcode == 132 ? u".hour" : node->opcode == 133 ? u".min" : u".sec";
        return true;
    case 125:
        Request(u"DatetimeManagement");
        Request(u"LX_DayNumber");
        call(u"LX_DayNumber(", node, 1);
        return true;
    case 126:
        Request(u"DatetimeManagement");
        Request(u"LX_DaysAfter");
        call(u"LX_DaysAfter(", node, 2);
        return true;
    case 137:
        Request(u"DatetimeManagement");
        Request(u"LX_SecondsAfter");
        call(u"LX_SecondsAfter(", node, 2);
        return true;
    case 284: {  // DEC: the argument as a number
        const ExprNode* a = Arg(node, 0);
        if (ExprResultType(a) == exprString) {
            v.text += u"LX_FloatParse(";
            String(a, v);
            v.text += u")";
        } else {
            Number(a, v);
        }
        return true;
    }
    case 111: {  // FACT
        Request(u"LX_Fact");
        // The argument gets a value of its own instead of v, so its null condition does not reach
        // the result directly. The guard puts a script null in its place, and the result is tested
        // for null after the call.
        ScriptValue argument, guarded;
        Number(Arg(node, 0), argument);
        if (failed) return true;
        GuardNull(u"null", IsSimpleValue(Arg(node, 0)), argument, guarded);
        const std::u16string name = NewTemp(u"temp");
        // The call is a statement of its own so that its result is computed once and can be both
        // read and compared with null. It must follow GuardNull, which may write the temporary
        // this line reads.
        Line(u"var " + name + u" = LX_Fact(" + guarded.text + u");");
        v.text += name;
        AddCond(&v.cond, name + u" == null");
        return true;
    }
    case 163:
    case 165: call(u"LX_IntParse(", node, 1); return true;
    case 142:
    case 164: call(u"LX_FloatParse(", node, 1); return true;
    case 101:
    case 282:
    case 272: {  // POS, POSA, LASTPOS
        const bool last = node->opcode == 272;
        // indexOf and lastIndexOf count from 0 and give -1 for no match, so the added 1 turns a
        // match at the start into 1 and no match into 0.
        v.text += u"(";
        String(Arg(node, 0), v);
        v.text += last ? u".lastIndexOf(" : u".indexOf(";
        String(Arg(node, 1), v);
        // The optional start position counts from 1: a start of 3 is written as "3- 1", which is
        // index 2.
        if (Arg(node, 2) != nullptr) {
            v.text += u", ";
            Number(Arg(node, 2), v);
            v.text += u"- 1";
        }
        v.text += u") + 1)";
        return true;
    }
    case 97:
    case 277:  // LEN, LENA
        String(Arg(node, 0), v);
        v.text += u".length";
        return true;
    case 114:
        Request(u"LX_LogTen");
        call(u"LX_LogTen(", node, 1);
        return true;
    case opMod:
    case opModDecimal:
        v.text += u"(";
        Number(Arg(node, 0), v);
        v.text += u" % ";
        Number(Arg(node, 1), v);
        v.text += u")";
        return true;
    case 116: call(u"(Math.PI * ", node, 1); return true;
    case 117: call(u"Math.floor(Math.random() * ", node, 1); return true;
    case 118: call(u"LX_Round( ", node, 2); return true;
    case 119:
        Request(u"LX_Sign");
        call(u"LX_Sign(", node, 1);
        return true;
    case 123:
        Request(u"LX_Truncate");
        call(u"LX_Truncate(", node, 2);
        return true;
    case 269:  // RGB
        // The three numbers are packed as first + 256 * second + 65536 * third: 255, 128 and 0
        // give 255 + 32768 + 0 = 33023.
        v.text += u"(";
        Number(Arg(node, 0), v);
        v.text += u"+(256*";
        Number(Arg(node, 1), v);
        v.text += u")+(65536*";
        Number(Arg(node, 2), v);
        v.text += u"))";
        return true;
    case 158:  // PROFILEINT: the default; the profile is the server's
        // The fourth operand alone is walked. The first three are not looked at, so an argument
        // there that has no script cannot make the translation fail.
        Number(Arg(node, 3), v);
        return true;
    default: return false;
    }
}

namespace {

// STRING with a format: the formatter gets a real null for a null value, so
// the format's null section can apply.
void FormattedString(Walker& w, const char16_t* function, const ExprNode* node, ScriptValue& v) {
    ScriptValue format, value, guarded;
    w.String(Arg(node, 1), format);
    w.ByType(Arg(node, 0), value);
    if (w.failed) return;
    w.GuardNull(u"null", Walker::IsSimpleValue(Arg(node, 0)), value, guarded);
    v.text += std::u16string(function) + u"(" + format.text + u", " + guarded.text + u")";
    // The value's condition is not added: it would make the whole result null, and what the
    // formatter gives for a null would be lost. A null format does make the result null.
    Walker::AddCond(&v.cond, format.cond);
}

}  // namespace

bool Walker::StringFunction(const ExprNode* node, ScriptValue& v) {
    Call call{*this, v};
    switch (node->opcode) {
    case 93:
    case 297:  // CHAR, CHARA
        if (!javaScript40) {
            Fail();
            return true;
        }
        call(u"String.fromCharCode(", node, 1);
        return true;
    case 166: String(Arg(node, 0), v); return true;  // BITMAP
    case 147: v.text += u"exprCtx.currentText"; return true;
    case opDayName:
        Request(u"LX_DayName");
        call(u"LX_DayName(", node, 1);
        return true;
    case opFill:
    case opFillA:
        Request(u"LX_Fill");
        call(u"LX_Fill(", node, 2);
        return true;
    case opLeft:
    case opLeftA:
        // The script's substring stops at the end of the text, so "abc" with a count of 5 gives
        // "abc", and a negative count gives an empty text, without a test here. Both opcodes count
        // the UTF-16 units of the script string.
        String(Arg(node, 0), v);
        v.text += u".substring(0,";
        Number(Arg(node, 1), v);
        v.text += u")";
        return true;
    case 99:
        Request(u"LX_LeftTrim");
        call(u"LX_LeftTrim(", node, 1);
        return true;
    case 104:
        Request(u"LX_RightTrim");
        call(u"LX_RightTrim(", node, 1);
        return true;
    case 106: call(u"LX_Trim( ", node, 1); return true;
    case 98:
    case 107:
        String(Arg(node, 0), v);
        v.text += node->opcode == 98 ? u".toLowerCase()" : u".toUpperCase()";
        return true;
    case 188:
        Request(u"LX_WordCap");
        call(u"LX_WordCap(", node, 1);
        return true;
    case opMid:
    case opMidA:
        Request(u"LX_Mid");
        // An omitted length is a null operand that must not be walked, so the count of arguments
        // drops to two and LX_Mid is called without it.
        call(u"LX_Mid(", node, Arg(node, 2) != nullptr ? 3 : 2);
        return true;
    case opReplace:
    case opReplaceA:
        Request(u"LX_Replace");
        call(u"LX_Replace(", node, 4);
        return true;
    case opRight:
    case opRightA:
        Request(u"LX_Right");
        call(u"LX_Right(", node, 2);
        return true;
    case opSpace:
        Request(u"LX_Space");
        call(u"LX_Space(", node, 1);
        return true;
    case 157: String(Arg(node, 3), v); return true;  // PROFILESTRING: the default
    case opStringOfNumber:
    case opStringOfDecimal:
        // Without a format the number's own toString is used and no formatter section is
        // requested. The parentheses are required: 5.toString() is a syntax error in script,
        // (5).toString() is not.
        if (Arg(node, 1) == nullptr) {
            v.text += u"(";
            Number(Arg(node, 0), v);
            v.text += u").toString()";
            return true;
        }
        Request(u"LX_FormatNumber");
        FormattedString(*this, u"LX_FormatNumber", node, v);
        return true;
    case opStringOfDate:
    case opStringOfTime:
        Request(u"DatetimeManagement");
        if (Arg(node, 1) == nullptr) {
            Date(Arg(node, 0), v);
            v.text += u".toString()";
            return true;
        }
        Request(u"LX_FormatDate");
        FormattedString(*this, u"LX_FormatDate", node, v);
        return true;
    case opStringOfString:
        if (Arg(node, 1) == nullptr) {
            Fail();
            return true;
        }
        Request(u"LX_FormatString");
        FormattedString(*this, u"LX_FormatString", node, v);
        return true;
    default: return false;
    }
}

bool Walker::DateFunction(const ExprNode* node, ScriptValue& v) {
    Call call{*this, v};
    switch (node->opcode) {
    case opDateOfString:
        Request(u"DatetimeManagement");
        call(u"LX_DateParse(", node, 1);
        return true;
    case opDateOfDateTime:
        Request(u"DatetimeManagement");
        Request(u"LX_DatetimeToDate");
        call(u"LX_DatetimeToDate(", node, 1);
        return true;
    case opDateOfYMD:
        Request(u"DatetimeManagement");
        // The constructor takes the year less 1900 and the month from 0: 2024, 3, 15 is written as
        // (2024 - 1900, 3 - 1, 15), that is 124, 2, 15. YEAR and MONTH undo the same shifts.
        v.text += u"(new LX_DateClass(";
        Number(Arg(node, 0), v);
        v.text += u" - 1900, ";
        Number(Arg(node, 1), v);
        v.text += u" - 1, ";
        Number(Arg(node, 2), v);
        v.text += u"))";
        return true;
    case opDateTimeOfString:
        Request(u"DatetimeManagement");
        call(u"LX_DatetimeParse(", node, 1);
        return true;
    case opDateTimeOfDate:
        // A date and a time object, or the date alone (midnight).
        Request(u"DatetimeManagement");
        v.text += u"(new LX_DatetimeClass2(";
        Date(Arg(node, 0), v);
        v.text += u", ";
        if (Arg(node, 1) != nullptr)
            Date(Arg(node, 1), v);
        else
            v.text += u"null";
        v.text += u"))";
        return true;
    case opTimeOfString:
        Request(u"DatetimeManagement");
        call(u"LX_TimeParse(", node, 1);
        return true;
    case opTimeOfDateTime:
        Request(u"DatetimeManagement");
        Request(u"LX_DatetimeToTime");
        call(u"LX_DatetimeToTime(", node, 1);
        return true;
    case 130:
        Request(u"DatetimeManagement");
        v.text += u"LX_Today()";
        return true;
    case 134:
        Request(u"DatetimeManagement");
        v.text += u"LX_Now()";
        return true;
    case 129:
        Request(u"DatetimeManagement");
        Request(u"LX_RelativeDate");
        call(u"LX_RelativeDate(", node, 2);
        return true;
    case 135:
        Request(u"DatetimeManagement");
        Request(u"LX_RelativeTime");
        call(u"LX_RelativeTime(", node, 2);
        return true;
    default: return false;
    }
}

bool Walker::BoolFunction(const ExprNode* node, ScriptValue& v) {
    Call call{*this, v};
    const int op = node->opcode;
    switch (op) {
    case opBetween:
    case opBetweenDecimal:
    case opBetweenString:
        Request(u"LX_Between");
        call(u"LX_Between(", node, 3);
        return true;
    case opBetweenDate:
    case opBetweenTime: {
        const char16_t* compare = op == opBetweenTime ? u"LX_TimeCompare" : u"LX_DatetimeCompare";
        Request(u"DatetimeManagement");
        Request(u"LX_BetweenByFunc");
        Request(compare);
        // The empty suffix leaves the call open so that the comparer can follow as the last
        // argument: LX_BetweenByFunc(a, b, c, LX_TimeCompare).
        call(u"LX_BetweenByFunc(", node, 3, u"");
        v.text += u", " + std::u16string(compare) + u")";
        return true;
    }
    case opIn:
    case opInDecimal:
    case opInString:
    case opInDate:
    case opInTime: {
        // Dates and times are script objects, which == compares by identity and not by content, so
        // these two opcodes hand the library a comparer.
        const bool byFunc = op == opInDate || op == opInTime;
        if (byFunc) {
            Request(u"DatetimeManagement");
            Request(u"LX_InByFunc");
            Request(op == opInTime ? u"LX_TimeCompare" : u"LX_DatetimeCompare");
            v.text += u"LX_InByFunc(";
        } else {
            Request(u"LX_In");
            v.text += u"LX_In(";
        }
        ByType(Arg(node, 0), v);
        if (byFunc) v.text += op == opInTime ? u", LX_TimeCompare" : u", LX_DatetimeCompare";
        const ExprNode* list = Arg(node, 1);
        if (list == nullptr || list->opcode != opValueList) {
            Fail();
            return true;
        }
        auto* values = static_cast<ExprValueList*>(const_cast<ExprNode*>(list));
        // Each item becomes one more argument, so x in (1, 2, 3) is written as LX_In(x,1,2,3). The
        // loop stops once an item has failed.
        for (uint16_t i = 0; i < values->count && !failed; ++i) {
            // A null item takes part as null: it equals no value.
            ScriptValue item, guarded;
            ByType(ExprValueListItems(values)[i], item);
            ScriptValue dropped;
            // The item's null condition stays out of v.cond in both branches, so a null item does
            // not make the whole test null, whereas a null tested value does.
            if (IsSimpleValue(ExprValueListItems(values)[i])) {
                guarded.text = item.text;
            } else {
                GuardNull(u"null", false, item, dropped);
                guarded.text = dropped.text;
            }
            v.text += u"," + guarded.text;
        }
        v.text += u")";
        return true;
    }
    case opLike:
        if (!javaScript40) {
            Fail();
            return true;
        }
        // The pattern is converted when the page runs, so it may be computed as well as literal.
        // It is the second operand but is walked first, since the script tests the text against
        // the finished pattern.
        Request(u"LX_ConvertLike");
        v.text += u"LX_ConvertLike(";
        String(Arg(node, 1), v);
        if (Arg(node, 2) != nullptr) {
            v.text += u",";
            String(Arg(node, 2), v);
        }
        v.text += u").test(";
        String(Arg(node, 0), v);
        v.text += u")";
        return true;
    case 146:  // MATCH
        if (!javaScript40) {
            Fail();
            return true;
        }
        // Unlike in LIKE, the pattern goes to RegExp as it stands, with no conversion, so it is
        // read by the rules of script regular expressions.
        v.text += u"(new RegExp(";
        String(Arg(node, 1), v);
        v.text += u")).test(";
        String(Arg(node, 0), v);
        v.text += u")";
        return true;
    case 154:
        Request(u"DatetimeManagement");
        call(u"LX_IsDate(", node, 1);
        return true;
    case 150:
        Request(u"DatetimeManagement");
        call(u"LX_IsTime(", node, 1);
        return true;
    case 149: call(u"LX_IsNumber(", node, 1); return true;
    case opIsNull:
    case opIsNullString:
    case opIsNullDate: {
        // The argument's text is dropped and only its null condition is used: a certain null gives
        // true, no condition gives false, anything else is the condition itself. Nothing is added
        // to v.cond, so the answer itself cannot be null.
        ScriptValue argument;
        ByType(Arg(node, 0), argument);
        if (IsCertainNull(argument.cond))
            v.text += u"true";
        else if (argument.cond.empty())
            v.text += u"false";
        else
            v.text += u"(" + argument.cond + u")";
        return true;
    }
    case 245: v.text += u"(exprCtx.lx.rows[exprCtx.row][0].state != 4)"; return true;
    case 246: v.text += u"(exprCtx.lx.rows[exprCtx.row][0].state >= 2)"; return true;
    case 156:
    case 338: v.text += u"false"; return true;
    default: return false;
    }
}

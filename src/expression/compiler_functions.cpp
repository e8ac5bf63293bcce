// Built-in function calls: argument parsing and typed opcode choice,
// aggregates with their range and distinct clauses, PERCENT and
// CUMULATIVEPERCENT rewrites, and CASE.
#include <algorithm>
#include <vector>

#include "expression/compiler_internal.h"
#include "expression/expr_compiler.h"
#include "expression/expr_tree.h"
#include "expression/expr_walk.h"
#include "core/keyword.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Sorted by name; searched without regard to case.
const KeywordCode kFunctions[] = {
    {u"ABS", 138}, {u"ACOS", 275}, {u"ASC", 92}, {u"ASCA", 298}, {u"ASIN", 274}, {u"ATAN", 273},
    {u"AVG", 54}, {u"BITMAP", 166}, {u"CASE", 258}, {u"CEILING", 108}, {u"CHAR", 93},
    {u"CHARA", 297}, {u"COS", 109}, {u"COUNT", 55}, {u"CROSSTABAVG", 192},
    {u"CROSSTABAVGDEC", 314}, {u"CROSSTABCOUNT", 193}, {u"CROSSTABMAX", 198},
    {u"CROSSTABMAXDEC", 311}, {u"CROSSTABMIN", 194}, {u"CROSSTABMINDEC", 312},
    {u"CROSSTABSUM", 191}, {u"CROSSTABSUMDEC", 313}, {u"CUMAVG", 61}, {u"CUMCOUNT", 60},
    {u"CUMMAX", 63}, {u"CUMMIN", 67}, {u"CUMPCT", 62}, {u"CUMSUM", 59}, {u"CUMULATIVEAVG", 61},
    {u"CUMULATIVECOUNT", 60}, {u"CUMULATIVEMAX", 63}, {u"CUMULATIVEMIN", 67},
    {u"CUMULATIVEPERCENT", 62}, {u"CUMULATIVESUM", 59}, {u"CURRENTROW", 270}, {u"DATE", 160},
    {u"DATETIME", 161}, {u"DAY", 124}, {u"DAYNAME", 127}, {u"DAYNUMBER", 125},
    {u"DAYSAFTER", 126}, {u"DEC", 284}, {u"DESCRIBE", 181}, {u"EXP", 110}, {u"FACT", 111},
    {u"FILL", 95}, {u"FILLA", 278}, {u"FIRST", 71}, {u"GETROW", 148}, {u"GETTEXT", 147},
    {u"HOUR", 132}, {u"IF", 143}, {u"INT", 112}, {u"INTEGER", 165}, {u"ISDATE", 154},
    {u"ISEXPANDED", 338}, {u"ISNULL", 151}, {u"ISNUMBER", 149}, {u"ISROWMODIFIED", 245},
    {u"ISROWNEW", 246}, {u"ISSELECTED", 156}, {u"ISTIME", 150}, {u"LARGE", 209}, {u"LAST", 75},
    {u"LASTPOS", 272}, {u"LEFT", 96}, {u"LEFTA", 279}, {u"LEFTTRIM", 99}, {u"LEN", 97},
    {u"LENA", 277}, {u"LOG", 113}, {u"LOGTEN", 114}, {u"LONG", 163}, {u"LOOKUPDISPLAY", 189},
    {u"LOWER", 98}, {u"MATCH", 146}, {u"MAX", 83}, {u"MEDIAN", 217}, {u"MID", 100},
    {u"MIDA", 281}, {u"MIN", 87}, {u"MINUTE", 133}, {u"MOD", 115}, {u"MODE", 218},
    {u"MONTH", 128}, {u"NOW", 134}, {u"NUMBER", 142}, {u"PAGE", 168}, {u"PAGEABS", 276},
    {u"PAGEACROSS", 243}, {u"PAGECOUNT", 169}, {u"PAGECOUNTACROSS", 244}, {u"PERCENT", 52},
    {u"PI", 116}, {u"POS", 101}, {u"POSA", 282}, {u"PREVIOUS", 79}, {u"PROFILEINT", 158},
    {u"PROFILESTRING", 157}, {u"RAND", 117}, {u"REAL", 164}, {u"RELATIVEDATE", 129},
    {u"RELATIVETIME", 135}, {u"REPLACE", 102}, {u"REPLACEA", 283}, {u"RGB", 269},
    {u"RIGHT", 103}, {u"RIGHTA", 280}, {u"RIGHTTRIM", 104}, {u"ROUND", 118},
    {u"ROWCOUNT", 190}, {u"ROWHEIGHT", 208}, {u"SECOND", 136}, {u"SECONDSAFTER", 137},
    {u"SIGN", 119}, {u"SIN", 120}, {u"SMALL", 213}, {u"SPACE", 105}, {u"SQRT", 121},
    {u"STDEV", 171}, {u"STDEVP", 172}, {u"STRING", 139}, {u"SUM", 53}, {u"TAN", 122},
    {u"TIME", 162}, {u"TODAY", 130}, {u"TRIM", 106}, {u"TRUNCATE", 123}, {u"UPPER", 107},
    {u"VAR", 173}, {u"VARP", 174}, {u"WORDCAP", 188}, {u"YEAR", 131},
};
static_assert(std::size(kFunctions) == 134, "the function table has 134 entries");

// Maps a name to its code, which is also the value ParseArguments switches on and, for many
// functions, the opcode of the node. The result is negative when the name is not in the table.
// Aliases share a code: CUMSUM and CUMULATIVESUM both give 59, so later steps cannot tell them
// apart.
int LookupFunction(std::u16string_view name) {
    return FindKeywordCode(name, kFunctions, uint16_t(std::size(kFunctions)));
}

// Number and decimal are the only types that may be mixed. IF and CASE accept one in place of the
// other, while other type differences make them fail.
bool IsNumeric(ExprType t) { return t == exprNumber || t == exprDecimal; }

// For a comma that must be there: it is consumed, or error 22 is set. NextIsComma is the
// counterpart for optional arguments and sets no error.
bool Comma(ExprParser& p) {
    if (MatchKeyword(p, u",", true)) return true;
    SetParseError(p, 22);
    return false;
}

// A complete expression of any type (after a comma when asked).
ExprNode* AnyArgument(ExprParser& p, bool comma) {
    // An error set earlier stops the argument before its comma is consumed, so a chain of
    // arguments ends at the first failure.
    if (p.errorId || (comma && !Comma(p))) return nullptr;
    return ParseFullExpression(p);
}

// A complete expression of type number or decimal.
ExprNode* NumericArgument(ExprParser& p, bool comma) {
    if (p.errorId || (comma && !Comma(p))) return nullptr;
    ExprNode* node = ParseFullExpression(p);
    // Error 25 covers both an expression that could not be parsed and one of another type, such as
    // a string given to SUM.
    if (!node || !IsNumeric(ExprResultType(node))) {
        SetParseError(p, 25);
        return nullptr;
    }
    return node;
}

// Only looks at the next token. The parenthesis has to stay in place because ParseFunctionCall
// consumes it after the arguments.
bool NextIsClose(ExprParser& p) { return NextTokenType(p) == shTokClose; }
// Consumes the comma when it finds one, so the argument that follows must be parsed without asking
// for a comma again.
bool NextIsComma(ExprParser& p) {
    if (!MatchKeyword(p, u",", true)) return false;
    return true;
}

// "for all|page|graph|crosstab|object|group n": the range, or -4 on error.
int16_t ParseAggregateRange(ExprParser& p, bool* crosstab) {
    *crosstab = false;
    shToken* word = TakeToken(p, shTokWord);
    // Without a clause the range is the whole set, so sum(x) and sum(x for all) give the same
    // node. Since the first word here has to be "for", a distinct clause can only follow a written
    // range: sum(x for all distinct y) parses, sum(x distinct y) ends in error 8.
    if (!word) return exprRangeAll;
    bool isFor = text16::EqualNoCase(TokenText(word), u"for");
    DropToken(p, word);
    if (!isFor) {
        SetParseError(p, 8);
        return -4;
    }
    word = TakeToken(p, shTokWord);
    std::u16string_view w = TokenText(word);
    int16_t range = -4;
    if (text16::EqualNoCase(w, u"all")) {
        range = exprRangeAll;
    } else if (text16::EqualNoCase(w, u"page")) {
        range = exprRangePage;
    } else if (text16::EqualNoCase(w, u"graph") || text16::EqualNoCase(w, u"object")) {
        // Graph, object and crosstab give the same range. Only the crosstab flag keeps the last
        // one apart, and ParsePercent is the one caller that reads it.
        range = exprRangeObject;
    } else if (text16::EqualNoCase(w, u"crosstab")) {
        range = exprRangeObject;
        *crosstab = true;
    } else if (text16::EqualNoCase(w, u"group")) {
        shToken* number = TakeToken(p, shTokInteger);
        long n = SmallNumber(TokenText(number), 6);
        DropToken(p, number);
        // Groups are written from 1 and stored from 0. With groupCount 3, "group 1" gives range 0
        // and "group 3" gives 2, while "group 0" and "group 4" set error 3 and leave the range at
        // -4.
        if (n >= 1 && n <= p.names->groupCount)
            range = static_cast<int16_t>(n - 1);
        else
            SetParseError(p, 3);
    } else {
        SetParseError(p, 8);
    }
    // The word is dropped only now because w is a view of its text and is compared in the branches
    // above.
    DropToken(p, word);
    return range;
}

// The types a distinct key may have. Booleans, bitmaps and untyped results are refused.
bool IsKeyType(ExprType t) {
    return t == exprString || t == exprNumber || t == exprTime || t == exprDate || t == exprDecimal;
}

// "distinct [key, ...]": *ok false on failure; null without the clause.
ExprDistinctList* ParseDistinctList(ExprParser& p, bool* ok) {
    *ok = true;
    shToken* word = TakeToken(p, shTokWord);
    // No word after the range means no distinct clause. The result is null with *ok still true,
    // which is why callers have to test ok and not the pointer.
    if (!word) return nullptr;
    if (!text16::EqualNoCase(TokenText(word), u"distinct")) {
        // Another word at this place is a failure, not a missing clause. It goes back to the token
        // stream and no error number is set here; ParseFunctionCall adds error 14 when the null
        // reaches it.
        PushBackToken(p, word);
        *ok = false;
        return nullptr;
    }
    DropToken(p, word);
    std::vector<ExprDistinctKey> keys;
    // "distinct" directly before the closing parenthesis is valid and gives a list with count 0,
    // which differs from the null returned when there is no clause.
    if (!NextIsClose(p)) {
        do {
            ExprNode* key = ParseFullExpression(p);
            ExprType t = ExprResultType(key);
            if (!key || !IsKeyType(t)) {
                *ok = false;
                return nullptr;
            }
            // Tested before the push, so a list may hold exactly kExprMaxItems keys and the next
            // one fails.
            if (keys.size() >= kExprMaxItems) {
                *ok = false;
                return nullptr;
            }
            keys.push_back(ExprDistinctKey{key, t});
        } while (NextIsComma(p));
    }
    // Room for at least one key, as the list without keys is a zeroed block.
    size_t bytes = sizeof(ExprDistinctList) + std::max<size_t>(keys.size(), 1) * sizeof(ExprDistinctKey);
    auto* list = static_cast<ExprDistinctList*>(p.Alloc(bytes));
    if (!list) {
        *ok = false;
        return nullptr;
    }
    // The keys lie in the same block directly behind the header, so header and keys are one
    // allocation. Each key keeps the type found at parse time beside its expression.
    list->count = static_cast<uint16_t>(keys.size());
    std::copy(keys.begin(), keys.end(), ExprDistinctKeys(list));
    return list;
}

// Fills only the fields that all aggregates share. LARGE and SMALL add their ranking and count to
// the node afterwards.
ExprAggregate* NewAggregate(ExprParser& p, int opcode, ExprNode* argument, int16_t range,
                            ExprDistinctList* distinct) {
    auto* node = static_cast<ExprAggregate*>(p.NewNode(opcode));
    if (!node) return nullptr;
    node->argument = argument;
    node->range = range;
    node->distinct = distinct;
    return node;
}

// Keeps aggregates from being nested: sum(max(x)) stops with error 35. ParsePercent also relies on
// this check before it copies its argument, as CopyTracked does not record the distinct list of an
// aggregate.
bool NoAggregateIn(ExprParser& p, const ExprNode* node) {
    if (!ExprHasAggregate(node)) return true;
    SetParseError(p, 35);
    return false;
}

// A private copy of a subtree made inside the compile (tracked blocks).
ExprNode* CopyTracked(ExprParser& p, const ExprNode* node) {
    // The depth is measured before anything is copied, so a tree deeper than kExprMaxTreeDepth is
    // refused with error 8 and leaves no partial copy behind.
    if (ExprTreeDepth(const_cast<ExprNode*>(node), kExprMaxTreeDepth) > kExprMaxTreeDepth) {
        SetParseError(p, 8);
        return nullptr;
    }
    ExprNode* copy = CopyExprTree(p.pool, p.owner, node);
    if (!copy) {
        SetParseError(p, 8);
        return nullptr;
    }
    // Track every block of the copy so that a failed compile frees it.
    std::vector<ExprNode*> stack{copy};
    // Walks the copy with an explicit stack: each node is recorded once and its operands are
    // queued. The order of the visits does not matter, only that every block ends up in p.blocks.
    while (!stack.empty()) {
        ExprNode* n = stack.back();
        stack.pop_back();
        p.blocks.push_back(n);
        // These families hold a text in a block of its own, which must be recorded beside the
        // node. A new node family that owns a further block needs a case here, or that block would
        // be missing from the list that a failed compile frees.
        switch (ExprFamilyOf(n->opcode)) {
        case ExprFamily::StringLiteral:
            if (auto* s = static_cast<ExprStringLiteral*>(n)->value) p.blocks.push_back(s);
            break;
        case ExprFamily::NamedRef:
            if (auto* t = static_cast<ExprNamedRef*>(n)->name) p.blocks.push_back(t);
            break;
        case ExprFamily::CrosstabCell:
            if (auto* t = static_cast<ExprCrosstabCell*>(n)->name) p.blocks.push_back(t);
            break;
        default:
            break;
        }
        // Operand slots can be null, for example the optional third argument of MID, so empty ones
        // are skipped.
        ForEachOperandSlot(n, [&](ExprNode*& slot) {
            if (slot) stack.push_back(slot);
        });
    }
    return copy;
}

// Picks the decimal form of a numeric aggregate. A number argument keeps the opcode as it is; with
// a decimal argument opAvg becomes opAvgDecimal.
int SumOpcodeFor(int op, ExprType t) {
    if (t != exprDecimal) return op;
    switch (op) {
    case opSum: return opSumDecimal;
    case opAvg: return opAvgDecimal;
    case opCumulativeSum: return opCumulativeSumDecimal;
    case opVar: return opVarDecimal;
    case opVarp: return opVarpDecimal;
    case opMedian: return opMedianDecimal;
    case opMode: return opModeDecimal;
    default: return op;  // STDEV, STDEVP
    }
}

// Chooses by function and argument type for the aggregates that take any type. For MAX of a date,
// row 3 and column 2 give opMaxDate. Numbers and types without a column of their own, such as
// boolean, use the last column.
int AnyAggregateOpcodeFor(int op, ExprType t) {
    static const int16_t table[5][5] = {
        // string, time, date, decimal, other
        {opCountString, opCountTime, opCountDate, opCountDecimal, opCount},
        {opFirstString, opFirstTime, opFirstDate, opFirstDecimal, opFirst},
        {opLastString, opLastTime, opLastDate, opLastDecimal, opLast},
        {opMaxString, opMaxTime, opMaxDate, opMaxDecimal, opMax},
        {opMinString, opMinTime, opMinDate, opMinDecimal, opMin},
    };
    // The last row is the fallback, so the caller must pass one of the five opcodes; anything else
    // would be treated as MIN.
    int row = op == opCount ? 0 : op == opFirst ? 1 : op == opLast ? 2 : op == opMax ? 3 : 4;
    int column = t == exprString ? 0 : t == exprTime ? 1 : t == exprDate ? 2 : t == exprDecimal ? 3 : 4;
    return table[row][column];
}

// Parses the argument, then the range, then the distinct clause, in the order they are written.
// The opcode is chosen last since it depends on the argument type.
ExprNode* ParseAggregate(ExprParser& p, int op) {
    // This one flag decides both how the argument is checked and which opcode table applies. A new
    // numeric aggregate has to be added here, or it would accept any type and be mapped by
    // AnyAggregateOpcodeFor.
    bool numeric = op == opSum || op == opAvg || op == opCumulativeSum || op == opStdev ||
                   op == opStdevp || op == opVar || op == opVarp || op == opMedian || op == opMode;
    ExprNode* argument = numeric ? NumericArgument(p, false) : AnyArgument(p, false);
    if (!argument || !NoAggregateIn(p, argument)) return nullptr;
    bool crosstab = false;
    int16_t range = ParseAggregateRange(p, &crosstab);
    // Catches the -4 that marks a failed range. This works because the valid ranges are not below
    // exprRangeObject and group ranges start at 0; a new range constant must keep to that.
    if (range < exprRangeObject) return nullptr;
    bool ok = true;
    ExprDistinctList* distinct = ParseDistinctList(p, &ok);
    if (!ok) return nullptr;
    ExprType t = ExprResultType(argument);
    int opcode = numeric ? SumOpcodeFor(op, t) : AnyAggregateOpcodeFor(op, t);
    return NewAggregate(p, opcode, argument, range, distinct);
}

// Reads value, ranking and count, separated by commas, then the same range and distinct clauses as
// the other aggregates. The type of the value alone selects the opcode; ranking and count do not
// affect it.
ExprNode* ParseLargeSmall(ExprParser& p, int op) {
    ExprNode* value = AnyArgument(p, false);
    if (!value) return nullptr;
    ExprNode* ranking = AnyArgument(p, true);
    if (!ranking || !NoAggregateIn(p, ranking)) return nullptr;
    ExprNode* count = AnyArgument(p, true);
    if (!count) return nullptr;
    bool crosstab = false;
    int16_t range = ParseAggregateRange(p, &crosstab);
    if (range < exprRangeObject) return nullptr;
    bool ok = true;
    ExprDistinctList* distinct = ParseDistinctList(p, &ok);
    if (!ok) return nullptr;
    bool large = op == opLarge;
    int opcode = op;
    switch (ExprResultType(value)) {
    case exprString: opcode = large ? opLargeString : opSmallString; break;
    case exprTime: opcode = large ? opLargeTime : opSmallTime; break;
    case exprDate: opcode = large ? opLargeDate : opSmallDate; break;
    case exprDecimal: opcode = large ? opLargeDecimal : opSmallDecimal; break;
    // Numbers, and types without a variant of their own, keep the general LARGE or SMALL opcode.
    default: break;
    }
    ExprAggregate* node = NewAggregate(p, opcode, value, range, distinct);
    if (!node) return nullptr;
    node->ranking = ranking;
    node->count = count;
    return node;
}

// percent(x) is x / sum(x); cumulativepercent(x) is cumulativesum(x) / sum(x).
// The sum gets its own copy of x: registration frees an aggregate node that
// duplicates one already in its list, and a shared x would go with it.
ExprNode* ParsePercent(ExprParser& p, int op) {
    ExprNode* x = NumericArgument(p, false);
    // The check has to come before CopyTracked, which expects a subtree without aggregates.
    if (!x || !NoAggregateIn(p, x)) return nullptr;
    bool crosstab = false;
    int16_t range = ParseAggregateRange(p, &crosstab);
    if (range < exprRangeObject) return nullptr;
    if (op == opPercent) {
        // PERCENT refuses "for crosstab" with error 36 but takes "for graph" and "for object",
        // although all three have the same range value. CUMULATIVEPERCENT does not make this test.
        if (crosstab) {
            SetParseError(p, 36);
            return nullptr;
        }
        bool ok = true;
        ExprDistinctList* distinct = ParseDistinctList(p, &ok);
        if (!ok) return nullptr;
        // The original x becomes the dividend and the copy goes into the sum, so percent(a) is
        // built as a / sum(copy of a). The distinct clause applies to the sum only.
        ExprNode* copy = CopyTracked(p, x);
        ExprAggregate* sum = copy ? NewAggregate(p, opSum, copy, range, distinct) : nullptr;
        return sum ? p.NewOperator(opDivide, x, sum) : nullptr;
    }
    // Both halves are aggregates here: the cumulative sum takes the original x and the plain sum
    // takes the copy, over the same range. No distinct clause is read, so one that is written
    // stays in the text and fails at the closing parenthesis.
    ExprNode* copy = CopyTracked(p, x);
    ExprAggregate* cumulative = copy ? NewAggregate(p, opCumulativeSum, x, range, nullptr) : nullptr;
    ExprAggregate* sum = cumulative ? NewAggregate(p, opSum, copy, range, nullptr) : nullptr;
    return sum ? p.NewOperator(opDivide, cumulative, sum) : nullptr;
}

// crosstabxxx(n) or crosstabxxx(n, m, 'name').
ExprNode* ParseCrosstab(ExprParser& p, int op) {
    // Reads an integer and accepts 0 to 32767, the part of int16_t that is not negative, so that
    // the casts below cannot change the value.
    auto number = [&](long* out) {
        shToken* t = TakeToken(p, shTokInteger);
        long n = SmallNumber(TokenText(t), 5);
        DropToken(p, t);
        *out = n;
        return n >= 0 && n <= 32767;
    };
    long n = 0, m = 0;
    if (!number(&n)) return nullptr;
    // Without a comma this is the short form with one number. Once a second number is given the
    // name is required: crosstabsum(1, 2) stops at the missing comma with error 22.
    if (!MatchKeyword(p, u",", true)) {
        auto* node = static_cast<ExprCrosstabValue*>(p.NewNode(op));
        if (node) node->value = static_cast<int16_t>(n);
        return node;
    }
    if (!number(&m) || !Comma(p)) return nullptr;
    shToken* name = TakeToken(p, shTokString);
    if (!name) return nullptr;
    int cell;
    // The cell opcodes of the decimal functions are listed one by one. The other functions reach
    // theirs by a fixed offset, so the two opcode groups must stay in the same order.
    switch (op) {
    case opCrosstabMaxDec: cell = opCrosstabCellMaxDec; break;
    case opCrosstabMinDec: cell = opCrosstabCellMinDec; break;
    case opCrosstabSumDec: cell = opCrosstabCellSumDec; break;
    case opCrosstabAvgDec: cell = opCrosstabCellAvgDec; break;
    default: cell = op + opCrosstabCellOffset; break;
    }
    auto* node = static_cast<ExprCrosstabCell*>(p.NewNode(cell));
    if (node) {
        node->column = static_cast<int16_t>(n);
        node->row = static_cast<int16_t>(m);
        // The node needs its own copy of the name, made while the token still holds the text. A
        // failed copy makes the whole call fail in the return below.
        node->name = p.Dup(TokenText(name));
    }
    DropToken(p, name);
    return node && node->name ? node : nullptr;
}

// One WHEN item: expression, "is" op expression, or expression "to" expression.
ExprNode* ParseWhenItem(ExprParser& p) {
    if (MatchKeyword(p, u"is", false)) {
        shToken* op = TakeToken(p, shTokPunct);
        std::u16string_view o = TokenText(op);
        // The comparison node holds only the right-hand value. The subject is stored once in the
        // ExprCase node, so "is > 5" becomes opWhenGreater with the single operand 5.
        int opcode = o == u"=" ? opWhenEqual : o == u">=" ? opWhenGreaterEqual : o == u">" ? opWhenGreater
                   : o == u"<=" ? opWhenLessEqual : o == u"<" ? opWhenLess : o == u"<>" ? opWhenNotEqual : -1;
        DropToken(p, op);
        if (opcode < 0) {
            SetParseError(p, 8);
            return nullptr;
        }
        ExprNode* value = ParseFullExpression(p);
        return value ? p.NewOperator(opcode, value) : nullptr;
    }
    ExprNode* low = ParseFullExpression(p);
    if (!low) return nullptr;
    // Without "to" the expression itself is the item, with no node around it.
    if (!MatchKeyword(p, u"to", false)) return low;
    ExprNode* high = ParseFullExpression(p);
    if (!high) return nullptr;
    // Both ends must have exactly the same type. Unlike the results of CASE, a number and a
    // decimal are not accepted together here.
    if (ExprResultType(high) != ExprResultType(low)) {
        SetParseError(p, 8);
        return nullptr;
    }
    return p.NewOperator(opWhenRange, low, high);
}

// The values of a WHEN: items separated by commas, all of one type.
ExprNode* ParseInList(ExprParser& p) {
    std::vector<ExprNode*> items;
    ExprType type = exprUntyped;
    do {
        ExprNode* item = ParseWhenItem(p);
        if (!item) return nullptr;
        ExprType t = ExprResultType(item);
        // The first item sets the type of the list and the others must match it exactly, so a
        // number and a decimal in one WHEN give error 8. ParseCase then compares this single type
        // with the subject.
        if (items.empty())
            type = t;
        else if (t != type) {
            SetParseError(p, 8);
            return nullptr;
        }
        if (items.size() >= kExprMaxItems) {
            SetParseError(p, 8);
            return nullptr;
        }
        items.push_back(item);
    } while (NextIsComma(p));
    // A list node is made even for one item, so the WHEN side of a pair always has the same shape.
    // The items are stored behind the node, which is why their number is passed to NewNode.
    auto* list = static_cast<ExprValueList*>(p.NewNode(opValueList, items.size()));
    if (!list) return nullptr;
    list->count = static_cast<uint16_t>(items.size());
    list->type = type;
    std::copy(items.begin(), items.end(), ExprValueListItems(list));
    return list;
}

// Builds one node from the subject, the WHEN/THEN pairs and the optional ELSE. For case(n when 1,
// 2 then 'a' when is > 5 then 'b' else 'c') there are two pairs, the first with a list of two
// values, and the string results select opCaseString.
ExprNode* ParseCase(ExprParser& p) {
    ExprNode* subject = ParseFullExpression(p);
    if (!subject) return nullptr;
    ExprType subjectType = ExprResultType(subject);
    if (!MatchKeyword(p, u"when", false)) return nullptr;
    std::vector<ExprCasePair> pairs;
    ExprType resultType = exprUntyped;
    bool mixed = false;
    // Keeps the result types compatible across all THEN values and the ELSE. The first result sets
    // the type; a later one must equal it or be the other numeric type, which sets mixed. Number
    // then string fails.
    auto acceptResult = [&](ExprNode* result) {
        ExprType t = ExprResultType(result);
        if (pairs.empty() && resultType == exprUntyped) {
            resultType = t;
            return true;
        }
        if (t == resultType) return true;
        if (IsNumeric(t) && IsNumeric(resultType)) {
            mixed = true;
            return true;
        }
        return false;
    };
    for (;;) {
        ExprNode* when = ParseInList(p);
        if (!when) return nullptr;
        ExprType wt = ExprResultType(when);
        // The type is tested first, so "then" is consumed only when the values fit the subject.
        // Number and decimal count as fitting.
        bool fits = (wt == subjectType || (IsNumeric(wt) && IsNumeric(subjectType))) &&
                    MatchKeyword(p, u"then", false);
        if (!fits) {
            if (pairs.empty()) return nullptr;
            break;  // the text left over fails the closing parenthesis
        }
        ExprNode* result = ParseFullExpression(p);
        if (!result || !acceptResult(result)) return nullptr;
        if (pairs.size() >= kExprMaxItems) {
            SetParseError(p, 8);
            return nullptr;
        }
        pairs.push_back(ExprCasePair{when, result});
        if (!MatchKeyword(p, u"when", false)) break;
    }
    // ELSE is optional; without it elseValue stays null in the node.
    ExprNode* elseValue = nullptr;
    if (MatchKeyword(p, u"else", false)) {
        elseValue = ParseFullExpression(p);
        if (!elseValue || !acceptResult(elseValue)) return nullptr;
    }
    int opcode;
    switch (resultType) {
    case exprString: opcode = opCaseString; break;
    case exprNumber: opcode = opCase; break;
    case exprTime: opcode = opCaseTime; break;
    case exprDate: opcode = opCaseDate; break;
    // The decimal opcode is used only if every result is decimal. Decimal then number sets mixed
    // and gives opCase; number then decimal gives opCase too, through the case for exprNumber.
    case exprDecimal: opcode = mixed ? opCase : opCaseDecimal; break;
    // Results of a type without a CASE opcode, such as boolean or bitmap, make the call fail.
    default: return nullptr;
    }
    auto* node = static_cast<ExprCase*>(p.NewNode(opcode, pairs.size()));
    if (!node) return nullptr;
    node->subject = subject;
    node->elseValue = elseValue;
    node->pairCount = static_cast<uint16_t>(pairs.size());
    // The subject's own type is kept because the type of a WHEN list may be the other numeric one.
    node->subjectType = subjectType;
    std::copy(pairs.begin(), pairs.end(), ExprCasePairs(node));
    return node;
}

// Operands left out are passed as null, which is how an optional argument that was not written
// appears in the node.
ExprOperator* Op(ExprParser& p, int opcode, ExprNode* a, ExprNode* b = nullptr, ExprNode* c = nullptr,
                 ExprNode* d = nullptr) {
    return p.NewOperator(opcode, a, b, c, d);
}

// Two arguments of the given types.
ExprNode* TypedPair(ExprParser& p, int op, ExprType first, ExprType second) {
    // The second argument is parsed only after the first succeeded. The other fixed argument lists
    // below chain their steps in the same way.
    ExprNode* a = ParseTypedArgument(p, first, false);
    ExprNode* b = a ? ParseTypedArgument(p, second, true) : nullptr;
    return b ? Op(p, op, a, b) : nullptr;
}

// The arguments of one function after "(" and the node they make; null on
// failure (the caller adds error 14).
ExprNode* ParseArguments(ExprParser& p, int op) {
    // The case values are the codes from kFunctions. A new function needs both a table entry and a
    // case here; with the entry alone it falls through to the null at the end and every call of it
    // gets error 14.
    switch (op) {
    // One string.
    case 92: case 97: case 98: case 99: case 104: case 106: case 107: case 142: case 149:
    case 150: case 154: case 163: case 164: case 165: case 166: case 181: case 188: case 277:
    case 284: case 298: {
        ExprNode* a = ParseTypedArgument(p, exprString, false);
        return a ? Op(p, op, a) : nullptr;
    }
    // One number or decimal.
    case 93: case 105: case 108: case 109: case 110: case 111: case 112: case 113: case 114:
    case 116: case 117: case 119: case 120: case 121: case 122: case 138: case 273: case 274:
    case 275: case 297: {
        ExprNode* a = NumericArgument(p, false);
        if (!a) return nullptr;
        // ABS is the only function in this group whose opcode depends on whether the argument is a
        // decimal.
        int opcode = op == opAbs && ExprResultType(a) == exprDecimal ? opAbsDecimal : op;
        return Op(p, opcode, a);
    }
    case 95: case 278: {  // FILL: string, numeric
        ExprNode* a = ParseTypedArgument(p, exprString, false);
        ExprNode* b = a ? NumericArgument(p, true) : nullptr;
        return b ? Op(p, op, a, b) : nullptr;
    }
    case 96: case 103: case 279: case 280:  // LEFT: string, number
        return TypedPair(p, op, exprString, exprNumber);
    case 100: case 281: {  // MID: string, number, optional number
        ExprNode* a = ParseTypedArgument(p, exprString, false);
        ExprNode* b = a ? ParseTypedArgument(p, exprNumber, true) : nullptr;
        if (!b) return nullptr;
        ExprNode* c = nullptr;
        // NextIsComma has already consumed the comma, hence false for the argument. A comma
        // without a valid number after it is a failure, while no comma leaves c null.
        if (NextIsComma(p) && !(c = ParseTypedArgument(p, exprNumber, false))) return nullptr;
        return Op(p, op, a, b, c);
    }
    case 101: case 272: case 282: {  // POS: string, string, optional number
        ExprNode* a = ParseTypedArgument(p, exprString, false);
        ExprNode* b = a ? ParseTypedArgument(p, exprString, true) : nullptr;
        if (!b) return nullptr;
        ExprNode* c = nullptr;
        if (NextIsComma(p) && !(c = ParseTypedArgument(p, exprNumber, false))) return nullptr;
        return Op(p, op, a, b, c);
    }
    case 102: case 283: {  // REPLACE: string, number, number, string
        ExprNode* a = ParseTypedArgument(p, exprString, false);
        ExprNode* b = a ? ParseTypedArgument(p, exprNumber, true) : nullptr;
        ExprNode* c = b ? ParseTypedArgument(p, exprNumber, true) : nullptr;
        ExprNode* d = c ? ParseTypedArgument(p, exprString, true) : nullptr;
        return d ? Op(p, op, a, b, c, d) : nullptr;
    }
    case 115: case 118: case 123: {  // MOD, ROUND, TRUNCATE
        ExprNode* a = NumericArgument(p, false);
        ExprNode* b = a ? NumericArgument(p, true) : nullptr;
        if (!b) return nullptr;
        // Only MOD has a decimal opcode, and only for two decimals. A number on either side keeps
        // opMod; ROUND and TRUNCATE keep their opcode for all numeric types.
        bool decimals = ExprResultType(a) == exprDecimal && ExprResultType(b) == exprDecimal;
        return Op(p, op == opMod && decimals ? opModDecimal : op, a, b);
    }
    case 124: case 125: case 127: case 128: case 131: {  // DAY ... YEAR: date
        ExprNode* a = ParseTypedArgument(p, exprDate, false);
        return a ? Op(p, op, a) : nullptr;
    }
    case 126:  // DAYSAFTER
        return TypedPair(p, op, exprDate, exprDate);
    case 129: {  // RELATIVEDATE
        ExprNode* a = ParseTypedArgument(p, exprDate, false);
        ExprNode* b = a ? NumericArgument(p, true) : nullptr;
        return b ? Op(p, op, a, b) : nullptr;
    }
    case 132: case 133: case 136: {  // HOUR, MINUTE, SECOND: time or date
        ExprNode* a = ParseFullExpression(p);
        ExprType t = ExprResultType(a);
        // Date values are accepted because exprDate also stands for a date with a time, as the
        // DATETIME case shows.
        if (!a || (t != exprTime && t != exprDate)) {
            SetParseError(p, 27);
            return nullptr;
        }
        return Op(p, op, a);
    }
    case 135: {  // RELATIVETIME
        ExprNode* a = ParseTypedArgument(p, exprTime, false);
        ExprNode* b = a ? NumericArgument(p, true) : nullptr;
        return b ? Op(p, op, a, b) : nullptr;
    }
    case 137:  // SECONDSAFTER
        return TypedPair(p, op, exprTime, exprTime);
    case 146:  // MATCH
        return TypedPair(p, op, exprString, exprString);
    case 139: {  // STRING: any, optional format
        ExprNode* a = AnyArgument(p, false);
        if (!a) return nullptr;
        ExprNode* b = nullptr;
        // The format is optional and must be a string. The opcode depends only on the value, so a
        // format leaves the choice unchanged.
        if (NextIsComma(p) && !(b = ParseTypedArgument(p, exprString, false))) return nullptr;
        int opcode;
        switch (ExprResultType(a)) {
        case exprString: opcode = opStringOfString; break;
        case exprTime: opcode = opStringOfTime; break;
        case exprDate: opcode = opStringOfDate; break;
        case exprDecimal: opcode = opStringOfDecimal; break;
        default: opcode = opStringOfNumber; break;
        }
        return Op(p, opcode, a, b);
    }
    case 143: {  // IF
        ExprNode* test = ParseTypedArgument(p, exprBoolean, false);
        ExprNode* a = test ? AnyArgument(p, true) : nullptr;
        ExprNode* b = a ? AnyArgument(p, true) : nullptr;
        if (!b) return nullptr;
        ExprType ta = ExprResultType(a), tb = ExprResultType(b);
        // The two branches must have one type or both be numeric; otherwise error 12 is set.
        // Because of this the switch below can look at ta alone for all types but the numeric
        // ones.
        if (ta != tb && !(IsNumeric(ta) && IsNumeric(tb))) {
            SetParseError(p, 12);
            return nullptr;
        }
        int opcode;
        switch (ta) {
        case exprString: opcode = opIfString; break;
        case exprBitmap: opcode = opIfBitmap; break;
        case exprTime: opcode = opIfTime; break;
        case exprDate: opcode = opIfDate; break;
        // Two decimals give opIfDecimal. A mix such as if(test, 1, dec) gives opIf, as do two
        // numbers and the types without an opcode of their own.
        default: opcode = ta == exprDecimal && tb == exprDecimal ? opIfDecimal : opIf; break;
        }
        return Op(p, opcode, test, a, b);
    }
    case 151: {  // ISNULL
        ExprNode* a = AnyArgument(p, false);
        if (!a) return nullptr;
        ExprType t = ExprResultType(a);
        // Times and dates share one opcode; numbers and the remaining types use the general one.
        int opcode = t == exprString ? opIsNullString : (t == exprTime || t == exprDate) ? opIsNullDate : opIsNull;
        return Op(p, opcode, a);
    }
    case 156: case 245: case 246: {  // ISSELECTED, ISROWMODIFIED, ISROWNEW: optional number
        ExprNode* a = nullptr;
        // An empty argument list is valid and leaves the operand null. The check for the
        // parenthesis comes first because parsing an argument there would fail.
        if (!NextIsClose(p) && !(a = ParseTypedArgument(p, exprNumber, false))) return nullptr;
        return Op(p, op, a);
    }
    case 157: case 158: {  // PROFILESTRING, PROFILEINT
        ExprNode* a = ParseTypedArgument(p, exprString, false);
        ExprNode* b = a ? ParseTypedArgument(p, exprString, true) : nullptr;
        ExprNode* c = b ? ParseTypedArgument(p, exprString, true) : nullptr;
        // The fourth argument, the last one, must match the function: a string for PROFILESTRING,
        // a number for PROFILEINT.
        ExprNode* d = c ? ParseTypedArgument(p, op == 157 ? exprString : exprNumber, true) : nullptr;
        return d ? Op(p, op, a, b, c, d) : nullptr;
    }
    case 160: {  // DATE
        ExprNode* a = AnyArgument(p, false);
        if (!a) return nullptr;
        switch (ExprResultType(a)) {
        case exprString: return Op(p, opDateOfString, a);
        case exprDate: return Op(p, opDateOfDateTime, a);
        // A number first means year, month and day, so date(2020, 1, 31) becomes opDateOfYMD with
        // those three operands. The year is already parsed at this point, and the other two are
        // required.
        case exprNumber: {
            ExprNode* m = ParseTypedArgument(p, exprNumber, true);
            ExprNode* d = m ? ParseTypedArgument(p, exprNumber, true) : nullptr;
            return d ? Op(p, opDateOfYMD, a, m, d) : nullptr;
        }
        default: return nullptr;
        }
    }
    case 161: {  // DATETIME
        ExprNode* a = AnyArgument(p, false);
        if (!a) return nullptr;
        switch (ExprResultType(a)) {
        case exprString: return Op(p, opDateTimeOfString, a);
        case exprDate: {
            ExprNode* b = nullptr;
            // The time part is optional. It is allowed only after a date value; after a string the
            // call has to end.
            if (NextIsComma(p) && !(b = ParseTypedArgument(p, exprTime, false))) return nullptr;
            return Op(p, opDateTimeOfDate, a, b);
        }
        default: return nullptr;
        }
    }
    case 162: {  // TIME
        ExprNode* a = AnyArgument(p, false);
        if (!a) return nullptr;
        switch (ExprResultType(a)) {
        case exprString: return Op(p, opTimeOfString, a);
        case exprDate: return Op(p, opTimeOfDateTime, a);
        default: return nullptr;
        }
    }
    case 189: {  // LOOKUPDISPLAY: a column reference only
        ExprNode* column = ParseColumnReference(p);
        return column ? Op(p, op, column) : nullptr;
    }
    // These take no arguments. Nothing is read here, so any text between the parentheses is met by
    // the closing check in ParseFunctionCall and gives error 13.
    case 130: case 134: case 147: case 168: case 169: case 190: case 208: case 243: case 244:
    case 270: case 276:
        return p.NewNode(op);
    case 148:  // GETROW
        return p.NewNode(op);
    case 269: {  // RGB
        ExprNode* a = NumericArgument(p, false);
        ExprNode* b = a ? NumericArgument(p, true) : nullptr;
        ExprNode* c = b ? NumericArgument(p, true) : nullptr;
        return c ? Op(p, op, a, b, c) : nullptr;
    }
    case 338:  // ISEXPANDED
        return TypedPair(p, op, exprNumber, exprNumber);
    case 191: case 192: case 193: case 194: case 198: case 311: case 312: case 313: case 314:
        return ParseCrosstab(p, op);
    // The names stay in the table so that they are recognised and rejected with error 14, instead
    // of being handed back as words that are not functions.
    case 60: case 61: case 63: case 67: case 79:  // never accepted
        return nullptr;
    case 53: case 54: case 59: case 171: case 172: case 173: case 174: case 217: case 218:
    case 55: case 71: case 75: case 83: case 87:
        return ParseAggregate(p, op);
    case 209: case 213:
        return ParseLargeSmall(p, op);
    case 52: case 62:
        return ParsePercent(p, op);
    case 258:
        return ParseCase(p);
    }
    return nullptr;
}

}  // namespace

// Null has two meanings that the caller separates by errorId. If the next word is not a function
// name, the word is put back and no error is set, so it can be parsed as something else. Once the
// name has matched there is no way back, and each failure sets an error.
ExprNode* ParseFunctionCall(ExprParser& p) {
    if (p.errorId) return nullptr;
    shToken* word = TakeToken(p, shTokWord);
    if (!word) return nullptr;
    int op = LookupFunction(TokenText(word));
    if (op < 0) {
        PushBackToken(p, word);
        return nullptr;
    }
    DropToken(p, word);
    // A function name must be followed by "(", otherwise error 11 is set; the word is already
    // dropped and is not tried with another meaning.
    if (!ExpectToken(p, shTokOpen, 11)) return nullptr;
    ExprNode* node = ParseArguments(p, op);
    if (!node) {
        SetParseError(p, 14);
        return nullptr;
    }
    if (!ExpectToken(p, shTokClose, 13)) return nullptr;
    return node;
}

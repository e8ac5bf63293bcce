/*
 * Compiles expression texts and checks what comes back: the error number for texts that must be
 * refused, and the node at the root of the tree for the others. One large table covers the choice
 * of opcode by function name and argument types. The tests after it cast the root to its node type
 * and read what an opcode alone cannot show, such as range, distinct keys, CASE pairs and crosstab
 * cell numbers. The column names in the texts, and the helpers that compile them and walk the
 * trees, come from the shared fixture.
 */
#include <string>

#include "expr_fixture.h"

// Many rows come in groups that differ only in argument type, because the types pick the opcode.
// Decimal variants need decimals throughout: mod(d, amount) gives opModDecimal, but mod(d, 2)
// falls back to opMod. The branches of if and case follow the same rule, so if(price > 0, 1.5, d)
// is opIf and if(price > 0, d, amount) is opIfDecimal. Mixing a number with a string in the
// branches is an error.
TEST_F(ExprTest, FunctionCallsTable) {
    struct Case {
        const char16_t* text;
        // Read only when error is 0, so the -1 in a refused row is a marker for the reader and
        // takes no part in a comparison.
        int opcode;  // -1: error expected
        // The exact number matters, since similar mistakes are told apart: upper without
        // parentheses gives 11, upper(name without the closing one gives 13, and upper() without
        // an argument gives 26.
        int error;
    } cases[] = {
        {u"upper(name)", 107, 0},
        {u"UPPER(name)", 107, 0},
        {u"upper(price)", -1, 26},
        {u"upper", -1, 11},
        {u"upper(name", -1, 13},
        {u"upper()", -1, 26},
        {u"abs(price)", opAbs, 0},
        {u"abs(d)", opAbsDecimal, 0},
        {u"abs(name)", -1, 25},
        {u"fill('*', 3)", opFill, 0},
        {u"left(name, 2)", opLeft, 0},
        {u"left(name 2)", -1, 22},
        {u"left(name, d)", -1, 25},
        {u"mid(name, 2)", opMid, 0},
        {u"mid(name, 2, 3)", opMid, 0},
        {u"pos(name, 'a')", 101, 0},
        {u"replace(name, 1, 2, 'x')", opReplace, 0},
        {u"mod(price, 2)", opMod, 0},
        {u"mod(d, amount)", opModDecimal, 0},
        {u"mod(d, 2)", opMod, 0},
        {u"year(hired)", 131, 0},
        {u"year(start)", -1, 24},
        {u"daysafter(hired, born)", 126, 0},
        {u"relativedate(born, 3)", 129, 0},
        {u"hour(start)", 132, 0},
        {u"hour(hired)", 132, 0},
        {u"hour(price)", -1, 27},
        {u"relativetime(start, 60)", 135, 0},
        {u"secondsafter(start, start)", 137, 0},
        {u"match(name, '^a')", 146, 0},
        {u"string(price)", opStringOfNumber, 0},
        {u"string(price, '0.00')", opStringOfNumber, 0},
        {u"string(name)", opStringOfString, 0},
        {u"string(start)", opStringOfTime, 0},
        {u"string(hired, 'yyyy')", opStringOfDate, 0},
        {u"string(d)", opStringOfDecimal, 0},
        {u"if(price > 0, 1, 2)", opIf, 0},
        {u"if(price > 0, 1, 'x')", -1, 12},
        {u"if(price > 0, 1.5, d)", opIf, 0},
        {u"if(price > 0, d, amount)", opIfDecimal, 0},
        {u"if(price > 0, 'a', 'b')", opIfString, 0},
        {u"if(price > 0, hired, born)", opIfDate, 0},
        {u"if(price > 0, start, start)", opIfTime, 0},
        {u"if(price, 1, 2)", -1, 23},
        {u"isnull(name)", opIsNullString, 0},
        {u"isnull(born)", opIsNullDate, 0},
        {u"isnull(price)", opIsNull, 0},
        {u"isselected()", 156, 0},
        {u"isselected(3)", 156, 0},
        {u"isselected('a')", -1, 25},
        {u"profilestring('f', 's', 'k', 'd')", 157, 0},
        {u"profileint('f', 's', 'k', 1)", 158, 0},
        {u"date(2006, 1, 31)", opDateOfYMD, 0},
        {u"date('2006-01-31')", opDateOfString, 0},
        {u"date(hired)", opDateOfDateTime, 0},
        {u"date(start)", -1, 14},
        {u"datetime(born)", opDateTimeOfDate, 0},
        {u"datetime(born, start)", opDateTimeOfDate, 0},
        {u"datetime('2006-01-31 10:00')", opDateTimeOfString, 0},
        {u"time('10:00')", opTimeOfString, 0},
        {u"time(hired)", opTimeOfDateTime, 0},
        {u"time(now())", -1, 14},
        {u"lookupdisplay(#3)", opLookupDisplay, 0},
        {u"lookupdisplay(1 + 2)", -1, 14},
        {u"today()", 130, 0},
        {u"today(1)", -1, 13},
        {u"page()", 168, 0},
        {u"getrow()", opGetRow, 0},
        {u"rgb(255, 0, 0)", 269, 0},
        {u"isexpanded(1, 2)", 338, 0},
        {u"isexpanded(1, d)", -1, 25},
        {u"crosstabsum(1)", opCrosstabSum, 0},
        {u"crosstabcount(1, 2, 'n')", opCrosstabCount + opCrosstabCellOffset, 0},
        {u"crosstabmaxdec(1, 2, 'n')", opCrosstabCellMaxDec, 0},
        {u"crosstabavgdec(4)", opCrosstabAvgDec, 0},
        {u"crosstabsum(x)", -1, 14},
        {u"crosstabsum(99999999999999999999)", -1, 14},
        {u"crosstabsum(1, 99999999999999, 'n')", -1, 14},
        {u"cumulativecount(price)", -1, 14},
        {u"cumcount(price)", -1, 14},
        {u"previous(price)", -1, 14},
        {u"cumulativeavg(price)", -1, 14},
        // Aggregates.
        {u"sum(price)", opSum, 0},
        {u"sum(d)", opSumDecimal, 0},
        {u"avg(d)", opAvgDecimal, 0},
        {u"cumsum(price)", opCumulativeSum, 0},
        {u"stdev(d)", opStdev, 0},
        {u"median(d)", opMedianDecimal, 0},
        {u"sum(name)", -1, 25},
        {u"sum(sum(price))", -1, 35},
        {u"sum(price for group 2)", opSum, 0},
        {u"sum(price for group 3)", -1, 3},
        {u"sum(price for group 0)", -1, 3},
        {u"sum(price for group 99999999999999999999)", -1, 3},
        {u"sum(price for group)", -1, 3},
        {u"sum(price for nothing)", -1, 8},
        {u"sum(price over all)", -1, 8},
        {u"sum(price for page distinct qty)", opSum, 0},
        {u"sum(price distinct)", -1, 8},
        {u"sum(price for all distinct)", opSum, 0},
        {u"sum(price for all whatever)", -1, 14},
        {u"count(name)", opCountString, 0},
        {u"count(price)", opCount, 0},
        {u"count(born)", opCountDate, 0},
        {u"count(d)", opCountDecimal, 0},
        {u"first(start)", opFirstTime, 0},
        {u"last(name)", opLastString, 0},
        {u"max(d)", opMaxDecimal, 0},
        {u"min(hired)", opMinDate, 0},
        {u"large(name, price, 3)", opLargeString, 0},
        {u"small(price, price, 3 for page)", opSmall, 0},
        {u"large(d, price, 3)", opLargeDecimal, 0},
        {u"large(price price, 3)", -1, 22},
        {u"large(price, sum(price), 3)", -1, 35},
        {u"percent(price)", opDivide, 0},
        {u"percent(price for crosstab)", -1, 36},
        {u"percent(price for graph)", opDivide, 0},
        {u"cumulativepercent(price)", opDivide, 0},
        {u"cumpct(price for page)", opDivide, 0},
        {u"cumulativepercent(price distinct)", -1, 8},
        // CASE.
        {u"case(price when 1, 2 then 'a' when is > 5 then 'b' when 6 to 9 then 'c' else 'd')", opCaseString, 0},
        {u"case(price when 1 then 1 else 2)", opCase, 0},
        {u"case(price when 1 then d else amount)", opCaseDecimal, 0},
        {u"case(price when 1 then d else 2)", opCase, 0},
        {u"case(name when 'a' then born)", opCaseDate, 0},
        {u"case(price when 'a' then 1)", -1, 14},
        {u"case(price 1 then 1)", -1, 14},
        {u"case(price when 1 then 'a' else 2)", -1, 14},
        {u"case(price when 1, 'x' then 1)", -1, 8},
        {u"case(price when is like 2 then 1)", -1, 8},
        {u"case(price when 1 then 'a' when 'z' then 'b')", -1, 13},
        {u"case(price when 1 then price > 1)", -1, 14},
    };
    // The checks in the loop are not fatal, so one bad row does not hide the results of the rows
    // after it.
    for (const Case& c : cases) {
        Result r = Compile(c.text);
        // Adds the expression to each failure reported below it. Without it a failure would point
        // to the same source line for every row.
        SCOPED_TRACE(Utf8(c.text));
        EXPECT_EQ(r.error, c.error);
        // A refused text must not leave a holder behind. For an accepted one the holder is tested
        // before its tree is read, so a missing holder ends as a reported failure of that row.
        if (c.error)
            EXPECT_EQ(r.holder, nullptr);
        else if (r.holder)
            EXPECT_EQ(Op(r.tree()), c.opcode);
        else
            ADD_FAILURE() << "no holder";
    }
}

TEST_F(ExprTest, AggregateRangeAndDistinctClause) {
    // The Result is a temporary that ends with this statement, while the tree is read further
    // down. These tests rely on the nodes outliving it.
    auto* sum = static_cast<ExprAggregate*>(Compile(u"sum(price)").tree());
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->range, exprRangeAll);
    // Null means that there is no DISTINCT clause at all, which differs from a clause without
    // expressions, checked below.
    EXPECT_EQ(sum->distinct, nullptr);
    sum = static_cast<ExprAggregate*>(Compile(u"sum(price for group 2)").tree());
    // Group ranges are stored counting from zero: group 2 becomes 1 and group 1 becomes 0. A range
    // of 0 therefore means the first group, not a missing range.
    EXPECT_EQ(sum->range, 1);
    sum = static_cast<ExprAggregate*>(Compile(u"sum(price for page distinct qty)").tree());
    EXPECT_EQ(sum->range, exprRangePage);
    ASSERT_NE(sum->distinct, nullptr);
    EXPECT_EQ(sum->distinct->count, 1);
    EXPECT_EQ(ExprDistinctKeys(sum->distinct)[0].type, exprNumber);
    sum = static_cast<ExprAggregate*>(Compile(u"sum(price for all distinct)").tree());
    ASSERT_NE(sum->distinct, nullptr);
    // DISTINCT without expressions yields a key list with count 0. Code that looks for the clause
    // has to test the pointer, since the count alone cannot tell this case from one with keys
    // still to be read.
    EXPECT_EQ(sum->distinct->count, 0);
    // The three words end in one range value, so the aggregate's range no longer tells which of
    // them was written.
    for (const char16_t* t : {u"sum(price for graph)", u"sum(price for crosstab)", u"sum(price for object)"})
        EXPECT_EQ(static_cast<ExprAggregate*>(Compile(t).tree())->range, exprRangeObject);
    // The three operands are a string column, a number column and a literal, so operands stored in
    // the wrong slots would show up in the opcode checks. The range clause follows the last
    // operand but belongs to the whole aggregate.
    auto* large = static_cast<ExprAggregate*>(Compile(u"large(name, price, 3 for group 1)").tree());
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->range, 0);
    EXPECT_EQ(Op(large->argument), opColumnString);
    EXPECT_EQ(Op(large->ranking), opColumnNumber);
    EXPECT_EQ(Op(large->count), opNumberLiteral);
}

// PERCENT leaves no node of its own in the tree; it becomes the argument divided by its sum over
// the range. A price of 30 on a page that sums to 120 thus gives 30 / 120 = 0.25.
TEST_F(ExprTest, PercentBecomesDivisionBySum) {
    ExprNode* t = Compile(u"percent(price for page)").tree();
    ASSERT_EQ(Op(t), opDivide);
    EXPECT_EQ(ExprResultType(t), exprNumber);
    EXPECT_EQ(Op(Operand(t, 0)), opColumnNumber);
    auto* sum = static_cast<ExprAggregate*>(Operand(t, 1));
    ASSERT_EQ(Op(sum), opSum);
    EXPECT_EQ(sum->range, exprRangePage);
    // Compares structure, not addresses, so it holds whether the sum has its own copy of the
    // argument or shares the dividend's node.
    EXPECT_TRUE(CompareExprTrees(sum->argument, Operand(t, 0)));

    // Here both operands are aggregates. They must carry the same range, or a running sum over one
    // set of rows would be divided by the total of another.
    t = Compile(u"cumulativepercent(price for group 1)").tree();
    ASSERT_EQ(Op(t), opDivide);
    auto* cumulative = static_cast<ExprAggregate*>(Operand(t, 0));
    sum = static_cast<ExprAggregate*>(Operand(t, 1));
    ASSERT_EQ(Op(cumulative), opCumulativeSum);
    ASSERT_EQ(Op(sum), opSum);
    EXPECT_EQ(cumulative->range, 0);
    EXPECT_EQ(sum->range, 0);
    EXPECT_TRUE(CompareExprTrees(cumulative->argument, sum->argument));
}

TEST_F(ExprTest, CaseNodeHoldsSubjectPairsAndElse) {
    auto* node = static_cast<ExprCase*>(
        Compile(u"case(price when 1, 2 then 'a' when is > 5 then 'b' when 6 to 9 then 'c' else 'd')").tree());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->opcode, opCaseString);
    // Each WHEN makes one pair, however many values it lists: "when 1, 2" counts once, and the
    // ELSE is kept outside the pairs.
    EXPECT_EQ(node->pairCount, 3);
    // The type of the subject is stored separately because the opcode follows the results: this
    // node compares numbers and yields strings.
    EXPECT_EQ(node->subjectType, exprNumber);
    // The pairs count towards the node's size at 8 bytes each, so three of them give 16 + 24 = 40.
    EXPECT_EQ(ExprNodeSize(node), 16u + 8u * 3);
    ExprCasePair* pairs = ExprCasePairs(node);
    // The tests of a pair are held in a value list even when there is only one, as in the second
    // and third pair, where item 0 is the whole test.
    auto* first = static_cast<ExprValueList*>(pairs[0].when);
    EXPECT_EQ(first->count, 2);
    EXPECT_EQ(ExprResultType(first), exprNumber);
    auto* second = static_cast<ExprValueList*>(pairs[1].when);
    EXPECT_EQ(Op(ExprValueListItems(second)[0]), opWhenGreater);
    // A comparison such as "is > 5" has the type of the value it compares with, not a true/false
    // type.
    EXPECT_EQ(ExprResultType(ExprValueListItems(second)[0]), exprNumber);
    auto* third = static_cast<ExprValueList*>(pairs[2].when);
    EXPECT_EQ(Op(ExprValueListItems(third)[0]), opWhenRange);
    EXPECT_EQ(Op(node->elseValue), opStringLiteral);
}

TEST_F(ExprTest, CrosstabCellKeepsItsNumbersAndName) {
    auto* cell = static_cast<ExprCrosstabCell*>(Compile(u"crosstabsum(1, 2, 'col')").tree());
    ASSERT_NE(cell, nullptr);
    // Written as a number, so renumbering the opcodes makes this check fail.
    EXPECT_EQ(cell->opcode, 228);
    EXPECT_EQ(cell->column, 1);
    EXPECT_EQ(cell->row, 2);
    EXPECT_EQ(std::u16string(cell->name), u"col");
    // With one argument the function yields another node type, holding a single number. The cast
    // is unchecked, so it has to match the form of the call.
    auto* value = static_cast<ExprCrosstabValue*>(Compile(u"crosstabmin(7)").tree());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->value, 7);
}

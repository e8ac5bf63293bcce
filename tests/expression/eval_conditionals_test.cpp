// IN, BETWEEN, LIKE with ESCAPE, CASE and IF.
#include "eval_fixture.h"

namespace {

// Starts each test from the same sample row. Tests that need more nulls set them after their first
// table, so the order of Set and Check matters.
class EvalConditionalTest : public EvalTest {
protected:
    void SetUp() override {
        // The override replaces the base SetUp, so the base version has to be called explicitly.
        EvalTest::SetUp();
        // The expected results below rest on these values: price 1500, qty 3, d 2.50, amount 0.1,
        // name 'Anna' with two trailing blanks, born 1850-07-04, hired 2024-02-29 13:45:10, start
        // 08:30:00, and year null.
        SetSampleRow();
    }
};

TEST_F(EvalConditionalTest, InComparesExactlyAndSkipsNullElements) {
    // The sum 1 + 4e-16 is a different double from 1, so exact comparison rejects it. The mixed
    // decimal rows all reach 2.5 by conversion: qty - 0.5 is 3 - 0.5 and price / 600 is 1500 /
    // 600.
    Check({
        {u"price in (1, 1500, 3)", "true"},
        {u"price in (1, 2)", "false"},
        {u"price in (year, 1500)", "true"},   // the null element is skipped
        {u"year in (year, 1)", "false"},      // a null value matches nothing
        {u"1 in (1 + 4e-16)", "false"},       // no tolerance, unlike =
        {u"price not in (1, 2)", "true"},
        {u"d in (2.5d, 3d)", "true"},
        {u"d in (2.51d)", "false"},
        {u"d in (2.5)", "true"},
        // Number operands of a decimal list convert: columns, arithmetic,
        // functions.
        {u"qty in (d, 3)", "true"},
        {u"qty in (d, 4)", "false"},
        {u"d in (qty - 0.5, 7)", "true"},
        {u"d in (abs(-2.5))", "true"},
        {u"d in (price / 600)", "true"},
        {u"d in (qty, year)", "false"},       // a null number element is skipped
        {u"name in ('Anna')", "false"},       // no trimming, unlike =
        {u"name = 'Anna'", "true"},
        {u"name in ('x', 'Anna  ')", "true"},
        {u"name in ('anna  ')", "false"},
        {u"born in (1850-07-04)", "true"},
        {u"hired in (2024-02-29)", "false"},  // the time part differs
        {u"date(hired) in (2024-02-29)", "true"},
        {u"hired in (2024-02-29 13:45:10)", "true"},
        {u"start in (08:30:00, 09:00:00)", "true"},
        {u"start in (08:30:01)", "false"},
        {u"time(hired) in (13:45:10)", "true"},
    });
    // Columns 3, 10 and 6 are name, born and start. The last two matched the same values in the
    // table above, so their false results now come from the null alone.
    Set(3, Null());
    Set(10, Null());
    Set(6, Null());
    Check({
        {u"name in ('Anna')", "false"},
        {u"born in (1850-07-04)", "false"},
        {u"start in (08:30:00)", "false"},
    });
}

TEST_F(EvalConditionalTest, BetweenIncludesItsBoundsAndFailsOnAnyNull) {
    // With qty 3, the bound qty * 2000 is 6000 and includes price 1500, while qty * 400 is 1200
    // and excludes it. A date bound counts as midnight, so hired at 13:45:10 lies past an upper
    // bound of the same day.
    Check({
        {u"price between 1000 and 2000", "true"},
        {u"price between 1500 and 1500", "true"},
        {u"price between 1501 and 2000", "false"},
        {u"price not between 1 and 2", "true"},
        {u"qty between year and 5", "false"},
        {u"qty between 1 and year", "false"},
        {u"year between 1 and 5", "false"},
        {u"d between 2d and 3d", "true"},
        {u"d between 2.5d and 2.50d", "true"},
        {u"d between 2.6d and 3d", "false"},
        // Number operands of a decimal BETWEEN (the low bound's type
        // decides) convert.
        {u"price between 1000d and (qty * 2000)", "true"},
        {u"price between 1000d and (qty * 400)", "false"},
        {u"d between 2d and (qty - 0.5)", "true"},
        {u"qty between d and 4d", "true"},
        {u"qty between 1d and year", "false"},   // a null number bound
        {u"'b' between 'a' and 'c'", "true"},
        {u"'B' between 'a' and 'c'", "false"},   // code units: "B" sorts before "a"
        {u"'c' between 'a' and 'c'", "true"},
        {u"born between 1800-01-01 and 1900-01-01", "true"},
        {u"hired between 2024-02-29 and 2024-02-29", "false"},  // its time is past midnight
        {u"hired between 2024-02-29 and 2024-03-01", "true"},
        {u"start between 08:00:00 and 09:00:00", "true"},
        {u"start between 08:30:00.1 and 09:00:00", "false"},
    });
    // Column 10 is born, and the same text was true in the table above while it held 1850-07-04.
    Set(10, Null());
    EXPECT_EQ(Eval(u"born between 1800-01-01 and 1900-01-01"), "false");
}

// The pattern has to cover the whole value. For '%c' on 'abcabc', the first c is not enough,
// because the run after the last percent sign must end the value. For 'a%c_' on 'abcd', the
// percent sign takes b and the underscore takes d.
TEST_F(EvalConditionalTest, LikePatterns) {
    // A doubled backslash in these C++ strings is a single one in the expression, so the escape is
    // one character.
    Check({
        {u"'abc' like 'a%'", "true"},
        {u"'a' like 'a%'", "true"},
        {u"'xbc' like 'a%'", "false"},
        {u"'ABC' like 'a%'", "false"},          // case-sensitive
        {u"'abc' like 'a%%'", "false"},         // two "%" in a row: invalid
        {u"'a%%' like 'a%%'", "false"},
        {u"'ab' like '%_b'", "true"},           // "%_" matches nothing: two characters only
        {u"'xab' like '%_b'", "false"},
        {u"'b' like '%_b'", "false"},
        {u"'abc' like '%c'", "true"},
        {u"'abcabc' like '%c'", "true"},        // the last run ends the value
        {u"'abcab' like '%c'", "false"},
        {u"'abc' like '%b%'", "true"},
        {u"'abc' like '%x%'", "false"},
        {u"'abcd' like 'a%c_'", "true"},
        {u"'ab' like 'a_'", "true"},
        {u"'abc' like 'a_'", "false"},
        {u"'abc' like '___'", "true"},
        {u"'' like '%'", "true"},
        {u"'' like ''", "true"},
        {u"'a' like ''", "false"},
        {u"'' like '_'", "false"},
        {u"'50%' like '50\\%' escape '\\'", "true"},   // an escaped percent sign
        {u"'50x' like '50\\%' escape '\\'", "false"},
        {u"'a_b' like 'a!_b' escape '!'", "true"},
        {u"'axb' like 'a!_b' escape '!'", "false"},
        {u"'ab' like 'ab\\' escape '\\'", "false"},     // ends with its escape
        {u"'a%' like 'a%' escape ''", "true"},          // an empty escape is none
        {u"name like 'An%'", "true"},
        {u"name not like 'An%'", "false"},
        {u"name like '%a'", "false"},                    // trailing blanks count
        {u"name like '%a%'", "true"},
    });
    // Column 3 is name. The rows put its null in the place of the value, the pattern and the
    // escape in turn, and each place makes the result false, even against '%', which matches an
    // empty string.
    Set(3, Null());
    Check({
        {u"name like '%'", "false"},
        {u"'a' like name", "false"},
        {u"'a' like 'a' escape name", "false"},
    });
}

TEST_F(EvalConditionalTest, CaseSelectsTheFirstMatchingClause) {
    // Clauses are tried in order, and ranges include both ends, so 4 falls in 1 to 4. The results
    // share one type: d with amount stays decimal 2.50, but d with the number 1 gives the number
    // 2.5. The NaN rows include "is <>" because a plain C++ NaN != 5 is true, yet here the clause
    // must not match.
    Check({
        {u"case(5 when 1 to 4 then 'low' when is > 4 then 'high')", "string:high"},
        {u"case(4 when 1 to 4 then 'low' when is > 4 then 'high')", "string:low"},
        {u"case(price when 1, 2 then 'a' when 1500 then 'b' else 'c')", "string:b"},
        {u"case(price when 1, 1500 then 'a' when 1500 then 'b')", "string:a"},
        {u"case(year when 1 then 'a' else 'e')", "string:e"},   // a null subject
        {u"case(year when 1 then 'a')", "null"},
        {u"case(7 when 1 then 'a')", "null"},                   // no clause, no else
        {u"case(price when year then 'a' else 'b')", "string:b"},  // a null value never matches
        {u"case(price when year to 2000 then 'a' else 'b')", "string:b"},
        {u"case(3 when is <> 3 then 'ne' else 'eq')", "string:eq"},
        {u"case(3 when is >= 3 then 'ge')", "string:ge"},
        {u"case(3 when is < 3 then 'lt' when is <= 3 then 'le')", "string:le"},
        {u"case(3 when is = 3 then 'eq')", "string:eq"},
        {u"case(name when 'Anna' then 1 when 'Anna  ' then 2 else 3)", "number:2"},
        {u"case(name when 'A' to 'B' then 1 else 0)", "number:1"},
        {u"case(qty when 3 then 2024-01-01 else 2025-01-01)", "date:2024-01-01"},
        {u"case(qty when 4 then 2024-01-01 else 2025-01-01)", "date:2025-01-01"},
        {u"case(qty when 3 then start else 09:00:00)", "time:08:30:00"},
        {u"case(qty when 3 then d else amount)", "decimal:2.50"},
        {u"case(qty when 3 then d else 1)", "number:2.5"},
        {u"case(born when 1850-07-04 then 'yes' else 'no')", "string:yes"},
        {u"case(hired when 2024-02-29 then 'day' else 'time')", "string:time"},
        {u"case(start when 08:00:00 to 09:00:00 then 'morning' else 'x')", "string:morning"},
        {u"case(d when 2.5d then 'y' else 'n')", "string:y"},
        {u"case(d when 2.5 then 'y' else 'n')", "string:y"},
        {u"case(d when is > 3d then 'y' else 'n')", "string:n"},
        {u"case(d when qty then 'a' when qty - 0.5 then 'b' else 'n')", "string:b"},
        {u"case(d when 1 to qty then 'y' else 'n')", "string:y"},
        {u"case(d when is < price then 'y' else 'n')", "string:y"},
        {u"case(d when year then 'y' else 'n')", "string:n"},
        {u"case(qty when d to 4d then 'y' else 'n')", "string:y"},
        // NaN (the log of a negative number) matches no WHEN, as NaN = 5
        // is false.
        {u"case(log(-1) when 5 then 'y' else 'n')", "string:n"},
        {u"case(log(-1) when 1 to 9 then 'y' when is <> 5 then 'ne' else 'n')", "string:n"},
        {u"case(log(-1) when 5 then 'y')", "null"},
        {u"case(5 when log(-1) then 'nan' when 5 then 'five')", "string:five"},
        {u"case(5 when log(-1) to 9 then 'y' when is < log(-1) then 'lt' else 'n')", "string:n"},
        {u"log(-1) = 5", "false"},
    });
}

TEST_F(EvalConditionalTest, IfEvaluatesOnlyTheChosenOperand) {
    // A date and a datetime operand keep their own types, so the chosen one decides what comes
    // out. A number beside a decimal makes the result a number, as in the row giving 2.5.
    Check({
        {u"if(price > 1000, 'big', 'small')", "string:big"},
        {u"if(price < 1000, 'big', 'small')", "string:small"},
        {u"if(year > 1, 1, 2)", "number:2"},   // a comparison with null is false
        {u"if(qty > 1, hired, born)", "datetime:2024-02-29 13:45:10"},
        {u"if(qty > 5, hired, born)", "date:1850-07-04"},
        {u"if(qty > 1, start, 09:00:00)", "time:08:30:00"},
        {u"if(qty > 5, d, amount)", "decimal:0.1"},
        {u"if(qty > 5, 1, d)", "number:2.5"},
        {u"if(qty > 5, 1, year)", "null"},
    });
    // The table above has already read columns, so the count is taken here and compared as a
    // difference.
    int reads = source.reads;
    EXPECT_EQ(Eval(u"if(qty > 1, 1, price)"), "number:1");
    // The text names qty and price, but only the condition reads a column. A second read would
    // mean that the operand not chosen was evaluated too.
    EXPECT_EQ(source.reads, reads + 1);
    // Each item read from the source must also be released, counted over everything evaluated in
    // this test so far.
    EXPECT_EQ(source.reads, source.releases);
}

}  // namespace

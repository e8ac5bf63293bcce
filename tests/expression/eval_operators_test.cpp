// Typed evaluators: literals, column references, holders, arithmetic,
// comparisons, logic, concatenation, named values, retrieval arguments and
// aggregate references.
#include <cmath>

#include "eval_fixture.h"
#include "platform/shr/format.h"
#include "platform/shr/hash.h"

namespace {

// Compiled default formats, as a report window sets them.
char16_t* CompiledDateTimeFormat(shPool* pool, const char16_t* text) {
    // The text is compiled into a stack buffer and then copied into the pool, so the result
    // outlives this call and needs no separate release. A text that does not compile gives
    // nullptr.
    char16_t buffer[128];
    if (shFormatCompileDateTime(buffer, 128, text) != shFormatOk) return nullptr;
    return shPoolStrDup(pool, buffer);
}

// Runs each operator test with the instance's default formats compiled and the sample row loaded.
// The expected texts rest on that row: price 1500, qty 3, name 'Anna' with two trailing blanks, d
// 2.50, amount 0.1 and year null. Changing the sample row therefore changes results all over this
// file.
class EvalOperatorTest : public EvalTest {
protected:
    void SetUp() override {
        // The base comes first, since the lines below allocate from pool and write through
        // instance.
        EvalTest::SetUp();
        char16_t number[64];
        // A fatal failure in SetUp keeps the test body from running, so no test sees an instance
        // without its number format.
        ASSERT_EQ(shFormatCompileNumber(number, 64, u"[GENERAL]"), shFormatOk);
        // The compiled format sits in a local array, so the instance needs the pool's copy.
        instance->numberFormat = shPoolStrDup(pool, number);
        // These three formats decide how concatenation writes dates and times: born becomes
        // 7/4/1850, hired 2/29/2024 1:45:10 PM and start 8:30:00 AM.
        instance->dateFormat = CompiledDateTimeFormat(pool, u"[SHORTDATE]");
        instance->dateTimeFormat = CompiledDateTimeFormat(pool, u"[SHORTDATE] [TIME]");
        instance->timeFormat = CompiledDateTimeFormat(pool, u"[TIME]");
        SetSampleRow();
    }
};

TEST_F(EvalOperatorTest, LiteralsAndColumnsByType) {
    // Each pair holds an expression and its result written as type and value, so a right value
    // from the wrong evaluator still fails. The string keeps its trailing blanks and the decimal
    // its scale of two.
    Check({
        {u"price", "number:1500"},
        {u"name", "string:Anna  "},
        {u"d", "decimal:2.50"},
        {u"hired", "datetime:2024-02-29 13:45:10"},
        {u"start", "time:08:30:00"},
        {u"born", "date:1850-07-04"},
        {u"1.5", "number:1.5"},
        {u"'x'", "string:x"},
        {u"12.50d", "decimal:12.50"},
        {u"2024-01-31", "date:2024-01-31"},
        {u"10:30:00", "time:10:30:00"},
        {u"2024-01-31 10:30:00", "datetime:2024-01-31 10:30:00"},
        {u"year", "null"},   // a column without a value
        {u"#1", "number:1500"},
    });
    // Column reads and releases have to balance, also for the null column, or a value stays held
    // after the evaluation.
    EXPECT_EQ(source.reads, source.releases);
}

TEST_F(EvalOperatorTest, ColumnRowOffsetsAndOriginalValues) {
    // The last argument is the row. Only row 1 gets 7, and row 0 keeps the sample price of 1500.
    Set(1, Num(7), 1);
    // The key is row, then column: row 0, price. qty has no entry here, so its original falls back
    // on the current 3.
    source.originals[{0, 1}] = Num(1200);
    Check({
        {u"price[1]", "number:7"},
        {u"price[2]", "null"},    // past the last row
        {u"price[-1]", "null"},   // before the first
        {u"price.original", "number:1200"},
        {u"qty.original", "number:3"},  // no saved original: the current value
    });
    // Offsets count from the row of the evaluation: from row 1, an offset of -1 reaches row 0 and
    // its 1500, while the same expression at row 0 is null.
    EXPECT_EQ(Eval(u"price[-1]", 1), "number:1500");
    EXPECT_EQ(source.reads, source.releases);
}

TEST_F(EvalOperatorTest, NumberColumnsConvertTheStoredType) {
    // The column stays declared as a number while the stored item changes type, so the conversion
    // has to follow the item's own type tag.
    MemItem item;
    item.type = colTypeLong;
    item.longValue = -5;
    Set(1, item);
    EXPECT_EQ(Eval(u"price"), "number:-5");
    item.type = colTypeULong;
    // The largest 32-bit value tells unsigned from signed handling: read as a signed long it would
    // come out as -1.
    item.ulongValue = 0xFFFFFFFFu;
    Set(1, item);
    EXPECT_EQ(Eval(u"price"), "number:4294967295");
    item.type = colTypeReal;
    // 1.5 has an exact float form, so widening it to double adds no stray digits to the expected
    // text.
    item.real = 1.5f;
    Set(1, item);
    EXPECT_EQ(Eval(u"price"), "number:1.5");
    Set(1, Dec(u"3.25"));
    EXPECT_EQ(Eval(u"price"), "number:3.25");
    // Text stored in a number column is not parsed, even when it looks like a number. A string
    // holder read as a number does parse its text, see HoldersFallBackOnTheirConstants.
    Set(1, Str(u"12"));
    EXPECT_EQ(Eval(u"price"), "null");
}

TEST_F(EvalOperatorTest, ArithmeticAndPower) {
    Set(7, Null());
    // A null operand wins over the arithmetic, so year * 0 is null and not 0. For a negative base,
    // a fractional exponent below 1 is judged by its reciprocal: 1/3 gives 3, which is odd, so the
    // root is -2; 1/4 gives 4, which is even, so null; 0.4 gives 2.5, so null. Exponents 2 and 1.5
    // skip that rule and give 64 and NaN.
    Check({
        {u"price + qty", "number:1503"},
        {u"price - qty * 2", "number:1494"},
        {u"price / qty", "number:500"},
        {u"-price", "number:-1500"},
        {u"price / 0", "null"},
        {u"0 / 0", "null"},
        {u"year / 0", "null"},
        {u"year + 1", "null"},
        {u"-year", "null"},
        {u"1 - year", "null"},
        {u"year * 0", "null"},
        {u"qty ^ 2", "number:9"},
        {u"(0 - 8) ^ (1 / 3)", "number:-2"},   // odd root of a negative base
        {u"(0 - 16) ^ (1 / 4)", "null"},       // even root
        {u"(0 - 8) ^ 0.4", "null"},            // 1/0.4 is no integer
        {u"(0 - 8) ^ 2", "number:64"},
        {u"(0 - 8) ^ 1.5", "number:nan"},      // the math library's answer
        {u"year ^ 2", "null"},
        {u"2 ^ year", "null"},
    });
}

TEST_F(EvalOperatorTest, DecimalArithmeticIsExactAndMixedArithmeticIsDouble) {
    // d now equals amount, so d + amount + amount adds 0.1 three times.
    Set(4, Dec(u"0.1"));
    // The same sum is exactly 0.3 in decimals and 0.30000000000000004 in doubles. The suffix on a
    // literal decides the path: 3d keeps the division decimal, while the plain 3 in d * 3 moves
    // the whole operation to double. Subtracting equal decimals gives 0.0, with the scale kept.
    Check({
        {u"d + amount + amount", "decimal:0.3"},
        {u"d + amount + amount = 0.3d", "true"},
        {u"0.1 + 0.1 + 0.1", "number:0.30000000000000004"},
        {u"d * 3", "number:0.30000000000000004"},  // number and decimal: doubles
        {u"-d", "decimal:-0.1"},
        {u"d / 0.0d", "null"},
        {u"d - amount", "decimal:0.0"},
        {u"d / 3d", "decimal:0.0333333333333333333333333333"},
    });
    // With d null the arithmetic gives null, but the comparison still gives a plain false.
    Set(4, Null());
    Check({
        {u"d + amount", "null"},
        {u"-d", "null"},
        {u"d * 3", "null"},
        {u"d = amount", "false"},
    });
}

TEST_F(EvalOperatorTest, NumberComparisonsUseTheToleranceOnlyForEquality) {
    // Doubles just above 1 lie about 2.2e-16 apart, so 1 + 4e-16 is stored two steps above 1 and
    // really differs from it. The tolerance makes = true and carries <= and >= with it, while <>,
    // < and > look at the exact values. For such a pair = and <> are both true, so neither may be
    // rewritten as the negation of the other.
    Check({
        {u"1 = 1 + 4e-16", "true"},
        {u"1 <= 1 + 4e-16", "true"},
        {u"1 >= 1 + 4e-16", "true"},
        {u"1 <> 1 + 4e-16", "true"},   // the exact order decides
        {u"1 < 1 + 4e-16", "true"},
        {u"1 > 1 + 4e-16", "false"},
        {u"1 = 1.000001", "false"},
        {u"price > 1000", "true"},
        {u"price <= 1000", "false"},
        {u"2 <> 2", "false"},
        {u"d > 2", "true"},             // decimal against number
        {u"d = 2.5d", "true"},
        {u"d < amount", "false"},
        {u"d >= 2.50d", "true"},
    });
}

TEST_F(EvalOperatorTest, ComparisonsWithANullOperandAreFalseAndNotOfThemTrue) {
    // Columns 1, 3, 4, 5 and 6 are price, name, d, hired and start, one for each operand type
    // compared below.
    Set(1, Null());
    Set(3, Null());
    Set(4, Null());
    Set(5, Null());
    Set(6, Null());
    for (const char16_t* op : {u"=", u"<>", u"<", u"<=", u">", u">="}) {
        // Joining the pieces with + needs a string object on one side, as two character pointers
        // cannot be added.
        std::u16string o(op);
        EXPECT_EQ(Eval(u"price " + o + u" 1"), "false") << Utf8(o);
        EXPECT_EQ(Eval(u"name " + o + u" 'a'"), "false") << Utf8(o);
        EXPECT_EQ(Eval(u"d " + o + u" 1d"), "false") << Utf8(o);
        EXPECT_EQ(Eval(u"hired " + o + u" 2024-01-01"), "false") << Utf8(o);
        EXPECT_EQ(Eval(u"start " + o + u" 10:00:00"), "false") << Utf8(o);
        // A comparison gives false and not a null boolean, so its negation is true. With price
        // null, price <> 1 is false but not (price = 1) is true, and the two forms are not
        // interchangeable.
        EXPECT_EQ(Eval(u"not (price " + o + u" 1)"), "true") << Utf8(o);
    }
}

TEST_F(EvalOperatorTest, StringComparisonsIgnoreTrailingBlanksNotCase) {
    // name holds two trailing blanks, so the first rows already need the padding ignored. Adding
    // an empty string turns the column into a general expression, which has to agree with the
    // plain column against a literal. By code units 'a' (97) would sort after 'B' (66); the
    // locale's order puts it before.
    Check({
        {u"name = 'Anna'", "true"},          // column = literal
        {u"'Anna' = name", "true"},
        {u"name = 'Anna   '", "true"},
        {u"name = 'anna'", "false"},
        {u"name = 'Ann'", "false"},
        {u"name + '' = 'Anna'", "true"},     // two expressions
        {u"name + '' = 'ANNA'", "false"},
        {u"'abc' <> 'abc  '", "false"},
        {u"' abc' = 'abc'", "false"},        // leading blanks count
        {u"'a' < 'b'", "true"},
        {u"'a' < 'B'", "true"},              // the locale's order, not code units
        {u"'b' >= 'a'", "true"},
        {u"'b' <= 'a'", "false"},
    });
}

TEST_F(EvalOperatorTest, TimeAndDateComparisons) {
    // hired is 2024-02-29 13:45:10. Against a bare date the literal counts as midnight, so the two
    // are unequal and hired is greater; applying date() to the column first makes them equal.
    // Times are compared down to the fraction: 08:30:00 is less than 08:30:00.5.
    Check({
        {u"start > 08:00:00", "true"},
        {u"start = 08:30:00", "true"},
        {u"start < 08:30:00.5", "true"},     // the fraction decides
        {u"start <> 08:30:00", "false"},
        {u"time(hired) > start", "true"},    // date parts are ignored
        {u"born < 1900-01-01", "true"},
        {u"hired = 2024-02-29", "false"},    // a missing time is midnight
        {u"hired > 2024-02-29", "true"},
        {u"date(hired) = 2024-02-29", "true"},
        {u"hired > 2024-02-29 13:45:09", "true"},
        {u"hired <= 2024-02-29 13:45:10", "true"},
        {u"hired < 2024-03-01", "true"},
        {u"born >= 1850-07-04", "true"},
    });
}

TEST_F(EvalOperatorTest, LogicPassesItsOperandsThrough) {
    // With price 1500 and qty 3 the rows cover both outcomes of and and of or. In not price > 0
    // the comparison binds first, so it means not (price > 0).
    Check({
        {u"price > 0 and qty > 0", "true"},
        {u"price > 0 and qty > 5", "false"},
        {u"price < 0 or qty > 0", "true"},
        {u"price < 0 or qty < 0", "false"},
        {u"not price > 0", "false"},
        {u"not (price < 0)", "true"},
    });
    // The right operand is not read when the left decides.
    int reads = source.reads;
    EXPECT_EQ(Eval(u"price < 0 and qty > 0"), "false");
    // One read is price alone. Reading qty as well would raise the counter by two.
    EXPECT_EQ(source.reads, reads + 1);
}

TEST_F(EvalOperatorTest, TrueAndFalseAreBooleanWords) {
    // The words are matched without regard to case, and they serve as operands of logic, as the
    // condition of if, and in concatenation, where they are written in lower case.
    Check({
        {u"true", "true"},
        {u"FALSE", "false"},
        {u"True and price > 0", "true"},
        {u"not false", "true"},
        {u"if(true, 1, 2)", "number:1"},
        {u"'is ' + false", "string:is false"},
    });
    // Booleans are refused when the expression is compiled, on either side of arithmetic and as an
    // argument of a string function. The code for an operator differs from the one for a function
    // argument.
    EXPECT_EQ(Compile(u"1 + true").error, 25);
    EXPECT_EQ(Compile(u"true + 1").error, 25);
    EXPECT_EQ(Compile(u"upper(true)").error, 26);
    // The constant word alone satisfies a boolean holder, which keeps its kind and evaluates to 1.
    Result r = Compile(u"true", opHolderBoolean);
    ASSERT_NE(r.holder, nullptr);
    EXPECT_EQ(r.holder->opcode, opHolderBoolean);
    EXPECT_EQ(EvalExprBool(r.holder, Context()), 1);

    // A column of that name takes precedence.
    static const ExprColumnSource columns[] = {{16, nullptr, 26}, {2, u"true", 8}};
    // The first entry has no name and column numbers start after it, so this table has a single
    // usable column, a number called true.
    names = NewExprNameTable(pool, nullptr, columns, 2);
    ASSERT_NE(names, nullptr);
    ExprNode* tree = Tree(u"true");
    ASSERT_NE(tree, nullptr);
    // The opcode shows that the name was looked up among the columns before it was tried as a
    // boolean word.
    EXPECT_EQ(tree->opcode, opColumnNumber);
}

TEST_F(EvalOperatorTest, ConcatenationFormatsEachOperandByItsType) {
    // A null number on either side makes the whole result null, while isnull(name) is an ordinary
    // boolean and is written as false. The length limit is inclusive: 16000 + 16000 gives 32000
    // characters and passes, 16001 + 16000 gives 32001 and is null. The long results are checked
    // through len and isnull to keep the expected texts short.
    Check({
        {u"name + 'x'", "string:Anna  x"},
        {u"'n=' + qty", "string:n=3"},
        {u"'v=' + 1.5", "string:v=1.5"},
        {u"'b=' + (price > 0)", "string:b=true"},
        {u"'d=' + d", "string:d=2.50"},  // the general form keeps the scale
        {u"'t=' + start", "string:t=8:30:00 AM"},
        {u"'h=' + hired", "string:h=2/29/2024 1:45:10 PM"},
        {u"'b=' + born", "string:b=7/4/1850"},
        {u"qty + '!'", "string:3!"},
        {u"'x' + year", "null"},           // a null number
        {u"year + 'x'", "null"},
        {u"'x' + isnull(name)", "string:xfalse"},
        {u"len(fill('a', 16000) + fill('b', 16000))", "number:32000"},
        {u"isnull(fill('a', 16001) + fill('b', 16000))", "true"},  // longer than 32,000
        {u"isnull('x' + fill('b', 32000))", "true"},
    });
    // A null string acts like a null number and is not taken as an empty text.
    Set(3, Null());
    EXPECT_EQ(Eval(u"name + 'x'"), "null");
    EXPECT_EQ(Eval(u"'x' + name"), "null");
}

TEST_F(EvalOperatorTest, HoldersFallBackOnTheirConstants) {
    // One context serves the whole test, because an evaluation reads the row at the time of the
    // call: the same holder gives 7 while price is null and 2 once it is set.
    EvalContext ctx = Context();
    Set(1, Null());
    Result number = Compile(u"price", opHolderNumber);
    ASSERT_NE(number.holder, nullptr);
    // The constant applies only while the expression is null, so the 2 set below replaces it.
    number.holder->numberConstant = 7;
    EXPECT_EQ(EvalExprDouble(number.holder, ctx), 7);
    Set(1, Num(2));
    EXPECT_EQ(EvalExprDouble(number.holder, ctx), 2);

    // With splitting on, the text before the tab becomes the holder's constant and the text after
    // it the expression.
    Result longHolder = Compile(u"5\tyear", opHolderLong, true);
    ASSERT_NE(longHolder.holder, nullptr);
    EXPECT_EQ(longHolder.holder->opcode, opHolderLong);
    EXPECT_EQ(EvalExprDouble(longHolder.holder, ctx), 5);  // year is null

    // A string holder read as a number: its text, or its constant text.
    Set(3, Str(u"12.5abc"));
    Result text = Compile(u"name", opHolderString);
    ASSERT_NE(text.holder, nullptr);
    // Only the leading numeric part of 12.5abc counts, and the rest is ignored.
    EXPECT_EQ(EvalExprDouble(text.holder, ctx), 12.5);
    Set(3, Null());
    text.holder->textConstant = shPoolStrDup(pool, u"42");
    EXPECT_EQ(EvalExprDouble(text.holder, ctx), 42);
    EXPECT_EQ(Value(text.holder), "string:42");
    text.holder->textConstant = nullptr;
    // With neither a value nor a constant left, each evaluator gives its own null. The null number
    // equals itself here, so it is an ordinary sentinel value and not NaN.
    EXPECT_EQ(EvalExprDouble(text.holder, ctx), kExprNullNumber);
    EXPECT_EQ(EvalExprString(text.holder, ctx), nullptr);

    // Holders made this way have no expression tree, so what comes back depends on the constant
    // alone.
    AttrExpr* boolean = NewConstantAttrExpr(names, opHolderBoolean);
    ASSERT_NE(boolean, nullptr);
    EXPECT_EQ(EvalExprBool(boolean, ctx), 0);  // no expression: false

    AttrExpr* decimal = NewConstantAttrExpr(names, opHolderDecimal);
    ASSERT_NE(decimal, nullptr);
    shDecimalFromText(&decimal->decimalConstant, u"1.25");
    EXPECT_EQ(Value(decimal), "decimal:1.25");

    AttrExpr* date = NewConstantAttrExpr(names, opHolderDateTime);
    ASSERT_NE(date, nullptr);
    // The constant is set on purpose, to show that the evaluation does not pick it up.
    shDateTimeFromYMD(&date->dateConstant, 2020, 1, 1);
    EXPECT_EQ(Value(date), "null");  // date holders have no constant fallback

    // A null pointer is a valid argument and stands for no expression, so callers need no check of
    // their own.
    EXPECT_EQ(EvalExprBool(nullptr, ctx), 0);
    EXPECT_EQ(EvalExprDouble(nullptr, ctx), kExprNullNumber);
    EXPECT_EQ(EvalExprString(nullptr, ctx), nullptr);
}

TEST_F(EvalOperatorTest, UnhandledOpcodesGiveTheEvaluatorsNull) {
    EvalContext ctx = Context();
    ExprNode* text = Tree(u"name");
    ExprNode* number = Tree(u"price");
    ASSERT_TRUE(text && number);
    // A string node given to the number evaluator is not parsed, unlike the string holder above.
    // The evaluators for strings and booleans likewise refuse a number node.
    EXPECT_EQ(EvalExprDouble(text, ctx), kExprNullNumber);
    EXPECT_EQ(EvalExprString(number, ctx), nullptr);
    EXPECT_EQ(EvalExprBool(number, ctx), 0);
    shDateTime d;
    EvalExprDateTime(&d, number, ctx);
    // The date and the time have separate nulls, and an unhandled node has to set both.
    EXPECT_TRUE(shDateIsNull(d) && shTimeIsNull(d));
    shDecimal dec;
    // A datetime has no decimal form, so it ends as null, whereas number nodes and strings are
    // converted.
    EvalExprDecimal(&dec, Tree(u"hired"), ctx);
    EXPECT_TRUE(shDecimalIsNull(dec));
    // Report, row and page functions over a report without rows.
    Check({
        {u"page()", "number:1"},
        {u"getrow()", "number:1"},
        {u"rowcount()", "number:0"},
        {u"isselected()", "false"},
        {u"gettext()", "null"},
        {u"crosstabsum(1)", "null"},
    });
    // An opcode outside the registry.
    ExprNode bad{int16_t(opInvalid), 0, 0};
    // The node has no operands, so an evaluator has to give its null without looking beyond the
    // opcode.
    EXPECT_EQ(EvalExprDouble(&bad, ctx), kExprNullNumber);
    EXPECT_EQ(EvalExprBool(&bad, ctx), 0);
}

TEST_F(EvalOperatorTest, DecimalEvaluatorConvertsNumberLiteralsAndParsesStrings) {
    EvalContext ctx = Context();
    shDecimal out;
    char16_t text[64];
    // Results come back through out, and the text form is compared so that the digits themselves
    // are checked.
    EvalExprDecimal(&out, Tree(u"1.5"), ctx);
    shDecimalToText(out, text, 64);
    EXPECT_EQ(std::u16string(text), u"1.5");
    EvalExprDecimal(&out, Tree(u"'12.345'"), ctx);
    shDecimalToText(out, text, 64);
    EXPECT_EQ(std::u16string(text), u"12.345");
    // Text that is not a number gives null and not zero.
    EvalExprDecimal(&out, Tree(u"'abc'"), ctx);
    EXPECT_TRUE(shDecimalIsNull(out));
    // Every other number converts too; a null number or NaN is a null
    // decimal.
    Set(1, Num(1.25));
    // The product is worked out as a number and then converted. 1.25 * 3 is exactly 3.75 in
    // binary, so no rounding shows in the text.
    EvalExprDecimal(&out, Tree(u"price * 3"), ctx);
    shDecimalToText(out, text, 64);
    EXPECT_EQ(std::u16string(text), u"3.75");
    EvalExprDecimal(&out, Tree(u"year"), ctx);
    EXPECT_TRUE(shDecimalIsNull(out));
    // The logarithm of a negative number is NaN, which has no decimal form.
    EvalExprDecimal(&out, Tree(u"log(-1)"), ctx);
    EXPECT_TRUE(shDecimalIsNull(out));
}

// ---- Named values, retrieval arguments, aggregates -----------------------------------

struct Computed {
    // The hash stores plain pointers, so only the computedField callback below knows this layout
    // and can reach the expression.
    AttrExpr* expr;
};

TEST_F(EvalOperatorTest, NamedValuesEvaluateTheirStoredExpression) {
    Result total = Compile(u"price * 2", opHolderNumber);
    Result loop = Compile(u"price", opHolderNumber);
    ASSERT_TRUE(total.holder && loop.holder);
    static Computed totalObject, loopObject;
    totalObject.expr = total.holder;
    loopObject.expr = loop.holder;
    shHash* objects = shHashCreate(pool, 13);
    shHashInsert(objects, u"total", &totalObject);
    shHashInsert(objects, u"loop", &loopObject);
    // Names are resolved in two places: the compiler finds them in this hash and asks
    // computedField for the stored expression, while the evaluator asks the source. Both must know
    // a name before it has a value.
    names->computedNames = objects;
    names->computedField = [](const void* object) -> const AttrExpr* {
        return static_cast<const Computed*>(object)->expr;
    };
    ExprNode* useTotal = Tree(u"total + 1");
    ASSERT_NE(useTotal, nullptr);
    EXPECT_EQ(Value(useTotal), "null");  // the report has no such value yet
    source.named[u"total"] = total.holder;
    // price * 2 + 1 is 3001. The tree compiled earlier now finds the value, so the lookup happens
    // at each evaluation and not at compile time.
    EXPECT_EQ(Value(useTotal), "number:3001");

    // A value that refers to itself ends as null, not in a stack overflow.
    ExprNode* selfRef = Tree(u"loop + 1");
    ASSERT_NE(selfRef, nullptr);
    // While compiling, loop stood for price, so the tree was accepted. This entry makes loop mean
    // loop + 1, and the cycle exists only during evaluation.
    source.named[u"loop"] = selfRef;
    EXPECT_EQ(Value(selfRef), "null");
}

TEST_F(EvalOperatorTest, RetrievalArgumentsByType) {
    // An entry holds a name, a type code as in the column table, and 1 for an array or 0 for a
    // single value.
    static const ExprArgument args[] = {{u"n", 2, 0},  {u"amt", 10, 0}, {u"who", 1, 0},   {u"ids", 2, 1},
                                        {u"tags", 1, 1}, {u"days", 4, 1}, {u"since", 4, 0}, {u"at", 5, 0}};
    names->arguments = args;
    names->argumentCount = 8;
    static const double n = 4.5;
    static shDecimal amt;
    shDecimalFromText(&amt, u"1.25");
    static const char16_t* who = u"Bob";
    // The last element is the null number, to show how a null inside an array is written.
    static const double ids[] = {1, 2.5, kExprNullNumber};
    static const char16_t* tags[] = {u"x", nullptr};
    static shDateTime days[2], since, at;
    shDateTimeFromYMD(&days[0], 2024, 1, 2);
    // A null time makes this a pure date, so it is written without a time part.
    shDateTimeSetTimeNull(&days[0]);
    shDateTimeFromYMD(&days[1], 2024, 3, 4);
    shDateTimeSetTimeNull(&days[1]);
    since = days[0];
    shParseDateTime(&at, u"10:15:00", shDateKindTime);
    // Values are matched to the declared arguments by position, so this order must follow args.
    // The middle field is the element count, with -1 for a single value; a single string is passed
    // as the address of its pointer.
    source.arguments = {{2, -1, &n},  {10, -1, &amt}, {1, -1, &who},  {2, 3, ids},
                        {1, 2, tags}, {4, 2, days},   {4, -1, &since}, {5, -1, &at}};
    // Array elements are joined by one blank, with strings and dates in quotes. A null number
    // leaves nothing after its separator, hence the trailing blank, and a null string leaves an
    // empty pair of quotes.
    Check({
        {u"n + 1", "number:5.5"},
        {u"amt * 2", "number:2.5"},
        {u"who", "string:Bob"},
        {u"ids", "string:1 2.5 "},       // a null element formats as null
        {u"tags", "string:'x' ''"},
        {u"days", "string:'2024-01-02' '2024-03-04'"},
        {u"since", "date:2024-01-02"},
        {u"at", "time:10:15:00"},
    });
    source.arguments[0].values = nullptr;  // no value
    EXPECT_EQ(Eval(u"n"), "null");
    // Two entries leave n and amt; who is at index 2, past the end, and has to read as null.
    source.arguments.resize(2);            // missing
    EXPECT_EQ(Eval(u"who"), "null");
}

TEST_F(EvalOperatorTest, AggregateReferencesReadTheirSlotByType) {
    EvalContext ctx = Context(1);
    Result sum = Compile(u"sum(price)");
    Result first = Compile(u"first(name)");
    Result cumulative = Compile(u"cumulativesum(price)");
    ASSERT_TRUE(sum.holder && first.holder && cumulative.holder);
    // Reference nodes are built by hand here, each naming a range and a slot index. The opcode
    // selects how the slot is read.
    auto result = [&](int opcode, int16_t index) {
        auto* node = static_cast<ExprAggregateResult*>(NewExprNode(pool, nullptr, sizeof(ExprAggregateResult), opcode));
        node->range = exprRangeAll;
        node->index = index;
        return node;
    };
    ExprAggregateResult* sumRef = result(opAggregateResult, 0);
    ExprAggregateResult* firstRef = result(opAggregateResult, 1);
    ExprAggregateResult* cumulativeRef = result(opCumulativeSumResult, 2);
    EXPECT_EQ(EvalExprDouble(sumRef, ctx), kExprNullNumber);  // nothing registered

    static double total = 42;
    ExprString* text = NewExprString(pool, nullptr, u"Zed", 3);
    static double totals[] = {10, 20, 30};
    // The block covers rows 0 up to but not including 3, one total per row, so row 1 reads
    // totals[1], which is 20, and row 3 lies outside.
    static CumulativeValues running{0, 3, 1, totals};
    // Both maps use the same key, with -1 for the whole-report range and then the slot index. The
    // aggregate's tree tells the type of the value behind the untyped slot pointer, so the two
    // entries must agree.
    source.aggregates[{-1, 0}] = sum.tree();
    source.aggregates[{-1, 1}] = first.tree();
    source.aggregates[{-1, 2}] = cumulative.tree();
    source.aggregateValues[{-1, 0}] = &total;
    source.aggregateValues[{-1, 1}] = text;
    source.aggregateValues[{-1, 2}] = &running;

    // With this flag set, reading a reference has to trigger the computation before the slot is
    // used.
    instance->SetFlag2(lxFlag2AggregatesPending, true);
    EXPECT_EQ(EvalExprDouble(sumRef, ctx), 42);
    EXPECT_EQ(source.recalcs, 1);  // the pending computation ran first
    ExprString* s = EvalExprString(firstRef, ctx);
    EXPECT_EQ(s, text);            // shared, not copied
    EXPECT_EQ(text->count, 2);
    // The evaluator added a reference for its caller, hence the count of 2, and this call gives it
    // back.
    ReleaseEvalString(ctx, s);
    // The type is checked against the registered aggregate before the slot is read. Otherwise the
    // double 42 would be taken for a string pointer.
    EXPECT_EQ(EvalExprString(sumRef, ctx), nullptr);  // a number slot is no string
    EXPECT_EQ(EvalExprDouble(firstRef, ctx), kExprNullNumber);

    EXPECT_EQ(EvalExprDouble(cumulativeRef, ctx), 20);
    EXPECT_EQ(EvalExprDouble(cumulativeRef, Context(3)), kExprNullNumber);

    // Decimal aggregates and cumulative sums read decimals (and as doubles).
    Result decimalSum = Compile(u"sum(d)");
    Result decimalRunning = Compile(u"cumulativesum(d)");
    ASSERT_TRUE(decimalSum.holder && decimalRunning.holder);
    static shDecimal decimalTotal, decimalTotals[2];
    shDecimalFromText(&decimalTotal, u"1.25");
    shDecimalFromText(&decimalTotals[0], u"0.5");
    shDecimalFromText(&decimalTotals[1], u"0.75");
    // This block starts at row 1, so the index is the row minus 1: row 1 reads 0.5, row 2 reads
    // 0.75, and row 0 is null.
    static CumulativeValues decimalBlock{1, 3, 1, decimalTotals};
    source.aggregates[{-1, 3}] = decimalSum.tree();
    source.aggregates[{-1, 4}] = decimalRunning.tree();
    source.aggregateValues[{-1, 3}] = &decimalTotal;
    source.aggregateValues[{-1, 4}] = &decimalBlock;
    ExprAggregateResult* decimalRef = result(opDecimalAggregateResult, 3);
    ExprAggregateResult* decimalRunningRef = result(opCumulativeSumDecimalResult, 4);
    shDecimal out;
    EvalExprDecimal(&out, decimalRef, ctx);
    EXPECT_EQ(shDecimalCompare(out, decimalTotal), 0);
    EXPECT_EQ(EvalExprDouble(decimalRef, ctx), 1.25);
    EvalExprDecimal(&out, decimalRunningRef, Context(2));
    EXPECT_EQ(shDecimalCompare(out, decimalTotals[1]), 0);
    EvalExprDecimal(&out, decimalRunningRef, Context(0));  // before the block's rows
    EXPECT_TRUE(shDecimalIsNull(out));
    EXPECT_EQ(EvalExprDouble(decimalRunningRef, Context(1)), 0.5);

    // Concatenation takes the type of the aggregate behind the reference.
    ExprNode* concat = Tree(u"'sum ' + 'x'");
    ASSERT_NE(concat, nullptr);
    // The compiled 'x' only holds the place of the right operand, which is replaced by the
    // hand-made reference.
    static_cast<ExprOperator*>(concat)->operand[1] = sumRef;
    EXPECT_EQ(Value(concat, 1), "string:sum 42");
}

}  // namespace

// Null arguments give the result type's null for every function, and
// extreme numbers (the largest doubles, infinities, not-a-number, values past
// the 32-bit range) give some result without undefined behaviour.
#include <string>

#include "eval_fixture.h"

namespace {

// "X" stands for a number argument, "S" for a string argument.
const char16_t* const kNumberForms[] = {
    u"abs(X)", u"acos(X)", u"asin(X)", u"atan(X)", u"ceiling(X)", u"cos(X)", u"exp(X)", u"fact(X)",
    u"int(X)", u"log(X)", u"logten(X)", u"pi(X)", u"rand(X)", u"sign(X)", u"sin(X)", u"sqrt(X)",
    u"tan(X)", u"mod(X, 2)", u"mod(2, X)", u"round(X, 1)", u"round(1, X)", u"truncate(X, 1)",
    u"truncate(1, X)", u"rgb(X, 1, 1)", u"rgb(1, X, 1)", u"rgb(1, 1, X)", u"char(X)", u"chara(X)",
    u"space(X)", u"fill('ab', X)", u"filla('ab', X)", u"left('abc', X)", u"right('abc', X)",
    u"lefta('abc', X)", u"righta('abc', X)", u"mid('abc', X)", u"mid('abc', 1, X)", u"mida('abc', X)",
    u"mida('abc', 1, X)", u"pos('abc', 'b', X)", u"posa('abc', 'b', X)", u"lastpos('abc', 'b', X)",
    u"replace('abc', X, 1, 'z')", u"replace('abc', 1, X, 'z')", u"replacea('abc', X, 1, 'z')",
    u"replacea('abc', 1, X, 'z')", u"relativedate(2024-01-01, X)", u"relativetime(10:00:00, X)",
    u"date(X, 1, 1)", u"date(2000, X, 1)", u"date(2000, 1, X)", u"X + 1", u"1 - X", u"X * 2",
    u"X / 2", u"2 / X", u"X ^ 2", u"2 ^ X", u"-X", u"string(X)", u"if(1 = 1, X, 1)",
};

// Forms that give null when S is null, also where S is only the format, the search text or the
// replacement.
const char16_t* const kStringForms[] = {
    u"asc(S)", u"asca(S)", u"len(S)", u"lena(S)", u"left(S, 1)", u"lefta(S, 1)", u"right(S, 1)",
    u"righta(S, 1)", u"mid(S, 1)", u"mida(S, 1)", u"pos(S, 'a')", u"pos('a', S)", u"posa(S, 'a')",
    u"posa('a', S)", u"lastpos(S, 'a')", u"lastpos('a', S)", u"replace(S, 1, 1, 'a')",
    u"replace('a', 1, 1, S)", u"replacea(S, 1, 1, 'a')", u"replacea('a', 1, 1, S)", u"fill(S, 2)",
    u"filla(S, 2)", u"lower(S)", u"upper(S)", u"trim(S)", u"lefttrim(S)", u"righttrim(S)",
    u"wordcap(S)", u"number(S)", u"real(S)", u"long(S)", u"integer(S)", u"dec(S)", u"date(S)",
    u"datetime(S)", u"time(S)", u"string(S)", u"string(1, S)", u"bitmap(S)",
    u"S + 'a'", u"'a' + S", u"if(1 = 1, S, 'a')", u"case(S when 'a' then 1)",
};

// Boolean forms that are false for a null string.
const char16_t* const kStringTests[] = {
    u"match(S, 'a')", u"match('a', S)", u"isnumber(S)", u"isdate(S)", u"istime(S)", u"S like 'a'",
    u"'a' like S", u"S in ('a')", u"S between 'a' and 'b'", u"S = 'a'", u"S <> 'a'", u"S < 'a'",
};

// Works on its own copy of the form and starts each search at the beginning, so the value must not
// contain the placeholder or the loop would never end. "2 / X" with "price" becomes "2 / price".
std::u16string Replace(std::u16string form, char16_t placeholder, const std::u16string& value) {
    for (size_t at; (at = form.find(placeholder)) != std::u16string::npos;) form.replace(at, 1, value);
    return form;
}

class EvalNullTest : public EvalTest {
protected:
    void SetUp() override {
        EvalTest::SetUp();
        Set(1, Null());  // price
        Set(3, Null());  // name
    }
};

// Puts a null column into each form in turn. The tests in kStringTests are the exception to the
// rule: they answer false, which Value tells apart from null.
TEST_F(EvalNullTest, NullArgumentsGiveNull) {
    for (const char16_t* form : kNumberForms) EXPECT_EQ(Eval(Replace(form, u'X', u"price")), "null") << Utf8(form);
    for (const char16_t* form : kStringForms) EXPECT_EQ(Eval(Replace(form, u'S', u"name")), "null") << Utf8(form);
    for (const char16_t* form : kStringTests) EXPECT_EQ(Eval(Replace(form, u'S', u"name")), "false") << Utf8(form);
    // A row outside the table reads as nulls too.
    Set(1, Num(1));
    // On row 0 this would now be 2, so the null can only come from the row number, past the end
    // here and before the start in the next line.
    EXPECT_EQ(Eval(u"price + 1", 5), "null");
    EXPECT_EQ(Eval(u"price + 1", -1), "null");
}

// For most pairs the exact result does not matter, only that the evaluation comes back with one;
// the table at the end pins down a few.
TEST_F(EvalNullTest, ExtremeNumbersAreHandledWithoutUndefinedBehaviour) {
    // The brackets keep each value whole inside forms such as -X or X ^ 2. Infinities and
    // not-a-number have to be computed: log(0) is minus infinity, 0 - log(0) is plus infinity and
    // log(-1) is not-a-number. Others sit just past an integer limit: -2147483649 is one below the
    // least 32-bit value.
    const char16_t* values[] = {u"1e308", u"(0 - 1e308)", u"log(0)", u"(0 - log(0))", u"log(-1)",
                                u"4294967296.5", u"(0 - 2147483649)", u"1e-300", u"32767.5", u"(0 - 0.5)"};
    for (const char16_t* value : values) {
        for (const char16_t* form : kNumberForms) {
            std::u16string text = Replace(form, u'X', value);
            std::string result = Eval(text);
            EXPECT_NE(result, "compile error") << Utf8(text);
            // Bounds the forms that build text, such as space(X) and fill('ab', X), where a huge
            // count must not give a text of that length.
            EXPECT_LT(result.size(), size_t(70000)) << Utf8(text);
        }
    }
    // Not-a-number as a count gives an empty text for left() but null for fill(), an infinite
    // count takes the whole text, and rgb() turns each such part into 0.
    Check({
        {u"char(log(-1))", "string:"},
        {u"left('abc', log(-1))", "string:"},
        {u"right('abc', 0 - log(0))", "string:abc"},
        {u"fill('ab', log(-1))", "null"},
        {u"date(log(-1), 1, 1)", "null"},
        {u"relativedate(2024-01-01, log(-1))", "null"},
        {u"rgb(log(-1), 0 - log(0), log(0))", "number:0"},
        {u"fact(0 - log(0))", "null"},
    });
}

}  // namespace

// Conversion functions and type tests.
#include "eval_fixture.h"
#include "platform/shr/format.h"
#include "platform/shr/numtext.h"

namespace {

// Runs conversion and type-test expressions against row 0 and compares each result with a
// "type:value" text, so a case fails on a wrong type as well as on a wrong value. SetUp stores the
// columns the expressions name, and Check then compiles and evaluates one table line at a time.
// Some tests first put default formats or the XSL-FO flag on the report instance, which is new for
// each test and needs no cleaning up. The decimal separator is not part of the instance, so the
// test that changes it also puts it back.
class EvalConversionTest : public EvalTest {
protected:
    void SetUp() override {
        EvalTest::SetUp();
        // A column that is not set also reads as null, so the Null() lines below only spell out
        // what the cases rely on.
        Set(1, Num(1500));                                         // price
        Set(3, Null());                                            // name
        Set(4, Dec(u"2.50"));                                      // d
        // The three columns cover the three kinds: hired has a date and a time, start only a time,
        // born only a date. Cases such as time(born) giving null rest on the missing half.
        Set(5, When(u"2024-02-29 13:45:10", shDateKindDateTime));  // hired
        Set(6, When(u"08:30:00", shDateKindTime));                 // start
        Set(7, Null());                                            // year
        Set(9, Null());                                            // amount
        Set(10, When(u"1850-07-04", shDateKindDate));              // born
    }
};

// Shows which inputs keep null and which become text. A null value or a null format gives null
// unless the format has a text of its own for null. With a format, a half rounds up on the decimal
// digits (1.25d by '0.0' is 1.3), and '@@-@' puts two characters, a dash and then the third.
TEST_F(EvalConversionTest, StringOfEachType) {
    Check({
        {u"string(1234.5)", "string:1234.5"},
        {u"string(1234.5, '#,##0.00')", "string:1,234.50"},
        {u"string(year)", "null"},
        {u"string(year, '0;-0;zero;none')", "string:none"},   // the format's null text
        {u"string(1, name)", "null"},                          // a null format
        {u"string(price > 1)", "null"},                        // a boolean reads as a null number
        {u"string(d)", "string:2.50"},
        {u"string(d, '0.0')", "string:2.5"},
        {u"string(1.25d, '0.0')", "string:1.3"},
        {u"string(amount)", "null"},
        {u"string(hired)", "string:2/29/2024 1:45:10 PM"},
        {u"string(2024-02-29 00:00:00)", "string:2/29/2024"},  // midnight: general
        {u"string(born)", "string:7/4/1850"},
        {u"string(born, 'yyyy-mm-dd')", "string:1850-07-04"},
        {u"string(date('x'))", "null"},
        {u"string(start)", "string:8:30:00 AM"},
        {u"string(start, 'hh:mm')", "string:08:30"},
        {u"string(time('x'))", "null"},
        {u"string('abc')", "string:abc"},
        {u"string('abc', '@@-@')", "string:ab-c"},
        {u"string(name)", "null"},
    });
}

TEST_F(EvalConversionTest, FormatTextThatDoesNotCompileUsesTheReportDefault) {
    // The instance starts zeroed, so no default number format exists yet and the value comes out
    // in the general form.
    EXPECT_EQ(Eval(u"string(2.5, '[nonsense')"), "string:2.5");
    char16_t compiled[64];
    // An assertion that ends the test, because the steps below mean nothing without a compiled
    // format.
    ASSERT_EQ(shFormatCompileNumber(compiled, 64, u"0.000"), shFormatOk);
    // The instance keeps a pointer, so the compiled text is copied into the pool rather than left
    // in the local buffer.
    instance->numberFormat = shPoolStrDup(pool, compiled);
    EXPECT_EQ(Eval(u"string(2.5, '[nonsense')"), "string:2.500");
    EXPECT_EQ(Eval(u"string(2.5)"), "string:2.5");  // without a format: general
}

// A date format that does not compile ("ddddd": more than four d) falls
// back by the value's kind: a date shows as the short date, a date-time as
// the short date and the time, a time as the time.
TEST_F(EvalConversionTest, DateFormatThatDoesNotCompileFallsBackByKind) {
    // Returns a pool copy, since the buffer ends with the call. EXPECT is used because ASSERT
    // cannot return from a function that yields a value.
    auto compile = [&](const char16_t* text) {
        char16_t compiled[64];
        EXPECT_EQ(shFormatCompileDateTime(compiled, 64, text), shFormatOk);
        return shPoolStrDup(pool, compiled);
    };
    // The three defaults differ, so each result shows which of them was picked.
    instance->dateFormat = compile(u"[SHORTDATE]");
    instance->dateTimeFormat = compile(u"[SHORTDATE] [TIME]");
    instance->timeFormat = compile(u"[TIME]");
    // The last line is the counter-check: 'dddd' does compile, so the weekday name appears and no
    // default is used.
    Check({
        {u"string(born, 'ddddd')", "string:7/4/1850"},
        {u"string(date('2024-03-05'), 'yyyyy')", "string:3/5/2024"},
        {u"string(hired, 'ddddd')", "string:2/29/2024 1:45:10 PM"},
        {u"string(start, 'hhh')", "string:8:30:00 AM"},
        {u"string(born, 'dddd')", "string:Thursday"},
    });
}

TEST_F(EvalConversionTest, PageNumbersInXslFoRendering) {
    EXPECT_EQ(Eval(u"string(page())"), "string:1");  // a report without pages is on page 1
    // Set only after the plain page number was checked, because the flag makes page() give a mark
    // character instead. The expected texts spell the mark in UTF-8, as Value converts results:
    // U+FDD0 is EF B7 90.
    instance->SetFlag4(lxFlag4XslFoOutput, true);
    // The marks the XSL-FO writer writes as its page-number and page-count
    // elements (U+FDD0 and U+FDD1).
    Check({
        {u"string(page())", "string:\xEF\xB7\x90"},
        {u"string(pageabs())", "string:\xEF\xB7\x90"},
        {u"'p' + page()", "string:p\xEF\xB7\x90"},
        {u"'of ' + pagecount()", "string:of \xEF\xB7\x91"},
    });
}

// The readers differ in strictness. number() takes the leading digits, while real() gives 0 unless
// the whole text is a number. long() and integer() give null for a number that is not written as a
// whole one ('12.5', '1e3') but 0 for other text and for values out of range, tested on both sides
// of the limits. dec() gives null for text it cannot read.
TEST_F(EvalConversionTest, NumbersFromText) {
    Check({
        {u"number('12.5')", "number:12.5"},
        {u"number('12abc')", "number:12"},   // the leading digits
        {u"number('abc')", "number:0"},
        {u"number('1e3')", "number:1000"},
        {u"number(name)", "null"},
        {u"real('12.5')", "number:12.5"},
        {u"real('12abc')", "number:0"},
        {u"real(name)", "null"},
        {u"long('123')", "number:123"},
        {u"long(' 42 ')", "number:42"},
        {u"long('12.5')", "null"},
        {u"long('1e3')", "null"},
        {u"long('abc')", "number:0"},
        {u"long('2147483647')", "number:2147483647"},
        {u"long('2147483648')", "number:0"},
        {u"long('-2147483648')", "number:-2147483648"},
        {u"long('-2147483649')", "number:0"},
        {u"long('99999999999999999999999')", "number:0"},
        {u"long(name)", "null"},
        {u"integer('40000')", "number:0"},
        {u"integer('32767')", "number:32767"},
        {u"integer('-32768')", "number:-32768"},
        {u"integer('12.5')", "null"},
        {u"integer('x')", "number:0"},
        {u"dec('12.345')", "decimal:12.345"},
        {u"dec('abc')", "null"},
        {u"dec(name)", "null"},
        {u"dec('1.25')", "decimal:1.25"},  // as number() reads it too
    });
    // With the comma as decimal separator dec() reads text as number() does.
    shSetDecimalSeparator(u',');
    // The expected texts keep the point although the comma is in force: only the reading of text
    // follows the separator here.
    Check({
        {u"dec('1,25')", "decimal:1.25"},
        {u"number('1,25')", "number:1.25"},
        {u"dec('-0,5')", "decimal:-0.5"},
        {u"dec('1.25')", "decimal:1.25"},  // as number() reads it too
    });
    // Reached even when a line above fails, because Check uses EXPECT and does not end the test.
    shSetDecimalSeparator(u'.');
}

// Converting between kinds drops or adds a half: date(hired) loses the time, datetime(born) gains
// midnight. Parts are cut to whole numbers before use, so 2024.9, 2.9, 3.9 is 3 February 2024, and
// parts that name no real day give null instead of rolling over into the next month.
TEST_F(EvalConversionTest, DatesAndTimesFromTextAndParts) {
    Check({
        {u"date('2024-02-29')", "date:2024-02-29"},
        {u"date('2023-02-29')", "null"},
        {u"date('January 5, 2024')", "date:2024-01-05"},   // the lenient reader
        {u"date('garbage')", "null"},
        {u"date(name)", "null"},
        {u"date(hired)", "date:2024-02-29"},
        {u"date(2024, 2, 29)", "date:2024-02-29"},
        {u"date(2024, 2, 31)", "null"},                    // the calendar has no such day
        {u"date(0, 1, 1)", "null"},
        {u"date(2024, 13, 1)", "null"},
        {u"date(2024, 0, 1)", "null"},
        {u"date(2024, 1, 32)", "null"},
        {u"date(32001, 1, 1)", "null"},
        {u"date(2024.9, 2.9, 3.9)", "date:2024-02-03"},
        {u"date(year, 1, 1)", "null"},
        {u"datetime('2024-02-29 10:00:00')", "datetime:2024-02-29 10:00:00"},
        {u"datetime('x')", "null"},
        {u"datetime(born)", "datetime:1850-07-04 00:00:00"},
        {u"datetime(born, start)", "datetime:1850-07-04 08:30:00"},
        {u"datetime(born, time('x'))", "null"},
        {u"datetime(date('x'), start)", "null"},
        {u"time('10:30')", "time:10:30:00"},
        {u"time('3 PM')", "time:15:00:00"},
        {u"time('x')", "null"},
        {u"time(name)", "null"},
        {u"time(hired)", "time:13:45:10"},
        {u"time(born)", "null"},
        {u"bitmap('pic.png')", "string:pic.png"},
    });
}

// isnumber(), isdate() and istime() answer false for a null text, not null. An empty text is not
// null for isnull(), yet it is no number either.
TEST_F(EvalConversionTest, TypeTests) {
    Check({
        {u"isnumber('12.5')", "true"},
        {u"isnumber('1,5')", "false"},
        {u"isnumber('')", "false"},
        {u"isnumber(name)", "false"},
        {u"isdate('2024-02-29')", "true"},
        {u"isdate('2023-02-29')", "false"},
        {u"isdate('5 Jan 2024')", "true"},
        {u"isdate(name)", "false"},
        {u"istime('10:30')", "true"},
        {u"istime('25:00')", "false"},
        {u"istime(name)", "false"},
        {u"isnull(price)", "false"},
        {u"isnull(year)", "true"},
        {u"isnull(name)", "true"},
        {u"isnull('')", "false"},
        {u"isnull(born)", "false"},
        {u"isnull(start)", "false"},
        {u"isnull(date('x'))", "true"},
        {u"isnull(price > 1)", "true"},   // a boolean always tests as null
        {u"isnull(d)", "false"},
        {u"isnull(amount)", "true"},
    });
}

}  // namespace

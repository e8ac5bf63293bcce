// Date, time and number functions; today(), now() and rand() run on the
// injectable clock and random source.
#include "eval_fixture.h"
#include "platform/shr/clock.h"

namespace {

// Evaluates date, time and number functions and compares the results as "type:value" texts, with
// time and chance under the test's control. SetUp puts a manual clock in place of the current one
// and TearDown puts the old one back, so today() and now() give fixed results. The clock is a
// member of the fixture and must not stay registered after the test ends. Random draws are fixed
// by seeding just before the call, and the print start time comes from the in-memory item source.
class EvalDateNumberTest : public EvalTest {
protected:
    void SetUp() override {
        EvalTest::SetUp();
        // The unit is microseconds, so the last six digits are the half second that shows up as
        // .500000 in the results.
        clock.now = INT64_C(1710079506500000);  // 2024-03-10 14:05:06.5, a Sunday
        // The call returns the clock that was in force, which TearDown needs.
        previousClock = shSetClock(&clock);
        Set(5, When(u"2024-02-29 13:45:10", shDateKindDateTime));  // hired
        Set(6, When(u"08:30:00", shDateKindTime));                 // start
        Set(10, When(u"1850-07-04", shDateKindDate));              // born, a Thursday
        Set(7, Null());                                            // year
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: first the clock, then the base fixture.
        shSetClock(previousClock);
        EvalTest::TearDown();
    }
    shManualClock clock;
    shClock* previousClock = nullptr;
};

// daynumber() counts from Sunday as 1, so the Thursday of born gives 5. A part of a null date, or
// a part the value does not have, is null rather than 0.
TEST_F(EvalDateNumberTest, PartsOfDatesAndTimes) {
    Check({
        {u"year(born)", "number:1850"},   // the stored year is negative
        {u"month(born)", "number:7"},
        {u"day(born)", "number:4"},
        {u"month(2024-01-15)", "number:1"},
        {u"year(hired)", "number:2024"},
        {u"hour(start)", "number:8"},
        {u"minute(start)", "number:30"},
        {u"second(08:30:59)", "number:59"},
        {u"hour(hired)", "number:13"},
        {u"hour(born)", "null"},          // a date has no time part
        {u"year(date(year, 1, 1))", "null"},
        {u"daynumber(born)", "number:5"},
        {u"daynumber(2024-03-10)", "number:1"},
        {u"dayname(born)", "string:Thursday"},
        {u"dayname(date('x'))", "null"},
        {u"daynumber(date('x'))", "null"},
    });
    // Done after the table, whose lines need start at 08:30.
    Set(6, Null());
    EXPECT_EQ(Eval(u"minute(start)"), "null");
}

// Both functions give the second argument minus the first, so swapping the arguments flips the
// sign. daysafter() compares calendar days only: 23:59:59 and 00:00:01 are two seconds apart and
// still count as one day. For start and hired the sum is 49510 - 30600 = 18910 seconds.
TEST_F(EvalDateNumberTest, DayAndSecondDifferences) {
    Check({
        {u"daysafter(2023-12-31, 2024-01-01)", "number:1"},
        {u"daysafter(2024-01-01, 2023-12-31)", "number:-1"},
        {u"daysafter(2024-02-28, 2024-03-01)", "number:2"},   // a leap year
        {u"daysafter(2023-02-28, 2023-03-01)", "number:1"},
        {u"daysafter(1900-02-28, 1900-03-01)", "number:1"},   // 1900 was no leap year
        {u"daysafter(2000-02-28, 2000-03-01)", "number:2"},   // 2000 was
        {u"daysafter(2024-01-01 23:59:59, 2024-01-02 00:00:01)", "number:1"},
        {u"daysafter(born, 1850-08-04)", "number:31"},
        {u"daysafter(born, date('x'))", "null"},
        {u"secondsafter(08:00:00, 08:01:30)", "number:90"},
        {u"secondsafter(08:01:30, 08:00:00)", "number:-90"},
        {u"secondsafter(start, time(hired))", "number:18910"},
        {u"secondsafter(08:00:00.9, 08:00:01)", "number:1"},  // fractions are ignored
        {u"secondsafter(start, time('x'))", "null"},
    });
}

// Offsets are cut towards zero, so 1.9 moves one day on and -1.9 one day back. The half that is
// not moved stays as it was: hired keeps its time, and 08:30:00.25 keeps its fraction. Results
// that leave the range are null: 23:59:30 plus 40 seconds would pass midnight, while plus 29 just
// fits.
TEST_F(EvalDateNumberTest, RelativeDatesAndTimes) {
    Check({
        {u"relativedate(2024-02-28, 1)", "date:2024-02-29"},
        {u"relativedate(2023-02-28, 1)", "date:2023-03-01"},
        {u"relativedate(2024-12-31, 1)", "date:2025-01-01"},
        {u"relativedate(2024-03-01, -1)", "date:2024-02-29"},
        {u"relativedate(2024-01-31, 1.9)", "date:2024-02-01"},   // truncated
        {u"relativedate(2024-01-31, -1.9)", "date:2024-01-30"},
        {u"relativedate(hired, 1)", "datetime:2024-03-01 13:45:10"},
        {u"relativedate(born, year)", "null"},
        {u"relativedate(2024-01-01, 1e15)", "null"},
        {u"relativedate(0001-01-01, -1)", "null"},
        {u"relativedate(date('x'), 1)", "null"},
        {u"relativetime(23:59:30, 40)", "null"},   // no wrap past midnight
        {u"relativetime(00:00:10, -20)", "null"},
        {u"relativetime(23:59:30, 29)", "time:23:59:59"},
        {u"relativetime(00:00:10, -10)", "time:00:00:00"},
        {u"relativetime(10:00:00, 3661)", "time:11:01:01"},
        {u"relativetime(08:30:00.25, 1)", "time:08:30:01.250000"},
        {u"relativetime(time(hired), 1)", "time:13:45:11"},
        {u"relativetime(start, year)", "null"},
        {u"relativetime(start, 1e300)", "null"},
    });
}

// The order of steps matters, as each one adds a single condition: clock only, printing without a
// start time, printing with one, and a start time without printing.
TEST_F(EvalDateNumberTest, TodayAndNowReadTheClockOrThePrintStart) {
    Check({
        {u"today()", "datetime:2024-03-10 14:05:06.500000"},
        {u"now()", "time:14:05:06.500000"},
        {u"date(today()) = today()", "false"},   // today() keeps the time of day
        {u"date(today()) = 2024-03-10", "true"},
    });
    // One day in microseconds. The next result moves with it, so today() reads the clock at each
    // evaluation.
    clock.now += INT64_C(86400000000);
    EXPECT_EQ(Eval(u"today()"), "datetime:2024-03-11 14:05:06.500000");

    instance->SetFlag2(lxFlag2Printing, true);
    EXPECT_EQ(Eval(u"today()"), "datetime:2024-03-11 14:05:06.500000");  // no start recorded
    // The flag makes PrintStartTime hand out the value that is filled in next.
    source.hasPrintStart = true;
    shParseDateTime(&source.printStart, u"2024-01-02 03:04:05", shDateKindDateTime);
    EXPECT_EQ(Eval(u"today()"), "datetime:2024-01-02 03:04:05");
    EXPECT_EQ(Eval(u"now()"), "time:03:04:05");
    // The start time is still recorded here, but it counts only while the printing flag is set.
    instance->SetFlag2(lxFlag2Printing, false);
    EXPECT_EQ(Eval(u"today()"), "datetime:2024-03-11 14:05:06.500000");
}

// Halves round away from zero, and a negative digit count rounds left of the point: 1250 with -2
// is 12.5 hundreds, so 1300. With 0.5 digits the scale is about 3.162, so 1.5 becomes 4.74, then
// 5, then 1.58. round(-0.4, 0) goes through string() because the fixture prints minus zero as 0
// and would hide a stray sign. int() goes down (-2.5 to -3) where truncate() goes towards zero.
// mod() takes the sign of its first argument, and a zero divisor gives not-a-number for doubles
// but null for decimals.
TEST_F(EvalDateNumberTest, RoundingAndTruncation) {
    Check({
        {u"round(2.5, 0)", "number:3"},
        {u"round(-2.5, 0)", "number:-3"},
        {u"round(2.4, 0)", "number:2"},
        {u"round(-2.4, 0)", "number:-2"},
        {u"round(0.125, 2)", "number:0.13"},
        {u"round(-0.125, 2)", "number:-0.13"},
        {u"round(1.005, 2)", "number:1.01"},       // 100.4999... reaches 101
        {u"round(1234.5678, -2)", "number:1200"},
        // On the exact decimal form: a value that needs no rounding comes
        // back unchanged however large it is, others round as written.
        {u"round(1e16, 0)", "number:1e+16"},
        {u"round(-1e16, 2)", "number:-1e+16"},
        {u"round(1e14, 2)", "number:100000000000000"},
        {u"round(9007199254740993, 0)", "number:9007199254740992"},
        {u"round(1e300, 2)", "number:1e+300"},
        {u"round(123456789012.345, 2)", "number:123456789012.35"},
        {u"round(2.675, 2)", "number:2.68"},
        {u"round(0.285, 2)", "number:0.29"},
        {u"round(-1.255, 2)", "number:-1.26"},
        {u"round(0.49999999999999994, 0)", "number:0"},
        {u"round(0.5, 0)", "number:1"},
        {u"round(-0.5, 0)", "number:-1"},
        {u"round(0.05, 1)", "number:0.1"},
        {u"round(0.04, 1)", "number:0"},
        {u"round(0.0004, 2)", "number:0"},
        {u"round(9.99, 1)", "number:10"},
        {u"round(-999.95, 1)", "number:-1000"},
        {u"round(99.5, -2)", "number:100"},
        {u"string(round(-0.4, 0))", "string:0"},
        {u"round(1.6e308, -308)", "number:inf"},
        {u"round(1250, -2)", "number:1300"},
        {u"round(-1249.99, -2)", "number:-1200"},
        {u"round(4.9e27, -28)", "number:0"},
        {u"round(1.5e-30, 31)", "number:1.5e-30"},
        {u"round(1.25e-30, 31)", "number:1.3e-30"},
        {u"string(round(1e14, 2), '#,##0.00')", "string:100,000,000,000,000.00"},
        {u"round(1.5, 0.5)", "number:1.5811388300841895"},  // 10^0.5 as the scale
        {u"round(0, 2)", "number:0"},
        {u"round(year, 2)", "null"},
        {u"round(2.5, year)", "null"},
        {u"truncate(-2.7, 0)", "number:-2"},
        {u"truncate(2.7, 0)", "number:2"},
        {u"truncate(2.9999999999999996, 0)", "number:3"},  // the 5e-15 allowance
        {u"truncate(1.239, 2)", "number:1.23"},
        {u"truncate(-1.239, 2)", "number:-1.23"},
        {u"truncate(year, 0)", "null"},
        {u"ceiling(2.1)", "number:3"},
        {u"ceiling(-2.1)", "number:-2"},
        {u"int(2.5)", "number:2"},
        {u"int(-2.5)", "number:-3"},
        {u"sign(-3)", "number:-1"},
        {u"sign(0)", "number:0"},
        {u"sign(4)", "number:1"},
        {u"abs(-2)", "number:2"},
        {u"abs(-2.50d)", "decimal:2.50"},
        {u"abs(year)", "null"},
        {u"mod(7, 3)", "number:1"},
        {u"mod(-7, 3)", "number:-1"},
        {u"mod(7, -3)", "number:1"},
        {u"mod(7, 0)", "number:nan"},
        {u"mod(7.5d, 2d)", "decimal:1.5"},
        {u"mod(-7d, 3d)", "decimal:-1"},
        {u"mod(7d, 0d)", "null"},
        {u"mod(7.5d, 2)", "number:1.5"},   // decimal and number: doubles
        {u"mod(year, 2)", "null"},
    });
}

// Bad arguments end in different ways: log() and asin() pass on infinity or not-a-number, while
// sqrt() and fact() give null. fact() stops at 170 because 171! is beyond the largest double.
// rgb() cuts each part to a whole number, keeps its low eight bits and puts red lowest: 1 + 2 *
// 256 + 3 * 65536 = 197121, and -1 becomes 255.
TEST_F(EvalDateNumberTest, ElementaryFunctions) {
    Check({
        {u"sin(0)", "number:0"},
        {u"cos(0)", "number:1"},
        {u"tan(0)", "number:0"},
        {u"asin(2)", "number:nan"},
        {u"acos(1)", "number:0"},
        {u"atan(1)", "number:0.7853981633974483"},
        {u"exp(0)", "number:1"},
        {u"log(1)", "number:0"},
        {u"log(0)", "number:-inf"},
        {u"log(-1)", "number:nan"},
        {u"logten(1000)", "number:3"},
        {u"logten(0)", "number:-inf"},
        {u"sqrt(-1)", "null"},
        {u"sqrt(0)", "number:0"},
        {u"sqrt(16)", "number:4"},
        {u"pi(2)", "number:6.283185307179586"},
        {u"pi(year)", "null"},
        {u"sin(year)", "null"},
        {u"fact(0)", "null"},
        {u"fact(1)", "number:1"},
        {u"fact(5)", "number:120"},
        {u"fact(3.5)", "null"},
        {u"fact(-3)", "null"},
        {u"fact(171)", "null"},
        {u"fact(year)", "null"},
        {u"rgb(255, 0, 0)", "number:255"},
        {u"rgb(0, 0, 255)", "number:16711680"},
        {u"rgb(256, 0, 0)", "number:0"},
        {u"rgb(-1, 0, 0)", "number:255"},
        {u"rgb(1.9, 2.9, 3.9)", "number:197121"},
        {u"rgb(1e300, 0, 0)", "number:0"},
        {u"rgb(year, 0, 0)", "null"},
    });
    // Compared with a tolerance instead of as text, since the last digit of exp() may differ
    // between math libraries.
    double e = EvalExprDouble(Tree(u"exp(1)"), Context());
    EXPECT_NEAR(e, 2.718281828459045, 1e-15);
    double f = EvalExprDouble(Tree(u"fact(170)"), Context());
    // Dividing by the expected value makes the tolerance relative; at this size a fixed difference
    // of 1e-13 could never be told from zero.
    EXPECT_NEAR(f / 7.257415615307999e306, 1.0, 1e-13);
}

TEST_F(EvalDateNumberTest, RandDrawsFromTheSeededSource) {
    shSeedRandom(1);  // the first draw is 41
    EXPECT_EQ(Eval(u"rand(32768)"), "number:41");
    // Seeded again before each check, so that every one of them starts from the same first draw
    // and only the argument differs.
    shSeedRandom(1);
    EXPECT_EQ(Eval(u"rand(100)"), "number:1");
    shSeedRandom(1);
    EXPECT_EQ(Eval(u"rand(1)"), "number:1");
    Check({
        {u"rand(0)", "null"},
        {u"rand(-1)", "null"},
        {u"rand(year)", "null"},
    });
    shSeedRandom(7);
    // Compiled once and evaluated 200 times, so the draws come from one tree and follow each other
    // in the sequence.
    ExprNode* tree = Tree(u"rand(6)");
    for (int i = 0; i < 200; ++i) {
        double v = EvalExprDouble(tree, Context());
        // Checks the range, both ends included, and that the value is whole; the draws themselves
        // are not pinned down.
        EXPECT_TRUE(v >= 0 && v <= 6 && v == std::floor(v)) << v;
    }
}

}  // namespace

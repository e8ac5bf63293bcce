// Spinning masked values: numbers within the spin range, the date or time
// part at the caret, and a list of values stepped through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shr/clock.h"
#include "platform/shr/edit_mask.h"
#include "platform/shr/edit_mask_spin.h"

namespace {

TEST(EditMaskSpin, RangeTextGivesItsBounds) {
    struct Case {
        const char16_t* text;
        const char16_t* low;
        const char16_t* high;
    } cases[] = {{u"0~500000", u"0", u"500000"}, {u"~9", u"", u"9"}, {u"-5~", u"-5", u""}, {u"", u"", u""},
                 {u"2024-01-01~2024-12-31", u"2024-01-01", u"2024-12-31"}};
    for (const Case& c : cases) {
        const shSpinRange range = shEditMaskSpinRange(c.text);
        EXPECT_EQ(range.low, c.low);
        EXPECT_EQ(range.high, c.high);
    }
}

TEST(EditMaskSpin, NumbersStepByTheIncrementInsideTheRange) {
    struct Case {
        double value;
        bool isNull;
        int increment;
        int steps;
        const char16_t* range;
        double result;
    } cases[] = {
        {10, false, 0, 1, u"", 11},            // no increment steps by one
        {10, false, 5, -1, u"", 5},
        {10, false, 500, 3, u"0~1000", 1000},  // stops at the top
        {10, false, 500, -1, u"0~1000", 0},    // and at the bottom
        {2.5, false, 1, 1, u"", 3.5},
        {0, true, 5, 1, u"", 0},               // nothing typed: starts at 0
        {0, true, 5, 1, u"10~20", 10},         // or at the bound nearer to it
        {0, true, 5, -1, u"-20~-10", -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.steps);
        EXPECT_DOUBLE_EQ(shEditMaskSpinNumber(c.value, c.isNull, c.increment, c.steps, shEditMaskSpinRange(c.range)),
                         c.result);
    }
}

TEST(EditMaskSpin, DatesAndTimesStepThePartAtTheCaret) {
    struct Case {
        int kind;
        const char16_t* mask;
        const char16_t* picture;
        int at;
        int increment;
        int steps;
        const char16_t* range;
        const char16_t* result;  // null: refused, nothing changes
    } cases[] = {
        {shMaskDate, u"dd/mm/yyyy", u"31/01/2024", 0, 0, 1, u"", u"01/02/2024"},  // a day on
        {shMaskDate, u"dd/mm/yyyy", u"31/01/2024", 3, 0, 1, u"", u"29/02/2024"},  // a month on, day kept inside
        {shMaskDate, u"dd/mm/yyyy", u"29/02/2024", 9, 0, 1, u"", u"28/02/2025"},  // a year on
        {shMaskDate, u"dd/mm/yyyy", u"29/02/2024", 10, 0, -1, u"", u"28/02/2023"}, // past the end: the year
        {shMaskDate, u"dd/mm/yyyy", u"29/02/2024", 2, 7, 1, u"", u"07/03/2024"},  // on the literal: the day
        {shMaskDate, u"dd/mm/yyyy", u"10/03/2024", 0, 0, -20, u"2024-03-01~2024-03-31", u"01/03/2024"},
        {shMaskDate, u"dd/mm/yyyy", u"31/02/2024", 0, 0, 1, u"", nullptr},       // no date
        {shMaskDate, u"dd/mm/yyyy", u"31/12/9999", 0, 0, 1, u"", nullptr},       // past the last year
        {shMaskTime, u"hh:mm", u"23:50", 3, 15, 1, u"", u"00:05"},               // wraps round midnight
        {shMaskTime, u"hh:mm", u"00:10", 0, 0, -1, u"", u"23:10"},
        {shMaskDateTime, u"dd/mm/yyyy hh:mm", u"31/12/2024 23:30", 14, 45, 1, u"", u"01/01/2025 00:15"},
        {shMaskDateTime, u"dd/mm/yyyy hh:mm", u"01/01/2025 00:15", 11, 0, -1, u"", u"31/12/2024 23:15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.picture, c.picture + 0) << c.at << "/" << c.steps);
        const shEditMask m = shEditMaskCompile(c.kind, c.mask);
        std::u16string out = u"unchanged";
        const bool spun = shEditMaskSpinDateTime(m, c.picture, c.at, c.increment, c.steps, shEditMaskSpinRange(c.range), &out);
        EXPECT_EQ(spun, c.result != nullptr);
        if (c.result != nullptr) EXPECT_EQ(out, c.result);
        else EXPECT_EQ(out, u"unchanged");
    }
}

// A blank picture starts at the current date and takes no step.
TEST(EditMaskSpin, ABlankDateStartsToday) {
    shManualClock clock;
    clock.now = int64_t(19797) * 86400 * 1000000 + int64_t(9 * 3600) * 1000000;  // 2024-03-15 09:00
    shClock* before = shSetClock(&clock);
    const shEditMask m = shEditMaskCompile(shMaskDate, u"dd/mm/yyyy");
    std::u16string out;
    EXPECT_TRUE(shEditMaskSpinDateTime(m, shEditMaskBlank(m), 0, 0, 1, {}, &out));
    EXPECT_EQ(out, u"15/03/2024");
    shSetClock(before);
}

TEST(EditMaskSpin, AListIsSteppedThroughAndStopsAtItsEnds) {
    const std::vector<std::u16string> values{u"A", u"B", u"C"};
    struct Case {
        const char16_t* current;
        int steps;
        int index;
    } cases[] = {{u"A", 1, 1}, {u"B", -1, 0}, {u"C", 1, 2}, {u"A", -1, 0}, {u"x", 1, 0}, {u"x", -1, 2}, {u"", 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(shEditMaskSpinList(values, c.current, c.steps), c.index) << c.steps;
    EXPECT_EQ(shEditMaskSpinList({}, u"A", 1), -1);
}

}  // namespace

// Date and time axes: the unit and step chosen for a span, the ends aligned
// to whole steps, the divisions, the positions of values and the tick
// values stepped from the minimum.
#include "graph_fixture.h"

#include "graph/graph_axis.h"
#include "graph/graph_text_columns.h"

namespace {

using namespace graphtest;

shDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int micro = 0) {
    shDateTime r{};
    r.fraction = micro;
    r.year = int16_t(year - 1900);
    r.month = uint8_t(month - 1);
    r.day = uint8_t(day);
    r.hour = uint8_t(hour);
    r.minute = uint8_t(minute);
    r.second = uint8_t(second);
    return r;
}

shDateTime DateOnly(int year, int month, int day) {
    shDateTime r = At(year, month, day);
    r.hour = shTimeNullHour;
    return r;
}

shDateTime TimeOnly(int hour, int minute, int second = 0) {
    shDateTime r = At(1900, 1, 1, hour, minute, second);
    r.year = shDateNullYear;
    r.month = 0;
    r.day = 0;
    return r;
}

class DateAxisTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        Make(400, 300);
        axis = graph->valueAxis;
    }
    void Scale(int type, const shDateTime& lo, const shDateTime& hi) {
        axis->dataType = type;
        GraphDateTimeValue* a = HeapNewLike<GraphDateTimeValue>(graph, axis->valueText, &lo);
        GraphDateTimeValue* b = HeapNewLike<GraphDateTimeValue>(graph, axis->valueText, &hi);
        ASSERT_EQ(axis->Scale(a, b), 0);
        HeapDelete(a);
        HeapDelete(b);
    }
    shDateTime Minimum() const { return static_cast<GraphDateTimeValue*>(axis->minValDateTime)->record(); }
    shDateTime Maximum() const { return static_cast<GraphDateTimeValue*>(axis->maxValDateTime)->record(); }
    // The tick values the label cursor walks through.
    std::vector<shDateTime> Ticks() {
        std::vector<shDateTime> out;
        GraphEnsureTextReport(graph);
        if (axis->FirstLabel() == 0) {
            for (;;) {
                shDateTime r{};
                axis->labelValue->GetDateTime(&r);
                out.push_back(r);
                GraphValue* shown = axis->labelCursor;
                const int step = axis->NextLabel();
                HeapDelete(shown);
                if (step != 0) break;
            }
        }
        HeapDelete(axis->TakeLabelCursor());
        GraphDestroyTextReport(graph);
        return out;
    }
    GraphAxis* axis = nullptr;
};

bool Same(const shDateTime& a, const shDateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second && a.fraction == b.fraction;
}

std::string Show(const shDateTime& r) {
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d.%06d", r.year + 1900, r.month + 1, r.day, r.hour,
                  r.minute, r.second, int(r.fraction));
    return text;
}

TEST_F(DateAxisTest, UnitStepAlignmentAndDivisions) {
    struct Case {
        const char* name;
        int type;
        shDateTime lo, hi;
        int unit, step, divisions;
        shDateTime minimum, maximum;
    } cases[] = {
        // 69 days: days in steps of 14, the maximum one day on.
        {"date, 69 days", 4, DateOnly(2006, 1, 10), DateOnly(2006, 3, 20), 3, 14, 5, DateOnly(2006, 1, 10),
         DateOnly(2006, 3, 21)},
        // One morning: the span of its own (not from midnight), in minutes
        // by half hours from 8:00 to noon.
        {"morning", 3, At(2006, 5, 4, 8, 15), At(2006, 5, 4, 11, 40), 5, 30, 8, At(2006, 5, 4, 8),
         At(2006, 5, 4, 12)},
        // Five minutes past noon: minutes from 12:00 to 12:05.
        {"five minutes", 3, At(2024, 3, 10, 12), At(2024, 3, 10, 12, 5), 5, 1, 5, At(2024, 3, 10, 12),
         At(2024, 3, 10, 12, 5)},
        // 400 days: months in steps of 2, from the first of an even month.
        {"400 days", 3, At(2006, 4, 17, 9, 30), At(2007, 5, 22, 18), 2, 2, 8, At(2006, 3, 1), At(2007, 7, 1)},
        // Equal ends on a date axis: the instant is the minimum, and a week
        // on the maximum, in days.
        {"equal dates", 4, DateOnly(2006, 2, 15), DateOnly(2006, 2, 15), 3, 1, 7, DateOnly(2006, 2, 15),
         DateOnly(2006, 2, 22)},
        // Equal times: twelve hours on.
        {"equal times", 5, TimeOnly(0, 0), TimeOnly(0, 0), 4, 2, 6, TimeOnly(0, 0), TimeOnly(12, 0)},
        // Every value at one time: the first tick is that time.
        {"time axis", 5, TimeOnly(9, 0), TimeOnly(9, 0), 4, 2, 6, TimeOnly(9, 0), TimeOnly(21, 0)},
        {"one instant", 3, At(2024, 3, 10, 12, 7), At(2024, 3, 10, 12, 7), 4, 2, 6, At(2024, 3, 10, 12, 7),
         At(2024, 3, 11, 0, 7)},
        // Ten years: whole years in steps of 2, to the next January.
        {"ten years", 4, DateOnly(1996, 3, 3), DateOnly(2006, 7, 9), 1, 2, 6, DateOnly(1996, 1, 1),
         DateOnly(2008, 1, 1)},
        // A maximum with a time past the unit moves up to the next unit, so
        // that it stays above the data: 10:40 is not cut to 10:00, a day's
        // afternoon not to its midnight.
        {"late in the hour", 3, At(2006, 5, 4, 0, 0), At(2006, 5, 4, 10, 40), 4, 2, 6, At(2006, 5, 4),
         At(2006, 5, 4, 12)},
        {"afternoon", 3, At(2024, 2, 2, 16, 45), At(2024, 3, 22, 14, 5), 3, 7, 8, At(2024, 2, 2), At(2024, 3, 29)},
        {"first of a month", 3, At(2024, 1, 8, 9), At(2024, 9, 1, 10), 2, 1, 9, At(2024, 1, 1), At(2024, 10, 1)},
        // Across midnight the span counts the day: four hours, in minutes.
        {"across midnight", 3, At(2006, 1, 1, 22), At(2006, 1, 2, 2), 5, 30, 8, At(2006, 1, 1, 22),
         At(2006, 1, 2, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        axis->tickUnit = 0;
        axis->divisions = 0;
        Scale(c.type, c.lo, c.hi);
        EXPECT_EQ(axis->tickUnit, c.unit);
        EXPECT_EQ(axis->majorStep, c.step);
        EXPECT_EQ(axis->divisions, c.divisions);
        EXPECT_TRUE(Same(Minimum(), c.minimum)) << Show(Minimum());
        EXPECT_TRUE(Same(Maximum(), c.maximum)) << Show(Maximum());
    }
}

TEST_F(DateAxisTest, ShortSpansOfTheUsersEnds) {
    struct Case {
        const char* name;
        shDateTime lo, hi;
        int unit, step, divisions;
        shDateTime maximum;
    } cases[] = {
        {"minutes", TimeOnly(10, 3), TimeOnly(10, 29), 5, 5, 5, TimeOnly(10, 30)},
        {"seconds", TimeOnly(10, 0, 0), TimeOnly(10, 0, 50), 6, 10, 5, TimeOnly(10, 0, 50)},
        {"microseconds", TimeOnly(10, 0, 0), At(1900, 1, 1, 10, 0, 0, 350), 7, 50, 7, At(1900, 1, 1, 10, 0, 0, 350)},
        // One microsecond: a step of one.
        {"one microsecond", TimeOnly(10, 0, 0), At(1900, 1, 1, 10, 0, 0, 1), 7, 1, 1, At(1900, 1, 1, 10, 0, 0, 1)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (shDateTime* r : {&c.hi, &c.maximum}) {
            r->year = shDateNullYear;
            r->month = 0;
            r->day = 0;
        }
        axis->dataType = 5;
        axis->autoscale = 0;
        ASSERT_EQ(axis->SetDateTimeRange(c.lo, c.hi), 0);
        Scale(5, c.lo, c.hi);
        EXPECT_EQ(axis->tickUnit, c.unit);
        EXPECT_EQ(axis->majorStep, c.step);
        EXPECT_EQ(axis->divisions, c.divisions);
        EXPECT_TRUE(Same(Minimum(), c.lo)) << Show(Minimum());
        EXPECT_TRUE(Same(Maximum(), c.maximum)) << Show(Maximum());
    }
}

TEST_F(DateAxisTest, RoundToUnitWinsOverTheSpan) {
    axis->roundTo = 3;
    axis->roundToUnit = 2;
    Scale(4, DateOnly(2006, 1, 10), DateOnly(2006, 3, 20));
    EXPECT_EQ(axis->tickUnit, 2);
    EXPECT_EQ(axis->majorStep, 3);
    EXPECT_TRUE(Same(Minimum(), DateOnly(2006, 1, 1)));
    EXPECT_TRUE(Same(Maximum(), DateOnly(2006, 4, 1)));
    EXPECT_EQ(axis->divisions, 1);
}

TEST_F(DateAxisTest, TheUsersEndsAreKeptAndOnlyTheMaximumAligned) {
    axis->dataType = 4;
    ASSERT_EQ(axis->SetDateTimeRange(DateOnly(2006, 1, 10), DateOnly(2006, 3, 20)), 0);
    axis->autoscale = 0;
    Scale(4, DateOnly(2000, 1, 1), DateOnly(2010, 1, 1));
    EXPECT_TRUE(Same(Minimum(), DateOnly(2006, 1, 10)));
    EXPECT_TRUE(Same(Maximum(), DateOnly(2006, 3, 21)));
    EXPECT_EQ(axis->majorStep, 14);
}

TEST_F(DateAxisTest, PositionsOfValues) {
    Scale(4, DateOnly(2006, 1, 10), DateOnly(2006, 3, 20));  // days, 2006-01-10 .. 2006-03-21 (70 days)
    auto position = [&](const shDateTime& r) {
        GraphDateTimeValue* v = HeapNewLike<GraphDateTimeValue>(graph, axis->valueText, &r);
        const int p = axis->ValuePosition(100, 800, v);
        HeapDelete(v);
        return p;
    };
    EXPECT_EQ(position(DateOnly(2006, 1, 10)), 100);
    EXPECT_EQ(position(DateOnly(2006, 1, 24)), 240);
    EXPECT_EQ(position(DateOnly(2006, 3, 21)), 800);
    EXPECT_EQ(position(DateOnly(2005, 12, 1)), 100);  // before the minimum
    EXPECT_EQ(position(DateOnly(2007, 1, 1)), 800);   // after the maximum
    // Downward too (a vertical axis).
    GraphDateTimeValue* mid = HeapNewLike<GraphDateTimeValue>(graph, axis->valueText, nullptr);
    mid->SetDateTime(DateOnly(2006, 2, 14));  // day 35 of 70
    EXPECT_EQ(axis->ValuePosition(300, 100, mid), 200);
    HeapDelete(mid);
}

TEST_F(DateAxisTest, MonthPositionsCountTheDaysOfTheirMonth) {
    // Months from 2000-01 (January 2000 has 31 days, February of 2000 29,
    // of 1900 28): the middle of a month lies inside its twelfth.
    struct Case {
        shDateTime lo, hi, value;
        int expected;
    } cases[] = {
        {DateOnly(2000, 1, 5), DateOnly(2000, 12, 20), DateOnly(2000, 2, 15), 1200 + 1200 * 14 / 29},
        {DateOnly(2004, 1, 5), DateOnly(2004, 12, 20), DateOnly(2004, 2, 15), 1200 + 1200 * 14 / 29},
        {DateOnly(2006, 1, 5), DateOnly(2006, 12, 20), DateOnly(2006, 2, 15), 1200 + 1200 * 14 / 28},
        {DateOnly(1900, 1, 5), DateOnly(1900, 12, 20), DateOnly(1900, 2, 15), 1200 + 1200 * 14 / 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.value));
        Scale(4, c.lo, c.hi);
        ASSERT_EQ(axis->tickUnit, 2);
        ASSERT_EQ(axis->majorStep, 2);  // 2000-01-01 .. 2001-01-01 in twelve months
        GraphDateTimeValue* v = HeapNewLike<GraphDateTimeValue>(graph, axis->valueText, &c.value);
        EXPECT_NEAR(axis->ValuePosition(0, 12 * 1200, v), c.expected, 1);
        HeapDelete(v);
    }
}

TEST_F(DateAxisTest, TicksStepFromTheMinimumToTheMaximum) {
    Scale(4, DateOnly(2006, 1, 10), DateOnly(2006, 3, 20));
    const std::vector<shDateTime> ticks = Ticks();
    const shDateTime expected[] = {DateOnly(2006, 1, 10), DateOnly(2006, 1, 24), DateOnly(2006, 2, 7),
                                   DateOnly(2006, 2, 21), DateOnly(2006, 3, 7), DateOnly(2006, 3, 21)};
    ASSERT_EQ(ticks.size(), std::size(expected));
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_TRUE(Same(ticks[i], expected[i])) << Show(ticks[i]);

    Scale(3, At(2006, 4, 17, 9, 30), At(2007, 5, 22, 18));  // months by 2
    const std::vector<shDateTime> months = Ticks();
    ASSERT_EQ(months.size(), 9u);
    EXPECT_TRUE(Same(months.front(), At(2006, 3, 1)));
    EXPECT_TRUE(Same(months[4], At(2006, 11, 1)));
    EXPECT_TRUE(Same(months[5], At(2007, 1, 1)));
    EXPECT_TRUE(Same(months.back(), At(2007, 7, 1)));
}

}  // namespace

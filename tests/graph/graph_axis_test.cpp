// Axes: automatic scaling of number axes, the position mapping, the tick
// label sequence and the setters' refusals.
#include "graph_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "graph/graph_axis.h"
#include "graph/graph_layout.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_types.h"

namespace {

using namespace graphtest;

class AxisTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        Make(400, 300);
        axis = graph->valueAxis;
    }
    void Scale(double lo, double hi) {
        GraphNumberValue* a = HeapNewLike<GraphNumberValue>(graph, axis->valueText, lo);
        GraphNumberValue* b = HeapNewLike<GraphNumberValue>(graph, axis->valueText, hi);
        axis->Scale(a, b);
        HeapDelete(a);
        HeapDelete(b);
    }
    // The tick values in the order the cursor gives them: upward from the
    // start, then downward.
    std::vector<double> Labels() {
        std::vector<double> out;
        GraphEnsureTextReport(graph);
        if (axis->FirstLabel() != 0) return out;
        auto take = [&] {
            double v = 0;
            axis->labelValue->GetNumber(&v);
            out.push_back(v);
        };
        take();
        for (;;) {
            GraphValue* shown = axis->labelCursor;
            const int step = axis->NextLabel();
            HeapDelete(shown);
            if (step != 0) break;
            take();
        }
        if (axis->FirstLabel() == 0) {
            for (;;) {
                GraphValue* shown = axis->labelCursor;
                const int step = axis->PreviousLabel();
                HeapDelete(shown);
                if (step != 0) break;
                take();
            }
        }
        GraphDestroyTextReport(graph);
        return out;
    }
    GraphAxis* axis = nullptr;
};

TEST_F(AxisTest, AutomaticScalingOfNumbers) {
    struct Case {
        double lo, hi;
        int scaleType;
        int autoscale;
        int majorDivisions;
        double minimum, maximum, step;
        int divisions;
    } cases[] = {
        {3, 87, 0, 1, 0, 0, 90, 30, 3},
        {-12, 47, 0, 1, 0, -20, 50, 10, 7},
        {5, 5, 0, 1, 0, 0, 5, 1, 5},
        {0, 0, 0, 1, 0, 0, 10, 5, 2},
        {0, 0, 1, 1, 0, 1, 10, 0.25, 4},
        {0.2, 0.35, 0, 1, 0, 0, 0.35, 0.05, 7},
        {0, 100, 0, 0, 0, 0, 100, 50, 2},
        {1, 100, 0, 1, 12, 0, 100, 100.0 / 12, 12},
        {0, 1000, 0, 1, 0, 0, 1000, 500, 2},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.lo) + ".." + std::to_string(c.hi);
        axis->scaleType = c.scaleType;
        axis->autoscale = c.autoscale;
        axis->majorDivisions = int16_t(c.majorDivisions);
        if (c.autoscale == 0) axis->SetRange(c.lo, c.hi);
        Scale(c.lo, c.hi);
        EXPECT_NEAR(axis->minimumValue, c.minimum, 1e-9) << label;
        EXPECT_NEAR(axis->maximumValue, c.maximum, 1e-9) << label;
        EXPECT_NEAR(axis->majorStep, c.step, 1e-7) << label;
        EXPECT_EQ(axis->divisions, c.divisions) << label;
    }
}

// Data of any magnitude scale as the same digits do at magnitude 1: an
// axis of 1e-9 to 3e-9 runs from 0 to 3e-9 in steps of 5e-10, one with
// -2e-9 crosses the origin in steps of 1e-9, and so on up to 1e15.
TEST_F(AxisTest, ScalingHoldsAtEveryMagnitude) {
    for (int k = -15; k <= 15; ++k) {
        const double m = std::pow(10.0, k);
        const std::string label = "1e" + std::to_string(k);
        Scale(1 * m, 3 * m);
        EXPECT_NEAR(axis->minimumValue / m, 0, 1e-9) << label;
        EXPECT_NEAR(axis->maximumValue / m, 3, 1e-9) << label;
        EXPECT_NEAR(axis->majorStep / m, 0.5, 1e-9) << label;
        EXPECT_EQ(axis->divisions, 6) << label;
        Scale(-2 * m, 3 * m);
        EXPECT_NEAR(axis->minimumValue / m, -2, 1e-9) << label;
        EXPECT_NEAR(axis->maximumValue / m, 3, 1e-9) << label;
        EXPECT_NEAR(axis->majorStep / m, 1, 1e-9) << label;
        // The labels walk the whole scale: -2 .. 3 times the magnitude.
        std::vector<double> ticks = Labels();
        std::sort(ticks.begin(), ticks.end());
        ASSERT_EQ(ticks.size(), 6u) << label;
        for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i] / m, double(i) - 2, 1e-9) << label;
    }
}

// Data near the largest number: the scale holds them, its range past the
// largest number; its ticks are round numbers from the origin, each end
// reached, and a value maps inside the plot on the side of its sign.
TEST_F(AxisTest, ScalingNearTheLargestNumber) {
    struct Case {
        double lo, hi;
    } cases[] = {{-1.7e308, 1.7e308}, {0, 1.7e308}, {-1.7e308, 0}, {1e308, 1.79e308}, {-1.79e308, 2e307}};
    for (const Case& c : cases) {
        char label[64];
        std::snprintf(label, sizeof label, "%g..%g", c.lo, c.hi);
        Scale(c.lo, c.hi);
        ASSERT_TRUE(std::isfinite(axis->minimumValue) && std::isfinite(axis->maximumValue)) << label;
        EXPECT_LE(axis->minimumValue, std::min(c.lo, 0.0)) << label;
        EXPECT_GE(axis->maximumValue, std::max(c.hi, 0.0)) << label;
        std::vector<double> ticks = Labels();
        std::sort(ticks.begin(), ticks.end());
        ASSERT_GE(ticks.size(), 3u) << label;
        EXPECT_LE(ticks.size(), 12u) << label;
        EXPECT_NE(std::find(ticks.begin(), ticks.end(), 0.0), ticks.end()) << label;
        for (size_t i = 1; i < ticks.size(); ++i) {
            EXPECT_NEAR(ticks[i] - ticks[i - 1], axis->majorStep, axis->majorStep * 1e-9) << label;
        }
        EXPECT_LE(ticks.front() - axis->majorStep, c.lo) << label << ": the lowest tick is the last below";
        EXPECT_GE(ticks.back() + axis->majorStep, c.hi) << label;
        // Upward from a bottom of 300 to a top of 0.
        const int zero = axis->ZeroPosition(300, 0);
        if (c.lo < 0) {
            EXPECT_GT(axis->Position(300, 0, c.lo), zero) << label;
        }
        if (c.hi > 0) {
            EXPECT_LT(axis->Position(300, 0, c.hi), zero) << label;
        }
        EXPECT_GT(axis->MajorPitch(300), 300.0 / 40) << label;
    }
}

// Infinite and undefined values have no place on a scale: one given as an
// extreme counts as the origin, a manual end is refused, and a walk of
// labels from an unusable scale ends.
TEST_F(AxisTest, ValuesWithoutAPlace) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    Scale(-inf, 40);
    EXPECT_EQ(axis->minimumValue, 0);
    EXPECT_EQ(axis->maximumValue, 40);
    Scale(nan, nan);
    EXPECT_EQ(axis->minimumValue, 0);
    EXPECT_EQ(axis->maximumValue, 10);
    axis->minimumValue = 0;
    axis->maximumValue = 5;
    EXPECT_EQ(axis->SetMinimum(-inf), -1);
    EXPECT_EQ(axis->SetMaximum(inf), -1);
    EXPECT_EQ(axis->SetRange(-inf, inf), -1);
    EXPECT_EQ(axis->SetRange(nan, 1), -1);
    EXPECT_EQ(axis->maximumValue, 5);
    // A step lost in the magnitude of the ends.
    axis->minimumValue = 1e20;
    axis->maximumValue = 2e20;
    axis->majorStep = 1;
    EXPECT_EQ(Labels(), (std::vector<double>{1e20})) << "the walk ends where the step moves nothing";
    axis->minimumValue = -nan;
    EXPECT_TRUE(Labels().empty());
}

TEST_F(AxisTest, NullExtremesKeepThePreviousScale) {
    Scale(3, 87);
    GraphNumberValue* only = HeapNewLike<GraphNumberValue>(graph, axis->valueText, 1000);
    EXPECT_EQ(axis->Scale(only, nullptr), 1);
    EXPECT_EQ(axis->maximumValue, 90);
    HeapDelete(only);
}

TEST_F(AxisTest, PositionsRoundHalfAwayFromZero) {
    axis->minimumValue = 0;
    axis->maximumValue = 100;
    EXPECT_EQ(axis->Position(200, 0, 25), 150);
    EXPECT_EQ(axis->Position(0, 200, 25), 50);
    EXPECT_EQ(axis->Position(0, 3, 50), 2) << "1.5 rounds up";
    EXPECT_EQ(axis->Position(3, 0, 50), 1) << "and away from zero downward";
    EXPECT_EQ(axis->Position(0, 200, 150), 200) << "clamped to the scale";
    EXPECT_EQ(axis->ZeroPosition(200, 0), 200);
    axis->minimumValue = 10;
    EXPECT_EQ(axis->ZeroPosition(200, 0), -1);
    // A logarithmic axis puts 0 and negative values at the transformed
    // origin (1), or at the start when 1 is off the scale.
    axis->scaleType = 1;
    axis->minimumValue = 1;
    axis->maximumValue = 1000;
    EXPECT_EQ(axis->Position(0, 300, -5), 0);
    EXPECT_EQ(axis->Position(0, 300, 100), 200);
    axis->minimumValue = 10;
    EXPECT_EQ(axis->Position(0, 300, 0), 0);
    EXPECT_EQ(axis->LogTickPosition(0, 100, 2), 30);
    EXPECT_EQ(axis->LogTickPosition(0, 100, 1), 0);
    EXPECT_EQ(axis->LogTickPosition(0, 100, 10), 100);
}

TEST_F(AxisTest, TickLabelsFromTheOriginUpThenDown) {
    Scale(-12, 47);
    EXPECT_EQ(Labels(), (std::vector<double>{0, 10, 20, 30, 40, 50, -10, -20}));
    axis->autoscale = 0;
    axis->SetRange(0, 1);
    axis->majorDivisions = 10;
    Scale(0, 1);
    const std::vector<double> tenths = Labels();
    ASSERT_EQ(tenths.size(), 11u);
    EXPECT_EQ(tenths[3], 0.3) << "snapped, not 0.30000000000000004";
    EXPECT_EQ(tenths[10], 1.0);
    axis->autoscale = 1;
    axis->majorDivisions = 0;
    axis->scaleType = 1;
    Scale(1, 1000);
    EXPECT_EQ(Labels(), (std::vector<double>{1, 10, 100, 1000}));
}

TEST_F(AxisTest, CategoryLabelsOnePerCategory) {
    axis = graph->categoryAxis;
    EXPECT_TRUE(Labels().empty());
    GraphAddSeries(graph, u"s", 0);
    for (const char16_t* c : {u"x", u"y", u"z"}) graph->Series(1)->SetDataByText(0, c, 1);
    axis->Scale(graph->categories->At(1), graph->categories->At(3));
    GraphEnsureTextReport(graph);
    ASSERT_EQ(axis->FirstLabel(), 0);
    int count = 1;
    for (;;) {
        GraphValue* shown = axis->labelCursor;
        const int step = axis->NextLabel();
        HeapDelete(shown);
        if (step != 0) break;
        ++count;
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(axis->PreviousLabel(), -2) << "the cursor went with the last label";
    GraphDestroyTextReport(graph);
    axis = graph->seriesAxis;
    GraphReset(graph, 0);
    axis->Scale(nullptr, nullptr);
    GraphEnsureTextReport(graph);
    EXPECT_EQ(axis->FirstLabel(), -1) << "a series axis without series has no labels";
}

TEST_F(AxisTest, DefaultNumberFormatFollowsTheRange) {
    struct Case {
        double lo, hi;
        const char16_t* expected;
    } cases[] = {
        {0, 100, u"#,##0"}, {0, 10, u"#,##0"}, {0, 5, u"#,##0.00"}, {-2, 2, u"#,##0.00"},
        {0, 0.5, u"#,##0.000"}, {0, 0.05, u"#,##0.0000"},
    };
    char16_t buffer[32];
    for (const Case& c : cases) {
        axis->minimumValue = c.lo;
        axis->maximumValue = c.hi;
        EXPECT_EQ(std::u16string(axis->DefaultNumberFormat(buffer, 32)), c.expected) << c.lo << ".." << c.hi;
    }
    // A format of the axis's own wins.
    axis->valueText->SetDisplayFormat(u"0.0%", graphKindNumber, true);
    EXPECT_EQ(std::u16string(axis->DefaultNumberFormat(buffer, 32)), u"0.0%");
    EXPECT_EQ(std::u16string(axis->DefaultNumberFormat(buffer, 3)), u"0.");
}

TEST_F(AxisTest, SettersRefuse) {
    axis->minimumValue = 0;
    axis->maximumValue = 5;
    EXPECT_EQ(axis->SetMinimum(5), -1);
    EXPECT_EQ(axis->SetMaximum(0), -1);
    EXPECT_EQ(axis->SetMinimum(1), 0);
    EXPECT_EQ(graph->categoryAxis->SetMinimum(1), 1) << "not a number axis";
    EXPECT_EQ(axis->SetDataType(1), -1);
    EXPECT_EQ(axis->SetDataType(4), 0);
    EXPECT_EQ(axis->SetRoundToUnit(4), -1) << "hours do not suit dates";
    EXPECT_EQ(axis->SetRoundToUnit(2), 0);
    EXPECT_EQ(axis->SetRoundToUnit(0), 0);
    EXPECT_EQ(axis->SetDataType(4), 1) << "unchanged";
    GraphSetType(graph, 13, false);
    EXPECT_EQ(graph->categoryAxis->dataType, 2) << "a Scatter chart's category axis takes numbers";
    EXPECT_EQ(graph->categoryAxis->SetDataType(1), -1);
}

}  // namespace

namespace {

using namespace graphtest;

// The host's axis record: what it reads back, and a manual scale, styles
// and titles set through it drawn by the next rendering.
TEST_F(ChartTest, AxisRecordRoundTrip) {
    Make(400, 300);
    AddSeries(u"a", {10, 20});
    GraphAxis* value = graph->valueAxis;
    GraphAxisRecord record{};
    ASSERT_EQ(value->GetAttributes(&record), 0);
    EXPECT_EQ(record.autoscale, 1);
    EXPECT_EQ(record.maximum, 0) << "a scaled axis hands no ends";
    EXPECT_EQ(record.originLine, 0);
    EXPECT_EQ(record.majorTic, 2);
    EXPECT_EQ(record.dataType, 2);
    EXPECT_EQ(record.roundToUnit, 0);
    record.autoscale = 0;
    record.minimum = 0;
    record.maximum = 50;
    record.majorGridLine = 0;
    record.dataType = 2;     // the same type keeps the data
    record.roundToUnit = 4;  // refused for a number axis: the old unit stays
    record.label = u"Amount";
    record.valueText.alignment = 2;
    ASSERT_EQ(value->SetAttributes(record), 0);
    GraphAxisRecord back{};
    value->GetAttributes(&back);
    EXPECT_EQ(back.autoscale, 0);
    EXPECT_EQ(back.minimum, 0);
    EXPECT_EQ(back.maximum, 50);
    EXPECT_EQ(back.majorGridLine, 0);
    EXPECT_EQ(back.roundToUnit, 0);
    EXPECT_EQ(std::u16string(back.label), u"Amount");
    EXPECT_EQ(value->ownsValueText, 1);
    // A manual range of a number axis is refused when empty.
    record.minimum = 60;
    value->SetAttributes(record);
    value->GetAttributes(&back);
    EXPECT_EQ(back.maximum, 0) << "an empty range stores nothing";
    record.minimum = 0;
    value->SetAttributes(record);
    Paint();
    EXPECT_EQ(value->maximumValue, 50);
    // Value 20 of 50 stands at two fifths of the plot; grid lines cross it.
    const GraphLayout* L = graph->layout;
    const int bottom = L->top[graphRectPlot] + L->height[graphRectPlot];
    const int y20 = value->Position(bottom, L->top[graphRectPlot], 20);
    EXPECT_NEAR(bottom - y20, L->height[graphRectPlot] * 2 / 5, 1);
    int gridPixels = 0;
    for (int y = L->top[graphRectPlot]; y < bottom - 2; ++y) {
        gridPixels += Pixel(L->left[graphRectPlot] + L->width[graphRectPlot] - 3, y) == 0x000000;
    }
    EXPECT_GE(gridPixels, 4) << "major grid lines across the plot";
}

}  // namespace

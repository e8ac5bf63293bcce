// An axis's ends and rounding given as text, and what a caller may do with
// a chart's text report: take its window over, and change the texts'
// expressions and formats in the living report.
#include "graph_fixture.h"

#include "core/instance.h"
#include "core/instance_registry.h"
#include "data/runtime.h"
#include "graph/graph_axis.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_text_report.h"
#include "graph/graph_text_report_entries.h"
#include "platform/win/winconst.h"
#include "platform/win/window.h"

namespace {

using namespace graphtest;

// Sets axis ends, rounding and text expressions from strings and checks the answer code together
// with the state left behind. Refused input must leave the earlier values standing, so many checks
// read a field again after a failed call. One fixture works on the value axis of an empty chart;
// the other works on a chart with one series and a title, and reads that title back through the
// text report. The last test follows the report's window as it passes from the chart to a host,
// where ownership decides who may destroy it.
class AxisTextTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        Make(400, 300);
        axis = graph->valueAxis;
    }
    std::u16string Minimum() {
        char16_t buffer[64];
        const char16_t* t = axis->MinimumText(buffer, 64);
        // The text is copied into the returned string while the buffer still exists. A null answer
        // is made visible as "(null)", to tell it from an empty text.
        return t != nullptr ? t : u"(null)";
    }
    std::u16string Maximum() {
        char16_t buffer[64];
        const char16_t* t = axis->MaximumText(buffer, 64);
        return t != nullptr ? t : u"(null)";
    }
    // Borrowed from the chart, so it must not be used after the chart is gone.
    GraphAxis* axis = nullptr;
};

TEST_F(AxisTextTest, NumberEnds) {
    axis->SetRange(0, 100);
    // The rows run in order on one axis, each starting from the ends the row before it left; lo
    // and hi are what must hold afterwards. Result 0 stores the value, -1 means the text is no
    // number, and -2 means the ends would meet or cross. So a minimum of 100 against a maximum of
    // 100 is refused and the minimum stays 10.
    struct Case {
        bool minimum;
        const char16_t* text;
        int result;
        double lo, hi;
    };
    const Case cases[] = {
        {true, u"10", 0, 10, 100},   {true, u"100", -2, 10, 100}, {true, u"ten", -1, 10, 100},
        {false, u"50", 0, 10, 50},   {false, u"10", -2, 10, 50},  {false, u"5x", -1, 10, 50},
        {true, u"-2.5", 0, -2.5, 50},
    };
    for (const Case& c : cases) {
        // The address difference gives the row's index, which is printed on a failure.
        EXPECT_EQ(c.minimum ? axis->SetMinimumText(c.text) : axis->SetMaximumText(c.text), c.result) << (&c - cases);
        EXPECT_EQ(axis->minimumValue, c.lo) << (&c - cases);
        EXPECT_EQ(axis->maximumValue, c.hi) << (&c - cases);
    }
    EXPECT_EQ(Minimum(), u"-2.5");
    EXPECT_EQ(Maximum(), u"50");
    // A range: both ends read before either is stored.
    EXPECT_EQ(axis->SetRangeText(u"1", u"x"), -2);
    EXPECT_EQ(axis->SetRangeText(u"x", u"1"), -1);
    EXPECT_EQ(axis->SetRangeText(u"9", u"3"), -3);
    // Still the minimum from the last table row, after three refusals, one of which had a readable
    // first end.
    EXPECT_EQ(axis->minimumValue, -2.5);
    EXPECT_EQ(axis->SetRangeText(u"3", u"9"), 0);
    EXPECT_EQ(axis->minimumValue, 3);
    EXPECT_EQ(axis->maximumValue, 9);
    // Rounding: the parser's answer, roundto kept on a refusal.
    EXPECT_EQ(axis->SetRoundToText(u"0.5"), 0);
    EXPECT_EQ(axis->SetRoundToText(u"0.5 x"), -2);
    EXPECT_EQ(axis->roundTo, 0.5);
}

TEST_F(AxisTextTest, DateTimeEndsAndOtherTypes) {
    axis->dataType = graphKindDate;
    // With no minimum set yet, there is nothing to compare the maximum with, so it is accepted.
    EXPECT_EQ(axis->SetMaximumText(u"2006-03-20"), 0);
    EXPECT_EQ(axis->SetMinimumText(u"2006-03-20"), -2);  // not below the maximum
    EXPECT_EQ(axis->SetMinimumText(u"no date"), -1);
    // Neither the equal date nor the unreadable text may leave a minimum behind.
    EXPECT_EQ(axis->minValDateTime, nullptr);
    EXPECT_EQ(axis->SetMinimumText(u"2006-01-10"), 0);
    ASSERT_NE(axis->minValDateTime, nullptr);
    EXPECT_EQ(axis->minValDateTime->Compare(*axis->maxValDateTime), -1);
    EXPECT_EQ(axis->SetMaximumText(u"2006-01-01"), -2);  // not above the minimum
    EXPECT_NE(Minimum(), u"");
    EXPECT_NE(Minimum(), Maximum());
    EXPECT_EQ(axis->SetRangeText(u"2006-05-01", u"2006-04-01"), -3);
    EXPECT_EQ(axis->SetRangeText(u"2006-04-01", u"2006-05-01"), 0);

    axis->dataType = graphKindText;
    // An axis of this type has no ends to set. The single setters say so with 1, the range setter
    // with -1, and reading gives null even though the dates from above were set.
    EXPECT_EQ(axis->SetMinimumText(u"1"), 1);
    EXPECT_EQ(axis->SetMaximumText(u"1"), 1);
    EXPECT_EQ(axis->SetRangeText(u"1", u"2"), -1);
    EXPECT_EQ(Minimum(), u"(null)");
}

TEST_F(AxisTextTest, TextIdsAndClearedLabels) {
    EXPECT_EQ(graph->seriesAxis->TextId(), 5);
    EXPECT_EQ(graph->categoryAxis->TextId(), 6);
    EXPECT_EQ(graph->valueAxis->TextId(), 7);
    axis->SetRange(0, 100);
    // Scaling must keep the 0 to 100 just set and not choose its own ends.
    axis->autoscale = 0;
    ASSERT_EQ(GraphEnsureTextReport(graph), 0);
    axis->Scale(nullptr, nullptr);
    ASSERT_EQ(axis->FirstLabel(), 0);
    // Kept aside because ClearLabels only forgets the cursor and does not free it. Without this
    // pointer, the value could no longer be deleted below.
    GraphValue* cursor = axis->labelCursor;
    ASSERT_NE(axis->labelValue, nullptr);
    axis->ClearLabels();
    EXPECT_EQ(axis->labelCursor, nullptr);
    EXPECT_EQ(axis->labelValue, nullptr);
    HeapDelete(cursor);  // the cursor stays its holder's
    GraphDestroyTextReport(graph);
}

class TextReportEntryTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        Make(400, 300);
        // Clears the chart completely, so that the series count shown in the title below is
        // exactly 1.
        GraphReset(graph, 0);
        AddSeries(u"North", {10, 30});
        GraphSetTitle(graph, u"Sales");
    }
    std::u16string Title() {
        // The graph's columns are refreshed first, so that the title is worked out from the
        // chart's present data.
        GraphUpdateGraphColumns(graph);
        GraphValue* value = GraphDisplayValue(graph, 1, graph);
        if (value == nullptr) return u"(none)";
        char16_t buffer[256];
        value->Format(buffer, 256, nullptr);
        // The display value belongs to the caller. It is formatted into the buffer before it is
        // deleted.
        HeapDelete(value);
        return buffer;
    }
};

TEST_F(TextReportEntryTest, ExpressionsAndFormatsThroughModify) {
    // In an expression's string a tilde is written twice, so "~~" shows as one.
    EXPECT_EQ(GraphModifyTextExpression(graph, 1, u"upper(title) + \" ~~ \" + string(seriescount)"), 0);
    EXPECT_EQ(Title(), u"SALES ~ 1");
    // An expression that does not compile shows as written.
    EXPECT_EQ(GraphModifyTextExpression(graph, 1, u"title +"), 1);
    EXPECT_EQ(Title(), u"title +");
    // Texts are numbered 1 to 9, so 0 and 10 are the nearest numbers to be refused.
    EXPECT_EQ(GraphModifyTextExpression(graph, 0, u"title"), -1);
    EXPECT_EQ(GraphModifyTextExpression(graph, 10, u"title"), -1);
    // A format with quotes and a tilde; the number field reads it.
    EXPECT_EQ(GraphModifyTextExpression(graph, 1, u"sumforgraph"), 0);
    EXPECT_EQ(GraphModifyTextFormat(graph, 1, u"0.0 \"~ pts\""), 0);
    // Text 1 now shows a sum, so its column must be of the number kind, 2.
    EXPECT_EQ(GraphDisplayColumnKind(graph, 1), 2);
    EXPECT_EQ(GraphDisplayColumnKind(graph, 10), -1);
    EXPECT_EQ(GraphModifyTextFormat(graph, 10, u"0"), -1);
    // Every text's own expression sent again puts the title back.
    EXPECT_EQ(GraphModifyTextFormat(graph, 1, u"[General]"), 0);
    // The changes above went to the living report and not to the chart's own expressions, which is
    // why sending those again brings "Sales" back.
    EXPECT_EQ(GraphModifyAllExpressions(graph), 0);
    EXPECT_EQ(Title(), u"Sales");
    EXPECT_EQ(GraphApplyDisplayColumnKinds(graph), 0);
    // Text 1 shows a title again, so its format kind has to follow from number back to text.
    EXPECT_EQ(graph->TextById(1)->formatKind(), 1);
    GraphNumberValue value(graph->valueAxis->valueText, 42);
    // Column 7 is the value axis's text; the number is read back from row 1 of the same column.
    EXPECT_GE(GraphStoreTextReportValue(graph, value, 7), 0);
    double stored = 0;
    graph->textReport->GetItemNumber(1, 7, &stored);
    EXPECT_EQ(stored, 42);
}

TEST_F(TextReportEntryTest, TheWindowHandedToTheHostOutlivesTheNextReport) {
    HWND window = nullptr;
    ASSERT_EQ(GraphGetTextReportWindow(graph, &window), 0);
    ASSERT_NE(window, nullptr);
    HWND parent = CreateWindowExW(0, u"STATIC", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    HWND taken = nullptr;
    ASSERT_EQ(GraphGetTextReport(graph, parent, &taken, 0), 0);
    EXPECT_EQ(taken, window);
    // The window is the same one as before, now a child of the host's window; it was moved, not
    // created anew.
    EXPECT_EQ(GetAncestor(taken, GA_PARENT), parent);
    EXPECT_EQ(graph->ownsTextReport, 0);
    // The chart no longer destroys it: not at the end of a rendering, not
    // when the next report replaces it.
    EXPECT_EQ(GraphDestroyTextReport(graph), 1);
    ASSERT_EQ(GraphCreateTextReport(graph), 0);
    EXPECT_TRUE(IsWindow(taken));
    EXPECT_NE(graph->textReport->Window(), taken);
    EXPECT_EQ(graph->ownsTextReport, 1);
    EXPECT_EQ(Title(), u"Sales");
    // The host ends what it took: the window and the report in it.
    LXInstance* report = lxGetInstance(taken);
    ASSERT_NE(report, nullptr);
    DestroyWindow(taken);
    DestroyWindow(parent);
    // Destroying the window does not end the report in it. The host must also destroy the runtime,
    // and in this order.
    EXPECT_TRUE(IsLiveInstance(report));
    DestroyRuntime(report);
    // With ownership set, the same destroy call that answered 1 above now does its work, answers 0
    // and clears the chart's pointer.
    EXPECT_EQ(GraphSetOwnsTextReport(graph), 0);
    EXPECT_EQ(GraphDestroyTextReport(graph), 0);
    EXPECT_EQ(graph->textReport, nullptr);
}

}  // namespace

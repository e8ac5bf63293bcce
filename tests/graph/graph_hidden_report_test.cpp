// The hidden text report: its source compiles into a report whose computed
// fields evaluate the texts' display expressions, and row 1 follows the
// series, category and point about to be drawn.
#include "graph_fixture.h"

#include "graph/graph_axis.h"
#include "graph/graph_hidden_report.h"
#include "graph/graph_legend.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_text_report.h"
#include "graph/graph_types.h"

namespace {

using namespace graphtest;

// Evaluates one text's display expression against the current contents of the hidden report. The
// value handed back belongs to the caller, so it is deleted here once its text is in the buffer; a
// null value reads as "(none)".
std::u16string DisplayText(GraphModel* graph, int text) {
    GraphValue* value = GraphDisplayValue(graph, text, graph);
    if (value == nullptr) return u"(none)";
    char16_t buffer[256];
    value->Format(buffer, 256, nullptr);
    HeapDelete(value);
    return buffer;
}

double Item(GraphModel* graph, int column) {
    // Starts at -1, so that a call that stores nothing is not mistaken for a column holding 0.
    double n = -1;
    graph->textReport->GetItemNumber(1, column, &n);
    return n;
}

TEST(HiddenReportSource, IsTheResourcesInOrder) {
    GraphTextReportSpec spec;
    spec.categoryKind = 4;
    spec.expressions[9] = u"if(seriescount > 1, series,string(percentofseries,\"0.00%\"))";
    spec.formats[9] = u"[General]";
    const std::u16string s = GraphTextReportSource(spec);
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix.
    EXPECT_EQ(s.rfind(u"release 3;\nlorvantine(units=0 timer_interval=0 color=1073741824 processing=0 print.documentname=\"\" "
                      u"print.orientation = 0 print.margin.left = 107 ",
                      0),
              0u);
    EXPECT_NE(s.find(u"print.prompt=no )\n header(height=1 color=\"536870912\") \nsummary(height=4 color=\"536870912\") "
                     u"\nfooter(height=1 color=\"536870912\") \ndetail(height=10 color=\"536870912\")\n table( \n "
                     u"column=(type=char(255) name=title dbname=\"title\" ) "),
              std::u16string::npos);
    // With categoryKind 4 the category column is declared as a date, while the value column is a
    // number.
    EXPECT_NE(s.find(u"column=(type=date name=category dbname=\"category\" ) \n column=(type=number name=value "),
              std::u16string::npos);
    EXPECT_NE(s.find(u"name=categorynumber dbname=\"categorynumber\" )  ) \n compute(band=detail color=\"0\" "),
              std::u16string::npos);
    // The expression stands inside a quoted attribute, so each quote of its own gets a tilde in
    // front.
    EXPECT_NE(s.find(u" width=\"175\" format=\"[General]\" expression=\"if(seriescount > 1, "
                     u"series,string(percentofseries,~\"0.00%~\"))\" name=displaypie   font.face=\"Tahoma\" "
                     u"font.height=\"-8\" font.weight=\"400\" font.family=\"2\" font.pitch=\"2\" font.charset=\"0\" "
                     u"background.mode=\"2\" background.color=\"16777215\") "),
              std::u16string::npos);
}

TEST(HiddenReportSource, QuotesInAFormatAndLongExpressions) {
    GraphTextReportSpec spec;
    std::u16string longExpression = u"\"" + std::u16string(9000, u'x') + u"\"";
    spec.expressions[1] = longExpression.c_str();
    spec.formats[7] = u"#,##0\" pts\"";
    const std::u16string s = GraphTextReportSource(spec);
    EXPECT_NE(s.find(u"format=\"#,##0~\" pts~\"\""), std::u16string::npos);
    // Of the 9002 characters, the opening quote (written with its tilde) and 8191 x's remain. The
    // cut takes the closing quote as well, yet the attribute itself is still closed and the name
    // follows it.
    EXPECT_NE(s.find(u"expression=\"~\"" + std::u16string(8191, u'x') + u"\" name=displaytitle"),
              std::u16string::npos);
    // A quote in a display format does not end the attribute early: the
    // report compiles.
    spec.expressions[1] = u"title";
    // The shortened expression holds a string that never ends, so a whole one has replaced it
    // before compiling. The report is the caller's to delete.
    GraphTextReport* report = MakeHiddenTextReport(nullptr, spec);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->ColumnNumber(u"displayvalues"), 1007);
    delete report;
}

TEST_F(ChartTest, TextsAreTheirExpressionsEvaluated) {
    Make(400, 300);
    AddSeries(u"North", {10, 30});
    AddSeries(u"South", {20, 40});
    GraphSetTitle(graph, u"Sales");
    // The expressions are set before the report is created, because they are compiled into its
    // source.
    graph->title->text()->SetDisplayExpression(u"title + \" of \" + string(seriescount) + \" regions\"");
    graph->legend->text->SetDisplayExpression(u"upper(series) + \": \" + string(seriespercentofgraph, \"0%\")");
    ASSERT_EQ(GraphCreateTextReport(graph), 0);
    GraphUpdateGraphColumns(graph);
    EXPECT_EQ(DisplayText(graph, 1), u"Sales of 2 regions");
    // Makes South the current series in row 1. Its 20 + 40 is 60 of the chart's 100, hence the 60%
    // below.
    GraphUpdateSeriesColumns(graph, 2);
    EXPECT_EQ(DisplayText(graph, 8), u"SOUTH: 60%");
    GraphDestroyTextReport(graph);
}

TEST_F(ChartTest, TildesAndBackslashesInExpressionsAndFormats) {
    // Each comes back from the hidden report as written: a tilde at the end
    // of a string used to swallow the quote that closed the attribute, so
    // no text showed at all.
    Make(400, 300);
    AddSeries(u"North", {10, 30});
    AddSeries(u"South", {20, 40});
    GraphSetTitle(graph, u"Sales");
    graph->title->text()->SetDisplayExpression(u"title + \" ~~\\ \" + string(seriescount) + \"~~\"");
    // Text 1 does not use this format, but both go into the same source: an attribute broken here
    // would keep the report from compiling and fail the check on the title.
    graph->valueAxis->valueText->SetDisplayFormat(u"0.0 \"~\"", graphKindNumber, true);
    ASSERT_EQ(GraphCreateTextReport(graph), 0);
    GraphUpdateGraphColumns(graph);
    // Inside a string of the expression two tildes stand for one, while a backslash stands for
    // itself.
    EXPECT_EQ(DisplayText(graph, 1), u"Sales ~\\ 2~");
    GraphDestroyTextReport(graph);
}

TEST_F(ChartTest, PieLabelsAndPercentages) {
    Make(400, 300);
    GraphSetType(graph, 12, 0);
    AddSeries(u"Only", {1, 3, 0});
    ASSERT_EQ(GraphCreateTextReport(graph), 0);
    GraphUpdateGraphColumns(graph);
    GraphUpdatePointColumns(graph, 1, 1);
    // With a single series the default expression shows the point's share of it: 1 of 1 + 3 + 0 is
    // 25%.
    EXPECT_EQ(DisplayText(graph, 9), u"25.00%");
    EXPECT_EQ(Item(graph, graphColGraphType), 13);
    // Two series: the series name.
    AddSeries(u"Other", {0, 0, 0});
    // The report is not compiled again after the second series is added. Refreshing the graph
    // columns raises the series count, and that alone switches the label from the percentage to
    // the series name.
    GraphUpdateGraphColumns(graph);
    GraphUpdatePointColumns(graph, 2, 2);
    EXPECT_EQ(DisplayText(graph, 9), u"Other");
    // A series summing to 0 shows 0, not the previous point's share.
    EXPECT_EQ(Item(graph, graphColPercentOfSeries), 0);
    // Category 2 holds 3 in the first series and 0 in the second.
    EXPECT_EQ(Item(graph, graphColSumForCategory), 3);
    GraphDestroyTextReport(graph);
}

TEST_F(ChartTest, TypeCodesOfTheGraphTypeColumn) {
    Make(400, 300);
    AddSeries(u"s", {1});
    // The column holds a mapped code, not the chart type itself: 0 and 13 go up by one, 14 becomes
    // 17, and 15 and 16 stay as they are.
    for (auto [type, code] : {std::pair{14, 17}, {15, 15}, {16, 16}, {0, 1}, {13, 14}}) {
        GraphSetType(graph, type, 0);
        ASSERT_EQ(GraphCreateTextReport(graph), 0);
        GraphUpdateGraphColumns(graph);
        EXPECT_EQ(Item(graph, graphColGraphType), code) << type;
        GraphDestroyTextReport(graph);
    }
}

TEST_F(ChartTest, AScatterPointLeavesTheCategoryColumns) {
    Make(400, 300);
    AddSeries(u"s", {5, 7});
    ASSERT_EQ(GraphCreateTextReport(graph), 0);
    GraphUpdateGraphColumns(graph);
    // Point 2 of the only series is in category 2, whose sum is therefore its own value, 7.
    GraphUpdatePointColumns(graph, 1, 2);
    EXPECT_EQ(Item(graph, graphColCategoryNumber), 2);
    EXPECT_EQ(Item(graph, graphColSumForCategory), 7);
    GraphDestroyTextReport(graph);

    GraphSetType(graph, 13, 0);
    double x = 42, y = 9;
    // A scatter point takes two numbers, x and then y, where the other charts take a category name
    // and a value.
    GraphHostValue records[2] = {{&x, 0x0D00, 4}, {&y, 0x0D00, 4}};
    graph->Series(1)->InsertDataFromHost(0, records, 2);
    ASSERT_EQ(GraphCreateTextReport(graph), 0);
    GraphUpdateGraphColumns(graph);
    // Planted values that differ from the 2 and 7 seen above, so that any write to these two
    // columns by the point update would show.
    graph->textReport->SetItemNumber(1, graphColCategoryNumber, 5);
    graph->textReport->SetItemNumber(1, graphColSumForCategory, 11);
    // The count is the position of the point just inserted, whatever the series held before.
    GraphUpdatePointColumns(graph, 1, graph->Series(1)->PointCount());
    EXPECT_EQ(Item(graph, graphColCategoryNumber), 5);
    EXPECT_EQ(Item(graph, graphColSumForCategory), 11);
    // The category column is still written: it takes the point's x.
    EXPECT_EQ(Item(graph, graphColCategory), 42);
    GraphDestroyTextReport(graph);
}

}  // namespace

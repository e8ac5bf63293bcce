/*
 * Feeds a chart's text report and reads the display texts back from it. Row 1 serves as a scratch
 * record: the update functions overwrite it with the element about to be drawn, and
 * GraphDisplayValue then reads what a text shows for that row. Totals travel through the row
 * itself, so GraphUpdateGraphColumns has to run before the series, category and point updates that
 * divide by its sum. The remaining functions change the title, axis labels and expressions;
 * expressions reach a report only when GraphCreateTextReport builds it.
 */
#include "graph/graph_text_columns.h"

#include "graph/graph_axis.h"
#include "graph/graph_model.h"
#include "graph/graph_render.h"
#include "graph/graph_series.h"
#include "graph/graph_text.h"
#include "graph/graph_text_report.h"
#include "graph/graph_value.h"
#include "resources/graph_strings.h"

namespace {

const char16_t* LabelText(const GraphLabel* label) {
    return label != nullptr && label->label().text() != nullptr ? label->label().text() : u"";
}

// The result code is ignored and n starts at 0, so a column the report does not fill counts as 0;
// callers test for that before dividing.
double ReadNumber(GraphTextReport* report, int column) {
    double n = 0;
    report->GetItemNumber(1, column, &n);
    return n;
}

}  // namespace

// Types 14 to 16 leave the plus-one pattern: 14 becomes 17 while 15 and 16 keep their numbers, so
// no two types share a code. Type 12 gives 13.
int GraphTypeSyntaxCode(int type) {
    if (type == 14) return 17;
    if (type == 15 || type == 16) return type;
    return type + 1;
}

const char16_t* GraphDefaultExpression(const GraphModel* graph, int text) {
    if (text < 1 || text > 9) return nullptr;
    // A pie's legend has its own default, string 3510 instead of 3508; without a graph the chart
    // type is unknown and 3508 is used.
    if (text == 8 && graph != nullptr && graph->baseType == graphBasePie) return GraphString(3510);
    return GraphString(3500u + unsigned(text));
}

int GraphCreateTextReport(GraphModel* graph) {
    // The old report goes first, so after a failure the chart has none and the next
    // GraphEnsureTextReport tries again.
    if (graph->textReport != nullptr) {
        delete graph->textReport;
        graph->textReport = nullptr;
    }
    GraphTextReportSpec spec;
    spec.seriesKind = graph->seriesAxis->dataType;
    spec.categoryKind = graph->categoryAxis->dataType;
    spec.valueKind = graph->valueAxis->dataType;
    for (int t = 1; t <= 9; ++t) {
        const GraphText* text = graph->TextById(t);
        spec.expressions[t] = text != nullptr ? text->expression().text() : nullptr;
        spec.formats[t] = text != nullptr ? text->format().text() : nullptr;
    }
    graph->textReport = MakeGraphTextReport(graph->ownerInstance, spec);
    if (graph->textReport == nullptr) return -1;
    for (int t = 1; t <= 9; ++t) {
        // Display fields are looked up by name (strings 3321 to 3329) because their numbers belong
        // to the report; the built-in evaluator uses 1001 to 1009, which fit in int16_t.
        graph->textItems[t] = int16_t(graph->textReport->ColumnNumber(GraphString(3320u + unsigned(t))));
    }
    graph->ownsTextReport = 1;
    return 0;
}

int GraphEnsureTextReport(GraphModel* graph) {
    if (graph->textReport != nullptr) return 0;
    return GraphCreateTextReport(graph);
}

int GraphDestroyTextReport(GraphModel* graph) {
    if (graph->ownsTextReport == 0) return 1;
    delete graph->textReport;
    graph->textReport = nullptr;
    return 0;
}

int GraphDisplayColumn(const GraphModel* graph, int text) {
    return text >= 1 && text <= 9 ? graph->textItems[text] : 0;
}

int GraphUpdateGraphColumns(GraphModel* graph) {
    if (GraphEnsureTextReport(graph) != 0) return -1;
    GraphTextReport* r = graph->textReport;
    r->SetItemString(1, graphColTitle, LabelText(graph->title));
    r->SetItemString(1, graphColSeriesLabel, LabelText(graph->seriesAxis->label));
    r->SetItemString(1, graphColCategoryLabel, LabelText(graph->categoryAxis->label));
    r->SetItemString(1, graphColValuesLabel, LabelText(graph->valueAxis->label));
    // The other updates read this sum back as their divisor, so it must be current before any of
    // them runs.
    r->SetItemNumber(1, graphColSumForGraph, GraphTotalSum(graph));
    r->SetItemNumber(1, graphColCategoryCount, graph->categories->Count());
    r->SetItemNumber(1, graphColSeriesCount, graph->SeriesCount());
    r->SetItemNumber(1, graphColGraphType, GraphTypeSyntaxCode(graph->type));
    return 0;
}

int GraphUpdateSeriesColumns(GraphModel* graph, int32_t index) {
    if (GraphEnsureTextReport(graph) != 0) return -1;
    const GraphSeries* s = graph->Series(index);
    if (s == nullptr) return -2;
    GraphTextReport* r = graph->textReport;
    r->SetItemString(1, graphColSeries, LabelText(s->nameLabel));
    r->SetItemNumber(1, graphColSeriesNumber, index);
    const double sum = s->Sum();
    r->SetItemNumber(1, graphColSumForSeries, sum);
    const double total = ReadNumber(r, graphColSumForGraph);
    // Shares are stored as fractions: a series sum of 30 in a chart total of 120 gives 0.25. A
    // zero total skips the write and the column keeps what it held.
    if (total != 0) r->SetItemNumber(1, graphColSeriesPercentOfGraph, sum / total);
    return 0;
}

int GraphUpdateCategoryColumns(GraphModel* graph, int32_t index) {
    if (GraphEnsureTextReport(graph) != 0) return -1;
    if (graph->categories == nullptr) return -2;
    if (graph->categories->Count() == 0) return 1;
    GraphTextReport* r = graph->textReport;
    if (const GraphValue* category = graph->categories->At(index)) category->StoreToReportItem(r, 1, graphColCategory);
    r->SetItemNumber(1, graphColCategoryNumber, index);
    const double sum = GraphCategorySum(graph, index);
    r->SetItemNumber(1, graphColSumForCategory, sum);
    const double total = ReadNumber(r, graphColSumForGraph);
    // Stricter than the series share: a negative total also skips the write, so a total of -50
    // leaves the column untouched.
    if (total > 0) r->SetItemNumber(1, graphColCategoryPercentOfGraph, sum / total);
    return 0;
}

int GraphUpdatePointColumns(GraphModel* graph, int32_t series, int32_t point) {
    if (GraphEnsureTextReport(graph) != 0) return -1;
    if (graph->categories == nullptr) return -2;
    const GraphSeries* s = graph->Series(series);
    if (s == nullptr) return -3;
    // Must come before the shares below, which read the series sum back from row 1. Its failure
    // cases, no report and no such series, were ruled out above.
    GraphUpdateSeriesColumns(graph, series);
    GraphTextReport* r = graph->textReport;
    const GraphDataPoint* p = s->Point(point);
    // A missing point or one without a y value counts as 0 in the shares.
    double number = 0;
    if (p != nullptr && p->y != nullptr) {
        p->y->StoreToReportItem(r, 1, graphColValue);
        p->y->GetNumber(&number);
    }
    // A scatter point carries its own x, which fills the category column in place of an entry from
    // the chart's category list.
    if (graph->baseType == graphBaseScatter) {
        if (p != nullptr && p->x != nullptr) p->x->StoreToReportItem(r, 1, graphColCategory);
    } else {
        GraphUpdateCategoryColumns(graph, point);
    }
    const double total = ReadNumber(r, graphColSumForGraph);
    const double seriesSum = ReadNumber(r, graphColSumForSeries);
    const double categorySum = ReadNumber(r, graphColSumForCategory);
    // A value of 5 in a series of 20 and a chart of 100 gives 0.05 here and 0.25 for the series. A
    // zero divisor stores 0 in these two columns, whereas the category share is then not written.
    r->SetItemNumber(1, graphColPercentOfGraph, total != 0 ? number / total : 0);
    r->SetItemNumber(1, graphColPercentOfSeries, seriesSum != 0 ? number / seriesSum : 0);
    if (categorySum > 0) r->SetItemNumber(1, graphColPercentOfCategory, number / categorySum);
    return 0;
}

// The field is evaluated against row 1 at the moment of the call, so the update for the wanted
// element has to come first.
GraphValue* GraphDisplayValue(GraphModel* graph, int text, const HeapObject* owner) {
    if (GraphEnsureTextReport(graph) != 0) return nullptr;
    GraphValue* value = nullptr;
    GraphValueFromReportItem(owner, graph->TextById(text), graph->textReport, 1, GraphDisplayColumn(graph, text),
                             &value);
    return value;
}

int GraphSetTitle(GraphModel* graph, const char16_t* text) {
    if (text == nullptr) text = u"";
    GraphLabel* title = graph->title;
    if (title == nullptr) return -1;
    const char16_t* old = LabelText(title);
    // The title can be replaced within the existing image only if it takes the same room: both
    // texts empty or both not, and equal line counts. Going from "Sales" to "Costs" qualifies;
    // adding a second line does not.
    const bool sameShape = (old[0] == 0) == (text[0] == 0) &&
                           title->text()->LineCount(old) == title->text()->LineCount(text);
    // GraphSelectImage is tested last so that it runs only when the other conditions hold; once it
    // succeeds, this branch must end in GraphReleaseImageDC.
    if (sameShape && graph->rendered != 0 && GraphSelectImage(graph) == 0) {
        // The first call runs while the label still holds the old text, the second after both
        // label and report column have the new one. Moving SetText ahead of the first call would
        // lose the old text.
        GraphAddTitle(graph);
        const int result = title->SetText(text);
        if (GraphEnsureTextReport(graph) == 0) graph->textReport->SetItemString(1, graphColTitle, text);
        GraphAddTitle(graph);
        GraphReleaseImageDC(graph);
        return result;
    }
    const int result = title->SetText(text);
    GraphMarkDirty(graph);
    return result;
}

int GraphSetAxisLabel(GraphModel* graph, int axis, const char16_t* text) {
    GraphAxis* a = graph->Axis(axis);
    if (a == nullptr) return -1;
    const int result = a->SetLabelText(text);
    // Only an existing report is updated; none is made for this. The sum relies on the three label
    // columns following one another in axis order, so axis 2 lands on the value axis label. A null
    // text is stored as an empty string.
    if (graph->textReport != nullptr && result >= 0) {
        graph->textReport->SetItemString(1, graphColSeriesLabel + axis, text != nullptr ? text : u"");
    }
    GraphMarkDirty(graph);
    return result;
}

// Fills gaps only, so expressions already set survive. A report that exists keeps the expressions
// it was made with until GraphCreateTextReport runs again.
void GraphSetDefaultExpressions(GraphModel* graph) {
    for (int t = 1; t <= 9; ++t) {
        GraphText* text = graph->TextById(t);
        if (text != nullptr && text->expression().empty()) text->SetDisplayExpression(GraphDefaultExpression(graph, t));
    }
}

// Replaces expressions that were already set too, unlike GraphSetDefaultExpressions.
void GraphResetExpressions(GraphModel* graph) {
    for (int t = 1; t <= 9; ++t) {
        GraphText* text = graph->TextById(t);
        const char16_t* expression = t == 8 ? GraphString(3508) : GraphString(3500u + unsigned(t));
        if (text != nullptr) text->SetDisplayExpression(expression);
    }
}

/*
 * Turns a chart type code into the settings that go with it and fills the chart with sample
 * series. One table, indexed by the code, gives the base type and flags. A change of type stores
 * the code and base type first, then applies the defaults to the chart, its legend, axes and
 * series, and loads a sample last, because both the defaults and the sample read the stored base
 * type. The two sample loaders share one routine that wipes the old data and builds five points
 * per series from fixed numbers; the sample mode is recorded once that has succeeded.
 */
#include "graph/graph_types.h"

#include "graph/graph_axis.h"
#include "graph/graph_display_list.h"
#include "graph/graph_legend.h"
#include "graph/graph_model.h"
#include "graph/graph_series.h"
#include "graph/graph_text.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_value.h"
#include "resources/graph_strings.h"

namespace {

struct TypeRow {
    int base;
    bool threeD;
    bool stacked;
    bool solid;
};

// Indexed by type code, so the order of the rows is fixed: type 5 is the stacked solid bar, type
// 14 the 3D pie. The rows with threeD set are the types that GraphApplyTypeDefaults gives a 3D
// view, so the two must agree.
constexpr TypeRow kTypes[17] = {
    {graphBaseArea, false, false, false},   {graphBaseBar, false, false, false},
    {graphBaseBar, true, false, false},     {graphBaseBar, false, false, true},
    {graphBaseBar, false, true, false},     {graphBaseBar, false, true, true},
    {graphBaseColumn, false, false, false}, {graphBaseColumn, true, false, false},
    {graphBaseColumn, false, false, true},  {graphBaseColumn, false, true, false},
    {graphBaseColumn, false, true, true},   {graphBaseLine, false, false, false},
    {graphBasePie, false, false, false},    {graphBaseScatter, false, false, false},
    {graphBasePie, true, false, false},     {graphBaseArea, true, false, false},
    {graphBaseLine, true, false, false},
};

// A scatter chart takes one row of these per series; other types use the first row for every
// series.
constexpr double kSampleX[3][5] = {{10, 20, 30, 40, 50}, {10, 45, 30, 62, 17}, {82, 52, 12, 61, 32}};
constexpr double kSampleY[3][5] = {{250, 150, 200, 130, 100}, {500, 450, 300, 200, 175}, {689, 721, 823, 893, 949}};

void ClearData(GraphModel* graph) {
    if (graph->SeriesCount() == 0) return;
    graph->displayList->Clear();
    // Runs from last to first so that a removal does not shift the series still to come. Each
    // leaves the list before it is deleted, so the list holds no pointer to a freed series.
    for (int32_t i = graph->SeriesCount(); i >= 1; --i) {
        GraphSeries* s = graph->Series(i);
        graph->seriesList->RemoveAt(i);
        HeapDelete(s);
    }
    graph->categories->Clear();
    GraphMarkDirty(graph);
}

// A sample value of a kind: a number, or a date-time of the year, month and
// hour given.
GraphValue* SampleValue(GraphModel* graph, GraphText* text, int kind, double number, int year, int month, int hour,
                        const char16_t* label) {
    if (kind == graphKindNumber) return HeapNewLike<GraphNumberValue>(graph, text, number);
    if (kind >= graphKindDateTime && kind <= graphKindTime) {
        shDateTime d = GraphEmptyDateTime();
        if (kind != graphKindTime) {
            // The record counts years from 1900 and months from 0: 1996 and month 3 become 96 and
            // April. A time keeps the null year it started with and a date the null hour, and
            // these marks later decide the value's kind.
            d.year = int16_t(year - 1900);
            d.month = uint8_t(month);
            d.day = 1;
        }
        if (kind != graphKindDate) {
            d.hour = uint8_t(hour);
            d.minute = d.second = 0;
            d.fraction = 0;
        }
        return HeapNewLike<GraphDateTimeValue>(graph, text, &d);
    }
    return HeapNewLike<GraphLabel>(graph, text, label);
}

// When a series cannot be added, its error code is returned at once; the old data is already gone
// and the series added so far stay.
int LoadSample(GraphModel* graph, const char16_t* const names[3], int seriesCount) {
    ClearData(graph);
    static const char16_t* const kLetters[5] = {u"A", u"B", u"C", u"D", u"E"};
    const bool scatter = graph->baseType == graphBaseScatter;
    for (int s = 0; s < seriesCount; ++s) {
        const int index = GraphAddSeries(graph, names[s], 0);
        if (index < 1) return index;
        GraphSeries* series = graph->Series(index);
        // Outside scatter charts every series passes the same five categories. In a scatter chart
        // the second series (s = 1) at p = 3 gets x 62, or April 1996 at hour 12 on a date-time
        // axis.
        const int t = scatter ? s : 0;
        for (int p = 0; p < 5; ++p) {
            GraphValue* category = SampleValue(graph, graph->categoryAxis->valueText, graph->categoryAxis->dataType,
                                               kSampleX[t][p], 1995 + t, p, 8 + t + p, kLetters[p]);
            const int valueKind = graph->valueAxis->dataType;
            // Any kind of value axis other than the date and time ones falls back to numbers, so
            // no label is needed here.
            GraphValue* y = SampleValue(graph, graph->valueAxis->valueText,
                                        valueKind >= graphKindDateTime && valueKind <= graphKindTime
                                            ? valueKind
                                            : int(graphKindNumber),
                                        kSampleY[s][p], 1995 + s, p, 8 + s + p, nullptr);
            if (series != nullptr) series->InsertData(0, category, y);
            // Both values are deleted whether or not they were inserted, so InsertData must not
            // hold on to these pointers.
            HeapDelete(category);
            HeapDelete(y);
        }
    }
    return 0;
}

}  // namespace

int GraphBaseTypeOf(int type) {
    return type >= 0 && type <= 16 ? kTypes[type].base : -1;
}

int GraphValidateType(int type) {
    return type >= 0 && type <= 16 ? type : 88;
}

const char16_t* GraphGetTypeName(int type) {
    return type >= 0 && type <= 17 ? GraphString(2400u + unsigned(type)) : nullptr;
}

// Needs type and baseType to be stored already: the flags go by the first, the legend settings by
// the second. A type outside the table changes nothing.
int GraphApplyTypeDefaults(GraphModel* graph) {
    const int type = graph->type;
    if (type < 0 || type > 16) return -1;
    if (type == 2 || type == 7 || type == 15 || type == 16) {
        graph->elevation = 20;
        graph->perspective = 2;
        graph->is3D = 1;
        graph->depth = 1.0;
    } else if (type == 14) {
        graph->elevation = -60;
        graph->perspective = 1;
        graph->is3D = 1;
        graph->depth = 0.5;
    } else {
        graph->elevation = 20;
        graph->perspective = 2;
        graph->is3D = 0;
        graph->depth = 1.0;
    }
    graph->rotation = -20;
    // A location of 0 is kept; any other becomes 1 for pies and 4 for the rest.
    if (graph->legend != nullptr && graph->legend->location != 0) {
        graph->legend->location = graph->baseType == graphBasePie ? 1 : 4;
    }
    graph->stacked = kTypes[type].stacked ? 1 : 0;
    graph->solid = kTypes[type].solid ? 1 : 0;
    // Only the flat line clears this flag; the other types leave it as they find it.
    if (type == 11) graph->plotNullData = 0;
    if (graph->legend != nullptr && graph->legend->text != nullptr) {
        graph->legend->text->SetDisplayExpression(GraphString(graph->baseType == graphBasePie ? 3510 : 3508));
    }
    for (GraphAxis* axis : {graph->seriesAxis, graph->categoryAxis, graph->valueAxis}) {
        if (axis != nullptr) axis->ApplyTypeDefaults();
    }
    return 0;
}

int GraphSetType(GraphModel* graph, int type, bool fixedSample) {
    if (type == graph->type) return 1;
    GraphMarkDirty(graph);
    GraphDestroyTextReport(graph);
    // Worked out before graph->type is overwritten below, since it compares the old code with the
    // new one.
    const bool toOrFromScatter = (type == 13) != (graph->type == 13);
    if (toOrFromScatter && graph->categoryAxis != nullptr && graph->categoryAxis->valueText != nullptr) {
        graph->categoryAxis->valueText->SetDisplayFormat(GraphString(1006), 0, true);
    }
    graph->type = type;
    // A code outside the table is stored, but the base type stays the old one and the defaults
    // below return without changing the chart.
    if (type >= 0 && type <= 16) graph->baseType = kTypes[type].base;
    GraphApplyTypeDefaults(graph);
    for (int32_t i = 1; i <= graph->SeriesCount(); ++i) {
        if (GraphSeries* s = graph->Series(i)) s->ApplyTypeDefaults(i);
    }
    if (fixedSample) GraphLoadFixedSampleData(graph);
    else GraphRefreshSampleData(graph);
    return 0;
}

int GraphLoadSampleData(GraphModel* graph, bool threeSeries) {
    const char16_t* names[3] = {GraphString(3608), GraphString(3609), GraphString(3610)};
    const int result = LoadSample(graph, names, threeSeries ? 3 : 1);
    if (result == 0) graph->sampleMode = threeSeries ? 3 : 2;
    return result;
}

int GraphLoadFixedSampleData(GraphModel* graph) {
    static const char16_t* const names[3] = {u"Unix", u"Mac", u"Windows"};
    const int result = LoadSample(graph, names, graph->baseType == graphBasePie ? 1 : 3);
    if (result == 0) graph->sampleMode = 1;
    return result;
}

int GraphScale3DAxisTexts(GraphModel* graph) {
    if (graph->is3D == 0) return 0;
    // At view scale 1 the factor is 1, at scale 4 it is 2: the texts grow a third as fast as the
    // view.
    const double factor = (graph->displayList->view()->scale() + 2) / 3;
    for (GraphAxis* axis : {graph->seriesAxis, graph->categoryAxis, graph->valueAxis}) {
        if (axis != nullptr) axis->ScaleTextHeight(factor);
    }
    return 0;
}

/*
 * Settings arrive here as whole numbers, are checked or clamped, stored in the GraphModel or
 * passed on to its axis, legend, text or category objects, and answered with a small result code.
 * Most setters end in GraphMarkDirty; a refused call returns before it, so the chart stays as it
 * was. No state is kept here: it all lives in the model, so the order of calls matters only where
 * one setting gates another, as the chart type does for overlap and the 3D flag. The hit test runs
 * the other way, from a point through the display list, then the axes, back to codes and numbers.
 */
#include "graph/graph_functions.h"

#include <algorithm>

#include "graph/graph_axis.h"
#include "graph/graph_display_list.h"
#include "graph/graph_layout.h"
#include "graph/graph_legend.h"
#include "graph/graph_model.h"
#include "graph/graph_names.h"
#include "graph/graph_regions.h"
#include "graph/graph_series.h"
#include "graph/graph_text.h"
#include "graph/graph_text_columns.h"

namespace {

// Stores a value clamped to [low, high]: 1 when clamped, else 0.
template <class T, class V>
int Clamped(GraphModel* graph, T& field, V value, V low, V high) {
    // The result is taken from the value as passed, before clamping, so a value equal to a limit
    // counts as in range and gives 0. The chart is marked even when the field keeps its old value.
    const int result = value < low || value > high ? 1 : 0;
    field = T(std::clamp(value, low, high));
    GraphMarkDirty(graph);
    return result;
}

// Stores a flag of the chart and marks it: 0.
int SetFlag(GraphModel* graph, int32_t& field, int on) {
    field = on;
    GraphMarkDirty(graph);
    return 0;
}

// Adding a half before truncation undoes the binary error of the stored fraction: 29 percent is
// kept as 0.29, and 0.29 * 100 comes out just below 29, which plain truncation would turn into 28.
int Percent(double fraction) {
    return int(fraction * 100 + 0.5);
}

}  // namespace

// Only types 1 and 6 take an overlap; with another type nothing is stored or marked.
int GraphSetOverlap(GraphModel* graph, int percent) {
    if (graph->type != 1 && graph->type != 6) return -1;
    return Clamped(graph, graph->overlap, percent * 0.01, 0.0, 1.0);
}

int GraphGetOverlap(const GraphModel* graph) {
    return Percent(graph->overlap);
}

// Out of range input is replaced by the limit before the call, so Clamped sees a legal value and
// gives 0; the added 1 reports the clamping. For example, 1200 stores 9.99 and returns 1, while
// 150 stores 1.5 and returns 0.
int GraphSetSpacing(GraphModel* graph, int percent) {
    if (percent < 0) return Clamped(graph, graph->spacing, 0.0, 0.0, 9.99) + 1;
    if (percent >= 1000) return Clamped(graph, graph->spacing, 9.99, 0.0, 9.99) + 1;
    return Clamped(graph, graph->spacing, percent * 0.01, 0.0, 9.99);
}

int GraphGetSpacing(const GraphModel* graph) {
    return Percent(graph->spacing);
}

int GraphSetElevation(GraphModel* graph, int degrees) {
    return Clamped(graph, graph->elevation, degrees, -90, 90);
}

int GraphSetRotation(GraphModel* graph, int degrees) {
    return Clamped(graph, graph->rotation, degrees, -90, 90);
}

int GraphSetPerspective(GraphModel* graph, int value) {
    return Clamped(graph, graph->perspective, value, 1, 100);
}

// The limits are compared as whole percents, before scaling, so rounding of the fraction can't
// affect the result: 5 stores 0.1 and returns 1, 500 stores 5.0 and returns 0.
int GraphSetDepth(GraphModel* graph, int percent) {
    const int result = percent < 10 || percent > 500 ? 1 : 0;
    graph->depth = std::clamp(percent, 10, 500) * 0.01;
    GraphMarkDirty(graph);
    return result;
}

int GraphGetDepth(const GraphModel* graph) {
    return Percent(graph->depth);
}

int GraphSetPlotNullData(GraphModel* graph, int on) {
    graph->plotNullData = on;
    GraphMarkDirty(graph);
    return 1;
}

int GraphSetLegendLocation(GraphModel* graph, int location) {
    if (graph->legend == nullptr) return -2;
    graph->legend->location = location;
    GraphMarkDirty(graph);
    return 0;
}

// A missing legend, -2 from the setter, is folded into -1 here, so callers can't tell it from an
// unknown name.
int GraphSetLegendLocationByName(GraphModel* graph, const char16_t* name) {
    const int location = GraphLegendLocationByName(name);
    if (location == graphInvalidCode) return -1;
    return GraphSetLegendLocation(graph, location) < 0 ? -1 : 0;
}

int GraphSet3D(GraphModel* graph, int on) {
    const int t = graph->type;
    const bool threeD = t == 2 || t == 7 || t == 14 || t == 15 || t == 16;
    if (!threeD && on != 0) return -1;
    return SetFlag(graph, graph->is3D, on);
}

int GraphSetSolid(GraphModel* graph, int on) {
    return SetFlag(graph, graph->solid, on);
}

int GraphSetStacked(GraphModel* graph, int on) {
    return SetFlag(graph, graph->stacked, on);
}

int GraphSetBorder(GraphModel* graph, int on) {
    return SetFlag(graph, graph->border, on);
}

int GraphSetPattern(GraphModel* graph, int32_t pattern) {
    return graph->SetPattern(pattern);
}

// Gates GraphSetAxisDataType only; types already set stay as they are.
int GraphSetDataTypeChangeAllowed(GraphModel* graph, int on) {
    graph->dataTypeChangeAllowed = on;
    return 0;
}

int GraphSetExtraValue(GraphModel* graph, int32_t value) {
    graph->extraValue = value;
    GraphMarkDirty(graph);
    return 0;
}

int GraphSetColor(GraphModel* graph, uint32_t color) {
    const int result = graph->SetColor(color);
    GraphRefreshSampleData(graph);
    GraphMarkDirty(graph);
    return result;
}

int GraphSetBackColor(GraphModel* graph, uint32_t color) {
    const int result = graph->SetBackColor(color);
    GraphRefreshSampleData(graph);
    GraphMarkDirty(graph);
    return result;
}

int GraphSetShadeColor(GraphModel* graph, uint32_t color) {
    GraphMarkDirty(graph);
    return graph->SetShadeColor(color);
}

int GraphSetCategorySort(GraphModel* graph, int order) {
    return graph->categories->SetSortOrder(order);
}

// The permission is checked before the axis, so a locked chart answers -1 even for an axis that
// doesn't exist.
int GraphSetAxisDataType(GraphModel* graph, int axis, int type) {
    if (graph->dataTypeChangeAllowed == 0) return -1;
    GraphAxis* a = graph->Axis(axis);
    if (a == nullptr) return -2;
    if (a->dataType == type) return 1;
    GraphMarkDirty(graph);
    return a->SetDataType(type);
}

int GraphGetTextAttributes(GraphModel* graph, int text, GraphTextRecord* record) {
    GraphText* t = text >= 0 && text <= 9 ? graph->TextById(text) : nullptr;
    if (t == nullptr || record == nullptr) return -1;
    return t->GetTextAttributes(record);
}

int GraphSetTextAttributes(GraphModel* graph, int text, const GraphTextRecord& record) {
    GraphText* t = text >= 0 && text <= 9 ? graph->TextById(text) : nullptr;
    if (t == nullptr) return -1;
    // The rendered state is held at 0 only while the text takes its attributes. It is put back
    // before the chart is marked, so that the restore can't overwrite what the later calls do to
    // it.
    const int32_t rendered = graph->rendered;
    graph->rendered = 0;
    const int result = t->SetTextAttributes(record, 0);
    graph->rendered = rendered;
    if (result == 0) {
        GraphSetDefaultExpressions(graph);
        GraphMarkDirty(graph);
    }
    return result;
}

int GraphSetTextFontHeight(GraphModel* graph, int text, int height) {
    GraphText* t = text >= 0 && text <= 9 ? graph->TextById(text) : nullptr;
    if (t == nullptr) return -1;
    t->SetFontHeight(int16_t(height));
    GraphMarkDirty(graph);
    return 0;
}

int32_t GraphGetTextFontHeight(GraphModel* graph, int text) {
    GraphText* t = text >= 0 && text <= 9 ? graph->TextById(text) : nullptr;
    if (t == nullptr) return 0xFFFF;
    // The height is cut to its low 16 bits without sign: -12 is returned as 65524, and a caller
    // must cast it to int16_t to get the sign back.
    return int32_t(uint16_t(t->font().lfHeight));
}

int GraphGetTextItemNumber(const GraphModel* graph, int text) {
    return GraphDisplayColumn(graph, text);
}

int GraphHitElement(GraphModel* graph, POINT point, int* element) {
    return GraphHitTest(graph, point, element, nullptr, nullptr);
}

int GraphHitTest(GraphModel* graph, POINT point, int* element, int* series, int* dataPoint) {
    // Both numbers are cleared first, so a miss, an axis or an element without data leaves them 0;
    // the element code is written only on a hit.
    if (series != nullptr) *series = 0;
    if (dataPoint != nullptr) *dataPoint = 0;
    GraphElement* hit = nullptr;
    if (graph->displayList->HitTest(point, &hit) == 0 && hit != nullptr) {
        if (element != nullptr) *element = hit->ObjectType();
        if (auto* data = dynamic_cast<GraphDataElement*>(hit)) {
            // The element holds its series by pointer, so the 1-based number is found by
            // comparing; it stays 0 if the series is no longer in the chart.
            if (series != nullptr) {
                for (int32_t i = graph->SeriesCount(); i >= 1; --i) {
                    if (graph->Series(i) == data->series()) {
                        *series = i;
                        break;
                    }
                }
            }
            if (dataPoint != nullptr) *dataPoint = data->point();
        }
        return 0;
    }
    // The axis strips answer when no shape is under the point.
    int kind = 0;
    GraphHitTestAxes(graph, point.x, point.y, &kind);
    if (kind == 0) return -1;
    if (element != nullptr) *element = kind;
    return 0;
}

// What the chart builders share: the plot rectangle, the drawable test of
// a point and the side its value lies beyond the scale, the codes of the
// elements that show one point or a whole series, and private copies of
// attribute sets for elements.
#pragma once

#include <cstdint>

#include "graph/graph_attributes.h"
#include "graph/graph_axis.h"
#include "graph/graph_beyond_marks.h"
#include "graph/graph_color.h"
#include "graph/graph_elements.h"
#include "graph/graph_layout.h"
#include "graph/graph_model.h"
#include "graph/graph_series.h"

namespace graph_build {

struct Plot {
    int left, top, right, bottom, width, height;
};

inline Plot PlotOf(const GraphModel* graph) {
    const GraphLayout* L = graph->layout;
    const int left = L->left[graphRectPlot], top = L->top[graphRectPlot];
    const int width = L->width[graphRectPlot], height = L->height[graphRectPlot];
    return {left, top, left + width, top + height, width, height};
}

// A point is drawn when the series has it, it is not null and its values
// have a place on the scales (an infinite one is marked instead, not a
// number shows as a null does).
inline bool Drawable(const GraphSeries* s, int32_t i) {
    const GraphDataPoint* p = s->Point(i);
    return p != nullptr && p->null == 0 && GraphPlaceable(p->y) && GraphPlaceable(p->x);
}

// The direction a point's value lies beyond the scale: +1 above it
// (+infinity), -1 below it, 0 for a point drawn or left empty.
inline int Beyond(const GraphSeries* s, int32_t i) {
    const GraphDataPoint* p = s->Point(i);
    return p != nullptr && p->null == 0 ? GraphInfinity(p->y) : 0;
}

// Codes of an element that shows one point (2, 2) or a whole series (1, 1).
inline GraphElementCodes PointCodes(GraphSeries* series, int32_t point, int32_t layer) {
    GraphElementCodes c;
    c.objectType = c.subType = 2;
    c.series = series;
    c.point = point;
    c.layer = layer;
    return c;
}

inline GraphElementCodes SeriesCodes(GraphSeries* series, int32_t point, int32_t layer) {
    GraphElementCodes c = PointCodes(series, point, layer);
    c.objectType = c.subType = 1;
    return c;
}

// A private copy of a set for an element to own (null for null).
inline GraphAttributeSet* CopySet(const GraphModel* graph, const GraphAttributeSet* set) {
    return set != nullptr ? HeapNewLike<GraphAttributeSet>(graph, *set) : nullptr;
}

// The side of a data point's symbol: (width + height) / 100.
inline int32_t SymbolSize(const GraphModel* graph) {
    return (graph->width + graph->height) / 100;
}

// Truncation toward zero of x + 0.5 ("round" of the builders).
inline int32_t Round(double x) {
    return int32_t(x + 0.5);
}

// The bar baseline between the value-side edges (from the minimum's edge
// to the maximum's): the origin, else the edge the data lies against.
inline int Baseline(const GraphAxis* value, int minimumEdge, int maximumEdge) {
    const int zero = value->ZeroPosition(minimumEdge, maximumEdge);
    if (zero != -1) return zero;
    return value->maximumValue < 0 ? maximumEdge : minimumEdge;
}

// The base line of areas between the value edges: 0, or the end of the
// scale nearest to it when 0 lies outside.
inline int32_t AreaBase(const GraphAxis* value, int32_t low, int32_t high) {
    const double base = value->maximumValue < 0   ? value->maximumValue
                        : value->minimumValue > 0 ? value->minimumValue
                                                  : 0;
    return value->Position(low, high, base);
}

// The depth slots of a 3D chart's series over a depth extent: the slot
// thickness, the step between slots and the z of the series built first
// (the last one, deepest); each further series lies one step nearer.
struct DepthSlots {
    double thickness;
    int32_t pitch;
    int32_t first;
};

inline DepthSlots SlotsOf(const GraphModel* graph, double extent) {
    const double D = extent * graph->depth;
    const double s = GraphSeriesSlotWidth(graph, int32_t(D));
    return {s, GraphSlotPitch(graph, s), int32_t(D - 1 - (s * graph->spacing + 0.5) - s)};
}

}  // namespace graph_build

// The Pie chart builders: every series a full pie, later series under
// earlier ones as concentric rings, slices clockwise from 12 o'clock,
// exploded slices moved out along their middle, and the labels of the
// slices (one series) or of the rings (several) on leader lines. A 3D pie
// has a thickness, its rings of equal areas in slots along the depth.
#include <algorithm>
#include <cmath>

#include "graph/graph_builder_common.h"
#include "graph/graph_builders.h"
#include "graph/graph_color.h"
#include "graph/graph_elements_3d.h"
#include "graph/graph_text.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_value.h"

using namespace graph_build;

namespace {

constexpr double kTop = 1.570796;
constexpr double kTurn = 6.283184;

int32_t T(double x) {
    return int32_t(x);
}

// The pie label of what the text report's row holds now, or null when its
// text is empty.
GraphValue* PieLabel(GraphModel* graph) {
    GraphValue* label = GraphDisplayValue(graph, graphTextPieLabels, graph);
    if (label == nullptr) return nullptr;
    char16_t text[256] = {};
    label->Format(text, 256, nullptr);
    if (text[0] == 0) {
        HeapDelete(label);
        return nullptr;
    }
    return label;
}

// The label's text element at a point, aligned away from the centre.
// A label at the height of the centre sits above the point when level
// counts as above (3D pies).
void AddLabelText(GraphModel* graph, GraphValue* label, HeapObject* series, int32_t point, int objectType,
                  POINT at, bool levelIsAbove) {
    if (GraphText* own = label->OwnText()) {
        const bool above = at.y < graph->centreY || (levelIsAbove && at.y == graph->centreY);
        own->SetAlignment(graph->centreX < at.x ? 0 : 2, above ? 1 : 0);
    }
    int left = 0, top = 0, width = 0, height = 0;
    HDC dc = graph->displayList->reference() != nullptr ? graph->displayList->reference()
                                                          : graph->displayList->drawing();
    label->TextPlacement(dc, at.x, at.y, &left, &top, &width, &height);
    // A label that would leave the chart moves inside it.
    const int dx = left < 0 ? -left : std::min(0, graph->width - (left + width));
    const int dy = top < 0 ? -top : std::min(0, graph->height - (top + height));
    at.x += dx;
    at.y += dy;
    left += dx;
    top += dy;
    GraphElementCodes codes;
    codes.objectType = objectType;
    codes.subType = 12;
    codes.series = series;
    codes.point = objectType == 2 ? point : 0;
    codes.layer = -1;
    auto* e = HeapNewLike<GraphTextElement>(graph, graph->displayList, graph, codes, label, at.x, at.y, 88, 88, left,
                                            top, width, height);
    if (e == nullptr) HeapDelete(label);
}

GraphElementCodes LeaderCodes(HeapObject* series, int32_t point, int objectType, int32_t layer) {
    GraphElementCodes line;
    line.objectType = line.subType = objectType;
    line.series = series;
    line.point = objectType == 2 ? point : -1;
    line.layer = layer;
    return line;
}

// A label on a flat leader line from inner to outer.
void AddLabel(GraphModel* graph, HeapObject* series, int32_t point, int objectType, POINT inner, POINT outer) {
    GraphValue* label = PieLabel(graph);
    if (label == nullptr) return;
    HeapNewLike<GraphLineElement>(graph, graph->displayList, graph, LeaderCodes(series, point, objectType, -1),
                                  inner.x, inner.y, outer.x, outer.y, uint32_t(graphLineSolid));
    AddLabelText(graph, label, series, point, objectType, outer, false);
}

// A label of a 3D pie at a flat point, its leader running to a point of
// the model.
void AddLabel3D(GraphModel* graph, HeapObject* series, int32_t point, int objectType, POINT at, GraphPoint3 to,
                int32_t layer) {
    GraphValue* label = PieLabel(graph);
    if (label == nullptr) return;
    HeapNewLike<GraphPieLeader3DElement>(graph, graph->displayList, graph,
                                         LeaderCodes(series, point, objectType, layer), at, to,
                                         uint32_t(graphLineSolid));
    AddLabelText(graph, label, series, point, objectType, at, true);
}

// The colours of a slice: the point's own, else the palette colour of its
// position with its half as the shade.
GraphAttributeSet* SliceColors(GraphModel* graph, GraphSeries* s, int32_t u) {
    GraphDataPoint* p = s->Point(u);
    GraphAttributeSet* colors = CopySet(graph, p->set());
    if (colors != nullptr && p->Color() == s->Color()) {
        const uint32_t c = DefaultPaletteColor(u);
        colors->color()->SetColor(c);
        colors->shade()->SetColor(HalfColor(c));
    }
    return colors;
}

// One slice of a series: its point, its start, end and middle angles, and
// the centre moved out by the point's explosion over a radius.
struct Slice {
    int32_t point;
    GraphDataPoint* data;
    double start, end, middle;
    int32_t x, y;
    GraphAttributeSet* colors;
};

// Walks the slices of series n (positive drawable values, clockwise from
// 12 o'clock), the text report's row updated to each point.
template <class Visit>
void ForEachSlice(GraphModel* graph, int32_t n, double explodeRadius, Visit visit) {
    GraphSeries* s = graph->Series(n);
    const double total = s->PositiveSum();
    if (!(total > 0)) return;
    double fraction = 0, angle = kTop;
    for (int32_t u = 1; u <= s->PointCount(); ++u) {
        const double v = s->PointValue(u);
        if (!Drawable(s, u) || !(v > 0)) continue;
        GraphDataPoint* p = s->Point(u);
        GraphUpdatePointColumns(graph, n, u);
        Slice slice{u, p, angle, 0, 0, 0, 0, nullptr};
        fraction += v / total;
        slice.end = fraction * kTurn + kTop;
        slice.middle = (slice.start + slice.end) / 2;
        angle = slice.end;
        const double e = p->explode * 0.01;
        slice.x = graph->centreX - T(e * explodeRadius * std::cos(slice.middle));
        slice.y = graph->centreY - T(e * explodeRadius * std::sin(slice.middle));
        slice.colors = SliceColors(graph, s, u);
        visit(slice);
    }
}

}  // namespace

double GraphPieRadius(const GraphModel* graph, double radius) {
    const int32_t count = graph->SeriesCount();
    double c = 0;
    for (int32_t n = 1; n <= count; ++n) {
        const GraphSeries* s = graph->Series(n);
        double m = 0;
        for (int32_t i = 1; s != nullptr && i <= s->PointCount(); ++i) {
            if (const GraphDataPoint* p = s->Point(i)) m = std::max(m, p->explode * 0.01);
        }
        c = std::max(c, std::sqrt(radius * radius * n / count) * m);
    }
    return radius > 0 ? radius * radius / (radius + c) : 1;
}

int GraphBuildPie(GraphModel* graph) {
    const int32_t count = graph->SeriesCount();
    if (count == 0) return 1;
    const int32_t R = graph->plotSize / 2;
    const double Re = GraphPieRadius(graph, R);
    const int32_t cx = graph->centreX, cy = graph->centreY;
    for (int32_t n = count; n >= 1; --n) {
        GraphSeries* s = graph->Series(n);
        if (s == nullptr) continue;
        GraphUpdateSeriesColumns(graph, n);
        const int32_t r = Round(Re * n / count);
        const double rm = (r + Round(Re * (n - 1) / count)) / 2.0;
        ForEachSlice(graph, n, r, [&](const Slice& c) {
            auto* slice = HeapNewLike<GraphPieSliceElement>(graph, graph->displayList, c.data,
                                                            PointCodes(s, c.point, 99999), c.x, c.y, r, c.end,
                                                            c.start, c.colors);
            if (slice == nullptr) HeapDelete(c.colors);
            if (count == 1) {
                const double am = c.middle;
                const POINT inner{c.x - T(rm * std::cos(am) - 0.5), c.y - T(rm * std::sin(am) - 0.5)};
                const POINT outer{cx - T(1.1 * R * std::cos(am) - 0.5), cy - T(1.1 * R * std::sin(am) - 0.5)};
                AddLabel(graph, s, c.point, 2, inner, outer);
            }
        });
        if (count > 1) {
            const double as = double(n) / (count + 1) * 3.141592 + kTop;
            const POINT inner{cx - T(std::cos(as) * rm - 0.5), cy - T(std::sin(as) * rm - 0.5)};
            const POINT outer{cx - T(std::cos(as) * 1.1 * R - 0.5), cy - T(std::sin(as) * 1.1 * R - 0.5)};
            AddLabel(graph, s, 0, 1, inner, outer);
        }
    }
    return 0;
}

int GraphBuildPie3D(GraphModel* graph) {
    const int32_t count = graph->SeriesCount();
    if (count == 0) return 1;
    const int32_t R = graph->plotSize / 2;
    const double Re = GraphPieRadius(graph, R);
    const double D = Re * graph->depth;
    const double slot = GraphSeriesSlotWidth(graph, int32_t(2 * D));
    const int32_t thickness = Round(slot);
    const int32_t pitch = GraphSlotPitch(graph, slot);
    int32_t z = int32_t(2 * D - 0.5 - slot * graph->spacing) - thickness - 1;
    const int32_t cx = graph->centreX, cy = graph->centreY;
    for (int32_t n = count; n >= 1; --n, z -= pitch) {
        GraphSeries* s = graph->Series(n);
        if (s == nullptr) continue;
        GraphUpdateSeriesColumns(graph, n);
        // Rings of equal areas.
        const double outer = Re * std::sqrt(double(n) / count);
        const double inner = Re * std::sqrt(double(n - 1) / count);
        const int32_t r = Round(outer);
        ForEachSlice(graph, n, outer, [&](const Slice& c) {
            auto* slice = HeapNewLike<GraphPieSlice3DElement>(graph, graph->displayList, c.data,
                                                              PointCodes(s, c.point, z), c.x, c.y, z, thickness, r,
                                                              c.start, c.end, c.colors);
            if (slice == nullptr) HeapDelete(c.colors);
            if (count == 1) {
                const double am = c.middle;
                const POINT at{c.x - T(r * std::cos(am)), c.y - T(r * std::sin(am))};
                const GraphPoint3 half{c.x - T((r * std::cos(am) + 1) / 2), c.y - T((r * std::sin(am) + 1) / 2),
                                       z - 1};
                AddLabel3D(graph, s, c.point, 2, at, half, z - 1);
            }
        });
        if (count > 1) {
            const double as = double(n) / (count + 1) * 3.141592 + kTop;
            const double middle = (inner + outer) / 2;
            const POINT at{cx - T(std::cos(as) * R), cy - T(std::sin(as) * R)};
            const GraphPoint3 ring{cx - T(std::cos(as) * middle), cy - T(std::sin(as) * middle), z - 1};
            AddLabel3D(graph, s, 0, 1, at, ring, graphNoLayer);
        }
    }
    return 0;
}

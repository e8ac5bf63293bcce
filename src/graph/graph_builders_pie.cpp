// The Pie chart builder: every series a full pie, later series under
// earlier ones as concentric rings, slices clockwise from 12 o'clock,
// exploded slices moved out along their middle, and the labels of the
// slices (one series) or of the rings (several) on leader lines.
#include <algorithm>
#include <cmath>

#include "graph/graph_builder_common.h"
#include "graph/graph_builders.h"
#include "graph/graph_color.h"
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

// The pie label of what the text report's row holds now, at the end of a
// leader line from inner to outer: aligned away from the centre, measured
// and added as a text element.
void AddLabel(GraphModel* graph, HeapObject* series, int32_t point, int objectType, POINT inner, POINT outer) {
    GraphValue* label = GraphDisplayValue(graph, graphTextPieLabels, graph);
    if (label == nullptr) return;
    char16_t text[256] = {};
    label->Format(text, 256, nullptr);
    if (text[0] == 0) {
        HeapDelete(label);
        return;
    }
    GraphElementCodes line;
    line.objectType = line.subType = objectType;
    line.series = series;
    line.point = objectType == 2 ? point : -1;
    line.layer = -1;
    HeapNewLike<GraphLineElement>(graph, graph->displayList, graph, line, inner.x, inner.y, outer.x, outer.y,
                                  uint32_t(graphLineSolid));
    if (GraphText* own = label->OwnText()) {
        own->SetAlignment(graph->centreX < outer.x ? 0 : 2, outer.y < graph->centreY ? 1 : 0);
    }
    int left = 0, top = 0, width = 0, height = 0;
    HDC dc = graph->displayList->reference() != nullptr ? graph->displayList->reference()
                                                          : graph->displayList->drawing();
    label->TextPlacement(dc, outer.x, outer.y, &left, &top, &width, &height);
    GraphElementCodes codes;
    codes.objectType = objectType;
    codes.subType = 12;
    codes.series = series;
    codes.point = objectType == 2 ? point : 0;
    codes.layer = -1;
    auto* e = HeapNewLike<GraphTextElement>(graph, graph->displayList, graph, codes, label, outer.x, outer.y, 88, 88,
                                            left, top, width, height);
    if (e == nullptr) HeapDelete(label);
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
        const double total = s->PositiveSum();
        if (total > 0) {
            double fraction = 0, angle = kTop;
            for (int32_t u = 1; u <= s->PointCount(); ++u) {
                const double v = s->PointValue(u);
                if (!Drawable(s, u) || !(v > 0)) continue;
                GraphDataPoint* p = s->Point(u);
                GraphUpdatePointColumns(graph, n, u);
                const double a0 = angle;
                fraction += v / total;
                const double a1 = fraction * kTurn + kTop;
                const double am = (a0 + a1) / 2;
                angle = a1;
                const double e = p->explode * 0.01;
                const int32_t sx = cx - T(e * r * std::cos(am)), sy = cy - T(e * r * std::sin(am));
                GraphAttributeSet* colors = CopySet(graph, p->set());
                if (colors != nullptr && p->Color() == s->Color()) {
                    const uint32_t c = DefaultPaletteColor(u);
                    colors->color()->SetColor(c);
                    colors->shade()->SetColor(HalfColor(c));
                }
                auto* slice = HeapNewLike<GraphPieSliceElement>(graph, graph->displayList, p, PointCodes(s, u, 99999),
                                                                sx, sy, r, a1, a0, colors);
                if (slice == nullptr) HeapDelete(colors);
                if (count == 1) {
                    const POINT inner{sx - T(rm * std::cos(am) - 0.5), sy - T(rm * std::sin(am) - 0.5)};
                    const POINT outer{cx - T(1.1 * R * std::cos(am) - 0.5), cy - T(1.1 * R * std::sin(am) - 0.5)};
                    AddLabel(graph, s, u, 2, inner, outer);
                }
            }
        }
        if (count > 1) {
            const double as = double(n) / (count + 1) * 3.141592 + kTop;
            const POINT inner{cx - T(std::cos(as) * rm - 0.5), cy - T(std::sin(as) * rm - 0.5)};
            const POINT outer{cx - T(std::cos(as) * 1.1 * R - 0.5), cy - T(std::sin(as) * 1.1 * R - 0.5)};
            AddLabel(graph, s, 0, 1, inner, outer);
        }
    }
    return 0;
}

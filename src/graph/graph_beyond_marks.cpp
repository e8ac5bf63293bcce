/*
 * Tells values that have a place on a scale from infinite ones, and draws the triangle that marks
 * the latter at the plot's edge. The 3D variant hands over to the 2D one.
 */
#include "graph/graph_beyond_marks.h"

#include <algorithm>
#include <cmath>

#include "graph/graph_builder_common.h"
#include "graph/graph_value.h"

int GraphInfinity(const GraphValue* value) {
    double n = 0;
    if (value == nullptr || value->GetNumber(&n) != 0 || !std::isinf(n)) return 0;
    return n > 0 ? 1 : -1;
}

bool GraphPlaceable(const GraphValue* value) {
    double n = 0;
    return value == nullptr || value->GetNumber(&n) != 0 || std::isfinite(n);
}

void GraphMarkBeyond(GraphModel* graph, GraphSeries* s, int32_t i, int32_t x, int32_t y, int dx, int dy) {
    GraphDataPoint* p = s->Point(i);
    if (p == nullptr) return;
    // As long as a symbol is wide, at least 7 pixels; the base a little
    // wider than the triangle is long.
    const int32_t length = std::max<int32_t>(7, graph_build::SymbolSize(graph) * 3 / 2);
    const int32_t half = length * 2 / 3;
    // The tip comes first and last to close the outline. With a length of 15 and a half of 10, a
    // tip at (100, 50) and the direction (0, -1) put the base at (110, 65) and (90, 65).
    const POINT points[4] = {{x, y},
                             {x - dx * length - dy * half, y - dy * length - dx * half},
                             {x - dx * length + dy * half, y - dy * length + dx * half},
                             {x, y}};
    GraphAttributeSet* set = graph_build::CopySet(graph, p->set());
    // Outlined in its own colour.
    if (set != nullptr) set->back()->SetColor(set->color()->GetColor());
    auto* e = HeapNewLike<GraphPointsElement>(graph, graph->displayList, p, graph_build::PointCodes(s, i, -1), points,
                                              4, false, 0u, graphFillColor, set);
    // The copy passes to the element only when one was created, else it is freed here.
    if (e == nullptr) HeapDelete(set);
}

void GraphMarkBeyond3D(GraphModel* graph, GraphSeries* s, int32_t i, GraphPoint3 tip, int dx, int dy) {
    // Only the tip is projected; size and direction stay in screen pixels.
    graph->displayList->Project(&tip);
    GraphMarkBeyond(graph, s, i, tip.x, tip.y, dx, dy);
}

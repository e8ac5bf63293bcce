/*
 * Turns the points of column and bar charts into bar elements, side by side or stacked, and picks
 * the builders to run for the chart's base type. Both bar builders share one scheme: a running
 * position steps along the categories, the value axis turns a value into a pixel, and the distance
 * from the baseline or the previous segment becomes the bar's length. One flag swaps the plot
 * edges between upright and lying charts. Infinite values get a mark at the plot's edge instead of
 * a bar.
 */
#include "graph/graph_builders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graph/graph_axis.h"
#include "graph/graph_builder_common.h"
#include "graph/graph_value.h"

using namespace graph_build;

namespace {

constexpr int32_t kBarLayer = 75010;
constexpr int32_t kStackLayer = 75000;

// Columns (vertical) and bars (horizontal) side by side per category.
int BuildBars(GraphModel* graph, bool vertical) {
    const int32_t positions = GraphCategoryPositions(graph);
    if (positions == 0) return -1;
    if (graph->SeriesCount() == 0) return -2;
    const Plot plot = PlotOf(graph);
    const double e = vertical ? plot.right - plot.left : plot.bottom - plot.top;
    const int32_t w = int32_t(GraphBarWidth(graph, e));
    const double overlap = graph->solid != 0 ? 0 : graph->overlap;
    // With a width of 20 and an overlap of 0.25, neighbouring series start 15 pixels apart.
    // Rounding up keeps bars from overlapping by more than the set share; solid bars ignore the
    // overlap and stand a full width apart.
    const int32_t offset = int32_t(std::ceil((1 - overlap) * w));
    const double pitch = GraphGroupPitch(graph, e);
    const double gap = GraphGroupGap(graph, e);
    const int32_t k = GraphLeadingOverlayCount(graph);
    const GraphAxis* value = graph->valueAxis;
    const int baseline = vertical ? Baseline(value, plot.bottom, plot.top) : Baseline(value, plot.left, plot.right);
    const bool solid = graph->solid != 0;
    int32_t layer = kBarLayer;
    for (int32_t n = graph->SeriesCount(); n >= 1; --n) {
        GraphSeries* s = graph->Series(n);
        if (s == nullptr || s->overlay != 0) continue;
        double at = vertical ? plot.left + gap : plot.bottom - gap;
        // With k = 1 and an offset of 15, series 2 stays at the group's start and series 3 moves
        // by 15. Series 1 is never shifted.
        const double shift = n > 1 ? double(offset) * (n - k - 1) : 0;
        at += vertical ? shift : -shift;
        for (int32_t i = 1; i <= s->PointCount(); ++i) {
            GraphDataPoint* p = s->Point(i);
            const bool drawable = Drawable(s, i);
            if (drawable) {
                const GraphElementCodes codes = PointCodes(s, i, layer);
                if (vertical) {
                    // Pixel rows grow downward, so the smaller row is the top of the column for
                    // either sign: with the baseline at 200, a value at row 120 gives top 120 and
                    // height 80, one at row 230 gives top 200 and height 30.
                    const int vy = value->ValuePosition(plot.bottom, plot.top, p->y);
                    HeapNewLike<GraphBarElement>(graph, graph->displayList, p, codes, int32_t(at + 0.5),
                                                 std::min(vy, baseline), w, std::abs(vy - baseline), w, solid);
                } else {
                    const int vx = value->ValuePosition(plot.left, plot.right, p->y);
                    // Horizontal bars run up from the bottom of the plot, so the running position
                    // is a bar's lower edge and its top lies w above it.
                    HeapNewLike<GraphBarElement>(graph, graph->displayList, p, codes, std::min(vx, baseline),
                                                 int32_t(at + 0.5) - w, std::abs(vx - baseline), w, w, solid);
                }
            } else if (const int beyond = Beyond(s, i)) {
                if (vertical) {
                    // The mark sits at the middle of the place the column would take. The
                    // direction is negated because up is negative in pixel rows.
                    GraphMarkBeyond(graph, s, i, int32_t(at + 0.5) + w / 2, beyond > 0 ? plot.top : plot.bottom, 0,
                                    -beyond);
                } else {
                    GraphMarkBeyond(graph, s, i, beyond > 0 ? plot.right : plot.left, int32_t(at + 0.5) - w / 2,
                                    beyond, 0);
                }
            }
            // A column uses up a layer even when it is not drawn, a horizontal bar only when it
            // is. The counter runs on from one series to the next.
            if (vertical || drawable) layer += solid ? 3 : -3;
            // Undrawn points move the position too, so later bars stay in their own category.
            at += vertical ? pitch : -pitch;
        }
    }
    return 0;
}

// Stacked segments: positive values upward (rightward) from the baseline,
// negative ones downward (leftward), per category position.
int BuildStacked(GraphModel* graph, bool vertical) {
    const int32_t positions = GraphCategoryPositions(graph);
    if (positions == 0) return -1;
    const Plot plot = PlotOf(graph);
    const double e = vertical ? plot.right - plot.left : plot.bottom - plot.top;
    const int32_t w = int32_t(GraphBarWidth(graph, e));
    const double pitch = GraphGroupPitch(graph, e);
    const double gap = GraphGroupGap(graph, e);
    const GraphAxis* value = graph->valueAxis;
    const int minimumEdge = vertical ? plot.bottom : plot.left;
    const int maximumEdge = vertical ? plot.top : plot.right;
    const int baseline = Baseline(value, minimumEdge, maximumEdge);
    const bool solid = graph->solid != 0;
    double at = vertical ? plot.left + gap : plot.bottom - gap;
    // The running total, edge and layer of one direction of a stack.
    struct Stack {
        double sum;
        int edge;
        int32_t layer;
        int32_t layerStep;
    };
    for (int32_t i = 0; i < positions; ++i) {
        // Both directions start afresh at the baseline in each category. The layer is stepped
        // before use, so the first positive segment gets 74996 and the first negative one 75004.
        Stack up{0, baseline, kStackLayer, -4}, down{0, baseline, kStackLayer, 4};
        for (int32_t n = 1; n <= graph->SeriesCount(); ++n) {
            GraphSeries* s = graph->Series(n);
            if (s == nullptr || s->overlay != 0) continue;
            // Positions count from 0 here but points from 1, hence i + 1. A series too short to
            // have this point is skipped.
            if (!Drawable(s, i + 1)) {
                // A value beyond the scale adds nothing to its stack.
                if (const int beyond = Beyond(s, i + 1)) {
                    if (vertical) {
                        GraphMarkBeyond(graph, s, i + 1, int32_t(at) + w / 2, beyond > 0 ? plot.top : plot.bottom, 0,
                                        -beyond);
                    } else {
                        GraphMarkBeyond(graph, s, i + 1, beyond > 0 ? plot.right : plot.left, int32_t(at) - w / 2,
                                        beyond, 0);
                    }
                }
                continue;
            }
            const double v = s->PointValue(i + 1);
            // Negative values of a logarithmic axis and zeros add nothing.
            if (v == 0 || (v < 0 && value->scaleType != 0)) continue;
            Stack& stack = v > 0 ? up : down;
            stack.sum += v;
            // The edge comes from the running total, not from added pixel lengths, so rounding
            // errors do not build up. Values 3, -2 and 4 give the totals 3 and 7 upward and -2
            // downward, and the last segment spans 3 to 7.
            const int edge = value->Position(minimumEdge, maximumEdge, stack.sum);
            stack.layer += stack.layerStep;
            const GraphElementCodes codes = PointCodes(s, i + 1, stack.layer);
            const int from = std::min(edge, stack.edge), extent = std::abs(edge - stack.edge);
            if (vertical) {
                HeapNewLike<GraphBarElement>(graph, graph->displayList, s->Point(i + 1), codes, int32_t(at), from, w,
                                             extent, w, solid);
            } else {
                HeapNewLike<GraphBarElement>(graph, graph->displayList, s->Point(i + 1), codes, from,
                                             int32_t(at) - w, extent, w, w, solid);
            }
            // The next value of the same sign starts where this segment ends.
            stack.edge = edge;
        }
        at += vertical ? pitch : -pitch;
    }
    return 0;
}

}  // namespace

int GraphBuildColumn(GraphModel* graph) {
    return BuildBars(graph, true);
}

int GraphBuildBar(GraphModel* graph) {
    return BuildBars(graph, false);
}

int GraphBuildStackedColumn(GraphModel* graph) {
    return BuildStacked(graph, true);
}

int GraphBuildStackedBar(GraphModel* graph) {
    return BuildStacked(graph, false);
}

// The return codes of the builders are dropped: 0 means that the base type has a builder, even if
// that one found nothing to draw.
int GraphBuildData(GraphModel* graph) {
    if (graph->is3D != 0) {
        switch (graph->baseType) {
        case graphBaseArea:
            GraphBuildArea3D(graph);
            GraphBuildLine3D(graph, 1);
            return 0;
        case graphBaseColumn:
            GraphBuildColumn3D(graph);
            GraphBuildLine3D(graph, 1);
            return 0;
        case graphBaseBar:
            GraphBuildBar3D(graph);
            GraphBuildBarOverlay3D(graph);
            return 0;
        case graphBaseLine:
            GraphBuildLine3D(graph, 0);
            return 0;
        case graphBasePie:
            GraphBuildPie3D(graph);
            return 0;
        // A scatter chart has no case among the 3D ones and ends here.
        default:
            return 1;
        }
    }
    switch (graph->baseType) {
    case graphBaseArea:
        GraphBuildArea(graph);
        GraphBuildLine(graph, 1);
        return 0;
    case graphBaseColumn:
        // Stacking is looked at only for flat charts; the 3D branch above does not read the flag.
        if (graph->stacked != 0) GraphBuildStackedColumn(graph);
        else GraphBuildColumn(graph);
        // Mode 1 picks the overlay series, which both column builders skip; a Line chart passes 0
        // for its ordinary series.
        GraphBuildLine(graph, 1);
        return 0;
    case graphBaseBar:
        if (graph->stacked != 0) GraphBuildStackedBar(graph);
        else GraphBuildBar(graph);
        GraphBuildBarOverlay(graph);
        return 0;
    case graphBaseLine:
        GraphBuildLine(graph, 0);
        return 0;
    case graphBasePie:
        GraphBuildPie(graph);
        return 0;
    case graphBaseScatter:
        GraphBuildScatter(graph);
        return 0;
    default:
        return 1;
    }
}

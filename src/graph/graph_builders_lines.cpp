// The builders of the charts drawn as lines and areas: Line (and the
// overlay series of Area and Column charts), the overlay series of Bar
// charts, Area and Scatter.
#include <cstdlib>
#include <vector>

#include "graph/graph_axis.h"
#include "graph/graph_builder_common.h"
#include "graph/graph_builders.h"
#include "graph/graph_symbols.h"

using namespace graph_build;

namespace {

// A line between two points held by its holder, with a private copy of the
// set; nothing for style 5.
void AddLine(GraphModel* graph, GraphAttributeHolder* holder, const GraphElementCodes& codes, POINT a, POINT b,
             uint32_t style, const GraphAttributeSet* set) {
    // Only the low byte decides, so bits set higher up in the style cannot turn an absent line
    // into a drawn one. Returning before the copy leaves nothing to free.
    if ((style & 0xFF) == graphLineNone) return;
    GraphAttributeSet* copy = CopySet(graph, set);
    auto* e = HeapNewLike<GraphLineElement>(graph, graph->displayList, holder, codes, a.x, a.y, b.x, b.y, style,
                                            graphFillColor, copy);
    // The element takes the set only if it could be made; after a failed allocation the copy is
    // still owned here and has to be freed.
    if (e == nullptr) HeapDelete(copy);
}

// The symbol of point i (when it has one) centred on (x, y).
void AddSymbol(GraphModel* graph, GraphSeries* s, int32_t i, int32_t x, int32_t y, int32_t layer) {
    SymbolBitmap* symbol = s->SymbolObject(i);
    if (symbol == nullptr) return;
    GraphAttributeSet* copy = CopySet(graph, s->PointLineSet(i));
    const int32_t size = SymbolSize(graph);
    auto* e = HeapNewLike<GraphSymbolElement>(graph, graph->displayList, s->Point(i), PointCodes(s, i, layer), x, y,
                                              size, size, symbol, copy);
    if (e == nullptr) HeapDelete(copy);
}

// The polyline a line series is drawing: its points, style and set.
struct LineInProgress {
    std::vector<POINT> points;
    uint32_t style = 0;
    // Borrowed from the series and copied only in Flush. Its address also tells whether the next
    // segment looks the same.
    const GraphAttributeSet* set = nullptr;

    // Hands the points to a polyline element of the series and starts over.
    void Flush(GraphModel* graph, GraphSeries* s, int32_t layer) {
        // A single point makes no line, yet it is dropped below all the same, so the next segment
        // starts from an empty buffer.
        if (points.size() >= 2) {
            GraphAttributeSet* copy = CopySet(graph, set);
            auto* e = HeapNewLike<GraphPointsElement>(graph, graph->displayList, s, SeriesCodes(s, -1, layer),
                                                      points.data(), int(points.size()), true, style,
                                                      graphFillColor, copy);
            if (e == nullptr) HeapDelete(copy);
        }
        points.clear();
        set = nullptr;
    }
};

// The mark of a scatter point with an infinite x or y: at the edge its
// value lies beyond, across from its other value (or at the corner when
// both are infinite); pointing up or down when y is infinite.
void MarkScatterPoint(GraphModel* graph, GraphSeries* s, int32_t i, const Plot& plot) {
    const GraphDataPoint* p = s->Point(i);
    if (p == nullptr || p->null != 0) return;
    const int across = GraphInfinity(p->x), up = GraphInfinity(p->y);
    // Not a number in either shows as a null does.
    if ((across == 0 && !GraphPlaceable(p->x)) || (up == 0 && !GraphPlaceable(p->y))) return;
    const GraphAxis* category = graph->categoryAxis;
    const GraphAxis* value = graph->valueAxis;
    const int32_t x = across > 0   ? plot.right
                      : across < 0 ? plot.left
                                   : category->ValuePosition(plot.left, plot.right, p->x);
    // The lower end is plot.bottom - 1, as in GraphBuildScatter, so that marks and drawn points
    // share one scale.
    const int32_t y = up > 0   ? plot.top
                      : up < 0 ? plot.bottom - 1
                               : value->ValuePosition(plot.bottom - 1, plot.top, p->y);
    // When both are infinite, y decides the direction: both above the scale give a mark at
    // (plot.right, plot.top) with direction (0, -1). The sign of up is turned because y grows
    // downwards.
    if (up != 0) GraphMarkBeyond(graph, s, i, x, y, 0, -up);
    else GraphMarkBeyond(graph, s, i, x, y, across, 0);
}

}  // namespace

// Draws either the overlay series or the others, as overlay asks, from the last series to the
// first. Consecutive segments of the same look gather in one polyline, which is handed over when
// the look changes, the line has broken or the points end. Returns 1 when there are no points or
// no series.
int GraphBuildLine(GraphModel* graph, int overlay) {
    const int32_t positions = GraphMaxPointCount(graph);
    if (positions == 0 || graph->SeriesCount() == 0) return 1;
    const Plot plot = PlotOf(graph);
    const GraphLayout* L = graph->layout;
    const GraphAxis* value = graph->valueAxis;
    const GraphAxis* category = graph->categoryAxis;
    double origin = plot.left, step = 0;
    if (overlay != 0 && graph->baseType == graphBaseColumn) {
        step = GraphGroupPitch(graph, plot.width);
        // The first point stands in the middle of its column group, half of gap plus pitch from
        // the left edge: a gap of 10 and a pitch of 50 put it at 30 and the next one at 80.
        origin += int32_t((GraphGroupGap(graph, plot.width) + step) / 2);
    } else if (positions == 1) {
        step = L->width[graphRectHorizontalValues] / 2.0;
        origin += step;
    } else {
        // Points sit on both ends of the range, so 5 positions over a width of 400 are 100 apart.
        // Each x is rounded from the full product below, which keeps rounding errors from adding
        // up.
        step = double(L->width[graphRectHorizontalValues]) / (positions - 1);
    }
    int32_t layer = -1;
    for (int32_t n = graph->SeriesCount(); n >= 1; --n) {
        GraphSeries* s = graph->Series(n);
        // A skipped series does not reach the decrement at the end of the loop, so layers are
        // numbered over the drawn series only.
        if (s == nullptr || (s->overlay != 0) != (overlay != 0)) continue;
        LineInProgress line;
        bool broken = true;
        int32_t px = 0, py = 0;
        for (int32_t i = 1; i <= s->PointCount(); ++i) {
            const GraphDataPoint* p = s->Point(i);
            const int32_t x = int32_t(origin) + Round((i - 1) * step);
            const int32_t y = value->ValuePosition(plot.bottom, plot.top, p != nullptr ? p->y : nullptr);
            // After a break a point is its own predecessor, so nothing crosses the gap. If point 3
            // is null and breaks the line, the segment of point 4 starts and ends at point 4, and
            // point 5 extends it from there.
            if (broken) px = x, py = y;
            if (!Drawable(s, i)) {
                // The line breaks at a null (unless null data is plotted)
                // and at a value beyond the scale, which is marked.
                const int beyond = Beyond(s, i);
                if (beyond != 0) GraphMarkBeyond(graph, s, i, x, beyond > 0 ? plot.top : plot.bottom, 0, -beyond);
                // When null data is plotted, px and py keep the last drawn point, so a null at
                // point 3 gives a line straight from 2 to 4. A value beyond the scale breaks the
                // line in either case.
                if (graph->plotNullData == 0 || beyond != 0) broken = true;
                continue;
            }
            if (i > 1) {
                const uint32_t style = s->PointLineStyle(i);
                const GraphAttributeSet* set = s->PointLineSet(i);
                if ((style & 0xFF) != graphLineNone) {
                    // The position test matters after a break or an undrawn segment, where the
                    // last stored point is no longer the predecessor. Sets are compared by
                    // address, so equal contents in two sets still start a new polyline.
                    const bool joins = !line.points.empty() && line.points.back().x == px &&
                                       line.points.back().y == py && line.set == set && line.style == style;
                    if (joins) {
                        line.points.push_back(POINT{x, y});
                    } else {
                        line.Flush(graph, s, layer);
                        // The new polyline begins at the previous point, so a change of style
                        // between two points leaves no gap.
                        line.points = {POINT{px, py}, POINT{x, y}};
                        line.style = style;
                        line.set = set;
                    }
                }
            }
            // Lines, value drop lines and symbols use layers from -1, -51 and -101 downwards, so
            // these bands stay apart for up to 50 drawn series.
            AddSymbol(graph, s, i, x, y, layer - 100);
            if (overlay == 0 && i > 1) {
                const GraphElementCodes codes = PointCodes(s, i, 25000);
                // The last point of a series gets its vertical drop line only when the category
                // axis has no secondary line. The first point gets none at all.
                if (category->dropLines != graphLineNone &&
                    (i != s->PointCount() || category->secondaryLine == graphLineNone)) {
                    AddLine(graph, graph, codes, POINT{x, y}, POINT{x, plot.bottom}, uint32_t(category->dropLines),
                            nullptr);
                }
                if (value->dropLines != graphLineNone) {
                    AddLine(graph, graph, PointCodes(s, i, layer - 50), POINT{plot.left, y}, POINT{x + 1, y},
                            uint32_t(value->dropLines), nullptr);
                }
            }
            // Reached by drawable points only, so px and py are the last point drawn and not
            // merely the last one visited.
            px = x, py = y;
            broken = false;
        }
        // The last polyline is still pending when the points run out; without this call the tail
        // of the series would be missing.
        line.Flush(graph, s, layer);
        --layer;
    }
    return 0;
}

// Values run along the horizontal here and positions climb from the bottom of the plot, to match
// the bars. Each segment is an element of its own, so nothing has to be flushed at the end of a
// series.
int GraphBuildBarOverlay(GraphModel* graph) {
    const int32_t positions = GraphMaxPointCount(graph);
    if (positions == 0 || graph->SeriesCount() == 0) return 1;
    const Plot plot = PlotOf(graph);
    const double pitch = GraphGroupPitch(graph, plot.height);
    const int32_t y0 = plot.bottom - int32_t(GraphGroupGap(graph, plot.height) + pitch) / 2;
    const GraphAxis* value = graph->valueAxis;
    int32_t layer = 50000;
    for (int32_t n = graph->SeriesCount(); n >= 1; --n) {
        GraphSeries* s = graph->Series(n);
        if (s == nullptr || s->overlay == 0) continue;
        bool havePrevious = false;
        POINT previous{};
        for (int32_t i = 1; i <= s->PointCount(); ++i) {
            if (!Drawable(s, i)) {
                if (const int beyond = Beyond(s, i)) {
                    GraphMarkBeyond(graph, s, i, beyond > 0 ? plot.right : plot.left, y0 - Round((i - 1) * pitch),
                                    beyond, 0);
                }
                // An undrawable point of either kind breaks the line here, whatever plotNullData
                // says.
                havePrevious = false;
                continue;
            }
            const POINT here{value->Position(plot.left, plot.right, s->PointValue(i)), y0 - Round((i - 1) * pitch)};
            if (havePrevious) {
                // A segment takes the style and set of the point it ends at, so those of the first
                // point draw no line.
                AddLine(graph, s, SeriesCodes(s, -1, layer), previous, here, s->PointLineStyle(i),
                        s->PointLineSet(i));
            }
            AddSymbol(graph, s, i, here.x, here.y, layer);
            previous = here;
            havePrevious = true;
        }
        --layer;
    }
    return 0;
}

// Each series becomes a row of polygons, one for each pair of drawable neighbours, standing on a
// base shared by all series. A polygon belongs to the point at its right end. Returns -1 when
// there are no points.
int GraphBuildArea(GraphModel* graph) {
    const int32_t positions = GraphMaxPointCount(graph);
    if (positions == 0) return -1;
    const Plot plot = PlotOf(graph);
    const GraphAxis* value = graph->valueAxis;
    const GraphAxis* category = graph->categoryAxis;
    const int32_t rangeWidth = graph->layout->width[graphRectHorizontalValues];
    // The last position falls on the last pixel of the range: a width of 401 with 5 positions
    // gives steps of 100, from 0 to 400.
    const double s = positions < 2 ? rangeWidth - 1 : double(rangeWidth - 1) / (positions - 1);
    const int32_t low = plot.top + plot.height - 1, high = plot.top + 1;
    const int32_t base = AreaBase(value, low, high);
    // The xs serve all series, while ys is overwritten by each one. The walk from left to right
    // has always stored the ys of point i - 1 before point i reads it.
    std::vector<int32_t> xs(static_cast<size_t>(positions)), ys(static_cast<size_t>(positions));
    for (int32_t i = 0; i < positions; ++i) xs[size_t(i)] = plot.left + Round(i * s);
    int32_t layer = 75000;
    // The decrement is in the loop header, so skipped series use up a layer too.
    for (int32_t n = graph->SeriesCount(); n >= 1; --n, --layer) {
        GraphSeries* series = graph->Series(n);
        if (series == nullptr || series->overlay != 0) continue;
        // Takes an index from 0 while the points count from 1. The range check lets the callers
        // ask for i - 1 and i + 1 at both ends.
        auto drawable = [&](int32_t i) { return i >= 0 && i < positions && Drawable(series, i + 1); };
        // One filled polygon held by the point, its outline in its colour.
        auto polygon = [&](int32_t i, std::initializer_list<POINT> points) {
            GraphDataPoint* p = series->Point(i + 1);
            GraphAttributeSet* copy = CopySet(graph, p->set());
            // The change is made in the private copy, so the point's own set keeps its back
            // colour.
            if (copy != nullptr) copy->back()->SetColor(copy->color()->GetColor());
            const std::vector<POINT> buffer(points);
            auto* e = HeapNewLike<GraphPointsElement>(graph, graph->displayList, p, SeriesCodes(series, 0, layer),
                                                      buffer.data(), int(buffer.size()), false, 0u, graphFillColor,
                                                      copy);
            if (e == nullptr) HeapDelete(copy);
        };
        for (int32_t i = 0; i < positions; ++i) {
            const GraphDataPoint* p = series->Point(i + 1);
            ys[size_t(i)] = value->ValuePosition(low, high, p != nullptr ? p->y : nullptr);
            if (!drawable(i)) {
                if (const int beyond = Beyond(series, i + 1)) {
                    GraphMarkBeyond(graph, series, i + 1, xs[size_t(i)], beyond > 0 ? plot.top : plot.bottom, 0,
                                    -beyond);
                }
                continue;
            }
            const int32_t x = xs[size_t(i)], y = ys[size_t(i)];
            if (positions == 1) {
                const int32_t l = plot.left + 1, r = plot.left + Round(s);
                polygon(i, {{l, base}, {l, y}, {r, y}, {r, base}, {l, base}});
            } else {
                if (drawable(i - 1)) {
                    // Starting one pixel to the right keeps the polygon off the column where the
                    // previous one ended.
                    const int32_t l = xs[size_t(i) - 1] + 1, ly = ys[size_t(i) - 1];
                    polygon(i, {{l, base}, {l, ly}, {x, y}, {x, base}, {l, base}});
                }
                // A point without drawable neighbours shows as a sliver.
                if (!drawable(i - 1) && !drawable(i + 1)) {
                    // The sliver is 2 wide and shifted at the ends to stay inside the range: with
                    // x at 100 it spans 101 to 103 for the first position, 98 to 100 for the last
                    // and 99 to 101 between them.
                    const int32_t l = i == 0 ? x + 1 : i == positions - 1 ? x - 2 : x - 1;
                    polygon(i, {{l, base}, {l, y}, {l + 2, y}, {l + 2, base}, {l, base}});
                }
            }
            GraphElementCodes marker = PointCodes(series, i + 1, -1);
            // Every drawable point gets this hidden line from the base to its value. It carries no
            // set, so a failed allocation leaves nothing to free.
            marker.hidden = true;
            HeapNewLike<GraphLineElement>(graph, graph->displayList, series->Point(i + 1), marker, x, base, x, y,
                                          uint32_t(graphLineSolid));
            const GraphElementCodes codes = PointCodes(series, i + 1, -1);
            if (category->dropLines != graphLineNone && positions > 2 && i > 0 && i < positions - 1) {
                AddLine(graph, graph, codes, POINT{x, y}, POINT{x, base + 1}, uint32_t(category->dropLines), nullptr);
            }
            // The first point lies on the left edge, where a line running to it from that edge
            // would have no length.
            if (value->dropLines != graphLineNone && i > 0) {
                AddLine(graph, graph, codes, POINT{plot.left, y}, POINT{x + 1, y}, uint32_t(value->dropLines), nullptr);
            }
        }
    }
    return 0;
}

// Both coordinates come from the values of the point, and overlay series are drawn like the
// others. All series share the same layers, and the result is 0 even when nothing is drawn.
int GraphBuildScatter(GraphModel* graph) {
    const Plot plot = PlotOf(graph);
    const GraphAxis* value = graph->valueAxis;
    const GraphAxis* category = graph->categoryAxis;
    for (int32_t n = graph->SeriesCount(); n >= 1; --n) {
        GraphSeries* s = graph->Series(n);
        if (s == nullptr) continue;
        POINT previous{};
        for (int32_t i = 1; i <= s->PointCount(); ++i) {
            const GraphDataPoint* p = s->Point(i);
            if (!Drawable(s, i)) {
                MarkScatterPoint(graph, s, i, plot);
                continue;
            }
            const POINT here{category->ValuePosition(plot.left, plot.right, p->x),
                             value->ValuePosition(plot.bottom - 1, plot.top, p->y)};
            AddSymbol(graph, s, i, here.x, here.y, -1);
            const uint32_t style = s->PointLineStyle(i);
            // The previous position is valid only if point i - 1 was drawable, since skipped
            // points leave it unchanged. With point 2 null, no line leads to point 3.
            if (i > 1 && Drawable(s, i - 1) && (style & 0xFF) != graphLineAsSeries) {
                AddLine(graph, graph, SeriesCodes(s, -1, 50000), previous, here, style, s->PointLineSet(i));
            }
            const GraphElementCodes codes = PointCodes(s, i, 50000);
            if (category->dropLines != graphLineNone) {
                AddLine(graph, graph, codes, here, POINT{here.x, plot.bottom - 1}, uint32_t(category->dropLines),
                        nullptr);
            }
            if (value->dropLines != graphLineNone) {
                AddLine(graph, graph, codes, POINT{plot.left, here.y}, POINT{here.x + 1, here.y},
                        uint32_t(value->dropLines), nullptr);
            }
            previous = here;
        }
    }
    return 0;
}

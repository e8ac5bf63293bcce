// The builders of 3D column, bar, line and area charts: boxes, ribbons and
// solid areas, each series in its own slot along the depth (the last series
// deepest), created so that the parts nearer to the viewer come later.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "graph/graph_axis.h"
#include "graph/graph_builder_common.h"
#include "graph/graph_builders.h"
#include "graph/graph_elements_3d.h"

using namespace graph_build;

namespace {

constexpr int32_t kLayer = 75000;
constexpr int32_t kOverlayLayer = 25000;

// The order in which points 1..count are created.
std::vector<int32_t> Order(int32_t count, bool backward) {
    std::vector<int32_t> order(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) order[size_t(i)] = backward ? count - i : i + 1;
    return order;
}

// A 3D line held by a holder (drop lines, hidden hit markers); nothing for
// style 5.
void AddLine3D(GraphModel* graph, GraphAttributeHolder* holder, const GraphElementCodes& codes, GraphPoint3 a,
               GraphPoint3 b, uint32_t style) {
    if ((style & 0xFF) == graphLineNone) return;
    HeapNewLike<GraphLine3DElement>(graph, graph->displayList, holder, codes, a, b, style);
}

}  // namespace

namespace {

// Boxes of 3D columns (vertical) or bars, one slot along the depth per
// series. Columns turned to the right are made from right to left, bars
// seen from below from the top down, so that nearer boxes come later.
int BuildBoxes(GraphModel* graph, bool vertical) {
    const int32_t positions = GraphCategoryPositions(graph);
    if (positions == 0) return -1;
    if (graph->SeriesCount() == 0) return -2;
    const Plot plot = PlotOf(graph);
    const double e = vertical ? plot.width : plot.height;
    const int32_t w = int32_t(GraphBarWidth(graph, e));
    const double pitch = GraphGroupPitch(graph, e), gap = GraphGroupGap(graph, e);
    const DepthSlots slots =
        SlotsOf(graph, vertical ? graph->layout->width[graphRectHorizontalValues] - 2 : plot.width);
    const GraphAxis* value = graph->valueAxis;
    const int baseline = vertical ? Baseline(value, plot.bottom, plot.top) : Baseline(value, plot.left, plot.right);
    const bool backward = vertical ? graph->rotation >= 1 : graph->elevation < 0;
    const int32_t depth = int32_t(slots.thickness);
    int32_t layer = kLayer;
    int32_t z = slots.first;
    for (int32_t n = graph->SeriesCount(); n >= 1; --n) {
        GraphSeries* s = graph->Series(n);
        if (s == nullptr || s->overlay != 0) continue;
        for (int32_t i : Order(positions, backward)) {
            if (!Drawable(s, i)) {
                if (const int beyond = Beyond(s, i)) {
                    const int32_t middle = z + depth / 2;
                    if (vertical) {
                        const int32_t x = Round(plot.left + gap + (i - 1) * pitch) + w / 2;
                        GraphMarkBeyond3D(graph, s, i, {x, beyond > 0 ? plot.top : plot.bottom, middle}, 0, -beyond);
                    } else {
                        const int32_t y = Round(plot.top + plot.height - pitch - (i - 1) * pitch) + w / 2;
                        GraphMarkBeyond3D(graph, s, i, {beyond > 0 ? plot.right : plot.left, y, middle}, beyond, 0);
                    }
                }
                continue;
            }
            const GraphElementCodes codes = PointCodes(s, i, layer);
            if (vertical) {
                const int32_t x = Round(plot.left + gap + (i - 1) * pitch);
                const int vy = value->ValuePosition(plot.bottom, plot.top, s->Point(i)->y);
                HeapNewLike<GraphBoxElement>(graph, graph->displayList, s->Point(i), codes, x, std::max(vy, baseline),
                                             z, w, std::abs(vy - baseline), depth, nullptr);
            } else {
                // The bar's lower edge.
                const int32_t y = w + Round(plot.top + plot.height - pitch - (i - 1) * pitch);
                const int vx = value->ValuePosition(plot.left, plot.right, s->Point(i)->y);
                HeapNewLike<GraphBoxElement>(graph, graph->displayList, s->Point(i), codes, std::min(vx, baseline), y,
                                             z, std::abs(vx - baseline), w, depth, nullptr);
            }
            layer -= 6;
        }
        z -= slots.pitch;
    }
    return 0;
}

}  // namespace

int GraphBuildColumn3D(GraphModel* graph) {
    return BuildBoxes(graph, true);
}

int GraphBuildBar3D(GraphModel* graph) {
    return BuildBoxes(graph, false);
}

namespace {

// The ribbons of one series through points at (xs[i], ys[i]) (0-based),
// created in the order given; step is the distance between neighbouring
// positions along the ribbon's run (positive).
struct RibbonRun {
    GraphModel* graph;
    GraphSeries* series;
    const std::vector<POINT>& at;
    const std::vector<int32_t>& order;
    double step;
    bool alongY;  // categories run up the chart (3D Bar overlays)
    int32_t z;
    int32_t depth;
    int32_t* layer;

    bool Drawable(int32_t i) const {
        return i >= 1 && i <= int32_t(at.size()) && graph_build::Drawable(series, i);
    }
    // The drawable point the ribbon from point i runs to in the direction
    // (+1 or -1): its neighbour, or with null data plotted the next one past
    // null points; 0 for none (a value beyond the scale breaks the line).
    int32_t Joined(int32_t i, int direction) const {
        for (int32_t j = i + direction; j >= 1 && j <= int32_t(at.size()); j += direction) {
            if (Drawable(j)) return j;
            const GraphDataPoint* p = series->Point(j);
            const bool null = p == nullptr || p->null != 0 || Beyond(series, j) == 0;
            if (graph->plotNullData == 0 || !null) return 0;
        }
        return 0;
    }
    POINT Moved(POINT p, int32_t by) const {
        // Along the run: rightward, or upward when the run goes up.
        if (alongY) p.y -= by;
        else p.x += by;
        return p;
    }
    // The mark of a point whose value lies beyond the scale, at the edge
    // across from its place on the run.
    void Mark(int32_t i) const {
        const int beyond = Beyond(series, i);
        if (beyond == 0 || i < 1 || i > int32_t(at.size())) return;
        const Plot plot = PlotOf(graph);
        const POINT p = at[size_t(i) - 1];
        const int32_t middle = z + depth / 2;
        if (alongY) GraphMarkBeyond3D(graph, series, i, {beyond > 0 ? plot.right : plot.left, p.y, middle}, beyond, 0);
        else GraphMarkBeyond3D(graph, series, i, {p.x, beyond > 0 ? plot.top : plot.bottom, middle}, 0, -beyond);
    }
    void Ribbon(GraphAttributeHolder* holder, const GraphElementCodes& codes, POINT a, POINT b) {
        HeapNewLike<GraphRibbonElement>(graph, graph->displayList, holder, codes, a.x, a.y, b.x, b.y, z, depth,
                                        nullptr);
        *layer -= 4;
    }
    void Build() {
        const int32_t count = series->PointCount();
        const int32_t eighth = Round(step / 8), sixteenth = Round(step / 16);
        for (int32_t i : order) {
            if (!Drawable(i)) {
                Mark(i);
                continue;
            }
            const POINT p = at[size_t(i) - 1];
            // The ribbon to the next position along the run.
            const int32_t next = Joined(i, 1);
            if (next > 0) Ribbon(series, SeriesCodes(series, -1, *layer), p, at[size_t(next) - 1]);
            if (count > 1 && Joined(i, -1) == 0 && next == 0) {
                // An isolated point keeps a short piece of ribbon.
                const GraphElementCodes codes = PointCodes(series, i, *layer);
                if (i == 1) Ribbon(series->Point(i), codes, p, Moved(p, eighth));
                else if (i == count) Ribbon(series->Point(i), codes, Moved(p, -eighth), p);
                else Ribbon(series->Point(i), codes, Moved(p, -sixteenth), Moved(p, sixteenth));
            }
            // A hidden line through the depth makes the point hit-testable.
            GraphElementCodes marker = PointCodes(series, i, graphNoLayer);
            marker.hidden = true;
            AddLine3D(graph, series->Point(i), marker, {p.x, p.y, z - 1}, {p.x, p.y, z + depth}, graphLineSolid);
        }
    }
};

// Ribbons of the series of the mode, categories along x (Line) or y (Bar).
int BuildRibbons(GraphModel* graph, int overlay, bool bar) {
    const int32_t positions = GraphMaxPointCount(graph);
    if (positions == 0 || graph->SeriesCount() == 0) return 1;
    const Plot plot = PlotOf(graph);
    const GraphLayout* L = graph->layout;
    const GraphAxis* value = graph->valueAxis;
    const GraphAxis* category = graph->categoryAxis;
    double origin = 0, step = 0;
    double extent = 0;
    bool backward = false;
    if (bar) {
        step = GraphGroupPitch(graph, plot.height);
        origin = plot.bottom - int32_t(GraphGroupGap(graph, plot.height) + step) / 2;
        extent = plot.width;
        backward = graph->elevation < 0;
    } else {
        if (overlay != 0 && graph->baseType == graphBaseColumn) {
            step = GraphGroupPitch(graph, plot.width);
            origin = plot.left + int32_t(GraphGroupGap(graph, plot.width) + step) / 2;
        } else {
            origin = plot.left;
            step = positions > 1 ? double(L->width[graphRectHorizontalValues]) / (positions - 1)
                                 : L->width[graphRectHorizontalValues];
        }
        extent = L->width[graphRectHorizontalValues] - 2;
        backward = graph->rotation > 0;
    }
    const DepthSlots slots = SlotsOf(graph, extent);
    int32_t z = slots.first;
    if (overlay != 0) z -= slots.pitch * (graph->SeriesCount() - GraphLeadingOverlayCount(graph));
    int32_t layer = overlay != 0 ? kOverlayLayer : kLayer;
    const int32_t depth = int32_t(slots.thickness);
    for (int32_t n = graph->SeriesCount(); n >= 1; --n) {
        GraphSeries* s = graph->Series(n);
        if (s == nullptr || (s->overlay != 0) != (overlay != 0)) continue;
        std::vector<POINT> at(size_t(s->PointCount()));
        for (int32_t i = 1; i <= s->PointCount(); ++i) {
            const GraphDataPoint* p = s->Point(i);
            const int32_t along = Round((i - 1) * step);
            if (bar) {
                at[size_t(i) - 1] = POINT{value->Position(plot.left, plot.right, s->PointValue(i)),
                                          int32_t(origin) - along};
            } else {
                at[size_t(i) - 1] = POINT{int32_t(origin) + along,
                                          value->ValuePosition(plot.bottom, plot.top, p != nullptr ? p->y : nullptr)};
            }
        }
        const std::vector<int32_t> order = Order(s->PointCount(), backward);
        RibbonRun run{graph, s, at, order, step, bar, z, depth, &layer};
        run.Build();
        // Drop lines to the category axis from inner points, to the value
        // axis from every point after the first.
        for (int32_t i = 1; !bar && i <= s->PointCount(); ++i) {
            if (!Drawable(s, i)) continue;
            const POINT p = at[size_t(i) - 1];
            const GraphElementCodes codes = PointCodes(s, i, graphNoLayer);
            if (category->dropLines != graphLineNone && s->PointCount() > 2 && i > 1 && i < s->PointCount()) {
                AddLine3D(graph, graph, codes, {p.x, p.y, z}, {p.x, plot.bottom + 1, z}, uint32_t(category->dropLines));
            }
            if (value->dropLines != graphLineNone && i > 1) {
                const int32_t from = backward ? plot.right : plot.left;
                AddLine3D(graph, graph, codes, {from, p.y, z - 1}, {p.x + 1, p.y, z - 1}, uint32_t(value->dropLines));
            }
        }
        z -= slots.pitch;
    }
    return 0;
}

}  // namespace

int GraphBuildLine3D(GraphModel* graph, int overlay) {
    return BuildRibbons(graph, overlay, false);
}

int GraphBuildBarOverlay3D(GraphModel* graph) {
    return BuildRibbons(graph, 1, true);
}

int GraphBuildArea3D(GraphModel* graph) {
    const int32_t positions = GraphMaxPointCount(graph);
    if (positions == 0) return -1;
    const Plot plot = PlotOf(graph);
    const GraphAxis* value = graph->valueAxis;
    const GraphAxis* category = graph->categoryAxis;
    const int32_t rangeWidth = graph->layout->width[graphRectHorizontalValues];
    const double step = positions > 1 ? double(rangeWidth) / (positions - 1) : rangeWidth;
    const int32_t low = plot.top + plot.height, high = plot.top + 1;
    const int32_t base = AreaBase(value, low, high);
    const int32_t h = int32_t(step * 0.2);
    const DepthSlots slots = SlotsOf(graph, rangeWidth - 2);
    const int32_t depth = int32_t(slots.thickness);
    std::vector<int32_t> xs(static_cast<size_t>(positions)), ys(static_cast<size_t>(positions));
    for (int32_t i = 0; i < positions; ++i) xs[size_t(i)] = plot.left + Round(i * step);
    int32_t layer = kLayer;
    int32_t z = slots.first;
    for (int32_t n = graph->SeriesCount(); n >= 1; --n) {
        GraphSeries* series = graph->Series(n);
        if (series == nullptr || series->overlay != 0) continue;
        auto drawable = [&](int32_t i) { return i >= 0 && i < positions && Drawable(series, i + 1); };
        for (int32_t i = 0; i < positions; ++i) {
            const GraphDataPoint* p = series->Point(i + 1);
            ys[size_t(i)] = value->ValuePosition(low, high, p != nullptr ? p->y : nullptr);
        }
        // One solid held by the point where its outline ended, outlined in
        // its own colour.
        auto emit = [&](int32_t i, const std::vector<POINT>& outline) {
            GraphDataPoint* p = series->Point(i + 1);
            GraphAttributeSet* copy = CopySet(graph, p->set());
            if (copy != nullptr) copy->back()->SetColor(copy->color()->GetColor());
            auto* e = HeapNewLike<GraphArea3DElement>(graph, graph->displayList, p, SeriesCodes(series, 0, layer),
                                                      outline.data(), int(outline.size()), z, depth, copy);
            if (e == nullptr) HeapDelete(copy);
            layer -= 4;
        };
        std::vector<POINT> outline;
        int32_t pointsIn = 0, last = -1;
        bool crossed = false;  // the outline started where the values changed sign
        auto close = [&](int32_t i) {
            if (outline.empty()) return;
            const int32_t x = xs[size_t(i)];
            if (pointsIn == 1 && !crossed) {
                // An isolated point shows as a sliver two pixels wide.
                const int32_t l = i == 0 ? x : x - 1, r = i == positions - 1 ? x : x + 1;
                outline = {{l, base}, {l, ys[size_t(i)]}, {r, ys[size_t(i)]}, {r, base}};
            } else {
                outline.push_back({x, base});
            }
            emit(i, outline);
            outline.clear();
            pointsIn = 0;
            crossed = false;
        };
        for (int32_t i = 0; i < positions; ++i) {
            if (!drawable(i)) {
                if (last >= 0) close(last);
                last = -1;
                if (const int beyond = Beyond(series, i + 1)) {
                    GraphMarkBeyond3D(graph, series, i + 1,
                                      {xs[size_t(i)], beyond > 0 ? plot.top : plot.bottom, z + depth / 2}, 0, -beyond);
                }
                continue;
            }
            const int32_t x = xs[size_t(i)], y = ys[size_t(i)];
            if (positions == 1) {
                const int32_t l = plot.left + 1, r = plot.left + Round(step);
                outline = {{l, base}, {l, y}, {r, y}, {r, base}};
                emit(i, outline);
                outline.clear();
            } else {
                if (outline.empty()) {
                    outline.push_back({x, base});
                } else {
                    // Where the values change sign the solid ends at the base.
                    const int32_t px = xs[size_t(last)], py = ys[size_t(last)];
                    const double v0 = series->PointValue(last + 1), v1 = series->PointValue(i + 1);
                    if ((v0 < 0) != (v1 < 0) && x - px > 0 && std::abs(py - y) >= 1) {
                        const int32_t cross = px + Round(double(x - px) * (py - base) / double(py - y));
                        outline.push_back({cross, base});
                        emit(last, outline);
                        outline = {{cross, base}};
                        pointsIn = 0;
                        crossed = true;
                    }
                }
                outline.push_back({x, y});
                ++pointsIn;
                last = i;
                if (i == positions - 1) close(i);
            }
            // A hidden box makes the point hit-testable.
            GraphElementCodes marker = PointCodes(series, i + 1, layer - 1);
            marker.hidden = true;
            const POINT box[4] = {{x - h, base}, {x - h, y}, {x + h, y}, {x + h, base}};
            HeapNewLike<GraphArea3DElement>(graph, graph->displayList, series->Point(i + 1), marker, box, 4, z - 1,
                                            depth, nullptr);
            const GraphElementCodes codes = PointCodes(series, i + 1, graphNoLayer);
            if (category->dropLines != graphLineNone && i > 0 && i < positions - 1) {
                AddLine3D(graph, graph, codes, {x, y, z - 1}, {x, base, z - 1}, uint32_t(category->dropLines));
            }
            if (value->dropLines != graphLineNone && i > 0) {
                AddLine3D(graph, graph, codes, {plot.left, y, z - 1}, {x + 1, y, z - 1}, uint32_t(value->dropLines));
            }
        }
        z -= slots.pitch;
    }
    return 0;
}

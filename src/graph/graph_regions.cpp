/*
 * Turns the layout's flat rectangles into the outlines that the chart's parts have on screen, and
 * finds the axis strip under a point. In a 2D chart an outline is the rectangle itself; in a 3D
 * chart one edge of a strip is projected through the display list and the strip keeps its flat
 * thickness from there. GraphHitTestAxes asks GraphRegionPolygon for each outline, which in turn
 * picks the side to use with the two view tests. The layout and the view must be computed first,
 * as GraphRender does.
 */
#include "graph/graph_regions.h"

#include "graph/graph_axis.h"
#include "graph/graph_display_list.h"
#include "graph/graph_layout.h"
#include "graph/graph_model.h"
#include "graph/graph_shapes.h"
#include "platform/win/gdi.h"

int32_t GraphDepthPixels(const GraphModel* graph) {
    return int32_t(graph->layout->width[graphRectHorizontalValues] * graph->depth + 0.5);
}

int32_t GraphDepthPixelsInner(const GraphModel* graph) {
    return GraphDepthPixels(graph) - 2;
}

namespace {

// A 2D chart gets its point back unchanged and z has no effect.
GraphPoint3 Projected(const GraphModel* graph, int32_t x, int32_t y, int32_t z) {
    GraphPoint3 p{x, y, z};
    if (graph->is3D != 0) graph->displayList->Project(&p);
    return p;
}

// The corners of a text element's shape bounds, or false without one.
bool LabelCorners(const GraphModel* graph, int code, POINT corners[4]) {
    GraphElement* element = graph->FindElement(code);
    GraphShape* shape = element != nullptr ? element->firstShape() : nullptr;
    // The corners are left unwritten on this path, so a caller must not read them after false.
    if (shape == nullptr || shape->extent().count == 0) return false;
    const GraphExtent& e = shape->extent();
    corners[0] = {e.minimum.x, e.minimum.y};
    corners[1] = {e.maximum.x, e.minimum.y};
    corners[2] = {e.maximum.x, e.maximum.y};
    corners[3] = {e.minimum.x, e.maximum.y};
    return true;
}

// The offset is added after the projection, so it counts in screen pixels and is not shortened by
// the view.
POINT At(const GraphPoint3& p, int32_t dx = 0, int32_t dy = 0) {
    return POINT{p.x + dx, p.y + dy};
}

}  // namespace

// Projects one point of the top margin, halfway across, at both ends of the depth. Screen y grows
// downwards, so the smaller y is the higher one; equal heights give 0.
int GraphViewFromAbove(const GraphModel* graph) {
    if (graph->is3D == 0) return 0;
    const int32_t d = GraphDepthPixelsInner(graph);
    const GraphPoint3 back = Projected(graph, graph->width / 2, graph->vMargin, d);
    const GraphPoint3 front = Projected(graph, graph->width / 2, graph->vMargin, 0);
    return back.y < front.y ? 1 : 0;
}

// Works like GraphViewFromAbove, with a point on the right margin at half height and the x values
// compared.
int GraphViewFromLeft(const GraphModel* graph) {
    if (graph->is3D == 0) return 0;
    const int32_t d = GraphDepthPixelsInner(graph);
    const GraphPoint3 front = Projected(graph, graph->width - graph->hMargin, graph->height / 2, 0);
    const GraphPoint3 back = Projected(graph, graph->width - graph->hMargin, graph->height / 2, d);
    return front.x < back.x ? 1 : 0;
}

// Starts from the flat rectangle and replaces its corners only for 3D regions above 1. The points
// are written only on success, so on -1 the caller's array keeps its old contents.
int GraphRegionPolygon(GraphModel* graph, int region, int32_t dx, int32_t dy, POINT points[5]) {
    if (region < 0 || region > 9) return -1;
    const GraphLayout* L = graph->layout;
    const int32_t x = L->left[region], y = L->top[region];
    const int32_t w = L->width[region], h = L->height[region];
    POINT c[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    if (graph->is3D != 0 && region > 1) {
        // The category axis of a bar chart stands upright, so the label codes 6 (category) and 7
        // (value) trade places between the horizontal and the vertical region.
        const bool bar = graph->baseType == graphBaseBar;
        // The sides the view shows: S the axis on the right, T the
        // horizontal axis on top.
        const bool S = GraphViewFromLeft(graph) == 0 && graph->rotation > 0;
        // Both angle tests are strict: with a rotation and an elevation of 0, S and T are false
        // and the axes stay at the left and the bottom.
        const bool T = GraphViewFromAbove(graph) == 0 && graph->elevation < 0;
        const int32_t d = GraphDepthPixelsInner(graph);
        switch (region) {
        case graphRectHorizontalLabel:
            if (!LabelCorners(graph, bar ? 7 : 6, c)) return -1;
            break;
        case graphRectVerticalLabel:
            if (!LabelCorners(graph, bar ? 6 : 7, c)) return -1;
            break;
        case graphRectSeriesLabel:
            if (!LabelCorners(graph, 5, c)) return -1;
            break;
        case graphRectHorizontalValues:
            // On top, the strip's lower edge is projected and the strip rises h from it; otherwise
            // its upper edge is projected and it hangs down. With h = 20 and a lower edge
            // projected to y = 90, it spans 70 to 90.
            if (T) {
                const GraphPoint3 b1 = Projected(graph, x, y + h, 0), b2 = Projected(graph, x + w, y + h, 0);
                c[0] = At(b2, 0, -h), c[1] = At(b1, 0, -h), c[2] = At(b1), c[3] = At(b2);
            } else {
                const GraphPoint3 t1 = Projected(graph, x, y, 0), t2 = Projected(graph, x + w, y, 0);
                c[0] = At(t1), c[1] = At(t2), c[2] = At(t2, 0, h), c[3] = At(t1, 0, h);
            }
            break;
        case graphRectVerticalValues:
            // The same idea sideways: on the right the strip's left edge is projected and w is
            // added, on the left its right edge is projected and w is taken off.
            if (S) {
                const GraphPoint3 l1 = Projected(graph, x, y, 0), l2 = Projected(graph, x, y + h, 0);
                c[0] = At(l1), c[1] = At(l1, w, 0), c[2] = At(l2, w, 0), c[3] = At(l2);
            } else {
                const GraphPoint3 r1 = Projected(graph, x + w, y, 0), r2 = Projected(graph, x + w, y + h, 0);
                c[0] = At(r1, -w, 0), c[1] = At(r1), c[2] = At(r2), c[3] = At(r2, -w, 0);
            }
            break;
        // This strip runs along the depth: its ends are one corner projected at z = 0 and at z =
        // d, each widened by w. T takes the rectangle's top instead of its bottom; S takes its
        // right edge and widens to the left.
        case graphRectSeriesValues: {
            if (S && T) {
                const GraphPoint3 f = Projected(graph, x + w, y, 0), k = Projected(graph, x + w, y, d);
                c[0] = At(f, -w, 0), c[1] = At(f), c[2] = At(k), c[3] = At(k, -w, 0);
            } else if (S) {
                const GraphPoint3 k = Projected(graph, x + w, y + h, d), f = Projected(graph, x + w, y + h, 0);
                c[0] = At(k, -w, 0), c[1] = At(k), c[2] = At(f), c[3] = At(f, -w, 0);
            } else if (T) {
                const GraphPoint3 f = Projected(graph, x, y, 0), k = Projected(graph, x, y, d);
                c[0] = At(f), c[1] = At(f, w, 0), c[2] = At(k, w, 0), c[3] = At(k);
            } else {
                const GraphPoint3 k = Projected(graph, x, y + h, d), f = Projected(graph, x, y + h, 0);
                c[0] = At(k), c[1] = At(k, w, 0), c[2] = At(f, w, 0), c[3] = At(f);
            }
            break;
        }
        default:
            // The plot regions of a 3D chart have no polygon of their own.
            return -1;
        }
    }
    for (int i = 0; i < 4; ++i) points[i] = POINT{c[i].x + dx, c[i].y + dy};
    points[4] = points[0];
    return 0;
}

// A miss and a pie chart also return 0, so a caller has to preset kind to tell them from a hit.
int GraphHitTestAxes(GraphModel* graph, int32_t x, int32_t y, int* kind) {
    if (graph->baseType == graphBasePie) return 0;
    const bool bar = graph->baseType == graphBaseBar;
    const POINT at{x, y};
    POINT polygon[5];
    auto inside = [&](int region) {
        if (GraphRegionPolygon(graph, region, 0, 0, polygon) != 0) return false;
        // The region belongs to this lambda and must be deleted after the test, or each mouse
        // query would leak a GDI handle.
        HRGN r = CreatePolygonRgn(polygon, 5, WINDING);
        if (r == nullptr) return false;
        const bool hit = PtInRegion(r, at.x, at.y) != 0;
        DeleteObject(r);
        return hit;
    };
    int hit = 0;
    // The first strip that contains the point wins, so where projected strips overlap the
    // horizontal one goes before the vertical and the series strip comes last.
    if (inside(graphRectHorizontalValues)) hit = bar ? 11 : 10;
    else if (inside(graphRectVerticalValues)) hit = bar ? 10 : 11;
    else if (graph->is3D != 0 && inside(graphRectSeriesValues)) hit = 9;
    if (hit != 0 && kind != nullptr) *kind = hit;
    return 0;
}

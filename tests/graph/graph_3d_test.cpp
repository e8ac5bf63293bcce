// 3D charts: the view's transform, the order and depth slots of the 3D
// builders, the pieces of isolated line points, the rings of 3D pies, and
// the region polygons and axis hit test that follow the projected box.
#include "graph_fixture.h"

#include <cmath>

#include "graph/graph_axis.h"
#include "graph/graph_builder_common.h"
#include "graph/graph_builders.h"
#include "graph/graph_elements_3d.h"
#include "graph/graph_functions.h"
#include "graph/graph_layout.h"
#include "graph/graph_regions.h"
#include "graph/graph_types.h"
#include "platform/win/gdi.h"

namespace {

using namespace graphtest;

// Each test builds a small chart through the fixture, sets angles, depth or perspective on the
// graph, and paints it before reading any result. Painting supplies the layout, the display list
// and the view that the checks then read. A test that changes the graph after painting has to run
// Compute itself, because Project uses the view as last computed. Elements turns the display list
// into a vector in creation order, so the tests can reason about which series or column was made
// first.
class View3DTest : public ChartTest {
protected:
    void Render() {
        Paint();
        Keep(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    GraphPoint3 Project(int32_t x, int32_t y, int32_t z) const {
        GraphPoint3 p{x, y, z};
        GraphGetView3D(graph)->Project(&p);
        return p;
    }
    // The elements of a class, oldest first.
    template <class Element>
    std::vector<Element*> Elements(int classCode) const {
        // The list is walked from its first element and each match goes in at the front, so the
        // result is the reverse of the list's own order. The cast is unchecked: the caller must
        // pass the class code that belongs to Element.
        std::vector<Element*> found;
        for (GraphElement* e = graph->displayList->firstElement(); e != nullptr; e = e->next()) {
            if (e->ClassCode() == classCode) found.insert(found.begin(), static_cast<Element*>(e));
        }
        return found;
    }
};

TEST_F(View3DTest, ALevelViewKeepsTheCentreWhateverThePerspective) {
    MakeTyped(graphTypeColumn3D);
    AddSeries(u"s", {10, 20, 30});
    Render();
    // The angles change after the paint, so the painted view no longer matches them until Compute
    // runs in the loop.
    graph->elevation = 0;
    graph->rotation = 0;
    for (int perspective : {0, 1, 2, 25, 100}) {
        graph->perspective = int16_t(perspective);
        GraphGetView3D(graph)->Compute(graph);
        const GraphPoint3 p = Project(graph->centreX, graph->centreY, 0);
        EXPECT_EQ(p.x, graph->centreX) << perspective;
        EXPECT_EQ(p.y, graph->centreY) << perspective;
        // Nothing turned, nothing grows: the plot fits at the bound.
        EXPECT_DOUBLE_EQ(GraphGetView3D(graph)->scale(), 0.8) << perspective;
    }
}

TEST_F(View3DTest, PerspectiveZeroDrawsAsTwentyFive) {
    MakeTyped(graphTypeColumn3D);
    AddSeries(u"s", {10, 20, 30});
    Render();
    // Both passes project the same three corners in the same order, so equal indexes in the two
    // vectors belong to the same corner.
    std::vector<GraphPoint3> at25, at0;
    for (int perspective : {25, 0}) {
        graph->perspective = int16_t(perspective);
        GraphGetView3D(graph)->Compute(graph);
        for (GraphPoint3 corner : {GraphPoint3{10, 20, 0}, GraphPoint3{300, 40, 150}, GraphPoint3{120, 250, 60}}) {
            (perspective == 25 ? at25 : at0).push_back(Project(corner.x, corner.y, corner.z));
        }
    }
    for (size_t i = 0; i < at25.size(); ++i) {
        EXPECT_EQ(at0[i].x, at25[i].x);
        EXPECT_EQ(at0[i].y, at25[i].y);
    }
    // A larger perspective draws the back smaller.
    graph->perspective = 2;
    GraphGetView3D(graph)->Compute(graph);
    // The point lies 100 to the right of the centre and 200 deep. Only its distance from the
    // centre counts, so the sign is dropped.
    const int far2 = std::abs(Project(graph->centreX + 100, graph->centreY, 200).x - graph->centreX);
    graph->perspective = 60;
    GraphGetView3D(graph)->Compute(graph);
    const int far60 = std::abs(Project(graph->centreX + 100, graph->centreY, 200).x - graph->centreX);
    EXPECT_LT(far60, far2);
}

TEST_F(View3DTest, TheScaleFitsATurnedDeepBoxAndAPieKeepsTheBound) {
    MakeTyped(graphTypeColumn3D);
    AddSeries(u"s", {10, 20, 30});
    // Depth and angles are set before the paint here, since this test never calls Compute itself.
    graph->depth = 3.0;
    graph->elevation = 45;
    graph->rotation = -45;
    Render();
    const double s = GraphGetView3D(graph)->scale();
    // The lower bound keeps a scale that has collapsed to almost nothing from passing, as such a
    // box would also fit on the chart.
    EXPECT_LT(s, 0.8);
    EXPECT_GT(s, 0.1);
    // Every corner of the plot box lands on the chart.
    const GraphLayout* L = graph->layout;
    const int l = L->left[graphRectPlot], t = L->top[graphRectPlot];
    // The layout stores left, top, width and height, so the far edges are sums. With z at 0 and at
    // the full depth they give the eight corners of the box.
    const int r = l + L->width[graphRectPlot], b = t + L->height[graphRectPlot];
    const int d = GraphDepthPixels(graph);
    for (int x : {l, r})
        for (int y : {t, b})
            for (int z : {0, d}) {
                const GraphPoint3 p = Project(x, y, z);
                EXPECT_TRUE(p.x >= 0 && p.x < graph->width && p.y >= 0 && p.y < graph->height)
                    << x << "," << y << "," << z << " -> " << p.x << "," << p.y;
            }

    GraphSetType(graph, graphTypePie3D, false);
    graph->depth = 3.0;
    Render();
    EXPECT_DOUBLE_EQ(GraphGetView3D(graph)->scale(), 0.8);
}

TEST_F(View3DTest, FlatChartsProjectNothing) {
    MakeTyped(graphTypeColumn);
    AddSeries(u"s", {10, 20, 30});
    Render();
    // The three inputs differ, so a projection that mixed up two coordinates would show.
    EXPECT_EQ(GraphProjectX(graph, 17, 23, 40), 17);
    EXPECT_EQ(GraphProjectY(graph, 17, 23, 40), 23);
    EXPECT_EQ(GraphProjectZ(graph, 17, 23, 40), 40);
    EXPECT_EQ(GraphViewFromAbove(graph), 0);
    EXPECT_EQ(GraphViewFromLeft(graph), 0);
}

TEST_F(View3DTest, ColumnsTurnedRightAreMadeFromRightToLeft) {
    // The same data is drawn under both signs of the rotation, and only the order in which the
    // boxes are made may differ.
    for (int rotation : {-20, 20}) {
        MakeTyped(graphTypeColumn3D);
        AddSeries(u"s", {10, 20, 30, 40});
        graph->rotation = int16_t(rotation);
        Render();
        const auto boxes = Elements<GraphBoxElement>(graphElementBox);
        ASSERT_EQ(boxes.size(), 4u) << rotation;
        // Boxes come oldest first, so comparing each x with the one before it checks the order of
        // making, not just the final places.
        for (size_t i = 1; i < boxes.size(); ++i) {
            if (rotation > 0) EXPECT_LT(boxes[i]->x(), boxes[i - 1]->x()) << "made right to left";
            else EXPECT_GT(boxes[i]->x(), boxes[i - 1]->x()) << "made left to right";
        }
        // The next pass makes a new chart, so this one is destroyed and the pointer cleared to
        // keep anything from reaching it afterwards.
        GraphDestroy(graph);
        graph = nullptr;
    }
}

TEST_F(View3DTest, TheFirstSeriesLiesNearestOneSlotInFrontOfTheSecond) {
    MakeTyped(graphTypeColumn3D);
    AddSeries(u"one", {10, 20});
    AddSeries(u"two", {30, 40});
    AddSeries(u"three", {50, 60});
    Render();
    const auto boxes = Elements<GraphBoxElement>(graphElementBox);
    ASSERT_EQ(boxes.size(), 6u);
    // The last series first, two boxes each.
    const int32_t z3 = boxes[0]->z(), z2 = boxes[2]->z(), z1 = boxes[4]->z();
    // The expected slots come from the builders' own helper, so the test checks how the slots are
    // used and not the pixel sizes themselves.
    const graph_build::DepthSlots slots =
        graph_build::SlotsOf(graph, graph->layout->width[graphRectHorizontalValues] - 2);
    EXPECT_EQ(z3, slots.first);
    // A smaller z is nearer. Each earlier series sits one pitch forward, so the first of three
    // lies two pitches in front of the first slot.
    EXPECT_EQ(z2, z3 - slots.pitch);
    EXPECT_EQ(z1, z2 - slots.pitch);
    EXPECT_GT(z1, 0);
    EXPECT_EQ(boxes[4]->depth(), int32_t(slots.thickness));
    // Painted nearest last: a point on series one's front face hits it.
    GraphPoint3 face{boxes[4]->x() + 2, graph->layout->top[graphRectPlot] + graph->layout->height[graphRectPlot] - 3,
                     z1};
    // The hit test takes chart pixels, so the model point on the front face has to be projected
    // before it is asked about.
    graph->displayList->Project(&face);
    int element = 0, series = 0, point = 0;
    ASSERT_EQ(GraphHitTest(graph, POINT{face.x, face.y}, &element, &series, &point), 0);
    EXPECT_EQ(element, 2);
    EXPECT_EQ(series, 1);
    EXPECT_EQ(point, 1);
}

TEST_F(View3DTest, AnIsolatedLinePointKeepsAShortRibbon) {
    MakeTyped(graphTypeLine3D);
    AddSeries(u"s", {10, 20, 30, 40, 50});
    // Points count from 1. Clearing the second and fourth before the paint leaves no two
    // neighbours to join.
    graph->Series(1)->Point(2)->Clear();
    graph->Series(1)->Point(4)->Clear();
    Render();
    const auto ribbons = Elements<GraphRibbonElement>(graphElementRibbon);
    // Points 1, 3 and 5 stand alone: the ends get an eighth of the step
    // inward, the inner one a sixteenth either side.
    ASSERT_EQ(ribbons.size(), 3u);
    // Five points span four steps. With a width of 320 the step is 80, the eighth is 10 and the
    // sixteenth 5, and the third point lies 160 from the left edge.
    const double step = graph->layout->width[graphRectHorizontalValues] / 4.0;
    const int32_t eighth = int32_t(step / 8 + 0.5), sixteenth = int32_t(step / 16 + 0.5);
    const int32_t x3 = graph->layout->left[graphRectPlot] + int32_t(2 * step + 0.5);
    EXPECT_EQ(ribbons[0]->x2() - ribbons[0]->x1(), eighth);
    EXPECT_EQ(ribbons[1]->x1(), x3 - sixteenth);
    EXPECT_EQ(ribbons[1]->x2(), x3 + sixteenth);
    EXPECT_EQ(ribbons[2]->x2() - ribbons[2]->x1(), eighth);
}

TEST_F(View3DTest, APieOfTwoSeriesHasRingsOfEqualArea) {
    MakeTyped(graphTypePie3D, 400, 400);
    AddSeries(u"inner", {1, 1});
    AddSeries(u"outer", {1, 1});
    Render();
    const auto slices = Elements<GraphPieSlice3DElement>(graphElementPieSlice3D);
    ASSERT_EQ(slices.size(), 4u);
    // Equal areas put the inner edge at the radius times the root of one half. For a radius of 100
    // that is 70.71, rounded to 71: the inner disc covers half the whole area and the ring the
    // other half.
    const double Re = GraphPieRadius(graph, graph->plotSize / 2);
    // The outer series first, at the back.
    EXPECT_EQ(slices[0]->radius(), int32_t(Re + 0.5));
    EXPECT_EQ(slices[2]->radius(), int32_t(Re * std::sqrt(0.5) + 0.5));
    EXPECT_GT(slices[0]->z(), slices[2]->z());
}

// A 3D pie's label leaders run from a flat point to a point of the model.
// An element that draws itself again at once (without the list's sort,
// which projects every vertex) projects its own vertices through the view:
// each leader ends where the painted chart's leader ended, at the
// projection of its model point, and is drawn there.
TEST_F(View3DTest, ALeaderDrawnAgainAloneEndsAtItsProjectedPoint) {
    MakeTyped(graphTypePie3D, 400, 400);
    AddSeries(u"s", {1, 3});
    Render();
    const auto leaders = Elements<GraphPieLeader3DElement>(graphElementPieLeader3D);
    // Without this check an empty list would skip the loop and pass with nothing tested.
    ASSERT_FALSE(leaders.empty());
    for (GraphPieLeader3DElement* leader : leaders) {
        ASSERT_NE(leader->firstShape(), nullptr);
        // Taken as a copy, because Build below may change or replace the shape it is read from.
        const GraphExtent painted = leader->firstShape()->extent();
        // Drawn again in another colour on a clean surface.
        Surface(400, 400);
        // The list must be given the new surface's context before Build, or the leader would not
        // be drawn where the pixels are counted.
        graph->displayList->SetContexts(dc, dc);
        ASSERT_EQ(leader->Build(true), 0);
        const GraphExtent& again = leader->firstShape()->extent();
        EXPECT_EQ(again.minimum.x, painted.minimum.x);
        EXPECT_EQ(again.minimum.y, painted.minimum.y);
        EXPECT_EQ(again.maximum.x, painted.maximum.x);
        EXPECT_EQ(again.maximum.y, painted.maximum.y);
        // Something was drawn inside the painted leader's box and nothing
        // outside it (grown by the pen).
        int inside = 0, outside = 0;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 400; ++x) {
                // White is the clean background, so any other colour counts as drawn.
                if (Pixel(x, y) == 0xFFFFFF) continue;
                const bool in = x >= painted.minimum.x - 2 && x <= painted.maximum.x + 2 &&
                                y >= painted.minimum.y - 2 && y <= painted.maximum.y + 2;
                ++(in ? inside : outside);
            }
        }
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(View3DTest, AxisStripsAnswerTheirAxisFlatAndTurned) {
    // The expected kind belongs to the axis and not to the side of the chart: 10 is found along
    // the bottom for columns but on the vertical strip for bars.
    struct Case {
        int type;
        int horizontal, vertical;
    } cases[] = {
        {graphTypeColumn, 10, 11},
        {graphTypeBar, 11, 10},
        {graphTypeColumn3D, 10, 11},
        {graphTypeBar3D, 11, 10},
    };
    for (const Case& c : cases) {
        MakeTyped(c.type);
        AddSeries(u"s", {10, 20, 30});
        Render();
        POINT polygon[5];
        for (auto [region, expected] : {std::pair{graphRectHorizontalValues, c.horizontal},
                                        std::pair{graphRectVerticalValues, c.vertical}}) {
            ASSERT_EQ(GraphRegionPolygon(graph, region, 0, 0, polygon), 0) << c.type << " " << region;
            // Points 0 and 2 are opposite corners, so their midpoint lies inside the strip even
            // when the projection has slanted it.
            const POINT middle{(polygon[0].x + polygon[2].x) / 2, (polygon[0].y + polygon[2].y) / 2};
            int kind = 0;
            EXPECT_EQ(GraphHitTestAxes(graph, middle.x, middle.y, &kind), 0);
            EXPECT_EQ(kind, expected) << c.type << " " << region;
        }
        // The plot region is a rectangle only in a flat chart.
        const int plot = GraphRegionPolygon(graph, graphRectPlotArea, 3, 4, polygon);
        if (graph->is3D != 0) {
            EXPECT_EQ(plot, -1);
        } else {
            ASSERT_EQ(plot, 0);
            // The last two arguments shift the polygon by 3 across and 4 down, and the fifth point
            // repeats the first to close the outline.
            EXPECT_EQ(polygon[0].x, graph->layout->left[graphRectPlotArea] + 3);
            EXPECT_EQ(polygon[2].y, graph->layout->top[graphRectPlotArea] + graph->layout->height[graphRectPlotArea] + 4);
            EXPECT_EQ(polygon[4].x, polygon[0].x);
        }
        GraphDestroy(graph);
        graph = nullptr;
    }
}

TEST_F(View3DTest, SeenFromBelowTheHorizontalAxisGoesOnTop) {
    for (int elevation : {20, -20}) {
        MakeTyped(graphTypeColumn3D);
        AddSeries(u"s", {10, 20, 30});
        graph->elevation = int16_t(elevation);
        Render();
        POINT strip[5];
        ASSERT_EQ(GraphRegionPolygon(graph, graphRectHorizontalValues, 0, 0, strip), 0);
        const GraphLayout* L = graph->layout;
        const int plotMiddle = L->top[graphRectPlot] + L->height[graphRectPlot] / 2;
        // The strip's polygon is already projected, so it is compared with the projected middle of
        // the plot and not with the layout's own value. A smaller y is higher on the chart.
        const int stripMiddle = (strip[0].y + strip[2].y) / 2;
        if (elevation < 0) {
            EXPECT_EQ(GraphViewFromAbove(graph), 0);
            EXPECT_LT(stripMiddle, GraphProjectY(graph, L->left[9], plotMiddle, 0)) << "above the plot";
        } else {
            EXPECT_EQ(GraphViewFromAbove(graph), 1);
            EXPECT_GT(stripMiddle, GraphProjectY(graph, L->left[9], plotMiddle, 0)) << "below the plot";
        }
        int kind = 0;
        // The call's result is not checked; kind starts at 0, so finding 10 proves that the axis
        // was recognised.
        GraphHitTestAxes(graph, (strip[0].x + strip[2].x) / 2, stripMiddle, &kind);
        EXPECT_EQ(kind, 10);
        GraphDestroy(graph);
        graph = nullptr;
    }
}

TEST_F(View3DTest, APieHasNoAxesToHit) {
    MakeTyped(graphTypePie);
    AddSeries(u"s", {1, 3});
    Render();
    // The call returns 0 whether or not it finds an axis, so a value no axis uses in these tests
    // shows that kind was left untouched.
    int kind = 77;
    EXPECT_EQ(GraphHitTestAxes(graph, graph->layout->left[6] + 2, graph->layout->top[6] + 2, &kind), 0);
    EXPECT_EQ(kind, 77);
}

}  // namespace

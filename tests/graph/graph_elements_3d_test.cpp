// The elements of 3D charts: a box's faces turned away from the viewer are
// left out of painting, the front is painted in the holder's colour; walls
// and ribbons build over vertices of their own.
#include "graph_fixture.h"

#include "graph/graph_elements_3d.h"

namespace {

using namespace graphtest;

int FacesInDepthOrder(const GraphDisplayList* list) {
    int n = 0;
    for (GraphShape* s = list->firstInDepthOrder(); s != nullptr; s = GraphDisplayList::NextInOrder(s)) {
        n += s->Kind() == graphShapeFace;
    }
    return n;
}

TEST_F(ChartTest, ABoxSeenFromTheFrontShowsItsFront) {
    Make(200, 200);
    Surface(200, 200);
    GraphDisplayList* list = graph->displayList;
    list->SetContexts(dc, dc);
    auto* set = HeapNewLike<GraphAttributeSet>(graph, list, 0x0000FF, 0xFFFFFF, 0x00007F, 0);
    GraphElementCodes codes;
    codes.layer = 100;
    auto* box = HeapNewLike<GraphBoxElement>(graph, list, graph, codes, 50, 150, 0, 80, 100, 40, set);
    ASSERT_NE(box, nullptr);
    list->Run(3);
    // The back (its corners turned round) is left out; the front is drawn.
    EXPECT_EQ(FacesInDepthOrder(list), 5);
    EXPECT_EQ(Pixel(90, 100), COLORREF(0x0000FF));
    EXPECT_EQ(Pixel(20, 100), COLORREF(0xFFFFFF));
}

TEST_F(ChartTest, RibbonsTakeTheShadeWhenTheyDescend) {
    Make(200, 200);
    GraphDisplayList* list = graph->displayList;
    GraphElementCodes codes;
    auto* up = HeapNewLike<GraphRibbonElement>(graph, list, graph, codes, 10, 100, 50, 60, 0, 20);
    auto* down = HeapNewLike<GraphRibbonElement>(graph, list, graph, codes, 10, 60, 50, 100, 0, 20);
    ASSERT_EQ(up->Build(false), 0);
    ASSERT_EQ(down->Build(false), 0);
    EXPECT_EQ(up->firstShape()->fillKind(), graphFillColor);
    EXPECT_EQ(down->firstShape()->fillKind(), graphFillShade);
    const GraphPoint3 corners[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    auto* wall = HeapNewLike<GraphWallElement>(graph, list, graph, codes, corners, true, 0u);
    ASSERT_EQ(wall->Build(false), 0);
    EXPECT_EQ(wall->ClassCode(), graphElementShadedWall);
    EXPECT_EQ(wall->firstShape()->Kind(), graphShapePolygon);
}

}  // namespace

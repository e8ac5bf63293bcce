// The display list: painting order by layer and creation, 3D faces turned
// away from the viewer, hidden elements, hit testing in the reverse order,
// a holder's chain of elements as they come and go, and the run states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph_fixture.h"

#include "graph/graph_attributes.h"
#include "graph/graph_display_list.h"
#include "graph/graph_shapes.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"

namespace {

// An element whose shapes are squares given at creation, in that order.
class SquaresElement : public GraphDataElement {
public:
    // The base constructor also appends the element to the holder's chain, which the chain test
    // below relies on.
    SquaresElement(GraphDisplayList* list, GraphAttributeHolder* holder, int32_t layer, bool hidden,
                   std::vector<RECT> squares)
        : GraphDataElement(list, holder, 2, 2, nullptr, -1, hidden, layer), squares_(std::move(squares)) {}
    int Build(bool redraw) override {
        // Build can run again, so the old shapes go first; otherwise every square would be there
        // twice.
        DeleteShapes();
        for (const RECT& r : squares_) {
            // The fifth point repeats the first and closes the outline.
            const POINT p[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                                {r.left, r.top}};
            AddShape(HeapNewLike<GraphPolygon>(this, this, graphFillColor, nullptr, p, 5));
        }
        if (redraw) Redraw();
        return 0;
    }
    int ClassCode() const override { return 99; }

private:
    std::vector<RECT> squares_;
};

// Gives each test a list that paints into a 100 by 100 recording DC. The fixture owns the holders
// and sets, while the list owns the elements that remain at the end.
class DisplayListTest : public graphtest::ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        dc = lvCreateRecordingDC(100, 100, true);
        // The contexts must be set before Run, which paints through them.
        list->SetContexts(dc, dc);
    }
    void TearDown() override {
        // The order matters: elements refer to their holders and holders to their sets, so each
        // goes before what it uses. The list itself is left to the base class, which comes last.
        list->Clear();
        for (GraphAttributeHolder* h : holders) HeapDelete(h);
        for (GraphAttributeSet* s : sets) HeapDelete(s);
        DeleteDC(dc);
        ListTest::TearDown();
    }
    // A model object filled (and outlined) in one colour.
    GraphAttributeHolder* Holder(COLORREF color) {
        // All three parts get the same colour, so the pixel is the same whichever part is painted.
        GraphAttributeSet* set = HeapNewLike<GraphAttributeSet>(list, list, color, color, color, 0);
        sets.push_back(set);
        holders.push_back(HeapNewLike<GraphAttributeHolder>(list, set));
        return holders.back();
    }
    SquaresElement* Squares(COLORREF color, int32_t layer, std::vector<RECT> squares, bool hidden = false) {
        // Each call makes a holder of its own. A test that wants several elements on one holder
        // calls Holder itself.
        return HeapNewLike<SquaresElement>(list, list, Holder(color), layer, hidden, std::move(squares));
    }
    // The holders' colours in painting order, layer order first.
    std::string Order() const {
        // Depth order is written before the bar and layer order after it, so "| red" means that
        // the depth order is empty and the layer order holds one red shape.
        std::string out;
        for (GraphShape* s = list->firstInDepthOrder(); s != nullptr; s = GraphDisplayList::NextInOrder(s)) {
            out += Name(s) + " ";
        }
        out += "|";
        for (GraphShape* s = list->firstInLayerOrder(); s != nullptr; s = GraphDisplayList::NextInOrder(s)) {
            out += " " + Name(s);
        }
        return out;
    }
    static std::string Name(const GraphShape* s) {
        // Shapes are told apart only by their holder's colour, so two elements of one colour get
        // the same name.
        switch (s->element()->holder()->Color()) {
        case 0x0000FF: return "red";
        case 0x00FF00: return "green";
        case 0xFF0000: return "blue";
        default: return "other";
        }
    }
    COLORREF Pixel(int x, int y) const { return GetPixel(dc, x, y); }
    GraphElement* Hit(int x, int y) const {
        // Stays null when nothing is hit, so the tests can compare with nullptr.
        GraphElement* e = nullptr;
        list->HitTest(POINT{x, y}, &e);
        return e;
    }

    HDC dc = nullptr;
    std::vector<GraphAttributeHolder*> holders;
    std::vector<GraphAttributeSet*> sets;
};

TEST_F(DisplayListTest, LargerLayersPaintFirstAndTiesByCreation) {
    Squares(0x0000FF, 5, {{10, 10, 30, 30}});
    GraphElement* green = Squares(0x00FF00, 5, {{20, 20, 40, 40}});
    Squares(0xFF0000, 9, {{0, 0, 50, 50}});
    GraphElement* unlayered = Squares(0x0000FF, graphNoLayer, {{60, 60, 70, 70}});
    // Run(3) takes the list through building, sorting and painting, so order, pixels and hits can
    // be checked after it.
    ASSERT_EQ(list->Run(3), 0);
    // Layer 9 comes before the two shapes of layer 5, which keep their creation order, and the
    // shape without a layer comes last.
    EXPECT_EQ(Order(), "| blue red green red");
    // The later element of a tie is painted on top and wins the hit.
    EXPECT_EQ(Pixel(25, 25), 0x00FF00u);
    EXPECT_EQ(Pixel(15, 15), 0x0000FFu);
    EXPECT_EQ(Pixel(45, 45), 0xFF0000u);
    EXPECT_EQ(Hit(25, 25), green);
    EXPECT_EQ(Hit(65, 65), unlayered);
    EXPECT_EQ(Hit(90, 90), nullptr);
    // The element pointer may be null when only the answer matters; -1 means that nothing was hit.
    EXPECT_EQ(list->HitTest(POINT{90, 90}, nullptr), -1);
}

TEST_F(DisplayListTest, ShapesOfOneElementTieInReverse) {
    // Two squares of one element at the same layer: the first created ends
    // up on top.
    GraphElement* e = Squares(0x0000FF, 1, {{10, 10, 30, 30}, {20, 20, 40, 40}});
    list->Run(3);
    // The element's own chain follows the order of Build: first is the square from 10 to 30,
    // second the one from 20 to 40. The painting order must be the reverse of this.
    GraphShape* first = e->firstShape();
    GraphShape* second = first->chainNext();
    EXPECT_EQ(list->firstInLayerOrder(), second);
    EXPECT_EQ(GraphDisplayList::NextInOrder(second), first);
}

TEST_F(DisplayListTest, HiddenShapesAreOrderedAndHitButNotPainted) {
    GraphElement* hidden = Squares(0x0000FF, 1, {{10, 10, 30, 30}}, true);
    list->Run(3);
    EXPECT_EQ(Order(), "| red");
    // The recording DC starts out white, so white here means that nothing was painted.
    EXPECT_EQ(Pixel(20, 20), 0xFFFFFFu);
    EXPECT_EQ(Hit(20, 20), hidden);
}

TEST_F(DisplayListTest, AHoldersChainKeepsItsOrderAsElementsComeAndGo) {
    GraphAttributeHolder* holder = Holder(0x0000FF);
    // The elements have no squares, since only their place in the chain matters. Creating one
    // appends it and HeapDelete takes it out.
    auto make = [&] { return HeapNewLike<SquaresElement>(list, list, holder, 1, false, std::vector<RECT>{}); };
    // The chain read forwards, checked against the links backwards.
    auto chain = [&] {
        std::vector<GraphElement*> forward;
        for (GraphElement* e = holder->firstElement(); e != nullptr; e = e->holderNext()) forward.push_back(e);
        std::vector<GraphElement*> backward;
        // Starts at the last element found going forwards and inserts at the front, so the two
        // lists agree only if every backward link mirrors its forward one.
        for (GraphElement* e = forward.empty() ? nullptr : forward.back(); e != nullptr; e = e->holderPrevious())
            backward.insert(backward.begin(), e);
        EXPECT_EQ(forward, backward);
        return forward;
    };
    GraphElement* a = make();
    GraphElement* b = make();
    GraphElement* c = make();
    GraphElement* d = make();
    EXPECT_EQ(chain(), (std::vector<GraphElement*>{a, b, c, d}));
    HeapDelete(c);  // from the middle
    EXPECT_EQ(chain(), (std::vector<GraphElement*>{a, b, d}));
    HeapDelete(d);  // the last
    // The next element after the last was deleted must be linked behind b, which shows that the
    // chain's end moved back.
    GraphElement* e = make();
    EXPECT_EQ(chain(), (std::vector<GraphElement*>{a, b, e}));
    HeapDelete(a);  // the first
    EXPECT_EQ(chain(), (std::vector<GraphElement*>{b, e}));
    // Appending an element twice is refused with 1 and does not move it to the end.
    EXPECT_EQ(holder->AppendElement(b), 1) << "already in the chain";
    EXPECT_EQ(chain(), (std::vector<GraphElement*>{b, e}));
    // An element of another holder is not in this chain.
    GraphElement* other = Squares(0x00FF00, 1, {});
    // The answer is 1 here too, and neither the links nor the ends of this chain change.
    EXPECT_EQ(holder->RemoveElement(other), 1);
    EXPECT_EQ(chain(), (std::vector<GraphElement*>{b, e}));
    HeapDelete(b);
    HeapDelete(e);
    EXPECT_EQ(chain(), (std::vector<GraphElement*>{}));
    // After the chain has become empty, a new element must be both its first and its last.
    GraphElement* f = make();
    EXPECT_EQ(chain(), (std::vector<GraphElement*>{f}));
}

TEST_F(DisplayListTest, RunStates) {
    Squares(0x0000FF, 1, {{10, 10, 30, 30}});
    EXPECT_EQ(list->Run(2), 0) << "sorting before building orders nothing";
    EXPECT_EQ(list->firstInLayerOrder(), nullptr);
    // The sort request on an unbuilt list does not move the stored state on, so the next run can
    // still start with building.
    EXPECT_EQ(list->state(), 0);
    EXPECT_EQ(list->Run(3), 0);
    EXPECT_NE(list->firstInLayerOrder(), nullptr);
    EXPECT_EQ(list->Run(5), 0) << "continues from the stored state (done)";
    // Run(4) empties the list: elements and shapes are gone, and the stored state stays at 4. The
    // Clear in TearDown then finds nothing left.
    EXPECT_EQ(list->Run(4), 1);
    EXPECT_EQ(list->firstElement(), nullptr);
    EXPECT_EQ(list->firstShape(), nullptr);
    EXPECT_EQ(list->state(), 4);
}

TEST_F(DisplayListTest, FacesTurnedAwayAreLeftOut) {
    GraphAttributeHolder* holder = Holder(0x0000FF);
    struct Face : GraphDataElement {
        Face(GraphDisplayList* l, GraphAttributeHolder* h, bool clockwise)
            : GraphDataElement(l, h, 2, 2, nullptr, -1, false, graphNoLayer), clockwise(clockwise) {}
        int Build(bool) override {
            DeleteShapes();
            // A square at depth 5, its corners in screen order or reversed.
            GraphDisplayList* l = list();
            // The corners run from top left to top right, bottom right and bottom left, which is
            // clockwise on a screen whose y grows downwards.
            GraphVertex* v[4] = {HeapNewLike<GraphVertex>(this, l, 10, 10, 5), HeapNewLike<GraphVertex>(this, l, 30, 10, 5),
                                 HeapNewLike<GraphVertex>(this, l, 30, 30, 5), HeapNewLike<GraphVertex>(this, l, 10, 30, 5)};
            auto* face = HeapNewLike<GraphFace3D>(this, this, graphFillColor, nullptr, 4);
            for (int i = 0; i < 4; ++i) {
                // Clockwise, the edges are 0-1, 1-2, 2-3 and 3-0. The other way they are 3-2, 2-1,
                // 1-0 and 0-3: the same square with each edge reversed.
                const int a = clockwise ? i : 3 - i, b = clockwise ? (i + 1) % 4 : (6 - i) % 4;
                face->AddEdge(HeapNewLike<GraphEdge>(this, v[a], v[b], true));
            }
            AddShape(face);
            return 0;
        }
        int ClassCode() const override { return 9; }
        bool clockwise;
    };
    auto* facing = HeapNewLike<Face>(list, list, holder, true);
    list->Run(3);
    const int c = facing->firstShape()->extent().c;
    EXPECT_LT(c, 0);
    EXPECT_EQ(Pixel(20, 20), 0x0000FFu);
    EXPECT_EQ(Hit(20, 20), facing);
    // The first face must be gone before the second run, or it would still be found at (20, 20).
    HeapDelete(facing);
    // The same square walked the other way round faces away.
    auto* away = HeapNewLike<Face>(list, list, holder, false);
    list->Run(3);
    EXPECT_GT(away->firstShape()->extent().c, 0);
    // The face still exists in its element's shape chain, but sorting has left it out, and so the
    // hit test below does not find it.
    EXPECT_EQ(list->firstInDepthOrder(), nullptr);
    EXPECT_EQ(Hit(20, 20), nullptr);
}

TEST(GraphShapeTests, LinesAreHitWithinTwoPixels) {
    struct Case {
        POINT a, b, at;
        bool hit;
    } cases[] = {
        {{0, 0}, {100, 0}, {50, 2}, true},   {{0, 0}, {100, 0}, {50, 3}, false},
        {{0, 0}, {100, 100}, {50, 52}, true}, {{0, 0}, {100, 100}, {50, 53}, false},
        {{10, 0}, {10, 50}, {12, 25}, true}, {{10, 0}, {10, 50}, {10, 53}, false},
        {{0, 0}, {100, 0}, {103, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(PointOnSegment(c.a, c.b, c.at), c.hit) << (&c - cases);
    // A polyline of three points: near a segment and inside what it encloses.
    const POINT zigzag[3] = {{0, 0}, {40, 40}, {80, 0}};
    // The last point does not repeat the first; PointInPolygon closes the outline itself.
    const POINT square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(PointInPolygon(square, 4, POINT{5, 5}));
    EXPECT_FALSE(PointInPolygon(square, 4, POINT{15, 5}));
    // Closed by its base, the zigzag is a triangle with its corner at (40, 40). (39, 38) is just
    // under the left side, so it is both inside and within two pixels of the line.
    EXPECT_TRUE(PointInPolygon(zigzag, 3, POINT{39, 38}));
    EXPECT_TRUE(PointOnSegment(zigzag[0], zigzag[1], POINT{39, 38}));
    EXPECT_FALSE(PointInPolygon(zigzag, 3, POINT{41, 43})) << "near the corner but outside";
}

}  // namespace

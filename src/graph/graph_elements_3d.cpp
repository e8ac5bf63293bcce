/*
 * Builds the shapes of elements placed in a three-dimensional view: boxes, walls, lines, ribbons,
 * pie slices, leaders, texts and areas. Each Build discards the previous shapes, makes vertices
 * from the stored coordinates and hangs new shapes on them. Simple outlines go through one helper
 * that makes private vertices; the solids instead create a shape group and faces that share
 * vertices, with each edge given to both its face and the group. Vertices are reference counted,
 * and who releases one differs between the shape classes. Corner order matters, because it decides
 * which way a face looks.
 */
#include "graph/graph_elements_3d.h"

#include <cmath>
#include <vector>

namespace {

// A polygon or polyline over new vertices at the points (each held by the
// shape alone).
GraphPolygon3D* Through(GraphElement* element, const GraphPoint3* points, int count, bool line, uint32_t style,
                        int fillKind, GraphAttributeSet* set) {
    // There is room for eight vertices and the count goes to the shape unchanged, so callers must
    // not pass more. A closed outline repeats its first point and so gets two separate vertices at
    // that corner.
    GraphVertex* vertices[8] = {};
    for (int i = 0; i < count && i < 8; ++i) {
        vertices[i] = HeapNewLike<GraphVertex>(element, element->list(), points[i].x, points[i].y, points[i].z);
    }
    auto* shape = HeapNewLike<GraphPolygon3D>(element, element, fillKind, set, vertices, count, line, style);
    // The shape took its own reference of each vertex.
    for (int i = 0; i < count && i < 8; ++i) {
        // Creation left one reference with this function. Dropping it leaves the shape as sole
        // holder, and when the shape could not be made, it lets the vertices go.
        if (vertices[i] != nullptr) vertices[i]->Release();
    }
    return shape;
}

}  // namespace

// ---- boxes ----

GraphBoxElement::GraphBoxElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes,
                                 int32_t x, int32_t y, int32_t z, int32_t width, int32_t height, int32_t depth,
                                 GraphAttributeSet* set)
    : GraphSetElement(list, holder, codes, set), x_(x), y_(y), z_(z), width_(width), height_(height), depth_(depth) {}

int GraphBoxElement::Build(bool redraw) {
    DeleteShapes();
    // y_ is the base and the box rises toward smaller y, unlike the flat bar, where y_ is the top.
    // With x_ 10, width_ 20, y_ 100, height_ 60, z_ 0 and depth_ 5, the pairs are 10 and 30, 100
    // and 40, 0 and 5.
    const int32_t xs[2] = {x_, x_ + width_}, ys[2] = {y_, y_ - height_}, zs[2] = {z_, z_ + depth_};
    // Vertex v[i][j][k] at (xs[i], ys[j], zs[k]), two extra references each.
    GraphVertex* v[2][2][2] = {};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                // All eight vertices exist before the first face is made, because three faces meet
                // at each corner and share its vertex object.
                v[i][j][k] = HeapNewLike<GraphVertex>(this, list(), xs[i], ys[j], zs[k]);
                if (v[i][j][k] == nullptr) return -1;
                v[i][j][k]->AddReference();
                v[i][j][k]->AddReference();
            }
    auto* group = HeapNewLike<GraphShapeGroup>(this, this, graphFillColor, set());
    if (group == nullptr) return -1;
    group->SetLayer(graphNoLayer);
    // A face through four corners in order, its edges kept by the group too.
    auto face = [&](GraphVertex* a, GraphVertex* b, GraphVertex* c, GraphVertex* d, int fill, int offset) {
        auto* f = HeapNewLike<GraphFace3D>(this, this, fill, set(), 4);
        if (f == nullptr) return static_cast<GraphFace3D*>(nullptr);
        // The first corner is repeated so that four passes of the loop close the outline.
        // Neighbouring faces share vertices but not edges: six faces of four make 24 edge objects
        // in the group for the box's 12 sides.
        GraphVertex* corners[5] = {a, b, c, d, a};
        for (int e = 0; e < 4; ++e) {
            if (GraphEdge* edge = HeapNewLike<GraphEdge>(this, corners[e], corners[e + 1], false)) {
                f->AddEdge(edge);
                group->AddEdge(edge);
            }
        }
        // The offsets order the faces from the front at 0 through top, right, left and bottom to
        // the back at 5, so layer 10 spreads over 10 to 15. Adding to graphNoLayer would turn the
        // marker into an ordinary number, hence the test.
        if (layer() != graphNoLayer) f->SetLayer(layer() + offset);
        group->AddMember(f);
        return f;
    };
    // Corners go round each face clockwise as seen from outside the box.
    GraphFace3D* faces[6] = {
        face(v[0][0][0], v[0][1][0], v[1][1][0], v[1][0][0], graphFillColor, 0),  // front
        face(v[1][0][1], v[1][1][1], v[0][1][1], v[0][0][1], graphFillShade, 5),  // back
        face(v[0][0][1], v[0][1][1], v[0][1][0], v[0][0][0], graphFillColor, 3),  // left
        face(v[1][0][0], v[1][1][0], v[1][1][1], v[1][0][1], graphFillShade, 2),  // right
        face(v[0][1][0], v[0][1][1], v[1][1][1], v[1][1][0], graphFillColor, 1),  // top
        face(v[0][0][1], v[0][0][0], v[1][0][0], v[1][0][1], graphFillBack, 4),   // bottom
    };
    AddShape(group);
    for (GraphFace3D* f : faces) AddShape(f);
    if (redraw) Redraw();
    return 0;
}

// ---- walls and lines ----

GraphWallElement::GraphWallElement(GraphDisplayList* list, GraphAttributeHolder* holder,
                                   const GraphElementCodes& codes, const GraphPoint3 corners[4], bool shaded,
                                   uint32_t style, int fillKind, GraphAttributeSet* set)
    : GraphSetElement(list, holder, codes, set), shaded_(shaded), style_(style), fillKind_(fillKind) {
    for (int i = 0; i < 4; ++i) corners_[i] = corners[i];
}

int GraphWallElement::Build(bool redraw) {
    DeleteShapes();
    const GraphPoint3 closed[5] = {corners_[0], corners_[1], corners_[2], corners_[3], corners_[0]};
    // A shaded wall becomes a filled polygon; otherwise the same closed run of points is drawn as
    // a polyline.
    AddShape(Through(this, closed, 5, !shaded_, style_, fillKind_, set()));
    if (redraw) Redraw();
    return 0;
}

GraphLine3DElement::GraphLine3DElement(GraphDisplayList* list, GraphAttributeHolder* holder,
                                       const GraphElementCodes& codes, GraphPoint3 a, GraphPoint3 b, uint32_t style,
                                       int fillKind, GraphAttributeSet* set)
    : GraphSetElement(list, holder, codes, set), a_(a), b_(b), style_(style), fillKind_(fillKind) {}

int GraphLine3DElement::Build(bool redraw) {
    DeleteShapes();
    const GraphPoint3 points[2] = {a_, b_};
    AddShape(Through(this, points, 2, true, style_, fillKind_, set()));
    if (redraw) Redraw();
    return 0;
}

// ---- ribbons ----

GraphRibbonElement::GraphRibbonElement(GraphDisplayList* list, GraphAttributeHolder* holder,
                                       const GraphElementCodes& codes, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                       int32_t z, int32_t depth, GraphAttributeSet* set)
    : GraphSetElement(list, holder, codes, set), x1_(x1), y1_(y1), x2_(x2), y2_(y2), z_(z), depth_(depth) {}

int GraphRibbonElement::Build(bool redraw) {
    DeleteShapes();
    const int32_t far = z_ + depth_;
    const GraphPoint3 points[5] = {{x1_, y1_, z_}, {x1_, y1_, far}, {x2_, y2_, far}, {x2_, y2_, z_}, {x1_, y1_, z_}};
    // y grows downward, so y1_ < y2_ means the ribbon falls from its first end to its second: 50
    // to 80 is shaded, while 80 to 50 and a level ribbon take the plain colour.
    AddShape(Through(this, points, 5, false, 0, y1_ < y2_ ? graphFillShade : graphFillColor, set()));
    if (redraw) Redraw();
    return 0;
}

// ---- faces over shared vertices ----

namespace {

// Builds faces of one element: each face an outline through vertices in
// order (clockwise on the surface when it faces the viewer), its edges
// kept by the group that heads the element's shapes.
class FaceMaker {
public:
    FaceMaker(GraphElement* element, GraphShapeGroup* group) : element_(element), group_(group) {}

    // The result may be null; Face checks for that, so callers can pass vertices on untested.
    // Passing one vertex to several faces is what joins them.
    GraphVertex* Vertex(int32_t x, int32_t y, int32_t z) {
        return HeapNewLike<GraphVertex>(element_, element_->list(), x, y, z);
    }
    // A face through the vertices (closed back to the first), with a fill
    // kind, a set (null: the holder's) and a layer; null when short.
    GraphFace3D* Face(GraphVertex* const* corners, int count, int fill, GraphAttributeSet* set, int32_t layer) {
        // Checked before anything is created, so a missing corner leaves neither a face nor loose
        // edges in the group.
        for (int i = 0; i < count; ++i) {
            if (corners[i] == nullptr) return nullptr;
        }
        auto* face = HeapNewLike<GraphFace3D>(element_, element_, fill, set, count);
        if (face == nullptr) return nullptr;
        for (int i = 0; i < count; ++i) {
            // The remainder leads the last corner back to the first: for three corners the edges
            // are 0-1, 1-2 and 2-0.
            GraphEdge* edge = HeapNewLike<GraphEdge>(element_, corners[i], corners[(i + 1) % count], false);
            if (edge == nullptr) continue;
            face->AddEdge(edge);
            group_->AddEdge(edge);
        }
        face->SetLayer(layer);
        group_->AddMember(face);
        return face;
    }

private:
    GraphElement* element_;
    GraphShapeGroup* group_;
};

// A point of a slice's arc (angles clockwise on the screen from 3 o'clock,
// measured as the flat slices are).
POINT ArcPoint(int32_t cx, int32_t cy, int32_t radius, double angle) {
    // The same formula as in the flat pie, so flat and 3D arcs fall on the same pixels. Because
    // the cast truncates toward zero, the two sides differ by one: with radius 50, angle 0 gives
    // cx - 49 and half a turn gives cx + 50.
    return POINT{cx - int32_t(radius * std::cos(angle) - 0.5), cy - int32_t(radius * std::sin(angle) - 0.5)};
}

}  // namespace

// ---- 3D pie slices ----

GraphPieSlice3DElement::GraphPieSlice3DElement(GraphDisplayList* list, GraphAttributeHolder* holder,
                                               const GraphElementCodes& codes, int32_t centreX, int32_t centreY,
                                               int32_t z, int32_t thickness, int32_t radius, double startAngle,
                                               double endAngle, GraphAttributeSet* set)
    : GraphSetElement(list, holder, codes, set), x_(centreX), y_(centreY), z_(z), thickness_(thickness),
      radius_(radius), start_(startAngle), end_(endAngle) {}

GraphPieSlice3DElement::~GraphPieSlice3DElement() {
    // The curved faces were created with shaded_ as their set, so they have to go before it.
    DeleteShapes();
    HeapDelete(shaded_);
}

int GraphPieSlice3DElement::Build(bool redraw) {
    DeleteShapes();
    // One segment per five pixels of arc: a full circle of radius 50 has 314 pixels, 62.8 after
    // scaling, rounded to 63. Below one segment Build returns -1 with the old shapes already
    // deleted.
    const int32_t segments = int32_t(std::lround(std::fabs(start_ - end_) * radius_ * 0.2));
    if (segments < 1) return -1;
    auto* group = HeapNewLike<GraphShapeGroup>(this, this, graphFillColor, set());
    if (group == nullptr) return -1;
    group->SetLayer(layer());
    AddShape(group);
    FaceMaker make(this, group);
    const int32_t back = z_ + thickness_;
    GraphVertex* centre[2] = {make.Vertex(x_, y_, z_), make.Vertex(x_, y_, back)};
    std::vector<GraphVertex*> front(size_t(segments) + 1), rear(size_t(segments) + 1);
    const double step = (end_ - start_) / segments;
    for (int32_t i = 0; i <= segments; ++i) {
        // The last point uses end_ directly, so rounding in the steps cannot open a gap to the
        // next slice.
        const POINT p = ArcPoint(x_, y_, radius_, i == segments ? end_ : start_ + i * step);
        front[size_t(i)] = make.Vertex(p.x, p.y, z_);
        rear[size_t(i)] = make.Vertex(p.x, p.y, back);
    }
    // The top: centre, along the arc, back to the centre.
    std::vector<GraphVertex*> top{centre[0]};
    top.insert(top.end(), front.begin(), front.end());
    GraphFace3D* faces[3] = {
        make.Face(top.data(), int(top.size()), graphFillColor, set(), layer()),
        // The radial sides at the start and at the end angle.
        nullptr,
        nullptr,
    };
    // The top runs from the centre to front[0], while this side closes from front[0] to the
    // centre. Walking a shared edge in opposite directions keeps the corner order consistent round
    // the solid, and the end side is listed in reverse for the same reason.
    GraphVertex* startSide[4] = {centre[0], centre[1], rear[0], front[0]};
    GraphVertex* endSide[4] = {front.back(), rear.back(), centre[1], centre[0]};
    faces[1] = make.Face(startSide, 4, graphFillShade, set(), graphNoLayer);
    faces[2] = make.Face(endSide, 4, graphFillShade, set(), graphNoLayer);
    for (GraphFace3D* f : faces) {
        if (f != nullptr) AddShape(f);
    }
    // The curved side in triangles split from each segment's earlier point
    // at the back to its later point in front, outlined in the shade.
    const GraphAttributeSet* base = set() != nullptr ? set() : holder() != nullptr ? holder()->set() : nullptr;
    // The copy from an earlier Build can go now because DeleteShapes above removed the faces that
    // used it.
    HeapDelete(shaded_);
    shaded_ = base != nullptr ? HeapNewLike<GraphAttributeSet>(this, *base) : nullptr;
    // The colour is changed in a copy, since the original set also serves the other faces.
    if (shaded_ != nullptr) shaded_->back()->SetColor(shaded_->shade()->GetColor());
    GraphAttributeSet* shaded = shaded_;
    for (int32_t i = 0; i < segments; ++i) {
        // Each segment gives two triangles, so 31 segments add 62 faces. Both contain the diagonal
        // between rear[i] and front[i + 1], walked in opposite directions.
        GraphVertex* first[3] = {front[size_t(i)], rear[size_t(i)], front[size_t(i) + 1]};
        GraphVertex* second[3] = {rear[size_t(i)], rear[size_t(i) + 1], front[size_t(i) + 1]};
        const int32_t layerAbove = layer() != graphNoLayer ? layer() + 1 : graphNoLayer;
        if (GraphFace3D* f = make.Face(first, 3, graphFillShade, shaded, layerAbove)) AddShape(f);
        if (GraphFace3D* f = make.Face(second, 3, graphFillShade, shaded, layerAbove)) AddShape(f);
    }
    if (redraw) Redraw();
    return 0;
}

// ---- 3D pie leaders ----

GraphPieLeader3DElement::GraphPieLeader3DElement(GraphDisplayList* list, GraphAttributeHolder* holder,
                                                 const GraphElementCodes& codes, POINT start, GraphPoint3 end,
                                                 uint32_t style, int fillKind, GraphAttributeSet* set)
    : GraphSetElement(list, holder, codes, set), start_(start), end_(end), style_(style), fillKind_(fillKind) {}

int GraphPieLeader3DElement::Build(bool redraw) {
    DeleteShapes();
    GraphVertex* end = HeapNewLike<GraphVertex>(this, list(), end_.x, end_.y, end_.z);
    if (end == nullptr) return -1;
    // The shape holds the vertex's one reference.
    auto* shape = HeapNewLike<GraphLineShape>(this, this, fillKind_, set(), start_, end, style_);
    if (shape == nullptr) {
        // Without a shape nobody takes over the reference, so it is dropped here. After success
        // there is no release, unlike in Through, whose shape adds references of its own.
        end->Release();
        return -1;
    }
    AddShape(shape);
    if (redraw) Redraw();
    return 0;
}

// ---- texts in the 3D view ----

GraphText3DElement::GraphText3DElement(GraphDisplayList* list, GraphAttributeHolder* holder,
                                       const GraphElementCodes& codes, GraphValue* value, GraphPoint3 anchor,
                                       int32_t dx, int32_t dy, int horizontal, int vertical, int32_t boxX,
                                       int32_t boxY, int32_t boxWidth, int32_t boxHeight)
    : GraphDataElement(list, holder, codes.objectType, codes.subType, codes.series, codes.point, codes.hidden,
                       codes.layer),
      value_(value), anchor_(anchor), dx_(dx), dy_(dy), horizontal_(horizontal), vertical_(vertical), boxX_(boxX),
      boxY_(boxY), boxWidth_(boxWidth), boxHeight_(boxHeight) {}

GraphText3DElement::~GraphText3DElement() {
    DeleteShapes();
    clip_.Free(this);
    HeapDelete(value_);
}

int GraphText3DElement::SetClipPolygon(const POINT* points, int count) {
    if (count <= 0) {
        clip_.Free(this);
    } else if (!clip_.Assign(this, points, count)) {
        return -1;
    }
    // Updates the shape that already exists; before the first Build there is none, and Build takes
    // the polygon from clip_.
    if (auto* shape = static_cast<GraphTextShape3D*>(firstShape())) shape->SetClipPolygon(clip_.data(), clip_.count());
    return 0;
}

int GraphText3DElement::Build(bool redraw) {
    DeleteShapes();
    GraphVertex* anchor = HeapNewLike<GraphVertex>(this, list(), anchor_.x, anchor_.y, anchor_.z);
    if (anchor == nullptr) return -1;
    auto* shape = HeapNewLike<GraphTextShape3D>(this, this, nullptr, value_, anchor, dx_, dy_, boxX_, boxY_,
                                                boxWidth_, boxHeight_, horizontal_, vertical_);
    if (shape == nullptr) {
        // The shape takes over the anchor's creation reference, so it is released here only when
        // there is no shape.
        anchor->Release();
        return -1;
    }
    if (clip_.count() > 0) shape->SetClipPolygon(clip_.data(), clip_.count());
    AddShape(shape);
    if (redraw) Redraw();
    return 0;
}

int GraphText3DElement::DrawDirect() {
    GraphShape* shape = firstShape();
    if (shape == nullptr || list() == nullptr || list()->drawing() == nullptr) return 0;
    return shape->DrawDirect(list()->reference(), list()->drawing());
}

// ---- 3D areas ----

GraphArea3DElement::GraphArea3DElement(GraphDisplayList* list, GraphAttributeHolder* holder,
                                       const GraphElementCodes& codes, const POINT* points, int count, int32_t z,
                                       int32_t depth, GraphAttributeSet* set)
    : GraphSetElement(list, holder, codes, set), z_(z), depth_(depth) {
    // An empty outline leaves points_ unfilled, and Build then answers -1.
    if (points == nullptr || count <= 0) return;
    std::vector<POINT> closed(points, points + count);
    // Build relies on a closing point, so one is added when missing: four open corners are stored
    // as five points, and a run already closed stays as it is.
    if (closed.back().x != closed.front().x || closed.back().y != closed.front().y) closed.push_back(closed.front());
    points_.Assign(this, closed.data(), int(closed.size()));
}

GraphArea3DElement::~GraphArea3DElement() {
    DeleteShapes();
    points_.Free(this);
}

int GraphArea3DElement::Build(bool redraw) {
    DeleteShapes();
    const int n = points_.count();
    if (n < 3) return -1;
    const POINT* p = points_.data();
    auto* group = HeapNewLike<GraphShapeGroup>(this, this, graphFillColor, set());
    if (group == nullptr) return -1;
    group->SetLayer(layer());
    AddShape(group);
    FaceMaker make(this, group);
    // The outline without its closing point; walked backward when its first
    // segment runs down the surface, so every front faces the viewer.
    const int m = n - 1;
    const bool reversed = p[0].y < p[1].y;
    std::vector<GraphVertex*> front(static_cast<size_t>(m)), rear(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        // Reversed, four points are visited as 0, 3, 2, 1. The remainder keeps the start at 0,
        // where m - i alone would give 4, the closing point.
        const int k = reversed ? (m - i) % m : i;
        front[size_t(i)] = make.Vertex(p[k].x, p[k].y, z_);
        rear[size_t(i)] = make.Vertex(p[k].x, p[k].y, z_ + depth_);
    }
    if (GraphFace3D* f = make.Face(front.data(), m, graphFillColor, set(), layer())) AddShape(f);
    // Side faces in the outline's order, each facing out of the solid.
    const int32_t sideLayer = layer() != graphNoLayer ? layer() + 1 : graphNoLayer;
    const int firstDirection = p[1].y > p[0].y ? 1 : p[1].y < p[0].y ? -1 : 0;
    for (int s = 1; s <= m; ++s) {
        // The segment s - 1 -> s of the buffer, and its ends in the walk.
        const POINT a = p[s - 1], b = p[s];
        // These translate buffer positions into walk positions. With m 4 and s 2 in a reversed
        // walk, ia is 3 and ib is 2; u and v then swap them, so that v always follows u in the
        // walk.
        const int ia = reversed ? (m - (s - 1)) % m : s - 1;
        const int ib = reversed ? (m - s) % m : s % m;
        const int direction = b.y > a.y ? 1 : b.y < a.y ? -1 : 0;
        int fill = graphFillColor;
        // For the outline (0,100), (0,60), (50,80), (50,100) the first segment rises and takes the
        // plain colour, the next two descend against it and are shaded, and the closing one runs
        // back to smaller x and gets graphFillBack. Level segments running to larger x keep the
        // plain colour.
        if (b.x < a.x) fill = graphFillBack;
        else if (direction != 0 && firstDirection != 0 && direction != firstDirection) fill = graphFillShade;
        // Walked from u to v: u front, u back, v back, v front.
        const int u = reversed ? ib : ia, v = reversed ? ia : ib;
        // The face closes from front v to front u, against the front face's own direction along
        // this edge, which turns it outward.
        GraphVertex* side[4] = {front[size_t(u)], rear[size_t(u)], rear[size_t(v)], front[size_t(v)]};
        if (GraphFace3D* f = make.Face(side, 4, fill, nullptr, sideLayer)) AddShape(f);
    }
    if (redraw) Redraw();
    return 0;
}

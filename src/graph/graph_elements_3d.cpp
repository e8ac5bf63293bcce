#include "graph/graph_elements_3d.h"

namespace {

// A polygon or polyline over new vertices at the points (each held by the
// shape alone).
GraphPolygon3D* Through(GraphElement* element, const GraphPoint3* points, int count, bool line, uint32_t style,
                        int fillKind, GraphAttributeSet* set) {
    GraphVertex* vertices[8] = {};
    for (int i = 0; i < count && i < 8; ++i) {
        vertices[i] = HeapNewLike<GraphVertex>(element, element->list(), points[i].x, points[i].y, points[i].z);
    }
    auto* shape = HeapNewLike<GraphPolygon3D>(element, element, fillKind, set, vertices, count, line, style);
    // The shape took its own reference of each vertex.
    for (int i = 0; i < count && i < 8; ++i) {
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
    const int32_t xs[2] = {x_, x_ + width_}, ys[2] = {y_, y_ - height_}, zs[2] = {z_, z_ + depth_};
    // Vertex v[i][j][k] at (xs[i], ys[j], zs[k]), two extra references each.
    GraphVertex* v[2][2][2] = {};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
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
        GraphVertex* corners[5] = {a, b, c, d, a};
        for (int e = 0; e < 4; ++e) {
            if (GraphEdge* edge = HeapNewLike<GraphEdge>(this, corners[e], corners[e + 1], false)) {
                f->AddEdge(edge);
                group->AddEdge(edge);
            }
        }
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
    AddShape(Through(this, points, 5, false, 0, y1_ < y2_ ? graphFillShade : graphFillColor, set()));
    if (redraw) Redraw();
    return 0;
}

/*
 * Paints, measures and hit-tests the shapes of a chart's display list. Flat shapes work on their
 * own copies of points, while 3D shapes read the projected points of vertices, so a changed view
 * has to reach the vertices before Compute, and Compute has to run before the hit tests and face
 * culling that read the extent. Drawing goes through a few shared helpers that select the
 * attributes, make one GDI call and restore the context. Area sums give each outline a signed
 * plane value, whose sign tells which way a 3D face is turned. Vertices are reference counted,
 * whereas values and symbols are only pointed to and must outlive the shapes that use them.
 */
#include "graph/graph_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "graph/graph_color.h"
#include "platform/win/gdi.h"

namespace {

// The resolution at which pen widths are stated; ScaledStyle leaves them alone on such a surface.
constexpr int kScreenDpi = 96;

// The sum of (q.y + p.y) * (q.x - p.x) over consecutive points, the
// closing pair included: twice the signed area.
int32_t FlatAreaSum(const POINT* points, int count) {
    // The products are 64 bits wide so that large coordinates do not overflow the sum. For the
    // square (0,0), (10,0), (10,10), (0,10) only the third pair counts, 20 * -10 = -200, so the
    // area is -100: with y growing downwards, a clockwise outline is negative.
    int64_t s = 0;
    for (int i = 0; i < count; ++i) {
        const POINT& p = points[i];
        const POINT& q = points[(i + 1) % count];
        s += int64_t(q.y + p.y) * (q.x - p.x);
    }
    return int32_t(s);
}

// A flat outline faces straight along z, so only the third plane value is set. With no points the
// extent stays reset and no plane is given, as there is no point to anchor it.
void ComputeFlat(GraphExtent& extent, const POINT* points, int count) {
    extent.Reset();
    for (int i = 0; i < count; ++i) extent.Add(points[i].x, points[i].y, -1);
    if (count > 0) extent.SetPlane(0, 0, FlatAreaSum(points, count) / 2, GraphPoint3{points[0].x, points[0].y, 0});
}

// The plane sums of 3D points (closing pair only when asked).
void ComputePlane(GraphExtent& extent, const std::vector<GraphPoint3>& p, bool closing) {
    extent.Reset();
    for (const GraphPoint3& v : p) extent.Add(v.x, v.y, v.z);
    // Must come before the pair count: size() - 1 on an empty vector would wrap round to a huge
    // unsigned number.
    if (p.empty()) return;
    int32_t A = 0, B = 0, C = 0;
    const size_t pairs = closing ? p.size() : p.size() - 1;
    for (size_t i = 0; i < pairs; ++i) {
        const GraphPoint3& a = p[i];
        const GraphPoint3& b = p[(i + 1) % p.size()];
        A += (b.y - a.y) * (a.z + b.z);
        B -= (b.x - a.x) * (a.z + b.z);
        // The same sum as FlatAreaSum, taken over x and y, so the sign of C gives the turning
        // direction of the projected outline. A and B do the same for the other two coordinate
        // planes.
        C += (b.x - a.x) * (a.y + b.y);
    }
    extent.SetPlane(A / 2, B / 2, C / 2, p[0]);
}

// The pen style word with its width scaled to the target's resolution.
uint32_t ScaledStyle(HDC dc, uint32_t style) {
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    const int width = WidthOf(style);
    // An unknown resolution, a screen-like one or a zero width keeps the style as it is. Otherwise
    // the width grows in proportion, rounded to nearest: a width of 1 at 600 dpi is 600 / 96 =
    // 6.25, which gives 6.
    if (dpi <= 0 || dpi == kScreenDpi || width <= 0) return style;
    return SetStyleWidth(style, MulDiv(width, dpi, kScreenDpi));
}

int DrawPolyline(const GraphAttributeHolder* holder, HDC reference, HDC dc, GraphPaintState* state, int fillKind,
                 GraphAttributeSet* set, uint32_t style, const POINT* points, int count) {
    if (count < 2 || StyleOf(style) == int(graphLineNone)) return 0;
    // Select and restore must stay paired around the GDI call, with the same state, or the
    // attributes would leak into the next shape. The early return above comes before the
    // selection, so it has nothing to undo.
    SelectLineAttributes(holder, reference, dc, state, fillKind, ScaledStyle(dc, style), set);
    Polyline(dc, points, count);
    RestoreLineAttributes(dc, state);
    return 0;
}

int DrawPolygon(const GraphAttributeHolder* holder, HDC reference, HDC dc, GraphPaintState* state, int fillKind,
                GraphAttributeSet* set, const POINT* points, int count) {
    if (count < 2) return 0;
    SelectFillAttributes(holder, reference, dc, state, fillKind, set);
    // GDI closes the figure itself, so the points need not repeat the first one.
    Polygon(dc, points, count);
    RestoreFillAttributes(dc, state);
    return 0;
}

bool NearPolyline(const POINT* points, int count, POINT point) {
    // Two points enclose no area, so they go straight to the segment test. An empty or one-point
    // array is never a hit, because PointInPolygon refuses fewer than three points.
    if (count == 2) return PointOnSegment(points[0], points[1], point);
    if (!PointInPolygon(points, count, point)) return false;
    for (int i = 0; i + 1 < count; ++i) {
        if (PointOnSegment(points[i], points[i + 1], point)) return true;
    }
    return false;
}

// Draws with the polygon (in logical units) as the clip region.
class ClipTo {
public:
    ClipTo(HDC dc, const POINT* points, int count) : dc_(dc) {
        if (count < 1) return;
        std::vector<POINT> device(points, points + count);
        // Clip regions are in device units, unlike the drawing calls, so a copy of the points is
        // converted first.
        LPtoDP(dc, device.data(), count);
        // The saved state is what the destructor returns to. Without points this is not reached,
        // saved_ stays 0 and the context is left alone.
        saved_ = SaveDC(dc);
        HRGN region = CreatePolygonRgn(device.data(), count, WINDING);
        if (region != nullptr) {
            // RGN_AND narrows the clip already in force instead of replacing it. The context keeps
            // its own copy of the region, so the handle can be deleted at once.
            ExtSelectClipRgn(dc, region, RGN_AND);
            DeleteObject(region);
        }
    }
    ~ClipTo() {
        if (saved_ != 0) RestoreDC(dc_, saved_);
    }
    // A copy would restore the same saved state a second time.
    ClipTo(const ClipTo&) = delete;
    ClipTo& operator=(const ClipTo&) = delete;

private:
    HDC dc_;
    int saved_ = 0;
};

}  // namespace

// ---- point arrays and tests ----

bool GraphPointArray::Assign(const HeapObject* owner, const POINT* points, int count) {
    // The old block goes first, so the points passed in must not be this array's own. A failed
    // allocation therefore leaves an empty array, since the count is set only after the copy.
    Free(owner);
    if (count <= 0 || points == nullptr) return true;
    points_ = static_cast<POINT*>(owner->AllocZeroed(size_t(count) * sizeof(POINT)));
    if (points_ == nullptr) return false;
    std::memcpy(points_, points, size_t(count) * sizeof(POINT));
    count_ = count;
    return true;
}

// The class has no destructor, so each owning shape must call this in its own, passing itself as
// it did to Assign. Clearing both fields makes the array reusable.
void GraphPointArray::Free(const HeapObject* owner) {
    owner->FreeBlock(points_);
    points_ = nullptr;
    count_ = 0;
}

bool PointInPolygon(const POINT* points, int count, POINT point) {
    if (count < 3) return false;
    int winding = 0;
    for (int i = 0; i < count; ++i) {
        const POINT& a = points[i];
        const POINT& b = points[(i + 1) % count];
        // The sign tells on which side of the edge the point lies. An edge counts only if it spans
        // the point's y, with one end included and the other not, so a shared vertex is not
        // counted twice and a horizontal edge never counts. For the square (0,0), (10,0), (10,10),
        // (0,10) and point (5,5), the edge down x = 10 gives 0 * 5 - (-5) * 10 = 50 and adds 1;
        // the edge back up x = 0 also gives 50, which subtracts nothing. The winding is 1: inside.
        const int64_t cross = int64_t(b.x - a.x) * (point.y - a.y) - int64_t(point.x - a.x) * (b.y - a.y);
        if (a.y <= point.y) {
            if (b.y > point.y && cross > 0) ++winding;
        } else if (b.y <= point.y && cross < 0) {
            --winding;
        }
    }
    return winding != 0;
}

bool PointOnSegment(POINT a, POINT b, POINT point) {
    constexpr int kTolerance = 2;
    if (point.x < std::min(a.x, b.x) - kTolerance || point.x > std::max(a.x, b.x) + kTolerance ||
        point.y < std::min(a.y, b.y) - kTolerance || point.y > std::max(a.y, b.y) + kTolerance) {
        return false;
    }
    // The box test has already settled a vertical segment, and going on would divide by zero.
    if (a.x == b.x) return true;
    // The height of the line at the point's x. From (0,0) to (10,20), x = 5 gives y = 10, so
    // (5,12) is a hit and (5,13) is not.
    const double y = a.y + double(b.y - a.y) * (point.x - a.x) / double(b.x - a.x);
    return std::fabs(y - point.y) <= kTolerance;
}

// ---- flat shapes ----

GraphPolygon::GraphPolygon(GraphElement* element, int fillKind, GraphAttributeSet* set, const POINT* points,
                           int count)
    : GraphShape(element, fillKind, set) {
    points_.Assign(this, points, count);
}

GraphPolygon::~GraphPolygon() {
    points_.Free(this);
}

int GraphPolygon::Draw(HDC reference, HDC dc, GraphPaintState* state) {
    return DrawPolygon(holder(), reference, dc, state, fillKind(), set(), points_.data(), points_.count());
}

void GraphPolygon::Compute() {
    ComputeFlat(extent_, points_.data(), points_.count());
}

bool GraphPolygon::HitTest(POINT point) const {
    // The extent is the cheap first test and holds what the last Compute left there.
    return extent_.Contains(point.x, point.y) && PointInPolygon(points_.data(), points_.count(), point);
}

GraphPolyline::GraphPolyline(GraphElement* element, int fillKind, GraphAttributeSet* set, const POINT* points,
                             int count, uint32_t style)
    : GraphShape(element, fillKind, set), style_(style) {
    points_.Assign(this, points, count);
}

GraphPolyline::~GraphPolyline() {
    points_.Free(this);
}

int GraphPolyline::Draw(HDC reference, HDC dc, GraphPaintState* state) {
    return DrawPolyline(holder(), reference, dc, state, fillKind(), set(), style_, points_.data(), points_.count());
}

void GraphPolyline::Compute() {
    ComputeFlat(extent_, points_.data(), points_.count());
}

bool GraphPolyline::HitTest(POINT point) const {
    return NearPolyline(points_.data(), points_.count(), point);
}

// Takes over one reference to the end vertex: none is added here, yet the destructor releases one.
// The caller must hand over a reference it will not release itself.
GraphLineShape::GraphLineShape(GraphElement* element, int fillKind, GraphAttributeSet* set, POINT start,
                               GraphVertex* end, uint32_t style)
    : GraphShape(element, fillKind, set), start_(start), end_(end), style_(style) {}

GraphLineShape::~GraphLineShape() {
    if (end_ != nullptr) end_->Release();
}

void GraphLineShape::Transform(const GraphView3D& view) {
    if (end_ == nullptr) return;
    // Starting again from the model point keeps repeated projections from adding up, also when
    // other shapes share the vertex.
    end_->projected = end_->model;
    view.Project(&end_->projected);
}

int GraphLineShape::Draw(HDC reference, HDC dc, GraphPaintState* state) {
    if (end_ == nullptr) return 0;
    const POINT points[2] = {start_, {end_->projected.x, end_->projected.y}};
    return DrawPolyline(holder(), reference, dc, state, fillKind(), set(), style_, points, 2);
}

void GraphLineShape::Compute() {
    // Without an end vertex the line shrinks to its start point. The plane value is 0 either way,
    // since the way back cancels the way out.
    const POINT points[2] = {start_, end_ != nullptr ? POINT{end_->projected.x, end_->projected.y} : start_};
    ComputeFlat(extent_, points, 2);
}

bool GraphLineShape::HitTest(POINT point) const {
    if (end_ == nullptr) return false;
    return PointOnSegment(start_, POINT{end_->projected.x, end_->projected.y}, point);
}

GraphSymbolShape::GraphSymbolShape(GraphElement* element, int fillKind, GraphAttributeSet* set, int centreX,
                                   int centreY, int width, int height, GraphSymbolObject* symbol)
    : GraphShape(element, fillKind, set), x_(centreX), y_(centreY), width_(width), height_(height),
      symbol_(symbol) {}

int GraphSymbolShape::Draw(HDC reference, HDC dc, GraphPaintState*) {
    if (symbol_ == nullptr) return 0;
    uint32_t color = 0;
    // The shape's own set wins, even when it has no part for this fill kind; the colour is then 0
    // (black). The holder is asked only when there is no set.
    if (set() != nullptr) {
        GraphColorPart* part = set()->Part(fillKind());
        color = part != nullptr ? part->GetColor() : 0;
    } else if (holder() != nullptr && holder()->set() != nullptr) {
        color = holder()->Color();
    }
    // The mask leaves a plain RGB value, so the special colour -1 never reaches the symbol.
    // Without a reference context the drawing context serves as both.
    symbol_->Draw(reference != nullptr ? reference : dc, dc, x_, y_, width_, height_, color & 0x00FFFFFFu);
    return 0;
}

void GraphSymbolShape::Compute() {
    extent_.Reset();
    extent_.Add(x_ - width_ / 2, y_ - height_ / 2, -1);
    // The far corner is the near one plus the full size, so halving an odd size loses nothing:
    // centre 10 and width 5 give 8 to 13.
    extent_.Add(x_ - width_ / 2 + width_, y_ - height_ / 2 + height_, -1);
    extent_.SetPlane(0, 0, width_ * height_, GraphPoint3{x_, y_, 0});
}

GraphTextShape::GraphTextShape(GraphElement* element, GraphAttributeSet* set, GraphValue* value, int x, int y,
                               int boxX, int boxY, int boxWidth, int boxHeight, int horizontal, int vertical)
    : GraphShape(element, graphFillText, set), value_(value), x_(x), y_(y), boxX_(boxX), boxY_(boxY),
      boxWidth_(boxWidth), boxHeight_(boxHeight), horizontal_(horizontal), vertical_(vertical) {}

GraphTextShape::~GraphTextShape() {
    clip_.Free(this);
}

int GraphTextShape::SetClipPolygon(const POINT* points, int count) {
    if (count <= 0) {
        clip_.Free(this);
        return 0;
    }
    // The old polygon is gone even when this fails, so the text is then drawn in its box,
    // unclipped.
    return clip_.Assign(this, points, count) ? 0 : -1;
}

int GraphTextShape::DrawValue(HDC reference, HDC dc, int x, int y) {
    if (value_ == nullptr) return 0;
    GraphTextLayout layout;
    layout.x = x;
    layout.y = y;
    layout.horizontal = horizontal_;
    layout.vertical = vertical_;
    if (clip_.count() >= 1) {
        // The clip object lives until the text has been drawn, then restores the context. The box
        // is not passed on this path; the polygon bounds the text instead.
        ClipTo clip(dc, clip_.data(), clip_.count());
        return value_->DrawText(reference, dc, layout, true);
    }
    layout.boxX = boxX_;
    layout.boxY = boxY_;
    layout.boxWidth = boxWidth_;
    layout.boxHeight = boxHeight_;
    return value_->DrawText(reference, dc, layout, true);
}

int GraphTextShape::Draw(HDC reference, HDC dc, GraphPaintState*) {
    return DrawValue(reference, dc, x_, y_);
}

int GraphTextShape::DrawDirect(HDC reference, HDC dc) {
    return DrawValue(reference, dc, x_, y_);
}

void GraphTextShape::Compute() {
    // A clip polygon replaces the box as the text's extent, the measured size not being needed.
    if (clip_.count() > 1) {
        ComputeFlat(extent_, clip_.data(), clip_.count());
        return;
    }
    extent_.Reset();
    int left = boxX_, top = boxY_, width = boxWidth_, height = boxHeight_;
    // An unknown box is measured from the value, on the reference context if the list has one,
    // else on the drawing context. With neither, the extent is just the anchor point.
    if (width == -1 || height == -1) {
        HDC dc = list() != nullptr ? (list()->reference() != nullptr ? list()->reference() : list()->drawing())
                                   : nullptr;
        width = height = 0;
        left = x_;
        top = y_;
        if (value_ != nullptr && dc != nullptr) value_->TextPlacement(dc, x_, y_, &left, &top, &width, &height);
    }
    extent_.Add(left, top, -1);
    extent_.Add(left + width, top + height, -1);
    extent_.SetPlane(0, 0, width * height, GraphPoint3{left, top, 0});
}

bool GraphTextShape::HitTest(POINT point) const {
    if (!extent_.Contains(point.x, point.y)) return false;
    // Fewer than three clip points enclose nothing, so the extent alone decides.
    return clip_.count() < 3 || PointInPolygon(clip_.data(), clip_.count(), point);
}

// ---- 3D shapes ----

GraphFace3D::GraphFace3D(GraphElement* element, int fillKind, GraphAttributeSet* set, int32_t edgeStep)
    : GraphShape(element, fillKind, set), edges_(place(), edgeStep) {}

GraphFace3D::~GraphFace3D() = default;

void GraphFace3D::AddEdge(GraphEdge* edge, bool first) {
    edges_.Insert(edge, first ? 1 : 0);
}

// Walks the edges in list order and writes each one without the vertex it shares with the next,
// which the next edge supplies. The last edge is compared with the first, so the outline closes.
// Vertices match either as the same object or by equal model coordinates. Null edges and edges of
// fewer than two vertices are skipped.
int GraphFace3D::OutlineVertices(GraphVertex** vertices, int capacity, bool byIdentity) const {
    int n = 0;
    const int32_t count = edges_.count();
    auto same = [byIdentity](const GraphVertex* a, const GraphVertex* b) {
        if (a == nullptr || b == nullptr) return false;
        if (byIdentity) return a == b;
        return a->model.x == b->model.x && a->model.y == b->model.y && a->model.z == b->model.z;
    };
    for (int32_t i = 1; i <= count; ++i) {
        const GraphEdge* edge = edges_.At<GraphEdge>(i);
        const GraphEdge* next = edges_.At<GraphEdge>(i < count ? i + 1 : 1);
        if (edge == nullptr || next == nullptr || edge->size() < 2) continue;
        const GraphVertex* first = edge->at(1);
        // An edge whose first vertex touches the next edge was stored backwards for this face, so
        // it is walked from its end. Edge (B,A) before (B,C) gives A, and B then comes from the
        // next edge; edge (A,B) before (B,C) also gives A.
        const bool reversed = same(first, next->at(1)) || same(first, next->at(next->size()));
        if (reversed) {
            for (int32_t k = edge->size(); k >= 2 && n < capacity; --k) vertices[n++] = edge->at(k);
        } else {
            for (int32_t k = 1; k <= edge->size() - 1 && n < capacity; ++k) vertices[n++] = edge->at(k);
        }
    }
    return n;
}

int GraphFace3D::Outline(POINT* points, int capacity) const {
    std::vector<GraphVertex*> vertices(size_t(edges_.count()) * 2 + 2);
    const int n = OutlineVertices(vertices.data(), int(vertices.size()), false);
    int out = 0;
    for (int i = 0; i < n && out < capacity; ++i) {
        points[out++] = POINT{vertices[size_t(i)]->projected.x, vertices[size_t(i)]->projected.y};
    }
    if (n > 0 && out < capacity) points[out++] = points[0];
    return out;
}

int GraphFace3D::Draw(HDC reference, HDC dc, GraphPaintState* state) {
    // The face is turned away. The sign comes from Compute, which must have run since the vertices
    // were last projected.
    if (extent_.c > 0) return 0;
    std::vector<POINT> points(size_t(edges_.count()) * 2 + 3);
    const int n = Outline(points.data(), int(points.size()));
    return DrawPolygon(holder(), reference, dc, state, fillKind(), set(), points.data(), n);
}

void GraphFace3D::Compute() {
    std::vector<GraphVertex*> vertices(size_t(edges_.count()) * 2 + 2);
    const int n = OutlineVertices(vertices.data(), int(vertices.size()), true);
    std::vector<GraphPoint3> points;
    // Projected points are used, so the plane describes the face as seen, not as modelled.
    for (int i = 0; i < n; ++i) points.push_back(vertices[size_t(i)]->projected);
    ComputePlane(extent_, points, true);
}

bool GraphFace3D::HitTest(POINT point) const {
    // The same culling as in Draw, so a face that is not painted cannot be hit.
    if (extent_.c > 0 || !extent_.Contains(point.x, point.y)) return false;
    std::vector<POINT> points(size_t(edges_.count()) * 2 + 3);
    const int n = Outline(points.data(), int(points.size()));
    return PointInPolygon(points.data(), n, point);
}

GraphShapeGroup::GraphShapeGroup(GraphElement* element, int fillKind, GraphAttributeSet* set)
    : GraphShape(element, fillKind, set), members_(place(), 25), edges_(place(), 25) {}

GraphShapeGroup::~GraphShapeGroup() {
    // Faces hold pointers to these edges, so none of them may be walked once the group is gone.
    for (int32_t i = 1; i <= edges_.count(); ++i) HeapDelete(edges_.At<GraphEdge>(i));
}

void GraphShapeGroup::Compute() {
    extent_.Reset();
    for (int32_t i = 1; i <= members_.count(); ++i) {
        GraphShape* member = members_.At<GraphShape>(i);
        if (member == nullptr) continue;
        // Members are computed here first, so the merged extent never rests on stale values. No
        // plane is set for the group itself.
        member->Compute();
        extent_.Merge(member->extent());
    }
}

GraphPolygon3D::GraphPolygon3D(GraphElement* element, int fillKind, GraphAttributeSet* set,
                               GraphVertex* const* vertices, int count, bool line, uint32_t style)
    : GraphShape(element, fillKind, set), line_(line), style_(style) {
    if (count > 0 && vertices != nullptr) {
        vertices_ = static_cast<GraphVertex**>(AllocZeroed(size_t(count) * sizeof(GraphVertex*)));
        if (vertices_ != nullptr) {
            // Set only once the block exists, so after a failed allocation the shape is empty and
            // the loops over count_ do nothing.
            count_ = count;
            for (int i = 0; i < count; ++i) {
                vertices_[i] = vertices[i];
                // The shape adds its own reference, so the caller keeps, and must still release,
                // the one it had. GraphLineShape works the other way.
                if (vertices_[i] != nullptr) vertices_[i]->AddReference();
            }
        }
    }
}

GraphPolygon3D::~GraphPolygon3D() {
    for (int i = 0; i < count_; ++i) {
        if (vertices_[i] != nullptr) vertices_[i]->Release();
    }
    FreeBlock(vertices_);
}

void GraphPolygon3D::Transform(const GraphView3D& view) {
    for (int i = 0; i < count_; ++i) {
        if (vertices_[i] == nullptr) continue;
        vertices_[i]->projected = vertices_[i]->model;
        view.Project(&vertices_[i]->projected);
    }
}

// Null vertices are left out, so callers must use the returned count rather than count_.
int GraphPolygon3D::Projected(POINT* points, int capacity) const {
    int n = 0;
    for (int i = 0; i < count_ && n < capacity; ++i) {
        if (vertices_[i] != nullptr) points[n++] = POINT{vertices_[i]->projected.x, vertices_[i]->projected.y};
    }
    return n;
}

int GraphPolygon3D::Draw(HDC reference, HDC dc, GraphPaintState* state) {
    std::vector<POINT> points(size_t(count_) + 1);
    const int n = Projected(points.data(), count_);
    if (line_) return DrawPolyline(holder(), reference, dc, state, fillKind(), set(), style_, points.data(), n);
    return DrawPolygon(holder(), reference, dc, state, fillKind(), set(), points.data(), n);
}

void GraphPolygon3D::Compute() {
    std::vector<GraphPoint3> points;
    for (int i = 0; i < count_; ++i) {
        if (vertices_[i] != nullptr) points.push_back(vertices_[i]->projected);
    }
    // The pair from the last point back to the first is not added, unlike for faces; an outline
    // that ends on its first vertex again loses nothing by it.
    ComputePlane(extent_, points, false);
}

bool GraphPolygon3D::HitTest(POINT point) const {
    std::vector<POINT> points(size_t(count_) + 1);
    const int n = Projected(points.data(), count_);
    // A two-point line has no inside, so the polygon test would always refuse it.
    if (line_ && n == 2) return PointOnSegment(points[0], points[1], point);
    return extent_.Contains(point.x, point.y) && PointInPolygon(points.data(), n, point);
}

GraphTextShape3D::GraphTextShape3D(GraphElement* element, GraphAttributeSet* set, GraphValue* value,
                                   GraphVertex* anchor, int dx, int dy, int boxX, int boxY, int boxWidth,
                                   int boxHeight, int horizontal, int vertical)
    : GraphShape(element, graphFillText, set), value_(value), anchor_(anchor), dx_(dx), dy_(dy), boxX_(boxX),
      boxY_(boxY), boxWidth_(boxWidth), boxHeight_(boxHeight), horizontal_(horizontal), vertical_(vertical) {}

GraphTextShape3D::~GraphTextShape3D() {
    clip_.Free(this);
    // Releases the reference taken over from the caller; the constructor added none.
    if (anchor_ != nullptr) anchor_->Release();
}

int GraphTextShape3D::SetClipPolygon(const POINT* points, int count) {
    if (count <= 0) {
        clip_.Free(this);
        return 0;
    }
    return clip_.Assign(this, points, count) ? 0 : -1;
}

void GraphTextShape3D::Transform(const GraphView3D& view) {
    if (anchor_ == nullptr) return;
    anchor_->projected = anchor_->model;
    view.Project(&anchor_->projected);
}

int GraphTextShape3D::Draw(HDC reference, HDC dc, GraphPaintState*) {
    if (value_ == nullptr || anchor_ == nullptr) return 0;
    // The clip polygon is kept in unprojected coordinates and moves as a whole with the anchor. An
    // anchor going from 100 to 130 with dx 5 shifts it by 35, so a clip point at 90 lands on 125.
    const int shiftX = anchor_->projected.x - anchor_->model.x + dx_;
    const int shiftY = anchor_->projected.y - anchor_->model.y + dy_;
    GraphTextLayout layout;
    layout.x = anchor_->projected.x + dx_;
    layout.y = anchor_->projected.y + dy_;
    layout.horizontal = horizontal_;
    layout.vertical = vertical_;
    if (clip_.count() >= 1) {
        std::vector<POINT> moved(clip_.data(), clip_.data() + clip_.count());
        for (POINT& p : moved) {
            p.x += shiftX;
            p.y += shiftY;
        }
        ClipTo clip(dc, moved.data(), int(moved.size()));
        return value_->DrawText(reference, dc, layout, true);
    }
    // The box corner is projected at the anchor's depth, then offset like the text. Its width and
    // height are used as they are.
    GraphPoint3 origin{boxX_, boxY_, anchor_->model.z};
    if (list() != nullptr) list()->Project(&origin);
    layout.boxX = origin.x + dx_;
    layout.boxY = origin.y + dy_;
    layout.boxWidth = boxWidth_;
    layout.boxHeight = boxHeight_;
    return value_->DrawText(reference, dc, layout, true);
}

void GraphTextShape3D::Compute() {
    extent_.Reset();
    if (anchor_ == nullptr) return;
    const int ax = anchor_->projected.x + dx_, ay = anchor_->projected.y + dy_;
    // Without a value or a context to measure with, the text counts as a point at the moved
    // anchor.
    int left = ax, top = ay, width = 0, height = 0;
    HDC dc = list() != nullptr ? (list()->reference() != nullptr ? list()->reference() : list()->drawing()) : nullptr;
    if (value_ != nullptr && dc != nullptr) value_->TextPlacement(dc, ax, ay, &left, &top, &width, &height);
    int right = left + width, bottom = top + height;
    if (clip_.count() >= 2) {
        // The same shift as in Draw; the two must stay equal, or the extent would not follow the
        // painted clip area.
        const int shiftX = anchor_->projected.x - anchor_->model.x + dx_;
        const int shiftY = anchor_->projected.y - anchor_->model.y + dy_;
        int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
        for (int i = 0; i < clip_.count(); ++i) {
            minX = std::min(minX, int(clip_.data()[i].x) + shiftX);
            maxX = std::max(maxX, int(clip_.data()[i].x) + shiftX);
            minY = std::min(minY, int(clip_.data()[i].y) + shiftY);
            maxY = std::max(maxY, int(clip_.data()[i].y) + shiftY);
        }
        left = std::min(left, minX);
        top = std::min(top, minY);
        right = std::min(right, maxX);
        bottom = std::min(bottom, maxY);
    }
    extent_.Add(left, top, -1);
    extent_.Add(right, bottom, -1);
    extent_.SetPlane(0, 0, (right - left) * (bottom - top), GraphPoint3{left, top, 0});
}

bool GraphTextShape3D::HitTest(POINT point) const {
    return extent_.Contains(point.x, point.y);
}

/*
 * Keeps a chart's elements, shapes and vertices in linked lists and turns them into a painted
 * picture. Run steps a stored state down: elements build their shapes, vertices are projected,
 * shapes are computed and put into a flat or a depth order, and both orders are painted. Hit
 * testing walks the same orders backwards, so it finds only shapes that have been ordered.
 * Constructors link an object into its list and destructors take it out again; the loops that
 * empty the lists rely on this to end.
 */
#include "graph/graph_display_list.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "graph/graph_symbols.h"

// ---- vertices and edges ----

template <class Node>
void GraphDisplayList::LinkAtHead(Node*& head, Node* node) {
    node->next_ = head;
    if (head != nullptr) head->previous_ = node;
    head = node;
}

// The node keeps its own stale links, so this suits only nodes about to be destroyed. The test
// against head leaves the list alone when the node has no predecessor and is not the first.
template <class Node>
void GraphDisplayList::Unlink(Node*& head, Node* node) {
    if (node->previous_ != nullptr) node->previous_->next_ = node->next_;
    else if (head == node) head = node->next_;
    if (node->next_ != nullptr) node->next_->previous_ = node->previous_;
}

GraphVertex::GraphVertex(GraphDisplayList* list, int32_t x, int32_t y, int32_t z)
    : model{x, y, z}, projected{x, y, z}, list_(list) {
    if (list_ != nullptr) GraphDisplayList::LinkAtHead(list_->vertices_, this);
}

GraphVertex::~GraphVertex() {
    if (list_ != nullptr) GraphDisplayList::Unlink(list_->vertices_, this);
}

void GraphVertex::Release() {
    if (--references_ <= 0) HeapDelete(this);
}

GraphEdge::GraphEdge(GraphVertex* a, GraphVertex* b, bool addReferences) {
    vertices_.Insert(a, 0);
    vertices_.Insert(b, 0);
    if (addReferences) {
        if (a != nullptr) a->AddReference();
        if (b != nullptr) b->AddReference();
    }
}

// ---- extents ----

void GraphExtent::Add(int32_t x, int32_t y, int32_t z) {
    // Adding (10, 20, -1) and then (4, 30, -1) gives minimum (4, 20, -1), maximum (10, 30, -1),
    // sum (14, 50, 0) and count 2.
    sum.x += x;
    sum.y += y;
    if (z != -1) sum.z += z;
    ++count;
    auto lower = [](int32_t& m, int32_t v) {
        if (m == -1 || m > v) m = v;
    };
    auto raise = [](int32_t& m, int32_t v) {
        if (m < v) m = v;
    };
    lower(minimum.x, x);
    lower(minimum.y, y);
    raise(maximum.x, x);
    raise(maximum.y, y);
    if (z != -1) {
        lower(minimum.z, z);
        raise(maximum.z, z);
    }
}

void GraphExtent::SetPlane(int32_t pa, int32_t pb, int32_t pc, const GraphPoint3& p) {
    a = pa;
    b = pb;
    c = pc;
    // Wide: the coefficients are areas, and a shape far outside the plot
    // (a value axis scaled to huge values) would overflow 32 bits.
    const int64_t through = int64_t(pa) * p.x + int64_t(pb) * p.y + int64_t(pc) * p.z;
    // Chosen so that a*x + b*y + c*z + d is 0 at p: with a = b = 0, c = 2 and p.z = 5, d is -10
    // and the reciprocal 0.5. A clamped d no longer meets p exactly.
    d = int32_t(std::clamp<int64_t>(-through, INT32_MIN, INT32_MAX));
    const double length = std::sqrt(double(pa) * pa + double(pb) * pb + double(pc) * pc);
    // A degenerate shape has a normal of length 0; its reciprocal is 0 instead of a division by
    // zero.
    reciprocal = length == 0 ? 0.0 : 1.0 / length;
}

void GraphExtent::Merge(const GraphExtent& other) {
    // An empty extent has no bounds to give, and its count of 0 would be a divisor below.
    if (other.count <= 0) return;
    sum.x += other.sum.x / other.count;
    sum.y += other.sum.y / other.count;
    sum.z += other.sum.z / other.count;
    count += other.count;
    auto lower = [](int32_t& m, int32_t v) {
        // An unset bound of the other extent (-1, as z is for flat shapes) must not replace a real
        // minimum.
        if (v != -1 && (m == -1 || m > v)) m = v;
    };
    auto raise = [](int32_t& m, int32_t v) {
        if (m < v) m = v;
    };
    lower(minimum.x, other.minimum.x);
    lower(minimum.y, other.minimum.y);
    lower(minimum.z, other.minimum.z);
    raise(maximum.x, other.maximum.x);
    raise(maximum.y, other.maximum.y);
    raise(maximum.z, other.maximum.z);
}

// ---- elements ----

GraphElement::GraphElement(GraphDisplayList* list, GraphAttributeHolder* holder, int code, int secondCode,
                           bool hidden, int32_t layer)
    : list_(list), code_(code), secondCode_(secondCode), holder_(holder), hidden_(hidden ? 1 : 0), layer_(layer) {
    if (list_ != nullptr) GraphDisplayList::LinkAtHead(list_->elements_, this);
    if (holder_ != nullptr) holder_->AppendElement(this);
}

GraphElement::~GraphElement() {
    // Shapes go first, while the element they point back to is still linked to its holder and
    // list.
    DeleteShapes();
    if (holder_ != nullptr) holder_->RemoveElement(this);
    if (list_ != nullptr) GraphDisplayList::Unlink(list_->elements_, this);
}

int GraphElement::ObjectType() const {
    return code_ == 51 && holder_ != nullptr ? holder_->ObjectType() : code_;
}

int GraphElement::SubType() const {
    return secondCode_ == 51 && holder_ != nullptr ? holder_->ObjectType() : secondCode_;
}

void GraphElement::AddShape(GraphShape* shape) {
    if (shape == nullptr) return;
    // Appending keeps the chain in the order the shapes were made, whereas the display list's own
    // chain runs from newest to oldest.
    GraphShape** link = &shapes_;
    while (*link != nullptr) link = &(*link)->chainNext_;
    *link = shape;
}

// A shape's destructor leaves the display list and its painting order but not this chain, so a
// chained shape must be deleted through here or the chain would keep a dangling pointer.
void GraphElement::DeleteShapes() {
    while (shapes_ != nullptr) {
        GraphShape* s = shapes_;
        shapes_ = s->chainNext_;
        HeapDelete(s);
    }
}

void GraphElement::Redraw() {
    if (list_ == nullptr) return;
    for (GraphShape* s = shapes_; s != nullptr; s = s->chainNext_) {
        list_->Order(s);
        if (list_->view() != nullptr) s->Transform(*list_->view());
        s->Compute();
        if (list_->drawing() != nullptr && !s->hidden()) {
            // Each shape starts with a fresh paint state here, while Paint carries one state
            // through all its shapes.
            GraphPaintState state;
            s->Draw(list_->reference(), list_->drawing(), &state);
        }
    }
}

GraphDataElement::GraphDataElement(GraphDisplayList* list, GraphAttributeHolder* holder, int objectType, int subType,
                                   HeapObject* series, int32_t point, bool hidden, int32_t layer)
    : GraphElement(list, holder, objectType, subType, hidden, layer), objectType_(objectType), subType_(subType),
      series_(series), point_(point) {}

int GraphDataElement::ObjectType() const {
    return objectType_ == 51 && holder() != nullptr ? holder()->ObjectType() : objectType_;
}

int GraphDataElement::SubType() const {
    return subType_ == 51 && holder() != nullptr ? holder()->ObjectType() : subType_;
}

// ---- shapes ----

GraphShape::GraphShape(GraphElement* element, int fillKind, GraphAttributeSet* set)
    : list_(element != nullptr ? element->list() : nullptr), element_(element), fillKind_(fillKind), set_(set),
      hidden_(element != nullptr && element->hidden() ? 1 : 0),
      layer_(element != nullptr ? element->layer() : graphNoLayer) {
    // Hidden flag and layer were copied from the element above, so a later SetHidden on the
    // element does not reach shapes that already exist. A shape without an element has no list and
    // is never ordered by Sort.
    if (list_ != nullptr) GraphDisplayList::LinkAtHead(list_->shapes_, this);
}

GraphShape::~GraphShape() {
    if (list_ == nullptr) return;
    list_->Unorder(this);
    GraphDisplayList::Unlink(list_->shapes_, this);
}

// The base holds no vertices: nothing to project. Shapes with vertices of
// their own (3D polygons and polylines, 3D texts, pie leaders) override it.
void GraphShape::Transform(const GraphView3D&) {}

bool GraphShape::HitTest(POINT point) const {
    return extent_.Contains(point.x, point.y);
}

// ---- the list ----

GraphDisplayList::GraphDisplayList(GraphModel* graph) : graph_(graph) {
    view_ = HeapNewLike<GraphView3D>(this);
    cache_ = HeapNewLike<GraphGdiCache>(this, place());
}

GraphDisplayList::~GraphDisplayList() {
    // The contents go while the view and the cache still exist.
    Clear();
    while (symbols_ != nullptr) HeapDelete(symbols_);
    HeapDelete(cache_);
    HeapDelete(view_);
}

// Elements go before the loose shapes because each element deletes its own chain; the shapes left
// over belong to no chain. Vertices go last, whatever their reference counts.
int GraphDisplayList::Clear() {
    // Deleting an element deletes its shapes, which leave the orders.
    while (elements_ != nullptr) HeapDelete(elements_);
    while (shapes_ != nullptr) HeapDelete(shapes_);
    while (vertices_ != nullptr) HeapDelete(vertices_);
    layerHead_ = layerTail_ = depthHead_ = depthTail_ = nullptr;
    // With 4 stored, Run(5) clears again and answers 1 until a caller passes another state.
    state_ = 4;
    return 0;
}

int GraphDisplayList::Run(int state) {
    // Run(3) passes through 3, 2, 1 and 0, so it builds, sorts and paints in one call; Run(2)
    // skips the building and uses the existing shapes.
    if (state != 5) state_ = state;
    while (state_ > 0) {
        switch (state_) {
        case 3: {
            for (GraphElement* e = elements_; e != nullptr; e = e->next_) e->Build(false);
            state_ = 2;
            break;
        }
        case 2:
            Sort();
            state_ = 1;
            break;
        case 1:
            Paint();
            state_ = 0;
            break;
        case 4:
            Clear();
            return 1;
        default:
            return 0;
        }
    }
    return 0;
}

void GraphDisplayList::Project(GraphPoint3* point) const {
    if (view_ != nullptr) view_->Project(point);
}

// The shape must be in neither order. The value of which has to match the head and tail passed (1
// layer, 2 depth), since Unorder picks the ends to repair by it. A null node means the end.
void GraphDisplayList::InsertBefore(GraphShape*& head, GraphShape*& tail, GraphShape* shape, GraphShape* node,
                                    int which) {
    shape->ordered_ = which;
    if (node == nullptr) {
        shape->orderPrevious_ = tail;
        shape->orderNext_ = nullptr;
        if (tail != nullptr) tail->orderNext_ = shape;
        else head = shape;
        tail = shape;
        return;
    }
    shape->orderNext_ = node;
    shape->orderPrevious_ = node->orderPrevious_;
    if (node->orderPrevious_ != nullptr) node->orderPrevious_->orderNext_ = shape;
    else head = shape;
    node->orderPrevious_ = shape;
}

// Does nothing for a shape in no order, so Order and the destructor can call it freely. It must
// run before the layer or kind of order changes hands, as ordered_ alone tells which list holds
// the shape.
void GraphDisplayList::Unorder(GraphShape* shape) {
    if (shape->ordered_ == 0) return;
    GraphShape*& head = shape->ordered_ == 1 ? layerHead_ : depthHead_;
    GraphShape*& tail = shape->ordered_ == 1 ? layerTail_ : depthTail_;
    if (shape->orderPrevious_ != nullptr) shape->orderPrevious_->orderNext_ = shape->orderNext_;
    else head = shape->orderNext_;
    if (shape->orderNext_ != nullptr) shape->orderNext_->orderPrevious_ = shape->orderPrevious_;
    else tail = shape->orderPrevious_;
    shape->orderNext_ = shape->orderPrevious_ = nullptr;
    shape->ordered_ = 0;
}

// Tells whether shape is painted before node. Different layers decide first, but only when both
// shapes have one; otherwise depth does.
bool GraphDisplayList::DepthBefore(const GraphShape* shape, const GraphShape* node) const {
    if (shape->layer_ != graphNoLayer && node->layer_ != graphNoLayer && shape->layer_ != node->layer_) {
        return shape->layer_ > node->layer_;
    }
    const GraphExtent& s = shape->extent_;
    const GraphExtent& n = node->extent_;
    // The greatest z decides, then the least: a shape spanning z 10 to 40 goes before one spanning
    // 20 to 30. Complete ties answer false, so the newcomer goes after its equals.
    if (!pieOrder_) return s.maximum.z > n.maximum.z || (s.maximum.z == n.maximum.z && s.minimum.z > n.minimum.z);
    // For pies the least z decides, so the same 10 to 40 shape does not go before the 20 to 30
    // one. Complete ties answer true here.
    return s.minimum.z > n.minimum.z || (s.minimum.z == n.minimum.z && s.maximum.z >= n.maximum.z);
}

void GraphDisplayList::Order(GraphShape* shape) {
    Unorder(shape);
    if (shape->IsDepthSorted()) {
        GraphShape* node = depthHead_;
        while (node != nullptr && !DepthBefore(shape, node)) node = node->orderNext_;
        InsertBefore(depthHead_, depthTail_, shape, node, 2);
        return;
    }
    // Before the first node of a smaller layer (an unlayered node counts as
    // the smallest); unlayered shapes go last.
    // The list stays in falling layer order: a shape of no greater layer
    // than the last (layered) one goes at the end without a walk.
    GraphShape* node = nullptr;
    // With layers 5, 3 in the list, a new 3 is appended at once, while a new 4 walks past the 5
    // and goes before the 3.
    if (shape->layer_ != graphNoLayer &&
        (layerTail_ == nullptr || layerTail_->layer_ == graphNoLayer || layerTail_->layer_ < shape->layer_)) {
        node = layerHead_;
        while (node != nullptr && node->layer_ >= shape->layer_) node = node->orderNext_;
    }
    InsertBefore(layerHead_, layerTail_, shape, node, 1);
}

void GraphDisplayList::Sort() {
    for (GraphVertex* v = vertices_; v != nullptr; v = v->next_) {
        // Project works in place, so it must start from the model point again; otherwise a second
        // Sort would project an already projected point.
        v->projected = v->model;
        Project(&v->projected);
    }
    while (layerHead_ != nullptr) Unorder(layerHead_);
    while (depthHead_ != nullptr) Unorder(depthHead_);
    for (int pass = 0; pass < 2; ++pass) {
        for (GraphShape* s = shapes_; s != nullptr; s = s->next_) {
            // The first pass takes the shapes with a layer, the second those without, so unlayered
            // shapes are placed among or after layered ones already in order.
            if ((s->layer_ == graphNoLayer) != (pass == 1)) continue;
            // Must precede the facing test and Order, which both read the extent and plane it
            // refreshes.
            s->Compute();
            // A face turned away from the viewer is left out.
            if (s->IsDepthSorted() && s->Kind() == 5 && s->extent_.c > 0) continue;
            Order(s);
        }
    }
}

void GraphDisplayList::Paint() {
    // Without a drawing context the run still ends, with the orders kept for hit testing.
    if (drawing_ == nullptr) {
        state_ = 0;
        return;
    }
    GraphPaintState state;
    for (GraphShape* s = depthHead_; s != nullptr; s = s->orderNext_) {
        if (!s->hidden()) s->Draw(reference_, drawing_, &state);
    }
    // Flat shapes are painted after all depth-sorted ones and so cover them.
    for (GraphShape* s = layerHead_; s != nullptr; s = s->orderNext_) {
        if (!s->hidden()) s->Draw(reference_, drawing_, &state);
    }
    state_ = 0;
}

// Walks from the last painted shape to the first, flat order before depth order, so the topmost of
// overlapping shapes is found. A hit on a shape without an element still answers 0, with a null
// element.
int GraphDisplayList::HitTest(POINT point, GraphElement** element) const {
    if (element != nullptr) *element = nullptr;
    for (GraphShape* s = layerTail_; s != nullptr; s = s->orderPrevious_) {
        if (s->HitTest(point)) {
            if (element != nullptr) *element = s->element_;
            return 0;
        }
    }
    for (GraphShape* s = depthTail_; s != nullptr; s = s->orderPrevious_) {
        if (s->HitTest(point)) {
            if (element != nullptr) *element = s->element_;
            return 0;
        }
    }
    return -1;
}

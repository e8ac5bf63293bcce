// The retained display list of one chart: the display elements that
// rendering creates (one per bar, line, symbol, slice, axis line, text),
// the flat and depth-sorted shapes each element builds over shared
// vertices, the order in which they are painted (flat shapes by layer,
// larger layers first; 3D shapes back to front, faces turned away left
// out), painting into the chart's drawing context and hit testing in the
// reverse order. The list also keeps the chart's pens and brushes.
#pragma once

#include <cstdint>

#include "graph/graph_attributes.h"
#include "graph/graph_gdi_cache.h"
#include "graph/graph_heap.h"
#include "graph/graph_view3d.h"
#include "platform/win/types.h"

class GraphDisplayList;
class GraphModel;
class GraphShape;
class SymbolBitmap;

// The layer that means "none".
constexpr int32_t graphNoLayer = -99999;

// A point of the model with its projection, shared by the shapes of a
// solid; reference counted (1 at creation).
class GraphVertex : public HeapObject {
public:
    GraphVertex(GraphDisplayList* list, int32_t x, int32_t y, int32_t z);
    ~GraphVertex() override;

    GraphPoint3 model;
    GraphPoint3 projected;

    void AddReference() { ++references_; }
    // Drops one reference; the vertex is deleted at zero.
    void Release();

private:
    friend class GraphDisplayList;
    GraphDisplayList* list_;
    GraphVertex* next_ = nullptr;
    GraphVertex* previous_ = nullptr;
    int32_t references_ = 1;
};

// An edge of a 3D face: its vertices in order (two for a straight edge).
class GraphEdge : public HeapObject {
public:
    // With addReferences each vertex gains one reference (never released).
    GraphEdge(GraphVertex* a, GraphVertex* b, bool addReferences);

    int32_t size() const { return vertices_.count(); }
    GraphVertex* at(int32_t position) const { return vertices_.At<GraphVertex>(position); }

private:
    HeapPtrList vertices_{place(), 2};
};

// The bounds and plane of a shape. Minimum and maximum are -1 until a
// point is added; 2D shapes add points with z = -1, which leaves z alone.
struct GraphExtent {
    GraphPoint3 minimum{-1, -1, -1};
    GraphPoint3 maximum{-1, -1, -1};
    GraphPoint3 sum{0, 0, 0};
    int32_t count = 0;
    int32_t a = -1, b = -1, c = -1, d = -1;
    double reciprocal = -1.0;

    void Reset() { *this = GraphExtent{}; }
    void Add(int32_t x, int32_t y, int32_t z);
    void SetPlane(int32_t a, int32_t b, int32_t c, const GraphPoint3& through);
    void Merge(const GraphExtent& other);
    bool Contains(int32_t x, int32_t y) const {
        return count > 0 && x >= minimum.x && x <= maximum.x && y >= minimum.y && y <= maximum.y;
    }
};

// A display element: one drawable thing of a model object (its holder).
class GraphElement : public HeapObject {
public:
    // Links the element at the head of the list's elements and at the end
    // of the holder's chain.
    GraphElement(GraphDisplayList* list, GraphAttributeHolder* holder, int code, int secondCode, bool hidden,
                 int32_t layer);
    ~GraphElement() override;

    // Makes the element's shapes (its previous ones deleted first); with
    // redraw they are drawn at once.
    virtual int Build(bool redraw) = 0;
    // Draws the element straight into the drawing context (text elements).
    virtual int DrawDirect() { return 0; }
    virtual int ClassCode() const = 0;
    // The code and second code hit testing reports (51: the holder's type).
    virtual int ObjectType() const;
    virtual int SubType() const;

    int code() const { return code_; }
    int secondCode() const { return secondCode_; }
    GraphAttributeHolder* holder() const { return holder_; }
    GraphDisplayList* list() const { return list_; }
    bool hidden() const { return hidden_ != 0; }
    void SetHidden(bool on) { hidden_ = on ? 1 : 0; }
    int32_t layer() const { return layer_; }
    GraphShape* firstShape() const { return shapes_; }
    GraphElement* next() const { return next_; }

    // The holder's chain (linked both ways: an element joins at its end and
    // leaves from anywhere without a walk along it).
    GraphElement* holderNext() const { return holderNext_; }
    GraphElement* holderPrevious() const { return holderPrevious_; }
    void SetHolderLinks(GraphElement* previous, GraphElement* next) {
        holderPrevious_ = previous;
        holderNext_ = next;
    }

    // Re-sorts, projects, computes and draws the element's shapes at once.
    void Redraw();

protected:
    // Appends a new shape to the element's chain.
    void AddShape(GraphShape* shape);
    void DeleteShapes();

private:
    friend class GraphDisplayList;
    GraphDisplayList* list_;
    GraphElement* next_ = nullptr;
    GraphElement* previous_ = nullptr;
    GraphElement* holderNext_ = nullptr;
    GraphElement* holderPrevious_ = nullptr;
    int32_t code_;
    int32_t secondCode_;
    GraphShape* shapes_ = nullptr;
    GraphAttributeHolder* holder_;
    int32_t hidden_;
    int32_t layer_;
};

// The base of every element that hit testing reports: what was hit (object
// type and sub type, 51 answered by the holder), the series or other model
// object it belongs to and the 1-based point (-1 for none).
class GraphDataElement : public GraphElement {
public:
    GraphDataElement(GraphDisplayList* list, GraphAttributeHolder* holder, int objectType, int subType,
                     HeapObject* series, int32_t point, bool hidden, int32_t layer);

    int ObjectType() const override;
    int SubType() const override;
    HeapObject* series() const { return series_; }
    int32_t point() const { return point_; }

private:
    int32_t objectType_;
    int32_t subType_;
    HeapObject* series_;
    int32_t point_;
};

// A shape: what one element draws (flat or depth-sorted).
class GraphShape : public HeapObject {
public:
    // Linked at the head of the list's shapes; element may be null.
    GraphShape(GraphElement* element, int fillKind, GraphAttributeSet* set);
    ~GraphShape() override;

    // Copies own vertices' model points to their projections and projects
    // them (shapes without vertices of their own do nothing).
    virtual void Transform(const GraphView3D& view);
    virtual int Draw(HDC reference, HDC dc, GraphPaintState* state) = 0;
    virtual int DrawDirect(HDC reference, HDC dc) {
        (void)reference, (void)dc;
        return 0;
    }
    virtual int Kind() const = 0;
    virtual bool IsDepthSorted() const { return false; }
    // Recomputes the extent and the plane.
    virtual void Compute() = 0;
    // Non-zero when the point lies on the shape (the extent's box here).
    virtual bool HitTest(POINT point) const;

    GraphElement* element() const { return element_; }
    // The next shape of the list (older), and of the element's chain.
    GraphShape* next() const { return next_; }
    GraphShape* chainNext() const { return chainNext_; }
    int fillKind() const { return fillKind_; }
    GraphAttributeSet* set() const { return set_; }
    const GraphExtent& extent() const { return extent_; }
    bool hidden() const { return hidden_ != 0; }
    int32_t layer() const { return layer_; }
    void SetLayer(int32_t layer) { layer_ = layer; }
    GraphDisplayList* list() const { return list_; }

protected:
    // The holder whose set colours the shape when it has no set of its own.
    const GraphAttributeHolder* holder() const { return element_ != nullptr ? element_->holder() : nullptr; }

    GraphExtent extent_;

private:
    friend class GraphDisplayList;
    friend class GraphElement;
    GraphDisplayList* list_;
    GraphShape* next_ = nullptr;
    GraphShape* previous_ = nullptr;
    GraphShape* chainNext_ = nullptr;
    // The painting order the shape is in (one of the two), and its links.
    int32_t ordered_ = 0;  // 0 none, 1 layer order, 2 depth order
    GraphShape* orderNext_ = nullptr;
    GraphShape* orderPrevious_ = nullptr;
    GraphElement* element_;
    int32_t fillKind_;
    GraphAttributeSet* set_;
    int32_t hidden_;
    int32_t layer_;
};

class GraphDisplayList : public HeapObject {
public:
    explicit GraphDisplayList(GraphModel* graph);
    ~GraphDisplayList() override;

    GraphModel* graph() const { return graph_; }
    GraphGdiCache* cache() const { return cache_; }
    // The head of the symbol bitmap cache (graph/graph_symbols.h).
    SymbolBitmap** symbolCache() { return &symbols_; }
    GraphView3D* view() const { return view_; }
    HDC reference() const { return reference_; }
    HDC drawing() const { return drawing_; }
    void SetContexts(HDC reference, HDC drawing) {
        reference_ = reference;
        drawing_ = drawing;
    }
    int32_t state() const { return state_; }
    // Pies order their 3D shapes by nearest depth first.
    void SetPieOrder(bool on) { pieOrder_ = on; }

    // Deletes every element (with its shapes), shape, vertex and both
    // orders; the caches stay. 0.
    int Clear();
    // Runs from a state (5 continues the stored one): 3 builds every
    // element, 2 sorts, 1 paints; 4 clears and answers 1. 0 otherwise.
    int Run(int state);
    // Projects every vertex and orders every shape for painting.
    void Sort();
    // Paints the depth order from its head, then the layer order.
    void Paint();
    // 0 and the element of the first shape hit (layer order from its last
    // node, then the depth order from its last node), or -1 (element null).
    int HitTest(POINT point, GraphElement** element) const;
    // Projects one point through the view.
    void Project(GraphPoint3* point) const;
    // Puts a shape into its painting order (removing it first).
    void Order(GraphShape* shape);
    void Unorder(GraphShape* shape);

    // What the elements, shapes and orders hold, in their list order.
    GraphElement* firstElement() const { return elements_; }
    GraphShape* firstShape() const { return shapes_; }
    GraphShape* firstInLayerOrder() const { return layerHead_; }
    GraphShape* firstInDepthOrder() const { return depthHead_; }
    static GraphShape* NextInOrder(const GraphShape* shape) { return shape->orderNext_; }

private:
    friend class GraphVertex;
    friend class GraphElement;
    friend class GraphShape;

    // The element, shape and vertex lists: new nodes at the head.
    template <class Node>
    static void LinkAtHead(Node*& head, Node* node);
    template <class Node>
    static void Unlink(Node*& head, Node* node);
    bool DepthBefore(const GraphShape* shape, const GraphShape* node) const;
    void InsertBefore(GraphShape*& head, GraphShape*& tail, GraphShape* shape, GraphShape* node, int which);

    GraphModel* graph_;
    HDC reference_ = nullptr;
    HDC drawing_ = nullptr;
    GraphView3D* view_ = nullptr;
    GraphGdiCache* cache_ = nullptr;
    SymbolBitmap* symbols_ = nullptr;
    GraphVertex* vertices_ = nullptr;
    GraphElement* elements_ = nullptr;
    GraphShape* shapes_ = nullptr;
    GraphShape* layerHead_ = nullptr;
    GraphShape* layerTail_ = nullptr;
    GraphShape* depthHead_ = nullptr;
    GraphShape* depthTail_ = nullptr;
    int32_t state_ = 4;
    bool pieOrder_ = false;
};

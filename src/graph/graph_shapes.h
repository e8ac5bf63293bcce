// The shapes of the display list: flat polygons, polylines, lines, symbols
// and texts painted by layer, and the depth-sorted 3D faces, groups,
// polygons, polylines and texts over shared vertices. Each draws itself
// with the attributes of its set (or its element's holder), computes its
// extent and plane, and answers whether a point lies on it.
#pragma once

#include <cstdint>

#include "graph/graph_display_list.h"
#include "graph/graph_value.h"

// Shape kinds.
enum : int {
    graphShapeSymbol = 0,
    graphShapePolyline = 2,
    graphShapePolygon = 3,
    graphShapeGroup = 4,
    graphShapeFace = 5,
    graphShapeLine = 6,
    graphShapeText = 7,
};

// What a symbol shape draws: a small picture centred on a point in a colour.
class GraphSymbolObject {
public:
    virtual ~GraphSymbolObject() = default;
    // Colour -1 takes the reference context's text colour.
    virtual void Draw(HDC reference, HDC dc, int centreX, int centreY, int width, int height, COLORREF color) = 0;
};

// A point array in a pool block (a flat shape's own copy).
class GraphPointArray {
public:
    GraphPointArray() = default;
    // Copies the points into a block of the owner's place; false when short.
    bool Assign(const HeapObject* owner, const POINT* points, int count);
    void Free(const HeapObject* owner);
    const POINT* data() const { return points_; }
    int count() const { return count_; }

private:
    POINT* points_ = nullptr;
    int count_ = 0;
};

// The winding-rule test of a polygon, and the segment test with tolerance 2
// (within the segment's box grown by 2 and within 2 pixels vertically).
bool PointInPolygon(const POINT* points, int count, POINT point);
bool PointOnSegment(POINT a, POINT b, POINT point);

class GraphPolygon : public GraphShape {
public:
    GraphPolygon(GraphElement* element, int fillKind, GraphAttributeSet* set, const POINT* points, int count);
    ~GraphPolygon() override;
    int Draw(HDC reference, HDC dc, GraphPaintState* state) override;
    int Kind() const override { return graphShapePolygon; }
    void Compute() override;
    bool HitTest(POINT point) const override;
    const GraphPointArray& points() const { return points_; }

private:
    GraphPointArray points_;
};

class GraphPolyline : public GraphShape {
public:
    GraphPolyline(GraphElement* element, int fillKind, GraphAttributeSet* set, const POINT* points, int count,
                  uint32_t style);
    ~GraphPolyline() override;
    int Draw(HDC reference, HDC dc, GraphPaintState* state) override;
    int Kind() const override { return graphShapePolyline; }
    void Compute() override;
    bool HitTest(POINT point) const override;
    const GraphPointArray& points() const { return points_; }
    uint32_t style() const { return style_; }

private:
    GraphPointArray points_;
    uint32_t style_;
};

// A line from a fixed point to a vertex (3D pie leaders).
class GraphLineShape : public GraphShape {
public:
    GraphLineShape(GraphElement* element, int fillKind, GraphAttributeSet* set, POINT start, GraphVertex* end,
                   uint32_t style);
    ~GraphLineShape() override;
    int Draw(HDC reference, HDC dc, GraphPaintState* state) override;
    int Kind() const override { return graphShapeLine; }
    // Projects the end vertex (the start is a flat point).
    void Transform(const GraphView3D& view) override;
    void Compute() override;
    bool HitTest(POINT point) const override;

private:
    POINT start_;
    GraphVertex* end_;
    uint32_t style_;
};

class GraphSymbolShape : public GraphShape {
public:
    GraphSymbolShape(GraphElement* element, int fillKind, GraphAttributeSet* set, int centreX, int centreY,
                     int width, int height, GraphSymbolObject* symbol);
    int Draw(HDC reference, HDC dc, GraphPaintState* state) override;
    int Kind() const override { return graphShapeSymbol; }
    void Compute() override;

private:
    int x_, y_, width_, height_;
    GraphSymbolObject* symbol_;
};

// A flat text: a value drawn at an anchor with alignment codes (88: the
// text's own), in a box (-1 when unknown), optionally clipped to a polygon.
class GraphTextShape : public GraphShape {
public:
    GraphTextShape(GraphElement* element, GraphAttributeSet* set, GraphValue* value, int x, int y, int boxX,
                   int boxY, int boxWidth, int boxHeight, int horizontal, int vertical);
    ~GraphTextShape() override;
    int Draw(HDC reference, HDC dc, GraphPaintState* state) override;
    int DrawDirect(HDC reference, HDC dc) override;
    int Kind() const override { return graphShapeText; }
    void Compute() override;
    bool HitTest(POINT point) const override;
    // Replaces the clip polygon with a copy (0 or fewer points remove it).
    int SetClipPolygon(const POINT* points, int count);

private:
    int DrawValue(HDC reference, HDC dc, int x, int y);

    GraphValue* value_;
    int x_, y_;
    int boxX_, boxY_, boxWidth_, boxHeight_;
    int horizontal_, vertical_;
    GraphPointArray clip_;
};

// A 3D face: its outline walked along its edges; not drawn (and left out
// of painting) when it turns away from the viewer (plane c above 0).
class GraphFace3D : public GraphShape {
public:
    GraphFace3D(GraphElement* element, int fillKind, GraphAttributeSet* set, int32_t edgeStep);
    ~GraphFace3D() override;
    // Appends (or, first, puts before the others) an edge of the outline.
    void AddEdge(GraphEdge* edge, bool first = false);
    int Draw(HDC reference, HDC dc, GraphPaintState* state) override;
    int Kind() const override { return graphShapeFace; }
    bool IsDepthSorted() const override { return true; }
    void Compute() override;
    bool HitTest(POINT point) const override;
    int32_t edgeCount() const { return edges_.count(); }
    // The projected outline, closed (the first point repeated).
    int Outline(POINT* points, int capacity) const;

private:
    // The outline's vertices in order (the closing one not repeated).
    int OutlineVertices(GraphVertex** vertices, int capacity, bool byIdentity) const;

    HeapPtrList edges_;
};

// A group of 3D faces (a box, a slice, an area): draws and hits nothing
// itself; its extent spans its members.
class GraphShapeGroup : public GraphShape {
public:
    GraphShapeGroup(GraphElement* element, int fillKind, GraphAttributeSet* set);
    // Deletes the edges it keeps (its faces are the element's shapes).
    ~GraphShapeGroup() override;
    void AddMember(GraphShape* face) { members_.Insert(face, 0); }
    void AddEdge(GraphEdge* edge) { edges_.Insert(edge, 0); }
    int Draw(HDC, HDC, GraphPaintState*) override { return 0; }
    int Kind() const override { return graphShapeGroup; }
    bool IsDepthSorted() const override { return true; }
    void Compute() override;
    bool HitTest(POINT) const override { return false; }

private:
    HeapPtrList members_;
    HeapPtrList edges_;
};

// A 3D polygon or polyline through vertices it holds (one reference each).
class GraphPolygon3D : public GraphShape {
public:
    GraphPolygon3D(GraphElement* element, int fillKind, GraphAttributeSet* set, GraphVertex* const* vertices,
                   int count, bool line, uint32_t style);
    ~GraphPolygon3D() override;
    int Draw(HDC reference, HDC dc, GraphPaintState* state) override;
    int Kind() const override { return line_ ? graphShapePolyline : graphShapePolygon; }
    bool IsDepthSorted() const override { return true; }
    void Transform(const GraphView3D& view) override;
    void Compute() override;
    bool HitTest(POINT point) const override;

private:
    int Projected(POINT* points, int capacity) const;

    GraphVertex** vertices_ = nullptr;
    int count_ = 0;
    bool line_;
    uint32_t style_;
};

// A 3D text: a value at a projected anchor vertex plus offsets.
class GraphTextShape3D : public GraphShape {
public:
    GraphTextShape3D(GraphElement* element, GraphAttributeSet* set, GraphValue* value, GraphVertex* anchor, int dx,
                     int dy, int boxX, int boxY, int boxWidth, int boxHeight, int horizontal, int vertical);
    ~GraphTextShape3D() override;
    int Draw(HDC reference, HDC dc, GraphPaintState* state) override;
    int Kind() const override { return graphShapeText; }
    bool IsDepthSorted() const override { return true; }
    void Transform(const GraphView3D& view) override;
    void Compute() override;
    bool HitTest(POINT point) const override;
    int SetClipPolygon(const POINT* points, int count);

private:
    GraphValue* value_;
    GraphVertex* anchor_;
    int dx_, dy_;
    int boxX_, boxY_, boxWidth_, boxHeight_;
    int horizontal_, vertical_;
    GraphPointArray clip_;
};

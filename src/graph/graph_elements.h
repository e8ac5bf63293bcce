// The display elements that builders, axes, the legend and the title
// create: each keeps the geometry it was given and builds its shapes when
// the display list runs. Element attribute sets and point buffers are
// owned by the element.
#pragma once

#include <cstdint>

#include "graph/graph_display_list.h"
#include "graph/graph_shapes.h"

class GraphValue;

// Element class codes.
enum : int {
    graphElementSymbol = 1,
    graphElementBar = 2,
    graphElementPieSlice = 3,
    graphElementLine = 4,
    graphElementArea = 5,
    graphElementLegendSymbol = 6,
    graphElementText = 7,
    graphElementPolyline = 19,
};

// What every data element is created with besides its geometry.
struct GraphElementCodes {
    int objectType = 0;
    int subType = 0;
    HeapObject* series = nullptr;
    int32_t point = -1;
    bool hidden = false;
    int32_t layer = graphNoLayer;
};

// Shared by the elements that keep a private attribute set.
class GraphSetElement : public GraphDataElement {
public:
    GraphSetElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes,
                    GraphAttributeSet* set);
    ~GraphSetElement() override;
    GraphAttributeSet* set() const { return set_; }

private:
    GraphAttributeSet* set_;
};

// A symbol centred on a point (line, scatter and overlay points, legend
// entries).
class GraphSymbolElement : public GraphSetElement {
public:
    GraphSymbolElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes,
                       int32_t x, int32_t y, int32_t width, int32_t height, GraphSymbolObject* symbol,
                       GraphAttributeSet* set = nullptr, int fillKind = graphFillColor);
    int Build(bool redraw) override;
    int ClassCode() const override { return graphElementSymbol; }

private:
    int32_t x_, y_, width_, height_;
    GraphSymbolObject* symbol_;
    int fillKind_;
};

// A bar or column: the front rectangle and, with 3D objects, the top and
// the side faces offset obliquely.
class GraphBarElement : public GraphSetElement {
public:
    GraphBarElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes,
                    int32_t x, int32_t y, int32_t width, int32_t height, int32_t depth, bool solid,
                    GraphAttributeSet* set = nullptr, int fillKind = graphFillColor);
    int Build(bool redraw) override;
    int ClassCode() const override { return graphElementBar; }
    // The oblique offset of a solid bar of the depth.
    static int32_t ObliqueOffset(int32_t depth);

private:
    int32_t x_, y_, width_, height_, depth_;
    bool solid_;
    int fillKind_;
};

// A straight line (drop, leader, axis and tick lines).
class GraphLineElement : public GraphSetElement {
public:
    GraphLineElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes,
                     int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t style, int fillKind = graphFillColor,
                     GraphAttributeSet* set = nullptr);
    int Build(bool redraw) override;
    int ClassCode() const override { return graphElementLine; }

private:
    int16_t x1_, y1_, x2_, y2_;
    uint32_t style_;
    int fillKind_;
};

// A polygon (areas) or a polyline (line series) through a copied buffer.
class GraphPointsElement : public GraphSetElement {
public:
    GraphPointsElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes,
                       const POINT* points, int count, bool line, uint32_t style, int fillKind = graphFillColor,
                       GraphAttributeSet* set = nullptr);
    ~GraphPointsElement() override;
    int Build(bool redraw) override;
    int ClassCode() const override { return line_ ? graphElementPolyline : graphElementArea; }

private:
    GraphPointArray points_;
    bool line_;
    uint32_t style_;
    int fillKind_;
};

// A rectangle filled in a colour (legend frames and colour boxes).
class GraphLegendSymbolElement : public GraphSetElement {
public:
    GraphLegendSymbolElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes,
                             int32_t x, int32_t y, int32_t width, int32_t height, GraphAttributeSet* set = nullptr,
                             int fillKind = graphFillColor);
    int Build(bool redraw) override;
    int ClassCode() const override { return graphElementLegendSymbol; }

private:
    int32_t x_, y_, width_, height_;
    int fillKind_;
};

// A pie slice from its start angle to its end angle (radians, clockwise on
// the screen from 3 o'clock), one polygon point per five pixels of arc.
class GraphPieSliceElement : public GraphSetElement {
public:
    GraphPieSliceElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes,
                         int32_t centreX, int32_t centreY, int32_t radius, double endAngle, double startAngle,
                         GraphAttributeSet* set);
    int Build(bool redraw) override;
    int ClassCode() const override { return graphElementPieSlice; }

private:
    int32_t x_, y_, radius_;
    double end_, start_;
};

// A text: a display value at an anchor with alignment codes (88: the
// text's own) and a box; the element owns the value.
class GraphTextElement : public GraphDataElement {
public:
    GraphTextElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes,
                     GraphValue* value, int32_t x, int32_t y, int horizontal, int vertical, int32_t boxX,
                     int32_t boxY, int32_t boxWidth, int32_t boxHeight);
    ~GraphTextElement() override;
    int Build(bool redraw) override;
    int DrawDirect() override;
    int ClassCode() const override { return graphElementText; }
    // A copy of the polygon clips the text (0 or fewer points: none): 0, or
    // -1 when the copy cannot be made.
    int SetClipPolygon(const POINT* points, int count);
    GraphValue* value() const { return value_; }

private:
    GraphValue* value_;
    int32_t x_, y_;
    int horizontal_, vertical_;
    int32_t boxX_, boxY_, boxWidth_, boxHeight_;
    GraphPointArray clip_;
};

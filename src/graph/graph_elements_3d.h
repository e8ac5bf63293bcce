// The display elements of 3D charts over shared vertices: boxes (3D bars
// and columns), the walls of the axes (framed or shaded), 3D lines, the
// ribbons of 3D line charts, the slices of 3D pies and their leader lines,
// the solid areas of 3D area charts and texts placed in the 3D view. Each
// builds depth-sorted faces whose turned away sides the display list
// leaves out.
#pragma once

#include <cstdint>

#include "graph/graph_elements.h"

enum : int {
    graphElementBox = 9,
    graphElementWall = 10,
    graphElementPieSlice3D = 11,
    graphElementLine3D = 12,
    graphElementShadedWall = 14,
    graphElementPieLeader3D = 15,
    graphElementText3D = 16,
    graphElementRibbon = 17,
    graphElementArea3D = 18,
};

// A box from (x, y, z) (y its lower edge) to (x + width, y - height,
// z + depth): six faces in a group, each with its fill kind and layer.
class GraphBoxElement : public GraphSetElement {
public:
    GraphBoxElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes, int32_t x,
                    int32_t y, int32_t z, int32_t width, int32_t height, int32_t depth, GraphAttributeSet* set = nullptr);
    int Build(bool redraw) override;
    int ClassCode() const override { return graphElementBox; }
    int32_t x() const { return x_; }
    int32_t z() const { return z_; }
    int32_t depth() const { return depth_; }

private:
    int32_t x_, y_, z_, width_, height_, depth_;
};

// A wall through four corners: its outline (pen style) or, shaded, a
// filled polygon.
class GraphWallElement : public GraphSetElement {
public:
    GraphWallElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes,
                     const GraphPoint3 corners[4], bool shaded, uint32_t style, int fillKind = graphFillColor,
                     GraphAttributeSet* set = nullptr);
    int Build(bool redraw) override;
    int ClassCode() const override { return shaded_ ? graphElementShadedWall : graphElementWall; }

private:
    GraphPoint3 corners_[4];
    bool shaded_;
    uint32_t style_;
    int fillKind_;
};

// A straight line between two points of the model.
class GraphLine3DElement : public GraphSetElement {
public:
    GraphLine3DElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes,
                       GraphPoint3 a, GraphPoint3 b, uint32_t style, int fillKind = graphFillColor,
                       GraphAttributeSet* set = nullptr);
    int Build(bool redraw) override;
    int ClassCode() const override { return graphElementLine3D; }

private:
    GraphPoint3 a_, b_;
    uint32_t style_;
    int fillKind_;
};

// A ribbon of a 3D line: from (x1, y1) to (x2, y2), z to z + depth, in the
// shade where it descends to the right on the screen.
class GraphRibbonElement : public GraphSetElement {
public:
    GraphRibbonElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes,
                       int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t z, int32_t depth,
                       GraphAttributeSet* set = nullptr);
    int Build(bool redraw) override;
    int ClassCode() const override { return graphElementRibbon; }
    int32_t x1() const { return x1_; }
    int32_t x2() const { return x2_; }

private:
    int32_t x1_, y1_, x2_, y2_, z_, depth_;
};

// A slice of a 3D pie: its top face at z (nearest the viewer), the two
// radial sides and the curved side down to z + thickness, the curved side
// in triangles outlined in the shade colour. Angles as for flat slices.
class GraphPieSlice3DElement : public GraphSetElement {
public:
    GraphPieSlice3DElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes,
                           int32_t centreX, int32_t centreY, int32_t z, int32_t thickness, int32_t radius,
                           double startAngle, double endAngle, GraphAttributeSet* set);
    ~GraphPieSlice3DElement() override;
    int Build(bool redraw) override;
    int ClassCode() const override { return graphElementPieSlice3D; }
    int32_t radius() const { return radius_; }
    int32_t z() const { return z_; }

private:
    int32_t x_, y_, z_, thickness_, radius_;
    double start_, end_;
    // The set of the curved side (its outlines in the shade colour).
    GraphAttributeSet* shaded_ = nullptr;
};

// A leader line of a 3D pie label: from a flat point of the surface to a
// point of the model.
class GraphPieLeader3DElement : public GraphSetElement {
public:
    GraphPieLeader3DElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes,
                            POINT start, GraphPoint3 end, uint32_t style, int fillKind = graphFillColor,
                            GraphAttributeSet* set = nullptr);
    int Build(bool redraw) override;
    int ClassCode() const override { return graphElementPieLeader3D; }

private:
    POINT start_;
    GraphPoint3 end_;
    uint32_t style_;
    int fillKind_;
};

// A text placed in the 3D view: a display value at a projected anchor plus
// offsets, with alignment codes, a box and an optional clip polygon (both
// moved with the anchor); the element owns the value.
class GraphText3DElement : public GraphDataElement {
public:
    GraphText3DElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes,
                       GraphValue* value, GraphPoint3 anchor, int32_t dx, int32_t dy, int horizontal, int vertical,
                       int32_t boxX, int32_t boxY, int32_t boxWidth, int32_t boxHeight);
    ~GraphText3DElement() override;
    int Build(bool redraw) override;
    int DrawDirect() override;
    int ClassCode() const override { return graphElementText3D; }
    // A copy of the polygon clips the text (0 or fewer points: none): 0, or
    // -1 when the copy cannot be made.
    int SetClipPolygon(const POINT* points, int count);
    GraphValue* value() const { return value_; }

private:
    GraphValue* value_;
    GraphPoint3 anchor_;
    int32_t dx_, dy_;
    int horizontal_, vertical_;
    int32_t boxX_, boxY_, boxWidth_, boxHeight_;
    GraphPointArray clip_;
};

// The solid of a 3D area: the closed outline at z as its front face and a
// side face per segment back to z + depth (rising sides in the colour,
// falling ones in the shade, leftward ones along the base in the back
// colour).
class GraphArea3DElement : public GraphSetElement {
public:
    // The points are copied; the outline is closed when it is not.
    GraphArea3DElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes,
                       const POINT* points, int count, int32_t z, int32_t depth, GraphAttributeSet* set = nullptr);
    ~GraphArea3DElement() override;
    int Build(bool redraw) override;
    int ClassCode() const override { return graphElementArea3D; }

private:
    GraphPointArray points_;
    int32_t z_, depth_;
};

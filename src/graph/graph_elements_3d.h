// The display elements of 3D charts over shared vertices: boxes (3D bars
// and columns), the walls of the axes (framed or shaded), 3D lines and the
// ribbons of 3D line charts. Each builds depth-sorted faces whose turned
// away sides the display list leaves out.
#pragma once

#include <cstdint>

#include "graph/graph_elements.h"

enum : int {
    graphElementBox = 9,
    graphElementWall = 10,
    graphElementLine3D = 12,
    graphElementShadedWall = 14,
    graphElementRibbon = 17,
};

// A box from (x, y, z) (y its lower edge) to (x + width, y - height,
// z + depth): six faces in a group, each with its fill kind and layer.
class GraphBoxElement : public GraphSetElement {
public:
    GraphBoxElement(GraphDisplayList* list, GraphAttributeHolder* holder, const GraphElementCodes& codes, int32_t x,
                    int32_t y, int32_t z, int32_t width, int32_t height, int32_t depth, GraphAttributeSet* set = nullptr);
    int Build(bool redraw) override;
    int ClassCode() const override { return graphElementBox; }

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

private:
    int32_t x1_, y1_, x2_, y2_, z_, depth_;
};

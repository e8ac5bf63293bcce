/*
 * Turns the stored geometry of flat chart elements into shapes: rectangles, oblique bar faces,
 * lines, point runs, pie slices and texts. Build can be called again: it first deletes the old
 * shapes, then makes new ones from the element's fields, adds them with AddShape and, when asked,
 * calls Redraw. The attribute set, the copied points and a text's value are freed in the element's
 * destructor. Coordinates grow downward, so a smaller y is higher up.
 */
#include "graph/graph_elements.h"

#include <cmath>
#include <vector>

#include "graph/graph_model.h"
#include "graph/graph_value.h"

GraphSetElement::GraphSetElement(GraphDisplayList* list, GraphAttributeHolder* holder,
                                 const GraphElementCodes& codes, GraphAttributeSet* set)
    : GraphDataElement(list, holder, codes.objectType, codes.subType, codes.series, codes.point, codes.hidden,
                       codes.layer),
      set_(set) {}

GraphSetElement::~GraphSetElement() {
    // Deleting the shapes first: they refer to the set.
    GraphElement::DeleteShapes();
    // The set belongs to this element alone from construction on, so a caller must not give one
    // set to two elements: each would delete it here.
    HeapDelete(set_);
}

// ---- symbols ----

GraphSymbolElement::GraphSymbolElement(GraphDisplayList* list, GraphAttributeHolder* holder,
                                       const GraphElementCodes& codes, int32_t x, int32_t y, int32_t width,
                                       int32_t height, GraphSymbolObject* symbol, GraphAttributeSet* set,
                                       int fillKind)
    : GraphSetElement(list, holder, codes, set), x_(x), y_(y), width_(width), height_(height), symbol_(symbol),
      fillKind_(fillKind) {}

int GraphSymbolElement::Build(bool redraw) {
    DeleteShapes();
    AddShape(HeapNewLike<GraphSymbolShape>(this, this, fillKind_, set(), x_, y_, width_, height_, symbol_));
    if (redraw) Redraw();
    return 0;
}

// ---- bars ----

GraphBarElement::GraphBarElement(GraphDisplayList* list, GraphAttributeHolder* holder,
                                 const GraphElementCodes& codes, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t depth, bool solid, GraphAttributeSet* set, int fillKind)
    : GraphSetElement(list, holder, codes, set), x_(x), y_(y), width_(width), height_(height),
      depth_(depth > 0 ? depth : width), solid_(solid), fillKind_(fillKind) {}

int32_t GraphBarElement::ObliqueOffset(int32_t depth) {
    // The depth is projected on a 45 degree diagonal and then halved. The cast drops the fraction
    // before the integer division: depth 100 gives 70.7, then 70, then 35.
    return int32_t(std::sqrt(double(depth) * depth * 0.5)) / 2;
}

int GraphBarElement::Build(bool redraw) {
    DeleteShapes();
    const int32_t x = x_, y = y_, w = width_, h = height_;
    const POINT front[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
    AddShape(HeapNewLike<GraphPolygon>(this, this, fillKind_, set(), front, 5));
    if (solid_) {
        // The constructor puts the width in depth_ when it gets a depth of zero or less, so a bar
        // 40 wide without a depth is offset by 14: 28.28 is cut to 28, then halved.
        const int32_t o = ObliqueOffset(depth_);
        const POINT top[5] = {{x, y}, {x + o, y - o}, {x + w + o, y - o}, {x + w, y}, {x, y}};
        const POINT side[5] = {{x + w, y}, {x + w + o, y - o}, {x + w + o, y + h - o}, {x + w, y + h}, {x + w, y}};
        GraphPolygon* topShape = HeapNewLike<GraphPolygon>(this, this, fillKind_, set(), top, 5);
        GraphPolygon* sideShape = HeapNewLike<GraphPolygon>(this, this, graphFillShade, set(), side, 5);
        const bool bar = list() != nullptr && list()->graph() != nullptr &&
                         list()->graph()->baseType == graphBaseBar;
        // Which of the two faces gets the higher layer depends on the base type. With layer 10,
        // graphBaseBar puts the top at 11 and the side at 12; other types, or an element without a
        // graph, swap the two. graphNoLayer is a marker and not a number to add to, hence the
        // test.
        if (layer() != graphNoLayer) {
            if (topShape != nullptr) topShape->SetLayer(layer() + (bar ? 1 : 2));
            if (sideShape != nullptr) sideShape->SetLayer(layer() + (bar ? 2 : 1));
        }
        AddShape(topShape);
        AddShape(sideShape);
    }
    if (redraw) Redraw();
    return 0;
}

// ---- lines and point buffers ----

GraphLineElement::GraphLineElement(GraphDisplayList* list, GraphAttributeHolder* holder,
                                   const GraphElementCodes& codes, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                   uint32_t style, int fillKind, GraphAttributeSet* set)
    : GraphSetElement(list, holder, codes, set), x1_(int16_t(x1)), y1_(int16_t(y1)), x2_(int16_t(x2)),
      y2_(int16_t(y2)), style_(style), fillKind_(fillKind) {}

int GraphLineElement::Build(bool redraw) {
    DeleteShapes();
    // The constructor narrowed the ends to 16 bits, so callers have to keep them within -32768 to
    // 32767 for the line to land where they asked.
    const POINT points[2] = {{x1_, y1_}, {x2_, y2_}};
    AddShape(HeapNewLike<GraphPolyline>(this, this, fillKind_, set(), points, 2, style_));
    if (redraw) Redraw();
    return 0;
}

GraphPointsElement::GraphPointsElement(GraphDisplayList* list, GraphAttributeHolder* holder,
                                       const GraphElementCodes& codes, const POINT* points, int count, bool line,
                                       uint32_t style, int fillKind, GraphAttributeSet* set)
    : GraphSetElement(list, holder, codes, set), line_(line), style_(style), fillKind_(fillKind) {
    points_.Assign(this, points, count);
}

GraphPointsElement::~GraphPointsElement() {
    points_.Free(this);
}

int GraphPointsElement::Build(bool redraw) {
    DeleteShapes();
    if (line_) {
        AddShape(HeapNewLike<GraphPolyline>(this, this, fillKind_, set(), points_.data(), points_.count(), style_));
    } else {
        AddShape(HeapNewLike<GraphPolygon>(this, this, fillKind_, set(), points_.data(), points_.count()));
    }
    if (redraw) Redraw();
    return 0;
}

GraphLegendSymbolElement::GraphLegendSymbolElement(GraphDisplayList* list, GraphAttributeHolder* holder,
                                                   const GraphElementCodes& codes, int32_t x, int32_t y,
                                                   int32_t width, int32_t height, GraphAttributeSet* set,
                                                   int fillKind)
    : GraphSetElement(list, holder, codes, set), x_(x), y_(y), width_(width), height_(height), fillKind_(fillKind) {}

int GraphLegendSymbolElement::Build(bool redraw) {
    DeleteShapes();
    const POINT box[5] = {{x_, y_}, {x_ + width_, y_}, {x_ + width_, y_ + height_}, {x_, y_ + height_}, {x_, y_}};
    AddShape(HeapNewLike<GraphPolygon>(this, this, fillKind_, set(), box, 5));
    if (redraw) Redraw();
    return 0;
}

// ---- pie slices ----

GraphPieSliceElement::GraphPieSliceElement(GraphDisplayList* list, GraphAttributeHolder* holder,
                                           const GraphElementCodes& codes, int32_t centreX, int32_t centreY,
                                           int32_t radius, double endAngle, double startAngle,
                                           GraphAttributeSet* set)
    : GraphSetElement(list, holder, codes, set), x_(centreX), y_(centreY), radius_(radius), end_(endAngle),
      start_(startAngle) {}

int GraphPieSliceElement::Build(bool redraw) {
    DeleteShapes();
    // The count is rounded to the nearest whole segment: a quarter circle of radius 100 has 157
    // pixels of arc, 31.4 after scaling, so n is 31.
    const int n = int(std::fabs(end_ - start_) * radius_ * 0.2 + 0.5);
    // An arc shorter than 2.5 pixels yields no segment, and the step below needs n above zero. The
    // old shapes are already gone by then, so the element stays empty and the caller gets -1.
    if (n < 1) return -1;
    const double step = (end_ - start_) / n;
    auto at = [this](double a) {
        // Subtracting both terms puts angle 0 to the left of the centre and a quarter turn above
        // it. The cast truncates toward zero: with radius 100, angle 0 gives 99.5, hence x_ - 99.
        return POINT{x_ - int32_t(radius_ * std::cos(a) - 0.5), y_ - int32_t(radius_ * std::sin(a) - 0.5)};
    };
    // n segments: n + 1 points along the arc, the centre, the first again.
    std::vector<POINT> points(size_t(n) + 3);
    points[0] = at(start_);
    for (int i = 1; i < n; ++i) points[size_t(i)] = at(start_ + i * step);
    // The last arc point is taken from end_ itself and not from added steps, so a slice of the
    // same circle that starts at this angle gets exactly the same pixel.
    points[size_t(n)] = at(end_);
    points[size_t(n) + 1] = POINT{x_, y_};
    points[size_t(n) + 2] = points[0];
    AddShape(HeapNewLike<GraphPolygon>(this, this, graphFillColor, set(), points.data(), n + 3));
    if (redraw) Redraw();
    return 0;
}

// ---- texts ----

GraphTextElement::GraphTextElement(GraphDisplayList* list, GraphAttributeHolder* holder,
                                   const GraphElementCodes& codes, GraphValue* value, int32_t x, int32_t y,
                                   int horizontal, int vertical, int32_t boxX, int32_t boxY, int32_t boxWidth,
                                   int32_t boxHeight)
    : GraphDataElement(list, holder, codes.objectType, codes.subType, codes.series, codes.point, codes.hidden,
                       codes.layer),
      value_(value), x_(x), y_(y), horizontal_(horizontal), vertical_(vertical), boxX_(boxX), boxY_(boxY),
      boxWidth_(boxWidth), boxHeight_(boxHeight) {}

GraphTextElement::~GraphTextElement() {
    // The shape was given value_ and the clip buffer's address, so it has to go before either is
    // freed.
    DeleteShapes();
    clip_.Free(this);
    HeapDelete(value_);
}

int GraphTextElement::SetClipPolygon(const POINT* points, int count) {
    if (count <= 0) {
        clip_.Free(this);
    } else if (!clip_.Assign(this, points, count)) {
        return -1;
    }
    // Build adds just one kind of shape here, which is what makes the cast valid. A text that is
    // not built yet has no shape; Build then applies the stored polygon.
    if (auto* shape = static_cast<GraphTextShape*>(firstShape())) shape->SetClipPolygon(clip_.data(), clip_.count());
    return 0;
}

int GraphTextElement::Build(bool redraw) {
    DeleteShapes();
    auto* shape = HeapNewLike<GraphTextShape>(this, this, nullptr, value_, x_, y_, boxX_, boxY_, boxWidth_,
                                              boxHeight_, horizontal_, vertical_);
    // A rebuild makes a new shape that knows nothing of the clip, so it is passed on again from
    // the element's copy.
    if (shape != nullptr && clip_.count() > 0) shape->SetClipPolygon(clip_.data(), clip_.count());
    AddShape(shape);
    if (redraw) Redraw();
    return 0;
}

int GraphTextElement::DrawDirect() {
    GraphShape* shape = firstShape();
    // Without a shape, a list or a drawing there is nothing to draw, and the result is 0 rather
    // than an error.
    if (shape == nullptr || list() == nullptr || list()->drawing() == nullptr) return 0;
    return shape->DrawDirect(list()->reference(), list()->drawing());
}

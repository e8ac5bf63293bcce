// Axis drawing: the axis lines, tick marks, grid lines, the origin line and
// the tick labels of the horizontal and vertical axes, added to the display
// list as elements held by the chart (hit testing reports the axis); in 3D
// charts also the walls, the series grid and the series axis, with the
// axes moved to the sides of the plot box that the view shows.
#include "graph/graph_axis_draw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graph/graph_axis.h"
#include "graph/graph_axis_fit.h"
#include "graph/graph_color.h"
#include "graph/graph_elements.h"
#include "graph/graph_elements_3d.h"
#include "graph/graph_layout.h"
#include "graph/graph_model.h"
#include "graph/graph_regions.h"
#include "graph/graph_series.h"
#include "graph/graph_text.h"
#include "graph/graph_value.h"

namespace {

class AxisDrawer {
public:
    // placed: the boxes of the labels placed so far, this axis's and the
    // other's (null: this axis's own).
    AxisDrawer(GraphModel* graph, GraphAxis* axis, bool vertical, std::vector<RECT>* placed = nullptr)
        : graph_(graph), axis_(axis), vertical_(vertical), list_(graph->displayList),
          placed_(placed != nullptr ? placed : &own_) {
        const GraphLayout* L = graph->layout;
        left_ = L->left[graphRectPlot];
        right_ = left_ + L->width[graphRectPlot];
        top_ = L->top[graphRectPlot];
        bottom_ = top_ + L->height[graphRectPlot];
        solid_ = GraphSolidDepth(graph);
        k_ = axis->majorTicLength * 3 / 2;
        three_ = graph->is3D != 0;
        depth_ = int(double(right_ - left_) * graph->depth + 0.5);
        if (three_) scale_ = graph->displayList->view()->scale();
        // In 3D the axes go to the sides of the plot box the view shows.
        const bool fromLeft = GraphViewFromLeft(graph) != 0, fromAbove = GraphViewFromAbove(graph) != 0;
        axisRight_ = three_ && !fromLeft && graph->rotation > 0;
        axisTop_ = three_ && !fromAbove && graph->elevation < 0;
        if (vertical_) {
            a_ = axisRight_ ? right_ : left_;
            o_ = axisRight_ ? left_ : right_;
            side_ = axisRight_ ? 1 : -1;
            strip_ = L->width[graphRectVerticalValues];
        } else {
            a_ = axisTop_ ? top_ : bottom_;
            o_ = axisTop_ ? bottom_ : top_;
            side_ = axisTop_ ? -1 : 1;
            strip_ = L->height[graphRectHorizontalValues];
        }
        // The series axis shows what the axis says; the others what the
        // layout found fits (graph_axis_fit.h).
        if (axis->kind == graphAxisIdSeries) every_ = axis->displayEveryNLabels > 1 ? axis->displayEveryNLabels : 1;
        else every_ = std::max<int>(axis->fitEvery, 1);
    }

    void Draw();
    // The walls of 3D charts.
    void SideWall();
    void FloorWall();
    void BackWall();
    void SeriesGrid();
    // The series axis of 3D charts: its ticks and labels along the depth.
    void SeriesAxis();

private:
    GraphElementCodes Codes(int32_t layer) const {
        GraphElementCodes c;
        c.objectType = c.subType = axis_->ObjectType();
        c.layer = layer;
        return c;
    }
    // A line of the axis; in 3D charts a line of the model from depth z1
    // to z2 (unlayered), else a flat one at the layer.
    void Line(int x1, int y1, int x2, int y2, uint32_t style, int32_t layer, const GraphAxis* as = nullptr,
              int z1 = 0, int z2 = 0) {
        if (StyleOf(style) == int(graphLineNone)) return;
        GraphElementCodes c = Codes(three_ ? graphNoLayer : layer);
        if (as != nullptr) c.objectType = c.subType = as->ObjectType();
        if (three_) {
            HeapNewLike<GraphLine3DElement>(graph_, list_, graph_, c, GraphPoint3{x1, y1, z1}, GraphPoint3{x2, y2, z2},
                                            style);
        } else {
            HeapNewLike<GraphLineElement>(graph_, list_, graph_, c, x1, y1, x2, y2, style);
        }
    }
    void Line3(int x1, int y1, int z1, int x2, int y2, int z2, uint32_t style) {
        Line(x1, y1, x2, y2, style, 99999, nullptr, z1, z2);
    }
    // A line across the axis from..to at a position along it.
    void Across(int position, int from, int to, uint32_t style, int32_t layer) {
        if (vertical_) Line(from, position, to, position, style, layer);
        else Line(position, from, position, to, style, layer);
    }
    // A wall of the axis through four corners, shaded first when the axis
    // shades its back edge; nothing when the axis or its frame is hidden.
    void Wall(const GraphPoint3 (&corners)[4]) {
        if (axis_->primaryLine == 5 || axis_->frame == 5) return;
        GraphElementCodes c;
        c.objectType = c.subType = 51;
        c.layer = graphNoLayer;
        if (axis_->shadeBackEdge == 1) {
            HeapNewLike<GraphWallElement>(graph_, list_, axis_, c, corners, true, 0u, graphFillShade);
        }
        HeapNewLike<GraphWallElement>(graph_, list_, axis_, c, corners, false, uint32_t(axis_->frame));
    }
    void AxisLines();
    void TickSpan(int code, int length, int* from, int* to) const;
    void Ticks(int q, double pitch, bool scale);
    // The ticks at q, and across the other axis's origin line.
    void TicksWithOrigin(int q, double pitch, bool scale, const GraphAxis* other);
    void Grid(int q, double pitch, bool scale);
    void OriginLine();
    void Labels();
    void CategoryLoop();
    void ScaleLoop();
    // Adds the label element of the cursor at q, or deletes the cursor.
    void Label(GraphValue* cursor, int32_t index, int q, bool show, double pitch);
    // A label's text element (in the 3D view for 3D charts).
    void AddText(const GraphElementCodes& codes, GraphValue* value, GraphPoint3 at, int boxX, int boxY, int boxW,
                 int boxH);
    void Rotation();
    // Whether a label drawn at (x, y) (at the depth z of a 3D chart, where
    // the view puts it) shows whole: inside the chart, across the axis
    // within its strip (from - 2 .. to + 2) in a flat chart, and clear of
    // every label placed before (which it then joins).
    bool Place(GraphValue* value, int x, int y, int z, int from, int to);

    GraphModel* graph_;
    GraphAxis* axis_;
    bool vertical_;
    GraphDisplayList* list_;
    int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    int solid_ = 0;
    int k_ = 0;
    int a_ = 0, o_ = 0, side_ = 1, strip_ = 0;
    int every_ = 1;
    bool three_ = false;
    int depth_ = 0;
    double scale_ = 1.0;
    bool axisRight_ = false, axisTop_ = false;
    // Label placement from the rotation.
    int align_ = 1, valign_ = 0, h_ = 0, v_ = 0;
    int angle_ = 0;
    int maxWidth_ = 0, maxHeight_ = 0;
    // The labels shown so far (the boxes they take) and how many were
    // offered (staggered labels alternate their line by it).
    std::vector<RECT> own_;
    std::vector<RECT>* placed_;
    int offered_ = 0;
    // How far below its projected anchor a 3D chart's label is drawn (a
    // staggered label's second line).
    int screenY_ = 0;
};

bool AxisDrawer::Place(GraphValue* value, int x, int y, int z, int from, int to) {
    HDC dc = list_->reference() != nullptr ? list_->reference() : list_->drawing();
    if (value == nullptr || dc == nullptr) return false;
    // A 3D chart's label stands where the view puts its anchor.
    GraphPoint3 at{x, y, z};
    if (three_) list_->Project(&at);
    at.y += screenY_;
    int left = 0, top = 0, width = 0, height = 0;
    if (value->TextPlacement(dc, at.x, at.y, align_, valign_, &left, &top, &width, &height) != 0) return false;
    if (width <= 0 || height <= 0) return false;
    const RECT box{left, top, left + width, top + height};
    if (box.left < 0 || box.top < 0 || box.right > graph_->width || box.bottom > graph_->height) return false;
    const int low = vertical_ ? box.left : box.top, high = vertical_ ? box.right : box.bottom;
    if (!three_ && (low < from - 2 || high > to + 2)) return false;
    // Two labels keep a pixel between them along the axis (staggered lines
    // may touch across it).
    const int xGap = vertical_ ? 0 : 1, yGap = vertical_ ? 1 : 0;
    for (const RECT& other : *placed_) {
        if (box.left < other.right + xGap && other.left < box.right + xGap &&
            box.top < other.bottom + yGap && other.top < box.bottom + yGap) {
            return false;
        }
    }
    placed_->push_back(box);
    return true;
}

void AxisDrawer::AxisLines() {
    const int s = solid_;
    const uint32_t primary = uint32_t(axis_->primaryLine);
    const uint32_t secondary = uint32_t(axis_->secondaryLine);
    if (vertical_) {
        if (s > 0) {
            Line(a_ + s, bottom_ - s, a_ + s, top_ - s, primary, 99999);
            Line(a_, top_, a_ + s, top_ - s, primary, 99999);
        }
        Line(a_, bottom_, a_, top_, primary, 99999);
        if (axis_->secondaryLine != 5) {
            Line(o_ + s, bottom_ - s, o_ + s, top_ - s, secondary, 99999, nullptr, s > 0 ? depth_ : 0,
                 s > 0 ? depth_ : 0);
        }
    } else {
        if (s > 0) {
            Line(left_ + s, a_ - s, right_ + s, a_ - s, primary, 99999);
            Line(left_, a_, left_ + s, a_ - s, primary, 99999);
            Line(right_, a_, right_ + s, a_ - s, primary, 99999);
        }
        Line(left_, a_, right_, a_, primary, 99999);
        if (axis_->secondaryLine != 5) {
            Line(left_ + s, o_ - s, right_ + s, o_ - s, secondary, 99999, nullptr, s > 0 ? depth_ : 0,
                 s > 0 ? depth_ : 0);
        }
    }
}

void AxisDrawer::TickSpan(int code, int length, int* from, int* to) const {
    const int p = a_;
    switch (code) {
    case 1:
        *from = side_ < 0 ? p : p - length;
        *to = side_ < 0 ? p + length : p;
        break;
    case 2:
        *from = side_ < 0 ? p - length : p;
        *to = side_ < 0 ? p : p + length;
        break;
    case 3:
        *from = p - length;
        *to = p + length;
        break;
    default:
        *from = *to = p;
        break;
    }
}

void AxisDrawer::Ticks(int q, double pitch, bool scale) {
    int from = 0, to = 0;
    TickSpan(axis_->majorTic, axis_->majorTicLength, &from, &to);
    Across(q, from, to + 1, 0, -1);
    const bool bar = graph_->baseType == graphBaseBar;
    const bool minorAxis = scale && (vertical_ ? !bar : (bar || graph_->baseType == graphBaseScatter));
    const int m = axis_->minorDivisions;
    if (!minorAxis || axis_->minorTic == 0 || m <= 0) return;
    TickSpan(axis_->minorTic, axis_->minorTicLength, &from, &to);
    const double g = pitch / m;
    for (int i = 1; i < m; ++i) {
        const int position = vertical_ ? int(std::lround(q - i * g)) : int(std::lround(q + i * g));
        if (vertical_ ? position < top_ : position > right_) break;
        Across(position, from, to + 1, 0, -1);
    }
}

void AxisDrawer::TicksWithOrigin(int q, double pitch, bool scale, const GraphAxis* other) {
    Ticks(q, pitch, scale);
    // Again across the other axis's origin line, where it has one inside.
    const int zero = vertical_ ? other->ZeroPosition(left_, right_) : other->ZeroPosition(bottom_, top_);
    if (other->originLine == 5 || zero <= 0 || zero == o_) return;
    const int saved = a_;
    a_ = zero;
    Ticks(q, pitch, scale);
    a_ = saved;
}

void AxisDrawer::Grid(int q, double pitch, bool scale) {
    const int s = solid_;
    const int D = depth_;
    // In 3D the grid runs across the back wall (when the series axis frames
    // it) and along the depth on the axis's own wall (when it is framed).
    const bool back = !three_ || graph_->seriesAxis->frame != 5;
    const bool wall = three_ && axis_->frame != 5;
    auto gridAt = [&](int p, uint32_t style) {
        if (vertical_) {
            if (back) Line(a_ + s, p - s, o_ + s, p - s, style, 99999, nullptr, D, D);
            if (back && s > 0) Line(a_, p, a_ + s, p - s, style, 99999, nullptr, D, D);
            if (wall) Line3(a_, p, 0, a_, p, D, style);
        } else {
            if (back) Line(p + s, a_ - s, p + s, o_ - s, style, 99999, nullptr, D, D);
            if (back && s > 0) Line(p, a_, p + s, a_ - s, style, 99999, nullptr, D, D);
            if (wall) Line3(p, a_, 0, p, a_, D, style);
        }
    };
    if (axis_->majorGridLine != 5 && (vertical_ ? q < bottom_ : q > left_)) {
        gridAt(q, uint32_t(axis_->majorGridLine));
    }
    const bool bar = graph_->baseType == graphBaseBar;
    const bool minorAxis = scale && (vertical_ ? !bar : (bar || graph_->baseType == graphBaseScatter));
    const int m = axis_->minorDivisions;
    if (!minorAxis || axis_->minorGridLine == 5 || m <= 0) return;
    const uint32_t style = uint32_t(axis_->minorGridLine);
    const double g = pitch / m;
    for (int i = 1; i < m; ++i) {
        const int p = vertical_ ? int(std::lround(q - i * g)) : int(std::lround(q + i * g));
        if (vertical_ ? p < top_ : p > right_) break;
        gridAt(p, style);
    }
}

void AxisDrawer::OriginLine() {
    if (axis_->dataType != graphKindNumber || !(axis_->minimumValue < 0 && axis_->maximumValue > 0) ||
        axis_->originLine == 5 || axis_->ToScale(axis_->minimumValue) == 0 ||
        axis_->ToScale(axis_->maximumValue) == 0) {
        return;
    }
    const GraphAxis* other = axis_ == graph_->valueAxis ? graph_->categoryAxis : graph_->valueAxis;
    const uint32_t style = uint32_t(axis_->originLine);
    if (vertical_) {
        int y0 = axis_->ZeroPosition(bottom_, top_);
        if (y0 == -1) y0 = axis_->maximumValue < 0 ? top_ : bottom_;
        Line(a_, y0, o_, y0, style, -1, other);
    } else {
        int x0 = axis_->ZeroPosition(left_, right_);
        if (x0 == -1) x0 = axis_->maximumValue < 0 ? right_ : left_;
        Line(x0, a_, x0, o_, style, -1, other, depth_, depth_);
    }
}

// Alignment and offsets of the labels from the escapement of the tick text.
void AxisDrawer::Rotation() {
    GraphText* text = axis_->LabelText();
    angle_ = text != nullptr ? (text->font().lfEscapement % 3600 + 3600) % 3600 : 0;
    if (text != nullptr && !vertical_) text->NormalizeEscapement();
    if (vertical_) {
        int A = axisRight_ ? 0 : 2;
        int V = 0;
        v_ = 0;
        if (angle_ == 900) {
            V = A == 2 ? 1 : 0;
            A = 1;
        } else if (angle_ == 2700) {
            V = A == 0 ? 1 : 0;
            A = 1;
        } else if (angle_ == 0) {
            V = 0;
            v_ = maxHeight_ / 2;
        } else if (angle_ <= 1800) {
            V = A == 2 ? 1 : 0;
            if (angle_ > 450) V = 2;
        } else {
            V = A != 2 ? 1 : 0;
            if (angle_ < 3150) V = 2;
        }
        align_ = A;
        valign_ = V;
        return;
    }
    const int base = axisTop_ ? 0 : 2;
    int A = 1;
    int V = axisTop_ ? 1 : 0;
    h_ = 0;
    if (angle_ == 900) {
        A = base;
        h_ = maxWidth_ / 2;
    } else if (angle_ == 2700) {
        A = 2 - base;
        h_ = -maxWidth_ / 2;
    } else if (angle_ == 0) {
        A = 1;
    } else if (angle_ <= 1800) {
        A = base;
        if (angle_ > 450) V = 2;
    } else {
        A = 2 - base;
        if (angle_ < 3150) V = 2;
    }
    align_ = A;
    valign_ = V;
}

void AxisDrawer::Label(GraphValue* cursor, int32_t index, int q, bool show, double pitch) {
    if (cursor == nullptr) return;
    if (!show) {
        HeapDelete(cursor);
        return;
    }
    // A name too long for its room, shortened as the plan says; a label
    // beside a vertical axis is centred on its tick by its own height.
    HDC dc = list_->reference() != nullptr ? list_->reference() : list_->drawing();
    const GraphValue* before = cursor;
    const bool category = !axis_->IsScaleAxis();
    if (category) {
        int room = axis_->fitRoom;
        if (!vertical_ && angle_ == 0 && axis_->fitMode != 1 && !three_) {
            // A label at an end of the plot (line and area charts) has the
            // chart's edge beside it: the room to it, and half a pitch
            // toward its neighbour.
            const int edge = std::min(q, graph_->width - q);
            const int end = int(edge + pitch / 2 - GraphLabelGap(axis_->LabelText()) / 2.0);
            if (end > 0 && (room <= 0 || end < room)) room = end;
        }
        cursor = GraphFittedLabel(axis_, cursor, dc, room, axis_->fitLines);
    }
    const int centre = v_;
    if (cursor != before && vertical_ && angle_ == 0) {
        int w = 0, h = 0;
        if (cursor->MeasureText(dc, &w, &h) == 0) v_ = h / 2;
    }
    struct Restore {
        int& slot;
        int value;
        ~Restore() { slot = value; }
    } restore{v_, centre};
    const bool right = angle_ == 0 || angle_ == 900 || angle_ == 1800 || angle_ == 2700;
    // In 3D the labels shrink with the view.
    const int p = int(pitch * scale_ + 0.5);
    int extent = 0;
    if (vertical_) {
        if (category) extent = (right ? std::min(p, maxHeight_) : p) * every_;
        else extent = (right ? p : std::min(p, maxHeight_)) * every_;
    } else {
        extent = (right ? std::min(p, maxWidth_) : p) * every_;
    }
    int start = 0;
    const bool centred = angle_ == 900 || angle_ == 2700 || align_ == 1;
    if (vertical_) {
        if (centred) start = q - extent / 2;
        else if (valign_ == 1) start = q - extent;
        else start = category ? q - v_ : q;
    } else {
        if (centred) start = q - extent / 2;
        else start = align_ == 2 ? q : q - extent;
    }
    // The strip box across the axis, the extent along it.
    int boxX = 0, boxY = 0, boxW = 0, boxH = 0;
    int x = 0, y = 0;
    if (vertical_) {
        boxX = side_ < 0 ? a_ - k_ - strip_ : a_ + k_;
        boxW = strip_;
        boxY = start;
        boxH = extent;
        x = side_ < 0 ? a_ - k_ : a_ + k_;
        y = q - v_;
    } else {
        boxX = start;
        boxW = extent;
        boxY = side_ < 0 ? a_ - k_ - strip_ : a_ + k_;
        boxH = strip_;
        x = q - h_;
        y = side_ < 0 ? a_ - k_ : a_ + k_;
    }
    // Staggered labels: every second one a line farther from the axis.
    // (In a 3D chart the line is a line of the screen, under the projected
    // anchor.)
    screenY_ = 0;
    if (axis_->fitMode == 1 && !vertical_) {
        // A line as high as the label stands (the measures of a printer's
        // font may round apart by a pixel or two).
        int line = maxHeight_;
        int left = 0, top = 0, width = 0, height = 0;
        if (cursor->TextPlacement(dc, x, y, align_, valign_, &left, &top, &width, &height) == 0) {
            line = std::max(line, height);
        }
        // A little room between the two lines (the plan leaves it).
        line += graphStaggerGap;
        if (three_) {
            // An axis the view slants moves each next label by a step
            // across it too: the second line is farther by that step.
            GraphPoint3 here{q, y, 0}, next{q + int(pitch + 0.5), y, 0};
            list_->Project(&here);
            list_->Project(&next);
            line += std::abs(next.y - here.y) + 1;
        }
        const int row = offered_ % 2;
        (three_ ? screenY_ : y) += side_ < 0 ? -row * line : row * line;
        boxY = side_ < 0 ? a_ - k_ - (row + 1) * line : a_ + k_ + row * line;
        boxH = line;
    }
    ++offered_;
    // A label along the horizontal axis that would leave the chart at its
    // side moves inward.
    if (!vertical_ && !three_) {
        int left = 0, top = 0, width = 0, height = 0;
        if (cursor->TextPlacement(dc, x, y, align_, valign_, &left, &top, &width, &height) == 0 && width > 0) {
            const int shift = left < 0 ? -left : std::min(0, graph_->width - (left + width));
            x += shift;
            boxX += shift;
        }
    }
    // A label is shown whole or not at all: one that would leave the chart
    // or its strip, or meet another, is left out.
    const int from = side_ < 0 ? a_ - k_ - strip_ : a_ + k_;
    if (!Place(cursor, x, y, 0, from, from + strip_)) {
        HeapDelete(cursor);
        return;
    }
    GraphElementCodes c = Codes(three_ ? graphNoLayer : -1);
    c.objectType = 3;
    c.point = index;
    AddText(c, cursor, GraphPoint3{x, y, 0}, boxX, boxY, boxW, boxH);
}

void AxisDrawer::AddText(const GraphElementCodes& c, GraphValue* value, GraphPoint3 at, int boxX, int boxY,
                         int boxW, int boxH) {
    if (three_) {
        auto* element = HeapNewLike<GraphText3DElement>(graph_, list_, graph_, c, value, at, 0, screenY_, align_,
                                                        valign_, boxX, boxY, boxW, boxH);
        if (element == nullptr) HeapDelete(value);
        return;
    }
    auto* element = HeapNewLike<GraphTextElement>(graph_, list_, graph_, c, value, at.x, at.y, align_, valign_, boxX,
                                                  boxY, boxW, boxH);
    if (element == nullptr) HeapDelete(value);
}

void AxisDrawer::CategoryLoop() {
    const int n = graph_->categories->Count();
    double pitch = 0, position = 0;
    const int base = graph_->baseType;
    const double extent = vertical_ ? bottom_ - top_ : right_ - left_;
    if (base == graphBaseBar || base == graphBaseColumn) {
        pitch = GraphGroupPitch(graph_, extent);
        const double first = (GraphGroupGap(graph_, extent) + pitch) * 0.5;
        position = vertical_ ? bottom_ - first : left_ + first;
    } else if (n > 1) {
        pitch = graph_->layout->width[graphRectHorizontalValues] / double(n - 1);
        position = left_;
    } else {
        pitch = 0;
        position = left_ + graph_->layout->width[graphRectHorizontalValues] / 2;
    }
    if (axis_->FirstLabel() != 0) {
        HeapDelete(axis_->TakeLabelCursor());
        return;
    }
    const GraphAxis* value = graph_->valueAxis;
    for (;;) {
        const int q = int(position + 0.5);
        GraphValue* cursor = axis_->labelCursor;
        const int32_t index = axis_->labelIndex;
        const bool show = every_ == 1 || (index - 1) % every_ == 0;
        if (axis_->majorTic != 0 && show) TicksWithOrigin(q, pitch, false, value);
        if (axis_->majorGridLine != 5 || axis_->minorGridLine != 5) Grid(q, pitch, false);
        const int step = axis_->NextLabel();
        Label(cursor, index, q, show, pitch);
        if (step != 0) break;
        position += vertical_ ? -pitch : pitch;
    }
}

void AxisDrawer::ScaleLoop() {
    OriginLine();
    const double pitch = axis_->MajorPitch(vertical_ ? graph_->layout->height[graphRectVerticalValues]
                                                     : graph_->layout->width[graphRectHorizontalValues]);
    double origin = 0;
    // Date and time scales start at their minimum and walk upward only.
    const bool numeric = axis_->IsNumeric();
    if (!numeric || axis_->minimumValue > 0) origin = vertical_ ? bottom_ : left_;
    else if (axis_->maximumValue < 0) origin = vertical_ ? top_ : right_;
    else origin = vertical_ ? axis_->ZeroPositionExact(bottom_, top_) : axis_->ZeroPositionExact(left_, right_);
    if (axis_->FirstLabel() != 0) {
        HeapDelete(axis_->TakeLabelCursor());
        return;
    }
    const GraphAxis* other = axis_ == graph_->valueAxis ? graph_->categoryAxis : graph_->valueAxis;
    const double up = vertical_ ? -pitch : pitch;
    bool upward = !numeric || axis_->maximumValue >= 0;
    double position = origin;
    bool restarted = !upward;
    // An all-negative scale starts at its top and walks downward only.
    for (;;) {
        const int q = int(position + 0.5);
        GraphValue* cursor = axis_->labelCursor;
        const int32_t index = axis_->labelIndex;
        const bool show = !upward || every_ == 1 || (index - 1) % every_ == 0;
        if (axis_->majorTic != 0) TicksWithOrigin(q, pitch, true, other);
        if (axis_->majorGridLine != 5 || axis_->minorGridLine != 5) Grid(q, pitch, true);
        if (upward) {
            const int step = axis_->NextLabel();
            Label(cursor, index, q, show, pitch);
            if (step == 0) {
                position += up;
                continue;
            }
            if (restarted) return;
            restarted = true;
            upward = false;
            if (axis_->FirstLabel() != 0) {
                HeapDelete(axis_->TakeLabelCursor());
                return;
            }
            GraphValue* start = axis_->labelCursor;
            const int back = axis_->PreviousLabel();
            HeapDelete(start);
            if (back != 0) return;
            position = origin - up;
            continue;
        }
        const int step = axis_->PreviousLabel();
        Label(cursor, index, q, show, pitch);
        if (step != 0) return;
        position -= up;
    }
}

void AxisDrawer::Draw() {
    if (axis_->primaryLine == 5 || axis_->kind == graphAxisIdSeries) return;
    AxisLines();
    // The labels' extents as the layout measured them for its plan.
    if (axis_->fitWidth > 0 || axis_->fitHeight > 0) {
        maxWidth_ = axis_->fitWidth;
        maxHeight_ = axis_->fitHeight;
    } else {
        HDC dc = list_->reference() != nullptr ? list_->reference() : list_->drawing();
        axis_->MeasureLabels(dc, &maxWidth_, &maxHeight_);
    }
    Rotation();
    if (axis_->IsScaleAxis()) ScaleLoop();
    else CategoryLoop();
}

// ---- walls and the series axis of 3D charts ----

void AxisDrawer::SideWall() {
    const int x = axisRight_ ? right_ : left_;
    Wall({{x, top_, 0}, {x, top_, depth_}, {x, bottom_, depth_}, {x, bottom_, 0}});
}

void AxisDrawer::FloorWall() {
    const int y = axisTop_ ? top_ : bottom_;
    Wall({{left_, y, depth_}, {right_, y, depth_}, {right_, y, 0}, {left_, y, 0}});
}

void AxisDrawer::BackWall() {
    Wall({{left_, top_, depth_}, {right_, top_, depth_}, {right_, bottom_, depth_}, {left_, bottom_, depth_}});
    if (axis_->primaryLine == 5) return;
    // The series axis line along the depth at the corner the view shows.
    const int x = axisRight_ ? right_ : left_;
    const int y = axisTop_ ? top_ : bottom_;
    Line3(x, y, 0, x, y, depth_, uint32_t(axis_->primaryLine));
    if (axis_->secondaryLine != 5) {
        const int other = axisTop_ ? bottom_ : top_;
        Line3(x, other, 0, x, other, depth_, uint32_t(axis_->secondaryLine));
    }
}

void AxisDrawer::SeriesGrid() {
    if (axis_->majorGridLine == 5) return;
    const int32_t n = graph_->SeriesCount();
    if (n < 1 || graph_->baseType == graphBaseScatter) return;
    const uint32_t style = uint32_t(axis_->majorGridLine);
    const bool floor = graph_->HorizontalAxis()->frame != 5, wall = graph_->VerticalAxis()->frame != 5;
    const int y = axisTop_ ? top_ : bottom_, other = axisTop_ ? bottom_ : top_;
    const int x = axisRight_ ? right_ : left_;
    const double pitch = double(GraphDepthPixels(graph_)) / (n + 1);
    double w = pitch;
    for (int32_t i = 1; i <= n; ++i, w += pitch) {
        const int z = int(w + 0.5);
        if (z <= 0 || z > depth_) continue;
        if (floor) Line3(left_, y, z, right_, y, z, style);
        if (wall) Line3(x, y, z, x, other, z, style);
    }
}

void AxisDrawer::SeriesAxis() {
    if (axis_->primaryLine == 5) return;
    HDC dc = list_->reference() != nullptr ? list_->reference() : list_->drawing();
    axis_->MeasureLabels(dc, &maxWidth_, &maxHeight_);
    const GraphLayout* L = graph_->layout;
    strip_ = L->width[graphRectSeriesValues];
    // Along the floor, its labels beside the plot on the side the view
    // leaves free.
    const int y = axisTop_ ? top_ : bottom_;
    const bool labelsRight = !axisRight_;
    side_ = labelsRight ? 1 : -1;
    a_ = labelsRight ? right_ : left_;
    const int anchorX = labelsRight ? right_ + k_ : left_ - k_;
    const int boxX = labelsRight ? right_ + k_ : left_ - k_ - strip_;
    // The labels stand one above the other, turned as for a vertical axis.
    vertical_ = true;
    axisRight_ = labelsRight;
    Rotation();
    const int H = maxHeight_;
    int anchorY = y;
    int boxY = y;
    if (angle_ == 0) {
        anchorY = y - H / 2;
        boxY = y - H / 2;
    } else if (angle_ == 900 || angle_ == 2700 || align_ == 1) {
        boxY = y - H / 2;
    } else if (valign_ == 1) {
        boxY = y - H;
    }
    const int32_t n = graph_->SeriesCount();
    const bool scatter = graph_->baseType == graphBaseScatter;
    const double pitch = scatter ? (n > 0 ? double(GraphDepthPixelsInner(graph_)) / n : 999)
                                 : double(GraphDepthPixels(graph_)) / (n + 1);
    double depth = scatter ? 0 : pitch;
    int32_t shown = 0;
    const bool overlaysFirst = graph_->baseType != graphBaseLine && !scatter;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0 && !overlaysFirst) continue;
        if (axis_->FirstLabel() != 0) {
            HeapDelete(axis_->TakeLabelCursor());
            return;
        }
        for (;;) {
            GraphValue* cursor = axis_->labelCursor;
            const int32_t index = axis_->labelIndex;
            GraphSeries* series = graph_->Series(index);
            const bool overlay = series != nullptr && series->overlay != 0;
            const bool here = series != nullptr && overlay == (pass == 0);
            const int step = axis_->NextLabel();
            if (here) {
                const int z = int(depth + 0.5);
                depth += pitch;
                const bool show = shown % every_ == 0;
                ++shown;
                // A series label longer than the strip beside the plot ends
                // in an ellipsis; one that would meet another is left out.
                if (show && cursor != nullptr) {
                    cursor = GraphFittedLabel(axis_, cursor, dc, strip_, 1);
                    if (Place(cursor, anchorX, anchorY, z, 0, 0)) {
                        GraphElementCodes c = Codes(graphNoLayer);
                        c.objectType = 1;
                        c.series = series;
                        c.point = index;
                        AddText(c, cursor, GraphPoint3{anchorX, anchorY, z}, boxX, boxY, strip_, H);
                        cursor = nullptr;
                    }
                }
                if (axis_->majorTic != 0) {
                    int from = 0, to = 0;
                    TickSpan(axis_->majorTic, axis_->majorTicLength, &from, &to);
                    Line3(from, y, z, to, y, z, 0u);
                }
            }
            if (cursor != nullptr) HeapDelete(cursor);
            if (step != 0) break;
        }
    }
}

}  // namespace

int GraphDrawAxes(GraphModel* graph) {
    if (graph->baseType == graphBasePie) return 0;
    // The category axis's labels are placed first; a value label that would
    // meet one of them (in the corner where the axes meet) is left out.
    std::vector<RECT> placed;
    switch (graph->baseType) {
    case graphBaseArea:
    case graphBaseColumn:
    case graphBaseLine:
    case graphBaseScatter:
        AxisDrawer(graph, graph->categoryAxis, false, &placed).Draw();
        AxisDrawer(graph, graph->valueAxis, true, &placed).Draw();
        break;
    case graphBaseBar:
        AxisDrawer(graph, graph->categoryAxis, true, &placed).Draw();
        AxisDrawer(graph, graph->valueAxis, false, &placed).Draw();
        break;
    default:
        break;
    }
    // The series labels of a 3D chart last: one that would meet a label of
    // the other axes is left out.
    if (graph->is3D != 0) AxisDrawer(graph, graph->seriesAxis, false, &placed).SeriesAxis();
    return 0;
}

int GraphDrawAxisWalls(GraphModel* graph) {
    if (graph->is3D == 0) return 0;
    const bool bar = graph->baseType == graphBaseBar;
    switch (graph->baseType) {
    case graphBaseArea:
    case graphBaseColumn:
    case graphBaseLine:
    case graphBaseScatter:
    case graphBaseBar:
        AxisDrawer(graph, graph->seriesAxis, false).BackWall();
        AxisDrawer(graph, bar ? graph->valueAxis : graph->categoryAxis, false).FloorWall();
        AxisDrawer(graph, bar ? graph->categoryAxis : graph->valueAxis, true).SideWall();
        AxisDrawer(graph, graph->seriesAxis, false).SeriesGrid();
        return 0;
    default:
        return 0;
    }
}

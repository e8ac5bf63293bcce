// Axis drawing: the axis lines, tick marks, grid lines, the origin line and
// the tick labels of the horizontal and vertical axes, added to the display
// list as elements held by the chart (hit testing reports the axis).
#include "graph/graph_axis_draw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graph/graph_axis.h"
#include "graph/graph_color.h"
#include "graph/graph_elements.h"
#include "graph/graph_layout.h"
#include "graph/graph_model.h"
#include "graph/graph_series.h"
#include "graph/graph_text.h"
#include "graph/graph_value.h"

namespace {

constexpr double kTenthDegree = 0.001745328888888889;

class AxisDrawer {
public:
    AxisDrawer(GraphModel* graph, GraphAxis* axis, bool vertical)
        : graph_(graph), axis_(axis), vertical_(vertical), list_(graph->displayList) {
        const GraphLayout* L = graph->layout;
        left_ = L->left[graphRectPlot];
        right_ = left_ + L->width[graphRectPlot];
        top_ = L->top[graphRectPlot];
        bottom_ = top_ + L->height[graphRectPlot];
        solid_ = GraphSolidDepth(graph);
        k_ = axis->majorTicLength * 3 / 2;
        if (vertical_) {
            a_ = left_;
            o_ = right_;
            side_ = -1;
            strip_ = L->width[graphRectVerticalValues];
        } else {
            a_ = bottom_;
            o_ = top_;
            side_ = 1;
            strip_ = L->height[graphRectHorizontalValues];
        }
        every_ = axis->displayEveryNLabels > 1 ? axis->displayEveryNLabels : 1;
    }

    void Draw();

private:
    GraphElementCodes Codes(int32_t layer) const {
        GraphElementCodes c;
        c.objectType = c.subType = axis_->ObjectType();
        c.layer = layer;
        return c;
    }
    void Line(int x1, int y1, int x2, int y2, uint32_t style, int32_t layer, const GraphAxis* as = nullptr) {
        if (StyleOf(style) == int(graphLineNone)) return;
        GraphElementCodes c = Codes(layer);
        if (as != nullptr) c.objectType = c.subType = as->ObjectType();
        HeapNewLike<GraphLineElement>(graph_, list_, graph_, c, x1, y1, x2, y2, style);
    }
    // A line across the axis from..to at a position along it.
    void Across(int position, int from, int to, uint32_t style, int32_t layer) {
        if (vertical_) Line(from, position, to, position, style, layer);
        else Line(position, from, position, to, style, layer);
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
    void Rotation();

    GraphModel* graph_;
    GraphAxis* axis_;
    bool vertical_;
    GraphDisplayList* list_;
    int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    int solid_ = 0;
    int k_ = 0;
    int a_ = 0, o_ = 0, side_ = 1, strip_ = 0;
    int every_ = 1;
    // Label placement from the rotation.
    int align_ = 1, valign_ = 0, h_ = 0, v_ = 0;
    int angle_ = 0;
    int maxWidth_ = 0, maxHeight_ = 0;
};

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
        if (axis_->secondaryLine != 5) Line(o_ + s, bottom_ - s, o_ + s, top_ - s, secondary, 99999);
    } else {
        if (s > 0) {
            Line(left_ + s, a_ - s, right_ + s, a_ - s, primary, 99999);
            Line(left_, a_, left_ + s, a_ - s, primary, 99999);
            Line(right_, a_, right_ + s, a_ - s, primary, 99999);
        }
        Line(left_, a_, right_, a_, primary, 99999);
        if (axis_->secondaryLine != 5) Line(left_ + s, o_ - s, right_ + s, o_ - s, secondary, 99999);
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
    if (axis_->majorGridLine != 5 && (vertical_ ? q < bottom_ : q > left_)) {
        const uint32_t style = uint32_t(axis_->majorGridLine);
        if (vertical_) {
            Line(a_ + s, q - s, o_ + s, q - s, style, 99999);
            if (s > 0) Line(a_, q, a_ + s, q - s, style, 99999);
        } else {
            Line(q + s, a_ - s, q + s, o_ - s, style, 99999);
            if (s > 0) Line(q, a_, q + s, a_ - s, style, 99999);
        }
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
        if (vertical_) Line(a_ + s, p - s, o_ + s, p - s, style, 99999);
        else Line(p + s, a_ - s, p + s, o_ - s, style, 99999);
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
        Line(x0, a_, x0, o_, style, -1, other);
    }
}

// Alignment and offsets of the labels from the escapement of the tick text.
void AxisDrawer::Rotation() {
    GraphText* text = axis_->valueText;
    angle_ = text != nullptr ? (text->font().lfEscapement % 3600 + 3600) % 3600 : 0;
    if (text != nullptr && !vertical_) text->NormalizeEscapement();
    if (vertical_) {
        int A = 2;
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
    const int base = 2;
    int A = 1;
    int V = 0;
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
    const bool right = angle_ == 0 || angle_ == 900 || angle_ == 1800 || angle_ == 2700;
    const int p = int(pitch + 0.5);
    const bool category = !axis_->IsScaleAxis();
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
        boxX = a_ - k_ - strip_;
        boxW = strip_;
        boxY = start;
        boxH = extent;
        x = a_ - k_;
        y = q - v_;
    } else {
        boxX = start;
        boxW = extent;
        boxY = a_ + k_;
        boxH = strip_;
        x = q - h_;
        y = a_ + k_;
    }
    // An unturned label is cut to what fits its box along its reading
    // direction; a turned one is clipped to the box.
    GraphValue* shown = cursor;
    if (angle_ == 0 && boxW > 0) {
        char16_t text[1024] = {};
        cursor->Format(text, 1024, nullptr);
        std::u16string before(text);
        GraphText* valueText = cursor->text();
        if (valueText != nullptr && list_->reference() != nullptr) {
            valueText->FitText(list_->reference(), x, y, boxX, boxY, boxW, std::max(boxH, 1), text);
        }
        if (before != text) {
            GraphLabel* cut = HeapNewLike<GraphLabel>(graph_, valueText, text);
            if (cut != nullptr) {
                HeapDelete(cursor);
                shown = cut;
            }
        }
    }
    GraphElementCodes c = Codes(-1);
    c.objectType = 3;
    c.point = index;
    auto* element = HeapNewLike<GraphTextElement>(graph_, list_, graph_, c, shown, x, y, align_, valign_, boxX,
                                                  boxY, boxW, boxH);
    if (element == nullptr) {
        HeapDelete(shown);
        return;
    }
    if (!right) {
        double tangent = angle_ == 450 ? 1 : angle_ == 3150 ? -1 : std::tan(angle_ * kTenthDegree);
        if (std::fabs(tangent) > 0.0001) {
            const int shift = int(strip_ * tangent);
            POINT box[5];
            if (vertical_) {
                // The edge farther from the axis moves along it.
                box[0] = {boxX + boxW, boxY};
                box[1] = {boxX + boxW, boxY + boxH};
                box[2] = {boxX, boxY + boxH + shift};
                box[3] = {boxX, boxY + shift};
            } else {
                box[0] = {boxX, boxY};
                box[1] = {boxX + boxW, boxY};
                box[2] = {boxX + boxW - shift, boxY + boxH};
                box[3] = {boxX - shift, boxY + boxH};
            }
            box[4] = box[0];
            element->SetClipPolygon(box, 5);
        }
    }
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
    const int n = axis_->divisions > 0 ? axis_->divisions : 5;
    const double pitch = (vertical_ ? graph_->layout->height[graphRectVerticalValues]
                                    : graph_->layout->width[graphRectHorizontalValues]) /
                         double(n);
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
    HDC dc = list_->reference() != nullptr ? list_->reference() : list_->drawing();
    axis_->MeasureLabels(dc, &maxWidth_, &maxHeight_);
    Rotation();
    if (axis_->IsScaleAxis()) ScaleLoop();
    else CategoryLoop();
}

}  // namespace

int GraphDrawAxes(GraphModel* graph) {
    switch (graph->baseType) {
    case graphBaseArea:
    case graphBaseColumn:
    case graphBaseLine:
    case graphBaseScatter:
        AxisDrawer(graph, graph->categoryAxis, false).Draw();
        AxisDrawer(graph, graph->valueAxis, true).Draw();
        break;
    case graphBaseBar:
        AxisDrawer(graph, graph->categoryAxis, true).Draw();
        AxisDrawer(graph, graph->valueAxis, false).Draw();
        break;
    default:
        break;
    }
    return 0;
}

int GraphDrawAxisWalls(GraphModel* graph) {
    // Walls belong to 3D charts, whose view draws them.
    (void)graph;
    return 0;
}

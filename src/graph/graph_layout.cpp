/*
 * Divides a chart's surface into ten numbered rectangles and works out bar, gap and font sizes
 * from the chart's extent. GraphSizeFonts sets text heights and tic lengths, which GraphLayoutPlot
 * then measures while it takes strips for title, legend and axes off the full size and leaves the
 * rest to the plot. GraphAdjust3DLayout comes last, since it only rearranges rectangles already
 * stored. The results live in the graph's layout and in its centreX, centreY and plotSize. The bar
 * functions take the extent as an argument and return sizes without storing anything.
 */
#include "graph/graph_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graph/graph_axis.h"
#include "graph/graph_axis_fit.h"
#include "graph/graph_display_list.h"
#include "graph/graph_legend.h"
#include "graph/graph_model.h"
#include "graph/graph_series.h"
#include "graph/graph_text.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_value.h"

// A number outside 0 to 9 is ignored, which keeps writes inside the ten-entry arrays.
void GraphLayout::Set(int number, int32_t l, int32_t t, int32_t w, int32_t h) {
    if (number < 0 || number > 9) return;
    left[number] = l;
    top[number] = t;
    width[number] = w;
    height[number] = h;
}

void GraphLayout::Clear() {
    for (int i = 0; i < 10; ++i) left[i] = top[i] = width[i] = height[i] = 0;
}

// ---- geometry ----

int32_t GraphCategoryPositions(const GraphModel* graph) {
    // The series with the most points decides, so shorter series still get a position for each
    // category.
    return GraphMaxPointCount(graph);
}

// Leading overlay series take no room beside the bars. The result is at least 1, so the formulas
// that use k - 1 never go negative.
int32_t GraphBarSeriesCount(const GraphModel* graph) {
    const int32_t k = graph->SeriesCount() - GraphLeadingOverlayCount(graph);
    return k < 1 ? 1 : k;
}

// Counts the extent in bar widths: n groups plus n + 1 gaps of sp widths each. With e = 650, n =
// 3, k = 2, sp = 0.5 and ov = 0.5 the divisor is 3 * 1.5 + 2 = 6.5 and a bar is 100 wide. In 3D or
// stacked charts a group is one bar wide; solid charts ignore the overlap. Without categories the
// result is -1.
double GraphBarWidth(const GraphModel* graph, double e) {
    const double n = GraphCategoryPositions(graph);
    if (n == 0) return -1;
    const double k = GraphBarSeriesCount(graph);
    const double sp = graph->spacing, ov = graph->overlap;
    if (graph->is3D != 0 || graph->stacked != 0) return e / (n + (n + 1) * sp);
    if (graph->solid != 0) return e / ((n + 1) * sp + n * k);
    return e / (n * (k - (k - 1) * ov) + (n + 1) * sp);
}

// The bar is rounded down before the group is built from it, and the overlapped rest is rounded
// up. In the example of GraphBarWidth this gives 100 + ceil(100 * 0.5 * 1) = 150.
double GraphGroupWidth(const GraphModel* graph, double e) {
    const double w = std::floor(GraphBarWidth(graph, e));
    if (graph->is3D != 0 || graph->stacked != 0) return w;
    const double k = GraphBarSeriesCount(graph);
    if (graph->solid != 0) return w * k;
    return w + std::ceil(w * (1 - graph->overlap) * (k - 1));
}

// Spreads what the rounded groups leave over n + 1 gaps, so rounding losses end up in the gaps:
// (650 - 3 * 150) / 4 = 50. A rest of 0.1 or less counts as none.
double GraphGroupGap(const GraphModel* graph, double e) {
    const double r = e - GraphCategoryPositions(graph) * GraphGroupWidth(graph, e);
    return r > 0.1 ? r / (GraphCategoryPositions(graph) + 1) : 0;
}

double GraphGroupPitch(const GraphModel* graph, double e) {
    return GraphGroupGap(graph, e) + GraphGroupWidth(graph, e);
}

// The same division for series placed one after another: two series with spacing 0.5 take 2 + 3 *
// 0.5 = 3.5 widths, so an extent of 350 gives 100. Without series the result is -1.
double GraphSeriesSlotWidth(const GraphModel* graph, double e) {
    const double s = graph->SeriesCount();
    if (s == 0) return -1;
    return e / (s + (s + 1) * graph->spacing);
}

// Adding 0.5 before the cast rounds a positive pitch to the nearest whole number: a width of 33
// with spacing 0.5 gives 49.5 and becomes 50.
int32_t GraphSlotPitch(const GraphModel* graph, double w) {
    return int32_t((graph->spacing + 1) * w + 0.5);
}

int32_t GraphSolidDepth(const GraphModel* graph) {
    if (graph->solid == 0) return 0;
    double extent = 0;
    if (graph->baseType == graphBaseColumn) extent = graph->GetPlotWidth();
    else if (graph->baseType == graphBaseBar) extent = graph->GetPlotHeight();
    else return 0;
    // The bar width is cut to a whole number, divided by the square root of 2, cut again and
    // halved: 50 gives 35 and then 17.
    const int32_t x = int32_t(GraphBarWidth(graph, extent));
    return int32_t(std::sqrt(double(x) * x / 2)) / 2;
}

// ---- fonts ----

void GraphSizeFonts(GraphModel* graph) {
    // Text height is a twentieth of the smaller side. A chart of 800 by 600 gets 30, its title 45,
    // and its axes tics of 8 and 4. Texts that do not size themselves are skipped below.
    const int d = int16_t(std::min(graph->width, graph->height) / 20);
    if (GraphDefaultAutosize()) GraphSetDefaultFontHeight(d);
    if (graph->defaultText != nullptr && graph->defaultText->autosize()) graph->defaultText->SetFontHeight(d);
    if (graph->title != nullptr && graph->title->text() != nullptr && graph->title->text()->autosize()) {
        graph->title->text()->SetFontHeight(int(d * 1.5));
    }
    if (graph->pieLabelText != nullptr && graph->pieLabelText->autosize()) graph->pieLabelText->SetFontHeight(d);
    if (graph->legend != nullptr) graph->legend->SetTextHeight(d);
    for (GraphAxis* axis : {graph->seriesAxis, graph->categoryAxis, graph->valueAxis}) {
        if (axis == nullptr) continue;
        axis->SetTextHeight(d);
        axis->majorTicLength = graph->height / 75;
        axis->minorTicLength = graph->height / 150;
    }
}

// ---- layout ----

namespace {

// Prefers the reference context to the drawing one. The result is null when the graph has no
// display list.
HDC MeasuringContext(const GraphModel* graph) {
    const GraphDisplayList* list = graph->displayList;
    if (list == nullptr) return nullptr;
    return list->reference() != nullptr ? list->reference() : list->drawing();
}

// Measures a display value; the text is formatted first to tell an empty one.
bool DisplayIsEmpty(GraphValue* value) {
    // Zero-filled, so the text reads as empty even if Format writes nothing.
    char16_t buffer[1024] = {};
    value->Format(buffer, 1024, nullptr);
    return buffer[0] == 0;
}

// Shrinks an automatically sized text one step at a time while the test
// holds and its height's magnitude is above 4.
template <class Test>
void Shrink(GraphText* text, Test tooBig) {
    if (text == nullptr || !text->autosize()) return;
    // The test runs again after each step, so whatever it measures matches the final height when
    // the loop ends.
    while (tooBig()) {
        LONG& h = text->font().lfHeight;
        if (std::abs(h) <= 4) break;
        // Moves towards zero and keeps the sign, because a negative lfHeight means character
        // height and a positive one cell height: -12 becomes -11.
        h += h > 0 ? -1 : 1;
    }
}

int AxisValueDepth(GraphAxis* axis, HDC dc, bool horizontal, int32_t limit) {
    if (axis == nullptr || axis->primaryLine == 5) return 0;
    int w = 0, h = 0;
    axis->MeasureLabels(dc, &w, &h);
    // Only the label part is capped: labels 90 wide with a limit of 80 and a tic length of 8 give
    // 80 + 12 = 92.
    return std::min(limit, horizontal ? h : w) + axis->majorTicLength * 3 / 2;
}

}  // namespace

// Returns 0 on success, graphLayoutNoRoom when nothing usable is left for the plot, and -1 when
// the title value cannot be made, the legend cannot be planned or its location is out of range.
// Rectangles stored before a failure stay stored.
int GraphLayoutPlot(GraphModel* graph) {
    GraphLayout* L = graph->layout;
    // Parts this chart does not have keep zero rectangles instead of those of an earlier layout.
    L->Clear();
    HDC dc = MeasuringContext(graph);
    const int hm = graph->hMargin, vm = graph->vMargin;
    const int W = graph->width, H = graph->height;

    // Title.
    GraphValue* title = GraphDisplayValue(graph, 1, graph);
    if (title == nullptr) return -1;
    int tw = 0, th = 0;
    const bool titleEmpty = DisplayIsEmpty(title);
    if (!titleEmpty) title->MeasureText(dc, &tw, &th);
    const int a = W - 2 * hm;
    if (!titleEmpty && graph->title->text()->autosize() && a < tw) {
        GraphText* text = graph->title->text();
        Shrink(text, [&] {
            // The display value shares the title's text: measure again.
            HeapDelete(title);
            title = GraphDisplayValue(graph, 1, graph);
            if (title == nullptr) return false;
            title->MeasureText(dc, &tw, &th);
            return a < tw;
        });
    }
    HeapDelete(title);
    if (titleEmpty) th = 4 * vm / 5;
    L->Set(graphRectTitle, hm, vm / 5, a, th);
    // From here f is the top of the free room: with vm = 20 and a title 30 high it is 30 + 4 + 6 =
    // 40.
    int f = th + vm / 5 + vm / 3;

    // Legend: laid out in the room the plot leaves it.
    int l = 0, lh = 0;
    if (graph->legend != nullptr && graph->legend->Shown() && graph->legend->Plan(W, H, hm, vm, &l, &lh) < 0) {
        return -1;
    }
    // m, f, o and t are the plot's left, top, width and height, and the code below keeps narrowing
    // them.
    int m = 0, o = 0, t = 0;
    const int location = graph->legend != nullptr ? graph->legend->location : 0;
    // Checked for a hidden legend too, so a bad location fails in either case.
    if (location < 0 || location > 4) return -1;
    if (graph->legend == nullptr || !graph->legend->Shown()) {
        m = hm / 3;
        o = W - 2 * m;
        // Taken before f moves down, so one third of vm stays above the plot and two below: with H
        // = 600, vm = 20 and f = 40 the plot runs from 46 to 588.
        t = H - f - (vm / 3) * 3;
        f += vm / 3;
    } else {
        const int h = lh;
        // 1 puts the legend on the left, 2 on the right and 3 under the title; 0 and 4 share the
        // bottom.
        switch (location) {
        case 1:
            L->Set(graphRectLegend, hm / 3, (H - lh) / 2, l, lh);
            m = hm / 3 + l + hm / 3;
            o = W - hm / 3 - m;
            f += vm / 3;
            t = H - 2 * (vm / 3) - f;
            break;
        case 2: {
            const int x = W - (hm / 3) * 2 - l;
            L->Set(graphRectLegend, x, (H - lh) / 2, l, lh);
            m = hm / 3;
            o = x - 2 * m;
            f += vm / 3;
            t = H - 2 * (vm / 3) - f;
            break;
        }
        case 3:
            L->Set(graphRectLegend, (hm / 3) * 2, f + vm / 3, W - (hm / 3) * 4, h);
            f += vm / 3 + h + (vm / 3) * 3;
            m = hm / 3;
            t = H - vm / 3 - f;
            o = W - 2 * m;
            break;
        default: {
            const int y = H - vm - h;
            L->Set(graphRectLegend, (hm / 3) * 2, y, W - (hm / 3) * 4, h);
            m = hm / 3;
            t = y - (vm / 3) * 2 - f;
            o = W - 2 * m;
            f += vm / 3;
            break;
        }
        }
    }

    // Plot area.
    L->Set(graphRectPlotArea, m, f, o, t);
    if (graph->solid != 0) {
        // GraphSolidDepth asks the model for the plot's extent, so the full rectangle is stored
        // first. The depth is then taken from the top and the right side.
        L->Set(graphRectPlot, m, f, o, t);
        const int s = GraphSolidDepth(graph);
        L->Set(graphRectPlotArea, m, f + s, o - s, t - s);
        f += s;
        o -= s;
        t -= s;
    }
    if (o <= 0 || t <= 0) return graphLayoutNoRoom;
    // The right edge from before the axis strips is needed again for the series label, after o has
    // shrunk.
    const int mStart = m, oStart = o;

    // Axis value strips and labels.
    GraphAxis* horizontal = graph->HorizontalAxis();
    GraphAxis* vertical = graph->VerticalAxis();
    GraphAxis* series = graph->seriesAxis;
    const bool three = graph->is3D != 0;
    const bool pie = graph->baseType == graphBasePie;
    // The vertical axis's labels are fitted to their strip first, the
    // horizontal axis's along the plot's width once that is known, and the
    // vertical axis's along the plot's height at last.
    const int vv = pie ? 0 : GraphFitAxisLabels(graph, vertical, dc, false, 0, W / 3);
    const int sv = three ? AxisValueDepth(series, dc, false, W / 3) : 0;
    int hlw = 0, hlh = 0, vlw = 0, vlh = 0, slw = 0, slh = 0;
    horizontal->MeasureTitle(dc, &hlw, &hlh);
    vertical->MeasureTitle(dc, &vlw, &vlh);
    if (three) series->MeasureTitle(dc, &slw, &slh);
    const int hl = hlh > 0 ? std::min(H / 3, hlh) : 0;
    const int vl = vlw > 0 ? std::min(W / 4, vlw) : 0;
    const int sl = three && slw > 0 ? std::min(slw, W / 5) : 0;
    // Read for flat charts and pies as well, so the series axis has to exist for each chart type.
    const int k = series->majorTicLength * 3 / 2;
    // On the right, series title and tic room share space with the series values, so only the
    // larger of the two is taken.
    o -= hm / 5 + std::max(sl + k, sv) + vl + vv;
    if (graph->type == 7 || graph->baseType == graphBaseArea || graph->baseType == graphBaseBar ||
        graph->baseType == graphBaseLine || graph->baseType == graphBaseScatter) {
        o -= hm / 3;
    }
    const int hv =
        pie ? 0 : GraphFitAxisLabels(graph, horizontal, dc, true, GraphAxisTickPitch(graph, horizontal, o), H / 3);
    L->Set(graphRectHorizontalLabel, m + hm / 5 + vl + vv, f + t - hl, o, hl);
    GraphText* horizontalTitle = horizontal->label != nullptr ? horizontal->label->text() : nullptr;
    // Escapement is in tenths of a degree, so a multiple of 3600 is unrotated text, whose width
    // can be compared with the plot's width.
    if (horizontalTitle != nullptr && horizontalTitle->font().lfEscapement % 3600 == 0) {
        Shrink(horizontalTitle, [&] {
            horizontal->MeasureTitle(dc, &hlw, &hlh);
            return o < hlw;
        });
    }
    const int b = t - hl - hv;
    // The result is dropped: the strip width vv was already used to find o, and this pass only
    // fits the labels to the final height.
    if (!pie) GraphFitAxisLabels(graph, vertical, dc, false, GraphAxisTickPitch(graph, vertical, b), W / 3, true);
    L->Set(graphRectVerticalLabel, m, f, vl, b);
    GraphText* verticalTitle = vertical->label != nullptr ? vertical->label->text() : nullptr;
    if (verticalTitle != nullptr) {
        // Brings the angle into 0 to 3599, so -900 becomes 2700. At 900 and 2700 the text runs
        // along the axis, and its height is what must fit.
        const int e = (verticalTitle->font().lfEscapement % 3600 + 3600) % 3600;
        if (e == 900 || e == 2700) {
            Shrink(verticalTitle, [&] {
                vertical->MeasureTitle(dc, &vlw, &vlh);
                return b < vlh;
            });
        }
    }
    L->Set(graphRectHorizontalValues, L->left[3], f + b, L->width[3], hv);
    L->Set(graphRectVerticalValues, vl + hm / 5 + m, f, vv, L->height[4]);
    if (three) {
        L->Set(graphRectSeriesValues, L->left[3] + L->width[6], f, sv, L->height[7]);
        // Either case starts the label k to the right of the series value strip, for the chart
        // kinds that gave up the extra third of hm above.
        L->Set(graphRectSeriesLabel, oStart + mStart - hm / 3 - (sv < sl + k ? sl : sv - k), f, sl, L->height[4]);
    }
    // Left and width come from the horizontal value strip, top and height from the vertical one,
    // which keeps the plot aligned with both.
    L->Set(graphRectPlot, L->left[6], L->top[7], L->width[6], L->height[7]);
    if (L->width[9] <= 0 || L->height[9] <= 0) return graphLayoutNoRoom;

    if (graph->baseType != graphBasePie) {
        graph->centreX = L->left[9] + L->width[9] / 2;
        graph->centreY = L->top[9] + L->height[9] / 2;
        graph->plotSize = std::min(L->width[9], L->height[9]);
        return 0;
    }
    // Pie: room for the largest slice label on each side.
    int pw = 0, ph = 0;
    auto measurePieLabels = [&] {
        pw = ph = 0;
        // A single series makes one slice per point, several series one slice each. The columns
        // are updated before each label is made, so that it shows its own slice.
        const GraphSeries* only = graph->SeriesCount() == 1 ? graph->Series(1) : nullptr;
        const int32_t n = only != nullptr ? only->PointCount() : graph->SeriesCount();
        for (int32_t i = 1; i <= n; ++i) {
            if (only != nullptr) GraphUpdatePointColumns(graph, 1, i);
            else GraphUpdateSeriesColumns(graph, i);
            GraphValue* label = GraphDisplayValue(graph, 9, graph);
            if (label == nullptr) continue;
            int w = 0, h = 0;
            label->MeasureText(dc, &w, &h);
            HeapDelete(label);
            pw = std::max(pw, w);
            ph = std::max(ph, h);
        }
    };
    // The pie keeps at least a third of the plot area's smaller side: its
    // labels are made smaller (when they size themselves) to leave it that.
    const int floor = std::min(L->width[2], L->height[2]) / 3;
    auto labelsTooBig = [&] { return L->width[2] - 2 * pw < floor || L->height[2] - 2 * ph < floor; };
    measurePieLabels();
    // The first check uses the sizes just measured and avoids a second measurement when they fit.
    // After each step the labels are measured again.
    Shrink(graph->pieLabelText, [&] {
        if (!labelsTooBig()) return false;
        measurePieLabels();
        return labelsTooBig();
    });
    // In an area of 300 by 240 with labels 120 by 20, 60 would be left across, so the floor of 80
    // wins.
    const int pieSize = std::max(std::min(L->width[2] - 2 * pw, L->height[2] - 2 * ph), floor);
    if (pieSize <= 9) return graphLayoutNoRoom;
    graph->plotSize = pieSize;
    graph->centreX = L->left[2] + L->width[2] / 2;
    graph->centreY = L->top[2] + L->height[2] / 2;
    return 0;
}

// Moves the axis strips to the other side when the projected depth calls for it. It needs a
// finished layout and a display list, and it shifts the stored rectangles relative to themselves,
// so it must run once per layout.
void GraphAdjust3DLayout(GraphModel* graph) {
    if (graph->is3D == 0 || graph->baseType == graphBasePie) return;
    GraphLayout* L = graph->layout;
    GraphDisplayList* list = graph->displayList;
    const int dp = graph->GetDepthPixels();
    GraphPoint3 back{graph->width / 2, graph->vMargin, dp - 2}, front{graph->width / 2, graph->vMargin, 0};
    list->Project(&back);
    list->Project(&front);
    if (graph->elevation < 0 && !(back.y < front.y)) {
        // The label takes the plot's old top before that is overwritten. With the plot at 50, a
        // label 20 high and values 30 high, they start at 50 and 70 and the plot at 100.
        L->top[3] = L->top[9];
        L->top[6] = L->top[3] + L->height[3];
        L->top[9] = L->top[6] + L->height[6];
        L->top[4] = L->top[7] = L->top[5] = L->top[8] = L->top[9];
    }
    GraphPoint3 backR{graph->width - graph->hMargin, graph->height / 2, dp - 2};
    GraphPoint3 frontR{graph->width - graph->hMargin, graph->height / 2, 0};
    list->Project(&backR);
    list->Project(&frontR);
    if (graph->rotation > 0 && !(backR.x > frontR.x)) {
        const int k = graph->seriesAxis->majorTicLength * 3 / 2;
        // Either way the label ends k before the value strip's right edge. From left edge 10 with
        // a label of 40 and k = 12, values 30 wide span 32 to 62 and the label 10 to 50; values 60
        // wide span 22 to 82 and the label 30 to 70.
        if (L->width[8] < L->width[5] + k) {
            L->left[5] = L->left[4];
            L->left[8] = L->left[5] + L->width[5] + k - L->width[8];
        } else {
            L->left[8] = L->left[4] + k;
            L->left[5] = L->left[8] + L->width[8] - k - L->width[5];
        }
        // The remaining strips follow to the right in mirrored order: plot, vertical values,
        // vertical label. left[4] is replaced last because it marked the starting edge.
        L->left[6] = L->left[8] + L->width[8];
        L->left[3] = L->left[9] = L->left[6];
        L->left[7] = L->left[6] + L->width[6];
        L->left[4] = L->left[7] + L->width[7];
    }
    // The plot may have moved, so its centre is taken again; its size has not changed, and
    // plotSize stays.
    graph->centreX = L->left[9] + L->width[9] / 2;
    graph->centreY = L->top[9] + L->height[9] / 2;
}

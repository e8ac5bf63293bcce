#include "graph/graph_axis_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "graph/graph_axis.h"
#include "graph/graph_display_list.h"
#include "graph/graph_layout.h"
#include "graph/graph_model.h"
#include "graph/graph_series.h"
#include "graph/graph_text.h"
#include "graph/graph_value.h"
#include "platform/shr/format.h"
#include "platform/shr/format_plain.h"

namespace {

// The smallest height (pixels) an automatically sized tick text is made.
constexpr int kFloorPixels = 7;


// How many ticks apart two shown labels must be for an extent to fit.
int16_t EveryFor(int extent, int gap, double pitch) {
    if (!(pitch > 0)) return 1;
    const double n = std::ceil((extent + gap) / pitch);
    return int16_t(std::clamp(n, 1.0, 32767.0));
}

// The tick values of a number axis as its labels walk them: from the
// origin (or the end nearest to it) up by the step, then down from it (at
// most 1,000 of them).
std::vector<double> TickValues(const GraphAxis* axis) {
    std::vector<double> values;
    const double step = axis->majorStep;
    const double lo = axis->ToScale(axis->minimumValue), hi = axis->ToScale(axis->maximumValue);
    if (!(step > 0) || !(lo < hi)) return values;
    const double first = axis->minimumValue > 0 ? axis->minimumValue : axis->maximumValue < 0 ? axis->maximumValue : 0;
    const double start = axis->ToScale(first);
    for (int direction : {1, -1}) {
        for (int i = direction > 0 ? 0 : 1; values.size() <= 1000; ++i) {
            double t = start + direction * i * step;
            if (!std::isfinite(t) || t > hi + step * 1e-6 || t < lo - step * 1e-6) break;
            // The arithmetic's noise away: 0 stays 0.
            if (std::fabs(t) < step * 1e-9) t = 0;
            values.push_back(axis->FromScale(t));
        }
    }
    return values;
}

// The format that shows every tick label of a number axis in one notation,
// when the axis shows numbers in the general form and that form would write
// some of them with an exponent and others without (500000000000000 beside
// 1e+15): all with an exponent and as many decimals as the labels need.
// Empty when the labels need none.
std::u16string OneNotation(GraphAxis* axis) {
    if (!axis->IsNumeric()) return {};
    const char16_t* compiled = axis->valueText->GetCompiledFormat();
    if (!shFormatShowsGeneral(compiled)) return {};
    const std::vector<double> values = TickValues(axis);
    int withExponent = 0;
    for (double v : values) {
        char16_t text[64] = {};
        shFormatNumber(text, 64, compiled, v, 0);
        if (std::u16string_view(text).find_first_of(u"eE") != std::u16string_view::npos) ++withExponent;
    }
    if (withExponent == 0 || withExponent == int(values.size())) return {};
    // The fewest decimals of the mantissa that tell every label's value.
    int decimals = 0;
    for (; decimals < 6; ++decimals) {
        bool exact = true;
        for (double v : values) {
            char text[64];
            std::snprintf(text, sizeof text, "%.*e", decimals, v);
            const double back = std::strtod(text, nullptr);
            // Within a millionth of a step (of the value itself on a
            // logarithmic scale, whose steps are powers).
            const double tolerance = axis->scaleType == 0 ? std::fabs(axis->majorStep) : std::fabs(v);
            if (std::fabs(back - v) > tolerance * 1e-6) exact = false;
        }
        if (exact) break;
    }
    return decimals > 0 ? u"0." + std::u16string(size_t(decimals), u'0') + u"e+00" : u"0e+00";
}

// The axis's copy of its tick text for this rendering, made when missing.
GraphText* FitText(GraphAxis* axis) {
    if (axis->fitText == nullptr) axis->fitText = HeapNewLike<GraphText>(axis, *axis->valueText);
    return axis->fitText;
}

// Turns the axis's labels upright for this rendering: false when the copy
// of their text cannot be made.
bool TurnUpright(GraphAxis* axis, const GraphText* text) {
    GraphText* turned = FitText(axis);
    if (turned == nullptr) return false;
    turned->font() = text->font();
    turned->font().lfEscapement = 900;
    turned->NormalizeEscapement();
    axis->fitMode = 2;
    return true;
}

// The most lines a label of the axis takes wrapped into lines of width
// room: at most most + 1 (the walk stops there).
int WrappedLines(GraphAxis* axis, HDC dc, int room, int most) {
    int lines = 0;
    if (axis->FirstLabel() != 0) {
        HeapDelete(axis->TakeLabelCursor());
        return lines;
    }
    GraphText* text = axis->LabelText();
    for (;;) {
        GraphValue* shown = axis->labelCursor;
        char16_t formatted[1024] = {};
        if (shown != nullptr && shown->Format(formatted, 1024, nullptr) != nullptr) {
            const std::u16string wrapped = text->Wrapped(dc, formatted, room, most + 1);
            lines = std::max(lines, 1 + int(std::count(wrapped.begin(), wrapped.end(), u'\n')));
        }
        if (lines > most) {
            HeapDelete(axis->TakeLabelCursor());
            break;
        }
        const int step = axis->NextLabel();
        HeapDelete(shown);
        if (step != 0) break;
    }
    return lines;
}

// The plan of an axis of names (categories, series): every name keeps a
// label. w and h are the widest and highest label, line one line of the
// text, gap the room between two labels, span the room along the axis of
// one label (0: no limit). On one line when they fit; staggered on two
// lines; wrapped within their room; turned upright; then shortened, the
// way that keeps more of each: wrapped onto up to three lines, the last
// ending in an ellipsis, or upright as long as the strip is deep. Only
// when there is too little room for every label even shortened are every
// n-th shown, whole. The strip's depth. The labels' extents are kept as
// measured, only turned ones as turned (width and height exchanged).
int FitNames(GraphAxis* axis, HDC dc, bool horizontal, double span, int16_t user, int cap, int w, int h) {
    GraphText* text = axis->LabelText();
    const int gap = GraphLabelGap(text);
    const int line = std::max(1, text->LineHeight(dc));
    const double pitch = span / (user > 0 ? user : 1);
    const bool limited = span > 0;
    const int16_t every = user > 0 ? user : 1;
    auto keep = [axis](int width, int height) {
        axis->fitWidth = width;
        axis->fitHeight = height;
    };
    auto everyFor = [&](int extent) { return user > 0 ? user : EveryFor(extent, gap, pitch); };
    // The least room a shortened label is given: a few characters.
    const int least = 2 * line;
    // Lines of labels the room allows: across the strip (horizontal) or
    // along the axis (vertical).
    const int most = horizontal ? std::max(1, cap / line) : limited ? int(span - gap) / line : 64;
    if ((text->font().lfEscapement % 3600) != 0) {
        // Turned by the report: whole, every n-th as they need.
        const int along = horizontal ? w : h;
        if (limited && along + gap > span) axis->fitEvery = everyFor(along);
        return std::min(horizontal ? h : w, cap);
    }
    if (!horizontal) {
        // Across the strip beside the plot: wrapped within its depth, else
        // cut to it.
        if (w <= cap) {
            if (limited && h + gap > span) axis->fitEvery = everyFor(h);
            return w;
        }
        axis->fitRoom = cap;
        axis->fitEvery = every;
        if (most >= 2) {
            const int needed = WrappedLines(axis, dc, cap, std::min(most, 3));
            axis->fitLines = int16_t(std::clamp(needed, 1, std::min(most, 3)));
        }
        if (most < 1) axis->fitEvery = everyFor(line);
        return cap;
    }
    if (!limited || (w + gap <= span && h <= cap)) return std::min(h, cap);
    axis->fitEvery = every;
    if (w + gap <= 2 * span && 2 * h + graphStaggerGap <= cap) {
        axis->fitMode = 1;
        return 2 * h + graphStaggerGap;
    }
    const int room = int(span) - gap;
    const bool turnFits = line + gap <= span;
    if (room >= least) {
        const int needed = WrappedLines(axis, dc, room, most);
        if (needed <= most) {
            axis->fitRoom = room;
            axis->fitLines = int16_t(needed);
            return needed * line;
        }
    }
    if (turnFits && w <= cap && TurnUpright(axis, text)) {
        keep(h, w);
        return w;
    }
    const int wrapLines = std::min(most, 3);
    const int wrapRoom = room >= least ? room * wrapLines : 0;
    const int turnRoom = turnFits ? cap : 0;
    if (std::max(wrapRoom, turnRoom) >= least) {
        if (turnRoom > wrapRoom && TurnUpright(axis, text)) {
            axis->fitRoom = cap;
            keep(line, cap);
            return cap;
        }
        axis->fitRoom = room;
        axis->fitLines = int16_t(wrapLines);
        return wrapLines * line;
    }
    // Too little room along the axis for every label: every n-th, whole,
    // upright when the strip is deep enough for them.
    if (w <= cap && TurnUpright(axis, text)) {
        axis->fitEvery = everyFor(line);
        keep(h, w);
        return w;
    }
    axis->fitEvery = everyFor(w);
    return std::min(h, cap);
}

}  // namespace

int GraphLabelGap(const GraphText* text) {
    return std::max(3, std::abs(int(text->font().lfHeight)) / 3);
}

double GraphAxisTickPitch(const GraphModel* graph, const GraphAxis* axis, double length) {
    return GraphModelTickPitch(graph, axis, length) * axis->viewPitch;
}

bool GraphFitLabelsToView(GraphModel* graph) {
    if (graph->is3D == 0 || graph->baseType == graphBasePie) return false;
    const GraphLayout* L = graph->layout;
    const int left = L->left[graphRectPlot], top = L->top[graphRectPlot];
    const int right = left + L->width[graphRectPlot], bottom = top + L->height[graphRectPlot];
    if (right <= left || bottom <= top) return false;
    const GraphDisplayList* list = graph->displayList;
    // The share of a distance along the front of the plot box left on the
    // screen, a little less for the rounding of positions.
    auto share = [list](GraphPoint3 a, GraphPoint3 b, bool alongX) {
        const double model = alongX ? b.x - a.x : b.y - a.y;
        list->Project(&a);
        list->Project(&b);
        const double seen = alongX ? std::abs(b.x - a.x) : std::abs(b.y - a.y);
        return std::clamp(seen / std::abs(model) * 0.95, 0.05, 1.0);
    };
    bool changed = false;
    auto set = [&changed](GraphAxis* axis, double value) {
        if (axis == nullptr || std::fabs(axis->viewPitch - value) < 1e-9) return;
        axis->viewPitch = value;
        changed = true;
    };
    set(graph->HorizontalAxis(), share({left, bottom, 0}, {right, bottom, 0}, true));
    set(graph->VerticalAxis(), share({left, bottom, 0}, {left, top, 0}, false));
    return changed;
}

double GraphModelTickPitch(const GraphModel* graph, const GraphAxis* axis, double length) {
    if (axis->IsScaleAxis()) return axis->MajorPitch(length);
    if (axis->kind == graphAxisIdSeries) {
        const int32_t n = graph->SeriesCount();
        return n > 0 ? length / n : 0;
    }
    if (graph->baseType == graphBaseBar || graph->baseType == graphBaseColumn) return GraphGroupPitch(graph, length);
    const int32_t n = graph->categories != nullptr ? graph->categories->Count() : 0;
    return n > 1 ? length / (n - 1) : 0;
}

int GraphFitAxisLabels(GraphModel* graph, GraphAxis* axis, HDC dc, bool horizontal, double pitch, int cap,
                       bool again) {
    (void)graph;
    if (axis == nullptr) return 0;
    if (!again) {
        axis->fitEvery = 1;
        axis->fitMode = 0;
        axis->fitLines = 1;
        axis->fitRoom = 0;
        axis->fitWidth = axis->fitHeight = 0;
        HeapDelete(axis->fitText);
        axis->fitText = nullptr;
        const int start = std::abs(int(axis->valueText->font().lfHeight));
        axis->fitFloor = int16_t(std::min(start, std::max(kFloorPixels, start * 2 / 3)));
        const std::u16string notation = OneNotation(axis);
        if (!notation.empty()) {
            if (GraphText* copy = FitText(axis)) copy->SetDisplayFormat(notation.c_str(), graphKindNumber, true);
        }
    }
    if (axis->primaryLine == 5 || dc == nullptr) return 0;
    const int ticks = axis->majorTicLength * 3 / 2;
    GraphText* text = axis->LabelText();
    // The widest and the highest label (measured once a plan, walking every
    // label through the text report; a second plan starts from the first's).
    int w = 0, h = 0;
    if (again && (axis->fitWidth > 0 || axis->fitHeight > 0)) {
        w = axis->fitWidth;
        h = axis->fitHeight;
    } else {
        axis->MeasureLabels(dc, &w, &h);
    }
    auto keep = [axis](int width, int height) {
        axis->fitWidth = width;
        axis->fitHeight = height;
    };
    keep(w, h);
    if (w <= 0 && h <= 0) return ticks;
    auto along = [&] { return horizontal ? w : h; };
    auto across = [&] { return horizontal ? h : w; };
    cap = std::max(cap, 0);
    const int16_t user = axis->displayEveryNLabels > 1 ? axis->displayEveryNLabels : 0;
    const double span = pitch * (user > 0 ? user : 1);
    auto fitsAlong = [&] { return !(pitch > 0) || along() + GraphLabelGap(text) <= span; };

    // A text that sizes itself is made smaller, down to its floor, until
    // the labels fit along the axis and across its strip.
    if ((!fitsAlong() || across() > cap) && text->autosize()) {
        LONG& height = text->font().lfHeight;
        const int sign = height < 0 ? -1 : 1;
        const int start = std::abs(int(height));
        const int floor = std::min<int>(start, axis->fitFloor);
        double factor = 1.0;
        if (!fitsAlong() && along() > 0) factor = std::min(factor, (span - GraphLabelGap(text)) / along());
        if (across() > cap && across() > 0) factor = std::min(factor, double(cap) / across());
        // Text widths follow the height closely enough to pick it at once.
        const int next = std::max(floor, int(start * factor));
        if (next < start) {
            height = LONG(sign * next);
            axis->MeasureLabels(dc, &w, &h);
            keep(w, h);
        }
    }
    if (!axis->IsScaleAxis()) {
        axis->fitEvery = 1;
        axis->fitLines = 1;
        axis->fitRoom = 0;
        if (axis->fitMode == 2) {
            HeapDelete(axis->fitText);
            axis->fitText = nullptr;
        }
        axis->fitMode = 0;
        return FitNames(axis, dc, horizontal, span, user, cap, w, h) + ticks;
    }
    int depth = std::min(across(), cap);
    if (fitsAlong()) return depth + ticks;

    const bool upright = (text->font().lfEscapement % 3600) == 0;
    const int gap = GraphLabelGap(text);
    if (horizontal && upright) {
        // Two lines, each label with twice the room; else turned upright,
        // each as thick as a line; else every n-th one as it is.
        if (w + gap <= 2 * span && 2 * h + graphStaggerGap <= cap) {
            axis->fitMode = 1;
            axis->fitEvery = user > 0 ? user : 1;
            return 2 * h + graphStaggerGap + ticks;
        }
        if (w <= cap) {
            if (GraphText* turned = FitText(axis)) {
                turned->font() = text->font();
                turned->font().lfEscapement = 900;
                turned->NormalizeEscapement();
                axis->fitMode = 2;
                axis->fitEvery = user > 0 ? user : EveryFor(h, gap, pitch);
                keep(h, w);
                return w + ticks;
            }
        }
    }
    axis->fitEvery = user > 0 ? user : EveryFor(along(), gap, pitch);
    return depth + ticks;
}

GraphValue* GraphFittedLabel(GraphAxis* axis, GraphValue* cursor, HDC dc, int room, int lines) {
    if (cursor == nullptr || dc == nullptr || room <= 0) return cursor;
    GraphText* text = axis->LabelText();
    char16_t formatted[1024] = {};
    if (cursor->Format(formatted, 1024, nullptr) == nullptr) return cursor;
    int w = 0, h = 0;
    text->MeasureTextExtent(dc, formatted, &w, &h);
    const int line = std::max(1, text->LineHeight(dc));
    lines = std::max(lines, 1);
    if (w <= room && h <= lines * line) return cursor;
    const std::u16string fitted =
        lines > 1 ? text->Wrapped(dc, formatted, room, lines) : text->Ellipsized(dc, formatted, room);
    // The fitted text is drawn as it is: its tildes are no escapes.
    std::u16string shown;
    for (char16_t c : fitted) {
        if (c == u'~') shown += u'~';
        shown += c;
    }
    GraphLabel* label = HeapNewLike<GraphLabel>(axis, text, shown.c_str());
    if (label == nullptr) return cursor;
    // Formatted once: its own text shows it as it is.
    if (GraphText* own = label->OwnText()) own->SetDisplayFormat(u"[General]", graphKindText, true);
    HeapDelete(cursor);
    return label;
}

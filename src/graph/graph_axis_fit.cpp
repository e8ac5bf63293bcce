#include "graph/graph_axis_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "graph/graph_axis.h"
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

// The room left between two labels: a third of the text's height, at least
// three pixels.
int GapOf(const GraphText* text) {
    return std::max(3, std::abs(int(text->font().lfHeight)) / 3);
}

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

}  // namespace

double GraphAxisTickPitch(const GraphModel* graph, const GraphAxis* axis, double length) {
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
    auto fitsAlong = [&] { return !(pitch > 0) || along() + GapOf(text) <= span; };

    // A text that sizes itself is made smaller, down to its floor, until
    // the labels fit along the axis and across its strip.
    if ((!fitsAlong() || across() > cap) && text->autosize()) {
        LONG& height = text->font().lfHeight;
        const int sign = height < 0 ? -1 : 1;
        const int start = std::abs(int(height));
        const int floor = std::min<int>(start, axis->fitFloor);
        double factor = 1.0;
        if (!fitsAlong() && along() > 0) factor = std::min(factor, (span - GapOf(text)) / along());
        if (across() > cap && across() > 0) factor = std::min(factor, double(cap) / across());
        // Text widths follow the height closely enough to pick it at once.
        const int next = std::max(floor, int(start * factor));
        if (next < start) {
            height = LONG(sign * next);
            axis->MeasureLabels(dc, &w, &h);
            keep(w, h);
        }
    }
    int depth = std::min(across(), cap);
    if (fitsAlong()) return depth + ticks;

    const bool upright = (text->font().lfEscapement % 3600) == 0;
    const int gap = GapOf(text);
    if (horizontal && upright) {
        // Two lines, each label with twice the room; else turned upright,
        // each as thick as a line; else every n-th one as it is.
        if (w + gap <= 2 * span && 2 * h <= cap) {
            axis->fitMode = 1;
            axis->fitEvery = user > 0 ? user : 1;
            return 2 * h + ticks;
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

// The tick label cursor of an axis: the first label, the next and (on
// number axes) the previous one, each with its value stored into the
// text report's row and its display value read back. After every step the
// cursor of the previous label belongs to the caller, who hands it to a
// text element or deletes it.
#include <algorithm>
#include <cmath>
#include <string>

#include "graph/graph_axis.h"
#include "graph/graph_model.h"
#include "graph/graph_series.h"
#include "graph/graph_text.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_text_report.h"
#include "graph/graph_value.h"
#include "platform/shr/text16.h"
#include "resources/graph_strings.h"

namespace {

// The longest tick label text measured.
constexpr int kLabelCapacity = 1024;
// The most tick values a scale walks, up and down: more than any division
// count gives.
constexpr int32_t kMostLabels = 40000;

// Whether t, on the transformed scale, is the next tick value of a walk
// from the current one: a finite value about one step away in the
// direction of the walk. A step lost in the current value's magnitude, or
// a value past the largest number, ends the walk.
bool Steps(double current, double t, double step) {
    return std::isfinite(t) && std::fabs(t - current - step) <= std::fabs(step) * 0.5;
}

// A value within 0.0000015 of a multiple of 0.001 becomes that multiple.
double Snap(double x) {
    double e = std::floor(x * 10000000.0) * 0.0001;
    const double i = std::trunc(e);
    const double f = std::fabs(e - i);
    if (f > 0.9985) e = e < 0 ? i - 1 : i + 1;
    else if (f > 0 && f < 0.0015) e = i;
    return e * 0.001;
}

// The same at the magnitude of a step: a step too small for the fixed
// places, or a value too large for them, is snapped in units of the step's
// own power of ten.
double SnapAt(double x, double step) {
    const double a = std::fabs(step);
    if (a == 0 || !std::isfinite(a)) return x;
    if (a >= 1e-4 && std::fabs(x) < 1e290) return Snap(x);
    const double scale = std::pow(10.0, std::floor(std::log10(a)));
    return Snap(x / scale) * scale;
}

}  // namespace

GraphValue* GraphAxis::TakeLabelCursor() {
    GraphValue* cursor = labelCursor;
    labelCursor = nullptr;
    return cursor;
}

int GraphAxis::UseCursor(GraphValue* cursor) {
    labelCursor = cursor;
    if (cursor == nullptr) return -1;
    cursor->ShareText(LabelText());
    labelValue->StoreToReportItem(graph->textReport, 1, textId);
    cursor->LoadFromReportItem(graph->textReport, 1, textColumn);
    return 0;
}

int GraphAxis::FirstLabel() {
    HeapDelete(labelValue);
    labelValue = nullptr;
    if (IsNumeric()) {
        if (!(majorStep > 0) || !(minimumValue < maximumValue)) return -1;
        double start = 0;
        if (minimumValue > 0) start = minimumValue;
        if (maximumValue < 0) start = maximumValue;
        labelValue = HeapNewLike<GraphNumberValue>(this, valueText, start);
    } else {
        if (minValDateTime == nullptr) return -1;
        labelValue = minValDateTime->CloneTo(this);
    }
    if (labelValue == nullptr) return -1;
    labelValue->ShareText(valueText);
    labelIndex = 1;
    labelsWalked = 0;
    if (GraphEnsureTextReport(graph) != 0) return -2;
    if (kind == graphAxisIdSeries) {
        if (graph->SeriesCount() < 1) return -1;
        GraphUpdateSeriesColumns(graph, 1);
        textId = 5;
    } else if (kind == graphAxisIdCategory) {
        textId = 6;
        if (graph->baseType != graphBaseScatter) {
            if (graph->categories->Count() < 1) return -1;
            GraphUpdateCategoryColumns(graph, 1);
        }
    } else {
        textId = 7;
    }
    textColumn = int16_t(GraphDisplayColumn(graph, textId));
    GraphValue* cursor = nullptr;
    GraphValueFromReportItem(this, valueText, graph->textReport, 1, textColumn, &cursor);
    return UseCursor(cursor);
}

int GraphAxis::NextLabel() {
    if (labelCursor == nullptr) return -1;
    if (graph->textReport == nullptr) {
        labelCursor = nullptr;
        return -2;
    }
    ++labelIndex;
    int result = 0;
    if (kind == graphAxisIdSeries) {
        const GraphSeries* s = graph->Series(labelIndex);
        if (s == nullptr || s->name.text() == nullptr) {
            result = -1;
        } else {
            GraphUpdateSeriesColumns(graph, labelIndex);
            result = labelValue->SetText(s->name.text()) < 0 ? -1 : 0;
        }
    } else if (kind == graphAxisIdCategory && graph->baseType != graphBaseScatter) {
        const GraphValue* category = graph->categories->At(labelIndex);
        if (category == nullptr) {
            result = -1;
        } else {
            GraphUpdateCategoryColumns(graph, labelIndex);
            if (labelValue->Assign(*category) != 0) {
                GraphValue* copy = category->CloneTo(this);
                if (copy == nullptr) {
                    result = -1;
                } else {
                    copy->ShareText(valueText);
                    HeapDelete(labelValue);
                    labelValue = copy;
                }
            }
        }
    } else if (++labelsWalked > kMostLabels) {
        result = -1;
    } else if (!IsNumeric()) {
        result = StepDateTime(labelValue);
    } else {
        double n = 0;
        labelValue->GetNumber(&n);
        const double t = SnapAt(ToScale(n) + majorStep, majorStep);
        const double x = FromScale(t);
        const double m = maximumValue;
        const bool beyond = m >= 0 ? (m - x) / m < -0.00001 : (x - m) / m < -0.00001;
        if (beyond || !Steps(ToScale(n), t, majorStep) || !std::isfinite(x)) result = -1;
        else labelValue->SetNumber(x);
    }
    if (result != 0) {
        labelCursor = nullptr;
        return result;
    }
    return UseCursor(labelCursor->CloneTo(this));
}

int GraphAxis::PreviousLabel() {
    if (labelCursor == nullptr) return -2;
    if (!IsNumeric()) {
        labelCursor = nullptr;
        return kind == graphAxisIdCategory && graph->baseType != graphBaseScatter ? -4 : -3;
    }
    if (graph->textReport == nullptr) {
        labelCursor = nullptr;
        return -5;
    }
    double n = 0;
    labelValue->GetNumber(&n);
    const double t = SnapAt(ToScale(n) - majorStep, majorStep);
    const double x = FromScale(t);
    const double m = minimumValue;
    const bool below = m == 0 || (m < 0 ? (m - x) / m < -0.00001 : (x - m) / m < -0.00001);
    if (below || !Steps(ToScale(n), t, -majorStep) || !std::isfinite(x) || ++labelsWalked > kMostLabels) {
        labelCursor = nullptr;
        return -1;
    }
    labelValue->SetNumber(x);
    return UseCursor(labelCursor->CloneTo(this));
}

int GraphAxis::MeasureLabels(HDC dc, int* width, int* height) {
    *width = 0;
    *height = 0;
    if (primaryLine == 5) return 1;
    if (FirstLabel() != 0) {
        HeapDelete(TakeLabelCursor());
        return 0;
    }
    bool upward = true;
    // Every label is drawn with the same text: its font is set up once.
    const GraphTextMeasurer measurer(LabelText(), dc);
    for (;;) {
        GraphValue* shown = labelCursor;
        int w = 0, h = 0;
        char16_t text[kLabelCapacity] = {};
        if (shown != nullptr && shown->Format(text, kLabelCapacity, nullptr) != nullptr &&
            measurer.RotatedExtent(text, &w, &h) == 0) {
            if (w > *width) *width = w;
            if (h > *height) *height = h;
        }
        int step = 0;
        if (upward) {
            step = NextLabel();
            if (step != 0) {
                HeapDelete(shown);
                upward = false;
                if (FirstLabel() != 0) {
                    HeapDelete(TakeLabelCursor());
                    break;
                }
                GraphValue* first = labelCursor;
                step = PreviousLabel();
                HeapDelete(first);
                if (step != 0) break;
                continue;
            }
        } else {
            step = PreviousLabel();
        }
        HeapDelete(shown);
        if (step != 0) break;
    }
    return 0;
}

int GraphAxis::MeasureTitle(HDC dc, int* width, int* height) {
    *width = 0;
    *height = 0;
    const int id = kind == graphAxisIdSeries ? 2 : kind == graphAxisIdCategory ? 3 : kind == graphAxisIdValue ? 4 : 0;
    if (id == 0 || label == nullptr) return -1;
    GraphValue* value = GraphDisplayValue(graph, id, this);
    if (value == nullptr) return -1;
    const int result = value->MeasureText(dc, width, height);
    HeapDelete(value);
    return result;
}

char16_t* GraphAxis::DefaultNumberFormat(char16_t* buffer, int capacity) const {
    if (buffer == nullptr || capacity < 1) return buffer;
    std::u16string format;
    const char16_t* own = valueText != nullptr ? valueText->format().text() : nullptr;
    const char16_t* shared = GraphDefaultFormat();
    if (own != nullptr && (shared == nullptr || text16::Compare(own, shared) != 0)) {
        format = own;
    } else {
        format = GraphString(1009);
        format.resize(std::min<size_t>(format.size(), 31));
        int g = 0, p = 0;
        GraphRangeDigits(maximumValue - minimumValue, 5, &g, &p);
        if (p < 2) format += u".0" + std::u16string(size_t(2 - p), u'0');
    }
    const size_t n = std::min(format.size(), size_t(capacity - 1));
    format.copy(buffer, n);
    buffer[n] = 0;
    return buffer;
}

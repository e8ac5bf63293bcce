/*
 * Gives a chart axis its settings, its two texts and its scale, and turns values into positions
 * along it. A new axis takes type defaults, then general ones; the setters check a change before
 * storing it and compute no steps. Scale then derives the rounded ends, the division count and the
 * steps from the data or from the fixed ends. MajorPitch and the position methods read that
 * result, so they follow Scale. The stepping arithmetic works in scale units, which ToScale and
 * FromScale convert to and from plain values, while minimumValue and maximumValue hold plain
 * values.
 */
#include "graph/graph_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graph/graph_color.h"
#include "graph/graph_model.h"
#include "graph/graph_series.h"
#include "graph/graph_text.h"
#include "graph/graph_value.h"
#include "platform/shr/text16.h"

namespace {

double Round7(double x) {
    return std::floor(x * 10000000.0 + 0.5) * 0.0000001;
}

// A step rounded to 7 decimal places (the noise of the arithmetic gone); a
// step too small for that keeps 9 significant digits instead, so that an
// axis of tiny values keeps its steps.
double RoundStep(double x) {
    // From 1e-4 up, seven places still leave at least four significant digits.
    if (std::fabs(x) >= 1e-4) return Round7(x + 1e-12);
    if (x == 0 || !std::isfinite(x)) return x;
    // For 3e-9 the exponent is -9, so q is 1e-17 and the step is rounded as 3e8 units of q.
    const double q = std::pow(10.0, std::floor(std::log10(std::fabs(x))) - 8);
    return std::round(x / q) * q;
}

// A null value counts as 0.
double NumberOf(const GraphValue* value) {
    double n = 0;
    if (value != nullptr) value->GetNumber(&n);
    return n;
}

}  // namespace

// Reads g and p off the printed exponent: 250 prints as 2.5e+02 and gives g 2, p 3; 0.03 gives g
// 3, p -1. The first digit's unit is thus 10 to the power p - 1. Zero and non-finite ranges give
// 0, 0, so callers test g before using p.
void GraphLeadingDigit(double range, int* g, int* p) {
    *g = 0;
    *p = 0;
    if (!std::isfinite(range) || range == 0) return;
    // Thirteen significant digits: the noise of the arithmetic rounds away,
    // and no magnitude is too small or too large.
    char text[64];
    std::snprintf(text, sizeof text, "%.12e", std::fabs(range));
    const char* exponent = std::strchr(text, 'e');
    if (text[0] < '1' || text[0] > '9' || exponent == nullptr) return;
    *g = text[0] - '0';
    *p = std::atoi(exponent + 1) + 1;
}

// Same g and p as GraphLeadingDigit, but after rounding to the given decimal places: 0.03 with two
// places gives 3 and -1, while with one place it prints as 0.0 and leaves both 0.
void GraphRangeDigits(double range, int places, int* g, int* p) {
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", places, std::fabs(range));
    const char* point = std::strchr(text, '.');
    const size_t pointAt = point != nullptr ? size_t(point - text) : std::strlen(text);
    *g = 0;
    *p = 0;
    for (size_t i = 0; text[i] != 0; ++i) {
        if (text[i] < '1' || text[i] > '9') continue;
        *g = text[i] - '0';
        // Digits before the point from this one on, or minus the zeros
        // between the point and this digit.
        *p = i < pointAt ? int(pointAt - i) : -int(i - pointAt - 1);
        return;
    }
}

// The graph must already have its baseType, since ApplyTypeDefaults reads it. Both texts are
// copies of baseText, so changing the axis's fonts or colours leaves the base text alone.
GraphAxis::GraphAxis(GraphModel* g, int axisKind, GraphAttributeSet* set, const GraphText& baseText)
    : GraphAttributeHolder(set), graph(g), kind(axisKind) {
    valueText = HeapNewLike<GraphText>(this, baseText, set);
    ownsValueText = valueText != nullptr ? 1 : 0;
    if (valueText != nullptr) valueText->SetBackColor(graphColorTransparent);
    label = HeapNewLike<GraphLabel>(this, const_cast<GraphText*>(&baseText), nullptr);
    if (label != nullptr) {
        if (GraphText* own = label->OwnText()) {
            own->ApplyAttributes(set);
            own->SetBackColor(graphColorTransparent);
        }
    }
    ApplyTypeDefaults();
    // Runs last, so where both defaults methods set a field (data type, maximum, origin line) the
    // value from here stands.
    ApplyNewAxisDefaults();
}

// Copies the settings and the computed steps, and clones the objects the axis owns. The division
// count, labelCursor, labelValue and fitText are not taken over; AutoscaleNumber works out the
// count again.
GraphAxis::GraphAxis(GraphModel* g, const GraphAxis& source, GraphAttributeSet* set)
    : GraphAttributeHolder(source, set), graph(g), kind(source.kind), autoscale(source.autoscale),
      minimumValue(source.minimumValue), maximumValue(source.maximumValue), majorStep(source.majorStep),
      minorStep(source.minorStep), roundTo(source.roundTo), majorDivisions(source.majorDivisions),
      minorDivisions(source.minorDivisions), scaleValue(source.scaleValue), scaleType(source.scaleType),
      frame(source.frame), primaryLine(source.primaryLine), secondaryLine(source.secondaryLine),
      majorGridLine(source.majorGridLine), minorGridLine(source.minorGridLine), dropLines(source.dropLines),
      originLine(source.originLine), majorTic(source.majorTic), minorTic(source.minorTic),
      shadeBackEdge(source.shadeBackEdge), dataType(source.dataType),
      displayEveryNLabels(source.displayEveryNLabels), roundToUnit(source.roundToUnit),
      tickUnit(source.tickUnit) {
    // Cloned rather than shared, because each axis deletes its own end values in its destructor.
    if (source.minValDateTime != nullptr) minValDateTime = source.minValDateTime->CloneTo(this);
    if (source.maxValDateTime != nullptr) maxValDateTime = source.maxValDateTime->CloneTo(this);
    if (source.valueText != nullptr) {
        valueText = HeapNewLike<GraphText>(this, *source.valueText, set);
        ownsValueText = valueText != nullptr ? 1 : 0;
        if (valueText != nullptr) valueText->ApplyAttributes(set);
    }
    if (source.label != nullptr) {
        label = static_cast<GraphLabel*>(source.label->CloneTo(this));
        if (label != nullptr) {
            if (GraphText* own = label->OwnText()) own->ApplyAttributes(set);
        }
    }
}

GraphAxis::~GraphAxis() {
    HeapDelete(label);
    // The tick text is deleted only by an axis that made it; the flag must change together with
    // the pointer.
    if (ownsValueText != 0) HeapDelete(valueText);
    HeapDelete(minValDateTime);
    HeapDelete(maxValDateTime);
    HeapDelete(labelCursor);
    HeapDelete(labelValue);
    HeapDelete(fitText);
}

void GraphAxis::ApplyNewAxisDefaults() {
    autoscale = 1;
    minimumValue = 0;
    maximumValue = kind == graphAxisIdValue ? 100.0 : 0;
    roundTo = 0;
    roundToUnit = 0;
    majorDivisions = minorDivisions = 0;
    scaleValue = scaleType = 0;
    frame = primaryLine = 0;
    secondaryLine = majorGridLine = minorGridLine = dropLines = 5;
    originLine = kind == graphAxisIdValue ? 0 : 5;
    majorTic = 2;
    minorTic = 0;
    shadeBackEdge = kind == graphAxisIdCategory ? 1 : 0;
    dataType = kind == graphAxisIdValue ? 2 : 1;
    displayEveryNLabels = 0;
}

bool GraphAxis::IsScaleAxis() const {
    // The category axis of a scatter chart carries measured values, so it is scaled as a value
    // axis is.
    return kind == graphAxisIdValue || (kind == graphAxisIdCategory && graph->baseType == graphBaseScatter);
}

bool GraphAxis::IsNumeric() const {
    return dataType == graphKindNumber && IsScaleAxis();
}

// Places the texts and sets the data type from the axis kind and the chart's base type. A bar
// chart lies on its side, so its category and value axes swap placements, and the title turned by
// 900 tenths of a degree moves from the value axis to the category axis.
void GraphAxis::ApplyTypeDefaults() {
    GraphText* labelText = label != nullptr ? label->text() : nullptr;
    auto place = [](GraphText* t, int h, int v, int escapement) {
        if (t == nullptr) return;
        t->SetAlignment(h, v);
        // A negative escapement leaves the font's angle as it is; the tick texts use this.
        if (escapement >= 0) t->font().lfEscapement = escapement;
    };
    auto recompile = [this](int type) {
        // Keeps the format's text and only has it read again for the new data type.
        if (valueText != nullptr) valueText->SetDisplayFormat(valueText->format().text(), type, false);
    };
    const bool bar = graph->baseType == graphBaseBar;
    if (kind == graphAxisIdSeries) {
        place(labelText, 1, 0, 0);
        place(valueText, 0, 2, -1);
        recompile(graphKindText);
    } else if (kind == graphAxisIdCategory) {
        if (graph->baseType == graphBaseScatter) {
            dataType = graphKindNumber;
            maximumValue = 100.0;
            majorDivisions = 0;
            originLine = 0;
        } else {
            dataType = graphKindText;
        }
        recompile(dataType);
        place(labelText, 1, bar ? 2 : 0, bar ? 900 : 0);
        place(valueText, bar ? 2 : 1, bar ? 2 : 0, -1);
    } else {
        dataType = graphKindNumber;
        recompile(graphKindNumber);
        place(labelText, 1, bar ? 0 : 2, bar ? 0 : 900);
        place(valueText, bar ? 1 : 2, bar ? 0 : 2, -1);
    }
}

// Returns 1 when unchanged, -1 when the axis kind or chart refuses the type, else 0. Type 0 asks
// for the axis's default and is resolved only after the equality test, so it goes through the
// reset even when the default is already in force.
int GraphAxis::SetDataType(int type) {
    if (type == dataType) return 1;
    if (kind == graphAxisIdSeries) {
        if (type != 0 && type != graphKindText) return -1;
        type = graphKindText;
        // Each branch resets the graph only after its checks have passed, so a refused type leaves
        // the chart as it was.
        GraphReset(graph, 1);
    } else if (kind == graphAxisIdCategory) {
        const bool scatter = graph->baseType == graphBaseScatter;
        if (type == 0) type = scatter ? graphKindNumber : graphKindText;
        if (type < graphKindText || type > graphKindTime || (scatter && type == graphKindText)) return -1;
        GraphReset(graph, 2);
    } else {
        if (type == 0) type = graphKindNumber;
        if (type < graphKindNumber || type > graphKindTime) return -1;
        // Pie and stacked charts add values up or take shares of them, which needs numbers.
        if ((graph->baseType == graphBasePie || graph->stacked != 0) && type != graphKindNumber) return -1;
        GraphReset(graph, 3);
    }
    dataType = type;
    // Starts each type with a unit that SetRoundToUnit accepts for it.
    roundToUnit = type == graphKindText ? 9 : type == graphKindNumber ? 8 : 0;
    if (valueText != nullptr) {
        const HeapString& format = valueText->format();
        // The two default formats are exchanged when the type changes to or from time; another
        // format is kept and read under the new type.
        if (type == graphKindTime && format.text() != nullptr && text16::EqualNoCase(format.view(), u"[general]")) {
            valueText->SetDisplayFormat(u"[TIME]", type, true);
        } else if (type != graphKindTime && format.text() != nullptr &&
                   text16::EqualNoCase(format.view(), u"[time]")) {
            valueText->SetDisplayFormat(u"[General]", type, true);
        } else {
            valueText->SetDisplayFormat(format.text() != nullptr ? format.text() : u"[General]", type, false);
        }
    }
    GraphRefreshSampleData(graph);
    return 0;
}

// Unit 0 is allowed for every type. Date-times take 1 to 7, split into 1 to 3 for dates and 4 to 7
// for times, so unit 5 is refused on a date axis and accepted on a time axis.
int GraphAxis::SetRoundToUnit(int unit) {
    bool ok = unit == 0;
    switch (dataType) {
    case graphKindText: ok = ok || unit == 9; break;
    case graphKindNumber: ok = ok || unit == 8; break;
    case graphKindDateTime: ok = ok || (unit >= 1 && unit <= 7); break;
    case graphKindDate: ok = ok || (unit >= 1 && unit <= 3); break;
    case graphKindTime: ok = ok || (unit >= 4 && unit <= 7); break;
    default: break;
    }
    if (!ok) return -1;
    roundToUnit = unit;
    return 0;
}

// A scale's ends are finite numbers: an infinite end is refused as an
// empty range is.
int GraphAxis::SetMinimum(double value) {
    if (dataType != graphKindNumber) return 1;
    // The comparison is negated so that a NaN, for which every comparison is false, is refused
    // too.
    if (!(value < maximumValue) || !std::isfinite(value)) return -1;
    // The steps keep their old values until the next Scale, which under autoscale also replaces
    // this end.
    minimumValue = value;
    return 0;
}

int GraphAxis::SetMaximum(double value) {
    if (dataType != graphKindNumber) return 1;
    if (!(value > minimumValue) || !std::isfinite(value)) return -1;
    maximumValue = value;
    return 0;
}

int GraphAxis::SetRange(double minimum, double maximum) {
    if (dataType != graphKindNumber) return 1;
    if (!(minimum < maximum) || !std::isfinite(minimum) || !std::isfinite(maximum)) return -1;
    minimumValue = minimum;
    maximumValue = maximum;
    return 0;
}

// The slot owns its value: the old one is deleted unless it is the same object, and null empties
// the slot.
void GraphAxis::ReplaceValue(GraphValue*& slot, GraphValue* value) {
    if (slot != value) HeapDelete(slot);
    slot = value;
}

namespace {

// A date-time value sharing the axis's tick text (a private one with the
// date-time default format when that text is not of kind 3).
GraphDateTimeValue* AxisDateTime(GraphAxis* axis, const shDateTime& record) {
    GraphDateTimeValue* v = HeapNewLike<GraphDateTimeValue>(axis, axis->valueText, nullptr);
    if (v == nullptr) return nullptr;
    if (axis->valueText != nullptr && axis->valueText->formatKind() != graphKindDateTime) {
        v->SetDisplayFormat(u"[General]", true);
    }
    v->SetDateTime(record);
    return v;
}

}  // namespace

// Without a maximum any minimum is accepted. The new value is compared before it replaces the old,
// so a refusal deletes only the new one and keeps the range.
int GraphAxis::SetMinimumDateTime(const shDateTime& value) {
    GraphDateTimeValue* v = AxisDateTime(this, value);
    if (v == nullptr) return -2;
    if (maxValDateTime != nullptr && maxValDateTime->Compare(*v) <= 0) {
        HeapDelete(v);
        return -3;
    }
    ReplaceValue(minValDateTime, v);
    return 0;
}

int GraphAxis::SetMaximumDateTime(const shDateTime& value) {
    // A maximum needs a minimum to be compared with, so the minimum must be set first.
    if (minValDateTime == nullptr) return -1;
    GraphDateTimeValue* v = AxisDateTime(this, value);
    if (v == nullptr) return -3;
    if (v->Compare(*minValDateTime) <= 0) {
        HeapDelete(v);
        return -4;
    }
    ReplaceValue(maxValDateTime, v);
    return 0;
}

// Both ends are built and compared with each other before either slot changes, so a failure keeps
// the old range and a move past the old ends is possible.
int GraphAxis::SetDateTimeRange(const shDateTime& minimum, const shDateTime& maximum) {
    GraphDateTimeValue* lo = AxisDateTime(this, minimum);
    GraphDateTimeValue* hi = AxisDateTime(this, maximum);
    if (lo == nullptr || hi == nullptr) {
        HeapDelete(lo);
        HeapDelete(hi);
        return -6;
    }
    if (hi->Compare(*lo) <= 0) {
        HeapDelete(lo);
        HeapDelete(hi);
        return -3;
    }
    ReplaceValue(minValDateTime, lo);
    ReplaceValue(maxValDateTime, hi);
    return 0;
}

int GraphAxis::SetLabelText(const char16_t* text) {
    return label != nullptr ? label->SetText(text) : -1;
}

// ---- scaling ----

double GraphAxis::ToScale(double value) const {
    // Zero and negative values have no logarithm and become 0, the place of the value 1. The round
    // trip therefore holds for positive values only: 1000 goes to 3 and back, but -5 comes back as
    // 1.
    if (scaleType == 1) return value > 0 ? std::log10(value) : 0;
    if (scaleType == 2) return value > 0 ? std::log(value) : 0;
    return value;
}

double GraphAxis::FromScale(double value) const {
    switch (scaleType) {
    case 0: return value;
    case 1: return std::pow(10.0, value);
    case 2: return std::exp(value);
    default: return 0;
    }
}

// Returns 1 and leaves the scale alone when autoscale lacks an end of the data; with fixed ends
// both arguments may be null. An axis that is not a scale keeps only its first label, the first
// category or the first series' name, in minValDateTime.
int GraphAxis::Scale(const GraphValue* minimum, const GraphValue* maximum) {
    if (autoscale == 1 && (minimum == nullptr || maximum == nullptr)) return 1;
    if (IsScaleAxis()) {
        if (dataType == graphKindNumber) return AutoscaleNumber(minimum, maximum);
        if (dataType >= graphKindDateTime && dataType <= graphKindTime) return AutoscaleDateTime(minimum, maximum);
        return -1;
    }
    if (autoscale == 1) {
        // Cleared before the lookups below, so an autoscaled axis whose lookup fails is left
        // without end values.
        ReplaceValue(minValDateTime, nullptr);
        ReplaceValue(maxValDateTime, nullptr);
    }
    if (kind == graphAxisIdCategory) {
        if (graph->categories == nullptr) return -3;
        const GraphValue* first = graph->categories->At(1);
        if (first == nullptr) return -4;
        GraphValue* copy = first->CloneTo(this);
        // The copy uses this axis's tick text, so the first label follows the axis's format and
        // font.
        if (copy != nullptr) copy->ShareText(valueText);
        ReplaceValue(minValDateTime, copy);
        return 0;
    }
    const GraphSeries* first = graph->Series(1);
    if (first == nullptr) return -2;
    if (first->nameLabel == nullptr) return -3;
    GraphValue* copy = first->nameLabel->CloneTo(this);
    if (copy != nullptr) copy->ShareText(valueText);
    ReplaceValue(minValDateTime, copy);
    return 0;
}

namespace {

// The first digit g and decimal point position p of hi - lo, also when the
// difference is past the largest number (data near +-1.7e308): then from
// a tenth of it.
void SpanDigits(double lo, double hi, int* g, int* p) {
    const double range = hi - lo;
    if (std::isfinite(range)) {
        GraphLeadingDigit(range, g, p);
        return;
    }
    // Each end is divided before subtracting, as the difference itself overflows. For +-1.7e308
    // the tenth is 3.4e307, giving g 3 and p 308, and the increment restores p to 309.
    GraphLeadingDigit(hi / 10 - lo / 10, g, p);
    if (*g != 0) ++*p;
}

// The share of the range from lo to hi that x lies above lo, without
// overflow at any magnitude (the halves are exact).
double Share(double x, double lo, double hi) {
    // Equal ends divide by zero, so callers rule them out first or test the result.
    return (x * 0.5 - lo * 0.5) / (hi * 0.5 - lo * 0.5);
}

// The smallest of 1, 2 and 5 times a power of ten that is at least x > 0.
double RoundUpStep(double x) {
    // For 0.03 the unit is 0.01 and m is 3, so the step becomes 0.05; 70 has m 7 and becomes 100.
    int g = 0, p = 0;
    GraphLeadingDigit(x, &g, &p);
    const double unit = std::pow(10.0, p - 1);
    const double m = x / unit;
    return (m <= 1 ? 1 : m <= 2 ? 2 : m <= 5 ? 5 : 10) * unit;
}

}  // namespace

// Widens the ends to whole units e, picks a division count, then derives the steps. For linear
// data 12 to 87 with no settings, the low end becomes 0, e is 10, the high end 90, and nine units
// reduce to three divisions of 30. With fixed ends only the count and steps are computed.
int GraphAxis::AutoscaleNumber(const GraphValue* minimum, const GraphValue* maximum) {
    double lo = 0, hi = 0;
    if (autoscale == 1) {
        lo = ToScale(NumberOf(minimum));
        hi = ToScale(NumberOf(maximum));
        // Only finite values have a place on a scale.
        if (!std::isfinite(lo)) lo = 0;
        if (!std::isfinite(hi)) hi = 0;
        // An autoscaled range always includes scale zero, which is the value 1 on a logarithmic
        // scale.
        if (lo > 0) lo = 0;
        if (hi < 0) hi = 0;
        if (lo == hi) {
            lo *= 0.5;
            hi *= 2;
        }
        if (lo == 0 && hi == 0) hi = scaleType == 0 ? 10.0 : 1.0;
    } else {
        lo = ToScale(minimumValue);
        hi = ToScale(maximumValue);
    }
    // Kept from before the rounding, for the fallback below when the rounded ends overflow.
    const double dataLo = lo, dataHi = hi;
    // On a base-10 logarithmic scale the unit stays 1, so the ends fall on whole powers of ten.
    double e = 1.0;
    if (scaleType != 1) {
        // The unit is a power of ten below the range's first digit (its
        // half for a first digit below 4 on a linear scale), at every
        // magnitude alike: data of 3e-9 scale as data of 3 do.
        int g = 0, p = 0;
        SpanDigits(lo, hi, &g, &p);
        if (g != 0) e = std::pow(10.0, p - 1);
        // With data up to 23 the unit is 5 instead of 10, so the scale ends at 25 and not at 30.
        if (scaleType == 0 && g != 0 && g < 4) e *= 0.5;
    }
    if (roundTo > 0 && autoscale == 1) {
        const double t = ToScale(roundTo);
        // A roundTo of 1 has logarithm 0, which cannot be divided by, so the plain number serves
        // as the unit.
        e = t != 0 ? t : roundTo;
    }
    if (autoscale == 1) {
        // Rounds outwards to whole units, with 0.99999 instead of 1 so that an end already on a
        // multiple stays there: 9 units give 9.99999 and truncate to 9, while 8.7 also give 9.
        hi = std::trunc(hi / e + 0.99999) * e;
        lo = std::trunc(lo / e - 0.99999) * e;
        // Reached when the unit dwarfs the data, as with a roundTo of 1e9 for data up to 87.
        if (lo == 0 && hi == 0) hi = ToScale(100.0);
    }
    int d = 0;
    if (majorDivisions > 0) {
        d = majorDivisions;
    } else {
        // Counted from the ends' own units: the range itself may be past
        // the largest number, the count past the largest int.
        const double units = std::trunc(hi / e - lo / e + 0.5);
        d = std::isfinite(units) ? int(std::clamp(units, 0.0, 1e9)) : 0;
        // A single unit is split into four: data up to 87 with a roundTo of 100 get steps of 25.
        if (d == 1) d = 4;
        // Brings the count down to 7 or less by dividing out small factors, which keeps the ticks
        // on whole units: 14 becomes 7 and 9 becomes 3. A count with none of these factors, such
        // as 11, becomes 5 and its ticks fall between units.
        while (d > 7) {
            if (d % 2 == 0) d /= 2;
            else if (d % 3 == 0) d /= 3;
            else if (d % 5 == 0) d /= 5;
            else if (d % 7 == 0) d /= 7;
            else d = 5;
            while (2 * d < 5) d *= 2;
        }
    }
    divisions = int16_t(d);
    if (autoscale != 1) {
        const int n = divisions > 0 ? divisions : 5;
        // Each end is divided first because the range itself may overflow.
        majorStep = RoundStep(hi / n - lo / n);
    } else {
        if (lo < 0 && hi > 0) {
            if (divisions < 2) divisions = 2;
            // Puts a tick exactly on zero. x is the share of the N divisions above zero and k the
            // nearest whole count. One end fixes the step and the other is pushed outwards, so no
            // data are cut off: -20 to 70 with N 3 gives x 2.33 and k 2, hence steps of 35 from
            // -35 to 70.
            const int N = divisions;
            const double x = N * (hi * 0.5) / (hi * 0.5 - lo * 0.5);
            const int k = int(std::trunc(x + 0.5));
            // Rounding has left no division below zero, so one is reserved there; k == 0 does the
            // same above.
            if (k == N) {
                majorStep = hi / (N - 1);
                lo = -majorStep;
            } else if (k == 0) {
                majorStep = -lo / (N - 1);
                hi = majorStep;
            } else if (k < x) {
                majorStep = hi / k;
                lo = -(N - k) * majorStep;
            } else {
                majorStep = -lo / (N - k);
                hi = majorStep * k;
            }
        } else {
            // Zero is at one end here, so an even split puts a tick on it. A step of 0 is caught
            // by the test below.
            majorStep = divisions <= 0 ? 0 : RoundStep(hi / divisions - lo / divisions);
        }
        if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(majorStep) || !(majorStep > 0)) {
            // Values near the largest number leave no room for whole steps
            // at both ends: the scale runs from the data's own ends, its
            // ticks at multiples of a round step from the origin.
            majorStep = RoundUpStep(dataHi / 8 - dataLo / 8);
            const double up = std::ceil(dataHi / majorStep) * majorStep;
            const double down = std::floor(dataLo / majorStep) * majorStep;
            // A rounded end is used where it is finite. For 0 to 1.7e308 the step is 5e307 and the
            // next multiple overflows, so the scale stops at 1.7e308 with a partial fourth
            // division.
            hi = std::isfinite(up) ? up : dataHi;
            lo = std::isfinite(down) ? down : dataLo;
            divisions = int16_t(std::clamp(std::ceil(hi / majorStep) - std::floor(lo / majorStep), 1.0, 32767.0));
        }
        maximumValue = FromScale(hi);
        minimumValue = FromScale(lo);
    }
    // Both steps are in scale units, so on a logarithmic axis they are differences of logarithms.
    minorStep = minorDivisions <= 0 ? 0 : RoundStep(majorStep / minorDivisions);
    return 0;
}

// Returns the distance between major ticks in the unit of length. With a step of 5e307 on 0 to
// 1.7e308, a length of 340 gives 100, not the 85 of an even split into four.
double GraphAxis::MajorPitch(double length) const {
    const double whole = length / (divisions > 0 ? divisions : 5);
    if (!IsNumeric() || !(majorStep > 0)) return whole;
    // A scale whose ends are not whole steps places its ticks by the
    // step's share of the range.
    const double lo = ToScale(minimumValue), hi = ToScale(maximumValue);
    const double share = Share(lo + majorStep, lo, hi);
    if (!std::isfinite(share) || !(share > 0)) return whole;
    const double steps = 1 / share;
    // When the steps fill the range, the plain quotient is returned, free of the rounding noise in
    // the share.
    if (std::fabs(steps - (divisions > 0 ? divisions : 5)) < 1e-6 * steps) return whole;
    return length * share;
}

int32_t GraphAxis::Position(int32_t start, int32_t end, double value) const {
    // Such values are drawn at the zero line, or at the start when it is off the scale. The call
    // back from ZeroPosition passes 1 on the two logarithmic scales, so it does not enter this
    // branch again.
    if (scaleType != 0 && value <= 0) {
        const int32_t zero = ZeroPosition(start, end);
        return zero == -1 ? start : zero;
    }
    double z = ToScale(value);
    const double lo = ToScale(minimumValue), hi = ToScale(maximumValue);
    if (hi - lo == 0 || std::isnan(z)) return start;
    // Values outside the scale are held at its ends, so the position stays between start and end.
    if (z < lo) z = lo;
    if (z > hi) z = hi;
    const double offset = double(end - start) * Share(z, lo, hi);
    // Rounds to the nearest unit in either direction. From 300 down to 100 an offset of -50.6
    // becomes -51 and gives 249; adding 0.5 there would give 250.
    return start + int32_t(std::trunc(offset + (end < start ? -0.5 : 0.5)));
}

// The unrounded counterpart of Position, for callers that go on calculating with the result.
double GraphAxis::PositionExact(int32_t start, int32_t end, double value) const {
    double z = ToScale(value);
    const double lo = ToScale(minimumValue), hi = ToScale(maximumValue);
    if (hi - lo == 0 || std::isnan(z)) return start;
    if (z < lo) z = lo;
    if (z > hi) z = hi;
    return start + Share(z, lo, hi) * (end - start);
}

// Returns -1 when scale zero lies outside the ends. On a logarithmic scale it is the line of the
// value 1.
int32_t GraphAxis::ZeroPosition(int32_t start, int32_t end) const {
    if (ToScale(minimumValue) > 0 || ToScale(maximumValue) < 0) return -1;
    return Position(start, end, FromScale(0));
}

double GraphAxis::ZeroPositionExact(int32_t start, int32_t end) const {
    if (ToScale(minimumValue) > 0 || ToScale(maximumValue) < 0) return -1;
    return PositionExact(start, end, FromScale(0));
}

// A value that reads as a number takes the numeric scale; otherwise its date-time is held between
// the two end values. Without a value, a readable date-time or both ends, the position is start.
int32_t GraphAxis::ValuePosition(int32_t start, int32_t end, const GraphValue* value) const {
    if (value == nullptr) return start;
    double n = 0;
    if (value->GetNumber(&n) == 0) return Position(start, end, n);
    shDateTime at{};
    if (value->GetDateTime(&at) != 0 || minValDateTime == nullptr) return start;
    if (value->Compare(*minValDateTime) < 0) return start;
    if (maxValDateTime == nullptr) return start;
    if (value->Compare(*maxValDateTime) > 0) return end;
    return DateTimePosition(start, end, value);
}

// Places tick 2 to 9 within one power of ten from start to end by its decimal logarithm: over a
// length of 200, tick 5 lies at 139.8 and is rounded to 140.
int32_t GraphAxis::LogTickPosition(int32_t start, int32_t end, int index) const {
    static constexpr double kLog[10] = {0, 0, 0.301029995, 0.477121254, 0.602059991,
                                        0.698970004, 0.77815125, 0.84509804, 0.903089987, 0.95424509};
    if (index < 2) return start;
    if (index > 9) return end;
    const double offset = (end - start) * kLog[index];
    return start + int32_t(std::trunc(offset + (offset < 0 ? -0.5 : 0.5)));
}

// Only texts with autosize on follow; one with it off keeps its height.
void GraphAxis::SetTextHeight(int height) {
    GraphText* labelText = label != nullptr ? label->text() : nullptr;
    if (labelText != nullptr && labelText->autosize()) labelText->SetFontHeight(height);
    if (valueText != nullptr && valueText->autosize()) valueText->SetFontHeight(height);
}

// Multiplies the current height, so repeated calls add up: a height of 12 scaled by 1.5 twice
// becomes 27.
void GraphAxis::ScaleTextHeight(double factor) {
    // Kept to 16 bits, as the font record holds it; the labels' own copy of
    // the text with it.
    for (GraphText* text : {valueText, fitText}) {
        if (text != nullptr && text->autosize()) text->SetFontHeight(int16_t(int(text->font().lfHeight * factor + 0.5)));
    }
    // The labels are measured again at their new size.
    fitWidth = fitHeight = 0;
}

// Date and time scales: an axis whose values are dates, times or both is
// scaled in whole calendar units (years down to microseconds), its ends
// aligned so that ticks fall on round calendar values; values map to
// device positions by their calendar distance from the minimum, and tick
// values step by one major step at a time.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graph/graph_axis.h"
#include "graph/graph_value.h"

namespace {

enum : int {
    unitYears = 1,
    unitMonths = 2,
    unitDays = 3,
    unitHours = 4,
    unitMinutes = 5,
    unitSeconds = 6,
    unitMicroseconds = 7,
};

GraphDateTimeValue* AsDateTime(GraphValue* value) {
    if (value == nullptr) return nullptr;
    const int k = value->Kind();
    return k >= graphKindDateTime && k <= graphKindTime ? static_cast<GraphDateTimeValue*>(value) : nullptr;
}

shDateTime RecordOf(const GraphValue* value) {
    shDateTime r{};
    if (value != nullptr) value->GetDateTime(&r);
    return r;
}

bool HasDate(const shDateTime& r) {
    return r.year != shDateNullYear;
}

bool HasTime(const shDateTime& r) {
    return r.hour != shTimeNullHour;
}

// Changes the record of a date-time value through an editing function.
template <typename Edit>
void EditRecord(GraphDateTimeValue* value, Edit edit) {
    shDateTime r = value->record();
    edit(r);
    value->SetDateTime(r);
}

// Cuts the smaller parts off a maximum; true when that moved it earlier,
// so that the caller moves it up by one unit and it stays above the data.
template <typename Edit>
bool Truncate(GraphDateTimeValue* value, Edit edit) {
    const shDateTime before = value->record();
    shDateTime r = before;
    edit(r);
    value->SetDateTime(r);
    return r.fraction != before.fraction || r.second != before.second || r.minute != before.minute ||
           r.hour != before.hour;
}

void ToMidnight(shDateTime& r) {
    r.fraction = 0;
    r.second = 0;
    r.minute = 0;
    if (HasTime(r)) r.hour = 0;
}

// Steps of a decimal span: 2, 1, 0.5 or 0.2 times its power of ten.
int DecimalStep(double units) {
    if (!(units > 0)) return 0;
    const double f = std::pow(10.0, std::trunc(std::log10(units)));
    const double t = units / f;
    const double factor = t > 8.0 ? 2.0 : t > 4.0 ? 1.0 : t > 1.6 ? 0.5 : 0.2;
    return int(std::trunc(factor * f));
}

int64_t Days(const shDateTime& a, const shDateTime& b) {
    return shDateDiffDays(a, b);
}

int64_t Seconds(const shDateTime& a, const shDateTime& b) {
    return shTimeDiffSeconds(a, b);
}

int AdvanceBy(GraphDateTimeValue* value, int unit, int n) {
    switch (unit) {
    case unitYears: return value->AddYears(n);
    case unitMonths: return value->AddMonths(n);
    case unitDays: return value->AddDays(n);
    case unitHours: return value->AddHours(n);
    case unitMinutes: return value->AddMinutes(n);
    case unitSeconds: return value->AddSeconds(n);
    case unitMicroseconds: return value->AddMicroseconds(n);
    default: return -1;
    }
}

int MonthLength(const shDateTime& r) {
    const int length = shDaysInMonth(int(r.year) + 1900, r.month);
    return length > 0 ? length : 30;
}

}  // namespace

int GraphAxis::AutoscaleDateTime(const GraphValue* dataMinimum, const GraphValue* dataMaximum) {
    // 1. The ends: the data's own, unless the user's are kept. The minimum
    // is aligned to whole steps of the unit the span calls for (step 5), not
    // to the midnight of its day: a span of minutes keeps its minutes.
    const bool fromData = autoscale == 1 || minValDateTime == nullptr || maxValDateTime == nullptr;
    if (fromData) {
        if (dataMinimum == nullptr || dataMaximum == nullptr) return 1;
        GraphValue* lo = dataMinimum->CloneTo(this);
        GraphValue* hi = dataMaximum->CloneTo(this);
        if (AsDateTime(lo) == nullptr || AsDateTime(hi) == nullptr) {
            HeapDelete(lo);
            HeapDelete(hi);
            return 1;
        }
        ReplaceValue(minValDateTime, lo);
        ReplaceValue(maxValDateTime, hi);
    }
    GraphDateTimeValue* lo = AsDateTime(minValDateTime);
    GraphDateTimeValue* hi = AsDateTime(maxValDateTime);
    if (lo == nullptr || hi == nullptr) return 1;
    // 2.
    lo->ShareText(valueText);
    hi->ShareText(valueText);
    // 3. Equal ends (every value at one instant) open a span from that
    // instant, which stays the minimum, its first tick and label: half a day
    // for a time of day, a week for a date.
    const bool instant = lo->Compare(*hi) == 0;
    if (instant) {
        const shDateTime at = lo->record();
        const bool timeOfDay = dataType == graphKindTime ||
                               (dataType != graphKindDate && HasTime(at) &&
                                (at.hour != 0 || at.minute != 0 || at.second != 0 || at.fraction != 0));
        if (timeOfDay) hi->AddHours(12);
        else hi->AddDays(7);
    }
    // The data's minimum cut to a multiple of v of a unit of time: what is
    // below the unit goes, and the unit's own count drops to the multiple.
    const bool alignMinimum = fromData && !instant && HasTime(lo->record());
    auto alignDown = [&](int unit, int v) {
        if (!alignMinimum) return;
        EditRecord(lo, [unit, v](shDateTime& r) {
            switch (unit) {
            case unitHours:
                r.fraction = 0, r.second = 0, r.minute = 0;
                r.hour = uint8_t(r.hour - r.hour % v);
                break;
            case unitMinutes:
                r.fraction = 0, r.second = 0;
                r.minute = uint8_t(r.minute - r.minute % v);
                break;
            case unitSeconds:
                r.fraction = 0;
                r.second = uint8_t(r.second - r.second % v);
                break;
            default:
                r.fraction = r.fraction - r.fraction % uint32_t(v);
                break;
            }
        });
    };
    // 4. The step: v units.
    int v = 0;
    int unit = tickUnit;
    if (roundTo > 0) {
        v = int(std::min(std::trunc(roundTo), 1e9));
        unit = roundToUnit;
    } else {
        const shDateTime a = hi->record(), b = lo->record();
        if (dataType == graphKindDateTime || dataType == graphKindDate) {
            const int64_t d = Days(a, b);
            if (d > 1461) {
                const int64_t y = d / 365;
                const int64_t u = (d - (y % 4) - 1) / 365 + 1;
                v = DecimalStep(double(u));
                unit = unitYears;
            } else if (d > 122) {
                const int64_t m = int64_t((d - 1) / 30.5) + 1;
                v = m > 32 ? 6 : m > 16 ? 4 : m > 8 ? 2 : 1;
                unit = unitMonths;
            } else if (d > 4 || dataType == graphKindDate) {
                v = d > 56 ? 14 : d > 28 ? 7 : d > 16 ? 4 : d > 8 ? 2 : 1;
                unit = unitDays;
            }
        }
        if (v == 0) {
            const int64_t s = Days(a, b) * 86400 + Seconds(a, b);
            if (s > 14400) {
                const int64_t h = (s - 1) / 3600 + 1;
                v = h > 48 ? 12 : h > 32 ? 6 : h > 16 ? 4 : h > 8 ? 2 : 1;
                unit = unitHours;
            } else if (s > 240) {
                const int64_t m = (s - 1) / 60 + 1;
                v = m > 160 ? 30 : m > 40 ? 10 : m > 16 ? 5 : m > 8 ? 2 : 1;
                unit = unitMinutes;
            } else if (s > 4) {
                v = s > 160 ? 30 : s > 40 ? 10 : s > 16 ? 5 : s > 8 ? 2 : 1;
                unit = unitSeconds;
            } else {
                const double x = double(s) * 1000000.0 - b.fraction + a.fraction;
                v = DecimalStep(x);
                unit = unitMicroseconds;
            }
        }
    }
    // A span too small for its own rule (one microsecond) steps by one unit.
    if (v < 1) v = 1;
    tickUnit = unit;
    // 5. Alignment of the ends to whole steps.
    const bool dateAxis = dataType == graphKindDate;
    bool aligned = true;
    // The span opened from an instant is whole steps already.
    switch (instant ? 0 : unit) {
    case 0:
        aligned = unit >= unitYears && unit <= unitMicroseconds;
        break;
    case unitMicroseconds: {
        alignDown(unit, v);
        const int r = hi->record().fraction % v;
        if (r != 0) hi->AddMicroseconds(v - r);
        break;
    }
    case unitSeconds: {
        alignDown(unit, v);
        if (Truncate(hi, [](shDateTime& r) { r.fraction = 0; })) hi->AddSeconds(1);
        const int r = hi->record().second % v;
        if (r != 0) hi->AddSeconds(v - r);
        break;
    }
    case unitMinutes: {
        alignDown(unit, v);
        if (Truncate(hi, [](shDateTime& r) { r.fraction = 0, r.second = 0; })) hi->AddMinutes(1);
        const int r = hi->record().minute % v;
        if (r != 0) hi->AddMinutes(v - r);
        break;
    }
    case unitHours: {
        alignDown(unit, v);
        if (Truncate(hi, [](shDateTime& r) { r.fraction = 0, r.second = 0, r.minute = 0; })) hi->AddHours(1);
        const int r = hi->record().hour % v;
        if (r != 0) hi->AddHours(v - r);
        break;
    }
    case unitDays: {
        if (!dateAxis) {
            if (!instant) EditRecord(lo, ToMidnight);
            if (Truncate(hi, ToMidnight)) hi->AddDays(1);
        }
        const int64_t r = Days(hi->record(), lo->record()) % v;
        if (r != 0) hi->AddDays(int(v - r));
        break;
    }
    case unitMonths: {
        if (!instant) EditRecord(lo, [&](shDateTime& r) {
            if (!dateAxis) ToMidnight(r);
            r.day = 1;
            r.month = uint8_t(r.month - r.month % v);
        });
        const bool later = !dateAxis && Truncate(hi, ToMidnight);
        if (hi->record().day != 1 || later) {
            EditRecord(hi, [](shDateTime& r) { r.day = 1; });
            hi->AddMonths(1);
        }
        const int r = hi->record().month % v;
        if (r != 0) hi->AddMonths(v - r);
        break;
    }
    case unitYears: {
        if (!instant) EditRecord(lo, [&](shDateTime& r) {
            if (!dateAxis) ToMidnight(r);
            r.month = 0;
            r.day = 1;
        });
        const bool later = !dateAxis && Truncate(hi, ToMidnight);
        EditRecord(hi, [&](shDateTime& r) {
            if (r.day != 1 || r.month != 0 || later) r.year = int16_t(r.year + 1);
            r.month = 0;
            r.day = 1;
        });
        const int r = (hi->record().year - lo->record().year) % v;
        if (r != 0) hi->AddYears(v - r);
        break;
    }
    default:
        aligned = false;
        break;
    }
    // 6. Divisions from the aligned ends. A span in hours or less counts its
    // whole days as well, so that a span across midnight (or a round-to
    // unit of hours over many days) divides as it is long.
    if (majorDivisions != 0) {
        divisions = majorDivisions;
    } else if (aligned) {
        const shDateTime a = hi->record(), b = lo->record();
        const int64_t d = dataType == graphKindTime ? 0 : Days(a, b);
        const int64_t s = d * 86400 + Seconds(a, b);
        int64_t span = 0;
        switch (unit) {
        case unitYears: span = a.year - b.year; break;
        case unitMonths: span = (int64_t(a.year) - b.year) * 12 - b.month + a.month; break;
        case unitDays: span = d; break;
        case unitHours: span = s / 3600; break;
        case unitMinutes: span = s / 60; break;
        case unitSeconds: span = s; break;
        default: span = s * 1000000 + a.fraction - b.fraction; break;
        }
        divisions = int16_t(span / v);
    }
    // 7.
    majorStep = v;
    if (minorDivisions > 0) minorStep = double(v) / minorDivisions;
    return 0;
}

int32_t GraphAxis::DateTimePosition(int32_t start, int32_t end, const GraphValue* value) const {
    const shDateTime lo = RecordOf(minValDateTime), hi = RecordOf(maxValDateTime), at = RecordOf(value);
    double s = 0, f = 0;
    switch (tickUnit) {
    case unitYears:
        s = double(Days(hi, lo));
        f = double(Days(at, lo));
        break;
    case unitMonths:
        s = (double(hi.year) * 12 + hi.month) - (double(lo.year) * 12 + lo.month);
        f = (double(at.year) - lo.year) * 12 - lo.month + at.month + (at.day - 1) / double(MonthLength(at));
        break;
    case unitDays:
        s = double(Days(hi, lo)) * 86400.0;
        if (HasTime(hi) && HasTime(lo)) s += double(Seconds(hi, lo));
        f = double(Days(at, lo)) * 86400.0;
        if (HasTime(at) && HasTime(lo)) f += double(Seconds(at, lo));
        break;
    case unitHours:
    case unitMinutes:
    case unitSeconds:
    case unitMicroseconds:
        s = (HasDate(hi) && HasDate(lo) ? double(Days(hi, lo)) * 86400.0 : 0) + double(Seconds(hi, lo)) +
            (hi.fraction - lo.fraction) * 0.000001;
        f = (HasDate(at) && HasDate(lo) ? double(Days(at, lo)) * 86400.0 : 0) + double(Seconds(at, lo)) +
            (at.fraction - lo.fraction) * 0.000001;
        break;
    default:
        return start;
    }
    if (s > -0.0000001 && s < 0.0000001) return start;
    return start + int32_t(std::trunc(f / s * double(end - start) + (start > end ? -0.5 : 0.5)));
}

int GraphAxis::StepDateTime(GraphValue* value) const {
    GraphDateTimeValue* v = AsDateTime(value);
    if (v == nullptr) return -1;
    const int n = int(std::trunc(majorStep + 0.5));
    // A step of no whole unit would never reach the maximum.
    if (n < 1 || AdvanceBy(v, tickUnit, n) != 0) return -1;
    if (maxValDateTime != nullptr && v->Compare(*maxValDateTime) > 0) return -1;
    return 0;
}

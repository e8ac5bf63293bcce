// An axis's ends and rounding given and read as text, and the tick label
// bookkeeping a caller may reset.
#include <algorithm>
#include <string>

#include "graph/graph_axis.h"
#include "graph/graph_color.h"
#include "graph/graph_heap.h"
#include "graph/graph_text.h"
#include "graph/graph_value.h"

namespace {

bool IsDateTimeKind(int type) {
    return type == graphKindDateTime || type == graphKindDate || type == graphKindTime;
}

// A date-time value sharing the axis's tick text, read from the text: the
// value, or null with *result -1 (unreadable) or noValue (not made).
GraphValue* ParsedDateTime(GraphAxis* axis, const char16_t* text, int noValue, int* result) {
    auto* v = HeapNewLike<GraphDateTimeValue>(axis, axis->valueText, nullptr);
    if (v == nullptr) {
        *result = noValue;
        return nullptr;
    }
    // On failure the value is deleted here; on success the caller owns it and must store or delete
    // it.
    if (v->SetText(text) != 0) {
        HeapDelete(v);
        *result = -1;
        return nullptr;
    }
    *result = 0;
    return v;
}

// Cuts the text to capacity - 1 characters and always ends it with a zero: "12.50" into a buffer
// of 4 becomes "12.". A null buffer or a capacity below 1 gives null, with nothing written.
char16_t* Copy(char16_t* buffer, int capacity, std::u16string_view text) {
    if (buffer == nullptr || capacity < 1) return nullptr;
    const size_t n = std::min(text.size(), size_t(capacity - 1));
    text.copy(buffer, n);
    buffer[n] = 0;
    return buffer;
}

// A number axis is answered from number alone and a date-time axis from end alone. A missing or
// unformattable end gives an empty text; other types give null and leave the buffer untouched.
char16_t* EndText(const GraphValue* end, double number, int type, char16_t* buffer, int capacity) {
    if (type == graphKindNumber) {
        char16_t text[64];
        return Copy(buffer, capacity, FormatGeneralNumber(text, 64, number) != nullptr ? text : u"");
    }
    if (!IsDateTimeKind(type)) return nullptr;
    if (end == nullptr) return Copy(buffer, capacity, u"");
    char16_t text[256];
    GraphValue* copy = end->Clone();
    const char16_t* shown = copy != nullptr ? copy->Format(text, 256, nullptr) : nullptr;
    Copy(buffer, capacity, shown != nullptr ? shown : u"");
    // Deleted only after the characters are in the buffer, so shown is still good while it is
    // copied, wherever it points.
    HeapDelete(copy);
    return buffer;
}

}  // namespace

// The new end is checked against the present maximum. Moving 0..10 to 20..30 therefore needs the
// maximum set first, or SetRangeText; otherwise 20 is refused with -2. Returns 1 for a type that
// is neither number nor date-time, -1 for unreadable text and -8 when no value could be made.
int GraphAxis::SetMinimumText(const char16_t* text) {
    if (dataType == graphKindNumber) {
        double value = 0;
        if (ParseGraphDouble(&value, text) != 0) return -1;
        // Written as a negation so that a NaN, for which every comparison is false, is refused
        // too.
        if (!(value < maximumValue)) return -2;
        minimumValue = value;
        return 0;
    }
    if (!IsDateTimeKind(dataType)) return 1;
    int result = 0;
    GraphValue* v = ParsedDateTime(this, text, -8, &result);
    if (v == nullptr) return result;
    // Without a maximum, any readable minimum is taken. An equal one is refused, as on a number
    // axis.
    if (maxValDateTime != nullptr && maxValDateTime->Compare(*v) <= 0) {
        HeapDelete(v);
        return -2;
    }
    // The old end is given up only after every check, so a refused text leaves the axis as it was.
    if (minValDateTime != v) HeapDelete(minValDateTime);
    minValDateTime = v;
    return 0;
}

// Mirrors SetMinimumText, checking against the present minimum: with a minimum of 5, the text "5"
// gives -2.
int GraphAxis::SetMaximumText(const char16_t* text) {
    if (dataType == graphKindNumber) {
        double value = 0;
        if (ParseGraphDouble(&value, text) != 0) return -1;
        if (!(value > minimumValue)) return -2;
        maximumValue = value;
        return 0;
    }
    if (!IsDateTimeKind(dataType)) return 1;
    int result = 0;
    GraphValue* v = ParsedDateTime(this, text, -8, &result);
    if (v == nullptr) return result;
    if (minValDateTime != nullptr && v->Compare(*minValDateTime) <= 0) {
        HeapDelete(v);
        return -2;
    }
    if (maxValDateTime != v) HeapDelete(maxValDateTime);
    maxValDateTime = v;
    return 0;
}

// Both ends are built and compared with each other before the axis is touched, so the old range
// plays no part and any failure leaves it in place.
int GraphAxis::SetRangeText(const char16_t* minimum, const char16_t* maximum) {
    GraphValue* lo = nullptr;
    GraphValue* hi = nullptr;
    if (dataType == graphKindNumber) {
        lo = HeapNewLike<GraphNumberValue>(this, valueText, 0.0);
        if (lo == nullptr) return -10;
        hi = HeapNewLike<GraphNumberValue>(this, valueText, 0.0);
        if (hi == nullptr) {
            HeapDelete(lo);
            return -11;
        }
        int result = lo->SetText(minimum) != 0 ? -1 : hi->SetText(maximum) != 0 ? -2 : 0;
        if (result != 0) {
            HeapDelete(lo);
            HeapDelete(hi);
            return result;
        }
    } else if (IsDateTimeKind(dataType)) {
        int result = 0;
        lo = ParsedDateTime(this, minimum, -8, &result);
        if (lo == nullptr) return result;
        hi = ParsedDateTime(this, maximum, -9, &result);
        if (hi == nullptr) {
            HeapDelete(lo);
            // ParsedDateTime reports -1 for unreadable text at either end; for the maximum it
            // becomes -2, matching the number branch, while -9 passes through.
            return result == -1 ? -2 : result;
        }
    } else {
        return -1;
    }
    if (hi->Compare(*lo) <= 0) {
        HeapDelete(lo);
        HeapDelete(hi);
        return -3;
    }
    // The doubles are what MinimumText, MaximumText and the one-end setters use on a number axis,
    // so they must follow the new values.
    if (dataType == graphKindNumber) {
        lo->GetNumber(&minimumValue);
        hi->GetNumber(&maximumValue);
    }
    HeapDelete(minValDateTime);
    HeapDelete(maxValDateTime);
    // The axis takes over both values, number values included, so they are not deleted here.
    minValDateTime = lo;
    maxValDateTime = hi;
    return 0;
}

int GraphAxis::SetRoundToText(const char16_t* text) {
    double value = 0;
    const int result = ParseGraphDouble(&value, text);
    // Unreadable text leaves the old rounding.
    if (result == 0) roundTo = value;
    return result;
}

char16_t* GraphAxis::MinimumText(char16_t* buffer, int capacity) const {
    return EndText(minValDateTime, minimumValue, dataType, buffer, capacity);
}

char16_t* GraphAxis::MaximumText(char16_t* buffer, int capacity) const {
    return EndText(maxValDateTime, maximumValue, dataType, buffer, capacity);
}

// To agree with the 5, 6 and 7 that FirstLabel stores in textId, the series, category and value
// kinds must be numbered 0, 1 and 2. Other kinds give 0.
int GraphAxis::TextId() const {
    return kind >= graphAxisIdSeries && kind <= graphAxisIdValue ? 5 + kind : 0;
}

void GraphAxis::ClearLabels() {
    // The cursor is only forgotten, since it belongs to the caller, while labelValue is the axis's
    // own and is deleted. NextLabel then fails until FirstLabel starts a new walk.
    labelCursor = nullptr;
    HeapDelete(labelValue);
    labelValue = nullptr;
}

// Posted texts as typed values.
#include "web/web_typed_value.h"

#include <algorithm>
#include <climits>

#include "core/units.h"
#include "platform/shr/text16.h"

// Points at the member that belongs to the type, so the result is good only while this object
// lives and is not changed. A type without a member gives null.
const void* WebTypedValue::Data() const {
    switch (type) {
    case 1: return text.c_str();
    case 2: return &number;
    case 3:
    case 4:
    case 5: return &dateTime;
    case 10: return &decimal;
    case 11: return &real;
    case 12: return &longValue;
    case 13: return &ulongValue;
    default: return nullptr;
    }
}

namespace {

bool OnlyBlanksFrom(std::u16string_view text, size_t from) {
    for (size_t i = from; i < text.size(); ++i)
        if (text[i] != u' ' && text[i] != u'\t') return false;
    return true;
}

}  // namespace

// Gives 0 when the value is stored, -5 when the text does not fit the type and 1 for a type not
// handled here. With whole, only blanks or tabs may follow a number: "12 " passes and "12abc" does
// not. Without it the leading number is enough. The type is set even when the conversion fails.
int ConvertWebText(int type, const std::u16string& text, bool whole, WebTypedValue* v) {
    v->type = type;
    size_t end = 0;
    switch (type) {
    case 1: v->text = text; return 0;
    case 2:
    case 11: {
        const double d = text16::ToDouble(text, &end);
        if (whole && (end == 0 || !OnlyBlanksFrom(text, end))) return -5;
        v->number = d;
        v->real = float(d);
        return 0;
    }
    case 3:
    case 4:
    case 5: {
        const int kind = type == 3 ? 1 : type == 4 ? 2 : 3;
        if (shParseDateTime(&v->dateTime, text.c_str(), kind) == 0) return 0;
        if (shCheckDateTime(&v->dateTime, text.c_str(), kind, 1) == 0) return 0;
        // A page's date values carry a time of day, midnight for a date.
        shDateTime full{};
        // For a date column, a text with a time of 00:00:00 is accepted and one with 08:30:00
        // gives -5.
        if (type != 4 || shParseDateTime(&full, text.c_str(), 1) != 0 || full.hour != 0 || full.minute != 0 ||
            full.second != 0 || full.fraction != 0)
            return -5;
        v->dateTime = full;
        v->dateTime.hour = shTimeNullHour;
        return 0;
    }
    case 10: return shDecimalFromText(&v->decimal, text.c_str()) == shDecimalOk ? 0 : -5;
    case 12:
    case 13: {
        const long long n = text16::ToLong(text, &end);
        if (whole && (end == 0 || !OnlyBlanksFrom(text, end))) return -5;
        // A number out of range is brought to the nearest limit, not refused: 3000000000 is stored
        // as 2147483647, and -5 in an unsigned column as 0.
        if (type == 12) v->longValue = int32_t(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
        else v->ulongValue = uint32_t(std::clamp<long long>(n, 0, UINT32_MAX));
        return 0;
    }
    default: return 1;
    }
}

// The key must have been converted for the same type, since only that type's member is compared.
// The item must not be null. A comparison that sets the null flag never counts as equal, whatever
// it returns.
bool SameWebValue(int type, const void* item, const WebTypedValue& key) {
    int null = 0;
    switch (type) {
    case 1: return std::u16string_view(static_cast<const char16_t*>(item)) == key.text;
    case 2: return CompareDoubleValues(static_cast<const double*>(item), &key.number, &null) == 0 && !null;
    case 3: return CompareDateTimeValues(static_cast<const shDateTime*>(item), &key.dateTime, &null) == 0 && !null;
    case 4: return CompareDateValues(static_cast<const shDateTime*>(item), &key.dateTime, &null) == 0 && !null;
    case 5: return CompareTimeValues(static_cast<const shDateTime*>(item), &key.dateTime, &null) == 0 && !null;
    case 10: return CompareDecimalValues(static_cast<const shDecimal*>(item), &key.decimal, &null) == 0 && !null;
    case 11: return CompareRealValues(static_cast<const float*>(item), &key.real, &null) == 0 && !null;
    case 12: return CompareLongValues(static_cast<const int32_t*>(item), &key.longValue, &null) == 0 && !null;
    case 13: return CompareULongValues(static_cast<const uint32_t*>(item), &key.ulongValue, &null) == 0 && !null;
    default: return false;
    }
}

// A posted text read as a value of a column type, and compared with an
// item of that type.
#pragma once

#include <cstdint>
#include <string>

#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"

struct WebTypedValue {
    int type = 0;
    std::u16string text;
    double number = 0;
    float real = 0;
    int32_t longValue = 0;
    uint32_t ulongValue = 0;
    shDateTime dateTime{};
    shDecimal decimal{};

    // The value in its column's item form (null for a type without one).
    const void* Data() const;
};

// 0 converted, 1 a type whose values are not set from posted text, -5 not
// a value of the type. With whole set, numbers must take the whole text (a
// key value), else they are read as far as they go.
int ConvertWebText(int type, const std::u16string& text, bool whole, WebTypedValue* v);

// True when the item (of the type) holds the value; never for a null item
// or a type without comparison.
bool SameWebValue(int type, const void* item, const WebTypedValue& value);

// A value typed into a criteria cell, kept apart from the statement text so
// that the retrieve binds it as a parameter.
#pragma once

#include <cstdint>
#include <string>

#include "data/select.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"

// Stands in a statement text where a criteria value is bound.
constexpr char16_t kCriteriaValueMark = 2;

struct CriteriaValue {
    uint8_t type = argString;  // argString, argNumber, argDecimal, argDate, argDateTime or argTime
    std::u16string text;
    double number = 0;
    shDecimal decimal{};
    shDateTime date{};

    // The value as a retrieval argument of its type points at it.
    const void* Value() const {
        switch (type) {
        case argString: return text.c_str();
        case argNumber: return &number;
        case argDecimal: return &decimal;
        default: return &date;
        }
    }
};

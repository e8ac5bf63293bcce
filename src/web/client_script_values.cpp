// Client script literals of report values by column data type.
#include "web/client_script_values.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "expression/expr_names.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "web/html_escape.h"

namespace {

// The buffer bounds what may be formatted here, since snprintf cuts longer text. The longest case,
// a date-time with seven numbers of up to 11 characters, needs 21 + 77 + 6 + 1 = 105 characters
// and fits in 128. Report strings do not pass through here.
template <typename... Args>
void Append(std::u16string* out, const char* format, Args... args) {
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    for (const char* p = text; *p != 0; ++p) out->push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
}

// NaN and the infinities by their script names.
void AppendDouble(std::u16string* out, double d, const char* format) {
    // printf would write nan or inf, which a script reads as unknown names.
    if (std::isnan(d))
        out->append(u"NaN");
    else if (std::isinf(d))
        out->append(d < 0 ? u"-Infinity" : u"Infinity");
    else
        Append(out, format, d);
}

// A decimal as a number when the page's 15 significant digits show it
// whole, else as an exact decimal that keeps its digits (and its place in
// a string in double quotes).
void AppendDecimal(std::u16string* out, std::u16string_view digits) {
    size_t point = digits.find(u'.');
    // Zeros are dropped only after a decimal point: 12.500 becomes 12.5 and 3.00 becomes 3, but
    // 1200 stays whole. The point itself stops the loop, so the text cannot run empty.
    if (point != std::u16string_view::npos) {
        while (digits.back() == u'0') digits.remove_suffix(1);
        if (digits.back() == u'.') digits.remove_suffix(1);
    }
    // Leading zeros do not count, even behind the point: 0.0012 has two significant digits. Zeros
    // inside or at the end of a whole number do, so 1200 has four.
    int significant = 0;
    bool leading = true;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') continue;
        if (leading && c == u'0') continue;
        leading = false;
        ++significant;
    }
    if (significant <= 15) {
        out->append(digits);
        return;
    }
    out->append(u"new LX_DecimalClass('");
    out->append(digits);
    out->append(u"')");
}

}  // namespace

// Every path appends exactly one literal, which keeps the items of a row in their places. A string
// value is read directly as zero-terminated UTF-16; the other types are copied out with memcpy, so
// their storage needs no alignment.
void WriteScriptValue(std::u16string* out, int columnType, const void* value) {
    if (value == nullptr) {
        out->append(u"null");
        return;
    }
    switch (columnType) {
    case colTypeString:
        out->push_back(u'"');
        EscapeScriptString(out, static_cast<const char16_t*>(value));
        out->push_back(u'"');
        return;
    case colTypeNumber: {
        double d;
        std::memcpy(&d, value, sizeof d);
        // A double needs 17 significant digits to read back unchanged, and 20 cover that: 0.1 is
        // written as 0.10000000000000000555.
        AppendDouble(out, d, "%.20g");
        return;
    }
    case colTypeDateTime:
    case colTypeTimestamp:
    case colTypeDate:
    case colTypeTime: {
        shDateTime d;
        std::memcpy(&d, value, sizeof d);
        const bool noDate = shDateIsNull(d), noTime = shTimeIsNull(d);
        // A date column looks only at the date part and a time column only at the time part. A
        // date-time is null when its date is missing; with only the time missing it is written as
        // midnight.
        if ((columnType == colTypeDate && noDate) || (columnType == colTypeTime && noTime) ||
            (columnType != colTypeDate && columnType != colTypeTime && noDate)) {
            out->append(u"null");
        } else if (columnType == colTypeDate) {
            Append(out, "new LX_DateClass(%d,%d,%d)", int(d.year), int(d.month), int(d.day));
        } else if (columnType == colTypeTime) {
            Append(out, "new LX_TimeClass(%d,%d,%d,%d)", int(d.hour), int(d.minute), int(d.second), int(d.fraction));
        } else {
            Append(out, "new LX_DatetimeClass(%d,%d,%d,%d,%d,%d,%d)", int(d.year), int(d.month), int(d.day),
                   noTime ? 0 : int(d.hour), noTime ? 0 : int(d.minute), noTime ? 0 : int(d.second),
                   noTime ? 0 : int(d.fraction));
        }
        return;
    }
    case colTypeDecimal: {
        shDecimal d;
        std::memcpy(&d, value, sizeof d);
        char16_t digits[80] = {};
        // A decimal that cannot be turned into text within the buffer is written as null too.
        if (shDecimalIsNull(d) || shDecimalToText(d, digits, 80) < 0) {
            out->append(u"null");
            return;
        }
        AppendDecimal(out, digits);
        return;
    }
    case colTypeReal: {
        float f;
        std::memcpy(&f, value, sizeof f);
        // Nine digits identify a float, so ten are enough: 0.1 is written as 0.1000000015.
        AppendDouble(out, double(f), "%.10g");
        return;
    }
    case colTypeLong: {
        int32_t l;
        std::memcpy(&l, value, sizeof l);
        Append(out, "%d", int(l));
        return;
    }
    case colTypeULong: {
        uint32_t u;
        std::memcpy(&u, value, sizeof u);
        Append(out, "%u", unsigned(u));
        return;
    }
    default:
        // A value the page cannot hold still keeps its place in the row.
        out->append(u"null");
        return;
    }
}

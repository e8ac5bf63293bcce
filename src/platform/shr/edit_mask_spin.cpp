/*
 * Works out the next value when a masked field is spun, be it a number, a date or time, or an
 * entry of a list. Nothing is kept between calls: the caller passes the present value and takes
 * the new one back. A date or time picture is parsed, stepped at the part under the caret, held to
 * the bounds and formatted again, and the output is written only once all of that has succeeded. A
 * bound text that is empty or cannot be read counts as no bound.
 */
#include "platform/shr/edit_mask_spin.h"

#include <algorithm>
#include <cstdint>

#include "platform/shr/datetime.h"
#include "platform/shr/edit_mask.h"
#include "platform/shr/text16.h"

namespace {

bool ReadNumber(const std::u16string& text, double* value) {
    if (text.empty()) return false;
    size_t end = 0;
    *value = text16::ToDouble(text, &end);
    // It is enough that the conversion consumed something; the text need not be a number to its
    // end.
    return end > 0;
}

// The part a picture index belongs to: its place, else the place before
// it, else the first place.
char16_t PartAt(const shEditMask& m, int at) {
    // In "yyyy-mm-dd" index 4, the first dash, steps back to index 3 and gives the year; index 10,
    // past the end, gives the day.
    if (at >= 0 && at < int(m.places.size()) && m.places[size_t(at)] != 0) return m.places[size_t(at)];
    int place = shEditMaskPreviousPlace(m, std::clamp(at, 0, int(m.places.size())));
    if (place < 0) place = shEditMaskNextPlace(m, 0);
    return place >= 0 ? m.places[size_t(place)] : 0;
}

int64_t SecondsOfDay(const shDateTime& d) {
    // A null time counts as midnight, so spinning the hour of a value without a time starts from
    // 00:00:00.
    return d.hour == shTimeNullHour ? 0 : int64_t(d.hour) * 3600 + d.minute * 60 + d.second;
}

// Needs 0 to 86399, or the hour would pass 23. The fraction is left as it was.
void SetSecondsOfDay(shDateTime* d, int64_t seconds) {
    d->hour = uint8_t(seconds / 3600);
    d->minute = uint8_t(seconds / 60 % 60);
    d->second = uint8_t(seconds % 60);
}

// Moves the date by whole months, the day kept inside the month.
bool AddMonths(shDateTime* d, int64_t months) {
    // Months count from 0 here, years from 1900. January 31, 2024 plus one month: 2024 * 12 + 0 +
    // 1 = 24289, which splits into year 2024 and month 1, and the day drops to 29.
    const int64_t total = (int64_t(d->year) + 1900) * 12 + d->month + months;
    const int64_t year = total / 12;
    const int month = int(total % 12);
    if (year < 1 || year > 9999) return false;
    d->year = int16_t(year - 1900);
    d->month = uint8_t(month);
    d->day = uint8_t(std::min<int>(d->day, shDaysInMonth(int(year), month)));
    return true;
}

// Orders two values by the parts the kind has.
int Compare(const shDateTime& a, const shDateTime& b, int kind) {
    auto key = [kind](const shDateTime& d) {
        // The factor 32 exceeds the highest day and 86400 the highest second of a day, so a later
        // part never outweighs an earlier one.
        int64_t date = kind == shMaskTime ? 0 : (int64_t(d.year) * 12 + d.month) * 32 + d.day;
        int64_t time = kind == shMaskDate ? 0 : SecondsOfDay(d);
        return date * 86400 + time;
    };
    const int64_t ka = key(a), kb = key(b);
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

bool ReadBound(const std::u16string& text, int kind, shDateTime* d) {
    if (text.empty()) return false;
    const int parseKind = kind == shMaskDate ? shDateKindDate : kind == shMaskTime ? shDateKindTime : shDateKindDateTime;
    return shParseDateTime(d, text.c_str(), parseKind) == 0;
}

}  // namespace

shSpinRange shEditMaskSpinRange(std::u16string_view text) {
    shSpinRange range;
    const size_t tilde = text.find(u'~');
    // Without a tilde the whole text is the lower bound: "5" has no upper one, "~10" no lower one.
    range.low = std::u16string(text.substr(0, tilde));
    if (tilde != std::u16string_view::npos) range.high = std::u16string(text.substr(tilde + 1));
    return range;
}

double shEditMaskSpinNumber(double value, bool isNull, int increment, int steps, const shSpinRange& range) {
    double low = 0, high = 0;
    const bool hasLow = ReadNumber(range.low, &low), hasHigh = ReadNumber(range.high, &high);
    // The product is made in double, so large steps cannot overflow an int.
    if (!isNull) value += double(steps) * (increment == 0 ? 1 : increment);
    else value = 0;
    // The upper bound is applied last and wins if the two cross.
    if (hasLow && value < low) value = low;
    if (hasHigh && value > high) value = high;
    return value;
}

bool shEditMaskSpinDateTime(const shEditMask& m, std::u16string_view picture, int at, int increment, int steps,
                            const shSpinRange& range, std::u16string* out) {
    shDateTime d{};
    const int rc = shEditMaskParseDateTime(m, picture, &d);
    if (rc == 2) return false;
    if (rc == 1) {
        shDateTimeNow(&d);
        d.fraction = 0;
    } else {
        const int64_t n = int64_t(steps) * (increment == 0 ? 1 : increment);
        const char16_t part = PartAt(m, at);
        // With a null date there is no day, month or year to step; only the time parts can still
        // move.
        if (m.kind != shMaskTime && shDateIsNull(d) && part != u'h' && part != u'm' && part != u's') return false;
        switch (part) {
        case u'y':
            if (!AddMonths(&d, n * 12)) return false;
            break;
        case u'M':
            if (!AddMonths(&d, n)) return false;
            break;
        case u'd':
            if (shDateAddDays(&d, n) != 0) return false;
            break;
        default: {
            // Any part other than hour and minute moves by seconds, a fraction place included.
            const int64_t unit = part == u'h' ? 3600 : part == u'm' ? 60 : 1;
            const int64_t seconds = SecondsOfDay(d) + n * unit;
            int64_t days = seconds / 86400;
            int64_t rest = seconds % 86400;
            // Division rounds toward zero, so going back past midnight leaves a negative rest.
            // 00:00:30 less one minute is -30 seconds: it becomes 86370, or 23:59:30, on the day
            // before.
            if (rest < 0) {
                rest += 86400;
                --days;
            }
            if (m.kind != shMaskTime && days != 0 && shDateAddDays(&d, days) != 0) return false;
            SetSecondsOfDay(&d, rest);
            break;
        }
        }
        // Day steps and carries out of the time do not pass through AddMonths, so the year is
        // checked again for them.
        if (!shDateIsNull(d) && (d.year + 1900 < 1 || d.year + 1900 > 9999)) return false;
    }
    shDateTime bound{};
    if (ReadBound(range.low, m.kind, &bound) && Compare(d, bound, m.kind) < 0) d = bound;
    if (ReadBound(range.high, m.kind, &bound) && Compare(d, bound, m.kind) > 0) d = bound;
    *out = shEditMaskFormatDateTime(m, &d);
    return true;
}

int shEditMaskSpinList(const std::vector<std::u16string>& values, std::u16string_view current, int steps) {
    if (values.empty()) return -1;
    const int last = int(values.size()) - 1;
    const auto found = std::find(values.begin(), values.end(), current);
    if (found == values.end()) return steps >= 0 ? 0 : last;
    // A text listed more than once is taken at its first entry.
    return std::clamp(int(found - values.begin()) + steps, 0, last);
}

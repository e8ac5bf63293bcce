// Date-time and string formatters over compiled formats.
#include "platform/shr/datetime.h"
#include "platform/shr/format.h"
#include "platform/shr/format_internal.h"

using namespace shfmt;

namespace {

// Start of section `index` (0 or 1) of a compiled date-time or string
// format, after the kind unit; null when there is no such section.
const char16_t* SectionStart(const char16_t* fmt, int index) {
    const char16_t* p = fmt + 1;
    for (int i = 0; i < index; ++i) {
        while (*p && *p != kSection) p = Skip(p);
        if (!*p) return nullptr;
        ++p;
    }
    return p;
}

}  // namespace

namespace {

// The expanded "[SHORTDATE]" and "[TIME]" forms used by the general code.
struct GeneralForms {
    unsigned generation = 0;
    char16_t shortDate[128];
    char16_t time[128];
};

const GeneralForms& Forms() {
    thread_local GeneralForms forms;
    const unsigned gen = PatternGeneration();
    if (forms.generation != gen) {
        if (shFormatCompileDateTime(forms.shortDate, 128, u"[SHORTDATE]") != shFormatOk)
            forms.shortDate[0] = 0;
        if (shFormatCompileDateTime(forms.time, 128, u"[TIME]") != shFormatOk) forms.time[0] = 0;
        forms.generation = gen;
    }
    return forms;
}

void Render(Out& o, const char16_t* p, const shDateTime& v, uint32_t* colour, int depth);

const char16_t* OrEmpty(const char16_t* s) { return s ? s : u""; }

void RenderGeneral(Out& o, const shDateTime& v, int depth) {
    if (depth > 1) return;
    const GeneralForms& f = Forms();
    const bool dateNull = shDateIsNull(v);
    const bool timeNull = shTimeIsNull(v);
    const bool midnight = !timeNull && v.hour == 0 && v.minute == 0 && v.second == 0 &&
                          v.fraction == 0;
    uint32_t c;
    if (!dateNull && f.shortDate[0]) Render(o, f.shortDate + 1, v, &c, depth + 1);
    if (!dateNull && (timeNull || midnight)) return;
    if (!dateNull) o.Put(u' ');
    if (f.time[0]) Render(o, f.time + 1, v, &c, depth + 1);
}

void Render(Out& o, const char16_t* p, const shDateTime& v, uint32_t* colour, int depth) {
    const bool dateNull = shDateIsNull(v);
    const bool timeNull = shTimeIsNull(v);
    const bool monthOk = !dateNull && v.month <= 11;
    const unsigned hour = timeNull ? 0 : v.hour;
    const unsigned minute = timeNull ? 0 : v.minute;
    const unsigned second = timeNull ? 0 : v.second;
    const int32_t micros = timeNull ? 0 : v.fraction;
    const int year = int(v.year) + 1900;
    // Without a date part, date elements print nothing, and neither do the
    // literals that follow them ("m/d/yyyy h:mm" shows only the time).
    bool skipping = false;
    for (; *p && *p != kSection; ++p) {
        const char16_t u = *p;
        if (u >= 32) {
            if (!skipping) o.Put(u);
            continue;
        }
        const bool dateElement = (u >= kDay && u <= kYear4);
        if (dateNull && dateElement) {
            skipping = true;
            continue;
        }
        if (u != kLitStart && u != kLitEnd && u != kColour) skipping = false;
        switch (u) {
        case kLitStart:
            for (++p; *p && *p != kLitEnd; ++p)
                if (!skipping) o.Put(*p);
            if (!*p) return;
            break;
        case kColour:
            if (!p[1] || !p[2]) return;
            *colour = ColourAt(p);
            p += 2;
            break;
        case kFraction: {
            if (!p[1]) return;
            const int n = p[1] > 6 ? 6 : p[1];
            unsigned f = unsigned(micros < 0 ? 0 : micros % 1000000);
            for (int i = n; i < 6; ++i) f /= 10;
            o.Num(f, n);
            ++p;
            break;
        }
        case kGeneral:
            RenderGeneral(o, v, depth);
            break;
        case kDay: if (!dateNull) o.Num(v.day, 1); break;
        case kDay2: if (!dateNull) o.Num(v.day, 2); break;
        case kWeekdayShort: if (!dateNull) o.Put(OrEmpty(shWeekdayShortName(shDateWeekday(v)))); break;
        case kWeekdayLong: if (!dateNull) o.Put(OrEmpty(shWeekdayName(shDateWeekday(v)))); break;
        case kMonth: if (!dateNull) o.Num(monthOk ? v.month + 1u : 0u, 1); break;
        case kMonth2: if (!dateNull) o.Num(monthOk ? v.month + 1u : 0u, 2); break;
        case kMonthShort: if (monthOk) o.Put(shMonthShortName(v.month)); break;
        case kMonthLong: if (monthOk) o.Put(shMonthName(v.month)); break;
        case kYear2: if (!dateNull) o.Num(unsigned((year % 100 + 100) % 100), 2); break;
        case kYear4:
            if (!dateNull) {
                if (year < 0) o.Put(u'-');
                o.Num(unsigned(year < 0 ? -year : year), 4);
            }
            break;
        case kHour24: o.Num(hour, 1); break;
        case kHour24x2: o.Num(hour, 2); break;
        case kHour12: o.Num(hour % 12 == 0 ? 12 : hour % 12, 1); break;
        case kHour12x2: o.Num(hour % 12 == 0 ? 12 : hour % 12, 2); break;
        case kMinute: o.Num(minute, 1); break;
        case kMinute2: o.Num(minute, 2); break;
        case kSecond: o.Num(second, 1); break;
        case kSecond2: o.Num(second, 2); break;
        case kAmPmUpper: o.Put(hour < 12 ? u"AM" : u"PM"); break;
        case kAmPmLower: o.Put(hour < 12 ? u"am" : u"pm"); break;
        case kAPUpper: o.Put(hour < 12 ? u'A' : u'P'); break;
        case kAPLower: o.Put(hour < 12 ? u'a' : u'p'); break;
        default: break;  // kLitEnd, kind units: nothing
        }
    }
}

const char16_t kGeneralDateFormat[] = {kKindDateTime, kGeneral, 0};

}  // namespace

uint32_t shFormatDateTime(char16_t* out, size_t capacity, const char16_t* format,
                          const shDateTime* value, int isNull) {
    if (!out || capacity == 0) return 0;
    Out o(out, capacity);
    const char16_t* fmt = format && format[0] == kKindDateTime ? format : kGeneralDateFormat;
    const bool null = isNull != 0 || !value || (shDateIsNull(*value) && shTimeIsNull(*value));
    uint32_t colour = 0;
    shDateTime nullValue;
    shDateTimeSetNull(&nullValue);
    const char16_t* s = SectionStart(fmt, null ? 1 : 0);
    if (s) Render(o, s, null ? nullValue : *value, &colour, 0);
    o.Finish();
    return colour;
}

uint32_t shFormatString(char16_t* out, size_t capacity, const char16_t* format,
                        const char16_t* value, int isNull) {
    if (!out || capacity == 0) return 0;
    Out o(out, capacity);
    const bool null = isNull != 0 || !value;
    if (!format || format[0] != kKindString) {
        if (!null) o.Put(value);
        o.Finish();
        return 0;
    }
    const char16_t* s = SectionStart(format, null ? 1 : 0);
    uint32_t colour = 0;
    if (s) {
        int placeholders = 0;
        bool whole = false;
        for (const char16_t* p = s; *p && *p != kSection; p = Skip(p)) {
            if (*p == kPlaceholder) ++placeholders;
            if (*p == kGeneral) whole = true;
        }
        whole = whole || placeholders == 1;
        const char16_t* v = null ? u"" : value;
        for (const char16_t* p = s; *p && *p != kSection; ++p) {
            if (*p == kColour) {
                if (!p[1] || !p[2]) break;
                colour = ColourAt(p);
                p += 2;
            } else if (*p == kPlaceholder || *p == kGeneral) {
                if (whole) {
                    o.Put(v);
                    while (*v) ++v;
                } else if (*v) {
                    o.Put(*v++);
                }
            } else if (*p >= 32) {
                o.Put(*p);
            }
        }
    }
    o.Finish();
    return colour;
}

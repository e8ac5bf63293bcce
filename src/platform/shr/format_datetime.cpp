// Date-time and string formatters over compiled formats.
#include <unicode/uchar.h>

#include <cstring>

#include "platform/shr/datetime.h"
#include "platform/shr/numtext.h"
#include "platform/shr/format.h"
#include "platform/shr/format_internal.h"
#include "platform/shr/format_plain.h"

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

// The fraction of a second that a display without a place for it shows
// after the seconds: its digit count once trailing zeros go (0: none left
// to show, or already shown).
struct ExtraFraction {
    int digits = 0;
};

void Render(Out& o, const char16_t* p, const shDateTime& v, uint32_t* colour, int depth, ExtraFraction* extra);

const char16_t* OrEmpty(const char16_t* s) { return s ? s : u""; }

void RenderGeneral(Out& o, const shDateTime& v, int depth, ExtraFraction* extra) {
    if (depth > 1) return;
    const GeneralForms& f = Forms();
    const bool dateNull = shDateIsNull(v);
    const bool timeNull = shTimeIsNull(v);
    const bool midnight = !timeNull && v.hour == 0 && v.minute == 0 && v.second == 0 &&
                          v.fraction == 0;
    uint32_t c;
    if (!dateNull && f.shortDate[0]) Render(o, f.shortDate + 1, v, &c, depth + 1, extra);
    if (!dateNull && (timeNull || midnight)) return;
    if (!dateNull) o.Put(u' ');
    if (f.time[0]) Render(o, f.time + 1, v, &c, depth + 1, extra);
}

// An AM/PM mark (code): "AM"/"PM" or the locale's designators, in lower
// case for "am/pm", their first character for "A/P" and "a/p".
void PutMark(Out& o, char16_t code, bool morning) {
    const TimeDesignators* d = CustomDesignators();
    if (d == nullptr) {
        const bool lower = code == kAmPmLower || code == kAPLower;
        o.Put(morning ? (lower ? u'a' : u'A') : (lower ? u'p' : u'P'));
        if (code == kAmPmUpper || code == kAmPmLower) o.Put(lower ? u'm' : u'M');
        return;
    }
    const std::u16string& text = code == kAmPmLower || code == kAPLower ? (morning ? d->amLower : d->pmLower)
                                                                          : (morning ? d->am : d->pm);
    if (code == kAmPmUpper || code == kAmPmLower) o.Put(text.c_str());
    else o.Put(text[0]);
}

// The current date and time as the date-time text form: year, month and day
// unpadded in the order of the short date pattern, joined by "/", a blank,
// then hour ":" minute ":" second ":" and the six-digit fraction.
void PutCurrent(Out& o) {
    shDateTime now;
    shDateTimeNow(&now);
    const unsigned y = unsigned(now.year + 1900), m = now.month + 1u, d = now.day;
    unsigned first = m, second = d, third = y;
    switch (shGetDateOrder()) {
    case shDateOrderDMY: first = d, second = m, third = y; break;
    case shDateOrderYMD: first = y, second = m, third = d; break;
    default: break;
    }
    o.Num(first, 1);
    o.Put(u'/');
    o.Num(second, 1);
    o.Put(u'/');
    o.Num(third, 1);
    o.Put(u' ');
    o.Num(now.hour, 1);
    o.Put(u':');
    o.Num(now.minute, 1);
    o.Put(u':');
    o.Num(now.second, 1);
    o.Put(u':');
    o.Num(unsigned(now.fraction < 0 ? 0 : now.fraction % 1000000), 6);
}

// The fraction's first digits (of six).
unsigned FractionDigitsOf(int32_t micros, int n) {
    unsigned f = unsigned(micros < 0 ? 0 : micros % 1000000);
    for (int i = n; i < 6; ++i) f /= 10;
    return f;
}

// True when a section places the fraction itself.
bool PlacesFraction(const char16_t* p) {
    for (; *p && *p != kSection; p = Skip(p)) {
        if (*p == kFraction) return true;
        if (*p == kLitStart) {
            while (p[1] && p[1] != kLitEnd) ++p;
        }
    }
    return false;
}

// Writes v with at least width digits (at most 16) at q, in wide text or
// in ASCII bytes; answers the end.
template <typename Unit>
Unit* PutDigits(Unit* q, unsigned v, int width) {
    if (v < 10 && width <= 1) {
        *q++ = Unit('0' + v);
        return q;
    }
    if (v < 100 && width <= 2) {
        *q++ = Unit('0' + v / 10);
        *q++ = Unit('0' + v % 10);
        return q;
    }
    if (v < 10000 && width == 4) {  // a year
        const unsigned high = v / 100, low = v % 100;
        q[0] = Unit('0' + high / 10);
        q[1] = Unit('0' + high % 10);
        q[2] = Unit('0' + low / 10);
        q[3] = Unit('0' + low % 10);
        return q + 4;
    }
    Unit tmp[16];
    int k = 0;
    do {
        tmp[k++] = Unit('0' + v % 10);
        v /= 10;
    } while (v);
    while (k < width && k < 16) tmp[k++] = Unit('0');
    while (k) *q++ = tmp[--k];
    return q;
}

// The short cut of Render for a value with a date (its month known, its year
// 0 or later) and a time, and a section of numeric elements, AM/PM marks,
// literals and characters below the surrogates: the same text, made in a
// buffer of its own and copied to o when it fits there whole. False, with
// nothing written, for anything else (names, colours, the general and
// current elements, a text that would be cut, a value or an output that
// needs Render's care).
bool RenderSimple(Out& o, const char16_t* p, const shDateTime& v, ExtraFraction* extra) {
    const int year = int(v.year) + 1900;
    if (shDateIsNull(v) || shTimeIsNull(v) || v.month > 11 || year < 0 || o.full || o.pendingHigh) return false;
    const unsigned hour = v.hour;
    int extraDigits = extra != nullptr ? extra->digits : 0;  // given back only with the text
    // One element writes at most 10 units (the seconds with the fraction).
    char16_t buf[128];
    char16_t* q = buf;
    char16_t* const limit = buf + sizeof buf / sizeof buf[0] - 12;
    for (; *p && *p != kSection; ++p) {
        if (q > limit) return false;
        const char16_t u = *p;
        if (u >= 32) {
            if (u >= 0xD800) return false;
            *q++ = u;
            continue;
        }
        switch (u) {
        case kLitStart:
            for (++p; *p != kLitEnd; ++p) {
                if (!*p || *p >= 0xD800 || q > limit) return false;
                *q++ = *p;
            }
            break;
        case kFraction: {
            if (!p[1]) return false;
            const int n = p[1] > 6 ? 6 : p[1];
            q = PutDigits(q, FractionDigitsOf(v.fraction, n), n);
            ++p;
            break;
        }
        case kDay: q = PutDigits(q, v.day, 1); break;
        case kDay2: q = PutDigits(q, v.day, 2); break;
        case kMonth: q = PutDigits(q, v.month + 1u, 1); break;
        case kMonth2: q = PutDigits(q, v.month + 1u, 2); break;
        case kYear2: q = PutDigits(q, unsigned(year % 100), 2); break;
        case kYear4: q = PutDigits(q, unsigned(year), 4); break;
        case kHour24: q = PutDigits(q, hour, 1); break;
        case kHour24x2: q = PutDigits(q, hour, 2); break;
        case kHour12: q = PutDigits(q, hour % 12 == 0 ? 12 : hour % 12, 1); break;
        case kHour12x2: q = PutDigits(q, hour % 12 == 0 ? 12 : hour % 12, 2); break;
        case kMinute: q = PutDigits(q, v.minute, 1); break;
        case kMinute2: q = PutDigits(q, v.minute, 2); break;
        case kSecond:
        case kSecond2:
            q = PutDigits(q, v.second, u == kSecond ? 1 : 2);
            if (extraDigits > 0) {
                *q++ = u'.';
                q = PutDigits(q, FractionDigitsOf(v.fraction, extraDigits), extraDigits);
                extraDigits = 0;
            }
            break;
        case kAmPmUpper:
        case kAmPmLower:
        case kAPUpper:
        case kAPLower:
            if (CustomDesignators() != nullptr) return false;  // Render writes the locale's
            if (u == kAmPmUpper) { *q++ = hour < 12 ? u'A' : u'P'; *q++ = u'M'; }
            if (u == kAmPmLower) { *q++ = hour < 12 ? u'a' : u'p'; *q++ = u'm'; }
            if (u == kAPUpper) *q++ = hour < 12 ? u'A' : u'P';
            if (u == kAPLower) *q++ = hour < 12 ? u'a' : u'p';
            break;
        case kWeekdayShort: case kWeekdayLong: case kMonthShort: case kMonthLong:
        case kColour: case kGeneral: case kCurrent:
            return false;
        default: break;  // kLitEnd, kind units: nothing
        }
    }
    const size_t len = size_t(q - buf);
    if (o.n + len >= o.cap) return false;
    std::memcpy(o.p + o.n, buf, len * sizeof buf[0]);
    o.n += len;
    if (extra != nullptr) extra->digits = extraDigits;
    return true;
}

void Render(Out& o, const char16_t* p, const shDateTime& v, uint32_t* colour, int depth, ExtraFraction* extra) {
    if (ShortCutsOn() && RenderSimple(o, p, v, extra)) return;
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
            o.Num(FractionDigitsOf(micros, n), n);
            ++p;
            break;
        }
        case kGeneral:
            RenderGeneral(o, v, depth, extra);
            break;
        case kCurrent:  // replaces what was written before it
            o.n = 0;
            o.full = false;
            PutCurrent(o);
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
        case kSecond:
        case kSecond2:
            o.Num(second, u == kSecond ? 1 : 2);
            if (extra != nullptr && extra->digits > 0 && !timeNull) {
                o.Put(u'.');
                o.Num(FractionDigitsOf(micros, extra->digits), extra->digits);
                extra->digits = 0;
            }
            break;
        case kAmPmUpper:
        case kAmPmLower:
        case kAPUpper:
        case kAPLower:
            PutMark(o, u, hour < 12);
            break;
        default: break;  // kLitEnd, kind units: nothing
        }
    }
}

const char16_t kGeneralDateFormat[] = {kKindDateTime, kGeneral, 0};

bool IsPlace(char16_t u) { return u == kPlaceAny || (u >= kPlaceX && u <= kPlaceDigit); }

// One string place: takes the next character of the value (a whole
// surrogate pair) and writes it when it qualifies, else a blank; at the
// value's end it writes a blank.
void PutPlace(Out& o, char16_t place, const char16_t*& v) {
    if (!*v) {
        o.Put(u' ');
        return;
    }
    char32_t c = *v++;
    if (c >= 0xD800 && c <= 0xDBFF && *v >= 0xDC00 && *v <= 0xDFFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (*v++ - 0xDC00);
    const bool alnum = u_isalpha(UChar32(c)) || u_isdigit(UChar32(c));
    bool ok = true;
    switch (place) {
    case kPlaceAlnum: ok = alnum; break;
    case kPlaceUpper:
    case kPlaceLower:
        ok = alnum || c == shGetDecimalSeparator();
        if (ok) c = place == kPlaceUpper ? u_toupper(UChar32(c)) : u_tolower(UChar32(c));
        break;
    case kPlaceDigit: ok = c >= u'0' && c <= u'9'; break;
    default: break;
    }
    if (!ok) {
        o.Put(u' ');
    } else if (c >= 0x10000) {
        o.PutPair(char16_t(0xD800 + ((c - 0x10000) >> 10)), char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
        o.Put(char16_t(c));
    }
}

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
    if (s) Render(o, s, null ? nullValue : *value, &colour, 0, nullptr);
    o.Finish();
    return colour;
}

uint32_t shFormatDateTimeExact(char16_t* out, size_t capacity, const char16_t* format, const shDateTime* value,
                               int isNull) {
    if (!out || capacity == 0) return 0;
    const bool null = isNull != 0 || !value || (shDateIsNull(*value) && shTimeIsNull(*value));
    const char16_t* fmt = format && format[0] == kKindDateTime ? format : kGeneralDateFormat;
    const char16_t* s = SectionStart(fmt, null ? 1 : 0);
    if (null || !s || shTimeIsNull(*value) || value->fraction <= 0 || PlacesFraction(s)) {
        return shFormatDateTime(out, capacity, format, value, isNull);
    }
    ExtraFraction extra;
    extra.digits = 6;
    for (int32_t f = value->fraction % 1000000; extra.digits > 1 && f % 10 == 0; f /= 10) --extra.digits;
    Out o(out, capacity);
    uint32_t colour = 0;
    Render(o, s, *value, &colour, 0, &extra);
    o.Finish();
    return colour;
}

bool shFormatHasColour(const char16_t* format) {
    if (format == nullptr) return false;
    if (format[0] == kKindNumber) return shFormatNumberHasColour(format);
    // Another kind formats as the general form, which has no colour.
    if (format[0] != kKindDateTime && format[0] != kKindString) return false;
    // A colour is its code and two units at or above 0x8000; a unit of the
    // code's value inside a date-time literal run counts too (it only makes
    // the answer careful).
    for (const char16_t* p = format + 1; *p != 0; ++p)
        if (*p == kColour) return true;
    return false;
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
    // A null value without a null section writes a blank for every place.
    const char16_t* s = SectionStart(format, null ? 1 : 0);
    if (!s && null) s = SectionStart(format, 0);
    uint32_t colour = 0;
    if (s) {
        int places = 0;
        bool whole = false, lone = false;
        for (const char16_t* p = s; *p && *p != kSection; p = Skip(p)) {
            if (IsPlace(*p)) {
                ++places;
                lone = *p == kPlaceAny;
            }
            if (*p == kGeneral) whole = true;
        }
        whole = whole || (places == 1 && lone);  // a lone "@" takes the whole text
        const char16_t* v = null ? u"" : value;
        for (const char16_t* p = s; *p && *p != kSection; ++p) {
            if (*p == kColour) {
                if (!p[1] || !p[2]) break;
                colour = ColourAt(p);
                p += 2;
            } else if (*p == kGeneral || (whole && *p == kPlaceAny)) {
                o.Put(v);
                while (*v) ++v;
            } else if (IsPlace(*p)) {
                PutPlace(o, *p, v);  // past the value's end every place is a blank
            } else if (*p >= 32) {
                o.Put(*p);
            }
        }
    }
    o.Finish();
    return colour;
}

namespace {

bool PlainCharacter(char16_t u) { return u >= 0x20 && u < 0x7F && u != u'\\'; }

}  // namespace

bool shPreparePlainDateTime(const char16_t* compiled, shPlainDateTimeForm* form) {
    form->count = 0;
    form->usable = false;
    if (compiled == nullptr || compiled[0] != kKindDateTime) return false;
    size_t n = 0;
    auto add = [&](char16_t op) {
        if (n >= sizeof form->ops) return false;
        form->ops[n++] = uint8_t(op);
        return true;
    };
    for (const char16_t* p = compiled + 1; *p && *p != kSection; ++p) {
        const char16_t u = *p;
        if (u >= 32) {
            if (!PlainCharacter(u) || !add(u)) return false;
            continue;
        }
        switch (u) {
        case kLitStart:
            for (++p; *p != kLitEnd; ++p) {
                if (!*p || !PlainCharacter(*p) || !add(*p)) return false;
            }
            break;
        case kFraction:
            if (!p[1] || !add(kFraction) || !add(p[1] > 6 ? 6 : p[1])) return false;
            ++p;
            break;
        case kDay: case kDay2: case kMonth: case kMonth2: case kYear2: case kYear4:
        case kHour24: case kHour24x2: case kHour12: case kHour12x2: case kMinute: case kMinute2:
        case kSecond: case kSecond2: case kAmPmUpper: case kAmPmLower: case kAPUpper: case kAPLower:
            if (!add(u)) return false;
            break;
        case kWeekdayShort: case kWeekdayLong: case kMonthShort: case kMonthLong:
        case kColour: case kGeneral: case kCurrent:
            return false;
        default: break;  // kLitEnd, kind units: nothing
        }
    }
    form->count = uint8_t(n);
    form->usable = true;
    return true;
}

size_t shWritePlainDateTime(const shPlainDateTimeForm& form, const shDateTime& v, char* out) {
    const int year = int(v.year) + 1900;
    if (!form.usable || !ShortCutsOn() || shDateIsNull(v) || shTimeIsNull(v) || v.month > 11 || year < 0 ||
        v.fraction != 0)
        return 0;
    const unsigned hour = v.hour;
    const unsigned hour12 = hour % 12 == 0 ? 12 : hour % 12;
    char* q = out;
    for (size_t i = 0; i < form.count; ++i) {
        const uint8_t op = form.ops[i];
        switch (op) {
        case kFraction:  // no fraction: its digits are zeros
            for (int k = form.ops[++i]; k > 0; --k) *q++ = '0';
            break;
        case kDay: q = PutDigits(q, v.day, 1); break;
        case kDay2: q = PutDigits(q, v.day, 2); break;
        case kMonth: q = PutDigits(q, v.month + 1u, 1); break;
        case kMonth2: q = PutDigits(q, v.month + 1u, 2); break;
        case kYear2: q = PutDigits(q, unsigned(year % 100), 2); break;
        case kYear4: q = PutDigits(q, unsigned(year), 4); break;
        case kHour24: q = PutDigits(q, hour, 1); break;
        case kHour24x2: q = PutDigits(q, hour, 2); break;
        case kHour12: q = PutDigits(q, hour12, 1); break;
        case kHour12x2: q = PutDigits(q, hour12, 2); break;
        case kMinute: q = PutDigits(q, v.minute, 1); break;
        case kMinute2: q = PutDigits(q, v.minute, 2); break;
        case kSecond: q = PutDigits(q, v.second, 1); break;
        case kSecond2: q = PutDigits(q, v.second, 2); break;
        case kAmPmUpper:
        case kAmPmLower:
        case kAPUpper:
        case kAPLower:
            if (CustomDesignators() != nullptr) return 0;  // the formatter writes the locale's
            if (op == kAmPmUpper) { *q++ = hour < 12 ? 'A' : 'P'; *q++ = 'M'; }
            if (op == kAmPmLower) { *q++ = hour < 12 ? 'a' : 'p'; *q++ = 'm'; }
            if (op == kAPUpper) *q++ = hour < 12 ? 'A' : 'P';
            if (op == kAPLower) *q++ = hour < 12 ? 'a' : 'p';
            break;
        default: *q++ = char(op); break;
        }
    }
    return size_t(q - out);
}

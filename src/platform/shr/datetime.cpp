// Date-time record services: calendar arithmetic (proleptic Gregorian), the
// strict and lenient parsers and the plain text forms.
#include "platform/shr/datetime.h"

#include <atomic>
#include <cstring>

#include "platform/shr/clock.h"

namespace {

// Process-wide settings for numeric dates. The strict reader uses both, the lenient one only the
// order. They are atomic so that setting them while another thread parses is no data race.
std::atomic<int> g_dateOrder{shDateOrderMDY};
std::atomic<char16_t> g_dateSeparator{u'/'};

const char16_t* const kWeekdays[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                      u"Thursday", u"Friday", u"Saturday"};
const char16_t* const kWeekdaysShort[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
const char16_t* const kMonths[12] = {u"January", u"February", u"March",     u"April",
                                     u"May",     u"June",     u"July",      u"August",
                                     u"September", u"October", u"November", u"December"};
const char16_t* const kMonthsShort[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                          u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

// The years that the parsers and shDateAddDays accept. shDateTimeFromYMD has its own, wider upper
// limit.
constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so that a leap day is the last day of its year and does not
    // shift the months before it. January and February therefore belong to the year before.
    y -= m <= 2;
    // A 400-year era always has 146097 days. Subtracting 399 first makes the division round down
    // for negative years too.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count at 1970-01-01. That date has y 1969, era 4, yoe 369, doy 306 and doe
    // 135080, and 4 * 146097 + 135080 - 719468 is 0.
    return era * 146097 + int64_t(doe) - 719468;
}

// The inverse of DaysFromCivil, through the same eras and March-based years. Day 0 becomes 719468,
// giving era 4, doe 135080, yoe 369 and doy 306, which is January 1, 1970.
void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March (0) to February (11). The 153 stands for the days in each
    // five-month run from March, 31+30+31+30+31, so integer division finds the month without a
    // table.
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = int64_t(yoe) + era * 400 + (*m <= 2);
}

// Turns the stored form (year - 1900, month from 0) back into calendar values. The month must be
// 0-11, so callers first turn away null dates and the unknown month 0xFF.
int64_t DayNumber(const shDateTime& d) {
    return DaysFromCivil(int64_t(d.year) + 1900, unsigned(d.month) + 1, d.day);
}

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Two-digit years: 00-49 are 2000-2049, 50-99 are 1950-1999.
int TwoDigitYear(int yy) { return yy < 50 ? 2000 + yy : 1900 + yy; }

// Fields read from a text before they are checked and stored.
struct Parts {
    int year = 0, month = 0, day = 0;          // calendar values, month 1-12
    int hour = 0, minute = 0, second = 0, micros = 0;
};

// May change p.day, so it has to run before StoreDate. Without strict, February 31, 2024 becomes
// February 29, but a day above 31 is refused in either mode.
bool ValidDate(Parts& p, bool strict) {
    if (p.year < kMinYear || p.year > kMaxYear || p.month < 1 || p.month > 12 || p.day < 1)
        return false;
    const int dim = shDaysInMonth(p.year, p.month - 1);
    if (p.day > dim) {
        if (strict || p.day > 31) return false;
        p.day = dim;
    }
    return true;
}

// Expects parts that passed ValidDate: the years 1-9999 become -1899 to 8099, which fits int16_t
// and cannot meet the null marker. The parsers call it only after the whole text is accepted, so a
// failed parse leaves the record alone.
void StoreDate(shDateTime* d, const Parts& p) {
    d->year = int16_t(p.year - 1900);
    d->month = uint8_t(p.month - 1);
    d->day = uint8_t(p.day);
    d->pad = 0;
}

void StoreTime(shDateTime* d, const Parts& p) {
    d->hour = uint8_t(p.hour);
    d->minute = uint8_t(p.minute);
    d->second = uint8_t(p.second);
    d->fraction = p.micros;
    d->pad = 0;
}

// ---------------------------------------------------------------------------
// Strict reader: a cursor over [p, end).
struct Cursor {
    const char16_t* p;
    const char16_t* end;
    bool AtEnd() const { return p >= end; }
    char16_t Peek() const { return p < end ? *p : 0; }
    bool Take(char16_t c) {
        if (p < end && *p == c) { ++p; return true; }
        return false;
    }
    // Reads min..max digits; answers the count read (0 when fewer than min).
    int Number(int minDigits, int maxDigits, int* value) {
        const char16_t* s = p;
        int v = 0, n = 0;
        while (s < end && IsDigit(*s) && n < maxDigits) { v = v * 10 + (*s - u'0'); ++s; ++n; }
        // A digit left over after the maximum is also a failure, so "123" read as 1-2 digits
        // answers 0 instead of 12. The cursor and the value stay untouched on failure.
        if (n < minDigits || (s < end && IsDigit(*s))) return 0;
        p = s;
        *value = v;
        return n;
    }
};

// "AM"/"PM"/"A"/"P" in any case; 0 none, 1 am, 2 pm.
int TakeAmPm(Cursor& c) {
    if (c.AtEnd()) return 0;
    const char16_t a = Lower(c.Peek());
    if (a != u'a' && a != u'p') return 0;
    // Works on a copy, so the cursor moves only when a whole marker is found. A further letter, as
    // in "pmx", means there is none.
    Cursor s = c;
    ++s.p;
    if (!s.AtEnd() && Lower(s.Peek()) == u'm') ++s.p;
    if (!s.AtEnd() && IsLetter(s.Peek())) return 0;
    c = s;
    return a == u'a' ? 1 : 2;
}

// Without a marker the hour is 0-23. With one it must be 1-12, and 12 is the special case: 12 AM
// becomes 0, 12 PM stays 12, and 3 PM becomes 15.
bool ApplyAmPm(Parts& t, int ampm) {
    if (ampm == 0) return t.hour <= 23;
    if (t.hour < 1 || t.hour > 12) return false;
    if (ampm == 1 && t.hour == 12) t.hour = 0;
    if (ampm == 2 && t.hour != 12) t.hour += 12;
    return true;
}

// Scales the digits by their place: ".5" arrives as value 5 with 1 digit and becomes 500000, while
// ".000005" has 6 digits and stays 5.
int FractionMicros(int value, int digits) {
    for (int i = digits; i < 6; ++i) value *= 10;
    return value;
}

// Tries the year-first form, then the numeric one, on a copy of the cursor. The cursor moves on
// once the shape fits, even if ValidDate then refuses the date, so callers must stop on false.
bool StrictDate(Cursor& c, Parts& p) {
    Cursor s = c;
    int a = 0, b = 0, y = 0;
    // ISO year-first.
    const char16_t local = g_dateSeparator;
    auto takeSeparator = [local](Cursor& k) { return k.Take(u'/') || (local != u'/' && k.Take(local)); };
    // "-" after a four-digit year is accepted under every date order; "/" and the local separator
    // only when the order is year-first.
    if (s.Number(4, 4, &y) && (s.Take(u'-') || (g_dateOrder == shDateOrderYMD && takeSeparator(s)))) {
        // The separator just taken is the character before the cursor. The second one must equal
        // it, so "2024-01/05" is refused.
        const char16_t sep = s.p[-1];
        if (s.Number(1, 2, &a) && s.Take(sep) && s.Number(1, 2, &b)) {
            p.year = y; p.month = a; p.day = b;
            c = s;
            return ValidDate(p, true);
        }
        return false;
    }
    s = c;
    const int order = g_dateOrder;
    if (order == shDateOrderYMD) return false;
    // "/" or the short date pattern's separator, the same one twice.
    if (!s.Number(1, 2, &a) || !takeSeparator(s)) return false;
    const char16_t sep = s.p[-1];
    if (!s.Number(1, 2, &b) || !s.Take(sep)) return false;
    const int yd = s.Number(2, 4, &y);
    // Number also accepts three digits here, and no year is written that way.
    if (yd != 2 && yd != 4) return false;
    if (yd == 2) y = TwoDigitYear(y);
    p.year = y;
    p.month = order == shDateOrderMDY ? a : b;
    p.day = order == shDateOrderMDY ? b : a;
    c = s;
    return ValidDate(p, true);
}

bool StrictTime(Cursor& c, Parts& t) {
    Cursor s = c;
    t.minute = t.second = t.micros = 0;
    if (!s.Number(1, 2, &t.hour) || !s.Take(u':') || !s.Number(2, 2, &t.minute)) return false;
    if (s.Take(u':')) {
        if (!s.Number(2, 2, &t.second)) return false;
        if (s.Peek() == u'.' || s.Peek() == u':') {
            ++s.p;
            int f = 0;
            const int n = s.Number(1, 6, &f);
            if (!n) return false;
            t.micros = FractionMicros(f, n);
        }
    }
    // The blank before AM/PM is tried on a second copy. If no marker follows, s stays before the
    // blank, which then remains in the text and fails the caller's end check.
    Cursor m = s;
    m.Take(u' ');
    int ampm = TakeAmPm(m);
    if (ampm) s = m;
    if (t.minute > 59 || t.second > 59 || !ApplyAmPm(t, ampm)) return false;
    c = s;
    return true;
}

// ---------------------------------------------------------------------------
// Lenient reader: tokens of digits, letters and single separators.
struct Token {
    enum Kind { Num, Word, Sep } kind;
    const char16_t* s;
    int len;
    int value;  // Num: value; Word: month 1-12, 13 am, 14 pm, 15 "T", else 0
};

// A full text such as "January 5, 2024 3:30:15.123456 PM" makes 16 tokens, blanks included.
// Tokenize refuses a text that needs more than this limit.
constexpr int kMaxTokens = 24;

int WordMeaning(const char16_t* s, int len) {
    char16_t w[12];
    // Keeps the copy inside w. The longest known word, "september", has 9 letters.
    if (len > 11) return 0;
    for (int i = 0; i < len; ++i) w[i] = Lower(s[i]);
    auto eq = [&](const char16_t* lit) {
        int i = 0;
        // The word holds only letters, so a shorter literal fails at its terminator and is not
        // read past it. The test after the loop refuses a word that is only the beginning of a
        // literal, such as "janu".
        for (; i < len; ++i)
            if (Lower(lit[i]) != w[i]) return false;
        return lit[i] == 0;
    };
    for (int m = 0; m < 12; ++m)
        if (eq(kMonths[m]) || eq(kMonthsShort[m])) return m + 1;
    if (eq(u"sept")) return 9;
    if (eq(u"am") || eq(u"a")) return 13;
    if (eq(u"pm") || eq(u"p")) return 14;
    if (eq(u"t")) return 15;
    return 0;
}

// Splits text into tokens; blanks separate but are dropped (a blank between
// two tokens is recorded as a Sep ' ' so that "5 12" stays two numbers).
int Tokenize(const char16_t* s, const char16_t* end, Token* out) {
    int n = 0;
    while (s < end) {
        if (n >= kMaxTokens) return -1;
        if (IsBlank(*s)) {
            while (s < end && IsBlank(*s)) ++s;
            // Leading and trailing blanks leave no token, and a run of blanks leaves one.
            if (n > 0 && s < end) out[n++] = Token{Token::Sep, s - 1, 1, u' '};
            continue;
        }
        if (IsDigit(*s)) {
            const char16_t* b = s;
            int v = 0;
            while (s < end && IsDigit(*s)) {
                // Eight digits are enough for a yyyymmdd date and keep v well inside an int.
                if (s - b >= 8) return -1;
                v = v * 10 + (*s - u'0');
                ++s;
            }
            out[n++] = Token{Token::Num, b, int(s - b), v};
            continue;
        }
        if (IsLetter(*s)) {
            const char16_t* b = s;
            while (s < end && IsLetter(*s)) ++s;
            const int meaning = WordMeaning(b, int(s - b));
            // One unknown word makes the whole text unreadable, so later steps see only Word
            // values 1-15.
            if (!meaning) return -1;
            out[n++] = Token{Token::Word, b, int(s - b), meaning};
            continue;
        }
        if (*s == u'-' || *s == u'/' || *s == u'.' || *s == u',' || *s == u':') {
            out[n++] = Token{Token::Sep, s, 1, *s};
            ++s;
            continue;
        }
        return -1;
    }
    return n;
}

bool IsSep(const Token& t, char16_t c) { return t.kind == Token::Sep && t.value == c; }

// Collects the fields first, skipping separators, then decides by their number, length and kind
// which is year, month and day. Different separators may be mixed, but none may stand at either
// end.
bool LenientDate(const Token* t, int n, Parts& p, bool strict) {
    // Fields: numbers and at most one month name; separators "-", "/", ".",
    // ",", blank between them.
    const Token* f[3];
    int nf = 0;
    for (int i = 0; i < n; ++i) {
        if (t[i].kind == Token::Sep) {
            if (t[i].value == u':') return false;
            if (i == 0 || i == n - 1) return false;
            continue;
        }
        if (t[i].kind == Token::Word && t[i].value > 12) return false;
        if (nf == 3) return false;
        f[nf++] = &t[i];
    }
    // A single eight-digit number is yyyymmdd: 20240105 gives 20240105 / 10000 = 2024, then 1 and
    // 5.
    if (nf == 1 && f[0]->kind == Token::Num && f[0]->len == 8) {
        p.year = f[0]->value / 10000;
        p.month = f[0]->value / 100 % 100;
        p.day = f[0]->value % 100;
        return ValidDate(p, strict);
    }
    if (nf != 3) return false;
    // The written length decides, not the value: "24" becomes 2024, but "0024" stays the year 24.
    auto yearOf = [](const Token* k) {
        return k->len <= 2 ? TwoDigitYear(k->value) : k->value;
    };
    int words = 0, wi = -1;
    for (int i = 0; i < 3; ++i)
        if (f[i]->kind == Token::Word) { ++words; wi = i; }
    if (words > 1) return false;
    if (words == 1) {
        // a and b are the two numbers left in text order once the month name is taken out,
        // wherever it stands.
        const Token* a = f[wi == 0 ? 1 : 0];
        const Token* b = f[wi == 2 ? 1 : 2];
        p.month = f[wi]->value;
        // The first number is the year if it has three or more digits or is too large for a day.
        // "5 Jan 2024" takes 5 as the day, "2024 Jan 5" takes 2024 as the year. The other number
        // must then fit the remaining role.
        const bool aYear = a->len >= 3 || a->value > 31;
        if (aYear) { p.year = yearOf(a); p.day = b->value; if (b->len > 2) return false; }
        else { p.day = a->value; p.year = yearOf(b); if (a->len > 2) return false; }
        return ValidDate(p, strict);
    }
    for (int i = 0; i < 3; ++i)
        if (f[i]->len > 4) return false;
    // A long first field can only be a year, so year-first dates are read the same way under every
    // date order.
    if (f[0]->len >= 3) {
        if (f[1]->len > 2 || f[2]->len > 2) return false;
        p.year = f[0]->value; p.month = f[1]->value; p.day = f[2]->value;
    } else {
        if (f[1]->len > 2) return false;
        // "5/6/2024" is May 6 in month-first order and June 5 in day-first order.
        const bool mdy = g_dateOrder != shDateOrderDMY;
        p.month = mdy ? f[0]->value : f[1]->value;
        p.day = mdy ? f[1]->value : f[0]->value;
        p.year = yearOf(f[2]);
    }
    return ValidDate(p, strict);
}

bool LenientTime(const Token* t, int n, Parts& p) {
    p.hour = p.minute = p.second = p.micros = 0;
    int ampm = 0;
    // AM/PM is taken off the end first, together with the blank before it, so that the rest is
    // only numbers and separators.
    if (n > 0 && t[n - 1].kind == Token::Word) {
        if (t[n - 1].value != 13 && t[n - 1].value != 14) return false;
        ampm = t[n - 1].value == 13 ? 1 : 2;
        --n;
        if (n > 0 && IsSep(t[n - 1], u' ')) --n;
    }
    if (n < 1 || t[0].kind != Token::Num || t[0].len > 2) return false;
    p.hour = t[0].value;
    int i = 1;
    // A lone number is a time only with AM/PM: "3 PM" is read, "3" is not.
    if (n == 1 && !ampm) return false;
    int* fields[2] = {&p.minute, &p.second};
    for (int k = 0; k < 2 && i < n; ++k) {
        if (!IsSep(t[i], u':') || i + 1 >= n || t[i + 1].kind != Token::Num || t[i + 1].len > 2)
            return false;
        *fields[k] = t[i + 1].value;
        i += 2;
    }
    // Tokens left here can only be a fraction. It needs the seconds before it, so it starts at
    // index 5 (hour, ":", minute, ":", second) and must be the last pair.
    if (i < n) {
        if (!(IsSep(t[i], u'.') || IsSep(t[i], u':')) || i + 1 >= n || t[i + 1].kind != Token::Num ||
            t[i + 1].len > 6 || i + 2 != n || i != 5)
            return false;
        p.micros = FractionMicros(t[i + 1].value, t[i + 1].len);
        i += 2;
    }
    if (i != n || p.minute > 59 || p.second > 59) return false;
    return ApplyAmPm(p, ampm);
}

// Where the time begins in a datetime token list: the first number followed
// by ":" or by AM/PM, or a "T" word; -1 when there is no time.
int TimeStart(const Token* t, int n, int* skip) {
    *skip = 0;
    // In "5 Jan 2024 3 PM" the 5 is followed by a month and 2024 by another number, so the time
    // starts at the 3. For a "T", skip is 1 so that the caller steps over the word.
    for (int i = 0; i < n; ++i) {
        if (t[i].kind == Token::Word && t[i].value == 15) { *skip = 1; return i; }
        if (t[i].kind != Token::Num) continue;
        int j = i + 1;
        if (j < n && IsSep(t[j], u':')) return i;
        if (j < n && IsSep(t[j], u' ')) ++j;
        if (j < n && t[j].kind == Token::Word && (t[j].value == 13 || t[j].value == 14)) return i;
    }
    return -1;
}

}  // namespace

void shDateTimeSetNull(shDateTime* d) {
    shDateTimeSetDateNull(d);
    shDateTimeSetTimeNull(d);
}

void shDateTimeSetDateNull(shDateTime* d) {
    d->year = shDateNullYear;
    d->month = 0;
    d->day = 0;
    d->pad = 0;
}

// The hour alone marks the null; the other fields are cleared so that null time parts hold the
// same values. pad is left as it is.
void shDateTimeSetTimeNull(shDateTime* d) {
    d->hour = shTimeNullHour;
    d->minute = 0;
    d->second = 0;
    d->fraction = 0;
}

// Every fourth year, except centuries not divisible by 400: 2000 is a leap year, 1900 is not.
bool shIsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int shDaysInMonth(int y, int month0) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month0 < 0 || month0 > 11) return 0;
    return month0 == 1 && shIsLeapYear(y) ? 29 : kDays[month0];
}

// All checks come before the first write. Clearing the record makes the time midnight, which is a
// real time and not the null one.
int shDateTimeFromYMD(shDateTime* d, int year, int month, int day) {
    if (year < 1 || year > 32767 || month < 1 || month > 12 || day < 1 ||
        day > shDaysInMonth(year, month - 1))
        return 1;
    std::memset(d, 0, sizeof *d);
    d->year = int16_t(year - 1900);
    d->month = uint8_t(month - 1);
    d->day = uint8_t(day);
    return 0;
}

void shDateTimeNow(shDateTime* d) {
    const int64_t us = shLocalNowMicros();
    int64_t days = us / 86400000000LL;
    int64_t rest = us % 86400000000LL;
    // Division rounds toward zero, so a moment before 1970 leaves a negative rest. Borrowing a day
    // corrects it: -1 microsecond becomes day -1 with 86399999999 left, the last microsecond of
    // 1969-12-31.
    if (rest < 0) { rest += 86400000000LL; --days; }
    int64_t y;
    unsigned m, dd;
    CivilFromDays(days, &y, &m, &dd);
    d->year = int16_t(y - 1900);
    d->month = uint8_t(m - 1);
    d->day = uint8_t(dd);
    const int64_t secs = rest / 1000000;
    d->fraction = int32_t(rest % 1000000);
    d->hour = uint8_t(secs / 3600);
    d->minute = uint8_t(secs / 60 % 60);
    d->second = uint8_t(secs % 60);
    d->pad = 0;
}

void shDateTimeInit(shDateTime* d) { shDateTimeNow(d); }

int shDateAddDays(shDateTime* d, int64_t days) {
    if (shDateIsNull(*d) || d->month > 11) return 1;
    // Limiting the step before the addition keeps the day count far from overflow, and the span
    // still covers more than the whole range of accepted years.
    if (days > 20000000 || days < -20000000) return 1;
    int64_t y;
    unsigned m, dd;
    CivilFromDays(DayNumber(*d) + days, &y, &m, &dd);
    // Past 9999-12-31 (or before 0001-01-01) no parser would read the
    // result back: out of range.
    if (y < kMinYear || y > kMaxYear) return 1;
    d->year = int16_t(y - 1900);
    d->month = uint8_t(m - 1);
    d->day = uint8_t(dd);
    return 0;
}

// 0 also stands for a null date or an unknown month, so a caller that must tell these from equal
// dates has to check first.
int64_t shDateDiffDays(const shDateTime& a, const shDateTime& b) {
    if (shDateIsNull(a) || shDateIsNull(b) || a.month > 11 || b.month > 11) return 0;
    return DayNumber(a) - DayNumber(b);
}

// Dates play no part, so a span over midnight comes out negative: 01:00 minus 23:00 is -79200.
int64_t shTimeDiffSeconds(const shDateTime& a, const shDateTime& b) {
    if (shTimeIsNull(a) || shTimeIsNull(b)) return 0;
    return (int64_t(a.hour) * 3600 + a.minute * 60 + a.second) -
           (int64_t(b.hour) * 3600 + b.minute * 60 + b.second);
}

int shDateWeekday(const shDateTime& d) {
    if (shDateIsNull(d) || d.month > 11) return -1;
    const int64_t z = DayNumber(d);  // 1970-01-01 was a Thursday
    // Day 0 gives 4, Thursday. Adding 7 after the first remainder handles days before 1970: for -5
    // the remainder is -1, which becomes 6, Saturday.
    return int(((z + 4) % 7 + 7) % 7);
}

const char16_t* shWeekdayName(int i) { return i >= 0 && i < 7 ? kWeekdays[i] : nullptr; }
const char16_t* shWeekdayShortName(int i) { return i >= 0 && i < 7 ? kWeekdaysShort[i] : nullptr; }
const char16_t* shMonthName(int m) { return m >= 0 && m < 12 ? kMonths[m] : nullptr; }
const char16_t* shMonthShortName(int m) { return m >= 0 && m < 12 ? kMonthsShort[m] : nullptr; }

// A value outside the three orders is ignored and the current order stays.
void shSetDateOrder(int order) {
    if (order >= shDateOrderMDY && order <= shDateOrderYMD) g_dateOrder = order;
}
int shGetDateOrder() { return g_dateOrder; }

void shSetDateSeparator(char16_t separator) {
    g_dateSeparator = separator == u'.' || separator == u'-' ? separator : u'/';
}
char16_t shGetDateSeparator() { return g_dateSeparator; }

// Parses into p and writes the record only after the last check, which is what keeps it unchanged
// on failure. The text needs no terminator, as length sets its end.
int shParseDateTimeN(shDateTime* d, const char16_t* text, size_t length, int kind) {
    if (!d || !text) return 1;
    Cursor c{text, text + length};
    Parts p;
    switch (kind) {
    case shDateKindDate:
        if (!StrictDate(c, p) || !c.AtEnd()) return 1;
        StoreDate(d, p);
        shDateTimeSetTimeNull(d);
        return 0;
    case shDateKindTime:
        if (!StrictTime(c, p) || !c.AtEnd()) return 1;
        shDateTimeSetDateNull(d);
        StoreTime(d, p);
        return 0;
    case shDateKindDateTime:
        if (!StrictDate(c, p)) return 1;
        // Takes exactly one blank or "T". A second blank fails, because StrictTime must start with
        // a digit.
        if (!c.Take(u' ') && !c.Take(u'T')) return 1;
        if (!StrictTime(c, p) || !c.AtEnd()) return 1;
        StoreDate(d, p);
        StoreTime(d, p);
        return 0;
    default:
        return 1;
    }
}

int shParseDateTime(shDateTime* d, const char16_t* text, int kind) {
    if (!text) return 1;
    size_t n = 0;
    while (text[n]) ++n;
    return shParseDateTimeN(d, text, n, kind);
}

// Splits the text into tokens once, then reads them by kind. As in the strict parser, the record
// is written only after every part has been accepted.
int shCheckDateTime(shDateTime* d, const char16_t* text, int kind, int strict) {
    if (!d || !text) return 1;
    size_t len = 0;
    while (text[len]) ++len;
    Token t[kMaxTokens];
    const int n = Tokenize(text, text + len, t);
    // 0 means an empty or blank text, -1 one with an unknown word or character or with too many
    // tokens or digits.
    if (n <= 0) return 1;
    Parts p;
    switch (kind) {
    case shDateKindDate:
        if (!LenientDate(t, n, p, strict != 0)) return 1;
        StoreDate(d, p);
        shDateTimeSetTimeNull(d);
        return 0;
    case shDateKindTime:
        if (!LenientTime(t, n, p)) return 1;
        shDateTimeSetDateNull(d);
        StoreTime(d, p);
        return 0;
    case shDateKindDateTime: {
        int skip = 0;
        int ts = TimeStart(t, n, &skip);
        int dateEnd = ts < 0 ? n : ts;
        // Drops the blanks and commas between date and time, because LenientDate refuses a
        // separator at the end.
        while (dateEnd > 0 && (IsSep(t[dateEnd - 1], u' ') || IsSep(t[dateEnd - 1], u',')))
            --dateEnd;
        if (!LenientDate(t, dateEnd, p, strict != 0)) return 1;
        if (ts >= 0) {
            const int b = ts + skip;
            if (!LenientTime(t + b, n - b, p)) return 1;
        } else {
            // A date alone gets midnight, not a null time part, since the caller asked for both.
            p.hour = p.minute = p.second = p.micros = 0;
        }
        StoreDate(d, p);
        StoreTime(d, p);
        return 0;
    }
    default:
        return 1;
    }
}

namespace {

// Appends a number with at least `width` digits.
char16_t* PutNum(char16_t* o, long v, int width) {
    // Digits are produced lowest first and copied out in reverse. The padding zeros go in before
    // the sign, so 5 with width 2 gives "05" and -5 with width 4 gives "-0005".
    char16_t tmp[24];
    int n = 0;
    const bool neg = v < 0;
    // Negating as unsigned is defined even for the smallest long, which has no positive
    // counterpart.
    unsigned long u = neg ? 0UL - (unsigned long)v : (unsigned long)v;
    do { tmp[n++] = char16_t(u'0' + u % 10); u /= 10; } while (u);
    while (n < width) tmp[n++] = u'0';
    if (neg) *o++ = u'-';
    while (n) *o++ = tmp[--n];
    return o;
}

}  // namespace

int shDateTimeToText(const shDateTime& d, int kind, char16_t* out, size_t capacity) {
    if (!out || capacity == 0) return -1;
    // Large enough for any field values, even out of range: the longest text is 32 characters. So
    // the size check can wait until the text is complete.
    char16_t buf[64];
    char16_t* o = buf;
    const bool wantDate = kind == shDateKindDateTime || kind == shDateKindDate;
    const bool wantTime = kind == shDateKindDateTime || kind == shDateKindTime;
    // For a date-time, one null part is enough to empty the whole text. The answer is then 0, not
    // the -1 of a failure.
    if ((wantDate && shDateIsNull(d)) || (wantTime && shTimeIsNull(d)) || kind < 1 || kind > 3) {
        out[0] = 0;
        return 0;
    }
    if (wantDate) {
        o = PutNum(o, long(d.year) + 1900, 4);
        *o++ = u'-';
        // A month outside 0-11, such as the unknown 0xFF, is written as "00".
        o = PutNum(o, d.month > 11 ? 0 : long(d.month) + 1, 2);
        *o++ = u'-';
        o = PutNum(o, d.day, 2);
    }
    if (wantTime) {
        if (wantDate) *o++ = u' ';
        o = PutNum(o, d.hour, 2);
        *o++ = u':';
        o = PutNum(o, d.minute, 2);
        *o++ = u':';
        o = PutNum(o, d.second, 2);
        if (d.fraction != 0) {
            *o++ = u'.';
            o = PutNum(o, d.fraction < 0 ? 0 : d.fraction % 1000000, 6);
        }
    }
    const size_t n = size_t(o - buf);
    // The terminator needs room too: a ten-character date takes a capacity of 11.
    if (n + 1 > capacity) {
        out[0] = 0;
        return -1;
    }
    std::memcpy(out, buf, n * sizeof(char16_t));
    out[n] = 0;
    return int(n);
}

// Shifting out the bytes gives the same stored form whatever the host's byte order. The last byte
// is written as 0 instead of pad, so leftover padding does not reach the stored bytes.
void shDateTimeToBytes(const shDateTime& d, uint8_t out[12]) {
    const uint32_t f = uint32_t(d.fraction);
    const uint16_t y = uint16_t(d.year);
    out[0] = uint8_t(f);
    out[1] = uint8_t(f >> 8);
    out[2] = uint8_t(f >> 16);
    out[3] = uint8_t(f >> 24);
    out[4] = uint8_t(y);
    out[5] = uint8_t(y >> 8);
    out[6] = d.month;
    out[7] = d.day;
    out[8] = d.hour;
    out[9] = d.minute;
    out[10] = d.second;
    out[11] = 0;
}

// Takes the bytes as they are, without range checks, so values from outside need shDateTimeInRange
// afterwards.
void shDateTimeFromBytes(shDateTime* d, const uint8_t in[12]) {
    d->fraction = int32_t(uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 |
                          uint32_t(in[3]) << 24);
    d->year = int16_t(uint16_t(in[4] | in[5] << 8));
    d->month = in[6];
    d->day = in[7];
    d->hour = in[8];
    d->minute = in[9];
    d->second = in[10];
    d->pad = 0;
}

// Its own inverse: a second call restores the record. A year field of 0x007C becomes 0x7C00 and
// then 0x007C again. The single-byte fields have no order to swap.
void shSwapDateTime(shDateTime* d) {
    const uint32_t f = uint32_t(d->fraction);
    d->fraction = int32_t((f >> 24) | ((f >> 8) & 0xFF00u) | ((f << 8) & 0xFF0000u) | (f << 24));
    const uint16_t y = uint16_t(d->year);
    d->year = int16_t(uint16_t((y >> 8) | (y << 8)));
}

// For a null part only the marker counts and its other fields are not looked at. The day is
// compared with 31 whatever the month, so a true answer does not prove that the date exists in the
// calendar.
bool shDateTimeInRange(const shDateTime& d) {
    bool date = shDateIsNull(d) || ((d.month <= 11 || d.month == 0xFF) && d.day <= 31);
    bool time = shTimeIsNull(d) || (d.hour <= 23 && d.minute <= 59 && d.second <= 59 && d.fraction >= 0 &&
                                    d.fraction <= 999999);
    return date && time;
}

// The formatters' short cuts (general numbers in fixed notation, simple
// date-time sections) give exactly the text of the full paths: every value
// here is formatted with the short cuts on and off and the texts compared.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "make_datetime.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/format.h"
#include "platform/shr/format_plain.h"
#include "platform/shr/numtext.h"

namespace {

// Gives one character for each UTF-16 unit, with '?' for a unit beyond ASCII, so a surrogate pair
// shows as two question marks.
std::string U8(const std::u16string& s) {
    std::string o;
    for (char16_t c : s) o += c < 128 ? char(c) : '?';
    return o;
}

std::u16string Compile(int (*compiler)(char16_t*, size_t, const char16_t*), const char16_t* text) {
    // Starts deliberately small and grows for as long as the compiler answers that the buffer is
    // too small. Any other answer ends the loop and must be shFormatOk.
    std::vector<char16_t> buf(8);
    int r;
    while ((r = compiler(buf.data(), buf.size(), text)) == shFormatTooSmall) buf.resize(buf.size() + shFormatGrowBy);
    EXPECT_EQ(r, shFormatOk) << U8(text);
    // The string is built up to the first zero unit, so the unused rest of the buffer is not part
    // of the result.
    return buf.data();
}

// The text of one formatter call with the short cuts on or off, and the
// colour it answered.
template <typename Call>
std::u16string Shown(bool shortCuts, size_t capacity, Call call) {
    // The setter returns the earlier setting, which is put back after the call so that one
    // comparison does not affect the next.
    const bool before = shFormatSetShortCuts(shortCuts);
    std::vector<char16_t> out(capacity, u'#');
    const uint32_t colour = call(out.data(), capacity);
    shFormatSetShortCuts(before);
    // The text is read up to its terminator, so the call must end it within the capacity, even
    // when it is cut short. The colour's last decimal digit follows a bar, so 12 would add "|2",
    // and one string comparison covers both results.
    return std::u16string(out.data()) + u"|" + std::u16string(1, char16_t(u'0' + colour % 10));
}

template <typename Call>
void ExpectSame(size_t capacity, Call call, const std::string& what) {
    // Makes the same call twice, with the switch as the one difference, so the call must not
    // depend on state that the first run changes.
    EXPECT_EQ(U8(Shown(true, capacity, call)), U8(Shown(false, capacity, call))) << what;
}

// The full path's text of a formatter call (short cuts off).
template <typename Call>
std::string FullText(Call call) {
    const bool before = shFormatSetShortCuts(false);
    // The call gets this fixed room of 256 units, which must hold the whole text.
    char16_t out[256];
    call(out, 256);
    shFormatSetShortCuts(before);
    return U8(out);
}

// A plain writer's text, or "(full)" when it leaves the value to the
// formatters.
std::string PlainText(size_t n, const char* out) { return n == 0 ? "(full)" : std::string(out, n); }

std::vector<double> EdgeDoubles() {
    std::vector<double> v = {
        0.0, -0.0, 1e-5, 9.99e-5, 1e-4, 0.0001, 0.00009999999999999999, 0.00012345, 0.1, 0.3, 0.1 + 0.2,
        1.0 / 3, 2.0 / 3, 0.5, 1.5, 2.5, 0.25, 250000.25, 1234.5678, 123456789012345.0, 999999999999999.0,
        999999999999999.9, 1e15, 1e15 + 1, 123456789012345.6, 12345678901234.56, 99999999999999.99,
        0.123456789012345, 0.1234567890123456, 0.000123456789012345, 0.0001234567890123456, 9007199254740993.0,
        1e16, 1.5e300, 5e-324, DBL_MAX, DBL_MIN, 1e-300, 42.0, 7.0e14, 0.9999999999999999, 0.99999999999999994,
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    // The count is taken before the loop because the loop itself appends; testing against v.size()
    // would never end.
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) v.push_back(-v[i]);
    // Neighbours of the edges of the fixed notation and of 15 digits.
    for (double edge : {1e-4, 1e15, 1e14, 1.0, 0.001, 999999999999999.0}) {
        double lo = edge, hi = edge;
        for (int k = 0; k < 4; ++k) {
            // Steps through the four nearest doubles on each side of the edge, towards zero and
            // away from it. Six edges give 48 values, on both sides of where the notation or the
            // digit count could change.
            lo = std::nextafter(lo, 0.0);
            hi = std::nextafter(hi, DBL_MAX);
            v.push_back(lo);
            v.push_back(hi);
        }
    }
    return v;
}

TEST(FormatShortCuts, GeneralNumbersMatchTheDigitPath) {
    // Three settings for the general element: alone, inside a format with sections of its own, and
    // between literal characters.
    const std::u16string general = Compile(shFormatCompileNumber, u"[GENERAL]");
    const std::u16string signs = Compile(shFormatCompileNumber, u"[GENERAL];(-[GENERAL]) 'neg';'nil';'none'");
    const std::u16string placed = Compile(shFormatCompileNumber, u"'x'[GENERAL]'y'");
    std::vector<double> values = EdgeDoubles();
    // Sweeps of the values reports hold: quarters, cents, sevenths, and
    // random digits at every scale of the fixed notation and beyond.
    for (int i = -2000; i <= 2000; ++i) {
        values.push_back(i * 0.25);
        values.push_back(i / 100.0);
        values.push_back(i / 7.0);
        values.push_back(i * 1e-5);
        values.push_back(i * 123456789.125);
    }
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(47);
    for (int i = 0; i < 100000; ++i) {
        // Keeps the top 53 bits, as many as a double's mantissa holds, and divides by 2 to the
        // 53rd, giving an evenly spread value from 0 up to but not including 1.
        const double mantissa = double(random() >> 11) / double(uint64_t(1) << 53);
        // Exponents run from -40 to 39, and the sign alternates with i.
        const int exponent = int(random() % 80) - 40;
        values.push_back(std::ldexp(mantissa, exponent) * ((i & 1) ? -1 : 1));
        // A whole number of up to 11 digits over a power of ten from 0 to 17 gives values with few
        // decimal digits, such as 12345678901 / 100000 = 123456.78901.
        values.push_back(double(int64_t(random() % 100000000000)) / std::pow(10.0, int(random() % 18)));
    }
    // Counts over both separator passes, so its largest possible value is twice the number of
    // values.
    size_t plainCount = 0;
    for (const char16_t separator : {u'.', u','}) {
        // The separator is shared state that every formatter call below reads, so the whole set of
        // values is run once for each.
        shSetDecimalSeparator(separator);
        for (double v : values) {
            const std::string what = std::to_string(v);
            for (const std::u16string* f : {&general, &signs, &placed}) {
                ExpectSame(256, [&](char16_t* o, size_t c) { return shFormatNumber(o, c, f->c_str(), v, 0); }, what);
            }
            ExpectSame(256, [&](char16_t* o, size_t c) { return shFormatNumber(o, c, nullptr, v, 0); }, what);
            ExpectSame(256, [&](char16_t* o, size_t c) { return shFormatReal(o, c, nullptr, float(v), 0); }, what);
            ExpectSame(256, [&](char16_t* o, size_t c) { return shFormatReal(o, c, general.c_str(), float(v), 0); },
                       what);
            shDecimal d{};
            // The range test comes first and also keeps out infinities and NaN, since a comparison
            // with NaN is false. Decimals are compared only when the conversion answers 0.
            if (std::fabs(v) < 1e20 && shDecimalFromDouble(&d, v) == 0) {
                for (const std::u16string* f : {&general, &signs}) {
                    ExpectSame(256, [&](char16_t* o, size_t c) { return shFormatDecimal(o, c, f->c_str(), &d, 0); },
                               what);
                }
            }
            // Six units are too few for a text such as "250000.25", so this compares how both
            // paths behave when the room runs out.
            ExpectSame(6, [&](char16_t* o, size_t c) { return shFormatNumber(o, c, general.c_str(), v, 0); }, what);
            char plain[shPlainRoom];
            const size_t n = shWritePlainGeneral(v, plain);
            // A length of 0 means the plain writer left the value to the formatters, so there is
            // no text to compare.
            if (n > 0) {
                EXPECT_EQ(PlainText(n, plain),
                          FullText([&](char16_t* o, size_t c) { return shFormatNumber(o, c, nullptr, v, 0); }))
                    << what;
            }
            plainCount += n > 0;
        }
        // The last argument marks the value as null, which lets the format with a fourth section
        // choose its text for null.
        ExpectSame(256, [&](char16_t* o, size_t c) { return shFormatNumber(o, c, signs.c_str(), 0, 1); }, "null");
        ExpectSame(256, [&](char16_t* o, size_t c) { return shFormatNumber(o, c, general.c_str(), 0, 1); }, "null");
    }
    // Most values are written plain, but none with a separator printed rows
    // escape.
    EXPECT_GT(plainCount, values.size() / 2);
    // At least one value must have been left to the formatters; equality would mean that the plain
    // writer accepted everything.
    EXPECT_LT(plainCount, 2 * values.size());
    char plain[shPlainRoom];
    shSetDecimalSeparator(u'\\');
    // With a backslash as separator the plain writer declines even a simple 0.25. The point is set
    // again below because the remaining expected texts contain it.
    EXPECT_EQ(shWritePlainGeneral(0.25, plain), 0u);
    shSetDecimalSeparator(u'.');
    EXPECT_EQ(PlainText(shWritePlainGeneral(-0.0, plain), plain), "0");
    EXPECT_EQ(PlainText(shWritePlainGeneral(250000.25, plain), plain), "250000.25");
    EXPECT_TRUE(shFormatShowsGeneral(nullptr));
    EXPECT_TRUE(shFormatShowsGeneral(general.c_str()));
    EXPECT_FALSE(shFormatShowsGeneral(signs.c_str()));
    EXPECT_FALSE(shFormatShowsGeneral(placed.c_str()));
    // A few texts as they read.
    char16_t out[64];
    // The pairs mark the edges of the fixed notation: 1e-4 is still fixed while 9.99e-5 takes an
    // exponent, as does 1e15. At most 15 digits are shown, so 0.1 + 0.2 reads 0.3, and negative
    // zero loses its sign.
    const struct {
        double value;
        const char16_t* want;
    } cases[] = {{250000.25, u"250000.25"}, {-0.0, u"0"}, {0.1 + 0.2, u"0.3"},  {1e-4, u"0.0001"},
                 {1e15, u"1e+15"},          {-2.5, u"-2.5"}, {1.0 / 3, u"0.333333333333333"}, {9.99e-5, u"9.99e-05"}};
    for (const auto& c : cases) {
        shFormatNumber(out, 64, general.c_str(), c.value, 0);
        EXPECT_EQ(U8(out), U8(c.want)) << c.value;
    }
}

TEST(FormatShortCuts, DateTimeSectionsMatchTheFullRender) {
    const char16_t* formats[] = {
        u"[SHORTDATE] [TIME]", u"[GENERAL]", u"yyyy-mm-dd hh:mm:ss.ffffff", u"d/m/yy h:mm a/p", u"H:MM am/pm",
        u"mm/dd/yyyy hh:mm:ss f", u"dddd mmmm d", u"[RED]hh:mm", u"'at' h 'o''clock'", u"yyyy\u5E74m\u6708d",
        u"hh \U0001F600 mm", u"ss;'none'", u"yyyymmddhhmmss", u"[TIME]", u"[SHORTDATE]"};
    // The order matters: values[5] is the base for the variants below, and the closing checks pick
    // entries 1, 7 and 8 by index.
    std::vector<shDateTime> values = {
        MakeDateTime(1, 1, 1),
        MakeDateTime(9999, 12, 31, 23, 59, 59, 999999),
        MakeDateTime(1900, 1, 1, 0, 0, 0, 1),
        MakeDateTime(1899, 12, 31, 12, 0, 0, 0),
        MakeDateTime(2024, 2, 29, 0, 0, 0, 0),
        MakeDateTime(2024, 2, 29, 12, 30, 5, 500000),
        MakeDateTime(2011, 2, 2, 1, 1, 0, 10),
        MakeDateTime(2011, 10, 12, 11, 59, 59, 120000),
        MakeDateTime(2000, 6, 15, 23, 0, 0, 0),
    };
    // Each variant starts as a full copy of the same moment, so it differs only in the part
    // changed below.
    shDateTime dateOnly = values[5], timeOnly = values[5], none = values[5], unknownMonth = values[5];
    shDateTimeSetTimeNull(&dateOnly);
    shDateTimeSetDateNull(&timeOnly);
    shDateTimeSetNull(&none);
    unknownMonth.month = 0xFF;
    shDateTime farYear = values[5], oddFields = values[5];
    // The year is stored as an offset from 1900, so year 12345 becomes 10445, which still fits in
    // 16 bits.
    farYear.year = int16_t(12345 - 1900);
    // These fields lie outside the calendar and the clock. Both paths must still show the same
    // text, and the plain writer is expected to take the value like an ordinary one.
    oddFields.day = 200;
    oddFields.hour = 99;
    oddFields.minute = 250;
    oddFields.second = 61;
    for (const shDateTime& d : {dateOnly, timeOnly, none, unknownMonth, farYear, oddFields}) values.push_back(d);
    for (int pattern = 0; pattern < 2; ++pattern) {
        if (pattern == 1) {
            ASSERT_EQ(shFormatSetDatePatterns(u"dd.mm.yyyy", nullptr, u"hh:mm:ss"), shFormatOk);
        }
        for (const char16_t* text : formats) {
            // Compiled inside the pattern loop, so each pass uses formats built under the date
            // patterns in force at that time.
            const std::u16string f = Compile(shFormatCompileDateTime, text);
            shPlainDateTimeForm form;
            const bool prepared = shPreparePlainDateTime(f.c_str(), &form);
            // Names, colours, the general element and characters beyond
            // ASCII are left to the formatters.
            const std::u16string_view shown(text);
            const bool plainFormat = shown.find(u"dddd") == shown.npos && shown.find(u"[RED]") == shown.npos &&
                                     shown != u"[GENERAL]" && shown.find(u'\u5E74') == shown.npos &&
                                     shown.find(u"\U0001F600") == shown.npos;
            EXPECT_EQ(prepared, plainFormat) << U8(text);
            for (size_t k = 0; k < values.size(); ++k) {
                const shDateTime& v = values[k];
                const std::string what = U8(text) + " value " + std::to_string(k);
                char plain[shPlainRoom];
                // Called even when the preparation answered false; the check on n below then
                // demands 0.
                const size_t n = shWritePlainDateTime(form, v, plain);
                if (n > 0) {
                    EXPECT_EQ(PlainText(n, plain), FullText([&](char16_t* o, size_t c) {
                                  return shFormatDateTimeExact(o, c, f.c_str(), &v, 0);
                              })) << what;
                    // The plain writer accepts only values without a fraction, so its one text
                    // must match both the exact formatter and the ordinary one.
                    EXPECT_EQ(PlainText(n, plain), FullText([&](char16_t* o, size_t c) {
                                  return shFormatDateTime(o, c, f.c_str(), &v, 0);
                              })) << what;
                }
                // Values with a fraction, a missing part or an unknown month
                // take the formatters.
                const bool plainValue = v.fraction == 0 && !shDateIsNull(v) && !shTimeIsNull(v) && v.month <= 11;
                EXPECT_EQ(n > 0, prepared && plainValue) << what;
                // Ample room, middling room and almost none: the short cuts must also cut a text
                // exactly where the full render does.
                for (size_t capacity : {size_t(256), size_t(12), size_t(3)}) {
                    ExpectSame(capacity, [&](char16_t* o, size_t c) { return shFormatDateTime(o, c, f.c_str(), &v, 0); },
                               what);
                    ExpectSame(capacity,
                               [&](char16_t* o, size_t c) { return shFormatDateTimeExact(o, c, f.c_str(), &v, 0); },
                               what);
                }
            }
        }
    }
    // The texts expected below depend on these patterns, which replace the ones the second pass
    // left behind.
    ASSERT_EQ(shFormatSetDatePatterns(u"m/d/yyyy", nullptr, u"h:mm:ss AM/PM"), shFormatOk);
    // The default display as it reads.
    const std::u16string def = Compile(shFormatCompileDateTime, u"[SHORTDATE] [TIME]");
    char16_t out[64];
    // The exact formatter adds the fraction after the seconds and before the AM, without trailing
    // zeros: 120000 reads as .12.
    shFormatDateTimeExact(out, 64, def.c_str(), &values[7], 0);
    EXPECT_EQ(U8(out), "10/12/2011 11:59:59.12 AM");
    // The ordinary formatter drops the fraction without rounding, so 999999 does not carry the
    // time over to midnight.
    shFormatDateTime(out, 64, def.c_str(), &values[1], 0);
    EXPECT_EQ(U8(out), "12/31/9999 11:59:59 PM");
    shPlainDateTimeForm form;
    ASSERT_TRUE(shPreparePlainDateTime(def.c_str(), &form));
    char plain[shPlainRoom];
    // Hour 23 reads as 11 PM on the 12 hour clock, and the value has no fraction, so the plain
    // writer takes it.
    EXPECT_EQ(PlainText(shWritePlainDateTime(form, values[8], plain), plain), "6/15/2000 11:00:00 PM");
}

}  // namespace

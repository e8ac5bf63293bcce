#include "platform/shr/format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "make_datetime.h"
#include "platform/shr/clock.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/numtext.h"

namespace {

std::string U8(const std::u16string& s) {
    std::string o;
    for (char16_t c : s) o += c < 128 ? char(c) : '?';
    return o;
}

// Compiles with the callers' protocol: start small, grow by 30 while the
// compiler answers "too small".
std::u16string Compile(int (*compiler)(char16_t*, size_t, const char16_t*), const char16_t* text,
                       int* rc = nullptr) {
    std::vector<char16_t> buf(std::char_traits<char16_t>::length(text) / 4 + 1);
    int r;
    while ((r = compiler(buf.data(), buf.size(), text)) == shFormatTooSmall)
        buf.resize(buf.size() + shFormatGrowBy);
    if (rc) *rc = r;
    return r == shFormatOk ? std::u16string(buf.data()) : std::u16string();
}

std::u16string Num(const char16_t* fmt, double v, bool null = false, uint32_t* colour = nullptr) {
    int rc;
    const std::u16string c = Compile(shFormatCompileNumber, fmt, &rc);
    EXPECT_EQ(rc, shFormatOk) << U8(fmt);
    char16_t out[256];
    const uint32_t col = shFormatNumber(out, 256, c.c_str(), v, null);
    if (colour) *colour = col;
    return out;
}

struct NumCase {
    const char16_t* format;
    double value;
    bool null;
    const char16_t* want;
};

const NumCase kNumbers[] = {
    {u"#,##0.00", 1234567.891, false, u"1,234,567.89"},
    {u"#,##0.00", -1234.5, false, u"-1,234.50"},
    {u"#,##0.00", 0, false, u"0.00"},
    {u"#,##0.00", 0, true, u""},
    {u"0", 0.5, false, u"1"},
    {u"0", 1.5, false, u"2"},
    {u"0", 2.5, false, u"3"},
    {u"0", -2.5, false, u"-3"},
    {u"0", 0.49999999999999994, false, u"0"},
    {u"0.00", 2.675, false, u"2.68"},
    {u"0.00", 1.005, false, u"1.01"},
    {u"0.00", -0.001, false, u"0.00"},
    {u"0.00", 999.995, false, u"1000.00"},
    {u"0.00%", 0.12345, false, u"12.35%"},
    {u"0%", -0.5, false, u"-50%"},
    {u"00000", 42, false, u"00042"},
    {u"#", 0, false, u""},
    {u"#.##", 0.5, false, u".5"},
    {u"#.##", 3, false, u"3."},
    {u"0.0?", 1.5, false, u"1.5 "},
    {u"0.0#", 1.25, false, u"1.25"},
    {u"#,##0,", 1234567, false, u"1,235"},
    {u"#,##0", 123, false, u"123"},
    {u"#,##0", 1000, false, u"1,000"},
    {u"#,##0", 1e15, false, u"1,000,000,000,000,000"},
    {u"0.0##e+##0", 12345.678, false, u"1.235e+4"},
    {u"0.0##e+##0", 0.5, false, u"5.0e-1"},
    {u"0.00E+00", 0.000123, false, u"1.23E-04"},
    {u"0.00E+00", 9.999, false, u"1.00E+01"},
    {u"0.00E-00", 123, false, u"1.23E02"},
    {u"0.0##############e+##0", 1e300, false, u"1.0e+300"},
    {u"0.0##############e+##0", 0, false, u"0.0e+0"},
    {u"[GENERAL]", 1234.5, false, u"1234.5"},
    {u"[General]", 0.1 + 0.2, false, u"0.3"},
    {u"[general]", -0.000012, false, u"-1.2e-05"},
    {u"[GENERAL]", 1e20, false, u"1e+20"},
    {u"[GENERAL]", 123456789012345678.0, false, u"1.23456789012346e+17"},
    {u"[GENERAL]", 0.0001, false, u"0.0001"},
    {u"[GENERAL]", 0, false, u"0"},
    {u"General;(General)", -2.5, false, u"(2.5)"},
    {u"", 7.25, false, u"7.25"},
    {u"#,##0;(#,##0);\"zero\";\"null\"", 5, false, u"5"},
    {u"#,##0;(#,##0);\"zero\";\"null\"", -5, false, u"(5)"},
    {u"#,##0;(#,##0);\"zero\";\"null\"", 0, false, u"zero"},
    {u"#,##0;(#,##0);\"zero\";\"null\"", 0, true, u"null"},
    {u"#,##0;(#,##0)", 0, false, u"0"},
    {u"#,##0;(#,##0)", 0, true, u""},
    {u"0.0;-0.0;\"nil\"", -0.01, false, u"-0.0"},
    {u"[currency]", 1234.5, false, u"$1,234.50"},
    {u"[CURRENCY]", -1234.5, false, u"($1,234.50)"},
    {u"\"Total: \"0", 42, false, u"Total: 42"},
    {u"\\$0.00", 3.1, false, u"$3.10"},
    {u"0 \"units\"", 3, false, u"3 units"},
    {u"0;;", -3, false, u""},
    {u"000-00-0000", 123456789, false, u"123-45-6789"},
    {u"000-00-0000", 12345, false, u"000-01-2345"},
    {u"(###) ###-####", 5551234567, false, u"(555) 123-4567"},
    {u"(###) ###-####", 1234567, false, u"() 123-4567"},
    {u"0\\-0", 12345, false, u"1234-5"},
    {u"0 \\x 0.0", 42.25, false, u"4 x 2.3"},
    {u"[GENERAL]", 1.0 / 0.0, false, u"Infinity"},
    {u"0.00", -1.0 / 0.0, false, u"-Infinity"},
};

TEST(FormatNumber, Table) {
    for (const NumCase& c : kNumbers) {
        SCOPED_TRACE(U8(c.format) + " / " + std::to_string(c.value));
        EXPECT_EQ(U8(Num(c.format, c.value, c.null)), U8(c.want));
    }
}

TEST(FormatNumber, SectionColours) {
    uint32_t colour = 1;
    EXPECT_EQ(Num(u"[RED]#,##0;[BLUE]-0", 3, false, &colour), u"3");
    EXPECT_EQ(colour, 0x0000FFu);
    EXPECT_EQ(Num(u"[RED]#,##0;[BLUE]-0", -3, false, &colour), u"-3");
    EXPECT_EQ(colour, 0xFF0000u);
    EXPECT_EQ(Num(u"0", -3, false, &colour), u"-3");
    EXPECT_EQ(colour, 0u);
}

TEST(FormatNumber, LocaleSeparators) {
    shSetDecimalSeparator(u',');
    EXPECT_EQ(Num(u"#,##0.00", 1234.5), u"1.234,50");
    EXPECT_EQ(Num(u"[GENERAL]", 2.5), u"2,5");
    shSetDecimalSeparator(u'.');
    EXPECT_EQ(Num(u"#,##0.00", 1234.5), u"1,234.50");
}

TEST(FormatNumber, RealAndDecimalValues) {
    const std::u16string two = Compile(shFormatCompileNumber, u"#,##0.00");
    const std::u16string gen = Compile(shFormatCompileNumber, u"[GENERAL]");
    const std::u16string secs = Compile(shFormatCompileNumber, u"0.0;(0.0);\"zero\";\"none\"");
    char16_t out[64];
    shFormatReal(out, 64, two.c_str(), 0.125f, 0);
    EXPECT_EQ(std::u16string(out), u"0.13");
    shFormatReal(out, 64, gen.c_str(), 0.1f, 0);
    EXPECT_EQ(std::u16string(out), u"0.1");

    shDecimal d;
    shDecimalFromText(&d, u"1234567.895");
    shFormatDecimal(out, 64, two.c_str(), &d, 0);
    EXPECT_EQ(std::u16string(out), u"1,234,567.90");
    shDecimalFromText(&d, u"-12.50");
    shFormatDecimal(out, 64, gen.c_str(), &d, 0);
    EXPECT_EQ(std::u16string(out), u"-12.50");
    shFormatDecimal(out, 64, secs.c_str(), &d, 0);
    EXPECT_EQ(std::u16string(out), u"(12.5)");
    shDecimalFromText(&d, u"0.00");
    shFormatDecimal(out, 64, secs.c_str(), &d, 0);
    EXPECT_EQ(std::u16string(out), u"zero");
    shDecimalSetNull(&d);
    shFormatDecimal(out, 64, secs.c_str(), &d, 0);
    EXPECT_EQ(std::u16string(out), u"none");
    shDecimalFromText(&d, u"79228162514264337593543950335");
    shFormatDecimal(out, 64, two.c_str(), &d, 0);
    EXPECT_EQ(std::u16string(out), u"79,228,162,514,264,337,593,543,950,335.00");
}

TEST(FormatNumber, OutputIsCutToCapacity) {
    const std::u16string f = Compile(shFormatCompileNumber, u"0");
    char16_t out[5] = {u'x', u'x', u'x', u'x', u'x'};
    shFormatNumber(out, 5, f.c_str(), 1234567, 0);
    EXPECT_EQ(std::u16string(out), u"1234");
    char16_t one[1] = {u'x'};
    shFormatNumber(one, 1, f.c_str(), 12, 0);
    EXPECT_EQ(one[0], 0);
    // No format: general.
    shFormatNumber(out, 5, nullptr, 1.5, 0);
    EXPECT_EQ(std::u16string(out), u"1.5");
}

TEST(FormatCompile, InvalidTextsAndTheGrowProtocol) {
    const char16_t* bad[] = {u"\"abc", u"0;0;0;0;0", u"[PURPLE]0", u"0\\", u"[GENERAL", u"_"};
    for (const char16_t* b : bad) {
        char16_t buf[200];
        EXPECT_EQ(shFormatCompileNumber(buf, 200, b), shFormatInvalid) << U8(b);
    }
    char16_t buf[200];
    EXPECT_EQ(shFormatCompileNumber(buf, 200, nullptr), shFormatInvalid);
    EXPECT_EQ(shFormatCompileDateTime(buf, 200, u"yyyy;mm;dd"), shFormatInvalid);
    EXPECT_EQ(shFormatCompileDateTime(buf, 200, u"fffffff"), shFormatInvalid);
    EXPECT_EQ(shFormatCompileDateTime(buf, 200, u"[NOPE]"), shFormatInvalid);
    EXPECT_EQ(shFormatCompileString(buf, 200, u"@;@;@"), shFormatInvalid);

    char16_t small[3];
    EXPECT_EQ(shFormatCompileNumber(small, 3, u"#,##0.00"), shFormatTooSmall);
    EXPECT_EQ(shFormatCompileDateTime(small, 3, u"[SHORTDATE] [TIME]"), shFormatTooSmall);
    const std::u16string grown = Compile(shFormatCompileDateTime, u"[SHORTDATE] [TIME]");
    EXPECT_EQ(shFormatLength(grown.c_str()), grown.size());
    EXPECT_GT(grown.size(), 3u);
}

// ---------------------------------------------------------------------------
// Date-time formats.

std::u16string Date(const char16_t* fmt, const shDateTime& v, bool null = false) {
    int rc;
    const std::u16string c = Compile(shFormatCompileDateTime, fmt, &rc);
    EXPECT_EQ(rc, shFormatOk) << U8(fmt);
    char16_t out[256];
    shFormatDateTime(out, 256, c.c_str(), &v, null);
    return out;
}

struct DateCase {
    const char16_t* format;
    shDateTime value;
    const char16_t* want;
};

TEST(FormatDateTime, Table) {
    const shDateTime fri = MakeDateTime(2024, 1, 5, 13, 7, 9, 123456);
    const shDateTime midnight = MakeDateTime(2024, 1, 5, 0, 0, 0, 0);
    const shDateTime noon = MakeDateTime(2024, 1, 5, 12, 0, 0, 0);
    const shDateTime leap = MakeDateTime(2024, 2, 29, 23, 59, 59, 0);
    const shDateTime old = MakeDateTime(1850, 12, 1, 0, 0, 0, 0);
    shDateTime timeOnly = fri;
    shDateTimeSetDateNull(&timeOnly);
    shDateTime dateOnly = fri;
    shDateTimeSetTimeNull(&dateOnly);
    const DateCase cases[] = {
        {u"yyyy-mm-dd", fri, u"2024-01-05"},
        {u"d/m/yy", fri, u"5/1/24"},
        {u"ddd, mmm d yyyy", fri, u"Fri, Jan 5 2024"},
        {u"dddd mmmm", fri, u"Friday January"},
        {u"DD.MM.YYYY", fri, u"05.01.2024"},
        {u"h:mm:ss", fri, u"13:07:09"},
        {u"hh:mm AM/PM", fri, u"01:07 PM"},
        {u"h:mm am/pm", fri, u"1:07 pm"},
        {u"h a/p", fri, u"1 p"},
        {u"h A/P", midnight, u"12 A"},
        {u"h:mm AM/PM", midnight, u"12:00 AM"},
        {u"h:mm AM/PM", noon, u"12:00 PM"},
        {u"hh:mm", midnight, u"00:00"},
        {u"hh:mm:ss.fff", fri, u"13:07:09.123"},
        {u"ffffff", fri, u"123456"},
        {u"s.f", fri, u"9.1"},
        {u"m", fri, u"1"},
        {u"h:m", fri, u"13:7"},
        {u"mm:ss", fri, u"07:09"},
        {u"mmmm d, yyyy", leap, u"February 29, 2024"},
        {u"yyyy yy", old, u"1850 50"},
        {u"[SHORTDATE]", fri, u"1/5/2024"},
        {u"[LONGDATE]", fri, u"Friday, January 5, 2024"},
        {u"[TIME]", fri, u"1:07:09 PM"},
        {u"[SHORTDATE] [TIME]", fri, u"1/5/2024 1:07:09 PM"},
        {u"[shortdate] [time]", leap, u"2/29/2024 11:59:59 PM"},
        {u"[GENERAL]", fri, u"1/5/2024 1:07:09 PM"},
        {u"[General]", midnight, u"1/5/2024"},
        {u"[GENERAL]", dateOnly, u"1/5/2024"},
        {u"[GENERAL]", timeOnly, u"1:07:09 PM"},
        {u"", midnight, u"1/5/2024"},
        {u"general", noon, u"1/5/2024 12:00:00 PM"},
        {u"\"Day\" d", fri, u"Day 5"},
        {u"\\d\\a\\y d", fri, u"day 5"},
        {u"[SHORTDATE] [TIME]", timeOnly, u"1:07:09 PM"},
        {u"yyyy-mm-dd", timeOnly, u""},
        {u"yyyy-mm-dd hh:mm", dateOnly, u"2024-01-05 00:00"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(U8(c.format));
        EXPECT_EQ(U8(Date(c.format, c.value)), U8(c.want));
    }
}

TEST(FormatDateTime, NullValuesAndSections) {
    shDateTime n;
    shDateTimeSetNull(&n);  // year 0x8001 and hour 255
    EXPECT_EQ(Date(u"yyyy-mm-dd;\"none\"", n), u"none");
    EXPECT_EQ(Date(u"yyyy-mm-dd", n), u"");
    const shDateTime v = MakeDateTime(2024, 1, 5, 1, 2, 3, 0);
    EXPECT_EQ(Date(u"yyyy-mm-dd;\"none\"", v, true), u"none");
    EXPECT_EQ(Date(u"yyyy;\"none\"", v), u"2024");
    char16_t out[32];
    const std::u16string red = Compile(shFormatCompileDateTime, u"[RED]yyyy");
    EXPECT_EQ(shFormatDateTime(out, 32, red.c_str(), &v, 0), 0x0000FFu);
    EXPECT_EQ(std::u16string(out), u"2024");
    shFormatDateTime(out, 32, nullptr, &v, 0);  // no format: general
    EXPECT_EQ(std::u16string(out), u"1/5/2024 1:02:03 AM");
}

TEST(FormatDateTime, LocalePatterns) {
    ASSERT_EQ(shFormatSetDatePatterns(u"dd.mm.yyyy", nullptr, u"hh:mm:ss"), shFormatOk);
    const shDateTime v = MakeDateTime(2024, 1, 5, 13, 7, 9, 0);
    EXPECT_EQ(Date(u"[SHORTDATE] [TIME]", v), u"05.01.2024 13:07:09");
    EXPECT_EQ(Date(u"[GENERAL]", v), u"05.01.2024 13:07:09");
    shDateTime parsed;
    EXPECT_EQ(shParseDateTime(&parsed, u"5/1/2024", 2), 0);  // day first now
    EXPECT_EQ(parsed.month, 0);
    EXPECT_EQ(parsed.day, 5);
    EXPECT_EQ(shFormatSetDatePatterns(u"[SHORTDATE]", nullptr, nullptr), shFormatInvalid);
    ASSERT_EQ(shFormatSetDatePatterns(u"m/d/yyyy", nullptr, u"h:mm:ss AM/PM"), shFormatOk);
    EXPECT_EQ(Date(u"[SHORTDATE] [TIME]", v), u"1/5/2024 1:07:09 PM");
}

// The engine's editing rewrite of a compiled date format (the same rules as
// its own code): every variable-width element becomes its fixed-width form.
bool EditRewrite(std::u16string& f) {
    bool changed = false;
    for (size_t i = 0; i < f.size(); ++i) {
        char16_t& c = f[i];
        char16_t to = c;
        switch (c) {
        case 1: case 3: case 4: to = 2; break;
        case 5: case 7: case 8: to = 6; break;
        case 9: to = 10; break;
        case 11: case 13: case 14: to = 12; break;
        case 15: to = 16; break;
        case 17: to = 18; break;
        case 19: case 20: case 21: case 22: to = 32; break;
        case 23:
            while (i + 1 < f.size() && f[i + 1] != 24) ++i;
            ++i;
            continue;
        case 26:
            if (i + 1 < f.size()) f[++i] = 6;
            continue;
        default: break;
        }
        if (to != c) {
            c = to;
            changed = true;
        }
    }
    return changed;
}

TEST(FormatDateTime, CodesGiveFixedWidthEditForms) {
    std::u16string dt = Compile(shFormatCompileDateTime, u"[SHORTDATE] [TIME]");
    ASSERT_TRUE(EditRewrite(dt));
    char16_t out[64];
    const shDateTime a = MakeDateTime(2024, 1, 5, 1, 2, 3, 0);
    const shDateTime b = MakeDateTime(2024, 12, 31, 23, 59, 59, 0);
    shFormatDateTime(out, 64, dt.c_str(), &a, 0);
    EXPECT_EQ(std::u16string(out), u"01/05/2024 01:02:03  ");
    shFormatDateTime(out, 64, dt.c_str(), &b, 0);
    EXPECT_EQ(std::u16string(out), u"12/31/2024 23:59:59  ");

    std::u16string wide = Compile(shFormatCompileDateTime, u"dddd d mmmm m yy h:m:s f");
    EditRewrite(wide);
    shFormatDateTime(out, 64, wide.c_str(), &a, 0);
    EXPECT_EQ(std::u16string(out), u"05 05 01 01 2024 01:02:03 000000");

    // A literal run keeps its characters.
    std::u16string lit = Compile(shFormatCompileDateTime, u"\"d\"");
    ASSERT_EQ(lit, (std::u16string{30, 23, u'd', 24}));
    EXPECT_FALSE(EditRewrite(lit));
}

// ---------------------------------------------------------------------------
// String formats.

TEST(FormatString, Masks) {
    const struct {
        const char16_t* format;
        const char16_t* value;
        const char16_t* want;
    } cases[] = {
        {u"@@@-@@@@", u"5551234", u"555-1234"},
        {u"(@@@) @@@-@@@@", u"12345", u"(123) 45 -    "},  // "@" past the value pads as "X" does
        {u"\"Name: \"@", u"Bob", u"Name: Bob"},
        {u"@;\"(none)\"", nullptr, u"(none)"},
        {u"@@", u"abcdef", u"ab"},
        {u"[GENERAL]", u"as is", u"as is"},
        {u"\\@@", u"x", u"@x"},
    };
    for (const auto& c : cases) {
        const std::u16string f = Compile(shFormatCompileString, c.format);
        char16_t out[64];
        shFormatString(out, 64, f.c_str(), c.value, c.value == nullptr);
        EXPECT_EQ(U8(out), U8(c.want)) << U8(c.format);
    }
    const std::u16string red = Compile(shFormatCompileString, u"[RED]@");
    char16_t out[8];
    EXPECT_EQ(shFormatString(out, 8, red.c_str(), u"abc", 0), 0x0000FFu);
    shFormatString(out, 3, nullptr, u"abcdef", 0);
    EXPECT_EQ(std::u16string(out), u"ab");
}

}  // namespace

// ---------------------------------------------------------------------------
// The format language's own statements and examples.

namespace {

std::u16string Str(const char16_t* fmt, const char16_t* v, uint32_t* colour = nullptr) {
    int rc;
    const std::u16string c = Compile(shFormatCompileString, fmt, &rc);
    EXPECT_EQ(rc, shFormatOk) << U8(fmt);
    char16_t out[256];
    const uint32_t col = shFormatString(out, 256, c.c_str(), v, v == nullptr);
    if (colour) *colour = col;
    return out;
}

TEST(FormatLanguage, NumberSectionsQuotesFractionsAndColours) {
    const NumCase cases[] = {
        // Sections: positive; negative; zero; null.
        {u"#,##0.00", -1234.5, false, u"-1,234.50"},
        {u"#,##0.00", 0, false, u"0.00"},
        {u"0;(0);'none';'null'", -7, false, u"(7)"},
        {u"0;(0);'none';'null'", 0, false, u"none"},
        {u"0;(0);'none';'null'", 0, true, u"null"},
        {u"###-##-####", 123456789, false, u"123-45-6789"},
        // Single-quoted text is literal, ";" inside it too.
        {u"0 'kg'", 3, false, u"3 kg"},
        {u"'#0;' 0", 5, false, u"#0; 5"},
        {u"0.0 'items' ;-0.0 'items'", -2.5, false, u"-2.5 items"},
        {u"'it''s' 0", 1, false, u"its 1"},
        // A section that is only a colour shows the value as it is.
        {u"[RED]", 1.25, false, u"1.25"},
        {u"[RED];[BLUE]", -3, false, u"-3"},
        {u"[255]", 42, false, u"42"},
        // Fractions.
        {u"# ?/?", 1.25, false, u"1 1/4"},
        {u"# ?/?", 0.5, false, u" 1/2"},
        {u"# ?/?", 3, false, u"3    "},
        {u"# ?/?", -2.75, false, u"-2 3/4"},
        {u"# ??" u"/??", 3.14159, false, u"3 14/99"},  // (split: no trigraph)
        {u"?/?", 1.25, false, u"5/4"},
        {u"# #/8", 0.3, false, u" 2/8"},
        {u"# ?/4", 2.5, false, u"2 2/4"},
        {u"0 ?/?", 0.99, false, u"1    "},
        {u"# ?/?;(# ?/?)", -1.5, false, u"(1 1/2)"},
    };
    for (const NumCase& c : cases) {
        SCOPED_TRACE(U8(c.format) + " / " + std::to_string(c.value));
        EXPECT_EQ(U8(Num(c.format, c.value, c.null)), U8(c.want));
    }
    uint32_t colour = 0;
    EXPECT_EQ(Num(u"[RED]", 1.25, false, &colour), u"1.25");
    EXPECT_EQ(colour, 0x0000FFu);
    EXPECT_EQ(Num(u"[RED];[BLUE]", -3, false, &colour), u"-3");
    EXPECT_EQ(colour, 0xFF0000u);
    EXPECT_EQ(Num(u"[65280]0", 1, false, &colour), u"1");
    EXPECT_EQ(colour, 0x00FF00u);
    // An unclosed quote is invalid.
    char16_t buf[64];
    EXPECT_EQ(shFormatCompileNumber(buf, 64, u"0 'kg"), shFormatInvalid);
    EXPECT_EQ(shFormatCompileDateTime(buf, 64, u"d 'of"), shFormatInvalid);
    EXPECT_EQ(shFormatCompileString(buf, 64, u"@ 'x"), shFormatInvalid);
}

TEST(FormatLanguage, CommaDecimalLocale) {
    shSetDecimalSeparator(u',');
    EXPECT_EQ(Num(u"#,##0.00", -1234.5), u"-1.234,50");
    EXPECT_EQ(Num(u"[GENERAL]", 1.25), u"1,25");
    EXPECT_EQ(Num(u"0.0 'kg'", 2.25), u"2,3 kg");
    EXPECT_EQ(Str(u"!!!", u"a,b"), u"A,B");  // the decimal character qualifies for "!"
    shSetDecimalSeparator(u'.');
    EXPECT_EQ(Str(u"!!!", u"a,b"), u"A B");
}

TEST(FormatLanguage, DateQuotesKeywordsAndCounts) {
    const shDateTime v = MakeDateTime(2006, 3, 5, 14, 30, 9, 250000);
    const DateCase cases[] = {
        {u"d 'of' mmmm", v, u"5 of March"},
        {u"d \"of\" mmmm", v, u"5 of March"},
        {u"yyyy-mm-dd 'at' h:mm", v, u"2006-03-05 at 14:30"},
        {u"'d' d", v, u"d 5"},
        {u"mm/dd/yyyy hh:mm", v, u"03/05/2006 14:30"},  // the second mm is minutes
        {u"[DATE]", v, u"3/5/2006"},
        {u"[date] [time]", v, u"3/5/2006 2:30:09 PM"},
        {u"[RED]", v, u"3/5/2006 2:30:09 PM"},  // a colour alone: the general form
        {u"hh:mm:ss.ff a/p", v, u"02:30:09.25 p"},
        {u"yy", MakeDateTime(1950, 1, 1), u"50"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(U8(c.format));
        EXPECT_EQ(U8(Date(c.format, c.value)), U8(c.want));
    }
    char16_t buf[64];
    for (const char16_t* bad : {u"ddddd", u"mmmmm", u"y", u"yyy", u"yyyyy", u"hhh", u"sss", u"fffffff", u"[mauve]"})
        EXPECT_EQ(shFormatCompileDateTime(buf, 64, bad), shFormatInvalid) << U8(bad);
}

TEST(FormatLanguage, CurrentReplacesWhatCameBefore) {
    shManualClock clock;
    // 2024-01-05 13:07:09.000123 local time.
    clock.now = (int64_t(19727) * 86400 + 13 * 3600 + 7 * 60 + 9) * 1000000 + 123;
    shClock* old = shSetClock(&clock);
    const shDateTime v = MakeDateTime(2006, 3, 5);
    EXPECT_EQ(Date(u"yyyy 'then' [CURRENT]", v), u"1/5/2024 13:7:9:000123");
    EXPECT_EQ(Date(u"[CURRENT]'!'", v), u"1/5/2024 13:7:9:000123!");
    shSetClock(old);
}

TEST(FormatLanguage, StringPlaces) {
    const struct {
        const char16_t* format;
        const char16_t* value;
        const char16_t* want;
    } cases[] = {
        {u"!!!", u"ab1", u"AB1"},
        {u"!!!", nullptr, u"   "},
        {u"^^^", u"AbC", u"abc"},
        {u"AAA", u"a-1", u"a 1"},
        {u"XXX-XX", u"12345", u"123-45"},
        {u"xx", u"?!", u"?!"},
        {u"###", u"1a2", u"1 2"},
        {u"(000) 000", u"5551234", u"(555) 123"},
        {u"!!!!", u"ab", u"AB  "},           // places past the value's end are blanks
        {u"@@@-@@@@", u"5551234", u"555-1234"},
        {u"'Code: '!!", u"xy", u"Code: XY"},  // quoted text is literal, its letters too
        {u"\\A: A", u"z", u"A: z"},
        {u"[RED]", u"as is", u"as is"},
        {u"XX", u"\U0001F600\U0001F600z", u"\U0001F600\U0001F600"},  // one place, one character
        {u"!!;'none'", nullptr, u"none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.format));
        EXPECT_EQ(Str(c.format, c.value), std::u16string(c.want));
    }
    uint32_t colour = 0;
    EXPECT_EQ(Str(u"[BLUE]", u"x", &colour), u"x");
    EXPECT_EQ(colour, 0xFF0000u);
}

TEST(FormatLanguage, CutOutputKeepsSurrogatePairsWhole) {
    const std::u16string f = Compile(shFormatCompileString, u"@");
    char16_t out[4];
    // Room for three units: "a" and one pair; the second pair would be cut
    // in half, so it is left out whole.
    shFormatString(out, 4, f.c_str(), u"a\U0001F600\U0001F600", 0);
    EXPECT_EQ(std::u16string(out), u"a\U0001F600");
    shFormatString(out, 3, f.c_str(), u"ab\U0001F600", 0);
    EXPECT_EQ(std::u16string(out), u"ab");
    shFormatString(out, 3, f.c_str(), u"a\U0001F600", 0);
    EXPECT_EQ(std::u16string(out), u"a");
}

}  // namespace

/*
 * Compiles display-format texts into zero-terminated strings of char16_t codes, shows numbers,
 * date-times and texts through them, and compares the output and the colour answered. The bulk of
 * the cases comes from a tab-separated file, whose lines either change a setting, name a format to
 * be refused, or give a format, a value and the expected result. The remaining tests build their
 * values in code: decimals, exact doubles, cut output, locale time patterns and direct edits of
 * compiled codes. Decimal separator, date patterns, time designators, short cuts and clock are
 * settings shared by the whole process, so a test that changes one puts it back at its end, and
 * later tests count on that.
 */
#include "platform/shr/format.h"
#include "platform/shr/format_compile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "make_datetime.h"
#include "platform/shr/clock.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/numtext.h"
#include "platform/shr/text16.h"

namespace {

// Compiles with the callers' protocol: start small, grow by 30 while the
// compiler answers "too small".
std::u16string Compile(int (*compiler)(char16_t*, size_t, const char16_t*), const char16_t* text,
                       int* rc = nullptr) {
    // A quarter of the text's length plus one is usually too little, so that the growing below
    // really runs: the 8 units of "#,##0.00" start with a buffer of 3. The plus one keeps the
    // buffer from being empty for a short text.
    std::vector<char16_t> buf(std::char_traits<char16_t>::length(text) / 4 + 1);
    int r;
    // Each turn compiles the whole text again from its start, so nothing from a failed try is
    // kept. Any answer other than "too small" ends the loop, an invalid format included.
    while ((r = compiler(buf.data(), buf.size(), text)) == shFormatTooSmall)
        buf.resize(buf.size() + shFormatGrowBy);
    if (rc) *rc = r;
    // The result is read up to its zero terminator, so trailing buffer space is dropped. A refused
    // format gives an empty string, which is why callers without an rc check for empty.
    return r == shFormatOk ? std::u16string(buf.data()) : std::u16string();
}


// ---------------------------------------------------------------------------
// The shared table of display formats (format_cases.txt beside this file;
// its head says how to read it). The client script library's browser run
// reads the same file, so the script and the engine cannot drift apart.

constexpr const char* kCaseFile = "tests/platform/shr/format_cases.txt";

// Empty fields are kept, because the caller checks the number of fields: "a\t\tb" gives "a", ""
// and "b", and a line without a tab gives one field.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        out.push_back(line.substr(start, tab - start));
    out.push_back(line.substr(start));
    return out;
}

// "yyyy-mm-dd hh:mm:ss.ffffff", "yyyy-mm-dd" (a date alone) or
// "hh:mm:ss.ffffff" (a time alone).
shDateTime DateTimeOf(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // Stays "0" when the scan ends before the fraction, so the padding further down then gives 0
    // microseconds.
    char fraction[8] = "0";
    shDateTime v;
    // Only a text with a date has a '-', so its absence marks a time alone.
    if (text.find('-') == std::string::npos) {
        EXPECT_GE(std::sscanf(text.c_str(), "%d:%d:%d.%6[0-9]", &h, &mi, &s, fraction), 3) << text;
        // The date is only a filler to build a valid value; the next step marks the date part
        // null.
        v = MakeDateTime(2000, 1, 1, h, mi, s);
        shDateTimeSetDateNull(&v);
    } else {
        // The count of fields read tells the forms apart: 3 is a date alone, 6 a date and time, 7
        // one with a fraction. A time broken off after the hour or minute gives 4 or 5 and fails
        // the test.
        const int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d.%6[0-9]", &y, &mo, &d, &h, &mi, &s, fraction);
        EXPECT_TRUE(n == 3 || n >= 6) << text;
        v = MakeDateTime(y, mo, d, h, mi, s);
        if (n == 3) shDateTimeSetTimeNull(&v);
    }
    std::string digits = fraction;
    // The digits stand behind a decimal point, so they are padded on the right to microseconds:
    // ".5" becomes "500000", not 5, and ".25" becomes "250000".
    digits.resize(6, '0');
    if (!shTimeIsNull(v)) v.fraction = std::atoi(digits.c_str());
    return v;
}

// Days from 1 January 1970 to a date of the proleptic Gregorian calendar.
int64_t CivilDays(int y, int m, int d) {
    // January and February count as the last months of the year before, which puts the leap day at
    // the very end of the counted year.
    y -= m <= 2;
    // Division in C++ rounds toward zero, so a negative year is shifted first to round down: year
    // -1 belongs to era -1, not 0. This keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days since 1 March; the 153 spreads the 30- and 31-day months over groups of five. 1 January
    // gives (153 * 10 + 2) / 5 + 1 - 1 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // An era of 400 years has 146097 days, and the last number moves day 0 to 1970. For 1 January
    // 1970, with y now 1969: 4 * 146097 + 369 * 365 + 92 - 3 + 306 - 719468 = 0.
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// The lines must run in file order, since a "set" line holds for every line after it until another
// one changes the same setting.
TEST(FormatTable, EveryCaseShowsTheTableText) {
    std::ifstream in(kCaseFile, std::ios::binary);
    ASSERT_TRUE(in) << kCaseFile;
    shManualClock clock;
    shClock* oldClock = shSetClock(&clock);
    // Both patterns are kept here because the setter takes them together: a line that changes one
    // must pass the other again as it last stood.
    std::u16string shortDate = u"m/d/yyyy", time = u"h:mm:ss AM/PM";
    int cases = 0, invalid = 0, lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = Fields(line);
        // Puts the table's file, line number and text into every failure below, without which a
        // failed case could not be found in the table.
        SCOPED_TRACE(std::string(kCaseFile) + ":" + std::to_string(lineNo) + ": " + line);
        if (f[0] == "set") {
            ASSERT_EQ(f.size(), 3u);
            const std::u16string value = text16::FromUtf8(f[2]);
            if (f[1] == "decimal") {
                shSetDecimalSeparator(value[0]);
            } else if (f[1] == "shortdate" || f[1] == "time") {
                (f[1] == "time" ? time : shortDate) = value;
                ASSERT_EQ(shFormatSetDatePatterns(shortDate.c_str(), nullptr, time.c_str()), shFormatOk);
            } else if (f[1] == "now") {
                const shDateTime now = DateTimeOf(f[2]);
                // The value holds years since 1900 and months from 0, while CivilDays takes the
                // calendar's own numbers.
                const int64_t days = CivilDays(now.year + 1900, now.month + 1, now.day);
                // The clock counts microseconds since 1970. As days is 64 bits wide the whole
                // product is too: 1970-01-02 00:00:01 gives 86401 seconds, 86401000000 in all,
                // which would overflow 32 bits.
                clock.now = (((days * 24 + now.hour) * 60 + now.minute) * 60 + now.second) * 1000000 + now.fraction;
            } else {
                FAIL() << "unknown setting";
            }
            continue;
        }
        if (f[0] == "invalid") {
            ASSERT_EQ(f.size(), 3u);
            const std::u16string text = text16::FromUtf8(f[2]);
            auto compiler = f[1] == "number" ? shFormatCompileNumber
                            : f[1] == "date" ? shFormatCompileDateTime
                                             : shFormatCompileString;
            // Large enough that a bad format is answered with "invalid" and not with "too small".
            char16_t buf[200];
            EXPECT_EQ(compiler(buf, 200, text.c_str()), shFormatInvalid);
            ++invalid;
            continue;
        }
        // A display case has five fields: kind, format, value, expected text and expected colour.
        ASSERT_EQ(f.size(), 5u);
        const std::u16string format = text16::FromUtf8(f[1]);
        // The bare word null stands for a null value in every kind, so a string case cannot have
        // the text "null" as its value.
        const bool null = f[2] == "null";
        char16_t out[256];
        uint32_t colour = 0;
        int rc = shFormatOk;
        if (f[0] == "number") {
            const std::u16string c = Compile(shFormatCompileNumber, format.c_str(), &rc);
            colour = shFormatNumber(out, 256, c.c_str(), null ? 0 : std::strtod(f[2].c_str(), nullptr), null);
        } else if (f[0] == "date") {
            const std::u16string c = Compile(shFormatCompileDateTime, format.c_str(), &rc);
            shDateTime v;
            if (null) shDateTimeSetNull(&v);
            else v = DateTimeOf(f[2]);
            colour = shFormatDateTime(out, 256, c.c_str(), &v, null);
        } else {
            ASSERT_EQ(f[0], "string");
            const std::u16string c = Compile(shFormatCompileString, format.c_str(), &rc);
            const std::u16string value = text16::FromUtf8(f[2]);
            colour = shFormatString(out, 256, c.c_str(), null ? nullptr : value.c_str(), null);
        }
        // Checked only after formatting, so a format that fails to compile reports both its answer
        // and the text shown with an empty format.
        EXPECT_EQ(rc, shFormatOk);
        EXPECT_EQ(text16::ToUtf8(out), f[3]);
        // A "-" leaves the colour unchecked; otherwise the field is read as hexadecimal.
        if (f[4] != "-") {
            EXPECT_EQ(colour, std::strtoul(f[4].c_str(), nullptr, 16));
        }
        ++cases;
    }
    // The manual clock lives on this function's stack, so the old one must be back before the
    // function returns.
    shSetClock(oldClock);
    shSetDecimalSeparator(u'.');
    EXPECT_EQ(shFormatSetDatePatterns(u"m/d/yyyy", nullptr, u"h:mm:ss AM/PM"), shFormatOk);
    // Without these lower bounds a table that was emptied or cut short would pass with nothing
    // checked.
    EXPECT_GT(cases, 150);
    EXPECT_GT(invalid, 10);
}

// ---------------------------------------------------------------------------
// Beyond the table: real and decimal values, cut output, compiled forms.

// A number format says whether any of its sections has a colour; a number
// formatted with one that has none answers colour 0.
TEST(FormatNumber, FormatsTellWhetherASectionHasAColour) {
    // A colour counts in whichever section it stands, even the null one, but not inside quotes,
    // where "[RED]" is literal text. Other bracketed words, such as [currency], are no colours.
    const struct {
        const char16_t* text;
        bool colour;
    } cases[] = {{u"[RED]#,##0", true},       {u"#,##0;[BLUE](#,##0)", true}, {u"0;0;0;[GREEN]\"n\"", true},
                 {u"[RED]", true},            {u"0.0", false},                {u"[GENERAL]", false},
                 {u"\"[RED]\"0", false},      {u"[currency]", false},         {u"#,##0;(#,##0);\"zero\"", false}};
    for (const auto& c : cases) {
        const std::u16string compiled = Compile(shFormatCompileNumber, c.text);
        ASSERT_FALSE(compiled.empty()) << text16::ToUtf8(c.text);
        EXPECT_EQ(shFormatNumberHasColour(compiled.c_str()), c.colour) << text16::ToUtf8(c.text);
        if (!c.colour) {
            char16_t out[64];
            // A positive, a negative and a zero value reach the different sections of a format
            // like "#,##0;(#,##0);\"zero\"".
            for (double v : {12.5, -3.0, 0.0}) EXPECT_EQ(shFormatNumber(out, 64, compiled.c_str(), v, 0), 0u);
        }
    }
    // The number query says no to a date-time format even when that has a colour;
    // shFormatHasColour is the one that answers for every kind.
    EXPECT_FALSE(shFormatNumberHasColour(Compile(shFormatCompileDateTime, u"[RED]yyyy").c_str()));
    EXPECT_FALSE(shFormatNumberHasColour(nullptr));
}

// Any format says whether a value of any kind formatted with it may answer
// a colour; a date-time or text formatted with one that says no answers 0,
// whichever section is used.
TEST(FormatNumber, FormatsOfEveryKindTellWhetherTheyMayGiveAColour) {
    using Compiler = int (*)(char16_t*, size_t, const char16_t*);
    const struct {
        Compiler compile;
        const char16_t* text;
        bool colour;
    } cases[] = {{shFormatCompileNumber, u"[RED]#,##0", true},
                 {shFormatCompileNumber, u"0.0", false},
                 {shFormatCompileDateTime, u"[RED]yyyy-mm-dd", true},
                 {shFormatCompileDateTime, u"yyyy;[BLUE]\"none\"", true},
                 {shFormatCompileDateTime, u"[shortdate] [time]", false},
                 {shFormatCompileDateTime, u"[general]", false},
                 {shFormatCompileDateTime, u"dddd, mmmm d, yyyy h:mm:ss.ffffff AM/PM \"[RED]\"", false},
                 {shFormatCompileString, u"[GREEN]@@-@@", true},
                 {shFormatCompileString, u"@;[RED]\"empty\"", true},
                 {shFormatCompileString, u"(@@@) @@@", false},
                 {shFormatCompileString, u"[general]", false}};
    const shDateTime when = DateTimeOf("2024-03-05 10:20:30");
    shDateTime none;
    shDateTimeSetNull(&none);
    for (const auto& c : cases) {
        const std::u16string compiled = Compile(c.compile, c.text);
        ASSERT_FALSE(compiled.empty()) << text16::ToUtf8(c.text);
        EXPECT_EQ(shFormatHasColour(compiled.c_str()), c.colour) << text16::ToUtf8(c.text);
        if (c.colour) continue;
        char16_t out[128];
        // Every colourless form goes through all three formatters, also those of another kind than
        // its compiler, each with a value and with the null flag. All must answer 0, so a caller
        // may rely on the query without knowing the format's kind.
        for (int isNull : {0, 1}) {
            EXPECT_EQ(shFormatDateTime(out, 128, compiled.c_str(), isNull ? &none : &when, isNull), 0u);
            EXPECT_EQ(shFormatString(out, 128, compiled.c_str(), u"abcdef", isNull), 0u);
            EXPECT_EQ(shFormatNumber(out, 128, compiled.c_str(), -2.5, isNull), 0u);
        }
    }
    EXPECT_FALSE(shFormatHasColour(nullptr));
}

TEST(FormatNumber, RealAndDecimalValues) {
    const std::u16string two = Compile(shFormatCompileNumber, u"#,##0.00");
    const std::u16string gen = Compile(shFormatCompileNumber, u"[GENERAL]");
    const std::u16string secs = Compile(shFormatCompileNumber, u"0.0;(0.0);\"zero\";\"none\"");
    char16_t out[64];
    // 0.125 is exact in binary and so a true tie at two decimals; 0.13 shows that ties round away
    // from zero.
    shFormatReal(out, 64, two.c_str(), 0.125f, 0);
    EXPECT_EQ(std::u16string(out), u"0.13");
    // Widened to a double, 0.1f is 0.10000000149..., which fifteen digits would show; "0.1" needs
    // the rounding to a float's own precision.
    shFormatReal(out, 64, gen.c_str(), 0.1f, 0);
    EXPECT_EQ(std::u16string(out), u"0.1");

    shDecimal d;
    shDecimalFromText(&d, u"1234567.895");
    shFormatDecimal(out, 64, two.c_str(), &d, 0);
    EXPECT_EQ(std::u16string(out), u"1,234,567.90");
    // The general form keeps the decimal's own scale, so the trailing zero stays. The section
    // format below shows one decimal only, and its parentheses take the place of the minus sign.
    shDecimalFromText(&d, u"-12.50");
    shFormatDecimal(out, 64, gen.c_str(), &d, 0);
    EXPECT_EQ(std::u16string(out), u"-12.50");
    shFormatDecimal(out, 64, secs.c_str(), &d, 0);
    EXPECT_EQ(std::u16string(out), u"(12.5)");
    // A zero picks the third section whatever its scale.
    shDecimalFromText(&d, u"0.00");
    shFormatDecimal(out, 64, secs.c_str(), &d, 0);
    EXPECT_EQ(std::u16string(out), u"zero");
    shDecimalSetNull(&d);
    shFormatDecimal(out, 64, secs.c_str(), &d, 0);
    EXPECT_EQ(std::u16string(out), u"none");
    // These 29 digits are far more than a double can hold, so the expected text comes out only if
    // the decimal's digits are used directly.
    shDecimalFromText(&d, u"79228162514264337593543950335");
    shFormatDecimal(out, 64, two.c_str(), &d, 0);
    EXPECT_EQ(std::u16string(out), u"79,228,162,514,264,337,593,543,950,335.00");
}

// The exact general form reads back as the very double it shows, with no
// more digits than that needs; "[GENERAL]" keeps fifteen.
TEST(FormatNumber, ExactGeneralReadsBackAsTheSameDouble) {
    // The rows cover values that need 16 or 17 digits, such as 0.1 + 0.2, and both ends of the
    // double range, down to the smallest subnormal, -5e-324.
    const struct {
        double value;
        const char16_t* text;  // null: only read back
    } cases[] = {
        {3.141592653589793, u"3.141592653589793"},
        {0.1 + 0.2, u"0.30000000000000004"},
        {1e15 + 1, nullptr},
        {1.7976931348623157e308, nullptr},
        {-5e-324, nullptr},
        {2.2250738585072014e-308, nullptr},
        {0.1, u"0.1"},
        {-2.5, u"-2.5"},
        {0, u"0"},
        {123456789012345680000.0, nullptr},
    };
    char16_t out[64];
    for (const auto& c : cases) {
        shFormatNumberExact(out, 64, c.value);
        const std::string text = text16::ToUtf8(out);
        // Compared for exact equality on purpose: a text one digit too short would read back as a
        // neighbouring double.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value) << text;
        if (c.text != nullptr) {
            EXPECT_EQ(std::u16string(out), c.text);
        }
    }
    const std::u16string gen = Compile(shFormatCompileNumber, u"[GENERAL]");
    // The same value as the first row loses its sixteenth digit here.
    shFormatNumber(out, 64, gen.c_str(), 3.141592653589793, 0);
    EXPECT_EQ(std::u16string(out), u"3.14159265358979");
}

TEST(FormatNumber, OutputIsCutToCapacity) {
    const std::u16string f = Compile(shFormatCompileNumber, u"0");
    // The capacity includes the terminator, so 5 units hold "1234" and a zero. The x fill makes a
    // missing terminator visible.
    char16_t out[5] = {u'x', u'x', u'x', u'x', u'x'};
    shFormatNumber(out, 5, f.c_str(), 1234567, 0);
    EXPECT_EQ(std::u16string(out), u"1234");
    // With room for one unit only the terminator is written.
    char16_t one[1] = {u'x'};
    shFormatNumber(one, 1, f.c_str(), 12, 0);
    EXPECT_EQ(one[0], 0);
    // No format: general.
    shFormatNumber(out, 5, nullptr, 1.5, 0);
    EXPECT_EQ(std::u16string(out), u"1.5");
}

// Compile answers beyond the table's invalid formats: no text at all, and
// the grow protocol.
TEST(FormatCompile, NoTextAndTheGrowProtocol) {
    char16_t buf[200];
    // A missing text must be answered with "invalid": "too small" would keep a caller that grows
    // its buffer looping for ever.
    EXPECT_EQ(shFormatCompileNumber(buf, 200, nullptr), shFormatInvalid);
    EXPECT_EQ(shFormatCompileDateTime(buf, 200, nullptr), shFormatInvalid);
    EXPECT_EQ(shFormatCompileString(buf, 200, nullptr), shFormatInvalid);

    char16_t small[3];
    EXPECT_EQ(shFormatCompileNumber(small, 3, u"#,##0.00"), shFormatTooSmall);
    EXPECT_EQ(shFormatCompileDateTime(small, 3, u"[SHORTDATE] [TIME]"), shFormatTooSmall);
    const std::u16string grown = Compile(shFormatCompileDateTime, u"[SHORTDATE] [TIME]");
    // The length excludes the terminator, as does the size of the string that Compile returns.
    EXPECT_EQ(shFormatLength(grown.c_str()), grown.size());
    EXPECT_GT(grown.size(), 3u);
}

TEST(FormatDateTime, NoFormatIsGeneral) {
    // The expected text follows the date and time patterns in force, here m/d/yyyy and h:mm:ss
    // AM/PM.
    const shDateTime v = MakeDateTime(2024, 1, 5, 1, 2, 3, 0);
    char16_t out[32];
    shFormatDateTime(out, 32, nullptr, &v, 0);  // no format: general
    EXPECT_EQ(std::u16string(out), u"1/5/2024 1:02:03 AM");
}

TEST(FormatDateTime, ShortDatePatternSetsTheParseOrder) {
    // The order of d and m in the pattern also decides how typed dates are read: "5/1/2024" is now
    // 5 January, month 0 counted from 0.
    ASSERT_EQ(shFormatSetDatePatterns(u"dd.mm.yyyy", nullptr, u"hh:mm:ss"), shFormatOk);
    shDateTime parsed;
    EXPECT_EQ(shParseDateTime(&parsed, u"5/1/2024", 2), 0);  // day first now
    EXPECT_EQ(parsed.month, 0);
    EXPECT_EQ(parsed.day, 5);
    // The pattern is what [SHORTDATE] stands for, so it may not refer to itself.
    EXPECT_EQ(shFormatSetDatePatterns(u"[SHORTDATE]", nullptr, nullptr), shFormatInvalid);
    ASSERT_EQ(shFormatSetDatePatterns(u"m/d/yyyy", nullptr, u"h:mm:ss AM/PM"), shFormatOk);
}

// The locale's time pattern ([intl] sTimeFormat) as a display format, and
// the AM/PM designators (s1159, s2359) in every form of the mark, through
// the formatter and its short cuts alike.
TEST(FormatDateTime, LocaleTimeSettings) {
    // Upper-case H gives a bare hour, tt and t give the long and short mark, and text in single
    // quotes moves into double quotes. A pattern without an hour, or an empty one, is refused.
    const struct {
        const char16_t* pattern;
        const char16_t* format;  // null: refused
    } patterns[] = {
        {u"HH:mm:ss", u"hh:mm:ss"},
        {u"H:mm", u"h:mm"},
        {u"h:mm:ss tt", u"h:mm:ss AM/PM"},
        {u"tt hh.mm", u"AM/PM hh.mm"},
        {u"h:mm t", u"h:mm A/P"},
        {u"HH'h'mm", u"hh\"h\"mm"},
        {u"mm:ss", nullptr},
        {u"", nullptr},
    };
    for (const auto& p : patterns) {
        // A refused pattern must leave the caller's string as it was, which this start value makes
        // visible.
        std::u16string format = u"unchanged";
        EXPECT_EQ(shFormatFromLocaleTime(p.pattern, &format), p.format != nullptr) << text16::ToUtf8(p.pattern);
        EXPECT_EQ(format, p.format != nullptr ? p.format : u"unchanged") << text16::ToUtf8(p.pattern);
    }

    const shDateTime morning = MakeDateTime(2024, 1, 8, 9, 15, 0, 0);
    const shDateTime evening = MakeDateTime(2024, 1, 8, 21, 5, 7, 0);
    auto show = [](const char16_t* text, const shDateTime& v) {
        const std::u16string f = Compile(shFormatCompileDateTime, text);
        char16_t out[64];
        shFormatDateTime(out, 64, f.c_str(), &v, 0);
        return std::u16string(out);
    };
    std::u16string time;
    ASSERT_TRUE(shFormatFromLocaleTime(u"HH:mm:ss", &time));
    ASSERT_EQ(shFormatSetDatePatterns(u"dd.MM.yyyy", nullptr, time.c_str()), shFormatOk);
    EXPECT_EQ(show(u"[SHORTDATE] [TIME]", morning), u"08.01.2024 09:15:00");
    EXPECT_EQ(show(u"[TIME]", evening), u"21:05:07");

    shFormatSetTimeDesignators(u"vorm.", u"nachm.");
    // Runs the same checks with the short cuts on and off, since both paths must show the same
    // text; the earlier switch position is put back after each turn.
    for (bool shortCuts : {true, false}) {
        const bool was = shFormatSetShortCuts(shortCuts);
        EXPECT_EQ(show(u"h:mm AM/PM", morning), u"9:15 vorm.");
        EXPECT_EQ(show(u"h:mm AM/PM", evening), u"9:05 nachm.");
        EXPECT_EQ(show(u"hh:mm am/pm", morning), u"09:15 vorm.");
        // The short mark shows just the first letter of the designator, "n" of "nachm.".
        EXPECT_EQ(show(u"h A/P", evening), u"9 n");
        shFormatSetShortCuts(was);
    }
    // An empty designator falls back to the mark as the format writes it, so lower-case am/pm
    // gives "pm" and not "PM".
    shFormatSetTimeDesignators(u"AM", u"");  // an empty one: the plain marks
    EXPECT_EQ(show(u"h:mm am/pm", evening), u"9:05 pm");
    shFormatSetTimeDesignators(nullptr, nullptr);
    EXPECT_EQ(show(u"h:mm AM/PM", evening), u"9:05 PM");
    ASSERT_EQ(shFormatSetDatePatterns(u"m/d/yyyy", nullptr, u"h:mm:ss AM/PM"), shFormatOk);
}

// The engine's editing rewrite of a compiled date format (the same rules as
// its own code): every variable-width element becomes its fixed-width form.
bool EditRewrite(std::u16string& f) {
    bool changed = false;
    // Each code is exchanged for exactly one other, so the string keeps its length and can be
    // changed in place.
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
        // The codes 19 to 22 turn into 32, a plain space, so the AM/PM mark vanishes from the edit
        // form and the hours show as 0 to 23.
        case 19: case 20: case 21: case 22: to = 32; break;
        case 23:
            while (i + 1 < f.size() && f[i + 1] != 24) ++i;
            ++i;
            continue;
        case 26:
            // The unit after a 26 belongs to it, so it is consumed here and not looked at as a
            // code of its own. A 26 at the very end has none and stays alone.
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
    // Two spaces end the text: the pattern's own before AM/PM, and the one that replaced the mark.
    // Both dates give the same length, so each part stays at a fixed position.
    EXPECT_EQ(std::u16string(out), u"01/05/2024 01:02:03  ");
    shFormatDateTime(out, 64, dt.c_str(), &b, 0);
    EXPECT_EQ(std::u16string(out), u"12/31/2024 23:59:59  ");

    std::u16string wide = Compile(shFormatCompileDateTime, u"dddd d mmmm m yy h:m:s f");
    EditRewrite(wide);
    shFormatDateTime(out, 64, wide.c_str(), &a, 0);
    // Day and month names also become two-digit numbers, yy becomes four digits and f six.
    EXPECT_EQ(std::u16string(out), u"05 05 01 01 2024 01:02:03 000000");

    // A literal run keeps its characters.
    std::u16string lit = Compile(shFormatCompileDateTime, u"\"d\"");
    // The d stands between 23 and 24, so the rewrite passes over it and reports no change.
    ASSERT_EQ(lit, (std::u16string{30, 23, u'd', 24}));
    EXPECT_FALSE(EditRewrite(lit));
}

TEST(FormatString, NoFormatCopiesTheValue) {
    char16_t out[8];
    // Capacity 3 leaves two units for the text and one for the terminator.
    shFormatString(out, 3, nullptr, u"abcdef", 0);
    EXPECT_EQ(std::u16string(out), u"ab");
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
    // One unit is free after "a", but the pair needs two, so the output ends short of its
    // capacity.
    shFormatString(out, 3, f.c_str(), u"a\U0001F600", 0);
    EXPECT_EQ(std::u16string(out), u"a");
}


}  // namespace

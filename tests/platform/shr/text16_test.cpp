/*
 * Pins down the behaviour of UTF-16 text functions: ordering, case mapping, character classes,
 * number parsing and conversion to a code page and to UTF-8. The larger tests run a table of
 * inputs with the wanted result, and the parsing tests also check how many code units were
 * consumed. The code page is state shared between calls: SetAnsiCodePage changes what later ToAnsi
 * and FromAnsi calls do. The test that switches it therefore ends on windows-1252, the page the
 * round-trip test expects.
 */
#include "platform/shr/text16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tables fix the sign and leave the magnitude
// open: 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(Text16, OrdinalCompareByCodeUnit) {
    struct Case { std::u16string_view a, b; int sign; };
    // The last row separates code unit order from code point order: U+10000 is the larger code
    // point, but it is stored as D800 DC00 and its first unit is below FFFF.
    const Case cases[] = {
        {u"", u"", 0},     {u"a", u"", 1},     {u"", u"a", -1},   {u"abc", u"abd", -1},
        {u"B", u"a", -1},  {u"ab", u"abc", -1}, {u"\uFFFF", u"\U00010000", 1},  // D800 < FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(Sign(text16::Compare(c.a, c.b)), c.sign);
    EXPECT_EQ(text16::Length(u"hello"), 5u);
    EXPECT_EQ(text16::Length(nullptr), 0u);
}

TEST(Text16, CompareNoCaseUsesSimpleFolding) {
    struct Case { std::u16string_view a, b; int sign; };
    // In the Straße row the folded texts agree up to index 4, where ß (0xDF) meets s (0x73), so
    // the left side is greater. Full folding would expand ß to ss and give 0.
    const Case cases[] = {
        {u"ABC", u"abc", 0},
        {u"ÄBC", u"äbc", 0},
        {u"Straße", u"STRASSE", 1},  // ß does not fold to ss one-to-one
        {u"ΣΊΣΥΦΟΣ", u"σίσυφος", 0},  // final sigma folds like sigma
        {u"\U00010400", u"\U00010428", 0},  // Deseret capital/small: a surrogate pair
        {u"a", u"B", -1},            // ordinal after folding, not raw ('B' < 'a')
        {u"[", u"a", -1},            // '[' 0x5B vs folded 'a' 0x61
        {u"abc", u"ABCD", -1},
        {u"\xD800", u"\xD800", 0},   // lone surrogates pass through
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(text16::CompareNoCase(c.a, c.b)), c.sign) << std::string(c.a.begin(), c.a.end());
        // Swapping the arguments must flip the sign, and EqualNoCase must agree with a result of
        // 0. A sort or lookup that mixes these functions depends on both.
        EXPECT_EQ(Sign(text16::CompareNoCase(c.b, c.a)), -c.sign);
        EXPECT_EQ(text16::EqualNoCase(c.a, c.b), c.sign == 0);
    }
}

TEST(Text16, CollationOrdersLikeADictionary) {
    // Case and accents matter less than letters; ordinal order would differ.
    std::vector<std::u16string> words = {u"zebra", u"Apple", u"apple", u"Äpfel", u"banana", u"Banana", u"10", u"9", u"éclair", u"eclair"};
    // std::sort is not stable, but no two of these words collate as equal, so there is just one
    // correct result.
    std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return text16::Collate(a, b) < 0; });
    // "10" precedes "9" because digits compare as characters, not as numbers. Äpfel comes before
    // apple because f sorts before p; the accent would count only if the letters tied, as they do
    // for eclair and éclair. Lower case wins a tie in letters and accents.
    const std::vector<std::u16string> expected = {u"10", u"9", u"Äpfel", u"apple", u"Apple", u"banana", u"Banana", u"eclair", u"éclair", u"zebra"};
    EXPECT_EQ(words, expected);
    EXPECT_EQ(text16::Collate(u"abc", u"abc"), 0);
    EXPECT_LT(text16::Collate(u"a", u"B"), 0);
    // The same pair as in the line above gives the opposite answer in ordinal order, since 'a' is
    // 0x61 and 'B' is 0x42.
    EXPECT_GT(text16::Compare(u"a", u"B"), 0);
    EXPECT_EQ(text16::CollateNoCase(u"apple", u"APPLE"), 0);
    // Ignoring case does not mean ignoring accents.
    EXPECT_NE(text16::CollateNoCase(u"apple", u"äpple"), 0);
    EXPECT_LT(text16::CollateNoCase(u"apple", u"Banana"), 0);
}

TEST(Text16, CaseMapping) {
    // Mapping a whole string may change its length: the six units of straße become seven. A caller
    // can't reuse a buffer sized for the input.
    EXPECT_EQ(text16::ToUpper(u"straße äö"), u"STRASSE ÄÖ");
    // The expected text holds i followed by the combining dot U+0307, so the single unit İ becomes
    // two.
    EXPECT_EQ(text16::ToLower(u"ÄBC İ"), u"äbc i̇");  // root locale, not Turkish
    EXPECT_EQ(text16::ToUpper(u""), u"");
    // ASCII alone, the letters' neighbours unchanged.
    EXPECT_EQ(text16::ToLower(u"Web_LX 09 @AZ[ `az{"), u"web_lx 09 @az[ `az{");
    EXPECT_EQ(text16::ToUpper(u"Web_LX 09 @AZ[ `az{"), u"WEB_LX 09 @AZ[ `AZ{");
    EXPECT_EQ(text16::ToUpper(char16_t(u'ß')), u'ß');  // single characters keep length
    EXPECT_EQ(text16::ToUpper(char16_t(u'ä')), u'Ä');
    EXPECT_EQ(text16::ToLower(char16_t(u'Σ')), u'σ');
    // 0xD801 is the first half of Deseret letters, which have case only as a whole pair. Taken
    // alone it has no mapping and comes back unchanged.
    EXPECT_EQ(text16::ToUpper(char16_t(0xD801)), char16_t(0xD801));
}

TEST(Text16, CharacterClasses) {
    EXPECT_TRUE(text16::IsAlpha(u'ä'));
    EXPECT_FALSE(text16::IsAlpha(u'1'));
    EXPECT_TRUE(text16::IsDigit(u'7'));
    EXPECT_FALSE(text16::IsDigit(u'٣'));  // Arabic-Indic three: not 0-9
    // IsAlnum accepts a digit that IsDigit refuses, so it can't stand in for a check that a
    // character is a letter or 0-9.
    EXPECT_TRUE(text16::IsAlnum(u'٣'));
    for (char16_t c : {u' ', u'\t', u'\n', u'\r', u'\v', u'\f', char16_t(0xA0), char16_t(0x3000)}) EXPECT_TRUE(text16::IsSpace(c)) << int(c);
    EXPECT_FALSE(text16::IsSpace(u'x'));
    EXPECT_TRUE(text16::IsUpper(u'Ä'));
    EXPECT_TRUE(text16::IsLower(u'ä'));
    // Currency and mathematical signs count as punctuation here, although Unicode classes $, +, ~
    // and € as symbols.
    for (char16_t c : {u'!', u'$', u'+', u'~', u'«', u'€'}) EXPECT_TRUE(text16::IsPunct(c)) << int(c);
    for (char16_t c : {u'a', u'0', u' ', u'é'}) EXPECT_FALSE(text16::IsPunct(c)) << int(c);
}

TEST(Text16, ToDouble) {
    struct Case { std::u16string_view text; double value; size_t consumed; };
    // The consumed count includes leading space and the sign: "  1.5e3x" takes 2 + 5 = 7 units and
    // stops at x. If no number is found it is 0, even after leading spaces.
    const Case cases[] = {
        {u"  1.5e3x", 1500.0, 7},
        {u"-.5", -0.5, 3},
        {u"+2.", 2.0, 3},
        {u"1e", 1.0, 1},        // exponent without digits is not consumed
        {u"1e+", 1.0, 1},
        {u"1E-2", 0.01, 4},
        {u"inf", 0.0, 0},       // no inf/nan/hex forms
        {u"nan", 0.0, 0},
        {u"0x10", 0.0, 1},
        {u".", 0.0, 0},
        {u"-", 0.0, 0},
        {u"", 0.0, 0},
        {u"   ", 0.0, 0},
        {u"1,5", 1.0, 1},       // '.' is the only decimal point
        {u"\u00A012", 12.0, 3},
        {u"１２", 0.0, 0},       // full-width digits are not digits
    };
    for (const auto& c : cases) {
        // Starting from 99, a value no row expects, exposes a call that leaves the count
        // unwritten, also in rows that want 0.
        size_t end = 99;
        EXPECT_EQ(text16::ToDouble(c.text, &end), c.value) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(end, c.consumed) << std::string(c.text.begin(), c.text.end());
    }
    size_t end = 0;
    // Overflow gives an infinity of the right sign and still consumes the full text; underflow
    // gives zero.
    EXPECT_EQ(text16::ToDouble(u"1e999", &end), HUGE_VAL);
    EXPECT_EQ(end, 5u);
    EXPECT_EQ(text16::ToDouble(u"-1e999"), -HUGE_VAL);
    EXPECT_EQ(text16::ToDouble(u"1e-999"), 0.0);
    // The view ends before the exponent: nothing past it is read.
    std::u16string full = u"2.5e10";
    // The view holds "2.5e", so the bare e is left over and 3 units are consumed. Reading on into
    // the string behind it would give 2.5e10 and 6.
    EXPECT_EQ(text16::ToDouble(std::u16string_view(full).substr(0, 4), &end), 2.5);
    EXPECT_EQ(end, 3u);
    EXPECT_EQ(text16::ToDouble(u"0.1"), 0.1);
}

TEST(Text16, ToLong) {
    struct Case { std::u16string_view text; int base; long long value; size_t consumed; };
    // Base 0 takes the base from the prefix: 0x means 16 and a leading 0 means 8, so "017" is 1 *
    // 8 + 7 = 15. Values out of range stop at the nearest limit, yet the remaining digits are
    // still consumed: the last row counts the sign and 20 digits, 21 in all.
    const Case cases[] = {
        {u" 42abc", 10, 42, 3},
        {u"-17", 10, -17, 3},
        {u"+0", 10, 0, 2},
        {u"ff", 16, 255, 2},
        {u"0x1F", 16, 31, 4},
        {u"0x1F", 0, 31, 4},
        {u"0x", 16, 0, 1},        // "0" alone
        {u"017", 0, 15, 3},
        {u"17", 8, 15, 2},
        {u"z", 36, 35, 1},
        {u"x", 10, 0, 0},
        {u"-", 10, 0, 0},
        {u"", 10, 0, 0},
        {u"12", 1, 0, 0},          // bad base
        {u"9223372036854775807", 10, LLONG_MAX, 19},
        {u"-9223372036854775808", 10, LLONG_MIN, 20},
        {u"9223372036854775808", 10, LLONG_MAX, 19},    // saturates
        {u"-99999999999999999999x", 10, LLONG_MIN, 21},
    };
    for (const auto& c : cases) {
        size_t end = 99;
        EXPECT_EQ(text16::ToLong(c.text, &end, c.base), c.value) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(end, c.consumed) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(Text16, AnsiRoundTrip) {
    // Windows-1252: € is 0x80, ä 0xE4, and the undefined 0x81 maps to U+0081.
    EXPECT_EQ(text16::ToAnsi(u"€ä\u0081A"), "\x80\xE4\x81" "A"s);
    EXPECT_EQ(text16::FromAnsi("\x80\xE4\x81" "A"s), u"€ä\u0081A");
    // Characters the page lacks become '?', a surrogate pair one '?'.
    EXPECT_EQ(text16::ToAnsi(u"a\u4E2D\U0001F600b"), "a??b");
    // The text has 6 code units but needs 5 bytes, because the surrogate pair becomes one '?'.
    // Sizing by code units would not match.
    EXPECT_EQ(text16::AnsiLength(u"€uro\U0001F600"), 5u);
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(char(b));
    EXPECT_EQ(text16::ToAnsi(text16::FromAnsi(all)), all);  // every byte survives
    EXPECT_EQ(text16::ToAnsi(u""), "");
}

TEST(Text16, SetAnsiCodePage) {
    EXPECT_FALSE(text16::SetAnsiCodePage("no-such-code-page"));
    EXPECT_EQ(text16::ToAnsi(u"€"), "\x80");  // unchanged after a failure
    // The switch affects the later conversions without being passed to them, so it has to be
    // undone before the test ends.
    ASSERT_TRUE(text16::SetAnsiCodePage("1250"));
    EXPECT_EQ(text16::ToAnsi(u"ř"), "\xF8");
    EXPECT_EQ(text16::FromAnsi("\x8A"), u"Š");
    ASSERT_TRUE(text16::SetAnsiCodePage("windows-1252"));
    EXPECT_EQ(text16::ToAnsi(u"ř"), "?");
}

TEST(Text16, Utf8) {
    EXPECT_EQ(text16::ToUtf8(u"aä€\U0001F600"), "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(text16::FromUtf8("a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"), u"aä€\U0001F600");
    // This literal is split as well, since b would be read as part of the hex escape.
    EXPECT_EQ(text16::FromUtf8("a\xFF" "b"), u"a\uFFFDb");    // bad byte: replacement char
    EXPECT_EQ(text16::FromUtf8("\xE2\x82"), u"\uFFFD");       // truncated sequence
    // A lone surrogate has no UTF-8 form, so it is written as U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(text16::ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace

/*
 * Checks which texts count as numbers and how locale forms are rewritten with a decimal point. The
 * decimal separator is shared state: tests that need a comma hold a SeparatorGuard for their
 * scope, and the others count on the dot being in force. The conversions work in place, so they
 * are given writable arrays or string copies, not literals.
 */
#include "platform/shr/numtext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Restores the dot, not the separator found on entry, so an inner guard would also end an outer
// one's setting. The destructor runs even when a test returns early.
struct SeparatorGuard {
    explicit SeparatorGuard(char16_t c) { shSetDecimalSeparator(c); }
    ~SeparatorGuard() { shSetDecimalSeparator(u'.'); }
};

TEST(NumberText, IsNumberWithDotSeparator) {
    const struct {
        const char16_t* text;
        bool ok;
    } cases[] = {
        {u"12", true},     {u" -12.5 ", true}, {u"+.5", true},   {u"5.", true},
        {u"1e10", true},   {u"1.5E-3", true},  {u"", false},     {u" ", false},
        {u".", false},     {u"-", false},      {u"1e", false},   {u"1e+", false},
        {u"1,5", false},   {u"1.2.3", false},  {u"12a", false},  {u"1 2", false},
        {u"--1", false},   {u"0x10", false},   {u"e5", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shIsNumberText(c.text), c.ok)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(shIsNumberTextNeutral(c.text), c.ok);
    }
    EXPECT_FALSE(shIsNumberText(nullptr));
}

TEST(NumberText, CommaLocale) {
    SeparatorGuard guard(u',');
    EXPECT_EQ(shGetGroupSeparator(), u'.');
    EXPECT_TRUE(shIsNumberText(u"1,5"));
    EXPECT_FALSE(shIsNumberText(u"1.5"));
    EXPECT_TRUE(shIsNumberTextNeutral(u"1.5"));
    EXPECT_FALSE(shIsNumberTextNeutral(u"1,5"));

    char16_t a[] = u"-1,25e3";
    shNumberTextNormalize(a);
    EXPECT_EQ(std::u16string(a), u"-1.25e3");
    // Beyond swapping the decimal comma, this variant drops the outer spaces, the leading plus and
    // the group dots.
    char16_t b[] = u" +1.234.567,5 ";
    shNumberTextNormalize2(b);
    EXPECT_EQ(std::u16string(b), u"1234567.5");
}

TEST(NumberText, DotLocaleNormalisers) {
    char16_t a[] = u"1.5";
    shNumberTextNormalize(a);
    EXPECT_EQ(std::u16string(a), u"1.5");
    char16_t b[] = u" +1,234.5";
    shNumberTextNormalize2(b);
    EXPECT_EQ(std::u16string(b), u"1234.5");
    char16_t c[] = u"-+5";
    shNumberTextNormalize2(c);
    EXPECT_EQ(std::u16string(c), u"-+5");  // only a leading "+" goes
    shNumberTextNormalize(nullptr);
    shNumberTextNormalize2(nullptr);
}

}  // namespace

// A number typed in the locale's form: with a decimal comma "." separates
// thousands where whole groups of three follow it, else it is the point;
// one group of three after a single "." reads two ways and is refused.
TEST(NumberText, FromLocaleForm) {
    SeparatorGuard guard(u',');
    // shNumberTextRead does not promise a valid number: "1,5,2" only has its first comma turned
    // into a point. "3.420" could be 3.42 or 3420, so it is refused and left unchanged, while the
    // two groups in "1.234.567" can only be thousands.
    const struct {
        const char16_t* text;
        int answer;
        const char16_t* neutral;
    } cases[] = {
        {u"3,42", shNumberTextRead, u"3.42"},
        {u"-3,42e2", shNumberTextRead, u"-3.42e2"},
        {u"3.420", shNumberTextAmbiguous, u"3.420"},
        {u"-12.345", shNumberTextAmbiguous, u"-12.345"},
        {u"3.5", shNumberTextRead, u"3.5"},
        {u".5", shNumberTextRead, u".5"},
        {u"1234.5678", shNumberTextRead, u"1234.5678"},
        {u"1.234,5", shNumberTextRead, u"1234.5"},
        {u"1.234.567", shNumberTextRead, u"1234567"},
        {u"1.234.56", shNumberTextRead, u"1.234.56"},  // no number: the conversion refuses it
        {u"1,5,2", shNumberTextRead, u"1.5,2"},
        {u"42", shNumberTextRead, u"42"},
    };
    for (const auto& c : cases) {
        std::u16string text = c.text;
        EXPECT_EQ(shNumberTextFromLocale(text.data()), c.answer)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        // Reads up to the terminator because the conversion can shorten the text without changing
        // the string's size: "1.234,5" has seven characters, "1234.5" six.
        EXPECT_EQ(std::u16string(text.c_str()), c.neutral);
    }
}

// With the dot as decimal separator "3.420" has one reading, so the text refused under the comma
// is accepted here unchanged.
TEST(NumberText, FromLocaleFormWithADot) {
    char16_t a[] = u"3.420";
    EXPECT_EQ(shNumberTextFromLocale(a), shNumberTextRead);
    EXPECT_EQ(std::u16string(a), u"3.420");
}

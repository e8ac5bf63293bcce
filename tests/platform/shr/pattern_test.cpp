#include "platform/shr/pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string U8(const char16_t* s) {
    std::string o;
    for (; s && *s; ++s) o += *s < 128 ? char(*s) : '?';
    return o;
}

// Compiles with the callers' protocol (start at the text's length, grow by
// 30); returns the compiled form, or an empty vector when invalid.
std::vector<char16_t> Compile(const char16_t* pattern) {
    std::vector<char16_t> buf(std::max<size_t>(2, std::char_traits<char16_t>::length(pattern)));
    int rc;
    while ((rc = shPatternCompile(buf.data(), buf.size(), pattern)) == shPatternTooSmall)
        buf.resize(buf.size() + 30);
    if (rc != shPatternOk) return {};
    return buf;
}

TEST(Pattern, Matches) {
    const struct {
        const char16_t* pattern;
        const char16_t* text;
        bool match;
    } cases[] = {
        {u"abc", u"xxabcxx", true},
        {u"^abc", u"xxabc", false},
        {u"^abc$", u"abc", true},
        {u"^a.c$", u"a-c", true},
        {u"^[A-Z][a-z]+$", u"Hello", true},
        {u"^[A-Z][a-z]+$", u"hello", false},
        {u"^[^0-9]*$", u"no digits", true},
        {u"^[^0-9]*$", u"r2d2", false},
        {u"^\\d\\d\\d-\\d\\d\\d\\d$", u"555-1234", true},
        {u"^ab*c$", u"ac", true},
        {u"^ab+c$", u"ac", false},
        {u"^ab?c$", u"abbc", false},
        {u"\\.", u"a.b", true},
        {u"\\.", u"ab", false},
        {u"(a|b)", u"(a|b)", true},  // ( ) | are plain characters
        {u"(a|b)", u"a", false},
        {u"a{2}", u"a{2}", true},
        {u"^\\w+@\\w+\\.com$", u"me@home.com", true},
        {u"[.]", u"x", false},
        {u"[[]", u"a[b", true},
        {u"", u"anything", true},
        {u"^$", u"", true},
    };
    for (const auto& c : cases) {
        const std::vector<char16_t> p = Compile(c.pattern);
        ASSERT_FALSE(p.empty()) << U8(c.pattern);
        EXPECT_EQ(shPatternMatch(p.data(), c.text), c.match ? 1 : 0)
            << U8(c.pattern) << " on " << U8(c.text);
    }
}

TEST(Pattern, InvalidPatterns) {
    const char16_t* bad[] = {u"*a", u"a**", u"a+?", u"^*", u"[abc", u"[]", u"[z-a]", u"abc\\",
                             u"[a\\"};
    for (const char16_t* b : bad) {
        char16_t buf[200];
        EXPECT_EQ(shPatternCompile(buf, 200, b), shPatternInvalid) << U8(b);
    }
    char16_t buf[4];
    EXPECT_EQ(shPatternCompile(buf, 4, nullptr), shPatternInvalid);
}

TEST(Pattern, GrowProtocolAndBadCompiledForms) {
    char16_t small[2];
    EXPECT_EQ(shPatternCompile(small, 2, u"^abc$"), shPatternTooSmall);
    EXPECT_EQ(shPatternMatch(nullptr, u"x"), -1);
    EXPECT_EQ(shPatternMatch(u"abc", u"abc"), -1);  // not a compiled form
    const std::vector<char16_t> p = Compile(u"b");
    EXPECT_EQ(shPatternMatch(p.data(), nullptr), 0);
}

TEST(Pattern, ManyPatternsInTurn) {
    // More patterns than the per-thread cache holds, used round-robin.
    std::vector<std::vector<char16_t>> ps;
    std::vector<std::u16string> texts;
    for (int i = 0; i < 20; ++i) {
        std::u16string t = u"^x" + std::u16string(size_t(i), u'y') + u"$";
        ps.push_back(Compile(t.c_str()));
        texts.push_back(u"x" + std::u16string(size_t(i), u'y'));
    }
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(shPatternMatch(ps[i].data(), texts[i].c_str()), 1);
            EXPECT_EQ(shPatternMatch(ps[i].data(), texts[(i + 1) % 20].c_str()), 0);
        }
}

}  // namespace

#include "platform/shr/pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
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

namespace {

int MatchText(std::u16string_view pattern, std::u16string_view text) {
    return shPatternMatchText(pattern.data(), pattern.size(), text.data(), text.size());
}

TEST(Pattern, AnchorsLineBreaksAndAsciiClasses) {
    const struct {
        const char16_t* pattern;
        std::u16string_view text;
        int want;
    } cases[] = {
        // "$" is the very end: a final line break does not slip past it.
        {u"^[0-9]+$", u"123", 1},
        {u"^[0-9]+$", u"123\n", 0},
        {u"^[0-9]+$", u"123\r\n", 0},
        {u"^abc", u"x\nabc", 0},  // "^" is the start of the text, not of a line
        {u"abc$", u"abc\nx", 0},
        {u"a$b", u"a$b", 0},
        {u"a\\$b", u"a$b", 1},
        // "." matches line breaks too.
        {u"^a.b$", u"a\nb", 1},
        {u"^a.b$", u"a\rb", 1},
        {u"^.*$", u"one\ntwo\n", 1},
        // ASCII-only classes.
        {u"^\\d+$", u"0123456789", 1},
        {u"^\\d+$", u"\u0661\u0662", 0},      // Arabic-Indic digits
        {u"^\\d+$", u"\uFF11", 0},            // full-width one
        {u"^\\D$", u"\u0661", 1},
        {u"^\\w+$", u"abc_XYZ_019", 1},
        {u"^\\w+$", u"caf\u00E9", 0},
        {u"^\\W$", u"\u00E9", 1},
        {u"^\\s+$", u" \t\r\n\f\v", 1},
        {u"^\\s$", u"\u00A0", 0},             // no-break space
        {u"^\\s$", u"\u2003", 0},
        {u"^\\S$", u"\u2003", 1},
        {u"^[\\d]$", u"d", 1},                // inside brackets a plain letter
        // Characters outside the basic plane are one character for ".".
        {u"^.$", u"\U0001F600", 1},
        {u"", u"", 1},
        {u"[", u"x", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchText(c.pattern, c.text), c.want) << U8(c.pattern);
        // The compiled-form calls agree.
        if (c.want >= 0 && c.text.find(u'\0') == std::u16string_view::npos) {
            const std::vector<char16_t> p = Compile(c.pattern);
            ASSERT_FALSE(p.empty());
            EXPECT_EQ(shPatternMatch(p.data(), std::u16string(c.text).c_str()), c.want)
                << U8(c.pattern);
        }
    }
}

TEST(Pattern, CompiledSizeIsExact) {
    for (const char16_t* p : {u"", u"^abc$", u"a.b*\\d[x-z]", u"[^\\]]+$"}) {
        const size_t n = shPatternCompiledSize(p);
        ASSERT_GT(n, 1u) << U8(p);
        std::vector<char16_t> buf(n);
        EXPECT_EQ(shPatternCompile(buf.data(), n - 1, p), shPatternTooSmall);
        EXPECT_EQ(shPatternCompile(buf.data(), n, p), shPatternOk);
        EXPECT_EQ(std::char_traits<char16_t>::length(buf.data()) + 1, n);
    }
    EXPECT_EQ(shPatternCompiledSize(u"[abc"), 0u);
    EXPECT_EQ(shPatternCompiledSize(nullptr), 0u);
}

// The steps a match may take: each character of the text against each word
// of 64 pattern items, twice over for characters beyond ASCII, paid in
// pieces of 256 characters.
uint64_t LinearSteps(const std::u16string& pattern, const std::u16string& text) {
    return uint64_t((text.size() + 255) / 256 * 256) * 2 * (pattern.size() / 64 + 2);
}

// Hostile patterns and texts end without backtracking: each takes steps in
// proportion to its text's length times its pattern's words, well inside a
// pass's budget.
TEST(Pattern, HostilePatternsAndTextsTakeLinearSteps) {
    std::u16string words(400, u'a');
    std::u16string assign(4000, u'=');
    std::u16string longPattern;
    for (int i = 0; i < 20000; ++i) longPattern += (i % 3 == 0) ? u'a' : (i % 3 == 1) ? u'*' : u'b';
    std::u16string nested(30, u'a');
    const struct {
        std::u16string pattern;
        std::u16string text;
    } cases[] = {
        {u"\\w+\\w+\\w+@", words},
        {u".*.*=.*;", assign},
        {u"^a*a*a*a*a*a*a*a*a*a*a*a*b$", nested},
        {u"a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", std::u16string(5000, u'a')},
        {longPattern, std::u16string(3000, u'a')},
    };
    for (const auto& c : cases) {
        shPatternBudget pass;
        EXPECT_EQ(MatchText(c.pattern, c.text), 0);
        EXPECT_FALSE(pass.RanOut());
        EXPECT_GT(pass.Spent(), 0u);
        EXPECT_LE(pass.Spent(), LinearSteps(c.pattern, c.text)) << U8(c.pattern.substr(0, 20).c_str());
    }
    // A long pattern is parsed once to size it and once to compile it.
    const size_t before = shPatternParses();
    const size_t n = shPatternCompiledSize(longPattern.c_str());
    ASSERT_GT(n, 0u);
    std::vector<char16_t> buf(n);
    EXPECT_EQ(shPatternCompile(buf.data(), n, longPattern.c_str()), shPatternOk);
    EXPECT_EQ(shPatternParses() - before, 2u);
}

// A match outside every pass that runs out of its own bound has no answer
// (a pass's budget: PassBudgets below).
TEST(Pattern, RunningOutOfStepsIsNoAnswer) {
    const std::u16string text(100000, u'a');
    const std::vector<char16_t> b = Compile(u"b");
    const uint64_t saved = shPatternSetCallSteps(1000);
    EXPECT_EQ(MatchText(u"b", text), shPatternOutOfSteps);
    EXPECT_EQ(shPatternMatch(b.data(), text.c_str()), shPatternOutOfSteps);
    EXPECT_EQ(MatchText(u"b", u"ab"), 1);  // within the bound
    shPatternSetCallSteps(saved);
    EXPECT_EQ(MatchText(u"b", text), 0);
}

TEST(Pattern, OnePatternManyRowsIsParsedOnce) {
    // A million short rows against one pattern: parsed for the first row,
    // then taken from the cache.
    const std::u16string pattern = u"^[A-Z][a-z]+ \\d+$";
    const std::u16string yes = u"Row 12", no = u"row 12";
    const size_t before = shPatternParses();
    int hits = 0;
    for (int i = 0; i < 200000; ++i) hits += MatchText(pattern, (i & 1) ? yes : no);
    EXPECT_EQ(hits, 100000);
    EXPECT_LE(shPatternParses() - before, 1u);
}

}  // namespace

namespace {

// Patterns longer than one word of places, anchors inside a pattern, runs of
// optional items across word edges and characters beyond ASCII, each against
// texts that match and texts that do not.
TEST(Pattern, LongPatternsAnchorsAndWideCharacters) {
    const std::u16string word70(70, u'x');
    std::u16string optional100;
    for (int i = 0; i < 100; ++i) optional100 += u"a?";
    const struct {
        std::u16string pattern;
        std::u16string text;
        int want;
    } cases[] = {
        {word70 + u"y", u"zz" + word70 + u"y", 1},
        {word70 + u"y", std::u16string(69, u'x') + u"y", 0},
        {u"^" + word70 + u"$", word70, 1},
        {u"^" + word70 + u"$", word70 + u"x", 0},
        {optional100 + u"b", u"b", 1},
        {u"^" + optional100 + u"b$", std::u16string(100, u'a') + u"b", 1},
        {u"^" + optional100 + u"b$", std::u16string(101, u'a') + u"b", 0},
        {u"^(" + optional100 + u"c)*$", u"(c)))", 1},
        {u"a*^b", u"b", 1},  // "^" after items that took nothing
        {u"a*^b", u"ab", 0},
        {u"a$b", u"ab", 0},
        {u"a$?", u"a", -1},  // nothing to repeat after "$"
        {u"b$", u"ab", 1},
        {u"^$", u"", 1},
        {u"$", u"anything", 1},
        {u"x+y+z+", u"xxxyyzz", 1},
        {u"x+y+z+", u"xxxzz", 0},
        {u"[\u00E0-\u00E5]+n", u"caf\u00E9 b\u00E2n", 1},
        {u"[^\u00E9]", u"\u00E9", 0},
        {u"[^\u00E9]", u"\u00E9e", 1},
        {u"\U0001F600+", u"x\U0001F600\U0001F600", 1},
        {u"^[\U0001F600-\U0001F64F]$", u"\U0001F642", 1},
        {u"^[^\U0001F600]$", u"\U0001F600", 0},
        {u"^\u00E9.$", std::u16string(u"\u00E9") + char16_t(0xD83D), 1},  // a lone surrogate is one character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchText(c.pattern, c.text), c.want) << U8(c.pattern.substr(0, 40).c_str());
    }
}

// One budget serves a whole pass: the matches of the pass draw from it, the
// first that finds it spent is no match, and every later one too; a pass
// inside another has its own budget; outside any pass each match has a
// bound of its own.
TEST(Pattern, PassBudgets) {
    const std::u16string text(1000, u'a');
    {
        shPatternBudget pass(2500);
        EXPECT_EQ(MatchText(u"a$", text), 1);
        EXPECT_EQ(MatchText(u"a$", text), 1);
        EXPECT_FALSE(pass.RanOut());
        EXPECT_EQ(MatchText(u"a$", text), shPatternOutOfSteps);  // a third text of 1000 does not fit
        EXPECT_TRUE(pass.RanOut());
        EXPECT_EQ(MatchText(u"^a", u"a"), shPatternOutOfSteps);  // spent stays spent
        {
            shPatternBudget inner(100);
            EXPECT_EQ(MatchText(u"^a", u"a"), 1);
            EXPECT_FALSE(inner.RanOut());
        }
        EXPECT_EQ(shPatternBudget::Current(), &pass);
    }
    EXPECT_EQ(shPatternBudget::Current(), nullptr);
    EXPECT_EQ(MatchText(u"a$", text), 1);
    // A match found early pays for little of a long text.
    shPatternBudget pass(600);
    EXPECT_EQ(MatchText(u"^a", std::u16string(100000, u'a')), 1);
    EXPECT_FALSE(pass.RanOut());
}

// The matching of one pass over many long rows is linear: 5,000 rows of
// 4,000 characters with patterns that backtracking engines take minutes
// over, one step a character, well inside one pass's budget.
TEST(Pattern, ManyLongRowsInOnePass) {
    std::u16string row(4000, u'a');
    shPatternBudget pass;
    int hits = 0;
    for (int i = 0; i < 5000; ++i) {
        hits += MatchText(u"\\w+\\w+\\w+@", row);
        hits += MatchText(u".*.*=.*;", row);
    }
    EXPECT_EQ(hits, 0);
    EXPECT_FALSE(pass.RanOut());
    EXPECT_EQ(pass.Spent(), uint64_t(2) * 5000 * 4000);
}

}  // namespace

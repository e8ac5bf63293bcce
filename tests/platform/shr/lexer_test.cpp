/*
 * Checks how the lexer cuts UTF-16 text into typed tokens and how its stream can be peeked,
 * rewound and measured. Table-driven tests drain a whole text through one helper and compare
 * copies of the tokens; the others drive a lexer call by call. A token taken belongs to the
 * caller, who must release it or push it back, while a successful peek consumes the token without
 * handing it out. Every test runs on its own pool, and a block still in use at the end fails it,
 * so ownership is checked along with the results.
 */
#include "platform/shr/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shr/pool.h"

namespace {

// A copy of a token's type and text, so that it can be compared after the token itself has been
// released.
struct Tok {
    int type;
    std::u16string text;
    bool operator==(const Tok& o) const { return type == o.type && text == o.text; }
};

// Makes failed comparisons readable: units outside printable ASCII appear as hex escapes, and a
// character beyond the 16-bit range appears as its two surrogates.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
    os << "{" << t.type << ", \"";
    for (char16_t c : t.text) {
        if (c >= 0x20 && c < 0x7F) os << char(c);
        else os << "\\u" << std::hex << int(c) << std::dec;
    }
    return os << "\"}";
}

class LexerTest : public ::testing::Test {
protected:
    void SetUp() override { pool = shPoolCreateSized("lexer-test"); }
    void TearDown() override {
        // Read before the pool is destroyed, since the count is the leak check for every test in
        // the fixture.
        EXPECT_EQ(shPoolGetStats(pool).blocks, 0u) << "a token or the stream leaked";
        shPoolDestroy(pool);
    }

    // Every token up to and including the end (or at most 100).
    std::vector<Tok> All(std::u16string_view text) {
        // No owner is given, so the lexer has to be destroyed explicitly below.
        shLexer* lx = shLexerCreate(pool, nullptr, text);
        std::vector<Tok> out;
        for (int i = 0; i < 100; ++i) {
            int type = -1;
            shToken* tok = shLexerTakeAny(lx, &type);
            EXPECT_NE(tok, nullptr);
            if (!tok) break;
            // The text is copied here because the token is released on the next line.
            out.push_back({type, shTokenText(tok)});
            shTokenRelease(pool, tok);
            if (type == shTokEnd) break;
        }
        shLexerDestroy(lx);
        return out;
    }

    shPool* pool = nullptr;
};

constexpr int W = shTokWord, P = shTokPunct, I = shTokInteger, R = shTokReal, D = shTokDecimal,
              S = shTokString, PER = shTokPeriod, O = shTokOpen, C = shTokClose, E = shTokEnd,
              COL = shTokColumn, DT = shTokDate, TM = shTokTime, DTM = shTokDateTime, ERR = shTokError;

// The text is a plain pointer that ends at its first NUL, so a NUL inside a text needs a test of
// its own.
struct Case {
    const char16_t* text;
    std::vector<Tok> tokens;  // without the final end token
};

TEST_F(LexerTest, TokenTable) {
    // Strings lose their quotes and have their tilde escapes resolved, an unknown escape such as
    // ~x giving just x; a column number loses its "#", a decimal keeps its "d", and an error token
    // keeps its source text. Near misses matter most: one space joins a date and a time into a
    // datetime but two leave them apart, 2024-01-150 falls back to arithmetic while 2024-01-15x is
    // a single error, and "#12.5" is column, period, integer whereas "#12 .5" ends in a real.
    const Case cases[] = {
        {u"", {}},
        {u"   \t\r\n ", {}},
        // Words: letters, digits, "_", "$", "#" and inner periods.
        {u"header.height=12", {{W, u"header.height"}, {P, u"="}, {I, u"12"}}},
        {u"header.2 compute_1 emp_name.original", {{W, u"header.2"}, {W, u"compute_1"}, {W, u"emp_name.original"}}},
        {u"abc. x", {{W, u"abc"}, {P, u"."}, {W, u"x"}}},
        {u"_a $b a#1", {{W, u"_a"}, {W, u"$b"}, {W, u"a#1"}}},
        {u"Größe éte", {{W, u"Größe"}, {W, u"éte"}}},
        {u"\U0001D400x", {{W, u"\U0001D400x"}}},
        // Numbers.
        {u"1 1.5 1.5e3 2E-4 .5", {{I, u"1"}, {R, u"1.5"}, {R, u"1.5e3"}, {R, u"2E-4"}, {R, u".5"}}},
        {u"-5", {{P, u"-"}, {I, u"5"}}},
        {u"1.", {{I, u"1"}, {P, u"."}}},
        {u"12.50d 3D", {{D, u"12.50d"}, {D, u"3D"}}},
        {u"1e", {{ERR, u"1e"}}},
        {u"12abc+1", {{ERR, u"12abc"}, {P, u"+"}, {I, u"1"}}},
        {u"1.5e3d", {{ERR, u"1.5e3d"}}},
        {u"1-3,5", {{I, u"1"}, {P, u"-"}, {I, u"3"}, {P, u","}, {I, u"5"}}},
        // Dates, times, datetimes.
        {u"2024-01-15", {{DT, u"2024-01-15"}}},
        {u"2024-02-29)", {{DT, u"2024-02-29"}, {C, u")"}}},
        // Only a date of the calendar in yyyy-mm-dd is a date: the rest is
        // arithmetic.
        {u"2024-1-5)", {{I, u"2024"}, {P, u"-"}, {I, u"1"}, {P, u"-"}, {I, u"5"}, {C, u")"}}},
        {u"1000-20-30", {{I, u"1000"}, {P, u"-"}, {I, u"20"}, {P, u"-"}, {I, u"30"}}},
        {u"2023-02-29 2024-04-31 2024-00-10 0000-01-01",
         {{I, u"2023"}, {P, u"-"}, {I, u"02"}, {P, u"-"}, {I, u"29"}, {I, u"2024"}, {P, u"-"}, {I, u"04"}, {P, u"-"},
          {I, u"31"}, {I, u"2024"}, {P, u"-"}, {I, u"00"}, {P, u"-"}, {I, u"10"}, {I, u"0000"}, {P, u"-"}, {I, u"01"},
          {P, u"-"}, {I, u"01"}}},
        {u"2024-13-01 10:30", {{I, u"2024"}, {P, u"-"}, {I, u"13"}, {P, u"-"}, {I, u"01"}, {TM, u"10:30"}}},
        {u"2024-12-31T23:59", {{DTM, u"2024-12-31T23:59"}}},
        {u"2024-01-150", {{I, u"2024"}, {P, u"-"}, {I, u"01"}, {P, u"-"}, {I, u"150"}}},
        {u"10:30 10:30:15 10:30:15:000123 9:05:00.5",
         {{TM, u"10:30"}, {TM, u"10:30:15"}, {TM, u"10:30:15:000123"}, {TM, u"9:05:00.5"}}},
        {u"2024-01-15 10:30:00:000000, 2024-01-15  10:30",
         {{DTM, u"2024-01-15 10:30:00:000000"}, {P, u","}, {DT, u"2024-01-15"}, {TM, u"10:30"}}},
        {u"2024-01-15T10:30:00.5", {{DTM, u"2024-01-15T10:30:00.5"}}},
        {u"2024-01-15T", {{ERR, u"2024-01-15T"}}},
        {u"2024-01", {{I, u"2024"}, {P, u"-"}, {I, u"01"}}},
        {u"10:3", {{I, u"10"}, {P, u":"}, {I, u"3"}}},
        {u"2024-01-15x", {{ERR, u"2024-01-15x"}}},
        // Strings and escapes.
        {u"\"abc\" 'def'", {{S, u"abc"}, {S, u"def"}}},
        {u"\"a~~b\"", {{S, u"a~b"}}},
        {u"\"say ~\"hi~\"\"", {{S, u"say \"hi\""}}},
        {u"\"a~tb~r~nc\"", {{S, u"a\tb\r\nc"}}},
        {u"\"~x~\\~'\"", {{S, u"x\\'"}}},
        {u"\"it's\" 'a \"b\"'", {{S, u"it's"}, {S, u"a \"b\""}}},
        {u"\"\"", {{S, u""}}},
        {u"\"line1\nline2\"", {{S, u"line1\nline2"}}},
        {u"\"abc", {{ERR, u"\"abc"}}},
        {u"x \"abc~\"", {{W, u"x"}, {ERR, u"\"abc~\""}}},
        {u"\"abc~", {{ERR, u"\"abc~"}}},
        {u"~", {{P, u"~"}}},
        // Column numbers and the period after them.
        {u"#12", {{COL, u"12"}}},
        {u"#12.", {{COL, u"12"}, {PER, u"."}}},
        {u"#12.x", {{COL, u"12"}, {PER, u"."}, {W, u"x"}}},
        {u"#3.original[-1]", {{COL, u"3"}, {PER, u"."}, {W, u"original"}, {P, u"["}, {P, u"-"}, {I, u"1"}, {P, u"]"}}},
        {u"#12.5", {{COL, u"12"}, {PER, u"."}, {I, u"5"}}},
        {u"#12 .5", {{COL, u"12"}, {R, u".5"}}},
        {u"# 1", {{P, u"#"}, {I, u"1"}}},
        {u"#12x", {{ERR, u"#12x"}}},
        // Punctuation and parentheses.
        {u"a<=b>=c<>d<e", {{W, u"a"}, {P, u"<="}, {W, u"b"}, {P, u">="}, {W, u"c"}, {P, u"<>"}, {W, u"d"}, {P, u"<"}, {W, u"e"}}},
        {u"f(x,*)", {{W, u"f"}, {O, u"("}, {W, u"x"}, {P, u","}, {P, u"*"}, {C, u")"}}},
        {u"release 10.5;", {{W, u"release"}, {R, u"10.5"}, {P, u";"}}},
    };
    for (const Case& c : cases) {
        std::vector<Tok> want = c.tokens;
        // The end token is added here for every row, so an empty text still expects one token.
        want.push_back({E, u""});
        EXPECT_EQ(All(c.text), want) << "text: " << ::testing::PrintToString(std::u16string(c.text));
    }
}

TEST_F(LexerTest, EveryPrefixEndsCleanly) {
    // Cutting a text anywhere must still give a finite stream ending in the
    // end token: literals cut short fall back or become error tokens.
    const std::u16string text =
        u"#12.x=\"a~\"b~~\" 'c~t' 2024-01-15 10:30:00:000001 1.5e-3 12.5d <>(f) \U0001D400 ~";
    // Both the empty prefix and the whole text are included, and one cut splits the surrogate pair
    // of U+1D400. The view is not NUL-terminated at the cut, so the lexer must respect its length.
    for (size_t n = 0; n <= text.size(); ++n) {
        std::vector<Tok> toks = All(std::u16string_view(text).substr(0, n));
        ASSERT_FALSE(toks.empty());
        EXPECT_EQ(toks.back().type, shTokEnd) << n;
        // Well below the 100 tokens at which the helper gives up, so a stream that stops advancing
        // cannot pass.
        EXPECT_LT(toks.size(), 40u);
    }
}

TEST_F(LexerTest, TextEndsAtNul) {
    // The explicit length keeps the NUL and "cd" in the string; without it the constructor would
    // stop at "ab" and the test would prove nothing.
    std::u16string text(u"ab\0cd", 5);
    std::vector<Tok> want{{W, u"ab"}, {E, u""}};
    EXPECT_EQ(All(text), want);
}

TEST_F(LexerTest, TakeLeavesTokenOfAnotherType) {
    shLexer* lx = shLexerCreate(pool, nullptr, u"name = 5");
    // A take of the wrong type returns null and consumes nothing, so the word is still next.
    EXPECT_EQ(shLexerTake(lx, shTokInteger), nullptr);
    EXPECT_EQ(shLexerNextType(lx), shTokWord);
    shToken* w = shLexerTake(lx, shTokWord);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::u16string(shTokenText(w)), u"name");
    // The caller holds the only reference, so one release frees the token.
    EXPECT_EQ(w->count, 1);
    shTokenRelease(pool, w);
    // A failed peek leaves "=" in place for the peek that follows.
    EXPECT_FALSE(shLexerPeekType(lx, shTokInteger));
    EXPECT_TRUE(shLexerPeekType(lx, shTokPunct));  // consumes "="
    shToken* n = shLexerTake(lx, shTokInteger);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(std::u16string(shTokenText(n)), u"5");
    shTokenRelease(pool, n);
    EXPECT_TRUE(shLexerPeekType(lx, shTokEnd));
    EXPECT_TRUE(shLexerPeekType(lx, shTokEnd));  // the end stays the end
    shLexerDestroy(lx);
}

TEST_F(LexerTest, PushBackRewindsToTheToken) {
    shLexer* lx = shLexerCreate(pool, nullptr, u"a b c");
    shToken* a = shLexerTake(lx, shTokWord);
    shToken* b = shLexerTake(lx, shTokWord);
    ASSERT_TRUE(a && b);
    // A successful push-back takes over the caller's reference, which is why neither a nor b is
    // released here. They go back in reverse order, leaving the stream at "a".
    EXPECT_TRUE(shLexerPushBack(lx, b));
    EXPECT_TRUE(shLexerPushBack(lx, a));
    shToken* again = shLexerTake(lx, shTokWord);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::u16string(shTokenText(again)), u"a");
    // A token taken again can be pushed back again.
    EXPECT_TRUE(shLexerPushBack(lx, again));
    // This reads "a" for the third time, so the next word is "b".
    shToken* foreign = shLexerTake(lx, shTokWord);
    shToken* next = shLexerTake(lx, shTokWord);
    EXPECT_EQ(std::u16string(shTokenText(next)), u"b");
    shTokenRelease(pool, next);
    shTokenRelease(pool, foreign);
    // Pushing back an older token re-reads everything after it too.
    shToken* c = shLexerTake(lx, shTokWord);
    EXPECT_EQ(std::u16string(shTokenText(c)), u"c");
    shTokenRelease(pool, c);
    EXPECT_EQ(shLexerNextType(lx), shTokEnd);
    shLexerDestroy(lx);
}

TEST_F(LexerTest, PushBackOfUnknownTokenIsRefused) {
    shLexer* one = shLexerCreate(pool, nullptr, u"x y");
    shLexer* two = shLexerCreate(pool, nullptr, u"z");
    shToken* z = shLexerTake(two, shTokWord);
    // Both lexers share a pool, so the refusal depends on which stream the token came from. A
    // refused token stays with the caller, its count unchanged, and must still be released.
    EXPECT_FALSE(shLexerPushBack(one, z));
    EXPECT_EQ(z->count, 1);
    shTokenRelease(pool, z);
    shLexerDestroy(one);
    shLexerDestroy(two);
}

TEST_F(LexerTest, PushBackAfterPeekRestoresBoth) {
    // word, then "(" tested and consumed; giving the word back re-reads "(".
    shLexer* lx = shLexerCreate(pool, nullptr, u"f(1)");
    shToken* f = shLexerTake(lx, shTokWord);
    EXPECT_TRUE(shLexerPeekType(lx, shTokOpen));
    // The "(" was consumed by a peek and never handed out, yet going back to the word brings it
    // back as well.
    EXPECT_TRUE(shLexerPushBack(lx, f));
    EXPECT_EQ(shLexerNextType(lx), shTokWord);
    EXPECT_TRUE(shLexerPeekType(lx, shTokWord));
    EXPECT_TRUE(shLexerPeekType(lx, shTokOpen));
    shLexerDestroy(lx);
}

TEST_F(LexerTest, LineAndColumnOfCurrentToken) {
    shLexer* lx = shLexerCreate(pool, nullptr, u"release 10;\r\n  header(\n\tx=\"a\nb\" \u00e9 y)\rz");
    // Before anything is read the position is the start of the text, counted from 1.
    EXPECT_EQ(shLexerLine(lx), 1);
    EXPECT_EQ(shLexerColumn(lx), 1);
    struct Want { int type; int line; int column; };
    const Want wants[] = {
        {shTokWord, 1, 1}, {shTokInteger, 1, 9}, {shTokPunct, 1, 11}, {shTokWord, 2, 3}, {shTokOpen, 2, 9},
        {shTokWord, 3, 2}, {shTokPunct, 3, 3}, {shTokString, 3, 4}, {shTokWord, 4, 4}, {shTokWord, 4, 6},
        {shTokClose, 4, 7}, {shTokWord, 5, 1}, {shTokEnd, 5, 2},
    };
    for (const Want& w : wants) {
        // Each match consumes its token, and the position then reported is where that token
        // starts, not where it ends.
        EXPECT_TRUE(shLexerPeekType(lx, w.type)) << w.line << ":" << w.column;
        EXPECT_EQ(shLexerLine(lx), w.line);
        EXPECT_EQ(shLexerColumn(lx), w.column);
    }
    shLexerDestroy(lx);
}

TEST_F(LexerTest, FailedTakeReportsTheOffendingToken) {
    shLexer* lx = shLexerCreate(pool, nullptr, u"a\n  \"unterminated");
    EXPECT_TRUE(shLexerPeekType(lx, shTokWord));
    EXPECT_EQ(shLexerTake(lx, shTokString), nullptr);
    // The position moves to the token that did not fit, here the opening quote at 2:3, so that an
    // error message can point at it.
    EXPECT_EQ(shLexerLine(lx), 2);
    EXPECT_EQ(shLexerColumn(lx), 3);
    EXPECT_TRUE(shLexerPeekType(lx, shTokError));
    // Going back to an earlier position still counts correctly.
    shLexerDestroy(lx);

    lx = shLexerCreate(pool, nullptr, u"x\ny");
    shToken* x = shLexerTake(lx, shTokWord);
    EXPECT_TRUE(shLexerPeekType(lx, shTokWord));
    EXPECT_EQ(shLexerLine(lx), 2);
    EXPECT_TRUE(shLexerPushBack(lx, x));
    EXPECT_EQ(shLexerLine(lx), 1);
    EXPECT_EQ(shLexerColumn(lx), 1);
    shLexerDestroy(lx);
}

TEST_F(LexerTest, RestOfText) {
    shLexer* lx = shLexerCreate(pool, nullptr, u"= two  \"words\" ~t");
    EXPECT_TRUE(shLexerPeekType(lx, shTokPunct));
    shToken* w = shLexerTake(lx, shTokWord);
    // The word has already been read once; after the push-back the rest must still begin with it.
    ASSERT_TRUE(shLexerPushBack(lx, w));
    shToken* rest = shLexerTakeRest(lx);
    ASSERT_NE(rest, nullptr);
    // The rest is raw source: the double space, the quotes and the tilde stay as written, and only
    // the blank before "two" is skipped.
    EXPECT_EQ(std::u16string(shTokenText(rest)), u"two  \"words\" ~t");
    EXPECT_EQ(shLexerNextType(lx), shTokEnd);
    // Giving the rest back restores the stream.
    EXPECT_TRUE(shLexerPushBack(lx, rest));
    EXPECT_EQ(shLexerNextType(lx), shTokWord);
    shLexerDestroy(lx);

    lx = shLexerCreate(pool, nullptr, u"x ");
    EXPECT_TRUE(shLexerPeekType(lx, shTokWord));
    rest = shLexerTakeRest(lx);
    // With only blanks left the result is an empty token rather than null, and it still has to be
    // released.
    EXPECT_EQ(std::u16string(shTokenText(rest)), u"");
    shTokenRelease(pool, rest);
    shLexerDestroy(lx);
}

TEST_F(LexerTest, RemainderAfterConsumedToken) {
    shLexer* lx = shLexerCreate(pool, nullptr, u"*.color=\"255\"");
    EXPECT_EQ(shLexerRemainder(lx), u"*.color=\"255\"");
    EXPECT_EQ(shLexerNextType(lx), shTokPunct);  // a look does not consume
    EXPECT_EQ(shLexerRemainder(lx), u"*.color=\"255\"");
    shToken* star = shLexerTake(lx, shTokPunct);
    // Only taking the token shortens the remainder; the push-back below restores it in full.
    EXPECT_EQ(shLexerRemainder(lx), u".color=\"255\"");
    EXPECT_TRUE(shLexerPushBack(lx, star));
    EXPECT_EQ(shLexerRemainder(lx), u"*.color=\"255\"");
    shLexerDestroy(lx);
}

TEST_F(LexerTest, TokensOutliveTheStreamAndShareLikeExprStrings) {
    shLexer* lx = shLexerCreate(pool, nullptr, u"'kept'");
    shToken* s = shLexerTake(lx, shTokString);
    // The lexer goes first on purpose: the token must keep its own text and stay valid until its
    // last reference is released.
    shLexerDestroy(lx);
    shTokenAddRef(s);
    EXPECT_EQ(s->count, 2);
    shTokenRelease(pool, s);
    EXPECT_EQ(std::u16string(shTokenText(s)), u"kept");
    shTokenRelease(pool, s);
}

TEST_F(LexerTest, DestroyingTheOwnerFreesTheStream) {
    shPoolOwner* owner = shPoolOwnerCreate(pool, "lexer");
    shLexer* lx = shLexerCreate(pool, owner, u"a (b) 'c'");
    EXPECT_TRUE(shLexerPeekType(lx, shTokWord));
    EXPECT_EQ(shLexerNextType(lx), shTokOpen);  // a look-ahead token is held
    // Deliberately neither released nor pushed back, so the owner has to free a token that the
    // caller still holds.
    shToken* leftover = shLexerTake(lx, shTokOpen);
    (void)leftover;
    // Stands in for both the release and shLexerDestroy; lx and the token must not be used
    // afterwards. The block count in TearDown confirms that nothing remains.
    shPoolOwnerDestroy(pool, owner);  // frees stream, text and tokens together
}

}  // namespace

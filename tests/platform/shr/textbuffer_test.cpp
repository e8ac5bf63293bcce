/*
 * Exercises a growable UTF-16 buffer that starts as a zeroed struct, keeps its text terminated and
 * is released with shTextBufferFree. The tests cover appending, growth, sources that lie inside
 * the buffer itself, replacement, and what remains after an allocation fails. After an append,
 * length is below capacity because the terminator needs a place too. A failed call must leave the
 * old text in place, so the caller can go on using the buffer and still has to free it.
 */
#include "platform/shr/textbuffer.h"

#include "platform/shr/pool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextBuffer, AppendsAndStaysTerminated) {
    shTextBuffer b{};
    // The zeroed struct has no storage yet, but its view must already work and be empty.
    EXPECT_EQ(shTextBufferView(&b), u"");
    // Appending nothing still allocates, so from here on text can be passed on as a terminated
    // string.
    ASSERT_TRUE(shTextBufferAppend(&b, u""));
    ASSERT_NE(b.text, nullptr);
    EXPECT_EQ(b.text[0], 0);
    ASSERT_TRUE(shTextBufferAppend(&b, u"<TD>"));
    ASSERT_TRUE(shTextBufferAppendChar(&b, u'ä'));
    ASSERT_TRUE(shTextBufferAppend(&b, u"</TD>"));
    EXPECT_EQ(shTextBufferView(&b), u"<TD>ä</TD>");
    // 4 units for the opening tag, 1 for ä and 5 for the closing tag; the terminator is not
    // counted.
    EXPECT_EQ(b.length, 10u);
    EXPECT_LT(b.length, b.capacity);
    EXPECT_EQ(b.text[b.length], 0);
    shTextBufferFree(&b);
    EXPECT_EQ(b.text, nullptr);
    EXPECT_EQ(b.length, 0u);
    EXPECT_EQ(b.capacity, 0u);
    shTextBufferFree(&b);  // twice is harmless
}

TEST(TextBuffer, GrowsGeometricallyOverManyAppends) {
    shTextBuffer b{};
    std::u16string expected;
    int reallocations = 0;
    const char16_t* last = nullptr;
    size_t lastCapacity = 0;
    for (int i = 0; i < 100000; ++i) {
        char16_t c = char16_t(u'a' + i % 26);
        ASSERT_TRUE(shTextBufferAppendChar(&b, c));
        expected.push_back(c);
        // Both pointer and capacity are watched, because a block can grow without moving. The
        // first allocation counts as a change too.
        if (b.text != last || b.capacity != lastCapacity) ++reallocations;
        last = b.text;
        lastCapacity = b.capacity;
    }
    EXPECT_EQ(shTextBufferView(&b), expected);
    // With doubling, 17 steps from a single unit reach 131072, more than the 100000 appended here.
    // Growth by a fixed amount would soon pass this limit.
    EXPECT_LT(reallocations, 20);
    shTextBufferFree(&b);
}

TEST(TextBuffer, AppendBufferIncludingItself) {
    shTextBuffer a{}, b{};
    shTextBufferAppend(&a, u"abc");
    shTextBufferAppend(&b, u"-");
    ASSERT_TRUE(shTextBufferAppendBuffer(&b, &a));
    EXPECT_EQ(shTextBufferView(&b), u"-abc");
    // Each pass doubles the length, from 4 to 4 * 2^6 = 256. Source and target are the same
    // storage, so the source must be found again after a move.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(shTextBufferAppendBuffer(&b, &b));  // forces moves
    EXPECT_EQ(b.length, 4u * 64);
    EXPECT_EQ(shTextBufferView(&b).substr(b.length - 8), u"-abc-abc");
    // A piece taken from the buffer's own text survives the buffer growing.
    shTextBuffer c{};
    shTextBufferAppend(&c, std::u16string(63, u'x'));
    // The view points into storage that growing may release. 63 + 62 = 125 units must come out
    // right although the source may have moved.
    ASSERT_TRUE(shTextBufferAppend(&c, std::u16string_view(c.text + 1, 62)));
    EXPECT_EQ(shTextBufferView(&c), std::u16string(125, u'x'));
    // This buffer never gets storage, so appending it exercises a source whose text is null, and
    // it needs no free.
    shTextBuffer empty{};
    ASSERT_TRUE(shTextBufferAppendBuffer(&a, &empty));
    EXPECT_EQ(shTextBufferView(&a), u"abc");
    shTextBufferFree(&a);
    shTextBufferFree(&b);
    shTextBufferFree(&c);
}

TEST(TextBuffer, ExhaustionLeavesBufferIntact) {
    shTextBuffer b{};
    shTextBufferAppend(&b, u"keep");
    char16_t* text = b.text;
    size_t capacity = b.capacity;
    // Arms an allocation failure, which the growth for the 1000 units then meets.
    shAllocFailAfter(1);
    EXPECT_FALSE(shTextBufferAppend(&b, std::u16string(1000, u'x')));
    EXPECT_EQ(b.text, text);
    EXPECT_EQ(b.capacity, capacity);
    EXPECT_EQ(shTextBufferView(&b), u"keep");
    // Clearing leaves a readable terminator, unlike freeing, which sets text to null.
    shTextBufferClear(&b);
    EXPECT_EQ(shTextBufferView(&b), u"");
    EXPECT_EQ(b.text[0], 0);
    shTextBufferFree(&b);
}

TEST(TextBuffer, ReplaceAllInOnePass) {
    struct Case { std::u16string_view text, pattern, replacement, expected; long count; };
    // In "aaa" the match takes the first two letters and the search goes on after them, so one a
    // is left and the count is 1. An empty pattern matches nothing, rather than matching at every
    // position.
    const Case cases[] = {
        {u"a<p/>b<p/>", u"<p/>", u"<fo:block>x</fo:block>", u"a<fo:block>x</fo:block>b<fo:block>x</fo:block>", 2},
        {u"<n/><n/>", u"<n/>", u"12", u"1212", 2},
        {u"xx", u"x", u"xx", u"xxxx", 2},  // the replacement holds the pattern: no endless loop
        {u"aaa", u"aa", u"b", u"ba", 1},   // left to right, no overlaps
        {u"abc", u"zz", u"y", u"abc", 0},
        {u"abc", u"", u"y", u"abc", 0},
        {u"abc", u"b", u"", u"ac", 1},
    };
    for (const auto& c : cases) {
        shTextBuffer b{};
        shTextBufferAppend(&b, c.text);
        EXPECT_EQ(shTextBufferReplaceAll(&b, c.pattern, c.replacement), c.count);
        EXPECT_EQ(shTextBufferView(&b), c.expected);
        EXPECT_EQ(b.text[b.length], 0);
        EXPECT_LT(b.length, b.capacity);
        shTextBufferFree(&b);
    }
    shTextBuffer b{};
    shTextBufferAppend(&b, u"a-a");
    shAllocFailAfter(1);
    // -1 reports the failure and is distinct from 0, which means no match. The text must not be
    // left half replaced.
    EXPECT_EQ(shTextBufferReplaceAll(&b, u"-", u"long"), -1);
    EXPECT_EQ(shTextBufferView(&b), u"a-a");
    shTextBufferFree(&b);
}

}  // namespace

/*
 * Exercises appending text and single characters to a growable char16_t buffer whose storage comes
 * from a pool: the returned length, the growth steps, the terminator and the failure path. The
 * fixture gives each test its own pool, and the tests free no buffer themselves, because tearing
 * down the fixture destroys the pool. Some tests start from an empty buffer, others from one
 * prefilled to the very edge of its capacity, where one character more or less decides whether it
 * grows.
 */
#include "core/strbuf.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/shr/pool.h"

class StrBufTest : public ::testing::Test {
protected:
    void SetUp() override { pool = shPoolCreateSized("strbuf"); }
    void TearDown() override { shPoolDestroy(pool); }
    // A buffer of the given capacity holding `length` x characters.
    StrBuf Filled(int32_t capacity, int32_t length) {
        StrBuf b;
        // Capacity counts char16_t units, hence two bytes each. Length must stay below capacity,
        // since the terminator is written at text[length].
        b.text = static_cast<char16_t*>(shPoolAlloc(pool, capacity * 2u));
        b.capacity = capacity;
        b.length = length;
        std::fill(b.text, b.text + length, u'x');
        b.text[length] = 0;
        return b;
    }
    shPool* pool = nullptr;
};

TEST_F(StrBufTest, FirstAppendReserves512) {
    StrBuf b;
    EXPECT_EQ(StrBufAppend(pool, nullptr, b, u""), 0);
    ASSERT_NE(b.text, nullptr);
    EXPECT_EQ(b.capacity, 512);
    EXPECT_EQ(b.length, 0);
    EXPECT_EQ(b.text[0], 0);
    EXPECT_EQ(StrBufAppend(pool, nullptr, b, u"abc"), 3);
    EXPECT_EQ(std::u16string(b.text), u"abc");
    EXPECT_EQ(b.capacity, 512);
}

TEST_F(StrBufTest, GrowthTable) {
    struct Case {
        int32_t capacity, length, piece, want;
    } cases[] = {
        {4000, 3990, 10, 5010},  // a quarter of the capacity
        {4000, 3990, 9, 4000},   // still fits with its terminator
        {2000, 1990, 10, 2522},  // 512, as a quarter is only 500
        {512, 0, 600, 512 + 600 + 512},
    };
    // In the first case 3990 + 10 characters and a terminator need 4001 slots, so the capacity
    // becomes 4000 + 10 + 1000 = 5010.
    for (const Case& c : cases) {
        StrBuf b = Filled(c.capacity, c.length);
        std::u16string piece(c.piece, u'y');
        EXPECT_EQ(StrBufAppend(pool, nullptr, b, piece), c.length + c.piece);
        EXPECT_EQ(b.capacity, c.want) << c.capacity << " " << c.length << " " << c.piece;
        EXPECT_EQ(b.text[b.length], 0);
        EXPECT_EQ(b.text[c.length], u'y');
        if (c.length) {
            EXPECT_EQ(b.text[0], u'x');
        }
    }
}

TEST_F(StrBufTest, CharacterAppendGrowsBy501) {
    StrBuf b = Filled(100, 99);  // one free slot: the terminator's
    EXPECT_EQ(StrBufAppendChar(pool, nullptr, b, u'a'), 100);
    EXPECT_EQ(b.capacity, 601);
    EXPECT_EQ(b.text[99], u'a');
    EXPECT_EQ(b.text[100], 0);
    // 98 + 1 characters and the terminator fill exactly 100 slots, so no growth is due.
    StrBuf c = Filled(100, 98);
    StrBufAppendChar(pool, nullptr, c, u'a');
    EXPECT_EQ(c.capacity, 100);
    StrBuf empty;
    EXPECT_EQ(StrBufAppendChar(pool, nullptr, empty, u'z'), 1);
    EXPECT_EQ(empty.capacity, 501);
    EXPECT_EQ(std::u16string(empty.text), u"z");
}

TEST_F(StrBufTest, ManyAppendsKeepTheText) {
    StrBuf b;
    std::u16string expect;
    for (int i = 0; i < 5000; ++i) {
        StrBufAppend(pool, nullptr, b, u"ab");
        StrBufAppendChar(pool, nullptr, b, u'c');
        expect += u"abc";
    }
    EXPECT_EQ(std::u16string(b.text), expect);
    EXPECT_LT(b.length, b.capacity);
}

TEST_F(StrBufTest, ExhaustedPoolLeavesBufferUnchanged) {
    StrBuf b;
    StrBufAppend(pool, nullptr, b, u"keep");
    StrBuf before = b;
    // 600 more characters cannot fit in 512 slots, so this append has to allocate and meets the
    // forced failure.
    std::u16string big(600, u'q');
    shAllocFailAfter(1);
    EXPECT_EQ(StrBufAppend(pool, nullptr, b, big), -1);
    shAllocFailAfter(0);
    EXPECT_EQ(b.text, before.text);
    EXPECT_EQ(b.capacity, before.capacity);
    EXPECT_EQ(b.length, 4);
    EXPECT_EQ(std::u16string(b.text), u"keep");
}

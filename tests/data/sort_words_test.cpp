// The order words of a sort key kept narrow while one half is fixed: every
// word reads back as it was set whichever half is fixed, through the switch
// from a fixed high half to a fixed low one and the widening to 64 bits,
// and rows never set read one common word.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/sort_words.h"

namespace {

struct Case {
    const char* name;
    std::vector<uint64_t> words;  // set in row order; 0 leaves the row unset
};

TEST(SortWords, EveryWordReadsBackAsSet) {
    const uint64_t sign = uint64_t(1) << 63;
    const Case cases[] = {
        {"small integers", {sign | 5, sign | 7, sign | 0, 0, sign | 0xFFFFFFFF}},
        {"negative and positive integers", {sign | 5, (uint64_t(-3) ^ sign), sign | 1}},
        {"whole doubles (fixed low half)", {0xC09F680000000000, 0xC09F6C0000000000, 0, 0xC09F700000000000}},
        {"fixed low half, then a word that widens", {0xC09F680000000000, 0xC09F6C0000000000, 0xC09F6C0000000001}},
        {"both halves vary", {0x0000000200000001, 0x0000000300000002, 0x0000000200000003}},
        {"one word", {0x123456789ABCDEF0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SortWords words(c.words.size() + 1);  // the last row is never set
        for (size_t i = 0; i < c.words.size(); ++i)
            if (c.words[i] != 0) words.Set(i, c.words[i]);
        for (size_t i = 0; i < c.words.size(); ++i) {
            // Unset rows agree with one another.
            uint64_t expected = c.words[i] != 0 ? c.words[i] : words.Get(c.words.size());
            EXPECT_EQ(words.Get(i), expected) << "row " << i;
        }
    }
    // A row set twice keeps its last word.
    SortWords twice(2);
    twice.Set(0, 0xC09F680000000000);
    twice.Set(0, 0xC09F6C0000000000);
    twice.Set(1, 0xC09F700000000000);
    EXPECT_EQ(twice.Get(0), 0xC09F6C0000000000u);
    EXPECT_EQ(twice.Get(1), 0xC09F700000000000u);
}

}  // namespace

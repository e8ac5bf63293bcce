/*
 * Checks that NextHashSize picks the next listed prime above the count, 509 giving 761, capped at
 * 16381.
 */
#include "core/hashsize.h"

#include <gtest/gtest.h>

TEST(NextHashSize, FirstPrimeAboveCountCappedAtLargest) {
    struct Case {
        uint32_t n, want;
    } cases[] = {{0, 7}, {6, 7}, {7, 13}, {500, 509}, {509, 761}, {16380, 16381}, {16381, 16381}, {20000, 16381}};
    for (const Case& c : cases) EXPECT_EQ(NextHashSize(c.n), c.want) << c.n;
}

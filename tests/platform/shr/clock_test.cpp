/*
 * Checks the replaceable clock, the tick count, the seeded random sequence and the unique numbers.
 * The clock in use is shared state: shSetClock returns the one it replaces, and a test must put
 * that back.
 */
#include "platform/shr/clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>

namespace {

TEST(Clock, ManualClockIsUsedUntilRemoved) {
    shManualClock manual;
    manual.now = 1'000'000;
    manual.ticks = 4294967290u;
    shClock* previous = shSetClock(&manual);
    EXPECT_EQ(shLocalNowMicros(), 1'000'000);
    EXPECT_EQ(shGetTickCount(), 4294967290u);
    // Advance counts milliseconds: 10 adds 10,000 microseconds to the time, and 4294967290 + 10
    // passes 2^32 and leaves 4 ticks.
    manual.Advance(10);  // the tick count wraps
    EXPECT_EQ(shGetTickCount(), 4u);
    EXPECT_EQ(shLocalNowMicros(), 1'010'000);
    EXPECT_EQ(shSetClock(previous), &manual);
}

TEST(Clock, SystemClockIsLocalTime) {
    shSetClock(nullptr);
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    int64_t expect = (int64_t(now) + local.tm_gmtoff) * 1000000;
    int64_t got = shLocalNowMicros();
    EXPECT_LT(std::llabs(got - expect), 5'000'000);
    uint32_t a = shGetTickCount();
    uint32_t b = shGetTickCount();
    // Unsigned subtraction gives the true distance even if the count wraps between the two calls.
    EXPECT_LE(uint32_t(b - a), 1000u);
}

TEST(Clock, RandomIsTheClassicSequence) {
    shSeedRandom(1);
    // The well-known first values of the rand() sequence for seed 1.
    const int want[] = {41, 18467, 6334, 26500, 19169};
    for (int w : want) EXPECT_EQ(shRandom(), w);
    shSeedRandom(12345);
    int first = shRandom();
    shSeedRandom(12345);
    EXPECT_EQ(shRandom(), first);
    for (int i = 0; i < 1000; ++i) {
        int r = shRandom();
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 32767);
    }
}

TEST(Clock, UniqueNumbersDiffer) {
    std::set<uint32_t> seen;
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(seen.insert(shUniqueNumber()).second);
}

}  // namespace

// Injectable clock, tick count and random source, so that tests are
// deterministic.
#pragma once

#include <cstdint>

struct shClock {
    virtual ~shClock() = default;
    // Local wall-clock time in microseconds since 1970-01-01 00:00:00 local time.
    virtual int64_t LocalMicros() = 0;
    // Milliseconds since an arbitrary start; wraps at 2^32.
    virtual uint32_t TickCount() = 0;
};

// A clock that stands still until a test moves it.
struct shManualClock final : shClock {
    int64_t now = 0;
    uint32_t ticks = 0;
    int64_t LocalMicros() override { return now; }
    uint32_t TickCount() override { return ticks; }
    void Advance(uint32_t ms) {
        ticks += ms;
        now += int64_t(ms) * 1000;
    }
};

// Installs a clock (null restores the system clock); returns the previous one.
shClock* shSetClock(shClock* clock);
int64_t shLocalNowMicros();
uint32_t shGetTickCount();

// The engine's random numbers: rand()/srand() semantics, values 0..32767,
// the same sequence for the same seed on every machine.
void shSeedRandom(uint32_t seed);
int shRandom();

// A fresh number on every call in this process.
uint32_t shUniqueNumber();

// The system clock, tick count and random numbers behind clock.h, with the
// installable clock that tests use.
#include "platform/shr/clock.h"

#include <atomic>
#include <ctime>

namespace {

struct SystemClock final : shClock {
    int64_t LocalMicros() override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        time_t secs = ts.tv_sec;
        tm local{};
        // Adding the zone offset in force at this instant turns UTC into local time. If the
        // conversion fails, the offset is 0 and the result is UTC.
        long offset = localtime_r(&secs, &local) ? local.tm_gmtoff : 0;
        return (int64_t(ts.tv_sec) + offset) * 1000000 + ts.tv_nsec / 1000;
    }
    uint32_t TickCount() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
        return uint32_t(ms);  // wraps like the 32-bit tick count
    }
};

SystemClock g_system;
std::atomic<shClock*> g_clock{nullptr};
std::atomic<uint32_t> g_seed{1};
std::atomic<uint32_t> g_unique{0};

// A null g_clock means the system clock. The acquire load pairs with the exchange in shSetClock,
// so an installed clock is seen fully built; its owner must keep it alive while it is installed.
shClock& Current() {
    shClock* c = g_clock.load(std::memory_order_acquire);
    return c ? *c : g_system;
}

}  // namespace

// With nothing installed this returns the system clock, not null, so the result can be passed back
// later to restore it.
shClock* shSetClock(shClock* clock) {
    shClock* previous = g_clock.exchange(clock, std::memory_order_acq_rel);
    return previous ? previous : &g_system;
}

int64_t shLocalNowMicros() { return Current().LocalMicros(); }

uint32_t shGetTickCount() { return Current().TickCount(); }

void shSeedRandom(uint32_t seed) { g_seed.store(seed, std::memory_order_relaxed); }

// From seed 1 the next state is 2745024, and 2745024 >> 16 gives 41. A failed exchange reloads
// seed, so each concurrent call takes its own step.
int shRandom() {
    uint32_t seed = g_seed.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = seed * 214013u + 2531011u;
    } while (!g_seed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
    return int((next >> 16) & 0x7FFF);
}

uint32_t shUniqueNumber() { return g_unique.fetch_add(1, std::memory_order_relaxed) + 1; }

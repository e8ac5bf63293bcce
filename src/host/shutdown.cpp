// The host's end of the library: what the library keeps for the whole
// process (window classes, the OLE thread table, the drawing libraries'
// fonts and caches) let go at the host's request rather than at exit, so a
// host can check that it leaves nothing behind. Afterwards nothing starts
// again: every entry answers "not started".
#include <atomic>
#include <mutex>

#include "core/instance_registry.h"
#include "host/shutdown.h"
#include "host/startup.h"
#include "lorvantine.h"
#include "platform/com/live.h"
#include "platform/win/draw_library.h"

namespace {

std::mutex gShutdownLock;
std::atomic<bool> gStopped{false};
std::atomic<bool> gStartFailed{false};

}  // namespace

bool lxLibraryStopped() {
    return gStopped.load(std::memory_order_acquire);
}

void lxLibraryStartFailed() {
    gStartFailed.store(true, std::memory_order_release);
    gStopped.store(true, std::memory_order_release);
}

int NotStarted(char* message, size_t capacity) {
    const char* text = gStartFailed.load(std::memory_order_acquire)
                           ? "memory ran out while the library started: it starts no work"
                           : "the library was shut down (lvShutdown): it starts no more work";
    if (message != nullptr && capacity > 0) {
        size_t n = 0;
        while (text[n] != 0 && n + 1 < capacity) {
            message[n] = text[n];
            ++n;
        }
        message[n] = 0;
    }
    return -1;
}

extern "C" int32_t lvShutdown(void) {
    std::lock_guard<std::mutex> hold(gShutdownLock);
    if (lxLibraryStopped()) return 0;
    // Whatever the host still holds would be left without its library.
    if (!LiveInstances().empty() || ComLiveUnownedCount() != 0) return -1;
    // The fonts of a thread that drew are that thread's to let go (when it
    // ends): from here they would be pulled from under it.
    if (lvwin::DrawingHeldByOtherThreads()) return LV_SHUTDOWN_OTHER_THREAD;
    gStopped.store(true, std::memory_order_release);
    OnProcessDetach();
    lvwin::ReleaseDrawLibraryCaches();
    return 0;
}

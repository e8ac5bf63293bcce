#include "platform/win/draw_warm_up.h"

#include <sys/resource.h>

#include <mutex>
#include <system_error>
#include <thread>

#include "platform/win/draw_library.h"

namespace lvwin {

struct DrawWarmUp::Worker {
    std::thread thread;
};

namespace {

void WarmUp() {
    if (DrawLibrariesLoaded()) return;
    try {
        ReadFontConfiguration();
    } catch (...) {
        // The libraries that did not load, or the memory that ran out,
        // are met again by the first drawing, which fails with the reason.
    }
}

// Whether the process's address space or data is held to a limit. A thread
// of our own then gets no memory arena of its own, and its small blocks
// come a page at a time: reading fontconfig's configuration there takes
// tens of megabytes more than on the calling thread, and fontconfig ends
// the process when it runs out in the middle.
bool MemoryLimited() {
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
    }
    return false;
}

}  // namespace

void ReadFontConfiguration() {
    static std::once_flag once;
    std::call_once(once, [] {
        LoadDrawEntries();
        // The first match reads fontconfig's configuration and font caches.
        // Fontconfig guards its own state between threads, but with atomics
        // of its own that a thread checker cannot see: reading it under the
        // once keeps every later use ordered after it.
        FcPattern* pattern = FcPatternCreate();
        if (pattern == nullptr) return;
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    });
}

DrawWarmUp::DrawWarmUp() {
    if (DrawLibrariesLoaded() || MemoryLimited()) return;
    try {
        worker_ = std::make_unique<Worker>();
        worker_->thread = std::thread(WarmUp);
    } catch (const std::system_error&) {
        worker_.reset();
    } catch (const std::bad_alloc&) {
        worker_.reset();
    }
}

DrawWarmUp::~DrawWarmUp() {
    if (worker_ != nullptr && worker_->thread.joinable()) worker_->thread.join();
}

}  // namespace lvwin

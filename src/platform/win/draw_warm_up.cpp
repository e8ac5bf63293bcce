#include "platform/win/draw_warm_up.h"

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
    ReadFontConfiguration();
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
    if (DrawLibrariesLoaded()) return;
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

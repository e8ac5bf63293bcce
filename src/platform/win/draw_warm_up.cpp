#include "platform/win/draw_warm_up.h"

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
    LoadDrawEntries();
    // The first match reads fontconfig's configuration and font caches
    // (fontconfig guards its own state between threads).
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
}

}  // namespace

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

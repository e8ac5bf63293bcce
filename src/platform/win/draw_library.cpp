#include "platform/win/draw_library.h"

#include <mutex>
#include <string>

#include "platform/shr/shared_library.h"

namespace lvwin {

std::atomic<const DrawEntries*> gDrawEntries{nullptr};

namespace {

// The library loaded: the others (Pango, cairo, fontconfig, FreeType) come
// with it, and its entries are looked up through it. One load makes one
// list of what it brings: a library loaded again as another's dependency
// while a second thread runs leaves the loader's list of its dependencies
// unfreed.
constexpr const char* kLibrary = "libpangocairo-1.0.so.0";

std::mutex gLoadLock;

}  // namespace

DrawLibrariesMissing::DrawLibrariesMissing(const std::string& why)
    : std::runtime_error("the drawing libraries cannot be loaded: " + why) {}

const DrawEntries& LoadDrawEntries() {
    static DrawEntries entries;
    std::lock_guard<std::mutex> hold(gLoadLock);
    if (gDrawEntries.load(std::memory_order_acquire) != nullptr) return entries;
    std::string failure;
    void* library = shSharedLibraryOpen(kLibrary, &failure);
    if (library != nullptr) {
#define LV_DRAW_BIND(name) \
    if (failure.empty() && !shSharedLibraryBind(library, #name, entries.name##_)) failure = "no library has the entry " #name;
        LV_DRAW_ENTRIES(LV_DRAW_BIND)
#undef LV_DRAW_BIND
    } else if (failure.empty()) {
        failure = std::string(kLibrary) + " cannot be loaded";
    }
    if (!failure.empty()) {
        // Nothing can be drawn or measured without them: the work that
        // wanted to draw fails with the reason, and the next work tries
        // again. A library the system could not map into memory (a
        // memory limit reached) is memory that ran out.
        if (shLoaderMemoryRanOut(failure)) failure = "memory ran out (" + failure + ")";
        throw DrawLibrariesMissing(failure);
    }
    gDrawEntries.store(&entries, std::memory_order_release);
    return entries;
}

}  // namespace lvwin

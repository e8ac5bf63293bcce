#include "platform/win/draw_library.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/shr/shared_library.h"

namespace lvwin {

std::atomic<const DrawEntries*> gDrawEntries{nullptr};

namespace {

// The libraries by file name, in the order their entries are looked for.
constexpr const char* kFiles[] = {"libcairo.so.2", "libpangocairo-1.0.so.0", "libpango-1.0.so.0",
                                  "libfontconfig.so.1", "libfreetype.so.6"};

// Sets entry to the first library's entry of that name.
template <class F>
bool Bind(void* const* libraries, const char* name, F*& entry) {
    for (size_t i = 0; i < std::size(kFiles); ++i)
        if (shSharedLibraryBind(libraries[i], name, entry)) return true;
    return false;
}

}  // namespace

bool MemoryRanOut(const std::string& why) {
    return why.find("failed to map segment") != std::string::npos ||
           why.find("Cannot allocate memory") != std::string::npos ||
           why.find("cannot allocate memory") != std::string::npos ||
           why.find("out of memory") != std::string::npos;
}

const DrawEntries& LoadDrawEntries() {
    static std::once_flag once;
    static DrawEntries entries;
    std::call_once(once, [] {
        std::string failure;
        void* libraries[std::size(kFiles)] = {};
        for (size_t i = 0; i < std::size(kFiles) && failure.empty(); ++i)
            libraries[i] = shSharedLibraryOpen(kFiles[i], &failure);
#define LV_DRAW_BIND(name) \
    if (failure.empty() && !Bind(libraries, #name, entries.name##_)) failure = "no library has the entry " #name;
        LV_DRAW_ENTRIES(LV_DRAW_BIND)
#undef LV_DRAW_BIND
        if (!failure.empty()) {
            // Nothing can be drawn or measured without them, and every caller
            // counts on an entry: the process ends with the reason. A
            // library the system could not map into memory (a memory limit
            // reached) is memory that ran out.
            if (MemoryRanOut(failure)) failure = "memory ran out (" + failure + ")";
            std::fprintf(stderr, "the drawing libraries cannot be loaded: %s\n", failure.c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }
        gDrawEntries.store(&entries, std::memory_order_release);
    });
    return entries;
}

}  // namespace lvwin

/*
 * Opens libmicrohttpd on the first call of LoadHttpLibrary and binds the listed entries by name;
 * later calls repeat that first outcome, even a failure.
 */
#include "mhd_library.h"

#include "platform/shr/shared_library.h"

namespace lvcli {

MhdEntries gMhd;

bool LoadHttpLibrary(std::string* why) {
    constexpr const char* kFile = "libmicrohttpd.so.12";
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        void* so = shSharedLibraryOpen(kFile, &failure);
        // Filled aside and copied to gMhd only without a failure, so a half-bound table is not
        // published.
        MhdEntries entries;
#define LV_MHD_BIND(name)                                                                     \
    if (so != nullptr && failure.empty() && !shSharedLibraryBind(so, #name, entries.name##_)) \
        failure = std::string(kFile) + " has no entry " #name;
        LV_MHD_ENTRIES(LV_MHD_BIND)
#undef LV_MHD_BIND
        if (failure.empty()) gMhd = entries;
    }
    if (!failure.empty() && why != nullptr) *why = failure;
    return failure.empty();
}

}  // namespace lvcli

/*
 * Binds the libpq entries by name into a local table and copies it to gPq only when none is
 * missing, so gPq is never half filled.
 */
#include "platform/db/pg_library.h"

#include <mutex>

#include "platform/shr/shared_library.h"

namespace lvdb {

PqEntries gPq;

bool PgLoadLibrary(std::string* why) {
    static std::once_flag once;
    // Outlives the one attempt: a failed load is not retried, and later calls report the same
    // reason.
    static std::string failure;
    std::call_once(once, [] {
        constexpr const char* kFile = "libpq.so.5";
        void* so = shSharedLibraryOpen(kFile, &failure);
        if (so == nullptr) return;
        PqEntries entries;
// The first missing entry stops further lookups, so the reason names that one.
#define LV_PQ_BIND(name)                                                      \
    if (failure.empty() && !shSharedLibraryBind(so, #name, entries.name##_)) \
        failure = std::string(kFile) + " has no entry " #name;
        LV_PQ_ENTRIES(LV_PQ_BIND)
#undef LV_PQ_BIND
        if (failure.empty()) gPq = entries;
    });
    if (!failure.empty() && why != nullptr) *why = failure;
    return failure.empty();
}

}  // namespace lvdb

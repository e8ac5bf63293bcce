/*
 * Keeps copies of metafile bytes behind handles, with the live handles in one set guarded by
 * gLock. A handle enters the set once its bytes are in place, and reading or deleting looks it up
 * there first.
 */
#include "platform/com/metafile_handle.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>

struct WinMetafileHandle {
    std::string bytes;
};

namespace {

std::mutex gLock;

std::unordered_set<HMETAFILE>& Live() {
    static auto* live = new std::unordered_set<HMETAFILE>();
    return *live;
}

}  // namespace

HMETAFILE SetMetaFileBitsEx(uint32_t size, const uint8_t* bits) {
    if (size == 0 || bits == nullptr) return nullptr;
    auto* made = new (std::nothrow) WinMetafileHandle;
    if (made == nullptr) return nullptr;
    try {
        made->bytes.assign(reinterpret_cast<const char*>(bits), size);
        std::lock_guard<std::mutex> hold(gLock);
        Live().insert(made);
    } catch (const std::bad_alloc&) {
        delete made;
        return nullptr;
    }
    return made;
}

uint32_t GetMetaFileBitsEx(HMETAFILE metafile, uint32_t size, void* buffer) {
    std::lock_guard<std::mutex> hold(gLock);
    if (metafile == nullptr || Live().count(metafile) == 0) return 0;
    const std::string& bytes = metafile->bytes;
    if (buffer == nullptr) return uint32_t(bytes.size());
    // The smaller of the two sizes: a buffer of 100 for a metafile of 60 bytes gets 60, a buffer
    // of 40 gets the first 40.
    const uint32_t n = size < bytes.size() ? size : uint32_t(bytes.size());
    std::memcpy(buffer, bytes.data(), n);
    return n;
}

bool DeleteMetaFile(HMETAFILE metafile) {
    {
        std::lock_guard<std::mutex> hold(gLock);
        // Lookup and removal are one step under the lock, so of two calls deleting the same handle
        // only one goes on to free it.
        if (metafile == nullptr || Live().erase(metafile) == 0) return false;
    }
    delete metafile;
    return true;
}

size_t lvLiveMetafileCount() {
    std::lock_guard<std::mutex> hold(gLock);
    return Live().size();
}

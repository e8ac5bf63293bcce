/*
 * Keeps byte blocks behind handles and records each live handle in one process-wide set, guarded
 * by a single mutex. A block is complete before its handle enters the set, and the functions that
 * take a handle look it up there before they read its fields. GlobalFree takes the handle out
 * first, so later calls refuse it. IsLive does not lock: its callers must already hold the mutex,
 * which is not recursive.
 */
#include "platform/com/global_memory.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/shr/pool.h"

struct ComGlobalBlock {
    uint8_t* bytes;
    size_t size;
    int locks;
};

namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::unordered_set<ComGlobalBlock*>& Live() {
    // Allocated once and never deleted, so the set is not torn down while the process exits.
    static auto* live = new std::unordered_set<ComGlobalBlock*>();
    return *live;
}

bool IsLive(HGLOBAL memory) {
    return memory != nullptr && Live().count(memory) != 0;
}

}  // namespace

HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes) {
    auto* block = static_cast<ComGlobalBlock*>(shNew(sizeof(ComGlobalBlock)));
    if (block == nullptr) return nullptr;
    block->bytes = nullptr;
    if (bytes > 0) {
        block->bytes = static_cast<uint8_t*>(shNew(bytes));
        if (block->bytes == nullptr) {
            shDelete(block);
            return nullptr;
        }
        if ((flags & GMEM_ZEROINIT) != 0) std::memset(block->bytes, 0, bytes);
    }
    block->size = bytes;
    block->locks = 0;
    std::lock_guard<std::mutex> guard(Lock());
    Live().insert(block);
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, size_t bytes, uint32_t flags) {
    std::lock_guard<std::mutex> guard(Lock());
    if (!IsLive(memory)) return nullptr;
    if (bytes == memory->size) return memory;
    uint8_t* fresh = nullptr;
    if (bytes > 0) {
        fresh = static_cast<uint8_t*>(shNew(bytes));
        if (fresh == nullptr) return nullptr;
        // Growing 10 bytes to 16 copies 10 and, with GMEM_ZEROINIT, clears the last 6; shrinking
        // 16 to 10 copies 10 and clears nothing.
        size_t kept = bytes < memory->size ? bytes : memory->size;
        if (kept > 0) std::memcpy(fresh, memory->bytes, kept);
        if (bytes > kept && (flags & GMEM_ZEROINIT) != 0) std::memset(fresh + kept, 0, bytes - kept);
    }
    // The old bytes go only now, since a failed allocation above must leave the block usable.
    shDelete(memory->bytes);
    memory->bytes = fresh;
    memory->size = bytes;
    return memory;
}

void* GlobalLock(HGLOBAL memory) {
    std::lock_guard<std::mutex> guard(Lock());
    if (!IsLive(memory) || memory->bytes == nullptr) return nullptr;
    ++memory->locks;
    return memory->bytes;
}

bool GlobalUnlock(HGLOBAL memory) {
    std::lock_guard<std::mutex> guard(Lock());
    if (!IsLive(memory)) return false;
    if (memory->locks > 0) --memory->locks;
    return memory->locks > 0;
}

size_t GlobalSize(HGLOBAL memory) {
    std::lock_guard<std::mutex> guard(Lock());
    return IsLive(memory) ? memory->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    {
        std::lock_guard<std::mutex> guard(Lock());
        if (!IsLive(memory)) return memory;
        Live().erase(memory);
    }
    // The handle has left the set, so no later lookup finds it and the memory can go back without
    // the mutex.
    shDelete(memory->bytes);
    shDelete(memory);
    return nullptr;
}

HGLOBAL GlobalFromBytes(const void* bytes, size_t size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory != nullptr && size > 0) std::memcpy(memory->bytes, bytes, size);
    return memory;
}

int GlobalLockCount(HGLOBAL memory) {
    std::lock_guard<std::mutex> guard(Lock());
    return IsLive(memory) ? memory->locks : -1;
}

size_t GlobalLiveCount() {
    std::lock_guard<std::mutex> guard(Lock());
    return Live().size();
}

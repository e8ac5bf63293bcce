// The storages a host holds (see storage_handles.h).
#include "host/storage_handles.h"

#include <mutex>
#include <unordered_set>

namespace {

std::mutex& HeldLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_set<const void*>& Held() {
    // Allocated once and never deleted, so the set still exists while static objects are being
    // destroyed at exit.
    static auto* held = new std::unordered_set<const void*>();
    return *held;
}

}  // namespace

void HostStorageAdd(IStorage* storage) {
    std::lock_guard<std::mutex> guard(HeldLock());
    Held().insert(storage);
}

IStorage* HostStorage(const void* handle) {
    if (handle == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(HeldLock());
    // The handle is compared by address only and never read through, so a stale or foreign pointer
    // just yields null.
    return Held().count(handle) != 0 ? static_cast<IStorage*>(const_cast<void*>(handle)) : nullptr;
}

bool HostStorageRemove(const void* handle) {
    if (handle == nullptr) return false;
    std::lock_guard<std::mutex> guard(HeldLock());
    return Held().erase(handle) != 0;
}

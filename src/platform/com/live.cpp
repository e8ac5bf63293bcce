/*
 * Records live pointers in one mutex-guarded map, keyed by kind and address, with the owner as the
 * value. The address serves only as a key and is not dereferenced here, so a pointer to freed
 * memory can be asked about. ComIsLive accepts an entry with or without an owner, while
 * ComIsLiveFor also wants the owner to match.
 */
#include "platform/com/live.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

std::mutex& LiveLock() {
    static std::mutex lock;
    return lock;
}

// Each live object with its owner (null: none).
std::map<std::pair<int, const void*>, const void*>& LiveSet() {
    static std::map<std::pair<int, const void*>, const void*> live;
    return live;
}

}  // namespace

void ComRegisterLive(ComLiveKind kind, const void* object) {
    if (object == nullptr) return;
    std::lock_guard<std::mutex> guard(LiveLock());
    // Registering a pair again overwrites it: it stays one entry, and an owner it had is dropped.
    LiveSet()[{int(kind), object}] = nullptr;
}

void ComUnregisterLive(ComLiveKind kind, const void* object) {
    std::lock_guard<std::mutex> guard(LiveLock());
    LiveSet().erase({int(kind), object});
}

bool ComIsLive(ComLiveKind kind, const void* object) {
    if (object == nullptr) return false;
    std::lock_guard<std::mutex> guard(LiveLock());
    return LiveSet().count({int(kind), object}) != 0;
}

size_t ComLiveUnownedCount() {
    std::lock_guard<std::mutex> guard(LiveLock());
    size_t count = 0;
    for (const auto& [key, owner] : LiveSet()) count += owner == nullptr ? 1 : 0;
    return count;
}

void ComRegisterOwned(ComLiveKind kind, const void* object, const void* owner) {
    if (object == nullptr || owner == nullptr) return;
    std::lock_guard<std::mutex> guard(LiveLock());
    LiveSet()[{int(kind), object}] = owner;
}

bool ComIsLiveFor(ComLiveKind kind, const void* object, const void* owner) {
    // A null owner would otherwise match the unowned entries, whose stored owner is null.
    if (object == nullptr || owner == nullptr) return false;
    std::lock_guard<std::mutex> guard(LiveLock());
    auto it = LiveSet().find({int(kind), object});
    return it != LiveSet().end() && it->second == owner;
}

void ComForgetOwnedBy(const void* owner) {
    if (owner == nullptr) return;
    std::lock_guard<std::mutex> guard(LiveLock());
    for (auto it = LiveSet().begin(); it != LiveSet().end();) {
        // erase answers the next entry; the erased iterator could no longer be advanced.
        if (it->second == owner) it = LiveSet().erase(it);
        else ++it;
    }
}

#include "platform/com/live.h"

#include <mutex>
#include <set>
#include <utility>

namespace {

std::mutex& LiveLock() {
    static std::mutex lock;
    return lock;
}

std::set<std::pair<int, const void*>>& LiveSet() {
    static std::set<std::pair<int, const void*>> live;
    return live;
}

}  // namespace

void ComRegisterLive(ComLiveKind kind, const void* object) {
    if (object == nullptr) return;
    std::lock_guard<std::mutex> guard(LiveLock());
    LiveSet().emplace(int(kind), object);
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

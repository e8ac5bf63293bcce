#include "core/instance_registry.h"

#include <mutex>
#include <unordered_set>

namespace {

// Compiles may run on several threads, each with its own report.
std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_set<const LXInstance*>& Registry() {
    static std::unordered_set<const LXInstance*> live;
    return live;
}

}  // namespace

void RegisterLiveInstance(const LXInstance* instance) {
    if (instance == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(RegistryLock());
    Registry().insert(instance);
}

void UnregisterLiveInstance(const LXInstance* instance) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    Registry().erase(instance);
}

bool IsLiveInstance(const LXInstance* instance) {
    if (instance == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> guard(RegistryLock());
    return Registry().count(instance) != 0;
}

std::vector<LXInstance*> LiveInstances() {
    std::lock_guard<std::mutex> guard(RegistryLock());
    std::vector<LXInstance*> live;
    for (const LXInstance* instance : Registry()) live.push_back(const_cast<LXInstance*>(instance));
    return live;
}

/*
 * Keeps one process-wide map from instance address to connection, with a single mutex held around
 * every access. Instances enter with no connection, may be given one while they stay in the map,
 * and leave on unregistering. Addresses are only compared here, so lookups work for records that
 * are already gone.
 */
#include "core/instance_registry.h"

#include <mutex>
#include <unordered_map>

namespace {

// Compiles may run on several threads, each with its own report.
std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}

// Each live instance with the connection it was last given.
std::unordered_map<const LXInstance*, const void*>& Registry() {
    static std::unordered_map<const LXInstance*, const void*> live;
    return live;
}

}  // namespace

void RegisterLiveInstance(const LXInstance* instance) {
    if (instance == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(RegistryLock());
    // emplace leaves an existing entry alone, so registering the same instance twice keeps the
    // connection it already has.
    Registry().emplace(instance, nullptr);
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
    for (const auto& entry : Registry()) live.push_back(const_cast<LXInstance*>(entry.first));
    return live;
}

void SetInstanceConnection(const LXInstance* instance, const void* connection) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto it = Registry().find(instance);
    // An instance that is not in the map is ignored; inserting it here would make an ended report
    // count as live again.
    if (it != Registry().end()) it->second = connection;
}

std::vector<LXInstance*> InstancesUsingConnection(const void* connection) {
    std::vector<LXInstance*> users;
    // Null marks "no connection" in the map, so searching for it would return every unconnected
    // instance.
    if (connection == nullptr) return users;
    std::lock_guard<std::mutex> guard(RegistryLock());
    for (const auto& [instance, used] : Registry()) {
        if (used == connection) users.push_back(const_cast<LXInstance*>(instance));
    }
    return users;
}

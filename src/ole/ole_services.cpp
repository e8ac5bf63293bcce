/*
 * Keeps one table of thread entries for the whole process behind a lock. Initialising it sets 50
 * zeroed entries, replacing what was there, and the capacity is read under the same lock.
 */
#include "ole/ole_services.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace {

struct OleThreadEntry {
    uint32_t thread;
    uint32_t value;
};

std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
}

std::vector<OleThreadEntry>& Table() {
    static std::vector<OleThreadEntry> table;
    return table;
}

}  // namespace

int OleThreadTableInit(HINSTANCE) {
    std::lock_guard<std::mutex> guard(TableLock());
    Table().assign(50, OleThreadEntry{0, 0});
    return 1;
}

void OleThreadTableTerm() {}

int OleThreadTableCapacity() {
    std::lock_guard<std::mutex> guard(TableLock());
    return int(Table().size());
}

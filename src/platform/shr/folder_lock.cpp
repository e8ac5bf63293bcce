/*
 * Holds one flock per folder for the whole process: a table keyed by the folder's normalized
 * absolute path counts the live holders, the first of which opens and locks the folder.
 */
#include "platform/shr/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/shr/text16.h"

namespace {

struct FolderLockEntry {
    int fd = -1;
    int count = 0;
};

std::mutex& LockTableMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, FolderLockEntry>& LockTable() {
    static std::map<std::string, FolderLockEntry> table;
    return table;
}

}  // namespace

shFolderLock::shFolderLock(std::u16string_view path) {
    std::error_code error;
    std::filesystem::path file(text16::ToUtf8(path));
    std::filesystem::path folder = std::filesystem::absolute(file, error).parent_path();
    if (error || folder.empty()) return;
    // "/a/./b/x" and "/a/b/y" both give the key "/a/b", so they share one count.
    std::string name = folder.lexically_normal().string();
    std::lock_guard<std::mutex> hold(LockTableMutex());
    // This inserts an entry with count 0 when none exists, so the failure paths below erase it.
    FolderLockEntry& held = LockTable()[name];
    if (held.count == 0) {
        int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            LockTable().erase(name);
            return;
        }
        int rc = 0;
        // A signal may interrupt the wait; only that error is retried.
        do {
            rc = ::flock(fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd);
            LockTable().erase(name);
            return;
        }
        held.fd = fd;
    }
    ++held.count;
    // Set only on success, so a failed holder's destructor releases nothing.
    folder_ = name;
}

shFolderLock::~shFolderLock() {
    if (folder_.empty()) return;
    std::lock_guard<std::mutex> hold(LockTableMutex());
    // With two holders the first release takes the count from 2 to 1 and keeps the lock.
    auto at = LockTable().find(folder_);
    if (at == LockTable().end() || --at->second.count > 0) return;
    ::flock(at->second.fd, LOCK_UN);
    ::close(at->second.fd);
    LockTable().erase(at);
}

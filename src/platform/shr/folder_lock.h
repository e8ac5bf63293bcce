// The lock that keeps writers of files in one folder from each other: a
// writer that reads a file, changes it and puts a new file in its place (an
// object library) holds the folder's lock from the read to the replace, so
// that a second process waits for the first instead of writing over what
// the first added. It is an advisory lock on the folder itself (the file's
// name moves to a new file with every replace; the folder stays), taken
// with flock; every writer of such files takes it. Within one process the
// lock is counted, so nested writers never wait for themselves.
#pragma once

#include <string>
#include <string_view>

class shFolderLock {
public:
    // Waits for the lock of the folder that holds path. Held() is false when
    // the folder cannot be opened (the write then fails as it would have).
    explicit shFolderLock(std::u16string_view path);
    ~shFolderLock();
    shFolderLock(const shFolderLock&) = delete;
    shFolderLock& operator=(const shFolderLock&) = delete;
    bool Held() const { return !folder_.empty(); }

private:
    std::string folder_;
};

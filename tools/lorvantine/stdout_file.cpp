/*
 * Gives a command a real file to write in a fresh temporary folder, then copies that file to
 * standard output. Open has to succeed before CopyOut or WroteBeside, since both work from the
 * paths it sets. The folder lasts as long as the object, whose destructor removes it.
 */
#include "stdout_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace lvcli {

StdoutFile::~StdoutFile() {
    // The folder is this object's own (mkdtemp): whatever is in it goes.
    std::error_code error;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
}

bool StdoutFile::WroteBeside() const {
    std::error_code error;
    // If the folder cannot be read, the iterator starts at its end and the answer is false.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        if (entry.path().string() != path_) return true;
    }
    return false;
}

const std::string& StdoutFile::Open(std::string* why, const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/lorvantine-out-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern must be a writable string; afterwards it
    // holds the folder's real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        *why = "cannot make a folder in " + pattern.substr(0, pattern.rfind('/')) + ": " + std::strerror(errno);
        path_.clear();
        return path_;
    }
    folder_ = pattern;
    // A name with a slash, or "..", would lead out of the private folder, so "out" is used
    // instead.
    const bool plain = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
    path_ = folder_ + "/" + (plain ? name : "out");
    return path_;
}

bool StdoutFile::CopyOut(std::string* why) {
    std::FILE* in = std::fopen(path_.c_str(), "rb");
    if (in == nullptr) {
        *why = std::string("cannot read what was written: ") + std::strerror(errno);
        return false;
    }
    char buffer[1 << 16];
    size_t n = 0;
    bool ok = true;
    errno = 0;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        ok = std::fwrite(buffer, 1, n, stdout) == n;
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must
    // be asked before the file is closed.
    const bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    // Output may still sit in the stream's buffer, so a full disk can show only at this flush.
    if (ok && std::fflush(stdout) != 0) ok = false;
    if (!ok) {
        *why = std::string("cannot write to standard output: ") + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    if (readFailed) {
        *why = "cannot read what was written";
        return false;
    }
    return true;
}

}  // namespace lvcli

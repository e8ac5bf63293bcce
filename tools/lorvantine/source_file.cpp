#include "source_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lorvantine.h"

namespace lvcli {
namespace {

// "LIB(NAME)": the library and the entry, when the text has that shape.
bool SplitLibraryReference(const std::string& text, std::string* library, std::string* name) {
    size_t open = text.rfind('(');
    if (text.size() < 4 || text.back() != ')' || open == std::string::npos || open == 0 ||
        open + 2 >= text.size()) {
        return false;
    }
    *library = text.substr(0, open);
    *name = text.substr(open + 1, text.size() - open - 2);
    return true;
}

bool ReadLibraryEntry(const std::string& library, const std::string& name, std::string* source,
                      std::string* why) {
    unsigned char* bytes = nullptr;
    size_t size = 0;
    char message[1024];
    if (lvLibraryExtract(library.c_str(), name.c_str(), &bytes, &size, message, sizeof message) != 0) {
        *why = message;
        return false;
    }
    source->assign(reinterpret_cast<const char*>(bytes), size);
    lvFreeImage(bytes);
    // The entry's OLE objects keep their data in its companion entry, which
    // follows the compiled object; an entry without one has no such data.
    std::string companion = name.substr(0, name.find('.')) + ".bin";
    if (source->compare(0, 3, "QLX") == 0 && companion != name &&
        lvLibraryExtract(library.c_str(), companion.c_str(), &bytes, &size, message, sizeof message) == 0) {
        source->append(reinterpret_cast<const char*>(bytes), size);
        lvFreeImage(bytes);
    }
    return true;
}

// Whether the open file begins as a stored report: a compound file, the
// portable storage form (its header's length, 130 or 65, and its first
// character) or a compiled report ("QLX").
bool IsStoredReport(int fd) {
    unsigned char head[8] = {};
    ssize_t n = ::pread(fd, head, sizeof head, 0);
    if (n < 3) return false;
    static const unsigned char kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (n == 8 && std::memcmp(head, kCompound, 8) == 0) return true;
    if (std::memcmp(head, "QLX", 3) == 0) return true;
    return n >= 6 && (head[0] == 130 || head[0] == 65) && head[1] == 0 && head[2] == 0 && head[3] == 0;
}

}  // namespace

std::string ReportName(const char* path) {
    std::string text = path != nullptr ? path : "";
    std::string library;
    std::string name;
    struct stat st {};
    if (::stat(text.c_str(), &st) != 0 && SplitLibraryReference(text, &library, &name)) text = name;
    return std::filesystem::path(text).stem().string();
}

bool ReadSourceFile(const char* path, std::string* source, std::string* why) {
    source->clear();
    // Non-blocking open: opening a FIFO without a writer must not wait.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        int error = errno;
        std::string library;
        std::string name;
        if (error == ENOENT && SplitLibraryReference(path, &library, &name)) {
            return ReadLibraryEntry(library, name, source, why);
        }
        *why = std::strerror(error);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *why = "is a directory";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = "is not a regular file (devices, pipes and sockets are not read)";
        return false;
    }
    // A stored report may be as large as save writes them; source text is
    // held to the smaller cap.
    const bool stored = IsStoredReport(fd);
    const size_t cap = stored ? size_t(LV_MAX_STORED_REPORT_BYTES) : kMaxSourceBytes;
    const char* tooLarge = stored ? "is larger than 2 GiB, the most a stored report holds" : "is larger than 16 MiB";
    if (st.st_size < 0 || uint64_t(st.st_size) > cap) {
        *why = tooLarge;
        return false;
    }
    // The file may grow while it is read: never read past the cap.
    size_t have = 0;
    try {
        source->resize(size_t(st.st_size) + 1);
        for (;;) {
            if (have == source->size()) {
                if (source->size() > cap) {
                    *why = tooLarge;
                    source->clear();
                    return false;
                }
                source->resize(source->size() + 4096 > cap + 1 ? cap + 1 : source->size() + 4096);
            }
            ssize_t n = ::read(fd, source->data() + have, source->size() - have);
            if (n < 0) {
                if (errno == EINTR) continue;
                *why = std::strerror(errno);
                source->clear();
                return false;
            }
            if (n == 0) break;
            have += size_t(n);
        }
    } catch (const std::bad_alloc&) {
        *why = "does not fit in memory (" + std::to_string(st.st_size) + " bytes)";
        std::string().swap(*source);
        return false;
    }
    source->resize(have);
    // Child reports that the report names are looked for beside it.
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(path, error).parent_path();
    std::string text = folder.string();
    const char* folders[] = {text.c_str()};
    lvSetReportFolders(folders, error ? 0 : 1);
    return true;
}

}  // namespace lvcli

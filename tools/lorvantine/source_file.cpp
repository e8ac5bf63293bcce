#include "source_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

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
    if (st.st_size < 0 || size_t(st.st_size) > kMaxSourceBytes) {
        *why = "is larger than 16 MiB";
        return false;
    }
    // The file may grow while it is read: never read past the cap.
    source->resize(size_t(st.st_size) + 1);
    size_t have = 0;
    for (;;) {
        if (have == source->size()) {
            if (source->size() > kMaxSourceBytes) {
                *why = "is larger than 16 MiB";
                source->clear();
                return false;
            }
            source->resize(source->size() + 4096 > kMaxSourceBytes + 1 ? kMaxSourceBytes + 1 : source->size() + 4096);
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

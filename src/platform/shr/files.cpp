// Files over POSIX descriptors, text writers, temporary files, environment
// variables and memory streams.
#include "platform/shr/files.h"
#include "platform/shr/file_pieces.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <random>
#include <vector>

#include "platform/shr/text16.h"

// An open file with its write buffer. When replaces is empty the bytes go straight to the named
// file; otherwise they go to a new file that shFileClose puts in place of replaces. shFileClose
// also frees the object, so the pointer is dead after it, whatever it returned.
struct shFile {
    int fd = -1;
    std::u16string path;
    // The name on disk of what fd writes to, not always that of path: while a replacement is
    // written it is the temporary name, or empty as long as that file has no name.
    std::string nativePath;
    std::vector<char> pending;  // buffered writes
    uint64_t written = 0;       // bytes accepted by shFileWrite so far
    // Never reset: after a failure writes are refused and the close does not replace the target.
    bool failed = false;
    int error = 0;  // the system's error number of the first failure
    bool deleteOnClose = false;
    std::string replaces;  // the file that the written one replaces on close (native), or empty
};

// Owns its shFile, which shTextFileClose closes. Once a write falls short ok stays false and later
// texts are refused, so no text follows a gap.
struct shTextFile {
    shFile* file;
    int encoding;
    bool ok;
};

// The position may lie past the end of the bytes: reading there gives nothing, and writing there
// first fills the gap with zeros.
struct shMemStream {
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

namespace {

// The most that pending holds. A block at least this large that does not fit beside the pending
// bytes skips the buffer.
constexpr size_t kWriteBuffer = 64 * 1024;

bool NativePath(std::u16string_view path, std::string* out) {
    // System calls stop at a zero character, so a path with one inside would name a different file
    // from the one given.
    if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return false;
    *out = text16::ToUtf8(path);
    return !out->empty();
}

// One write may take only part of the data, so the rest is offered again. On false errno holds the
// reason, and part of the data may already be out.
bool WriteAll(int fd, const char* data, size_t n) {
    while (n) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        // A write of zero bytes sets no errno; without this the caller would report a stale
        // reason.
        if (w == 0) errno = EIO;
        if (w <= 0) return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

// One per thread, and success does not clear it: call shFileClearLastError before the work whose
// failure is to be asked about.
thread_local int gLastError = 0;

// Remembers the first failure of a file and the system's reason for it.
void Fail(shFile* f, int error) {
    // If a flush fails with ENOSPC and the close then with EIO, ENOSPC stays the reported reason,
    // here and in gLastError.
    if (!f->failed) f->error = error != 0 ? error : EIO;
    f->failed = true;
    gLastError = f->error;
}

// A failure to make or place a file: its reason (never 0).
void NoteFailure(int error) { gLastError = error != 0 ? error : EIO; }

bool Flush(shFile* f) {
    if (f->pending.empty()) return !f->failed;
    if (!WriteAll(f->fd, f->pending.data(), f->pending.size())) Fail(f, errno);
    // Dropped after a failure too: part of it may be on disk, and writing it again would repeat
    // those bytes.
    f->pending.clear();
    return !f->failed;
}

shFile* OpenWith(std::u16string_view path, int flags, mode_t mode) {
    std::string native;
    if (!NativePath(path, &native)) {
        // Callers read errno after a null result, and a refused path has made no system call to
        // set it.
        errno = EINVAL;
        return nullptr;
    }
    // Close-on-exec keeps the descriptor out of programs this process starts.
    int fd = ::open(native.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0) return nullptr;
    auto* f = new (std::nothrow) shFile;
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    f->fd = fd;
    f->path = path;
    f->nativePath = std::move(native);
    return f;
}

std::string Encode(std::u16string_view text, int encoding) {
    switch (encoding) {
    case shEncAnsi:
        return text16::ToAnsi(text);
    case shEncUtf8:
        return text16::ToUtf8(text);
    default: {
        // A surrogate without its other half (a byte mark of a database
        // value, say) is no character: U+FFFD, as the UTF-8 path writes.
        bool big = encoding == shEncUtf16BE;
        // Each unit gives exactly two bytes, and the replacement is one unit as well, so the size
        // is known beforehand.
        std::string out(text.size() * 2, '\0');
        for (size_t i = 0; i < text.size(); ++i) {
            char16_t c = text[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                // A pair: both halves as they are.
            } else if (c >= 0xDC00 && c <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF) {
                // The second half of a pair.
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                c = 0xFFFD;
            }
            char lo = char(c & 0xFF), hi = char(c >> 8);
            // U+20AC has the halves 20 and AC: little endian writes AC 20, big endian 20 AC.
            out[2 * i] = big ? hi : lo;
            out[2 * i + 1] = big ? lo : hi;
        }
        return out;
    }
    }
}

// With no slash allowed, the name made from the prefix cannot leave the temporary directory. An
// empty prefix passes.
bool ValidPrefix(std::u16string_view prefix) {
    if (prefix.size() > 32) return false;
    for (char16_t c : prefix) {
        bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                  c == u'-' || c == u'.';
        if (!ok) return false;
    }
    return true;
}

std::string TempDirNative() {
    const char* t = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored, since its meaning would change with the working directory.
    std::string dir = (t && *t == '/') ? std::string(t) : std::string();
    struct stat st{};
    if (dir.empty() || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) dir = "/tmp";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// A mkstemp/mkdtemp template in the temporary directory; empty for a bad prefix.
std::vector<char> TempTemplate(std::u16string_view prefix) {
    if (!ValidPrefix(prefix)) return {};
    std::string dir = TempDirNative();
    // For the root folder the directory part is dropped, giving "/abXXXXXX" rather than
    // "//abXXXXXX".
    std::string t = (dir == "/" ? std::string() : dir) + "/" + text16::ToUtf8(prefix) + "XXXXXX";
    // The ending zero is included, as mkstemp and mkdtemp need a C string they can overwrite in
    // place.
    return std::vector<char>(t.c_str(), t.c_str() + t.size() + 1);
}

}  // namespace

shFilePieceReader::~shFilePieceReader() {
    if (fd_ >= 0) ::close(fd_);
}

// A reader can be opened again: the former descriptor is closed and the count restarts, whether or
// not the new open succeeds.
int shFilePieceReader::Open(const std::string& nativePath, size_t limit) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    total_ = 0;
    limit_ = limit;
    result_ = shReadCannotOpen;
    if (nativePath.empty() || nativePath.find('\0') != std::string::npos) return result_;
    // Without O_NONBLOCK, opening a pipe that has no writer would wait for one before its type
    // could be checked. O_NOCTTY keeps a terminal from becoming the controlling one.
    int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return result_ = errno == ENXIO ? shReadNotRegular : shReadCannotOpen;  // ENXIO: a socket
    struct stat st {};
    // Type and size are asked of the open descriptor, not the path, so they describe the very file
    // that will be read, even if the name is changed meanwhile.
    if (::fstat(fd, &st) != 0) result_ = shReadFailed;
    else if (!S_ISREG(st.st_mode)) result_ = shReadNotRegular;
    else if (st.st_size < 0 || uint64_t(st.st_size) > limit) result_ = shReadTooLarge;
    else result_ = shReadOk;
    if (result_ != shReadOk) ::close(fd);
    else fd_ = fd;
    return result_;
}

int shFilePieceReader::Open(std::u16string_view path, size_t limit) {
    std::string native;
    if (!NativePath(path, &native)) {
        // The former file is closed here as well, so a refused path does not leave the reader on
        // the old one.
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return result_ = shReadCannotOpen;
    }
    return Open(native, limit);
}

long shFilePieceReader::Read(char* buffer, size_t size) {
    // An error is final: further calls give -1 until the next Open.
    if (fd_ < 0 || result_ != shReadOk) return -1;
    for (;;) {
        // The size must not be 0, or the answer 0 would look like the end of the file.
        ssize_t n = ::read(fd_, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result_ = shReadFailed;
            return -1;
        }
        // total_ never exceeds limit_, so the subtraction cannot wrap. With a limit of 10 and 8
        // bytes read, 3 more exceed the 2 left and are refused, although they are already in the
        // buffer.
        if (size_t(n) > limit_ - total_) {
            result_ = shReadTooLarge;
            return -1;
        }
        total_ += size_t(n);
        return long(n);
    }
}

int shFileReadPieces(const std::string& nativePath, size_t limit,
                     const std::function<bool(std::string_view)>& onPiece) {
    shFilePieceReader file;
    if (file.Open(nativePath, limit) != shReadOk) return file.Result();
    // The buffer is used again for the next piece, so onPiece must copy what it wants to keep.
    std::vector<char> buffer(size_t(1) << 20);
    for (;;) {
        long n = file.Read(buffer.data(), buffer.size());
        if (n < 0) return file.Result();
        if (n == 0) return shReadOk;
        if (!onPiece(std::string_view(buffer.data(), size_t(n)))) return shReadOk;
    }
}

int shFileReadPieces(std::u16string_view path, size_t limit, const std::function<bool(std::string_view)>& onPiece) {
    std::string native;
    if (!NativePath(path, &native)) return shReadCannotOpen;
    return shFileReadPieces(native, limit, onPiece);
}

int shFileReadWhole(const std::string& nativePath, size_t limit, std::string* bytes) {
    bytes->clear();
    const int result = shFileReadPieces(nativePath, limit, [bytes](std::string_view piece) {
        bytes->append(piece);
        return true;
    });
    // Pieces may have been appended before the read failed; the caller gets the whole file or
    // nothing.
    if (result != shReadOk) bytes->clear();
    return result;
}

int shFileReadWhole(std::u16string_view path, size_t limit, std::string* bytes) {
    std::string native;
    if (!NativePath(path, &native)) {
        bytes->clear();
        return shReadCannotOpen;
    }
    return shFileReadWhole(native, limit, bytes);
}

// Does not check what kind of file it opens. A failure leaves only errno set, not the error of
// shFileLastError.
shFile* shFileOpenRead(std::u16string_view path) { return OpenWith(path, O_RDONLY, 0); }

namespace {

// The regular file a path names, its symbolic links followed (it may not
// exist yet; its folder must): false when the path names something else.
bool ReplacedFile(const std::string& path, std::string* target, mode_t* mode, bool* exists) {
    struct stat st{};
    *target = path;
    *exists = ::stat(path.c_str(), &st) == 0;
    *mode = 0666;
    // Nothing found even by lstat means a free name, which counts as a new regular file.
    if (!*exists) {
        // A dangling link would be replaced by a file: write through it.
        return ::lstat(path.c_str(), &st) != 0;
    }
    if (!S_ISREG(st.st_mode)) return false;
    *mode = st.st_mode & 07777;
    // The rename must hit the file behind a link: if "current" points to "v1", then "v1" is
    // replaced and the link stays.
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real) == nullptr) return false;
    *target = real;
    return true;
}

// The folder part of a path ("" for a bare name).
std::string FolderOf(const std::string& target) {
    // The slash is kept, so a name can be appended directly: "/a/b.txt" gives "/a/".
    size_t slash = target.rfind('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

// A new name beside target: "." + its name + "." and six random letters.
std::string NameBeside(const std::string& target) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string suffix;
    // The array's size counts the ending zero; less one, it leaves the 62 letters and digits.
    for (int i = 0; i < 6; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
    size_t slash = target.rfind('/');
    // Staying in the target's folder keeps both names on one file system, where rename can work.
    return FolderOf(target) + "." + (slash == std::string::npos ? target : target.substr(slash + 1)) + "." + suffix;
}

// A new file named beside target, created exclusively with the mode (less
// the umask); -1 on failure.
int CreateNamedBeside(const std::string& target, mode_t mode, std::string* name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = NameBeside(target);
        // O_EXCL makes the call fail rather than open a file that is already there. Only a taken
        // name is worth another try; other errors would come back.
        int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A new file for target, created with the mode (less the umask); -1 on
// failure. Where the file system allows it the file has no name while it is
// written (*name is then empty), so that a process killed before the file
// is complete leaves nothing behind; elsewhere it is named beside target.
int CreateBeside(const std::string& target, mode_t mode, std::string* name) {
    name->clear();
    const std::string folder = FolderOf(target);
    // O_TMPFILE is given the folder, not a file name. O_EXCL is left out because it would forbid
    // linking the file to a name later.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // EISDIR: a kernel without unnamed files; EOPNOTSUPP: a file system without.
    if (fd >= 0 || (errno != EISDIR && errno != EOPNOTSUPP && errno != EINVAL)) return fd;
    return CreateNamedBeside(target, mode, name);
}

// Gives the unnamed file open as fd a name beside target, once it is
// complete; false (errno set) when it cannot be linked.
bool NameUnnamed(int fd, const std::string& target, std::string* name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = NameBeside(target);
        // linkat never overwrites, so the file cannot be linked onto an existing target; it gets a
        // name of its own first and the caller renames that. AT_SYMLINK_FOLLOW links the open file
        // instead of the /proc entry.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name->c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        // Without /proc the descriptor itself is linked (a right root has).
        if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name->c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno != EEXIST) break;
    }
    // An empty name tells the caller there is nothing to rename or unlink.
    name->clear();
    return false;
}

// The unnamed files of shFileReplaceBegin, open until shFileReplaceEnd,
// by the name handed out for them (their /proc/self/fd path).
std::mutex gUnnamedLock;
// Guarded by gUnnamedLock. An entry owns its descriptor, and an unnamed file is gone once that is
// closed, so a begin without its end keeps both the descriptor and the disk space.
std::map<std::string, int> gUnnamed;

// A new file beside target that shFileClose renames over it (with the mode
// of the file it replaces when exists); null on failure.
shFile* OpenReplacing(std::u16string_view path, std::string target, mode_t mode, bool exists) {
    std::string temp;
    int fd = CreateBeside(target, mode, &temp);
    if (fd < 0) {
        NoteFailure(errno);
        return nullptr;
    }
    // The replaced file's permissions exactly, not less the umask.
    if (exists) (void)::fchmod(fd, mode);
    auto* f = new (std::nothrow) shFile;
    if (!f) {
        ::close(fd);
        ::unlink(temp.c_str());
        return nullptr;
    }
    f->fd = fd;
    f->path = path;
    // Empty for an unnamed file, which is how shFileClose knows it must still make a name.
    f->nativePath = std::move(temp);
    f->replaces = std::move(target);
    return f;
}

}  // namespace

// The old contents stay readable under the path until shFileClose succeeds; a failed write leaves
// them as they were.
shFile* shFileOpenWrite(std::u16string_view path) {
    std::string native;
    if (!NativePath(path, &native)) return nullptr;
    std::string target;
    mode_t mode = 0666;
    bool exists = false;
    if (!ReplacedFile(native, &target, &mode, &exists)) {
        // A device, a pipe or a dangling link is written in place. replaces stays empty, so the
        // close renames nothing.
        shFile* direct = OpenWith(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (direct == nullptr) NoteFailure(errno);
        return direct;
    }
    return OpenReplacing(path, std::move(target), mode, exists);
}

shFile* shFileOpenWriteNoFollow(std::u16string_view path) {
    std::string native;
    if (!NativePath(path, &native)) return nullptr;
    struct stat st{};
    // lstat looks at the link itself, and the target is the path as given: a link there is
    // replaced by the new file and what it points to stays untouched. Only a regular file hands on
    // its permissions.
    const bool regular = ::lstat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    return OpenReplacing(path, native, regular ? (st.st_mode & 07777) : 0666, regular);
}

size_t shFileRead(shFile* file, void* buffer, size_t bytes) {
    if (!file || !buffer || file->fd < 0) return 0;
    // Reads and writes share one file offset, so buffered bytes must go out before it is used for
    // reading.
    if (!file->pending.empty()) Flush(file);
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < bytes) {
        ssize_t n = ::read(file->fd, out + done, bytes - done);
        if (n < 0 && errno == EINTR) continue;
        // A short count means the end or an error; the caller cannot tell which from the count.
        if (n <= 0) break;
        done += size_t(n);
    }
    return done;
}

// Takes all the bytes or reports 0, never a part. Accepted bytes may still be in the buffer, so
// only a successful shFileClose shows that they were written.
size_t shFileWrite(shFile* file, const void* data, size_t bytes) {
    if (!file || file->fd < 0 || file->failed) return 0;
    if (bytes == 0) return 0;
    if (!data) return 0;
    const char* p = static_cast<const char*>(data);
    // With 60000 bytes pending, 10000 more would pass 65536: the buffer is flushed and they start
    // a new one. A block of 70000 would be written directly after the flush.
    if (file->pending.size() + bytes > kWriteBuffer) {
        if (!Flush(file)) return 0;
        if (bytes >= kWriteBuffer) {
            if (!WriteAll(file->fd, p, bytes)) {
                Fail(file, errno);
                return 0;
            }
            file->written += bytes;
            return bytes;
        }
    }
    file->pending.insert(file->pending.end(), p, p + bytes);
    file->written += bytes;
    return bytes;
}

int shFileError(const shFile* file) { return file != nullptr && file->failed ? file->error : 0; }

int shFileLastError() { return gLastError; }

void shFileClearLastError() { gLastError = 0; }

void shFileNoteError(int error) {
    // Only trouble with the storage itself is noted: full, over quota, file too large,
    // input/output error, read-only. Other errors leave the earlier value.
    if (error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO || error == EROFS) gLastError = error;
}

int64_t shFileSize(shFile* file) {
    if (!file || file->fd < 0) return -1;
    // Buffered bytes must reach the file to be counted by fstat.
    Flush(file);
    struct stat st{};
    if (::fstat(file->fd, &st) != 0) return -1;
    return int64_t(st.st_size);
}

bool shFileSeek(shFile* file, int64_t offset) {
    if (!file || file->fd < 0 || offset < 0) return false;
    // The pending bytes belong at the old offset and would land at the new one if flushed later.
    // The count in written does not follow the seek.
    if (!Flush(file)) return false;
    return ::lseek(file->fd, off_t(offset), SEEK_SET) == off_t(offset);
}

std::u16string shFilePath(const shFile* file) { return file ? file->path : std::u16string(); }

namespace {

// Writes the text (and the mark when due); true when every byte went out.
bool WriteText(shFile* file, std::u16string_view text, int encoding, bool mark, size_t* written) {
    *written = 0;
    if (!file) return false;
    // Settled before the mark is chosen, so that mark and text always use the same byte order.
    if (encoding != shEncAnsi && encoding != shEncUtf8 && encoding != shEncUtf16BE) encoding = shEncUtf16LE;
    // Once bytes were accepted no mark is written, so repeated calls on one file give a single
    // mark at most.
    if (mark && file->written == 0 && (encoding == shEncUtf16LE || encoding == shEncUtf16BE)) {
        const char le[2] = {'\xFF', '\xFE'}, be[2] = {'\xFE', '\xFF'};
        if (shFileWrite(file, encoding == shEncUtf16LE ? le : be, 2) != 2) return false;
    }
    std::string bytes = Encode(text, encoding);
    *written = shFileWrite(file, bytes.data(), bytes.size());
    return *written == bytes.size() && !file->failed;
}

}  // namespace

// Counts the encoded text without the mark: "ab" in UTF-16 with a mark puts out 6 bytes and
// returns 4.
size_t shFileWriteText(shFile* file, std::u16string_view text, int encoding, bool mark) {
    size_t written = 0;
    WriteText(file, text, encoding, mark, &written);
    return written;
}

size_t shFileWriteEncoded(shFile* file, std::u16string_view text, int encoding) {
    size_t written = 0;
    // The count is in UTF-16 bytes whatever the encoding: "abc" written as UTF-8 returns 6. An
    // empty text gives 0 even on success.
    return WriteText(file, text, encoding, true, &written) ? text.size() * 2 : 0;
}

// For a writer that opens its file by name. It writes to the name returned here, then
// shFileReplaceEnd must get that same name and path to put the result in place or drop it. An
// empty name means failure.
std::string shFileReplaceBegin(std::u16string_view path) {
    std::string native;
    if (!NativePath(path, &native)) return {};
    std::string target;
    mode_t mode = 0666;
    bool exists = false;
    // A device or a pipe is written directly, by its own name.
    if (!ReplacedFile(native, &target, &mode, &exists)) return native;
    std::string temp;
    int fd = CreateBeside(target, mode, &temp);
    if (fd < 0) {
        NoteFailure(errno);
        return {};
    }
    if (exists) (void)::fchmod(fd, mode);
    if (temp.empty()) {
        // An unnamed file stays open; the writer opens it by its /proc path
        // (without /proc it is made named instead).
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::access(self.c_str(), W_OK) == 0) {
            std::lock_guard<std::mutex> hold(gUnnamedLock);
            // The descriptor passes to the map and must stay open, since the returned path is
            // valid only as long as it is.
            gUnnamed[self] = fd;
            return self;
        }
        ::close(fd);
        fd = CreateNamedBeside(target, mode, &temp);
        if (fd < 0) {
            NoteFailure(errno);
            return {};
        }
        if (exists) (void)::fchmod(fd, mode);
    }
    ::close(fd);
    return temp;
}

bool shFileReplaceEnd(const std::string& temporary, std::u16string_view path, bool keep) {
    int unnamed = -1;
    {
        // Taken out of the map at once, so a second call with the same name cannot reach a
        // descriptor already closed and perhaps in use for another file.
        std::lock_guard<std::mutex> hold(gUnnamedLock);
        auto it = gUnnamed.find(temporary);
        if (it != gUnnamed.end()) {
            unnamed = it->second;
            gUnnamed.erase(it);
        }
    }
    // Whatever happens below, the unnamed file's descriptor closes with it.
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } closer{unnamed};
    std::string native;
    if (temporary.empty() || !NativePath(path, &native)) return false;
    // The bytes are already in the device or pipe, so there is nothing to rename, and keep = false
    // cannot take them back.
    if (temporary == native) return keep;  // written directly
    std::string target;
    mode_t mode = 0666;
    bool exists = false;
    bool ok = keep && ReplacedFile(native, &target, &mode, &exists);
    // Empty until NameUnnamed has made a name, so a failure before that unlinks nothing.
    std::string named = unnamed >= 0 ? std::string() : temporary;
    if (ok) {
        int fd = unnamed >= 0 ? unnamed : ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        // The contents are forced to disk before the rename; otherwise a crash could leave the
        // target's name on an incomplete file.
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (!ok) NoteFailure(errno);
        if (ok && unnamed >= 0) {
            ok = NameUnnamed(unnamed, target, &named);
            if (!ok) NoteFailure(errno);
        }
        if (fd >= 0 && fd != unnamed) ::close(fd);
    }
    // rename swaps the file in one step: a reader opening the target finds the old file or the new
    // one, never a mixture.
    if (ok && ::rename(named.c_str(), target.c_str()) != 0) {
        NoteFailure(errno);
        ok = false;
    }
    // Also reached with keep = false, which is how an unwanted result is removed.
    if (!ok && !named.empty()) ::unlink(named.c_str());
    return ok;
}

bool shFileClose(shFile* file, int* error) {
    if (error != nullptr) *error = 0;
    if (!file) return false;
    bool ok = Flush(file);
    // Only a replacement is synced, as it is about to take the place of good data. Flush, sync,
    // naming, close and rename must keep this order, each done only while nothing has failed,
    // except that the descriptor is closed in any case.
    if (!file->replaces.empty() && ok && ::fsync(file->fd) != 0) Fail(file, errno);
    // A complete unnamed file gets its name beside the target first.
    if (!file->replaces.empty() && !file->failed && file->nativePath.empty() &&
        !NameUnnamed(file->fd, file->replaces, &file->nativePath))
        Fail(file, errno);
    // close can report a write error that was held back until now, so it comes before the decision
    // to rename.
    if (::close(file->fd) != 0) Fail(file, errno);
    ok = !file->failed;
    if (file->deleteOnClose) ::unlink(file->nativePath.c_str());
    if (!file->replaces.empty()) {
        if (ok && ::rename(file->nativePath.c_str(), file->replaces.c_str()) != 0) {
            Fail(file, errno);
            ok = false;
        }
        if (!ok && !file->nativePath.empty()) ::unlink(file->nativePath.c_str());
    }
    // Copied out here because the object is freed on the next line.
    if (error != nullptr && !ok) *error = file->error;
    delete file;
    return ok;
}

void shFileDiscard(shFile* file) {
    if (!file) return;
    if (!file->replaces.empty()) {
        file->pending.clear();
        // Set directly rather than through Fail, as giving up is no error to remember. A file
        // written in place skips this block and is closed normally, its bytes kept.
        file->failed = true;  // the close then removes the new file
    }
    shFileClose(file);
}

bool shFileDelete(std::u16string_view path) {
    std::string native;
    if (!NativePath(path, &native)) return false;
    // unlink removes a symbolic link itself, not the file it points to, and does not remove
    // folders.
    return ::unlink(native.c_str()) == 0;
}

shTextFile* shTextFileCreate(std::u16string_view path, int encoding) {
    shFile* f = shFileOpenWrite(path);
    if (!f) return nullptr;
    auto* tf = new (std::nothrow) shTextFile{f, encoding, true};
    if (!tf) {
        shFileClose(f);
        return nullptr;
    }
    if (encoding != shEncAnsi && encoding != shEncUtf8) {
        // Any encoding other than the four known ones becomes little endian, as in Encode.
        tf->encoding = encoding == shEncUtf16BE ? shEncUtf16BE : shEncUtf16LE;
        const char le[2] = {'\xFF', '\xFE'}, be[2] = {'\xFE', '\xFF'};
        // A failed mark still returns the object; the failure shows in the writes and in
        // shTextFileClose.
        tf->ok = shFileWrite(f, tf->encoding == shEncUtf16BE ? be : le, 2) == 2;
    }
    return tf;
}

bool shTextFileWrite(shTextFile* file, std::u16string_view text) {
    if (!file || !file->ok) return false;
    // Each text is encoded by itself, so a surrogate pair split over two calls comes out as two
    // U+FFFD.
    std::string bytes = Encode(text, file->encoding);
    if (shFileWrite(file->file, bytes.data(), bytes.size()) != bytes.size()) file->ok = false;
    return file->ok;
}

bool shTextFileClose(shTextFile* file) {
    if (!file) return false;
    // The close stands first because && would skip it when ok is already false, leaving the file
    // open.
    bool ok = shFileClose(file->file) && file->ok;
    delete file;
    return ok;
}

std::u16string shTempDirectory() { return text16::FromUtf8(TempDirNative()); }

shFile* shTempFileCreate(std::u16string_view prefix, bool deleteOnClose) {
    std::vector<char> name = TempTemplate(prefix);
    if (name.empty()) return nullptr;
    // Replaces the six X in the buffer with the name chosen and creates the file in the same step,
    // so no other process can take the name in between.
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    auto* f = new (std::nothrow) shFile;
    if (!f) {
        ::close(fd);
        ::unlink(name.data());
        return nullptr;
    }
    f->fd = fd;
    // replaces stays empty: the file is written under its own name and the close either keeps it
    // or removes it.
    f->nativePath = name.data();
    f->path = text16::FromUtf8(f->nativePath);
    f->deleteOnClose = deleteOnClose;
    return f;
}

// The empty file is left in place to hold the name; removing it falls to the caller.
std::u16string shTempFileName(std::u16string_view prefix) {
    std::vector<char> name = TempTemplate(prefix);
    if (name.empty()) return {};
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return {};
    ::close(fd);
    return text16::FromUtf8(name.data());
}

std::u16string shTempDirCreate(std::u16string_view prefix) {
    std::vector<char> name = TempTemplate(prefix);
    if (name.empty() || !::mkdtemp(name.data())) return {};
    return text16::FromUtf8(name.data());
}

bool shTempDirRemove(std::u16string_view path) {
    std::string native;
    if (!NativePath(path, &native)) return false;
    // O_NOFOLLOW refuses a link in place of the folder, whose target would otherwise be emptied.
    int dfd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dfd < 0) return false;
    // On success the stream takes over the descriptor and closedir closes it; only after a failure
    // is it closed here.
    DIR* dir = ::fdopendir(dfd);
    if (!dir) {
        ::close(dfd);
        return false;
    }
    bool ok = true;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (::unlinkat(dfd, e->d_name, 0) != 0) ok = false;  // sub-directories are not ours
    }
    ::closedir(dir);
    // rmdir succeeds only on an empty folder, so anything left behind makes the result false.
    return ::rmdir(native.c_str()) == 0 && ok;
}

std::u16string shGetEnv(std::u16string_view name, bool* found) {
    // Tells a variable that is not set from one set to an empty text, as both return an empty
    // string.
    if (found) *found = false;
    if (name.empty() || name.find(u'\0') != std::u16string_view::npos || name.find(u'=') != std::u16string_view::npos)
        return {};
    const char* v = std::getenv(text16::ToUtf8(name).c_str());
    if (!v) return {};
    if (found) *found = true;
    return text16::FromUtf8(v);
}

shMemStream* shStreamCreate() { return new (std::nothrow) shMemStream; }

void shStreamDestroy(shMemStream* stream) { delete stream; }

size_t shStreamRead(shMemStream* stream, void* buffer, size_t bytes) {
    // This test also keeps the subtraction below from wrapping when the position lies past the
    // end. With 10 bytes, position 8 and 5 asked for, 2 are copied.
    if (!stream || !buffer || stream->position >= stream->bytes.size()) return 0;
    size_t n = stream->bytes.size() - stream->position;
    if (n > bytes) n = bytes;
    std::memcpy(buffer, stream->bytes.data() + stream->position, n);
    stream->position += n;
    return n;
}

size_t shStreamWrite(shMemStream* stream, const void* data, size_t bytes) {
    if (!stream || !data || bytes == 0) return 0;
    // Keeps position + bytes from wrapping to a small end, which would skip the resize and copy
    // outside the buffer.
    if (bytes > SIZE_MAX - stream->position) return 0;
    size_t end = stream->position + bytes;
    try {
        // Growing fills with zeros: 4 bytes, position 6 and 2 written give 8 bytes, of which
        // numbers 4 and 5 are zero. If memory runs out the stream is unchanged.
        if (end > stream->bytes.size()) stream->bytes.resize(end);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::memcpy(stream->bytes.data() + stream->position, data, bytes);
    stream->position = end;
    return bytes;
}

bool shStreamSeek(shMemStream* stream, size_t position) {
    if (!stream) return false;
    // Not checked against the size; a position past the end takes effect only at the next write.
    stream->position = position;
    return true;
}

size_t shStreamPosition(const shMemStream* stream) { return stream ? stream->position : 0; }

size_t shStreamSize(const shMemStream* stream) { return stream ? stream->bytes.size() : 0; }

// The pointer holds until a write makes the stream grow or the stream is destroyed.
const uint8_t* shStreamData(const shMemStream* stream) {
    return stream && !stream->bytes.empty() ? stream->bytes.data() : nullptr;
}

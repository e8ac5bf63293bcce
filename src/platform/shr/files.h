// Files, text output files, temporary files, environment variables and
// memory streams. Paths are wide texts, passed to the system as UTF-8; a path
// holding a NUL character is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct shFile;

// The largest stored report the engine writes and reads, in bytes: a
// saved-report file (a compound file or the portable storage form) or a
// compiled report. Every length those forms keep is 32 bits; a save that
// would make a larger file writes nothing, and a larger file is refused
// before it is read.
constexpr uint64_t shMaxStoredReportBytes = 0x7FFFFFFFu;

// Text encodings of the text writers (the engine's output encoding codes).
enum shTextEncoding : int {
    shEncAnsi = 2,     // the ANSI code page (text16::ToAnsi)
    shEncUtf8 = 4,     // UTF-8, no byte-order mark
    shEncUtf16LE = 8,  // UTF-16 little endian, mark FF FE
    shEncUtf16BE = 9,  // UTF-16 big endian, mark FE FF
};

// Opens an existing file for reading; null on failure.
shFile* shFileOpenRead(std::u16string_view path);
// Opens a file for writing that replaces the path's file as a whole: the
// bytes go to a new file beside it (same folder, permissions those of the
// file it replaces, else 0666 less the umask), which shFileClose renames
// over the path once every byte is written and on disk. Until then, and
// whenever a write or the close fails (a full disk), the path keeps what it
// held. A symbolic link is followed: the file it names is replaced. A path
// that names no regular file (a device, a pipe) is written directly. Null
// on failure (no such folder, no right to create a file there).
shFile* shFileOpenWrite(std::u16string_view path);
// shFileOpenWrite for a file a command places in a folder it writes (a page
// of a render, a file beside a page): the new file takes the place of the
// name itself, whatever stands there. A symbolic link, a device or a pipe
// of that name is replaced as a regular file is, never written through, so
// nothing outside the folder changes. Permissions those of a regular file
// it replaces, else 0666 less the umask.
shFile* shFileOpenWriteNoFollow(std::u16string_view path);
// Reads the whole of a regular file (links followed) of at most limit bytes
// into *bytes, for files named by users: a directory, a device, a FIFO or a
// socket is refused without being read (the open does not wait for a FIFO's
// writer), and so is a file larger than the limit, also one that grows while
// it is read.
enum : int {
    shReadOk = 0,
    shReadCannotOpen = 1,  // missing, no permission, a bad path
    shReadNotRegular = 2,  // a directory, device, FIFO or socket
    shReadTooLarge = 3,
    shReadFailed = 4,      // a read error
};
int shFileReadWhole(std::u16string_view path, size_t limit, std::string* bytes);
int shFileReadWhole(const std::string& nativePath, size_t limit, std::string* bytes);
// Bytes read (0 at the end or on failure) and bytes written (fewer than asked
// on failure; the file then remembers the failure). Writes are buffered.
size_t shFileRead(shFile* file, void* buffer, size_t bytes);
size_t shFileWrite(shFile* file, const void* data, size_t bytes);
// The system's error number of the file's first failed write; 0 while
// none failed.
int shFileError(const shFile* file);
// The system's error number of this thread's last failure to write a file:
// opening it for writing, a write, the close, or putting the new file in
// place (also through shFileReplaceBegin and shFileReplaceEnd); 0 after
// shFileClearLastError. A writer built on a library of its own notes the
// reason of its failure with shFileNoteError, which keeps only the reasons
// that name a failed write (a full disk or quota, the file size limit, an
// input/output error, a read-only file system). Messages name the reason
// with it.
int shFileLastError();
void shFileClearLastError();
void shFileNoteError(int error);
// Size in bytes, -1 on failure.
int64_t shFileSize(shFile* file);
// Moves the position to a byte offset from the start (pending writes go out
// first); false on failure.
bool shFileSeek(shFile* file, int64_t offset);
// The path the file was opened with.
std::u16string shFilePath(const shFile* file);
// Writes the text in the encoding (unknown codes write UTF-16LE). With mark
// set, the byte-order mark of a UTF-16 encoding goes first when nothing has
// been written to the file yet. Returns the bytes written for the text (the
// mark not counted); fewer than the converted length means failure.
size_t shFileWriteText(shFile* file, std::u16string_view text, int encoding, bool mark = true);
// The same write measured in source bytes: 2 x the text's length when the
// whole converted text was written, fewer on failure, so that a caller can
// compare the result with 2 x length whatever the encoding.
size_t shFileWriteEncoded(shFile* file, std::u16string_view text, int encoding);
// Flushes and closes; true when every write and the close succeeded (for
// shFileOpenWrite: and the new file took the path's place). A temporary
// file made with delete-on-close is removed. Null is ignored. On failure
// *error (when given) is the system's error number of the first failure
// (ENOSPC for a full disk, EFBIG past the file size limit), else 0.
bool shFileClose(shFile* file, int* error = nullptr);
// Closes a file of shFileOpenWrite without putting it in place: the path
// keeps what it held. Other files are closed as shFileClose does.
void shFileDiscard(shFile* file);
bool shFileDelete(std::u16string_view path);
// shFileOpenWrite for a writer that opens its file by name itself (a
// library): the new name beside path, an empty file made for the caller
// (path itself when it names a device or a pipe), or empty on failure.
// shFileReplaceEnd renames it over path when keep is true and removes it
// otherwise; it answers whether the file is in place.
std::string shFileReplaceBegin(std::u16string_view path);
bool shFileReplaceEnd(const std::string& temporary, std::u16string_view path, bool keep);

// Text output files: an encoding fixed at creation, the mark written first
// for the UTF-16 encodings.
struct shTextFile;
shTextFile* shTextFileCreate(std::u16string_view path, int encoding);
bool shTextFileWrite(shTextFile* file, std::u16string_view text);
bool shTextFileClose(shTextFile* file);  // true when everything was written

// Temporary files. The directory is $TMPDIR when it names an existing
// directory, else /tmp. Names are made by mkstemp from the prefix (letters,
// digits, "_", "-" and "." only, at most 32 characters; anything else makes
// the call fail) and six random characters, so they cannot be guessed; the
// file is created with permissions 0600.
std::u16string shTempDirectory();
// A new temporary file open for reading and writing; null on failure. With
// deleteOnClose the file is removed by shFileClose.
shFile* shTempFileCreate(std::u16string_view prefix, bool deleteOnClose);
// A new, empty, closed temporary file whose name is reserved for the caller
// (the GetTempFileName service); empty on failure. The caller deletes it.
std::u16string shTempFileName(std::u16string_view prefix);
// A new private directory (0700) for files whose names the caller chooses
// (for example one output with several extensions); empty on failure.
// shTempDirRemove deletes the plain files in it and the directory.
std::u16string shTempDirCreate(std::u16string_view prefix);
bool shTempDirRemove(std::u16string_view path);

// An environment variable as wide text (decoded from UTF-8); found tells
// whether it is set.
std::u16string shGetEnv(std::u16string_view name, bool* found = nullptr);

// Memory streams: a growable byte buffer with a position.
struct shMemStream;
shMemStream* shStreamCreate();
void shStreamDestroy(shMemStream* stream);
// Moves bytes at the position and advances it; writing past the end grows
// the buffer (a gap left by a seek is zero-filled). Returns the bytes moved.
size_t shStreamRead(shMemStream* stream, void* buffer, size_t bytes);
size_t shStreamWrite(shMemStream* stream, const void* data, size_t bytes);
bool shStreamSeek(shMemStream* stream, size_t position);
size_t shStreamPosition(const shMemStream* stream);
size_t shStreamSize(const shMemStream* stream);
const uint8_t* shStreamData(const shMemStream* stream);

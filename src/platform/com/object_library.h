// Object libraries: one compound file of named entries (compiled reports
// "NAME.lxo", their OLE data "NAME.bin", report sources "NAME.srl"), each a
// stream of the file's root. Entry names follow the compound-file rules (1
// to 31 characters) and are found without case; the case written is kept. A
// catalog stream, "\1Entries", keeps each entry's modification time and
// comment in the order the entries were first written, which is the order
// the library lists them in.
//
// A library opened for writing is read whole into memory (the file is made
// when it does not exist) and written back at shLibClose: the new file
// replaces the old one only once it is complete, so a write that fails
// leaves the library as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct shLibrary;
struct shLibEntry;

enum : int { shLibRead = 1, shLibWrite = 3 };

// Results of shLibEntryOpen.
enum : int {
    shLibOk = 0,
    shLibNoEntry = -1,    // reading: the library has no entry of that name
    shLibBadName = -2,    // not a name an entry can have
    shLibFailed = -3,     // the entry could not be read or made
};

// Opens a library for reading (it must be a compound file) or writing;
// null when it cannot be. A compound file that is no library (one that
// holds storages, or streams that are neither the catalog nor named as
// entries are, "NAME.EXT") is neither read nor written as one.
shLibrary* shLibOpen(std::u16string_view file, int mode);
// What a file is, for the messages of the commands that take a library.
enum : int {
    shLibFileAbsent = 0,         // nothing of that name (a library is made there)
    shLibFileLibrary = 1,
    shLibFileDirectory = 2,
    shLibFileNotRegular = 3,     // a device, a pipe, a socket
    shLibFileNotCompound = 4,    // a file that is no compound file
    shLibFileOtherCompound = 5,  // a compound file that is no library
};
int shLibExamine(std::u16string_view file);
// A library read from the bytes of its file (read only); null when they are
// not a compound file.
shLibrary* shLibOpenBytes(const uint8_t* bytes, size_t size);
// Opens an entry in the library's mode: reading finds an existing entry;
// writing makes a new, empty entry that replaces one of the same name.
int shLibEntryOpen(shLibrary* library, std::u16string_view name, int mode, shLibEntry** entry);
int64_t shLibEntrySize(const shLibEntry* entry);
// Bytes read from the position on (0 at the end), or written at the end.
size_t shLibEntryRead(shLibEntry* entry, void* buffer, size_t bytes);
size_t shLibEntryWrite(shLibEntry* entry, const void* data, size_t bytes);
// A written entry takes the current time as its modification time.
void shLibEntryClose(shLibEntry* entry);
// Writing: removes an entry; false when there is none of that name.
bool shLibEntryDelete(shLibrary* library, std::u16string_view name);
// Writing: the comment the listing shows for an entry; false when there is
// no such entry.
bool shLibSetComment(shLibrary* library, std::u16string_view name, std::u16string_view comment);

struct shLibEntryInfo {
    std::u16string name;
    uint64_t size = 0;
    int64_t modified = 0;  // local time, seconds since 1970; 0 when not known
    std::u16string comment;
};
// Every entry in the library's order.
std::vector<shLibEntryInfo> shLibEntries(shLibrary* library);
// Closes the library; one opened for writing is written now. True when
// everything it had to write was written. Null is accepted.
bool shLibClose(shLibrary* library);

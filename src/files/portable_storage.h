// The portable storage form: a tree of the engine's own storages
// (mem_storage.h) as one byte sequence, independent of compound files and
// of the machine. All integers are 32-bit little-endian:
//
//   header length 130, the 65-character UTF-16 header text (no terminator),
//   the root's storage record, the end marker 0xE100F17E.
//
// A storage record is its kind (1 child or file root, 3 memory root), its
// name (byte length counting the 16-bit terminator, the UTF-16 name with
// it), its number of child storages, a stream record per stream (kind 2,
// name, data size, data) and a storage record per child storage. The
// number of streams is not stored: a word other than 2 ends a storage's
// streams. The reader also takes the 8-bit variant (header length 65, 65
// bytes not compared, names in 8-bit characters of the ANSI code page).
//
// The reader checks every length against the bytes it has, refuses a form
// whose counted child storages are not all there, and never reads a tree
// deeper than 256 storages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/com/istorage.h"

struct shPool;
struct shPoolOwner;
class MemStorage;

constexpr uint32_t portableHeaderLength = 130;
constexpr uint32_t portableEndMarker = 0xE100F17Eu;
// The header text the writer writes and the reader compares with.
extern const char16_t portableHeaderText[66];

// The form of a root of the engine's own storage in out; false when the
// storage is no such root or a stream is too long for the form.
bool WritePortableBytes(IStorage* root, std::vector<uint8_t>* out);
// The form in a new block of the pool (the caller's owner), its length in
// *size; null and 0 when the storage is not a root of this kind.
uint8_t* SavePortableStorage(IStorage* root, shPool* pool, shPoolOwner* owner, uint32_t* size);
// A new memory-backed root named "Temp" holding the tree of the bytes:
// comOk, or comFail (and null) when the bytes are not a complete form.
HRESULT LoadPortableStorage(const uint8_t* bytes, size_t length, IStorage** out);
// A new, empty, file-backed root named by the file (a new temporary file
// named "lxe..." without a name); the file is created at once and written
// whole at each Commit. comFail when it cannot be created.
HRESULT CreatePortableFileStorage(const char16_t* name, uint32_t mode, uint32_t reserved, IStorage** out);
// A compound file is opened as such (every argument passed on); any other
// file is read as the portable form into a file-backed root, whose Commit
// rewrites the whole file. comFail when the file cannot be read or is not a
// complete form.
HRESULT OpenCompoundOrPortableFile(const char16_t* name, IStorage* priority, uint32_t mode, char16_t** exclude,
                                   uint32_t reserved, IStorage** out);
// Commit of a file-backed root: the whole form written to its file.
HRESULT WritePortableFile(MemStorage* root);

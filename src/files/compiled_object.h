// Compiled report objects: the definition image of a report in its
// container ("QLX", four version digits, a byte-order byte, the block count
// and the length-prefixed blocks), read from and written to a stream, a
// memory image and the entries of object libraries. Loading one skips the
// source compiler. Every count and length is checked against the bytes
// present before anything is made of it.
//
// Library entries: a report is stored as "NAME.lxo" (a name that already
// holds a "." is used as it is); a companion entry named like it, with
// everything from its first "." replaced by ".bin", holds the OLE data of
// its objects, a chain of blobs (each a 32-bit length in the compiled
// object's byte order and that many bytes). Saving a report into a library
// writes the companion when its OLE objects have data (and removes one left
// from before when they have none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/istorage.h"

struct LXInstance;
struct LXHostContext;

// The version the four digits spell, read as a decimal number up to the
// first character that is no digit (so "10a5" is 10).
int ParseVersionDigits(const uint8_t* digits);
// The lowest version a reader takes.
constexpr int compiledObjectMinVersion = 1050;

// The entry names of an object and of its companion.
std::u16string LibraryEntryName(std::u16string_view object);
std::u16string CompanionEntryName(std::u16string_view entry);

// Writes the report's compiled object to the stream through the buffered
// writer: 1 written, 0 failed.
int WriteCompiledObject(LXInstance* instance, IStream* stream);
// Reads a compiled object from the stream: 1 and the new report in *out
// (host context given), 0 when the stream holds none of version 1050 or
// later, or a damaged one.
int ReadCompiledObject(IStream* stream, LXHostContext* hostContext, LXInstance** out);

// An object found in a list of libraries: the bytes of its entry and of its
// companion (empty when there is none).
struct LibraryObject {
    std::vector<uint8_t> object;
    std::vector<uint8_t> oleData;
};
// Finds the object's entry: with a host context exactly one library may be
// given; without one the libraries are tried in order and the first that
// holds the entry wins. 1 found, 0 not (or a damaged companion).
int LoadCompiledObjectFromLibrary(const char16_t* const* libraries, int32_t count, const char16_t* object,
                                  LXHostContext* hostContext, LibraryObject* out);
// Writes compiled-object bytes as an entry (replacing one of that name),
// making the library when it does not exist: 1 written, 0 failed.
int WriteLibraryEntry(const std::vector<uint8_t>& bytes, const char16_t* library, const char16_t* entry);

// A new report from a library object. It keeps the object name, the host
// context and the library list (lower-cased), which also serves as its
// list of compiled libraries when a name holds ".exe", ".dll" or ".qvd".
// Null when no library holds the object or it does not load.
LXInstance* lxLoadLibrary(const char16_t* const* libraries, int32_t count, const char16_t* object,
                          LXHostContext* hostContext);
// A new report from a compiled-object image of size bytes, or null. The
// image may be followed by its objects' data, as a library keeps it in the
// entry's companion: the chain of blobs, in the image's byte order, that
// gives each OLE object its stored object.
LXInstance* lxLoadMemory(const uint8_t* image, size_t size);
// The same, with *why saying what refused it.
LXInstance* LoadImageWithObjectData(const uint8_t* image, size_t size, std::string* why);
// The bytes a compiled-object image takes (header and every block), or 0
// when its header or a block length does not fit the bytes.
size_t CompiledImageLength(const uint8_t* image, size_t size);
// Writes the report into a library under the entry name exactly as given: 1
// written, 0 failed. A nested report is written as its source compiles
// afresh, so that nothing added while it runs is stored.
int16_t lxSaveLibrary(LXInstance* instance, const char16_t* library, const char16_t* entry);

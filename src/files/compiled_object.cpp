/*
 * Moves compiled reports between instances and streams, library entries and memory images. An
 * image is a 12-byte header followed by length-prefixed blocks; the sizes are checked here before
 * ReadDefinitionImage builds an instance. Data of OLE objects travels apart from the image as a
 * chain of length-prefixed blobs, in a companion library entry or right behind a memory image, and
 * is attached once the instance exists. The chain has no byte-order mark of its own: byte 7 of the
 * image decides for both.
 */
#include "files/compiled_object.h"

#include <cstring>

#include "control/control_window.h"
#include "core/instance.h"
#include "core/instance_children.h"
#include "definition/compile_report.h"
#include "definition/definition_image.h"
#include "definition/report_syntax.h"
#include "files/stream_io.h"
#include "objects/ole_gob.h"
#include "ole/ole_gob_sites.h"
#include "platform/com/object_library.h"
#include "platform/shr/byteorder.h"

namespace {

// Three signature bytes, four version digits, the byte-order flag at offset 7 and the block count
// at offset 8.
constexpr size_t kHeaderBytes = 12;

// The header's own checks: signature, version, and a block count that the
// bytes after it can hold (every block takes at least its length word).
bool HeaderFits(const uint8_t* header, uint64_t left, bool checkSignature, uint32_t* count, bool* swap) {
    if (checkSignature && std::memcmp(header, "QLX", 3) != 0) return false;
    if (ParseVersionDigits(header + 3) < compiledObjectMinVersion) return false;
    *swap = header[7] != 0;
    *count = *swap ? shReadBE32(header + 8) : shReadLE32(header + 8);
    // Dividing what is left, instead of multiplying the count, cannot overflow: a count of
    // 0x40000000 times 4 would wrap to 0 in 32 bits and pass. With 40 bytes left, at most 10
    // blocks are accepted.
    return *count <= left / 4;
}

// A companion's chain of blobs must end exactly with its bytes.
bool OleChainFits(const std::vector<uint8_t>& data, bool swap) {
    // An empty chain fits. Seven bytes with a length word of 3 end exactly; with two more bytes
    // the next length word is incomplete and the chain is refused.
    size_t at = 0;
    while (at < data.size()) {
        if (data.size() - at < 4) return false;
        uint32_t length = swap ? shReadBE32(data.data() + at) : shReadLE32(data.data() + at);
        at += 4;
        if (length > data.size() - at) return false;
        at += length;
    }
    return true;
}

// Reads an entry whole; false when it is shorter than its size says.
bool ReadEntry(shLibEntry* entry, std::vector<uint8_t>* out) {
    int64_t size = shLibEntrySize(entry);
    if (size < 0) return false;
    // The size comes from the library, so a size too large to allocate is reported as a failed
    // read and no exception leaves the function.
    try {
        out->resize(size_t(size));
    } catch (...) {
        return false;
    }
    return shLibEntryRead(entry, out->data(), out->size()) == out->size();
}

}  // namespace

// Stops at the first character that is not a digit, so "12x4" gives 12 and a field without digits
// gives 0.
int ParseVersionDigits(const uint8_t* digits) {
    int value = 0;
    for (int i = 0; i < 4 && digits[i] >= '0' && digits[i] <= '9'; ++i) value = value * 10 + (digits[i] - '0');
    return value;
}

// "sales" becomes "sales.lxo"; a name with a dot anywhere is kept as it is.
std::u16string LibraryEntryName(std::u16string_view object) {
    std::u16string name(object);
    if (name.find(u'.') == name.npos) name += u".lxo";
    return name;
}

// Cuts at the first dot, so "sales.lxo" gives "sales.bin"; without a dot the suffix is simply
// added.
std::u16string CompanionEntryName(std::u16string_view entry) {
    return std::u16string(entry.substr(0, entry.find(u'.'))) + u".bin";
}

int WriteCompiledObject(LXInstance* instance, IStream* stream) {
    std::vector<uint8_t> bytes = WriteDefinitionImage(instance);
    if (bytes.empty()) return 0;
    StreamWriter writer(stream);
    return writer.Write(bytes.data(), bytes.size()) && writer.Flush() ? 1 : 0;
}

int ReadCompiledObject(IStream* stream, LXHostContext* hostContext, LXInstance** out) {
    if (out == nullptr) return 0;
    *out = nullptr;
    StreamReader reader(stream);
    std::vector<uint8_t> image(kHeaderBytes);
    uint32_t count = 0;
    bool swap = false;
    // The read must come first, since HeaderFits looks at all 12 bytes.
    if (!reader.Read(image.data(), kHeaderBytes) || !HeaderFits(image.data(), reader.Left(), true, &count, &swap)) {
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        // Checked before the image grows, so a false length cannot ask for up to 4 GB.
        if (!reader.Get32(&length, swap) || length > reader.Left()) return 0;
        size_t at = image.size();
        try {
            image.resize(at + 4 + length);
        } catch (...) {
            return 0;
        }
        // The length goes back in the byte order it was read in, because the header in front still
        // carries the original flag.
        swap ? shWriteBE32(image.data() + at, length) : shWriteLE32(image.data() + at, length);
        if (!reader.Read(image.data() + at + 4, length)) return 0;
    }
    *out = ReadDefinitionImage(image.data(), image.size(), hostContext);
    return *out != nullptr ? 1 : 0;
}

int LoadCompiledObjectFromLibrary(const char16_t* const* libraries, int32_t count, const char16_t* object,
                                  LXHostContext* hostContext, LibraryObject* out) {
    if (libraries == nullptr || object == nullptr || out == nullptr || count <= 0) return 0;
    // The host's library service opens exactly one library.
    if (hostContext != nullptr && count != 1) return 0;
    std::u16string name = LibraryEntryName(object);
    for (int32_t i = 0; i < count; ++i) {
        if (libraries[i] == nullptr) continue;
        shLibrary* library = shLibOpen(libraries[i], shLibRead);
        shLibEntry* entry = nullptr;
        if (library == nullptr) continue;
        // Only a library that cannot be opened or lacks the entry sends the search on. The first
        // one that has the entry decides: if that entry is damaged, the answer is 0 and later
        // libraries are not tried.
        if (shLibEntryOpen(library, name, shLibRead, &entry) != shLibOk) {
            shLibClose(library);
            continue;
        }
        bool ok = ReadEntry(entry, &out->object);
        shLibEntryClose(entry);
        // The companion is optional, so data left in out from an earlier load must not pass for
        // this object's.
        out->oleData.clear();
        if (ok && shLibEntryOpen(library, CompanionEntryName(name), shLibRead, &entry) == shLibOk) {
            ok = ReadEntry(entry, &out->oleData);
            shLibEntryClose(entry);
        }
        shLibClose(library);
        uint32_t blocks = 0;
        bool swap = false;
        // The order matters: the size is checked before the header is read, and HeaderFits sets
        // the swap flag that the chain check then uses.
        if (!ok || out->object.size() < kHeaderBytes ||
            !HeaderFits(out->object.data(), out->object.size() - kHeaderBytes, true, &blocks, &swap) ||
            !OleChainFits(out->oleData, swap)) {
            return 0;
        }
        return 1;
    }
    return 0;
}

int WriteLibraryEntry(const std::vector<uint8_t>& bytes, const char16_t* library, const char16_t* entry) {
    if (library == nullptr || entry == nullptr) return 0;
    shLibrary* lib = shLibOpen(library, shLibWrite);
    if (lib == nullptr) return 0;
    shLibEntry* e = nullptr;
    if (shLibEntryOpen(lib, entry, shLibWrite, &e) != shLibOk) {
        shLibClose(lib);
        return 0;
    }
    bool ok = shLibEntryWrite(e, bytes.data(), bytes.size()) == bytes.size();
    shLibEntryClose(e);
    // A short write keeps the library as it was.
    if (!ok) {
        shLibEntryDelete(lib, entry);
    }
    // The close stands first so that it runs even after a failed write; the other way round, the
    // library would stay open.
    ok = shLibClose(lib) && ok;
    return ok ? 1 : 0;
}

LXInstance* lxLoadLibrary(const char16_t* const* libraries, int32_t count, const char16_t* object,
                          LXHostContext* hostContext) {
    if (libraries == nullptr || count <= 0 || object == nullptr) return nullptr;
    LibraryObject found;
    if (LoadCompiledObjectFromLibrary(libraries, count, object, hostContext, &found) == 0) return nullptr;
    LXInstance* instance = ReadDefinitionImage(found.object.data(), found.object.size(), hostContext);
    if (instance == nullptr) return nullptr;
    // Each OLE object takes the companion's blob of its number; the chain is
    // in the compiled object's byte order.
    if (!found.oleData.empty() &&
        !AttachOleImageData(instance, found.oleData.data(), found.oleData.size(), found.object[7] != 0)) {
        lxDestroyInstance(instance);
        return nullptr;
    }
    // The two calls report success differently: SetReportName by true, lxSetLibraryList by 0.
    if (!SetReportName(instance, object) || lxSetLibraryList(instance, libraries, count) != 0) {
        lxDestroyInstance(instance);
        return nullptr;
    }
    return instance;
}

// Measures the header and its blocks without looking at the signature; 0 means they do not fit in
// size. Two blocks of 5 and 0 bytes give 12 + 9 + 4 = 25. Bytes beyond that are left to the
// caller.
size_t CompiledImageLength(const uint8_t* image, size_t size) {
    uint32_t count = 0;
    bool swap = false;
    if (image == nullptr || size < kHeaderBytes || !HeaderFits(image, size - kHeaderBytes, false, &count, &swap))
        return 0;
    size_t at = kHeaderBytes;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - at < 4) return 0;
        uint32_t length = swap ? shReadBE32(image + at) : shReadLE32(image + at);
        at += 4;
        if (length > size - at) return 0;
        at += length;
    }
    return at;
}

LXInstance* LoadImageWithObjectData(const uint8_t* image, size_t size, std::string* why) {
    size_t length = CompiledImageLength(image, size);
    if (length == 0) {
        if (why != nullptr) *why = "not a compiled report";
        return nullptr;
    }
    std::vector<uint8_t> copy;
    const uint8_t* bytes = image;
    // A memory image is known by its version digits alone.
    if (std::memcmp(image, "QLX", 3) != 0) {
        // The caller's image is const, so the signature goes into a copy, which has to live until
        // ReadDefinitionImage is done with it.
        copy.assign(image, image + length);
        std::memcpy(copy.data(), "QLX", 3);
        bytes = copy.data();
    }
    const bool swap = image[7] != 0;
    // Everything after the last block counts as object data. An image that ends there gives an
    // empty chain, which passes the check and attaches nothing.
    std::vector<uint8_t> chain(image + length, image + size);
    if (!OleChainFits(chain, swap)) {
        if (why != nullptr) *why = "the bytes after the compiled report are not its objects' data";
        return nullptr;
    }
    std::string error;
    LXInstance* instance = ReadDefinitionImage(bytes, length, nullptr, &error);
    if (instance == nullptr) {
        if (why != nullptr) *why = error;
        return nullptr;
    }
    if (!chain.empty() && !AttachOleImageData(instance, chain.data(), chain.size(), swap)) {
        lxDestroyInstance(instance);
        if (why != nullptr) *why = "out of memory";
        return nullptr;
    }
    return instance;
}

LXInstance* lxLoadMemory(const uint8_t* image, size_t size) {
    return LoadImageWithObjectData(image, size, nullptr);
}

namespace {

// The chain of blobs of the report's OLE objects, numbered by their object
// numbers (a number no object uses gets an empty blob); empty when no
// object has data.
std::vector<uint8_t> OleChainOf(LXInstance* instance, bool bigEndian) {
    std::vector<std::vector<uint8_t>> blobs;
    std::vector<uint8_t> bytes;
    for (OleGobDefinition* record : ReportOleObjects(instance)) {
        if (record->binaryIndex <= 0 || !OleGobSavedBytes(record, &bytes)) continue;
        // Blobs are placed by number and not by order of discovery. Objects 1 and 3 give three
        // blobs, the second with length 0, so that number 3 still finds its own when the chain is
        // read.
        if (blobs.size() < size_t(record->binaryIndex)) blobs.resize(size_t(record->binaryIndex));
        blobs[size_t(record->binaryIndex) - 1] = bytes;
    }
    std::vector<uint8_t> chain;
    for (const std::vector<uint8_t>& blob : blobs) {
        uint8_t length[4];
        bigEndian ? shWriteBE32(length, uint32_t(blob.size())) : shWriteLE32(length, uint32_t(blob.size()));
        chain.insert(chain.end(), length, length + 4);
        chain.insert(chain.end(), blob.begin(), blob.end());
    }
    return chain;
}

}  // namespace

int16_t lxSaveLibrary(LXInstance* instance, const char16_t* library, const char16_t* entry) {
    if (instance == nullptr || library == nullptr || entry == nullptr) return 0;
    LXInstance* written = instance;
    if (instance->presentationStyle == lxStyleNested) {
        std::u16string source = WriteReportSyntax(instance);
        // A nested report is not written from its own instance: it is turned into syntax and
        // compiled into a temporary one, destroyed as soon as its image exists.
        written = source.empty() ? nullptr : lxCompile(source.c_str(), nullptr, instance->hostContext, 0);
        if (written == nullptr) return 0;
    }
    std::vector<uint8_t> bytes = WriteDefinitionImage(written);
    if (written != instance) lxDestroyInstance(written);
    if (bytes.empty()) return 0;
    if (WriteLibraryEntry(bytes, library, entry) != 1) return 0;
    // The OLE objects' data goes into the companion entry, so that a report
    // read from a library and saved into one keeps its objects; without any,
    // a companion left from an earlier report of that name goes.
    std::vector<uint8_t> chain = OleChainOf(instance, bytes[7] != 0);
    const std::u16string companion = CompanionEntryName(entry);
    if (!chain.empty()) return int16_t(WriteLibraryEntry(chain, library, companion.c_str()));
    // A library that does not open here is no failure, as the report itself is already stored. A
    // failed close counts only when a companion was deleted.
    if (shLibrary* lib = shLibOpen(library, shLibWrite)) {
        bool had = shLibEntryDelete(lib, companion);
        if (!shLibClose(lib) && had) return 0;
    }
    return 1;
}

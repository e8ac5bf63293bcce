/*
 * Turns a tree of the engine's own storages into one flat byte sequence and back, and ties such a
 * sequence to memory blocks and files. PortableForm does both directions as a recursive walk: a
 * storage's streams come first, then its child storages. Saving to a pool block or to a file goes
 * through WritePortableBytes, while loading from bytes or from a file ends in ReadInto, which
 * releases the new root unless the whole tree was read. Because the number of streams is not
 * stored, the reader carries one word of look-ahead from record to record.
 */
#include "files/portable_storage.h"

#include <cstring>
#include <string>

#include "files/mem_storage.h"
#include "platform/com/storage.h"
#include "platform/shr/byte_reader.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/files.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

const char16_t portableHeaderText[66] = u"Lorvantine portable storage form 1.0: storages, streams, UTF-16LE";
static_assert(sizeof portableHeaderText == 2 * 65 + 2, "the header text has 65 characters");

namespace {

// ReadContent stays in its stream loop for as long as it sees this word, so no storage kind may
// share the value.
constexpr uint32_t kStreamKind = 2;
// The header length alone tells the reader which variant it has, and with it how names are
// decoded.
constexpr uint32_t kNarrowHeaderLength = 65;
// Bounds the recursion of ReadContent, so deeply nested input cannot exhaust the stack. The root
// counts as depth 0.
constexpr int kMaxDepth = 256;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    shWriteLE32(b, v);
    out.insert(out.end(), b, b + 4);
}

// The length is in bytes and includes the terminator: "abc" is written as length 8, six bytes of
// text and two zero bytes. An empty name still has length 2.
void PutName(std::vector<uint8_t>& out, const std::u16string& name) {
    Put32(out, uint32_t((name.size() + 1) * 2));
    for (char16_t c : name) {
        out.push_back(uint8_t(c & 0xff));
        out.push_back(uint8_t(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
}

// A name with its terminator and no NUL before it.
bool ReadName(shByteReader& in, bool narrow, std::u16string* name) {
    uint32_t length = 0;
    const uint8_t* p = nullptr;
    if (!in.U32(&length) || !in.Bytes(length, &p)) return false;
    if (narrow) {
        // The test for zero comes first because p[length - 1] would otherwise lie before the
        // field.
        if (length == 0 || p[length - 1] != 0 || std::memchr(p, 0, length - 1) != nullptr) return false;
        *name = text16::FromAnsi(std::string_view(reinterpret_cast<const char*>(p), length - 1));
        return true;
    }
    if (length < 2 || length % 2 != 0) return false;
    // A length of 8 gives 3 characters at offsets 0, 2 and 4, with the terminator expected at
    // offset 6.
    size_t count = length / 2 - 1;
    name->resize(count);
    for (size_t i = 0; i < count; ++i) {
        (*name)[i] = char16_t(shReadLE16(p + 2 * i));
        // The name is later passed on as a terminated string, where an inner zero would cut it
        // short.
        if ((*name)[i] == 0) return false;
    }
    return shReadLE16(p + 2 * count) == 0;
}

}  // namespace

// Reads and writes the nodes' insides.
struct PortableForm {
    // Appends the record of node and everything below it. On false, out keeps the part already
    // written, so the caller has to discard it.
    static bool Write(const MemStorage* node, bool root, std::vector<uint8_t>& out) {
        // Only the root records its own backing type; every child is written with the file kind.
        Put32(out, root ? node->type_ : uint32_t(MemStorage::backingFile));
        PutName(out, node->name_);
        // The child count goes before the streams, since ReadContent needs it before it starts on
        // them.
        Put32(out, uint32_t(node->children_.size()));
        for (const MemStream* s : node->streams_) {
            // The size field has 32 bits; a longer stream would be stored with a wrong size and
            // the reader would lose its place.
            if (s->data_.size() > UINT32_MAX) return false;
            Put32(out, kStreamKind);
            PutName(out, s->name_);
            Put32(out, uint32_t(s->data_.size()));
            out.insert(out.end(), s->data_.begin(), s->data_.end());
        }
        for (const MemStorage* c : node->children_)
            if (!Write(c, false, out)) return false;
        return true;
    }

    // The streams and child storages of node; word holds the word after its
    // count and is left holding the word after its content.
    static bool ReadContent(shByteReader& in, bool narrow, MemStorage* node, uint32_t children, uint32_t& word, int depth) {
        if (depth > kMaxDepth) return false;
        // A storage without streams skips this loop, as word already holds the first child's kind
        // or whatever follows the storage.
        while (word == kStreamKind) {
            std::u16string name;
            uint32_t size = 0;
            const uint8_t* data = nullptr;
            if (!ReadName(in, narrow, &name) || !in.U32(&size) || !in.Bytes(size, &data)) return false;
            IStream* stream = nullptr;
            if (node->CreateStream(name.c_str(), 0, 0, 0, &stream) < 0) return false;
            auto* mem = static_cast<MemStream*>(stream);
            mem->data_.assign(data, data + size);
            stream->Release();
            // Another stream kind here continues the loop; any other word is left for the children
            // below or for the caller.
            if (!in.U32(&word)) return false;
        }
        for (uint32_t i = 0; i < children; ++i) {
            // The end marker where a counted child should begin: the tree
            // is not complete.
            if (word == portableEndMarker) return false;
            std::u16string name;
            uint32_t count = 0;
            // The child's kind was already consumed as word, so its record continues with the
            // name. Take a root whose only content is one empty child: word is the child's kind,
            // then come its name, count 0 and the end marker. The nested call returns at once with
            // the marker still in word, where Read checks it.
            if (!ReadName(in, narrow, &name) || !in.U32(&count) || !in.U32(&word)) return false;
            IStorage* child = nullptr;
            if (node->CreateStorage(name.c_str(), 0, 0, 0, &child) < 0) return false;
            bool ok = ReadContent(in, narrow, static_cast<MemStorage*>(child), count, word, depth + 1);
            // Released before the result is tested, so the reference is given back on failure too.
            child->Release();
            if (!ok) return false;
        }
        return true;
    }

    static bool Read(const uint8_t* bytes, size_t length, MemStorage* root) {
        shByteReader in{bytes, length};
        uint32_t headerLength = 0;
        const uint8_t* header = nullptr;
        if (bytes == nullptr || !in.U32(&headerLength)) return false;
        bool narrow = headerLength == kNarrowHeaderLength;
        if (!narrow && headerLength != portableHeaderLength) return false;
        if (!in.Bytes(headerLength, &header)) return false;
        if (!narrow) {
            for (uint32_t i = 0; i < 65; ++i)
                if (shReadLE16(header + 2 * i) != portableHeaderText[i]) return false;
        }
        uint32_t kind = 0;
        uint32_t children = 0;
        uint32_t word = 0;
        std::u16string name;  // the root keeps the name it was made with
        // The root's kind is read only to step over it: the backing was fixed when the caller made
        // the root.
        if (!in.U32(&kind) || !ReadName(in, narrow, &name) || !in.U32(&children) || !in.U32(&word)) return false;
        return ReadContent(in, narrow, root, children, word, 0) && word == portableEndMarker;
    }
};

namespace {

// Reads a form into a new root: comOk and *out, or comFail with the root
// released.
HRESULT ReadInto(MemStorage* root, const uint8_t* bytes, size_t length, IStorage** out) {
    if (root == nullptr) return comOutOfMemory;
    bool ok = false;
    // Running out of memory while the tree is built counts as a failed read, so the root is still
    // released below.
    try {
        ok = PortableForm::Read(bytes, length, root);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        root->Release();
        return comFail;
    }
    *out = root;
    return comOk;
}

}  // namespace

bool WritePortableBytes(IStorage* root, std::vector<uint8_t>* out) {
    // The cast gives null for a null root and for a storage of another implementation, which has
    // no nodes to walk.
    auto* node = dynamic_cast<MemStorage*>(root);
    if (node == nullptr || !node->IsRoot() || out == nullptr) return false;
    try {
        out->clear();
        Put32(*out, portableHeaderLength);
        // 65 characters of two bytes make the 130 announced by the length before them; the
        // terminator is left out.
        for (int i = 0; i < 65; ++i) {
            out->push_back(uint8_t(portableHeaderText[i] & 0xff));
            out->push_back(uint8_t(portableHeaderText[i] >> 8));
        }
        if (!PortableForm::Write(node, true, *out)) return false;
        Put32(*out, portableEndMarker);
    } catch (...) {
        return false;
    }
    return true;
}

uint8_t* SavePortableStorage(IStorage* root, shPool* pool, shPoolOwner* owner, uint32_t* size) {
    if (size != nullptr) *size = 0;
    std::vector<uint8_t> form;
    // The form's length must fit the 32-bit *size as well, whatever the single streams hold.
    if (pool == nullptr || !WritePortableBytes(root, &form) || form.size() > UINT32_MAX) return nullptr;
    auto* block = static_cast<uint8_t*>(shPoolAlloc(pool, form.size(), owner));
    if (block == nullptr) return nullptr;
    std::memcpy(block, form.data(), form.size());
    if (size != nullptr) *size = uint32_t(form.size());
    return block;
}

HRESULT LoadPortableStorage(const uint8_t* bytes, size_t length, IStorage** out) {
    if (out == nullptr) return stgInvalidPointer;
    *out = nullptr;
    return ReadInto(MemStorage::NewRoot(MemStorage::backingMemory, u"Temp"), bytes, length, out);
}

// The form is complete in memory before the file is opened, so a tree that cannot be written
// leaves the old file untouched.
HRESULT WritePortableFile(MemStorage* root) {
    std::vector<uint8_t> form;
    if (!WritePortableBytes(root, &form)) return comFail;
    shFile* file = shFileOpenWrite(root->Name());
    if (file == nullptr) return comFail;
    bool ok = shFileWrite(file, form.data(), form.size()) == form.size();
    // The close stands first in the expression so that it also happens after a short write, and
    // its own failure counts.
    ok = shFileClose(file) && ok;
    return ok ? comOk : comFail;
}

HRESULT CreatePortableFileStorage(const char16_t* name, uint32_t, uint32_t, IStorage** out) {
    if (out == nullptr) return stgInvalidPointer;
    *out = nullptr;
    std::u16string path = name != nullptr ? std::u16string(name) : shTempFileName(u"lxe");
    if (path.empty()) return comFail;
    MemStorage* root = MemStorage::NewRoot(MemStorage::backingFile, path);
    if (root == nullptr) return comOutOfMemory;
    // Opening and closing at once shows early whether the path can be written. The form itself
    // follows only with WritePortableFile.
    shFile* file = shFileOpenWrite(path);
    if (file == nullptr || !shFileClose(file)) {
        root->Release();
        return comFail;
    }
    *out = root;
    return comOk;
}

HRESULT OpenCompoundOrPortableFile(const char16_t* name, IStorage* priority, uint32_t mode, char16_t** exclude,
                                   uint32_t reserved, IStorage** out) {
    if (out == nullptr || name == nullptr) return stgInvalidPointer;
    *out = nullptr;
    if (StgIsStorageFile(name) == comOk) return StgOpenStorage(name, priority, mode, exclude, reserved, out);
    shFile* file = shFileOpenRead(name);
    if (file == nullptr) return comFail;
    std::vector<uint8_t> bytes;
    int64_t size = shFileSize(file);
    bool read = false;
    try {
        // A negative size leaves read false, so it ends in comFail like a short read.
        if (size >= 0) {
            bytes.resize(size_t(size));
            read = shFileRead(file, bytes.data(), bytes.size()) == bytes.size();
        }
    } catch (...) {
        read = false;
    }
    shFileClose(file);
    if (!read) return comFail;
    // The root is named by the path because WritePortableFile takes its target from the root's
    // name.
    return ReadInto(MemStorage::NewRoot(MemStorage::backingFile, name), bytes.data(), bytes.size(), out);
}

/*
 * Keeps a tree of named storages and streams in memory behind the COM storage interfaces. A
 * parent's list holds one reference to each element and callers hold their own, so an element
 * dropped from the tree lives on with its holders. Writes append to a stream's bytes, while reads
 * advance one position that belongs to the stream and is shared by its holders. Copies go through
 * the destination's interface, so the destination need not be a MemStorage. Commit passes a
 * file-backed root to the portable writer.
 */
#include "files/mem_storage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "files/portable_storage.h"
#include "platform/com/live.h"
#include "platform/com/storage.h"

namespace {

constexpr uint32_t kCopyMode = 0x1011;  // create, write, exclusive

// Clearing the record first leaves its name null, which is what the caller sees when StatName is
// told to skip the name or cannot copy it.
void FillStat(ComStatStg* out, uint32_t type, uint64_t size, const ComIid& clsid) {
    std::memset(out, 0, sizeof *out);
    out->type = type;
    out->size = size;
    out->clsid = clsid;
}

HRESULT StatName(ComStatStg* out, uint32_t flags, const std::u16string& name) {
    if ((flags & statflagNoName) != 0) return comOk;
    out->name = ComTaskStrDup(name);
    return out->name == nullptr ? stgInsufficientMemory : comOk;
}

// Writes all of bytes through a stream's Write.
HRESULT WriteAll(IStream* stream, const std::vector<uint8_t>& bytes, size_t count) {
    // Goes out in pieces of at most 1 MiB, since Write takes a 32-bit count: 2,500,000 bytes
    // become 1,048,576, 1,048,576 and 402,848. A count of 0 makes no call and succeeds.
    for (size_t at = 0; at < count;) {
        uint32_t chunk = uint32_t(std::min<size_t>(count - at, 1u << 20));
        uint32_t put = 0;
        HRESULT hr = stream->Write(bytes.data() + at, chunk, &put);
        if (hr < 0) return hr;
        // A destination may report success yet take fewer bytes; that counts as a fault and is not
        // retried.
        if (put != chunk) return stgWriteFault;
        at += chunk;
    }
    return comOk;
}

}  // namespace

// ---------------------------------------------------------------- streams

HRESULT MemStream::QueryInterface(const ComIid& iid, void** out) {
    if (out == nullptr) return stgInvalidPointer;
    if (iid == comIidUnknown || iid == comIidStream) {
        AddRef();
        *out = static_cast<IStream*>(this);
        return comOk;
    }
    *out = nullptr;
    return comNotImplemented;
}

uint32_t MemStream::AddRef() {
    return ++refs_;
}

uint32_t MemStream::Release() {
    // The count is kept in a local because refs_ is gone once the object deletes itself.
    uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT MemStream::Read(void* buffer, uint32_t count, uint32_t* read) {
    if (read != nullptr) *read = 0;
    if (buffer == nullptr) return stgInvalidPointer;
    // The comparison comes before the subtraction so that the unsigned difference cannot wrap.
    // With 10 bytes and the reader at 8, asking for 4 gives 2; the next call gives 0, still with
    // comOk, so the end shows only in the count.
    size_t n = reader_ >= data_.size() ? 0 : std::min<size_t>(count, data_.size() - reader_);
    if (n != 0) std::memcpy(buffer, data_.data() + reader_, n);
    reader_ += n;
    if (read != nullptr) *read = uint32_t(n);
    return comOk;
}

HRESULT MemStream::Write(const void* buffer, uint32_t count, uint32_t* written) {
    if (written != nullptr) *written = 0;
    // A null buffer is accepted for an empty write only.
    if (buffer == nullptr && count != 0) return stgInvalidPointer;
    try {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        // When the vector cannot grow, the data stay as they were and the written count stays 0.
        data_.insert(data_.end(), bytes, bytes + count);
    } catch (...) {
        return comOutOfMemory;
    }
    if (written != nullptr) *written = count;
    return comOk;
}

HRESULT MemStream::SetSize(uint64_t size) {
    try {
        // A size beyond what the vector can hold throws as well and comes back as comOutOfMemory.
        // Stat goes on reporting the bytes written, not the room reserved.
        data_.reserve(size_t(size));
    } catch (...) {
        return comOutOfMemory;
    }
    return comOk;
}

HRESULT MemStream::CopyTo(IStream* destination, uint64_t count, uint64_t* read, uint64_t* written) {
    if (read != nullptr) *read = 0;
    if (written != nullptr) *written = 0;
    if (destination == nullptr) return stgInvalidPointer;
    // A count beyond the data is cut to their size, so the largest 64-bit count copies the whole
    // stream. The reader position is neither used nor moved.
    size_t n = size_t(std::min<uint64_t>(count, data_.size()));
    HRESULT hr = WriteAll(destination, data_, n);
    // Both counts stay 0 on failure, even when earlier pieces have already reached the
    // destination.
    if (hr < 0) return hr;
    if (read != nullptr) *read = n;
    if (written != nullptr) *written = n;
    return comOk;
}

HRESULT MemStream::Stat(ComStatStg* out, uint32_t flags) {
    if (out == nullptr) return stgInvalidPointer;
    FillStat(out, stgtyStream, data_.size(), ComIid{});
    return StatName(out, flags, name_);
}

// ---------------------------------------------------------------- storages

MemStorage::MemStorage(uint32_t type, std::u16string name, bool root)
    : type_(type), name_(std::move(name)), root_(root) {
    // Storages are entered in the live registry and streams are not. The destructor takes out the
    // same IStorage pointer that is entered here.
    ComRegisterLive(ComLiveKind::storage, static_cast<IStorage*>(this));
}

MemStorage::~MemStorage() {
    ComUnregisterLive(ComLiveKind::storage, static_cast<IStorage*>(this));
    // Whatever a caller still holds lives on by itself.
    for (MemStream* s : streams_) {
        // The link is cleared before the release: the release may delete the stream, and a stream
        // that survives must not point to a storage that is gone.
        s->parent_ = nullptr;
        s->Release();
    }
    for (MemStorage* c : children_) {
        c->parent_ = nullptr;
        c->Release();
    }
}

MemStorage* MemStorage::NewRoot(uint32_t backing, std::u16string name) {
    try {
        return new MemStorage(backing, std::move(name), true);
    } catch (...) {
        // A failed allocation becomes null here, which CreateTempStorage reports as
        // comOutOfMemory.
        return nullptr;
    }
}

HRESULT MemStorage::QueryInterface(const ComIid& iid, void** out) {
    if (out == nullptr) return stgInvalidPointer;
    if (iid == comIidUnknown || iid == comIidStorage) {
        AddRef();
        *out = static_cast<IStorage*>(this);
        return comOk;
    }
    *out = nullptr;
    return comNotImplemented;
}

uint32_t MemStorage::AddRef() {
    return ++refs_;
}

uint32_t MemStorage::Release() {
    uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

// Adds no reference, so a caller that hands the stream out must add one. Streams and child
// storages are searched separately, so one of each may share a name.
MemStream* MemStorage::FindStream(std::u16string_view name) const {
    for (MemStream* s : streams_)
        if (s->name_ == name) return s;
    return nullptr;
}

MemStorage* MemStorage::FindChild(std::u16string_view name) const {
    for (MemStorage* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

void MemStorage::DropStream(MemStream* stream) {
    // The stream must be in the list, because erasing at the end position is undefined. The list's
    // reference goes last, as it may be the final one.
    streams_.erase(std::find(streams_.begin(), streams_.end(), stream));
    stream->parent_ = nullptr;
    stream->Release();
}

void MemStorage::DropChild(MemStorage* child) {
    children_.erase(std::find(children_.begin(), children_.end(), child));
    child->parent_ = nullptr;
    child->Release();
}

HRESULT MemStorage::CreateStream(const char16_t* name, uint32_t, uint32_t reserved1, uint32_t reserved2,
                                 IStream** out) {
    if (out == nullptr) return stgInvalidPointer;
    if (name == nullptr || reserved1 != 0 || reserved2 != 0) return stgInvalidParameter;
    MemStream* stream = nullptr;
    try {
        stream = new MemStream(this, name);
        // Everything that can fail happens before the old stream is dropped: on failure an
        // existing stream of this name stays in place, and the push_back below needs no new
        // memory.
        streams_.reserve(streams_.size() + 1);
    } catch (...) {
        // Nobody else has seen the new stream yet, so it is deleted directly; null is fine here.
        delete stream;
        return comOutOfMemory;
    }
    if (MemStream* old = FindStream(name)) DropStream(old);
    streams_.push_back(stream);
    stream->AddRef();  // one for the list, one for the caller
    *out = stream;
    return comOk;
}

HRESULT MemStorage::OpenStream(const char16_t* name, void* reserved1, uint32_t, uint32_t reserved2,
                               IStream** out) {
    if (out == nullptr) return stgInvalidPointer;
    if (name == nullptr || reserved1 != nullptr || reserved2 != 0) return stgInvalidParameter;
    MemStream* stream = FindStream(name);
    if (stream == nullptr) return stgFileNotFound;
    // Opening a stream again also sends everyone already reading it back to byte 0.
    stream->reader_ = 0;
    stream->AddRef();
    *out = stream;
    return comOk;
}

HRESULT MemStorage::CreateStorage(const char16_t* name, uint32_t, uint32_t reserved1, uint32_t reserved2,
                                  IStorage** out) {
    if (out == nullptr) return stgInvalidPointer;
    if (name == nullptr || reserved1 != 0 || reserved2 != 0) return stgInvalidParameter;
    MemStorage* child = nullptr;
    try {
        // A child gets type 1 whatever backs its root, so that type alone does not mark a file;
        // root_ does. As with streams, the allocations come before the old child is dropped.
        child = new MemStorage(backingFile, name, false);
        children_.reserve(children_.size() + 1);
    } catch (...) {
        if (child != nullptr) child->Release();
        return comOutOfMemory;
    }
    if (MemStorage* old = FindChild(name)) DropChild(old);
    child->parent_ = this;
    children_.push_back(child);
    child->AddRef();
    *out = child;
    return comOk;
}

HRESULT MemStorage::OpenStorage(const char16_t* name, IStorage* priority, uint32_t, char16_t** exclude,
                                uint32_t reserved, IStorage** out) {
    if (out == nullptr) return stgInvalidPointer;
    if (name == nullptr || priority != nullptr || exclude != nullptr || reserved != 0) return stgInvalidParameter;
    MemStorage* child = FindChild(name);
    if (child == nullptr) return stgFileNotFound;
    // All openers share the one child object, so what one of them writes the others see.
    child->AddRef();
    *out = child;
    return comOk;
}

HRESULT MemStorage::CopyTo(uint32_t excludedIidCount, const ComIid* excludedIids, char16_t** excludedNames,
                           IStorage* destination) {
    if (destination == nullptr) return stgInvalidPointer;
    // Copying onto itself would drop streams from the list while the loop below walks it.
    if (destination == static_cast<IStorage*>(this)) return comFail;
    if (excludedIidCount != 0 || excludedIids != nullptr || excludedNames != nullptr) return stgInvalidParameter;
    for (MemStream* s : streams_) {
        IStream* target = nullptr;
        HRESULT hr = destination->CreateStream(s->name_.c_str(), kCopyMode, 0, 0, &target);
        if (hr < 0) return hr;
        hr = WriteAll(target, s->data_, s->data_.size());
        // Released before the result is checked, so a failed write does not leak the target.
        target->Release();
        if (hr < 0) return hr;
    }
    for (MemStorage* c : children_) {
        IStorage* target = nullptr;
        HRESULT hr = destination->CreateStorage(c->name_.c_str(), kCopyMode, 0, 0, &target);
        if (hr < 0) return hr;
        // The recursion copies the child's own streams and storages. A failure at any depth stops
        // the whole copy, and what was already copied stays in the destination.
        hr = c->CopyTo(0, nullptr, nullptr, target);
        target->Release();
        if (hr < 0) return hr;
    }
    return comOk;
}

HRESULT MemStorage::Commit(uint32_t) {
    // Tested before the type, because children also carry the file type and would otherwise be
    // written out as files of their own.
    if (!root_) return comFail;
    if (type_ == backingMemory) return comNotImplemented;
    return WritePortableFile(this);
}

HRESULT MemStorage::SetClass(const ComIid& clsid) {
    // Reported by Stat and, for a child, in its parent's enumeration.
    clsid_ = clsid;
    return comOk;
}

HRESULT MemStorage::EnumElements(uint32_t, void*, uint32_t, IEnumStatStg** out) {
    if (out == nullptr) return stgInvalidPointer;
    *out = nullptr;
    try {
        // The two lists run in step: the name at an index belongs to the record at that index,
        // whose own name field stays null. Both hold copies, so later changes to the tree do not
        // reach the enumerator.
        std::vector<ComStatStg> records;
        std::vector<std::u16string> names;
        for (const MemStream* stream : streams_) {
            records.emplace_back();
            FillStat(&records.back(), stgtyStream, stream->Data().size(), ComIid{});
            names.push_back(stream->Name());
        }
        for (const MemStorage* child : children_) {
            records.emplace_back();
            FillStat(&records.back(), stgtyStorage, 0, child->clsid_);
            names.push_back(child->name_);
        }
        *out = NewElementEnum(std::move(records), std::move(names));
    } catch (...) {
        return comOutOfMemory;
    }
    return *out != nullptr ? comOk : comOutOfMemory;
}

HRESULT MemStorage::Stat(ComStatStg* out, uint32_t flags) {
    if (out == nullptr) return stgInvalidPointer;
    FillStat(out, type_, 0, clsid_);
    return StatName(out, flags, name_);
}

HRESULT CreateTempStorage(const char16_t* name, uint32_t, uint32_t, IStorage** out) {
    if (out == nullptr) return stgInvalidPointer;
    *out = MemStorage::NewRoot(MemStorage::backingMemory, name != nullptr ? name : u"Temp");
    return *out == nullptr ? comOutOfMemory : comOk;
}

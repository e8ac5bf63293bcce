// The nodes of a compound-file tree (see storage.h); reading and writing the
// file is compound_file.cpp.
#include "platform/com/storage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/com/compound_internal.h"
#include "platform/com/live.h"
#include "platform/shr/text16.h"

namespace {

// A name an element may take: 1 to 31 characters, none of "/\:!" and no
// control character below 0x20 except the leading marks of reserved names
// (1 to 5).
HRESULT CheckName(const char16_t* name) {
    if (name == nullptr) return stgInvalidPointer;
    size_t n = std::char_traits<char16_t>::length(name);
    if (n == 0 || n > comMaxElementName) return stgInvalidName;
    for (size_t i = 0; i < n; ++i) {
        char16_t c = name[i];
        // The reserved-name marks pass only as the first character: u"\1Entries" is accepted,
        // u"A\1" is not.
        if (c == u'/' || c == u'\\' || c == u':' || c == u'!') return stgInvalidName;
        if (c < 0x20 && !(i == 0 && c >= 1 && c <= 5)) return stgInvalidName;
    }
    return comOk;
}

void FillStat(ComStatStg* out, uint32_t type, uint64_t size, uint32_t mode, const ComIid& clsid) {
    // Zeroing leaves the name null, which is what a caller passing statflagNoName gets back and
    // what the enumerator's stored records rely on.
    std::memset(out, 0, sizeof *out);
    out->type = type;
    out->size = size;
    out->mode = mode;
    out->clsid = clsid;
}

HRESULT StatName(ComStatStg* out, uint32_t flags, std::u16string_view name) {
    if ((flags & statflagNoName) != 0) return comOk;
    out->name = ComTaskStrDup(name);
    return out->name == nullptr ? stgInsufficientMemory : comOk;
}

// A snapshot of a storage's elements, handed out one record at a time.
class ElementEnum final : public IEnumStatStg, public ComObject {
public:
    // The records carry no names: a record's name is a raw block that its receiver frees, so a
    // stored one could not be handed out twice. The texts stay in names_, matched to the records
    // by index, and whoever builds an enumerator must fill that list too.
    explicit ElementEnum(std::vector<ComStatStg> records) : records_(std::move(records)) {}
    HRESULT QueryInterface(const ComIid& iid, void** out) override { return ComObject::QueryInterface(iid, out); }
    uint32_t AddRef() override { return ComObject::AddRef(); }
    uint32_t Release() override { return ComObject::Release(); }
    HRESULT Next(uint32_t count, ComStatStg* out, uint32_t* fetched) override {
        if (fetched != nullptr) *fetched = 0;
        if (out == nullptr && count != 0) return stgInvalidPointer;
        uint32_t n = 0;
        while (n < count && at_ < records_.size()) {
            out[n] = records_[at_];
            // Each record gets its own copy of the name, which the caller frees with ComTaskFree.
            out[n].name = ComTaskStrDup(names_[at_]);
            if (out[n].name == nullptr) {
                for (uint32_t i = 0; i < n; ++i) ComTaskFree(out[i].name);
                return stgInsufficientMemory;
            }
            ++n;
            ++at_;
        }
        if (fetched != nullptr) *fetched = n;
        // Running out of elements is no error: with 3 left, Next(5) fills 3 records, sets *fetched
        // to 3 and answers comFalse.
        return n == count ? comOk : comFalse;
    }
    HRESULT Skip(uint32_t count) override {
        // Clamping to what is left keeps at_ within the list: with 2 left, Skip(5) moves 2 and
        // answers comFalse.
        size_t left = records_.size() - at_;
        at_ += std::min<size_t>(count, left);
        return count <= left ? comOk : comFalse;
    }
    HRESULT Reset() override {
        at_ = 0;
        return comOk;
    }
    HRESULT Clone(IEnumStatStg** out) override {
        if (out == nullptr) return stgInvalidPointer;
        auto* copy = new (std::nothrow) ElementEnum(records_);
        if (copy == nullptr) return comOutOfMemory;
        copy->names_ = names_;
        // The copy goes on from the same place in the same snapshot; afterwards the two positions
        // move independently.
        copy->at_ = at_;
        *out = copy;
        return comOk;
    }
    std::vector<std::u16string> names_;

private:
    ~ElementEnum() override = default;
    void* FindInterface(const ComIid& iid) override {
        // With two base classes the void pointer must hold the address of the interface part, so
        // the cast comes before the conversion to void*.
        return iid == comIidEnumStatStg || iid == comIidUnknown ? static_cast<IEnumStatStg*>(this) : nullptr;
    }
    std::vector<ComStatStg> records_;
    size_t at_ = 0;
};

}  // namespace

// names[i] belongs to records[i], and the lists must be equally long, since Next checks its
// position against the records alone. Null when the enumerator can't be allocated.
IEnumStatStg* NewElementEnum(std::vector<ComStatStg> records, std::vector<std::u16string> names) {
    auto* list = new (std::nothrow) ElementEnum(std::move(records));
    if (list != nullptr) list->names_ = std::move(names);
    return list;
}

char16_t* ComTaskStrDup(std::u16string_view text) {
    auto* copy = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
    if (copy == nullptr) return nullptr;
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!text.empty()) std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
    copy[text.size()] = u'\0';
    return copy;
}

void ComTaskFree(void* block) {
    std::free(block);
}

// ---------------------------------------------------------------- streams

ComStream::ComStream(std::shared_ptr<CompoundTree> tree, std::shared_ptr<CompoundStreamData> data,
                     std::u16string name)
    : tree_(std::move(tree)), data_(std::move(data)), name_(std::move(name)) {}

HRESULT ComStream::Read(void* buffer, uint32_t count, uint32_t* read) {
    if (read != nullptr) *read = 0;
    if (buffer == nullptr && count != 0) return stgInvalidPointer;
    const std::vector<uint8_t>& bytes = data_->bytes;
    uint64_t size = bytes.size();
    // A position at or past the end reads nothing, and the test also keeps the unsigned
    // subtraction from wrapping. With 10 bytes and position 8, a request for 5 gives 2. A short
    // read still answers comOk, so the caller learns of it only through *read.
    uint64_t n = position_ >= size ? 0 : std::min<uint64_t>(count, size - position_);
    if (n != 0) std::memcpy(buffer, bytes.data() + position_, size_t(n));
    position_ += n;
    if (read != nullptr) *read = uint32_t(n);
    return comOk;
}

HRESULT ComStream::Write(const void* buffer, uint32_t count, uint32_t* written) {
    if (written != nullptr) *written = 0;
    if (buffer == nullptr && count != 0) return stgInvalidPointer;
    // Once the root storage is gone nothing would carry the change to the file, so a stream that
    // outlives it can no longer be written. Reading goes on, as the stream shares ownership of its
    // bytes.
    if (!tree_->rootAlive) return stgReverted;
    if (!tree_->Writable()) return stgAccessDenied;
    std::vector<uint8_t>& bytes = data_->bytes;
    uint64_t end = position_ + count;
    try {
        // Seek may have left the position past the end; resize then fills the gap with zeros. With
        // 4 bytes, position 10 and count 2, the stream grows to 12 and bytes 4 to 9 are zero.
        if (end > bytes.size()) bytes.resize(size_t(end));
    } catch (...) {
        return comOutOfMemory;
    }
    if (count != 0) std::memcpy(bytes.data() + position_, buffer, count);
    position_ = end;
    tree_->dirty = true;
    if (written != nullptr) *written = count;
    return comOk;
}

HRESULT ComStream::Seek(int64_t offset, ComSeekOrigin origin, uint64_t* position) {
    if (origin != comSeekSet && origin != comSeekCurrent && origin != comSeekEnd) return stgInvalidFunction;
    int64_t base = origin == comSeekSet ? 0 : origin == comSeekCurrent ? int64_t(position_) : int64_t(Size());
    int64_t target = base + offset;
    // A target before the start is refused and the position stays as it was; one past the end is
    // allowed. In a stream of 10 bytes, an offset of -3 from the end gives 7, while -11 gives -1
    // and fails.
    if (target < 0) return comSeekError;
    position_ = uint64_t(target);
    if (position != nullptr) *position = position_;
    return comOk;
}

HRESULT ComStream::SetSize(uint64_t size) {
    if (!tree_->rootAlive) return stgReverted;
    if (!tree_->Writable()) return stgAccessDenied;
    try {
        // Growing adds zero bytes. The position is not moved, so after a cut it may lie past the
        // end, where Read returns nothing.
        data_->bytes.resize(size_t(size));
    } catch (...) {
        return comOutOfMemory;
    }
    tree_->dirty = true;
    return comOk;
}

HRESULT ComStream::CopyTo(IStream* destination, uint64_t count, uint64_t* read, uint64_t* written) {
    if (read != nullptr) *read = 0;
    if (written != nullptr) *written = 0;
    if (destination == nullptr) return stgInvalidPointer;
    uint64_t size = Size();
    uint64_t n = position_ >= size ? 0 : std::min(count, size - position_);
    uint64_t done = 0;
    while (done < n) {
        // Write takes a 32-bit count, so the 64-bit length goes over in pieces of at most 1 MiB:
        // 2.5 MiB takes three writes, the last of half a MiB.
        uint32_t chunk = uint32_t(std::min<uint64_t>(n - done, 1u << 20));
        uint32_t put = 0;
        HRESULT hr = destination->Write(data_->bytes.data() + position_ + done, chunk, &put);
        done += put;
        if (hr < 0 || put != chunk) {
            // After a failure the position stands just behind the bytes the destination reported
            // as taken, and both counts give that same number. A short write without an error code
            // becomes stgWriteFault.
            position_ += done;
            if (read != nullptr) *read = done;
            if (written != nullptr) *written = done;
            return hr < 0 ? hr : stgWriteFault;
        }
    }
    position_ += n;
    if (read != nullptr) *read = n;
    if (written != nullptr) *written = n;
    return comOk;
}

HRESULT ComStream::Stat(ComStatStg* out, uint32_t flags) {
    if (out == nullptr) return stgInvalidPointer;
    FillStat(out, stgtyStream, Size(), tree_->mode, ComIid{});
    return StatName(out, flags, name_);
}

HRESULT ComStream::Clone(IStream** out) {
    if (out == nullptr) return stgInvalidPointer;
    *out = nullptr;
    // The clone shares the bytes, so a write through either stream shows in both; only the
    // position is separate.
    auto* copy = new (std::nothrow) ComStream(tree_, data_, name_);
    if (copy == nullptr) return comOutOfMemory;
    copy->position_ = position_;
    *out = copy;
    return comOk;
}

uint64_t ComStream::Size() const {
    return data_->bytes.size();
}

void* ComStream::FindInterface(const ComIid& iid) {
    return iid == comIidStream || iid == comIidUnknown ? static_cast<IStream*>(this) : nullptr;
}

// ---------------------------------------------------------------- storages

ComStorage* CompoundAccess::NewNode(std::shared_ptr<CompoundTree> tree, bool root, std::u16string_view name) {
    ComStorage* node = nullptr;
    try {
        node = new ComStorage(std::move(tree));
        node->name_ = name;
    } catch (...) {
        delete node;
        return nullptr;
    }
    node->root_ = root;
    // Registered only once the node is complete. The destructor unregisters it by the same
    // IStorage pointer, so both places need the same cast.
    ComRegisterLive(ComLiveKind::storage, static_cast<IStorage*>(node));
    return node;
}

ComStorage* ComStorage::Create() {
    std::shared_ptr<CompoundTree> tree;
    try {
        tree = std::make_shared<CompoundTree>();
    } catch (...) {
        return nullptr;
    }
    return CompoundAccess::NewNode(std::move(tree), true);
}

ComStorage::ComStorage(std::shared_ptr<CompoundTree> tree) : tree_(std::move(tree)) {}

ComStorage::~ComStorage() {
    ComUnregisterLive(ComLiveKind::storage, static_cast<IStorage*>(this));
    // Only the root deals with the file. It must write before the children are released below, as
    // the tree is written from these nodes. A transacted root that was not committed drops its
    // changes here, and a tree without a path has nowhere to go.
    if (root_) {
        // Without transactions a file opened for writing keeps what was
        // written, as when every change had gone to the file at once.
        if (tree_->dirty && tree_->Writable() && (tree_->mode & stgmTransacted) == 0 && !tree_->path.empty() &&
            !tree_->deleteOnRelease) {
            WriteCompoundTree(this, tree_->path, nullptr);
        }
        // Streams and storages still held by others share the tree, and from here on their changes
        // answer stgReverted.
        tree_->rootAlive = false;
    }
    for (Element& e : elements_)
        if (e.storage != nullptr) e.storage->Release();
}

void* ComStorage::FindInterface(const ComIid& iid) {
    return iid == comIidStorage || iid == comIidUnknown ? static_cast<IStorage*>(this) : nullptr;
}

// A linear search without regard to case. The result points into elements_, so it must not be used
// after an element is added or removed.
ComStorage::Element* ComStorage::Find(const char16_t* name) {
    for (Element& e : elements_)
        if (text16::CompareNoCase(e.name, name) == 0) return &e;
    return nullptr;
}

HRESULT ComStorage::Writable() const {
    if (!tree_->rootAlive) return stgReverted;
    return tree_->Writable() ? comOk : stgAccessDenied;
}

HRESULT ComStorage::CheckCreate(const char16_t* name, uint32_t mode, uint32_t reserved1, uint32_t reserved2,
                                Element** existing) {
    if (reserved1 != 0 || reserved2 != 0) return stgInvalidParameter;
    HRESULT hr = CheckName(name);
    if (hr < 0) return hr;
    if ((hr = Writable()) < 0) return hr;
    *existing = Find(name);
    // *existing is set on this path whatever the answer. comOk with a non-null *existing means
    // that stgmCreate was given and the caller has to remove the old element before adding its
    // own.
    return *existing != nullptr && (mode & stgmCreate) == 0 ? stgFileAlreadyExists : comOk;
}

HRESULT ComStorage::CreateStream(const char16_t* name, uint32_t mode, uint32_t reserved1, uint32_t reserved2,
                                 IStream** out) {
    if (out == nullptr) return stgInvalidPointer;
    *out = nullptr;
    Element* e = nullptr;
    HRESULT hr = CheckCreate(name, mode, reserved1, reserved2, &e);
    if (hr < 0) return hr;
    std::shared_ptr<CompoundStreamData> data;
    ComStream* stream = nullptr;
    try {
        data = std::make_shared<CompoundStreamData>();
        // The new data and stream are made before the old element is removed, so running out of
        // memory here leaves the old one in place.
        stream = new ComStream(tree_, data, name);
        // This erases what e points to, so e serves only as a flag. The new element goes to the
        // end of the list and does not take the old one's place. Streams still open on the old
        // element keep its detached bytes.
        if (e != nullptr) DestroyElement(name);
        elements_.push_back(Element{name, data, nullptr});
    } catch (...) {
        delete stream;
        return comOutOfMemory;
    }
    tree_->dirty = true;
    *out = stream;
    return comOk;
}

HRESULT ComStorage::OpenStream(const char16_t* name, void* reserved1, uint32_t, uint32_t reserved2, IStream** out) {
    if (out == nullptr) return stgInvalidPointer;
    *out = nullptr;
    if (reserved1 != nullptr || reserved2 != 0) return stgInvalidParameter;
    HRESULT hr = CheckName(name);
    // No element can have such a name, so looking for one is simply a miss. A null name keeps its
    // own error.
    if (hr < 0) return hr == stgInvalidName ? stgFileNotFound : hr;
    Element* e = Find(name);
    if (e == nullptr || e->stream == nullptr) return stgFileNotFound;
    // The stream object works straight on the bytes in memory, so they must be loaded before it is
    // handed out.
    if ((hr = e->stream->Load()) < 0) return hr;
    auto* stream = new (std::nothrow) ComStream(tree_, e->stream, e->name);
    if (stream == nullptr) return comOutOfMemory;
    *out = stream;
    return comOk;
}

HRESULT ComStorage::CreateStorage(const char16_t* name, uint32_t mode, uint32_t reserved1, uint32_t reserved2,
                                  IStorage** out) {
    if (out == nullptr) return stgInvalidPointer;
    *out = nullptr;
    Element* e = nullptr;
    HRESULT hr = CheckCreate(name, mode, reserved1, reserved2, &e);
    if (hr < 0) return hr;
    ComStorage* child = CompoundAccess::NewNode(tree_, false, name);
    if (child == nullptr) return comOutOfMemory;
    try {
        if (e != nullptr) DestroyElement(name);
        elements_.push_back(Element{name, nullptr, child});
    } catch (...) {
        child->Release();
        return comOutOfMemory;
    }
    tree_->dirty = true;
    // The node now has two references: the first belongs to elements_ and is dropped by
    // DestroyElement or the parent's destructor, this one belongs to the caller.
    child->AddRef();
    *out = child;
    return comOk;
}

HRESULT ComStorage::OpenStorage(const char16_t* name, IStorage* priority, uint32_t, char16_t** exclude,
                                uint32_t reserved, IStorage** out) {
    if (out == nullptr) return stgInvalidPointer;
    *out = nullptr;
    if (reserved != 0) return stgInvalidParameter;
    if (priority != nullptr || exclude != nullptr) return comNotImplemented;
    HRESULT hr = CheckName(name);
    if (hr < 0) return hr == stgInvalidName ? stgFileNotFound : hr;
    Element* e = Find(name);
    if (e == nullptr || e->storage == nullptr) return stgFileNotFound;
    // Each open hands out the same node with one more reference, so everyone who opens this
    // storage sees the others' changes at once.
    e->storage->AddRef();
    *out = e->storage;
    return comOk;
}

HRESULT ComStorage::CopyTo(uint32_t excludedIidCount, const ComIid*, char16_t** excludedNames,
                           IStorage* destination) {
    if (destination == nullptr) return stgInvalidPointer;
    if (destination == static_cast<IStorage*>(this)) return comFail;
    if (excludedIidCount != 0 || excludedNames != nullptr) return stgInvalidParameter;
    // stgmCreate asks the destination to replace elements of the same name, so a storage found
    // there is not merged with the one copied.
    const uint32_t mode = stgmCreate | stgmReadWrite | stgmShareExclusive;
    for (Element& e : elements_) {
        HRESULT hr = comOk;
        if (e.stream != nullptr) {
            if ((hr = e.stream->Load()) < 0) return hr;
            IStream* target = nullptr;
            if ((hr = destination->CreateStream(e.name.c_str(), mode, 0, 0, &target)) < 0) return hr;
            const std::vector<uint8_t>& bytes = e.stream->bytes;
            for (size_t at = 0; at < bytes.size() && hr >= 0;) {
                uint32_t chunk = uint32_t(std::min<size_t>(bytes.size() - at, 1u << 20));
                uint32_t put = 0;
                hr = target->Write(bytes.data() + at, chunk, &put);
                if (hr >= 0 && put != chunk) hr = stgWriteFault;
                at += chunk;
            }
            // Released before hr is looked at, so a failed write doesn't leak the target. The copy
            // stops at the first failure, and elements copied before it stay in the destination.
            target->Release();
        } else {
            IStorage* target = nullptr;
            if ((hr = destination->CreateStorage(e.name.c_str(), mode, 0, 0, &target)) < 0) return hr;
            hr = e.storage->CopyTo(0, nullptr, nullptr, target);
            target->Release();
        }
        if (hr < 0) return hr;
    }
    ComIid none{};
    // A storage without a class leaves the destination's class as it is.
    if (clsid_ != none) destination->SetClass(clsid_);
    return comOk;
}

HRESULT ComStorage::Commit(uint32_t) {
    if (!tree_->rootAlive) return stgReverted;
    // Only a writable root with a path has a file to write; for a child storage the call succeeds
    // and does nothing, so changes below it wait for the root.
    if (!root_ || tree_->path.empty() || !tree_->Writable()) return comOk;
    HRESULT hr = WriteCompoundTree(this, tree_->path, nullptr);
    // Cleared only on success: after a failed write the tree stays dirty, and a root without
    // transactions tries once more in its destructor.
    if (hr >= 0) tree_->dirty = false;
    return hr;
}

HRESULT ComStorage::EnumElements(uint32_t reserved1, void* reserved2, uint32_t reserved3, IEnumStatStg** out) {
    if (out == nullptr) return stgInvalidPointer;
    *out = nullptr;
    if (reserved1 != 0 || reserved2 != nullptr || reserved3 != 0) return stgInvalidParameter;
    try {
        std::vector<ComStatStg> records;
        std::vector<std::u16string> names;
        // Records and names are filled in step, one of each per element. They are copies, so later
        // changes to the storage don't show in an enumerator already handed out.
        for (const Element& e : elements_) {
            ComStatStg r;
            if (e.stream != nullptr) {
                FillStat(&r, stgtyStream, e.stream->Size(), tree_->mode, ComIid{});
            } else {
                FillStat(&r, stgtyStorage, 0, tree_->mode, e.storage->clsid_);
            }
            records.push_back(r);
            names.push_back(e.name);
        }
        *out = NewElementEnum(std::move(records), std::move(names));
    } catch (...) {
        return comOutOfMemory;
    }
    return *out != nullptr ? comOk : comOutOfMemory;
}

HRESULT ComStorage::DestroyElement(const char16_t* name) {
    HRESULT hr = CheckName(name);
    if (hr < 0) return hr == stgInvalidName ? stgFileNotFound : hr;
    if ((hr = Writable()) < 0) return hr;
    for (auto it = elements_.begin(); it != elements_.end(); ++it) {
        if (text16::CompareNoCase(it->name, name) != 0) continue;
        ComStorage* child = it->storage;
        // The element leaves the list before its node is released, so the list never holds a
        // pointer to a destroyed node. A caller with its own reference keeps the node alive,
        // detached from this storage.
        elements_.erase(it);
        if (child != nullptr) child->Release();
        tree_->dirty = true;
        return comOk;
    }
    return stgFileNotFound;
}

HRESULT ComStorage::RenameElement(const char16_t* oldName, const char16_t* newName) {
    HRESULT hr = CheckName(newName);
    if (hr < 0) return hr;
    if ((hr = Writable()) < 0) return hr;
    Element* e = oldName != nullptr ? Find(oldName) : nullptr;
    if (e == nullptr) return stgFileNotFound;
    Element* other = Find(newName);
    // The search ignores case, so a change of case alone, "abc" to "ABC", finds the element itself
    // and must be let through.
    if (other != nullptr && other != e) return stgFileAlreadyExists;
    e->name = newName;
    // A storage node keeps its own copy of the name for Stat, which has to follow. Streams already
    // open hold the name they were opened with.
    if (e->storage != nullptr) e->storage->name_ = newName;
    tree_->dirty = true;
    return comOk;
}

HRESULT ComStorage::SetClass(const ComIid& clsid) {
    HRESULT hr = Writable();
    if (hr < 0) return hr;
    clsid_ = clsid;
    tree_->dirty = true;
    return comOk;
}

HRESULT ComStorage::Stat(ComStatStg* out, uint32_t flags) {
    if (out == nullptr) return stgInvalidPointer;
    FillStat(out, stgtyStorage, 0, tree_->mode, clsid_);
    // The root has no element name, so its file path stands in for one.
    if (!root_) return StatName(out, flags, name_);
    return StatName(out, flags, text16::FromUtf8(tree_->path));
}

HRESULT ComStorage::CreateStream(const char16_t* name, bool replace, ComStream** out) {
    IStream* stream = nullptr;
    // A null out is passed on as null, so the interface method refuses it with stgInvalidPointer
    // before anything is created. Without replace, an existing name answers stgFileAlreadyExists.
    HRESULT hr = CreateStream(name, replace ? stgmCreate | stgmReadWrite : stgmReadWrite, 0, 0, out ? &stream : nullptr);
    if (out != nullptr) *out = static_cast<ComStream*>(stream);
    return hr;
}

HRESULT ComStorage::OpenStream(const char16_t* name, ComStream** out) {
    IStream* stream = nullptr;
    HRESULT hr = OpenStream(name, nullptr, stgmRead | stgmShareExclusive, 0, out ? &stream : nullptr);
    // The cast down holds because OpenStream makes its streams as ComStream; after a failure the
    // pointer is null and stays so.
    if (out != nullptr) *out = static_cast<ComStream*>(stream);
    return hr;
}

HRESULT ComStorage::CreateStorage(const char16_t* name, ComStorage** out) {
    IStorage* storage = nullptr;
    HRESULT hr = CreateStorage(name, stgmReadWrite | stgmShareExclusive, 0, 0, out ? &storage : nullptr);
    if (out != nullptr) *out = static_cast<ComStorage*>(storage);
    return hr;
}

HRESULT ComStorage::OpenStorage(const char16_t* name, ComStorage** out) {
    IStorage* storage = nullptr;
    HRESULT hr = OpenStorage(name, nullptr, stgmRead | stgmShareExclusive, nullptr, 0, out ? &storage : nullptr);
    // The caller owns the reference OpenStorage added and must release it.
    if (out != nullptr) *out = static_cast<ComStorage*>(storage);
    return hr;
}

std::vector<std::u16string> ComStorage::ElementNames() const {
    std::vector<std::u16string> names;
    for (const Element& e : elements_) names.push_back(e.name);
    return names;
}

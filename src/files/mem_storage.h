// The engine's own structured storage: storages and streams in memory,
// behind the same interfaces as compound files. Streams are written once,
// front to back, and read front to back after OpenStream; element names
// compare exactly and have no length limit. A root is backed by memory
// (type 3) or by a file (type 1), where Commit writes the tree in the
// portable storage form (portable_storage.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/istorage.h"

struct shFile;
class MemStorage;

class MemStream final : public IStream {
public:
    HRESULT QueryInterface(const ComIid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // From the reader's position, never beyond the data.
    HRESULT Read(void* buffer, uint32_t count, uint32_t* read) override;
    // Appends at the end; always writes everything.
    HRESULT Write(const void* buffer, uint32_t count, uint32_t* written) override;
    HRESULT Seek(int64_t, ComSeekOrigin, uint64_t*) override { return comNotImplemented; }
    // Reserves room for that many bytes; the data stay as they are.
    HRESULT SetSize(uint64_t size) override;
    // That many bytes of the data, from its start, through the
    // destination's Write.
    HRESULT CopyTo(IStream* destination, uint64_t count, uint64_t* read, uint64_t* written) override;
    HRESULT Commit(uint32_t) override { return comNotImplemented; }
    HRESULT Revert() override { return comNotImplemented; }
    HRESULT LockRegion(uint64_t, uint64_t, uint32_t) override { return stgInvalidFunction; }
    HRESULT UnlockRegion(uint64_t, uint64_t, uint32_t) override { return stgInvalidFunction; }
    HRESULT Stat(ComStatStg* out, uint32_t flags) override;
    HRESULT Clone(IStream**) override { return comNotImplemented; }

    const std::u16string& Name() const { return name_; }
    const std::vector<uint8_t>& Data() const { return data_; }

private:
    friend class MemStorage;
    friend struct PortableForm;
    MemStream(MemStorage* parent, std::u16string name) : parent_(parent), name_(std::move(name)) {}
    ~MemStream() = default;
    std::atomic<uint32_t> refs_{1};
    MemStorage* parent_;  // null once the storage let the stream go
    std::u16string name_;
    std::vector<uint8_t> data_;
    size_t reader_ = 0;
};

class MemStorage final : public IStorage {
public:
    enum : uint32_t { backingFile = 1, backingMemory = 3 };

    // A new empty root (one reference): memory backed, or file backed with
    // the file's path as its name.
    static MemStorage* NewRoot(uint32_t backing, std::u16string name);

    HRESULT QueryInterface(const ComIid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // An existing stream of that name is let go first; the new one is
    // appended.
    HRESULT CreateStream(const char16_t* name, uint32_t mode, uint32_t reserved1, uint32_t reserved2,
                         IStream** out) override;
    // The stream itself (one more reference), its reader back at the start.
    HRESULT OpenStream(const char16_t* name, void* reserved1, uint32_t mode, uint32_t reserved2,
                       IStream** out) override;
    // An existing child of that name is let go with everything in it first.
    HRESULT CreateStorage(const char16_t* name, uint32_t mode, uint32_t reserved1, uint32_t reserved2,
                          IStorage** out) override;
    HRESULT OpenStorage(const char16_t* name, IStorage* priority, uint32_t mode, char16_t** exclude,
                        uint32_t reserved, IStorage** out) override;
    HRESULT CopyTo(uint32_t excludedIidCount, const ComIid* excludedIids, char16_t** excludedNames,
                   IStorage* destination) override;
    HRESULT MoveElementTo(const char16_t*, IStorage*, const char16_t*, uint32_t) override { return comNotImplemented; }
    // A child gives comFail, a memory root comNotImplemented; a file root
    // writes its file.
    HRESULT Commit(uint32_t flags) override;
    HRESULT Revert() override { return comNotImplemented; }
    // Its streams, then its child storages, in creation order.
    HRESULT EnumElements(uint32_t reserved1, void* reserved2, uint32_t reserved3, IEnumStatStg** out) override;
    HRESULT DestroyElement(const char16_t*) override { return comNotImplemented; }
    HRESULT RenameElement(const char16_t*, const char16_t*) override { return comNotImplemented; }
    HRESULT SetElementTimes(const char16_t*, const ComFileTime*, const ComFileTime*, const ComFileTime*) override {
        return comNotImplemented;
    }
    HRESULT SetClass(const ComIid& clsid) override;
    HRESULT SetStateBits(uint32_t, uint32_t) override { return comOk; }
    // Type 1 or 3 (a memory root is a byte-array storage), size 0.
    HRESULT Stat(ComStatStg* out, uint32_t flags) override;

    const std::u16string& Name() const { return name_; }
    uint32_t Type() const { return type_; }
    bool IsRoot() const { return root_; }
    const std::vector<MemStream*>& Streams() const { return streams_; }
    const std::vector<MemStorage*>& Children() const { return children_; }

private:
    friend struct PortableForm;
    MemStorage(uint32_t type, std::u16string name, bool root);
    ~MemStorage();
    MemStream* FindStream(std::u16string_view name) const;
    MemStorage* FindChild(std::u16string_view name) const;
    // Unlinks and releases the list's reference.
    void DropStream(MemStream* stream);
    void DropChild(MemStorage* child);

    std::atomic<uint32_t> refs_{1};
    uint32_t type_;
    std::u16string name_;
    bool root_;
    ComIid clsid_{};
    MemStorage* parent_ = nullptr;  // null for a root, and once the parent let it go
    std::vector<MemStorage*> children_;  // creation order, one reference each
    std::vector<MemStream*> streams_;    // creation order, one reference each
};

// A new, empty, memory-backed root named "Temp" (or name) with one
// reference; the mode and reserved word are not used.
HRESULT CreateTempStorage(const char16_t* name, uint32_t mode, uint32_t reserved, IStorage** out);

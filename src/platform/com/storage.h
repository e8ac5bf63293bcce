// Compound-file storages: a tree of named streams and child storages,
// reference counted, whose byte form on disk is the OLE compound file.
// Element names compare without case, as in compound files, and are at most
// 31 characters without "/", "\", ":" and "!". A tree lives in memory: it is
// read from its file through libgsf when opened (the stream bytes when a
// stream is first opened) and written back whole through libgsf at the
// root's Commit, or at its last Release when it was opened for writing
// without transactions. A tree made by ComStorage::Create has no file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/istorage.h"

// Longest element name, in characters.
constexpr size_t comMaxElementName = 31;

struct CompoundTree;
struct CompoundStreamData;

class ComStream final : public IStream, public ComObject {
public:
    HRESULT QueryInterface(const ComIid& iid, void** out) override { return ComObject::QueryInterface(iid, out); }
    uint32_t AddRef() override { return ComObject::AddRef(); }
    uint32_t Release() override { return ComObject::Release(); }
    // Reads up to count bytes at the position; *read (may be null) gets the
    // number read.
    HRESULT Read(void* buffer, uint32_t count, uint32_t* read) override;
    HRESULT Write(const void* buffer, uint32_t count, uint32_t* written) override;
    // Moves the position; a position before the start is refused.
    HRESULT Seek(int64_t offset, ComSeekOrigin origin, uint64_t* position) override;
    HRESULT SetSize(uint64_t size) override;
    HRESULT CopyTo(IStream* destination, uint64_t count, uint64_t* read, uint64_t* written) override;
    HRESULT Commit(uint32_t) override { return comOk; }
    HRESULT Revert() override { return comOk; }
    HRESULT LockRegion(uint64_t, uint64_t, uint32_t) override { return stgInvalidFunction; }
    HRESULT UnlockRegion(uint64_t, uint64_t, uint32_t) override { return stgInvalidFunction; }
    HRESULT Stat(ComStatStg* out, uint32_t flags) override;
    // A second stream over the same bytes at the same position.
    HRESULT Clone(IStream** out) override;
    uint64_t Size() const;

private:
    friend class ComStorage;
    ComStream(std::shared_ptr<CompoundTree> tree, std::shared_ptr<CompoundStreamData> data, std::u16string name);
    ~ComStream() override = default;
    void* FindInterface(const ComIid& iid) override;
    std::shared_ptr<CompoundTree> tree_;
    std::shared_ptr<CompoundStreamData> data_;  // shared with the storage's element
    std::u16string name_;
    uint64_t position_ = 0;
};

class ComStorage final : public IStorage, public ComObject {
public:
    // A new, empty storage without a file (one reference).
    static ComStorage* Create();

    HRESULT QueryInterface(const ComIid& iid, void** out) override { return ComObject::QueryInterface(iid, out); }
    uint32_t AddRef() override { return ComObject::AddRef(); }
    uint32_t Release() override { return ComObject::Release(); }
    // With stgmCreate in the mode an element of that name is replaced;
    // without it an existing one gives stgFileAlreadyExists.
    HRESULT CreateStream(const char16_t* name, uint32_t mode, uint32_t reserved1, uint32_t reserved2,
                         IStream** out) override;
    HRESULT OpenStream(const char16_t* name, void* reserved1, uint32_t mode, uint32_t reserved2,
                       IStream** out) override;
    HRESULT CreateStorage(const char16_t* name, uint32_t mode, uint32_t reserved1, uint32_t reserved2,
                          IStorage** out) override;
    // Priority storages and exclusions are not supported (comNotImplemented).
    HRESULT OpenStorage(const char16_t* name, IStorage* priority, uint32_t mode, char16_t** exclude,
                        uint32_t reserved, IStorage** out) override;
    // Copies every element into the destination (replacing elements of the
    // same names there); exclusions are not supported.
    HRESULT CopyTo(uint32_t excludedIidCount, const ComIid* excludedIids, char16_t** excludedNames,
                   IStorage* destination) override;
    HRESULT MoveElementTo(const char16_t*, IStorage*, const char16_t*, uint32_t) override { return comNotImplemented; }
    // At the root of a tree with a file: writes the file; elsewhere nothing.
    HRESULT Commit(uint32_t flags) override;
    HRESULT Revert() override { return comNotImplemented; }
    HRESULT EnumElements(uint32_t reserved1, void* reserved2, uint32_t reserved3, IEnumStatStg** out) override;
    HRESULT DestroyElement(const char16_t* name) override;
    HRESULT RenameElement(const char16_t* oldName, const char16_t* newName) override;
    HRESULT SetElementTimes(const char16_t*, const ComFileTime*, const ComFileTime*, const ComFileTime*) override {
        return comOk;
    }
    HRESULT SetClass(const ComIid& clsid) override;
    HRESULT SetStateBits(uint32_t, uint32_t) override { return comOk; }
    // The name of a root is its file's path (empty without a file).
    HRESULT Stat(ComStatStg* out, uint32_t flags) override;

    // Short forms: create (replacing when replace is set) or open a stream,
    // create or open a child storage.
    HRESULT CreateStream(const char16_t* name, bool replace, ComStream** out);
    HRESULT OpenStream(const char16_t* name, ComStream** out);
    HRESULT CreateStorage(const char16_t* name, ComStorage** out);
    HRESULT OpenStorage(const char16_t* name, ComStorage** out);
    // The names of the elements in their order (made, or as the file lists
    // them).
    std::vector<std::u16string> ElementNames() const;

private:
    friend struct CompoundAccess;
    struct Element {
        std::u16string name;
        std::shared_ptr<CompoundStreamData> stream;  // null for a child storage
        ComStorage* storage = nullptr;               // one reference held
    };
    explicit ComStorage(std::shared_ptr<CompoundTree> tree);
    ~ComStorage() override;
    void* FindInterface(const ComIid& iid) override;
    Element* Find(const char16_t* name);
    HRESULT Writable() const;
    // The checks of a create: comOk with the element of that name in
    // *existing (null when none), or the failure.
    HRESULT CheckCreate(const char16_t* name, uint32_t mode, uint32_t reserved1, uint32_t reserved2,
                        Element** existing);
    std::shared_ptr<CompoundTree> tree_;
    std::vector<Element> elements_;
    std::u16string name_;  // a child's element name (a root's name is its file)
    ComIid clsid_{};
    bool root_ = false;
};

// A compound file on disk. With a null name a temporary file is made, which
// goes when the storage is released; its name is the root's Stat name. An
// existing file is replaced only with stgmCreate in the mode (else
// stgFileAlreadyExists). The empty file is written at once, unless the mode
// asks for transactions: then the file is written at the first Commit.
HRESULT StgCreateDocfile(const char16_t* name, uint32_t mode, uint32_t reserved, IStorage** out);
// Opens a compound file: stgFileNotFound when it does not exist,
// stgAccessDenied when it is no regular file, stgFileAlreadyExists when it
// is no compound file, stgDocfileCorrupt when its structure is damaged.
// Priority storages and exclusions are not supported.
HRESULT StgOpenStorage(const char16_t* name, IStorage* priority, uint32_t mode, char16_t** exclude,
                       uint32_t reserved, IStorage** out);
// comOk when the file begins with the compound-file signature, comFalse when
// it does not, stgFileNotFound when it cannot be read.
HRESULT StgIsStorageFile(const char16_t* name);
// True when the bytes begin with the compound-file signature.
bool IsCompoundFileSignature(const uint8_t* bytes, size_t size);
// A read-only tree over compound-file bytes (copied): the results of
// StgOpenStorage.
HRESULT StgOpenStorageOnBytes(const uint8_t* bytes, size_t size, IStorage** out);
// After StgOpenStorage or StgOpenStorageOnBytes on this thread answered
// stgDocfileCorrupt because an element's sectors do not read (a chain that
// loops or leaves the file): that element's path from the root, names
// joined by "/"; empty otherwise.
std::u16string StgDamagedElement();
// The compound-file bytes of a tree (a root of this kind).
HRESULT StgWriteBytes(IStorage* root, std::vector<uint8_t>* out);
// An enumerator over a snapshot of a storage's elements: their records
// (names aside) and, in the same order, their names, handed out as
// EnumElements hands them. One reference; null when memory is short.
IEnumStatStg* NewElementEnum(std::vector<ComStatStg> records, std::vector<std::u16string> names);

// Structured storage interfaces: a storage holds named streams and child
// storages, a stream holds bytes. Compound files (com/storage.h) and the
// engine's own in-memory storage both implement them, so the code above
// works on either. The operations are declared in the interfaces' slot
// order; results are the customary storage codes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/com/unknown.h"

// Storage result codes.
constexpr HRESULT stgInvalidFunction = int32_t(0x80030001u);
constexpr HRESULT stgFileNotFound = int32_t(0x80030002u);
constexpr HRESULT stgAccessDenied = int32_t(0x80030005u);
constexpr HRESULT stgTooManyOpenFiles = int32_t(0x80030004u);
constexpr HRESULT stgInsufficientMemory = int32_t(0x80030008u);
constexpr HRESULT stgInvalidPointer = int32_t(0x80030009u);
constexpr HRESULT stgWriteFault = int32_t(0x8003001Du);
constexpr HRESULT stgReadFault = int32_t(0x8003001Eu);
constexpr HRESULT stgFileAlreadyExists = int32_t(0x80030050u);
// The file would be larger than a stored report may be (shMaxStoredReportBytes).
constexpr HRESULT stgMediumFull = int32_t(0x80030070u);
constexpr HRESULT stgInvalidParameter = int32_t(0x80030057u);
constexpr HRESULT stgInvalidHeader = int32_t(0x800300FBu);
constexpr HRESULT stgInvalidName = int32_t(0x800300FCu);
constexpr HRESULT stgReverted = int32_t(0x80030102u);
constexpr HRESULT stgDocfileCorrupt = int32_t(0x80030109u);

// Mode words.
enum : uint32_t {
    stgmRead = 0x0,
    stgmWrite = 0x1,
    stgmReadWrite = 0x2,
    stgmShareExclusive = 0x10,
    stgmShareDenyWrite = 0x20,
    stgmShareDenyRead = 0x30,
    stgmShareDenyNone = 0x40,
    stgmCreate = 0x1000,
    stgmTransacted = 0x10000,
    stgmConvert = 0x20000,
    stgmDeleteOnRelease = 0x4000000,
};

// Element types of a statistics record; a byte-array storage (memory
// backed) reports type 3.
enum : uint32_t { stgtyStorage = 1, stgtyStream = 2, stgtyLockBytes = 3 };

// Stat without the name.
constexpr uint32_t statflagNoName = 1;

// Seek origins.
enum ComSeekOrigin : uint32_t { comSeekSet = 0, comSeekCurrent = 1, comSeekEnd = 2 };

struct ComFileTime {
    uint32_t low;
    uint32_t high;
};

// What Stat tells of a storage or stream. The name is allocated with
// ComTaskStrDup and freed by the caller with ComTaskFree.
struct ComStatStg {
    char16_t* name;
    uint32_t type;
    uint64_t size;
    ComFileTime modified;
    ComFileTime created;
    ComFileTime accessed;
    uint32_t mode;
    uint32_t locksSupported;
    ComIid clsid;
    uint32_t stateBits;
    uint32_t reserved;
};

// The task allocator of Stat names: a terminated copy (null when memory is
// short), and its release (null accepted).
char16_t* ComTaskStrDup(std::u16string_view text);
void ComTaskFree(void* block);

inline constexpr ComIid comIidStream =
    MakeComIid(0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});
inline constexpr ComIid comIidStorage =
    MakeComIid(0x0000000B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});
inline constexpr ComIid comIidEnumStatStg =
    MakeComIid(0x0000000D, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});

class IStream {
public:
    virtual HRESULT QueryInterface(const ComIid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT Read(void* buffer, uint32_t count, uint32_t* read) = 0;
    virtual HRESULT Write(const void* buffer, uint32_t count, uint32_t* written) = 0;
    virtual HRESULT Seek(int64_t move, ComSeekOrigin origin, uint64_t* position) = 0;
    virtual HRESULT SetSize(uint64_t size) = 0;
    virtual HRESULT CopyTo(IStream* destination, uint64_t count, uint64_t* read, uint64_t* written) = 0;
    virtual HRESULT Commit(uint32_t flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(uint64_t offset, uint64_t length, uint32_t lockType) = 0;
    virtual HRESULT UnlockRegion(uint64_t offset, uint64_t length, uint32_t lockType) = 0;
    virtual HRESULT Stat(ComStatStg* out, uint32_t flags) = 0;
    virtual HRESULT Clone(IStream** out) = 0;

protected:
    ~IStream() = default;  // objects go by Release
};

class IEnumStatStg {
public:
    virtual HRESULT QueryInterface(const ComIid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // Up to count records; comFalse when fewer were left.
    virtual HRESULT Next(uint32_t count, ComStatStg* out, uint32_t* fetched) = 0;
    virtual HRESULT Skip(uint32_t count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumStatStg** out) = 0;

protected:
    ~IEnumStatStg() = default;
};

class IStorage {
public:
    virtual HRESULT QueryInterface(const ComIid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT CreateStream(const char16_t* name, uint32_t mode, uint32_t reserved1, uint32_t reserved2,
                                 IStream** out) = 0;
    virtual HRESULT OpenStream(const char16_t* name, void* reserved1, uint32_t mode, uint32_t reserved2,
                               IStream** out) = 0;
    virtual HRESULT CreateStorage(const char16_t* name, uint32_t mode, uint32_t reserved1, uint32_t reserved2,
                                  IStorage** out) = 0;
    virtual HRESULT OpenStorage(const char16_t* name, IStorage* priority, uint32_t mode, char16_t** exclude,
                                uint32_t reserved, IStorage** out) = 0;
    virtual HRESULT CopyTo(uint32_t excludedIidCount, const ComIid* excludedIids, char16_t** excludedNames,
                           IStorage* destination) = 0;
    virtual HRESULT MoveElementTo(const char16_t* name, IStorage* destination, const char16_t* newName,
                                  uint32_t flags) = 0;
    virtual HRESULT Commit(uint32_t flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT EnumElements(uint32_t reserved1, void* reserved2, uint32_t reserved3, IEnumStatStg** out) = 0;
    virtual HRESULT DestroyElement(const char16_t* name) = 0;
    virtual HRESULT RenameElement(const char16_t* oldName, const char16_t* newName) = 0;
    virtual HRESULT SetElementTimes(const char16_t* name, const ComFileTime* created, const ComFileTime* accessed,
                                    const ComFileTime* modified) = 0;
    virtual HRESULT SetClass(const ComIid& clsid) = 0;
    virtual HRESULT SetStateBits(uint32_t bits, uint32_t mask) = 0;
    virtual HRESULT Stat(ComStatStg* out, uint32_t flags) = 0;

protected:
    ~IStorage() = default;
};

// Releases an interface (or a wrapper) held in *p and empties the holder.
template <class T>
void ComRelease(T*& p) {
    if (p != nullptr) {
        p->Release();
        p = nullptr;
    }
}

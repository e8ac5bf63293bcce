// The storage and stream wrappers every saved-report and child-report
// operation works through: LXStorage over a storage and LXStream over a
// stream, whether the object inside is a compound file or the engine's own
// in-memory storage. A wrapper either owns a reference on the object inside
// (its Release gives it back) or only borrows it; wrappers are not counted
// themselves, so Release always destroys the wrapper. Every storage or
// stream an operation hands back comes wrapped and owning. Results are the
// inner object's, unchanged; a failing operation leaves the out-parameter
// as it was.
#pragma once

#include <cstdint>

#include "platform/com/istorage.h"

class LXStream {
public:
    LXStream(IStream* inner, bool owning) : inner_(inner), owning_(owning) {}
    virtual ~LXStream() = default;
    LXStream(const LXStream&) = delete;
    LXStream& operator=(const LXStream&) = delete;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT Read(void* buffer, uint32_t count, uint32_t* read) = 0;
    virtual HRESULT Write(const void* buffer, uint32_t count, uint32_t* written) = 0;
    virtual HRESULT Seek(int64_t move, ComSeekOrigin origin, uint64_t* position) = 0;
    virtual HRESULT SetSize(uint64_t size) = 0;
    virtual HRESULT CopyTo(LXStream* destination, uint64_t count, uint64_t* read, uint64_t* written) = 0;
    virtual HRESULT Commit(uint32_t flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(uint64_t offset, uint64_t length, uint32_t lockType) = 0;
    virtual HRESULT UnlockRegion(uint64_t offset, uint64_t length, uint32_t lockType) = 0;
    virtual HRESULT Stat(ComStatStg* out, uint32_t flags) = 0;
    virtual HRESULT Clone(LXStream** out) = 0;
    // The stream inside, for the buffered readers and writers.
    IStream* Inner() const { return inner_; }

protected:
    IStream* inner_;
    bool owning_;
};

class LXStorage {
public:
    LXStorage(IStorage* inner, bool owning) : inner_(inner), owning_(owning) {}
    virtual ~LXStorage() = default;
    LXStorage(const LXStorage&) = delete;
    LXStorage& operator=(const LXStorage&) = delete;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT CreateStream(const char16_t* name, uint32_t mode, uint32_t reserved1, uint32_t reserved2,
                                 LXStream** out) = 0;
    virtual HRESULT OpenStream(const char16_t* name, void* reserved1, uint32_t mode, uint32_t reserved2,
                               LXStream** out) = 0;
    virtual HRESULT CreateStorage(const char16_t* name, uint32_t mode, uint32_t reserved1, uint32_t reserved2,
                                  LXStorage** out) = 0;
    virtual HRESULT OpenStorage(const char16_t* name, LXStorage* priority, uint32_t mode, char16_t** exclude,
                                uint32_t reserved, LXStorage** out) = 0;
    virtual HRESULT CopyTo(uint32_t excludedIidCount, const ComIid* excludedIids, char16_t** excludedNames,
                           LXStorage* destination) = 0;
    virtual HRESULT MoveElementTo(const char16_t* name, LXStorage* destination, const char16_t* newName,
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
    IStorage* Inner() const { return inner_; }

protected:
    IStorage* inner_;
    bool owning_;
};

// Wraps a storage or stream: comOk and *out; comInvalidArg for a null
// object, comFail (and null) when the wrapper cannot be made.
HRESULT WrapStorage(IStorage* inner, bool owning, LXStorage** out);
HRESULT WrapStream(IStream* inner, bool owning, LXStream** out);
// A new compound file (a temporary one without a name), wrapped: the result
// of StgCreateDocfile.
HRESULT CreateWinStorageFile(const char16_t* name, uint32_t mode, uint32_t reserved, LXStorage** out);
// The only way the engine opens a file: a compound file, or a file in the
// portable storage form, wrapped: the result of OpenCompoundOrPortableFile.
HRESULT OpenStorageFile(const char16_t* name, LXStorage* priority, uint32_t mode, char16_t** exclude,
                        uint32_t reserved, LXStorage** out);


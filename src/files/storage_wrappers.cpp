/*
 * Forwards storage and stream calls to the COM object a wrapper holds, translating the arguments
 * and results that are themselves storages or streams. On the way in, a wrapper is replaced by its
 * inner object; on the way out, a new inner object is put into an owning wrapper, so callers deal
 * in LXStorage and LXStream throughout. The two file functions at the end produce the root wrapper
 * from which the others are reached. A wrapper must not be used after its Release, which deletes
 * it.
 */
#include "files/storage_wrappers.h"

#include <new>

#include "files/portable_storage.h"
#include "platform/com/storage.h"

namespace {

// Keeps no position or buffer of its own, so two wrappers over one stream share that stream's seek
// position.
class LXWinStream final : public LXStream {
public:
    using LXStream::LXStream;
    uint32_t AddRef() override { return inner_->AddRef(); }
    uint32_t Release() override {
        // A borrowed stream keeps its reference, because whoever lent it still has to give it
        // back. This must come before the delete, which ends access to owning_ and inner_.
        if (owning_) inner_->Release();
        delete this;
        return 0;
    }
    HRESULT Read(void* buffer, uint32_t count, uint32_t* read) override { return inner_->Read(buffer, count, read); }
    HRESULT Write(const void* buffer, uint32_t count, uint32_t* written) override {
        return inner_->Write(buffer, count, written);
    }
    HRESULT Seek(int64_t move, ComSeekOrigin origin, uint64_t* position) override {
        return inner_->Seek(move, origin, position);
    }
    HRESULT SetSize(uint64_t size) override { return inner_->SetSize(size); }
    HRESULT CopyTo(LXStream* destination, uint64_t count, uint64_t* read, uint64_t* written) override {
        // The inner stream takes a plain IStream, so the destination is unwrapped first; a null
        // one is passed on for the inner stream to judge.
        return inner_->CopyTo(destination != nullptr ? destination->Inner() : nullptr, count, read, written);
    }
    HRESULT Commit(uint32_t flags) override { return inner_->Commit(flags); }
    HRESULT Revert() override { return inner_->Revert(); }
    HRESULT LockRegion(uint64_t offset, uint64_t length, uint32_t type) override {
        return inner_->LockRegion(offset, length, type);
    }
    HRESULT UnlockRegion(uint64_t offset, uint64_t length, uint32_t type) override {
        return inner_->UnlockRegion(offset, length, type);
    }
    HRESULT Stat(ComStatStg* out, uint32_t flags) override { return inner_->Stat(out, flags); }
    HRESULT Clone(LXStream** out) override {
        IStream* clone = nullptr;
        HRESULT hr = inner_->Clone(&clone);
        return hr < 0 ? hr : WrapStream(clone, true, out);
    }
};

// Wraps what an operation handed back (owning), or passes its failure on.
HRESULT Wrapped(HRESULT hr, IStream* inner, LXStream** out) {
    // A failed operation has no object to hand over, so out is not touched.
    if (hr < 0) return hr;
    HRESULT wrap = WrapStream(inner, true, out);
    // Wrapping fails for a null inner, a null out or lack of memory. No wrapper then exists to
    // give the reference back, so it is released here or the object would leak.
    if (wrap < 0) {
        if (inner != nullptr) inner->Release();
        return wrap;
    }
    // Returns hr rather than wrap, so that a success code other than comOk survives: an hr of 1
    // comes back as 1.
    return hr;
}

HRESULT Wrapped(HRESULT hr, IStorage* inner, LXStorage** out) {
    if (hr < 0) return hr;
    HRESULT wrap = WrapStorage(inner, true, out);
    if (wrap < 0) {
        if (inner != nullptr) inner->Release();
        return wrap;
    }
    return hr;
}

class LXWinStorage final : public LXStorage {
public:
    using LXStorage::LXStorage;
    uint32_t AddRef() override { return inner_->AddRef(); }
    uint32_t Release() override {
        // The count has to be taken before the wrapper deletes itself. A borrowed storage gives up
        // no reference and reports 0, whatever its real count is.
        uint32_t left = owning_ ? inner_->Release() : 0;
        delete this;
        return left;
    }
    HRESULT CreateStream(const char16_t* name, uint32_t mode, uint32_t r1, uint32_t r2, LXStream** out) override {
        IStream* inner = nullptr;
        HRESULT hr = inner_->CreateStream(name, mode, r1, r2, &inner);
        return Wrapped(hr, inner, out);
    }
    HRESULT OpenStream(const char16_t* name, void* r1, uint32_t mode, uint32_t r2, LXStream** out) override {
        IStream* inner = nullptr;
        HRESULT hr = inner_->OpenStream(name, r1, mode, r2, &inner);
        return Wrapped(hr, inner, out);
    }
    HRESULT CreateStorage(const char16_t* name, uint32_t mode, uint32_t r1, uint32_t r2, LXStorage** out) override {
        IStorage* inner = nullptr;
        HRESULT hr = inner_->CreateStorage(name, mode, r1, r2, &inner);
        return Wrapped(hr, inner, out);
    }
    HRESULT OpenStorage(const char16_t* name, LXStorage* priority, uint32_t mode, char16_t** exclude,
                        uint32_t reserved, LXStorage** out) override {
        IStorage* inner = nullptr;
        // The priority storage is only lent to the call; its wrapper stays with the caller and
        // keeps its reference.
        IStorage* first = priority != nullptr ? priority->Inner() : nullptr;
        HRESULT hr = inner_->OpenStorage(name, first, mode, exclude, reserved, &inner);
        return Wrapped(hr, inner, out);
    }
    HRESULT CopyTo(uint32_t count, const ComIid* iids, char16_t** names, LXStorage* destination) override {
        return inner_->CopyTo(count, iids, names, destination != nullptr ? destination->Inner() : nullptr);
    }
    HRESULT MoveElementTo(const char16_t* name, LXStorage* destination, const char16_t* newName,
                          uint32_t flags) override {
        return inner_->MoveElementTo(name, destination != nullptr ? destination->Inner() : nullptr, newName, flags);
    }
    HRESULT Commit(uint32_t flags) override { return inner_->Commit(flags); }
    HRESULT Revert() override { return inner_->Revert(); }
    HRESULT EnumElements(uint32_t r1, void* r2, uint32_t r3, IEnumStatStg** out) override {
        // The enumerator is handed back as it is, without a wrapper, so the caller deals with the
        // COM object directly.
        return inner_->EnumElements(r1, r2, r3, out);
    }
    HRESULT DestroyElement(const char16_t* name) override { return inner_->DestroyElement(name); }
    HRESULT RenameElement(const char16_t* oldName, const char16_t* newName) override {
        return inner_->RenameElement(oldName, newName);
    }
    HRESULT SetElementTimes(const char16_t* name, const ComFileTime* created, const ComFileTime* accessed,
                            const ComFileTime* modified) override {
        return inner_->SetElementTimes(name, created, accessed, modified);
    }
    HRESULT SetClass(const ComIid& clsid) override { return inner_->SetClass(clsid); }
    HRESULT SetStateBits(uint32_t bits, uint32_t mask) override { return inner_->SetStateBits(bits, mask); }
    HRESULT Stat(ComStatStg* out, uint32_t flags) override { return inner_->Stat(out, flags); }
};

}  // namespace

// Makes no AddRef: with owning set, the caller's reference passes to the wrapper, but only on
// success. After a failing result it still belongs to the caller, which is why Wrapped releases
// it.
HRESULT WrapStorage(IStorage* inner, bool owning, LXStorage** out) {
    if (inner == nullptr) return comInvalidArg;
    if (out == nullptr) return stgInvalidPointer;
    *out = new (std::nothrow) LXWinStorage(inner, owning);
    return *out == nullptr ? comFail : comOk;
}

HRESULT WrapStream(IStream* inner, bool owning, LXStream** out) {
    if (inner == nullptr) return comInvalidArg;
    // Checked before the allocation, since the new wrapper is stored straight through out.
    if (out == nullptr) return stgInvalidPointer;
    *out = new (std::nothrow) LXWinStream(inner, owning);
    return *out == nullptr ? comFail : comOk;
}

HRESULT CreateWinStorageFile(const char16_t* name, uint32_t mode, uint32_t reserved, LXStorage** out) {
    IStorage* root = nullptr;
    HRESULT hr = StgCreateDocfile(name, mode, reserved, &root);
    // The reference in root moves into the wrapper, or Wrapped releases it when no wrapper can be
    // made.
    return Wrapped(hr, root, out);
}

HRESULT OpenStorageFile(const char16_t* name, LXStorage* priority, uint32_t mode, char16_t** exclude,
                        uint32_t reserved, LXStorage** out) {
    IStorage* root = nullptr;
    IStorage* first = priority != nullptr ? priority->Inner() : nullptr;
    HRESULT hr = OpenCompoundOrPortableFile(name, first, mode, exclude, reserved, &root);
    return Wrapped(hr, root, out);
}

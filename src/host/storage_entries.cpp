// The storage entries of the public interface: storages a host makes,
// opens, turns into bytes and back, commits and releases.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/mem_storage.h"
#include "files/portable_storage.h"
#include "host/iface_frame.h"
#include "host/shutdown.h"
#include "host/storage_handles.h"
#include "lorvantine.h"
#include "platform/com/storage.h"

namespace {

constexpr int32_t kDone = 0;
constexpr int32_t kBad = -5;
constexpr int32_t kFailed = -8;

// Entering the storage in the held set is what makes the handle usable: the other entries look it
// up there and refuse a pointer they do not find.
int32_t HandOver(HRESULT hr, IStorage* storage, lvStorage** out) {
    if (hr < 0 || storage == nullptr) return kFailed;
    HostStorageAdd(storage);
    *out = reinterpret_cast<lvStorage*>(storage);
    return kDone;
}

}  // namespace

extern "C" int32_t lvStorageCreate(const char16_t* fileName, int32_t form, lvStorage** out) {
    // Tested before the arguments, so after the library has stopped even a null out gives -8 and
    // not kBad.
    if (lxLibraryStopped()) {
        if (out != nullptr) *out = nullptr;
        return -8;
    }
    if (out == nullptr) return kBad;
    *out = nullptr;
    return Guarded(kFailed, [&] {
        IStorage* storage = nullptr;
        HRESULT hr = comFail;
        if (fileName == nullptr) {
            // Without a file name the form is ignored and a temporary storage is made; an unknown
            // form is refused only when a name is given.
            hr = CreateTempStorage(nullptr, stgmCreate | stgmReadWrite | stgmShareExclusive, 0, &storage);
        } else if (fileName[0] == 0) {
            return kBad;
        } else if (form == LV_STORAGE_COMPOUND) {
            // Transacted: the file is written at Commit, and not before.
            hr = StgCreateDocfile(fileName, stgmCreate | stgmReadWrite | stgmShareExclusive | stgmTransacted, 0,
                                  &storage);
        } else if (form == LV_STORAGE_PORTABLE) {
            // The file is made at the first Commit, whole.
            storage = MemStorage::NewRoot(MemStorage::backingFile, fileName);
            // NewRoot reports failure only by a null pointer, so a result code is made up for
            // HandOver, which turns it into kFailed.
            hr = storage != nullptr ? comOk : comOutOfMemory;
        } else {
            return kBad;
        }
        return HandOver(hr, storage, out);
    });
}

extern "C" int32_t lvStorageOpen(const char16_t* fileName, int32_t writable, lvStorage** out) {
    if (lxLibraryStopped()) {
        if (out != nullptr) *out = nullptr;
        return -8;
    }
    if (out == nullptr) return kBad;
    *out = nullptr;
    if (fileName == nullptr || fileName[0] == 0) return kBad;
    return Guarded(kFailed, [&] {
        // A writable file is opened exclusively and transacted, so changes reach it only through
        // lvStorageCommit. A read-only open lets others read the file but not write it.
        uint32_t mode = writable != 0 ? stgmReadWrite | stgmShareExclusive | stgmTransacted
                                      : stgmRead | stgmShareDenyWrite;
        IStorage* storage = nullptr;
        HRESULT hr = OpenCompoundOrPortableFile(fileName, nullptr, mode, nullptr, 0, &storage);
        return HandOver(hr, storage, out);
    });
}

extern "C" int32_t lvStorageFromBytes(const void* bytes, size_t length, lvStorage** out) {
    if (lxLibraryStopped()) {
        if (out != nullptr) *out = nullptr;
        return -8;
    }
    if (out == nullptr) return kBad;
    *out = nullptr;
    if (bytes == nullptr) return kBad;
    return Guarded(kFailed, [&] {
        IStorage* storage = nullptr;
        // The bytes go straight to the portable reader; unlike lvStorageOpen there is no choice of
        // a compound file here.
        HRESULT hr = LoadPortableStorage(static_cast<const uint8_t*>(bytes), length, &storage);
        return HandOver(hr, storage, out);
    });
}

extern "C" int32_t lvStorageToBytes(lvStorage* handle, unsigned char** bytes, size_t* size) {
    // Both outputs are cleared before any test, so a refused or failed call leaves a null block
    // and size 0.
    if (bytes != nullptr) *bytes = nullptr;
    if (size != nullptr) *size = 0;
    IStorage* storage = HostStorage(handle);
    if (storage == nullptr || bytes == nullptr || size == nullptr) return kBad;
    return Guarded(kFailed, [&] {
        std::vector<uint8_t> form;
        if (!WritePortableBytes(storage, &form)) return kFailed;
        // The block comes from malloc and passes to the caller. An empty form still asks for 1
        // byte, because malloc(0) may return null and would then look like a failure.
        auto* block = static_cast<unsigned char*>(std::malloc(form.empty() ? 1 : form.size()));
        if (block == nullptr) return kFailed;
        if (!form.empty()) std::memcpy(block, form.data(), form.size());
        *bytes = block;
        *size = form.size();
        return kDone;
    });
}

extern "C" int32_t lvStorageCommit(lvStorage* handle) {
    IStorage* storage = HostStorage(handle);
    if (storage == nullptr) return kBad;
    return Guarded(kFailed, [&] {
        ComStatStg stat{};
        bool inMemory = false;
        // A storage over lock bytes has no file to write, so its commit counts as done. If Stat
        // fails, inMemory stays false and the real Commit decides the result.
        if (storage->Stat(&stat, 1) >= 0) inMemory = stat.type == stgtyLockBytes;
        if (inMemory) return kDone;
        return storage->Commit(0) >= 0 ? kDone : kFailed;
    });
}

extern "C" void lvStorageRelease(lvStorage* handle) {
    IStorage* storage = HostStorage(handle);
    // The handle leaves the held set before the reference is dropped. Of two calls with the same
    // handle only the one whose removal succeeds goes on to Release, so the host's one reference
    // is given up once.
    if (storage == nullptr || !HostStorageRemove(handle)) return;
    Guarded(0, [&] {
        storage->Release();
        return 0;
    });
}

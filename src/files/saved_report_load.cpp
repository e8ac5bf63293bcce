// Loading reports and their child reports from saved-report files.
#include <cstring>

#include "control/control_window.h"
#include "core/instance.h"
#include "files/compiled_object.h"
#include "files/qmr_file.h"
#include "files/saved_report.h"
#include "files/saved_report_ole.h"
#include "files/storage_wrappers.h"

namespace {

// The root is opened read-only with other writers shut out, while the elements inside it are
// opened share-exclusive, the mode structured storage demands for streams and sub-storages.
constexpr uint32_t kLoad = stgmRead | stgmShareDenyWrite;
constexpr uint32_t kOpen = stgmShareExclusive;

// Existence is tested by opening the element and letting it go at once. An open that fails for
// whatever reason counts as absent.
bool HasElement(LXStorage* storage, const char16_t* name, bool isStorage) {
    if (isStorage) {
        LXStorage* child = nullptr;
        if (storage->OpenStorage(name, nullptr, kOpen, nullptr, 0, &child) < 0) return false;
        child->Release();
        return true;
    }
    LXStream* stream = nullptr;
    if (storage->OpenStream(name, nullptr, kOpen, 0, &stream) < 0) return false;
    stream->Release();
    return true;
}

// A report from a compiled-object stream of the storage, or compiled from
// its source when the object is missing or does not read.
LXInstance* ReadDefinition(LXStorage* storage, LXQMRFile* file, LXHostContext* hostContext, int child,
                           bool needObject) {
    // Child numbers start at 1, so 0 stands for the report itself: child 3 reads "object_3", child
    // 0 reads plain "object".
    std::u16string objectName = child > 0 ? NumberedName(u"object", child) : u"object";
    LXStream* object = nullptr;
    if (storage->OpenStream(objectName.c_str(), nullptr, kOpen, 0, &object) < 0) {
        // With needObject a missing object stream ends the load without trying the source. An
        // object stream that opens but does not read falls through to the source below, whatever
        // needObject says.
        return needObject ? nullptr : file->ReadSource(storage, hostContext, child);
    }
    LXInstance* instance = nullptr;
    int read = ReadCompiledObject(object->Inner(), hostContext, &instance);
    object->Release();
    if (read == 1) return instance;
    return file->ReadSource(storage, hostContext, child);
}

}  // namespace

LXInstance* LoadFileBlob(LXHostContext* hostContext, LXStorage* root, LXQMRFile* file, bool* fileTaken,
                         std::u16string* damagedObject) {
    // Cleared before the first return, so that on each early exit the caller still owns the file
    // object and knows to release it.
    if (fileTaken != nullptr) *fileTaken = false;
    if (root == nullptr || file == nullptr) return nullptr;
    LXInstance* instance = ReadDefinition(root, file, hostContext, 0, true);
    if (instance == nullptr) return nullptr;
    instance->hostContext = hostContext;
    // The flag is kept on the instance because LoadLX later passes it from parent to child.
    if (hostContext != nullptr && hostContext->noUserPrompts != 0) instance->SetFlag3(lxFlag3NoUserPrompts, true);
    // The OLE objects take their data from "olestg"; a damaged stream leaves
    // its object as the definition has it, unless the caller refuses the
    // file for it (a save would then write the file without the object).
    std::u16string damaged;
    // Without damagedObject the result is ignored and the load goes on. With it, the instance is
    // destroyed before any record has taken the file object, so that stays with the caller.
    if (!LoadOleObjectStreams(root, instance, 0, &damaged) && damagedObject != nullptr) {
        *damagedObject = damaged;
        lxDestroyInstance(instance);
        return nullptr;
    }
    // A file without child reports needs no record: the instance goes back here with *fileTaken
    // still false.
    if (!HasElement(root, u"lxstg", true)) return instance;
    SavedReportHolder* record = SavedFileRecordOf(instance, true);
    if (record == nullptr) return instance;
    // The source of the file is filled in once; a record that already has a name or a storage
    // keeps it.
    if (record->fileName.empty() && record->root == nullptr) {
        ComStatStg stat{};
        if (root->Stat(&stat, 0) >= 0) {
            // A storage in memory has no file to open again: it is kept.
            if (stat.type != stgtyLockBytes && stat.name != nullptr && stat.name[0] != u'\0') {
                record->fileName = stat.name;
            } else {
                // The inner storage is kept, not the wrapper, which the caller releases after the
                // load. The added reference keeps it alive for LoadLX, which wraps it afresh.
                record->root = root->Inner();
                record->root->AddRef();
            }
            // Stat with flag 0 hands over a name from the COM task allocator, to be freed here
            // once it is copied.
            ComTaskFree(stat.name);
        }
    }
    // Ownership moves only when the record has no file object yet; *fileTaken then tells the
    // caller not to release it.
    if (record->file == nullptr) {
        record->file = file;
        if (fileTaken != nullptr) *fileTaken = true;
    }
    LXStorage* lxstg = nullptr;
    if (root->OpenStorage(u"lxstg", nullptr, kOpen, nullptr, 0, &lxstg) >= 0) {
        // A table that does not read leaves hasLookup false, and LoadLX tries it again when a
        // child is asked for.
        record->hasLookup = record->file->ReadLookupTable(lxstg, &record->lookup) == 1;
        lxstg->Release();
    }
    return instance;
}

LXInstance* LoadReportFile(const char16_t* fileName, LXHostContext* hostContext) {
    if (fileName == nullptr) return nullptr;
    LXStorage* root = nullptr;
    if (OpenStorageFile(fileName, nullptr, kLoad, nullptr, 0, &root) < 0) return nullptr;
    LXQMRFile* file = nullptr;
    LXInstance* instance = nullptr;
    bool taken = false;
    // file can be set even when the load gives no instance, so its release below depends on taken
    // and not on the instance.
    if (ChooseQMRFileVariant(root, &file) >= 0) instance = LoadFileBlob(hostContext, root, file, &taken);
    root->Release();
    if (file != nullptr && !taken) file->Release();
    return instance;
}

LXInstance* LoadReportFromStorage(LXHostContext* hostContext, IStorage* root, std::u16string* damagedObject) {
    LXStorage* wrapped = nullptr;
    // Passing false leaves the caller's own reference alone; releasing the wrapper below does not
    // use it up.
    if (WrapStorage(root, false, &wrapped) < 0) return nullptr;
    LXQMRFile* file = nullptr;
    LXInstance* instance = nullptr;
    bool taken = false;
    if (ChooseQMRFileVariant(wrapped, &file) >= 0) {
        instance = LoadFileBlob(hostContext, wrapped, file, &taken, damagedObject);
    }
    wrapped->Release();
    if (file != nullptr && !taken) file->Release();
    return instance;
}

LXInstance* LoadLX(LXInstance* parent, const char16_t* name) {
    SavedReportHolder* record = SavedFileRecordOf(parent, false);
    if (record == nullptr || name == nullptr || record->file == nullptr ||
        (record->fileName.empty() && record->root == nullptr)) {
        return nullptr;
    }
    // Once the table is known, a name not in it is answered without opening the file again.
    if (record->hasLookup && record->lookup.count(name) == 0) return nullptr;
    LXStorage* root = nullptr;
    // A kept storage is used before a file name. The root is opened anew for each child and
    // released at the end, so the file is not held open between calls.
    HRESULT hr = record->root != nullptr
                     ? WrapStorage(record->root, false, &root)
                     : OpenStorageFile(record->fileName.c_str(), nullptr, kLoad, nullptr, 0, &root);
    if (hr < 0) return nullptr;
    LXStorage* lxstg = nullptr;
    LXInstance* child = nullptr;
    if (root->OpenStorage(u"lxstg", nullptr, kOpen, nullptr, 0, &lxstg) >= 0) {
        if (!record->hasLookup) record->hasLookup = record->file->ReadLookupTable(lxstg, &record->lookup) == 1;
        auto found = record->lookup.find(name);
        // A number of 0 must not get through: ReadDefinition would take it for the report itself
        // and look for plain "object" in "lxstg".
        if (found != record->lookup.end() && found->second > 0) {
            child = ReadDefinition(lxstg, record->file, parent->hostContext, found->second, false);
            // The root is passed and not lxstg, since "olestg" lies beside "lxstg" and holds the
            // children's objects too. A damaged stream does not stop the child from loading.
            if (child != nullptr) LoadOleObjectStreams(root, child, found->second);
        }
        lxstg->Release();
    }
    root->Release();
    if (child != nullptr) {
        child->hostContext = parent->hostContext;
        // The flag is only ever switched on here; a parent without it leaves the child's own
        // setting as it is.
        if (parent->Flag3(lxFlag3NoUserPrompts)) child->SetFlag3(lxFlag3NoUserPrompts, true);
    }
    return child;
}

LXInstance* lxCreateChildFromQMR(LXInstance* parent, const char16_t* name) {
    return LoadLX(parent, name);
}

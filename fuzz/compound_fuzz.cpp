// Fuzz target: any bytes as a compound file (an object library or a
// saved-report file on disk). A file that opens is walked whole: every
// stream is read, every library entry listed and read; a tree that could be
// read whole writes itself out again, and what it writes must open.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/com/object_library.h"
#include "platform/com/storage.h"

namespace {

// Reads every stream of the tree; false when one did not read.
bool ReadAll(IStorage* storage, int depth) {
    IEnumStatStg* list = nullptr;
    if (storage->EnumElements(0, nullptr, 0, &list) < 0) return false;
    bool whole = true;
    ComStatStg stat{};
    uint32_t got = 0;
    while (list->Next(1, &stat, &got) == comOk && got == 1) {
        if (stat.type == stgtyStream) {
            IStream* stream = nullptr;
            if (storage->OpenStream(stat.name, nullptr, 0x10, 0, &stream) >= 0) {
                uint8_t buffer[4096];
                uint32_t n = 0;
                while (stream->Read(buffer, sizeof buffer, &n) >= 0 && n > 0) {
                }
                stream->Release();
            } else {
                whole = false;
            }
        } else if (depth < 32) {
            IStorage* child = nullptr;
            if (storage->OpenStorage(stat.name, nullptr, 0x10, nullptr, 0, &child) >= 0) {
                whole = ReadAll(child, depth + 1) && whole;
                child->Release();
            }
        }
        ComTaskFree(stat.name);
    }
    list->Release();
    return whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IStorage* root = nullptr;
    if (StgOpenStorageOnBytes(data, size, &root) >= 0) {
        bool whole = ReadAll(root, 0);
        std::vector<uint8_t> written;
        if (whole && StgWriteBytes(root, &written) >= 0) {
            IStorage* again = nullptr;
            if (StgOpenStorageOnBytes(written.data(), written.size(), &again) < 0) {
                std::abort();  // a tree written out must open
            }
            again->Release();
        }
        root->Release();
    }
    if (shLibrary* library = shLibOpenBytes(data, size)) {
        for (const shLibEntryInfo& e : shLibEntries(library)) {
            shLibEntry* entry = nullptr;
            if (shLibEntryOpen(library, e.name, shLibRead, &entry) != shLibOk) continue;
            std::vector<uint8_t> bytes(size_t(shLibEntrySize(entry)));
            if (shLibEntryRead(entry, bytes.data(), bytes.size()) != bytes.size()) std::abort();
            shLibEntryClose(entry);
        }
        shLibClose(library);
    }
    return 0;
}

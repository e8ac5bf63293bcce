#include "files/saved_report_ole.h"

#include <string>
#include <vector>

#include "core/instance.h"
#include "files/storage_wrappers.h"
#include "files/stream_io.h"
#include "objects/ole_gob.h"
#include "ole/ole_gob_sites.h"

namespace {

constexpr uint32_t kCreate = stgmCreate | stgmReadWrite | stgmShareExclusive;

std::u16string StreamName(int32_t number, int child) {
    std::string name = "ole_" + std::to_string(number);
    if (child > 0) name += "_" + std::to_string(child);
    return std::u16string(name.begin(), name.end());
}

}  // namespace

bool SaveOleObjectStreams(LXStorage* olestg, LXInstance* instance, int child) {
    if (olestg == nullptr || instance == nullptr) return false;
    bool ok = true;
    std::vector<uint8_t> bytes;
    for (OleGobDefinition* record : ReportOleObjects(instance)) {
        if (record->binaryIndex == 0 || !OleGobSavedBytes(record, &bytes)) continue;
        LXStream* stream = nullptr;
        if (olestg->CreateStream(StreamName(record->binaryIndex, child).c_str(), kCreate, 0, 0, &stream) < 0) {
            ok = false;
            continue;
        }
        StreamWriter writer(stream->Inner());
        ok = writer.Put32(uint32_t(bytes.size())) && writer.Write(bytes.data(), bytes.size()) && writer.Flush() && ok;
        stream->Release();
    }
    return ok;
}

bool LoadOleObjectStreams(LXStorage* root, LXInstance* instance, int child, std::u16string* damaged) {
    std::vector<OleGobDefinition*> objects = ReportOleObjects(instance);
    if (root == nullptr || objects.empty()) return true;
    LXStorage* olestg = nullptr;
    if (root->OpenStorage(u"olestg", nullptr, stgmShareExclusive, nullptr, 0, &olestg) < 0) return true;
    bool ok = true;
    auto refuse = [&](const std::u16string& name) {
        if (ok && damaged != nullptr) *damaged = u"olestg/" + name;
        ok = false;
    };
    for (OleGobDefinition* record : objects) {
        if (record->binaryIndex == 0) continue;
        const std::u16string name = StreamName(record->binaryIndex, child);
        LXStream* stream = nullptr;
        HRESULT opened = olestg->OpenStream(name.c_str(), nullptr, stgmShareExclusive, 0, &stream);
        if (opened < 0) {
            // Only a stream that is not there leaves its object as it was; a
            // storage by its name or a stream that does not read is damage.
            LXStorage* misplaced = nullptr;
            if (opened == stgFileNotFound &&
                olestg->OpenStorage(name.c_str(), nullptr, stgmShareExclusive, nullptr, 0, &misplaced) < 0) {
                continue;
            }
            if (misplaced != nullptr) misplaced->Release();
            refuse(name);
            continue;
        }
        StreamReader reader(stream->Inner());
        uint32_t length = 0;
        std::vector<uint8_t> bytes;
        // The length must cover the stream exactly: bytes past it would be
        // dropped by the next save.
        bool read = reader.Get32(&length) && length == reader.Left();
        if (read) {
            try {
                bytes.resize(length);
            } catch (...) {
                read = false;
            }
        }
        read = read && reader.Read(bytes.data(), bytes.size());
        stream->Release();
        if (!read || !SetOleObjectData(instance, record, bytes.data(), bytes.size())) {
            refuse(name);
            continue;
        }
        if (record->objectData != nullptr) LoadOleGobSite(instance, record);
    }
    olestg->Release();
    return ok;
}

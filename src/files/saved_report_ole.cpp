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

bool LoadOleObjectStreams(LXStorage* root, LXInstance* instance, int child) {
    std::vector<OleGobDefinition*> objects = ReportOleObjects(instance);
    if (root == nullptr || objects.empty()) return true;
    LXStorage* olestg = nullptr;
    if (root->OpenStorage(u"olestg", nullptr, stgmShareExclusive, nullptr, 0, &olestg) < 0) return true;
    bool ok = true;
    for (OleGobDefinition* record : objects) {
        if (record->binaryIndex == 0) continue;
        LXStream* stream = nullptr;
        if (olestg->OpenStream(StreamName(record->binaryIndex, child).c_str(), nullptr, stgmShareExclusive, 0,
                               &stream) < 0) {
            continue;
        }
        StreamReader reader(stream->Inner());
        uint32_t length = 0;
        std::vector<uint8_t> bytes;
        bool read = reader.Get32(&length) && length <= reader.Left();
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
            ok = false;
            continue;
        }
        if (record->objectData != nullptr) LoadOleGobSite(instance, record);
    }
    olestg->Release();
    return ok;
}

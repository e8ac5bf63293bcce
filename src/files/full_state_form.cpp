// Writing and loading a report's full state in the portable storage form
// (see full_state_form.h).
#include "files/full_state_form.h"

#include <cstring>
#include <string>

#include "control/control_window.h"
#include "core/instance.h"
#include "data/entry.h"
#include "data/runtime.h"
#include "files/data_stream.h"
#include "files/mem_storage.h"
#include "files/portable_storage.h"
#include "files/saved_report.h"
#include "files/storage_wrappers.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/checksum.h"
#include "platform/shr/pool.h"

namespace {

constexpr char16_t kCheck[] = u"lvcheck";
constexpr uint32_t kCreate = stgmCreate | stgmReadWrite | stgmShareExclusive;

void PutName(std::vector<uint8_t>& out, const std::u16string& name) {
    for (char16_t c : name) {
        out.push_back(uint8_t(c & 0xff));
        out.push_back(uint8_t(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t bytes[4];
    shWriteLE32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

// Every element below a storage in the tree's order: streams (name, size,
// bytes), then child storages (marked, named, their elements, closed).
// The root's check stream is left out.
void Walk(const MemStorage* storage, bool root, std::vector<uint8_t>& out) {
    for (const MemStream* stream : storage->Streams()) {
        if (root && stream->Name() == kCheck) continue;
        PutName(out, stream->Name());
        Put32(out, uint32_t(stream->Data().size()));
        out.insert(out.end(), stream->Data().begin(), stream->Data().end());
    }
    for (const MemStorage* child : storage->Children()) {
        out.push_back(1);
        PutName(out, child->Name());
        Walk(child, false, out);
        out.push_back(2);
    }
}

uint32_t TreeChecksum(const MemStorage* root) {
    std::vector<uint8_t> walked;
    Walk(root, true, walked);
    return shCrc32(walked.data(), walked.size());
}

bool WriteCheck(IStorage* inner) {
    auto* root = dynamic_cast<MemStorage*>(inner);
    if (root == nullptr) return false;
    uint8_t value[4];
    shWriteLE32(value, TreeChecksum(root));
    IStream* stream = nullptr;
    if (inner->CreateStream(kCheck, kCreate, 0, 0, &stream) < 0) return false;
    uint32_t written = 0;
    bool ok = stream->Write(value, sizeof value, &written) >= 0 && written == sizeof value;
    stream->Release();
    return ok;
}

// The storage of full-state bytes in the portable form (one reference), or
// null when they are no complete form or their check does not match.
IStorage* ReadStateStorage(const uint8_t* bytes, size_t length) {
    IStorage* inner = nullptr;
    if (bytes == nullptr || LoadPortableStorage(bytes, length, &inner) < 0 || inner == nullptr) return nullptr;
    auto* root = dynamic_cast<MemStorage*>(inner);
    bool ok = root != nullptr;
    if (ok) {
        for (const MemStream* stream : root->Streams()) {
            if (stream->Name() != kCheck) continue;
            ok = stream->Data().size() == 4 && shReadLE32(stream->Data().data()) == TreeChecksum(root);
        }
    }
    if (!ok) {
        inner->Release();
        return nullptr;
    }
    return inner;
}

// A report built from a state's storage with its rows, windowless; null
// when the definition or the rows do not read.
LXInstance* ReportFromState(IStorage* storage, LXHostContext* hostContext) {
    LXInstance* report = LoadReportFromStorage(hostContext, storage);
    if (report == nullptr) return nullptr;
    if (RunWindowlessSetup(report) == 0 || report->tableData == nullptr || lxLoadQMRData(storage, report, 1) != 0) {
        lxDestroyInstance(report);
        return nullptr;
    }
    return report;
}

}  // namespace

std::vector<uint8_t> GetFullState(LXInstance* instance) {
    if (instance == nullptr || instance->tableData == nullptr) return {};
    IStorage* inner = nullptr;
    if (CreateTempStorage(nullptr, kCreate, 0, &inner) < 0 || inner == nullptr) return {};
    LXStorage* root = nullptr;
    if (WrapStorage(inner, false, &root) < 0) {
        inner->Release();
        return {};
    }
    std::vector<uint8_t> out;
    bool ok = SaveQMRFile(root, instance, 1) >= 0 && WriteCheck(inner) && WritePortableBytes(inner, &out);
    root->Release();
    inner->Release();
    return ok ? out : std::vector<uint8_t>();
}

int32_t GetFullStateBlock(LXInstance* instance, uint8_t** data) {
    *data = nullptr;
    std::vector<uint8_t> state = GetFullState(instance);
    if (state.empty() || state.size() > size_t(INT32_MAX)) return -1;
    *data = static_cast<uint8_t*>(shPoolAlloc(instance->pool, state.size()));
    if (*data == nullptr) return -1;
    std::memcpy(*data, state.data(), state.size());
    return int32_t(state.size());
}

int32_t LoadFullState(LXInstance* existing, const uint8_t* bytes, size_t length, LXHostContext* hostContext,
                      LXInstance** created) {
    if (created != nullptr) *created = nullptr;
    if (created == nullptr) return fullStateBad;
    if (IsLegacyFullState(bytes, length)) return LoadLegacyFullState(existing, bytes, length, hostContext, created);
    IStorage* storage = ReadStateStorage(bytes, length);
    if (storage == nullptr) return fullStateBad;
    // The report keeps the storage (for its child reports) when it needs it.
    LXInstance* report = ReportFromState(storage, hostContext);
    storage->Release();
    if (report == nullptr) return fullStateBad;
    *created = report;
    return SettleLoadedState(existing, report);
}

int32_t LoadFullStateRows(LXInstance* instance, const uint8_t* bytes, size_t length) {
    if (instance == nullptr || instance->tableData == nullptr) return fullStateBad;
    if (IsLegacyFullState(bytes, length)) return LoadLegacyFullStateRows(instance, bytes, length);
    IStorage* storage = ReadStateStorage(bytes, length);
    if (storage == nullptr) return fullStateBad;
    // The state is read whole into a report of its own first: only a state
    // that reads, with columns that fit, touches the report's rows.
    LXInstance* sample = ReportFromState(storage, instance->hostContext);
    int32_t result = fullStateBad;
    if (sample != nullptr) {
        result = FullStateColumnsFit(instance, sample) ? 0 : fullStateRowsUnreadable;
        lxDestroyInstance(sample);
    }
    if (result == 0) {
        // The rows are those of the report that owns them; the views that
        // show them follow.
        EntryOptions options;
        options.followShare = true;
        options.after = entryAfterRowsChanged;
        result = RunDataEntry(instance, options, [&](LXInstance* target) {
            return lxLoadQMRData(storage, target, 1) == 0 ? 0 : int(fullStateRowsUnreadable);
        });
    }
    storage->Release();
    return result;
}

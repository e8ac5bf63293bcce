/*
 * Carries the data of OLE objects between a report and the "olestg" storage of its file. Loading
 * first puts aside, in a list on the instance, the report's own streams that match no object, then
 * fills the objects and their sites from the rest. Saving writes the objects first and then the
 * put-aside streams whose names were not written, so a load followed by a save loses neither kind.
 * Child reports go the same way under names with their number, but put nothing aside. In both
 * directions a failure on one object is remembered and the others are still handled.
 */
#include "files/saved_report_ole.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/instance.h"
#include "files/storage_wrappers.h"
#include "files/stream_io.h"
#include "objects/ole_gob.h"
#include "ole/ole_gob_sites.h"
#include "platform/com/istorage.h"
#include "platform/shr/pool.h"

namespace {

constexpr uint32_t kCreate = stgmCreate | stgmReadWrite | stgmShareExclusive;

// Object 7 gives "ole_7" for the report itself and "ole_7_2" for child 2. The text is plain ASCII,
// so widening it char by char is exact.
std::u16string StreamName(int32_t number, int child) {
    std::string name = "ole_" + std::to_string(number);
    if (child > 0) name += "_" + std::to_string(child);
    return std::u16string(name.begin(), name.end());
}

// "ole_" and digits only: a stream of the report itself, not of a child.
bool IsReportObjectStreamName(std::u16string_view name) {
    // The bare prefix of 4 characters has no number and is refused. "ole_7_2" fails at its second
    // underscore, which keeps children's streams out of the list.
    if (!name.starts_with(u"ole_") || name.size() == 4) return false;
    for (char16_t c : name.substr(4))
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The whole of a stream; false when it does not read.
bool ReadWhole(LXStream* stream, std::vector<uint8_t>* bytes) {
    StreamReader reader(stream->Inner());
    // The size must fit the 32-bit size field of a kept stream. A failed allocation is caught
    // below and reported like a stream that does not read.
    if (!reader.Ok() || reader.Left() > 0xFFFFFFFFu) return false;
    try {
        bytes->resize(size_t(reader.Left()));
    } catch (...) {
        return false;
    }
    return reader.Read(bytes->data(), bytes->size());
}

void FreeKeptStreams(LXInstance* instance) {
    while (KeptOleStream* kept = instance->keptOleStreams) {
        // The record is unlinked before it is freed, because next lies inside it. Its bytes share
        // the same pool block and need no free of their own.
        instance->keptOleStreams = kept->next;
        shPoolFree(instance->pool, kept);
    }
}

// Keeps the streams "ole_N" of olestg that none of the objects reads, in
// the order of the storage. False when one of them does not read (or
// memory is short), with its name in *failed: a save could not keep it.
bool KeepUnreadStreams(LXStorage* olestg, LXInstance* instance, const std::vector<OleGobDefinition*>& objects,
                       std::u16string* failed) {
    // An earlier list is dropped first, so loading again into the same instance does not keep a
    // stream twice.
    FreeKeptStreams(instance);
    IEnumStatStg* elements = nullptr;
    if (olestg->EnumElements(0, nullptr, 0, &elements) < 0 || elements == nullptr) return true;
    // The names are gathered and the enumerator released before the first stream is opened.
    std::vector<std::u16string> names;
    ComStatStg stat{};
    uint32_t fetched = 0;
    while (elements->Next(1, &stat, &fetched) == 0 && fetched == 1) {
        if (stat.name != nullptr && stat.type == stgtyStream) names.emplace_back(stat.name);
        // The enumerator allocates a name for each element, so it is freed for skipped elements
        // too.
        ComTaskFree(stat.name);
    }
    elements->Release();
    // Points at the link to fill next, so that records are appended and the list keeps the
    // storage's order.
    KeptOleStream** tail = &instance->keptOleStreams;
    // 32 characters less the terminator gives 31; a longer name would not fit the record and is
    // passed over.
    constexpr size_t kLongest = sizeof(KeptOleStream::name) / sizeof(char16_t) - 1;
    for (const std::u16string& name : names) {
        if (!IsReportObjectStreamName(name) || name.size() > kLongest) continue;
        bool read = false;
        // Names are compared as text, not as numbers: "ole_07" is not the stream of object 7 and
        // is kept under its own name.
        for (OleGobDefinition* record : objects) read = read || StreamName(record->binaryIndex, 0) == name;
        if (read) continue;
        LXStream* stream = nullptr;
        std::vector<uint8_t> bytes;
        bool whole = olestg->OpenStream(name.c_str(), nullptr, stgmShareExclusive, 0, &stream) >= 0;
        whole = whole && ReadWhole(stream, &bytes);
        if (stream != nullptr) stream->Release();
        // One zeroed block holds the record and its bytes. The zeros end the list at next and
        // terminate the name, which copy below does not do.
        auto* kept = whole ? static_cast<KeptOleStream*>(shPoolAllocZero(instance->pool, sizeof(KeptOleStream) +
                                                                                             bytes.size()))
                           : nullptr;
        if (kept == nullptr) {
            *failed = name;
            return false;
        }
        name.copy(kept->name, name.size());
        kept->size = uint32_t(bytes.size());
        kept->bytes = reinterpret_cast<uint8_t*>(kept + 1);
        std::copy(bytes.begin(), bytes.end(), kept->bytes);
        *tail = kept;
        tail = &kept->next;
    }
    return true;
}

}  // namespace

bool SaveOleObjectStreams(LXStorage* olestg, LXInstance* instance, int child) {
    if (olestg == nullptr || instance == nullptr) return false;
    bool ok = true;
    std::vector<uint8_t> bytes;
    std::vector<std::u16string> written;
    for (OleGobDefinition* record : ReportOleObjects(instance)) {
        // An object without a number or without bytes writes no stream, and its name is not noted
        // as written.
        if (record->binaryIndex == 0 || !OleGobSavedBytes(record, &bytes)) continue;
        LXStream* stream = nullptr;
        if (olestg->CreateStream(StreamName(record->binaryIndex, child).c_str(), kCreate, 0, 0, &stream) < 0) {
            ok = false;
            continue;
        }
        StreamWriter writer(stream->Inner());
        // The earlier result comes last in the chain, so a failure before this object does not
        // keep it from being written.
        ok = writer.Put32(uint32_t(bytes.size())) && writer.Write(bytes.data(), bytes.size()) && writer.Flush() && ok;
        stream->Release();
        // Noted even when the write failed, so a kept stream of the same name does not replace it
        // below.
        written.push_back(StreamName(record->binaryIndex, child));
    }
    // Kept streams belong to the report itself; a child's save ends here.
    if (child != 0) return ok;
    // The streams the report kept as they were, unless an object of that
    // number (given since) wrote its own.
    for (const KeptOleStream* kept = instance->keptOleStreams; kept != nullptr; kept = kept->next) {
        if (std::find(written.begin(), written.end(), kept->name) != written.end()) continue;
        LXStream* stream = nullptr;
        if (olestg->CreateStream(kept->name, kCreate, 0, 0, &stream) < 0) {
            ok = false;
            continue;
        }
        StreamWriter writer(stream->Inner());
        // No length is put in front: the kept bytes are the whole stream as read, including any
        // length it began with.
        ok = writer.Write(kept->bytes, kept->size) && writer.Flush() && ok;
        stream->Release();
    }
    return ok;
}

bool LoadOleObjectStreams(LXStorage* root, LXInstance* instance, int child, std::u16string* damaged) {
    std::vector<OleGobDefinition*> objects = ReportOleObjects(instance);
    // A report without objects still goes on when child is 0, since its streams may have to be
    // kept.
    if (root == nullptr || instance == nullptr || (objects.empty() && child != 0)) return true;
    LXStorage* olestg = nullptr;
    if (root->OpenStorage(u"olestg", nullptr, stgmShareExclusive, nullptr, 0, &olestg) < 0) return true;
    bool ok = true;
    auto refuse = [&](const std::u16string& name) {
        // ok is still true only at the first refusal, so later ones do not overwrite the name
        // given to the caller.
        if (ok && damaged != nullptr) *damaged = u"olestg/" + name;
        ok = false;
    };
    std::u16string unread;
    // Runs before the objects are read, so a damaged stream without an object is the one named
    // even if an object's stream is damaged too.
    if (child == 0 && !KeepUnreadStreams(olestg, instance, objects, &unread)) refuse(unread);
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
        // Left is taken after the 4 length bytes: a stream of 10 bytes must state 6. Checking this
        // before the resize also bounds the memory asked for by what the stream holds.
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
        // Data the object does not accept counts as damage, just like a stream that does not read.
        if (!read || !SetOleObjectData(instance, record, bytes.data(), bytes.size())) {
            refuse(name);
            continue;
        }
        // The site is loaded from the data just set, so this must follow SetOleObjectData; an
        // object left without data gets none.
        if (record->objectData != nullptr) LoadOleGobSite(instance, record);
    }
    olestg->Release();
    return ok;
}

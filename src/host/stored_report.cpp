#include "host/stored_report.h"

#include <cstring>

#include "core/instance.h"
#include "definition/definition_image.h"
#include "files/compiled_object.h"
#include "files/data_stream.h"
#include "files/portable_storage.h"
#include "files/saved_report.h"
#include "platform/com/storage.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/text16.h"

namespace {

const uint8_t* Bytes(const char* bytes) {
    return reinterpret_cast<const uint8_t*>(bytes);
}

bool IsPortableForm(const char* bytes, size_t length) {
    if (length < 4) return false;
    uint32_t header = shReadLE32(Bytes(bytes));
    return header == portableHeaderLength || header == 65;
}

}  // namespace

bool IsStoredReport(const char* bytes, size_t length) {
    if (bytes == nullptr) return false;
    return (length >= 3 && std::memcmp(bytes, "QLX", 3) == 0) || IsCompoundFileSignature(Bytes(bytes), length) ||
           IsPortableForm(bytes, length);
}

LXInstance* LoadStoredReport(const char* bytes, size_t length, std::string* why) {
    if (length >= 3 && std::memcmp(bytes, "QLX", 3) == 0) {
        // The objects' data a library keeps beside the entry may follow it.
        std::string error;
        LXInstance* instance = LoadImageWithObjectData(Bytes(bytes), length, &error);
        if (instance == nullptr) *why = "not a usable compiled report: " + error;
        return instance;
    }
    IStorage* root = nullptr;
    const bool compound = IsCompoundFileSignature(Bytes(bytes), length);
    HRESULT hr = compound ? StgOpenStorageOnBytes(Bytes(bytes), length, &root)
                          : LoadPortableStorage(Bytes(bytes), length, &root);
    // A damaged OLE object stream refuses the file: loaded without its
    // object, the report would be saved back without it.
    std::u16string damaged;
    LXInstance* instance = hr >= 0 ? LoadReportFromStorage(nullptr, root, &damaged) : nullptr;
    // The rows the file holds load with the saved-report data streams.
    if (root != nullptr) root->Release();
    if (instance == nullptr) {
        if (hr < 0) {
            // A stream whose sectors do not read is named.
            const std::u16string at = compound ? StgDamagedElement() : std::u16string();
            *why = "not a usable saved-report file: its structure is damaged" +
                   (at.empty() ? std::string() : " (at '" + text16::ToUtf8(at) + "')");
        } else if (!damaged.empty()) {
            *why = "not a usable saved-report file: its OLE object stream '" + text16::ToUtf8(damaged) +
                   "' is damaged";
        } else {
            *why = "not a usable saved-report file: it holds no report that loads";
        }
    }
    return instance;
}

int LoadStoredRows(LXInstance* instance, const char* bytes, size_t length, std::string* why) {
    if (instance == nullptr || instance->tableData == nullptr || bytes == nullptr) return 0;
    const bool compound = IsCompoundFileSignature(Bytes(bytes), length);
    if (!compound && !IsPortableForm(bytes, length)) return 0;
    IStorage* root = nullptr;
    HRESULT hr = compound ? StgOpenStorageOnBytes(Bytes(bytes), length, &root)
                          : LoadPortableStorage(Bytes(bytes), length, &root);
    if (hr < 0 || root == nullptr) return 0;
    IStream* data = nullptr;
    int result = 0;
    if (root->OpenStream(u"data", nullptr, stgmRead | stgmShareExclusive, 0, &data) >= 0) {
        data->Release();
        // A saved-report file keeps no row states: the rows come back as
        // retrieved, with their original values.
        result = lxLoadQMRData(root, instance, 0) == 0 ? 1 : -1;
        if (result < 0) *why = "the rows of the saved-report file are damaged or do not fit the report";
    }
    root->Release();
    return result;
}

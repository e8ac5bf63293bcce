// Loading a report's rows from a saved-report storage or file, and the
// named data streams of files: the row buffers refilled, then sorted,
// grouped, filtered, summed and laid out again in that order.
#include <cstring>

#include "control/control_window.h"
#include "core/instance.h"
#include "core/report_workers.h"
#include "data/aggregate_values.h"
#include "data/crosstab_retrieve.h"
#include "data/data_services.h"
#include "data/group_compute.h"
#include "data/row_delete.h"
#include "data/row_states.h"
#include "data/share_data.h"
#include "data/table_data.h"
#include "files/crosstab_cells.h"
#include "files/data_stream.h"
#include "files/dropdown_data.h"
#include "files/nested_data.h"
#include "files/qmr_file.h"
#include "files/storage_wrappers.h"
#include "files/stream_io.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

namespace {

constexpr uint32_t kOpen = stgmShareExclusive;
constexpr uint32_t kLoad = stgmRead | stgmShareDenyWrite;

LXStream* OpenStream(LXStorage* storage, const char16_t* name) {
    LXStream* stream = nullptr;
    return storage->OpenStream(name, nullptr, kOpen, 0, &stream) >= 0 ? stream : nullptr;
}

}  // namespace

LXStream* OpenDataStream(LXStorage* storage, const char16_t* name) {
    LXStream* stream = OpenStream(storage, name);
    std::u16string plain = name;
    if (stream != nullptr || plain.size() <= 8) return stream;
    std::u16string tail = plain.substr(8);
    std::erase(tail, u'_');
    return OpenStream(storage, (plain.substr(0, 8) + tail).c_str());
}

namespace {

int16_t ReadStream(LXStorage* root, const char16_t* name, LXInstance* instance, int code, bool required,
                   const DataStreamOptions& options) {
    LXStream* stream = OpenStream(root, name);
    if (stream == nullptr) return required ? -8 : 0;
    int16_t result = ReadData(stream, instance, code, options);
    stream->Release();
    return result;
}

bool BufferStreamFits(LXStorage* root, const char16_t* name, LXInstance* instance, int code, bool required,
                      const DataStreamOptions& options) {
    LXStream* stream = OpenStream(root, name);
    if (stream == nullptr) return !required;
    bool fits = DataFits(stream, instance, code, options);
    stream->Release();
    return fits;
}

int16_t ReadOriginalsStream(LXStorage* root, const char16_t* name, LXInstance* instance, int code,
                            const DataStreamOptions& options) {
    LXStream* stream = OpenStream(root, name);
    if (stream == nullptr) return 0;
    LXDataBuffer* buffer = GetBuffer(instance->tableData, code);
    int16_t result = ReadOriginalValues(stream, instance, buffer != nullptr ? buffer->rows : nullptr,
                                        buffer != nullptr ? buffer->rowCount : 0, options);
    stream->Release();
    return result;
}

// A crosstab's primary stream that holds the rows it is made from: those
// rows as a source table (see ReadCrosstabSourceTable), null when they do
// not read; *held says whether the stream holds them. A stream that holds
// the crosstab's own rows, and any other report's: false.
TableData* ReadCrosstabSourceStream(LXStorage* root, const char16_t* name, LXInstance* instance,
                                    const DataStreamOptions& options, bool* held) {
    *held = false;
    if (!RetrievesAsCrosstab(instance)) return nullptr;
    // One written before the crosstab kept its source rows holds its own
    // rows, in its own columns by name.
    DataStreamOptions own = options;
    own.namesMatch = true;
    LXStream* stream = OpenDataStream(root, name);
    if (stream == nullptr) return nullptr;
    *held = !DataFits(stream, instance, bufferPrimary, own);
    stream->Release();
    if (!*held || (stream = OpenDataStream(root, name)) == nullptr) return nullptr;
    TableData* source = ReadCrosstabSourceTable(stream, instance, options);
    stream->Release();
    return source;
}

// The state-counter table from "RSM": a 32-bit count, then per entry its
// key, change count and saved count. A table that does not fit the stream
// or the report is left as it was.
void ReadStateCounters(LXStorage* root, LXInstance* instance) {
    LXStream* stream = OpenStream(root, u"RSM");
    if (stream == nullptr) return;
    StreamReader in(stream->Inner());
    uint32_t count = 0;
    if (in.Get32(&count) && count >= 1 && count <= uint32_t(kMaxRowStateEntries) + 1 && count * 12ull <= in.Left()) {
        std::vector<RowStateRecord> entries(count);
        bool ok = true;
        for (RowStateRecord& e : entries) {
            uint32_t values[3] = {};
            ok = ok && in.Get32(&values[0]) && in.Get32(&values[1]) && in.Get32(&values[2]);
            e = {values[0], int32_t(values[1]), int32_t(values[2])};
        }
        if (ok) CommitRowStates(instance, entries);
    }
    stream->Release();
}

bool Sorts(const LXInstance* instance) { return instance->tableData->sort != nullptr; }

// What depends on the rows, rebuilt after they were read.
void Rebuild(LXInstance* instance, bool rowStates, bool fromFile) {
    TableData* table = instance->tableData;
    bool plain = !rowStates && !fromFile;
    if (plain) SortPrimaryRows(instance, nullptr);
    ComputeGroups(instance, false);
    if (plain && table->HasFilterExpression()) ApplyFilter(instance, 0, 0);
    RecalcAggregates(instance);
    ReportWorkers& workers = CurrentReportWorkers();
    if (Sorts(instance) || table->HasFilterExpression() || instance->groups != nullptr ||
        instance->Flag2(lxFlag2PrintPreview)) {
        workers.RecalcGroups(instance);
        workers.ComputeRowLayout(instance, true);
    }
    if (instance->window != nullptr) workers.UpdateScrollBars(instance);
    workers.UpdateVisibleRowRange(instance);
    ResyncSharedViews(instance);
    if (instance->window != nullptr) {
        InvalidateRect(instance->window, nullptr, TRUE);
        workers.UpdateWindow(instance);
    }
    // Rows as loaded are no changes waiting to be taken.
    if (table->rowStates != nullptr) {
        for (int32_t i = 0; i < table->rowStates->count; ++i) {
            table->rowStates->entries[i].savedCount = table->rowStates->entries[i].changeCount;
        }
    }
}

}  // namespace

int16_t LoadData(LXStorage* root, LXInstance* instance, bool rowStates, bool ansi) {
    if (root == nullptr || instance == nullptr || instance->tableData == nullptr) return -8;
    DataStreamOptions options;
    options.rowStates = rowStates;
    options.ansi = ansi;
    // A crosstab's "data" holds the rows it is made from.
    bool fromSource = false;
    TableData* source = ReadCrosstabSourceStream(root, u"data", instance, options, &fromSource);
    if (fromSource) {
        if (source == nullptr) return -8;
    } else if (!BufferStreamFits(root, u"data", instance, bufferPrimary, true, options) ||
               !BufferStreamFits(root, u"data_deleted", instance, bufferDelete, false, options) ||
               !BufferStreamFits(root, u"data_filtered", instance, bufferFilter, false, options)) {
        // Nothing changes unless the rows fit the report.
        return -8;
    }
    ResetRows(instance);
    ReadStateCounters(root, instance);
    int16_t result = 0;
    if (source != nullptr) {
        // The crosstab's rows are made from the source rows again, with
        // their typed cells and those cells' originals when it is the same
        // crosstab; deleted and filtered rows belong to rows made anew.
        KeepCrosstabSourceRows(instance, source);
        RestoreCrosstabCells(root, instance, u"crosstab_cells", u"original_data", options);
        result = ReadDropDownData(root, instance, options);
    } else {
        result = ReadStream(root, u"data", instance, bufferPrimary, true, options);
        if (result == 0) result = ReadDropDownData(root, instance, options);
        if (result == 0) result = ReadStream(root, u"data_deleted", instance, bufferDelete, false, options);
        if (result == 0) result = ReadStream(root, u"data_filtered", instance, bufferFilter, false, options);
        if (result == 0) result = ReadOriginalsStream(root, u"original_data", instance, bufferPrimary, options);
        if (result == 0) result = ReadOriginalsStream(root, u"original_data_filtered", instance, bufferFilter, options);
        if (result == 0) result = ReadOriginalsStream(root, u"original_data_deleted", instance, bufferDelete, options);
    }
    SavedReportHolder* record = SavedFileRecordOf(instance, false);
    if (record != nullptr) record->rowStatesLoaded = rowStates;
    // The children of every row, deleted and filtered ones too, come from
    // the file now: they follow their rows wherever those move.
    if (result == 0 && record != nullptr) LoadNestedDataOfAllRows(instance);
    Rebuild(instance, rowStates, record != nullptr);
    return result;
}

int16_t lxLoadQMRData(IStorage* root, LXInstance* instance, int rowStates) {
    if (root == nullptr || instance == nullptr) return -5;
    LXStorage* wrapped = nullptr;
    if (WrapStorage(root, false, &wrapped) < 0) return -8;
    // The variant: the report's own file object, else the "data" stream's.
    SavedReportHolder* record = SavedFileRecordOf(instance, false);
    bool ansi = false;
    if (record != nullptr && record->file != nullptr) {
        ansi = !record->file->Unicode();
    } else {
        LXQMRFile* file = nullptr;
        if (ChooseQMRFileVariantByStream(wrapped, u"data", &file) >= 0 && file != nullptr) {
            ansi = !file->Unicode();
            file->Release();
        }
    }
    int16_t result = LoadData(wrapped, instance, rowStates != 0, ansi);
    wrapped->Release();
    return result;
}

int16_t ReadPrimaryRows(LXStorage* storage, const char16_t* name, LXInstance* instance,
                        const DataStreamOptions& options, const char16_t* cellsName, const char16_t* originalsName) {
    bool fromSource = false;
    TableData* source = ReadCrosstabSourceStream(storage, name, instance, options, &fromSource);
    if (fromSource) {
        if (source == nullptr) return -8;
        KeepCrosstabSourceRows(instance, source);
        if (cellsName != nullptr) RestoreCrosstabCells(storage, instance, cellsName, originalsName, options);
        return 0;
    }
    LXStream* stream = OpenDataStream(storage, name);
    if (stream == nullptr) return -8;
    int16_t result = ReadData(stream, instance, bufferPrimary, options);
    stream->Release();
    return result;
}

namespace {

// One named stream of a root storage into the primary rows, appended, in
// the saved-report variant (ANSI or Unicode) that the stream was written in.
int16_t ReadNamedStream(LXStorage* root, LXInstance* instance, const char16_t* streamName) {
    LXStream* stream = OpenDataStream(root, streamName);
    if (stream == nullptr) return -8;
    LXQMRFile* file = nullptr;
    bool ansi = false;
    if (ChooseQMRFileVariantByStream(root, streamName, &file) >= 0 && file != nullptr) {
        ansi = !file->Unicode();
        file->Release();
    }
    DataStreamOptions options;
    options.ansi = ansi;
    // A crosstab's source rows: the crosstab made from them in place of
    // its rows, as a loaded saved report's.
    bool fromSource = false;
    TableData* source = ReadCrosstabSourceStream(root, streamName, instance, options, &fromSource);
    int16_t result = -8;
    if (source != nullptr) {
        ResetRows(instance);
        KeepCrosstabSourceRows(instance, source);
        result = 0;
    } else if (!fromSource) {
        result = ReadData(stream, instance, bufferPrimary, options);
    }
    stream->Release();
    return result;
}

}  // namespace

int16_t LoadNamedDataStream(LXInstance* instance, const char16_t* fileName, const char16_t* streamName) {
    if (fileName == nullptr || fileName[0] == 0) return -5;
    if (instance == nullptr || streamName == nullptr) return -8;
    LXStorage* root = nullptr;
    if (OpenStorageFile(fileName, nullptr, kLoad, nullptr, 0, &root) < 0) return -8;
    int16_t result = ReadNamedStream(root, instance, streamName);
    root->Release();
    return result;
}

int16_t LoadStorageDataStream(LXInstance* instance, IStorage* storage, const char16_t* streamName) {
    if (storage == nullptr || instance == nullptr || instance->tableData == nullptr) return -5;
    if (streamName == nullptr || streamName[0] == 0) streamName = u"data";
    LXStorage* root = nullptr;
    if (WrapStorage(storage, false, &root) < 0) return -8;
    int16_t result = ReadNamedStream(root, instance, streamName);
    root->Release();
    if (result == 0) Rebuild(instance, false, false);
    return result;
}

int16_t WriteDataToFileStream(const char16_t* fileName, LXInstance* instance, const char16_t* streamName) {
    if (fileName == nullptr || fileName[0] == 0) return -5;
    if (instance == nullptr || instance->tableData == nullptr || streamName == nullptr) return -8;
    LXStorage* root = nullptr;
    if (OpenStorageFile(fileName, nullptr, stgmReadWrite | stgmShareExclusive, nullptr, 0, &root) < 0) return -8;
    LXStream* stream = nullptr;
    int16_t result = -8;
    if (root->CreateStream(streamName, stgmCreate | stgmReadWrite | stgmShareExclusive, 0, 0, &stream) >= 0) {
        LXDataBuffer* primary = instance->tableData->primaryBuffer;
        result = WriteData(stream, instance, primary != nullptr ? primary->rows : nullptr,
                           primary != nullptr ? primary->rowCount : 0, bufferPrimary, DataStreamOptions());
        stream->Release();
        if (result == 0 && root->Commit(0) < 0) result = -8;
    }
    root->Release();
    return result;
}

int16_t LoadQMRDataFromFile(LXInstance* instance, const char16_t* fileName) {
    if (fileName == nullptr || fileName[0] == 0) return -5;
    if (instance == nullptr) return -8;
    LXStorage* root = nullptr;
    if (OpenStorageFile(fileName, nullptr, kLoad, nullptr, 0, &root) < 0) return 0;
    int16_t result = lxLoadQMRData(root->Inner(), instance, 0);
    root->Release();
    if (SavedReportHolder* record = SavedFileRecordOf(instance, false); record != nullptr && record->root != nullptr) {
        record->root->Release();
        record->root = nullptr;
    }
    return result;
}

// The rows of nested reports in a saved-report file (see nested_data.h).
#include "files/nested_data.h"

#include <algorithm>
#include <vector>

#include "control/control_window.h"
#include "core/instance.h"
#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/table_data.h"
#include "data/crosstab_retrieve.h"
#include "files/crosstab_cells.h"
#include "files/data_stream.h"
#include "files/dropdown_data.h"
#include "files/qmr_file.h"
#include "files/saved_report.h"
#include "files/storage_wrappers.h"
#include "objects/report_gob.h"
#include "platform/shr/text16.h"
#include "styles/nested_check.h"
#include "styles/nested_child.h"

namespace {

constexpr uint32_t kCreate = stgmCreate | stgmReadWrite | stgmShareExclusive;
constexpr uint32_t kOpen = stgmShareExclusive;
constexpr uint32_t kLoad = stgmRead | stgmShareDenyWrite;

// The nested-data storage the file's rows of nested children are read from:
// that of the buffer whose rows are being given their children.
thread_local int gReadBuffer = bufferPrimary;

// The key of a parent row: its id when rows carry their states and the
// report is not composite, else its number.
int32_t RowKey(LXInstance* parent, int32_t row, bool rowStates) {
    LXDataBuffer* primary = parent->tableData->primaryBuffer;
    if (rowStates && parent->presentationStyle != lxStyleNested && row < primary->rowCount) {
        int32_t id = RowHeaderOf(primary->Row(row))->rowId;
        if (id > 0) return id;
    }
    return row;
}

// The child report of that name stored with the root's saved-report file.
LXInstance* ChildFromFile(LXInstance* parent, const char16_t* name) {
    return LoadLX(NestedRootOf(parent), name);
}

// The root storage of the root's saved-report file; null without one.
LXStorage* OpenRootStorage(LXInstance* root) {
    SavedReportHolder* record = SavedFileRecordOf(root, false);
    if (record == nullptr || (record->fileName.empty() && record->root == nullptr)) return nullptr;
    LXStorage* storage = nullptr;
    HRESULT hr = record->root != nullptr ? WrapStorage(record->root, false, &storage)
                                         : OpenStorageFile(record->fileName.c_str(), nullptr, kLoad, nullptr, 0, &storage);
    return hr >= 0 ? storage : nullptr;
}

// True when the report has a saved-report file to read children from.
bool OpenRootStorageOf(LXInstance* root) {
    LXStorage* storage = OpenRootStorage(root);
    if (storage == nullptr) return false;
    storage->Release();
    return true;
}

// The row's rows from the file into the child (its buffers live and empty):
// 1, also when the file holds none for the row.
int RowsFromFile(LXInstance* parent, LXInstance* child, ReportGobDefinition* object, int32_t row) {
    LXInstance* top = NestedRootOf(parent);
    LXStorage* root = OpenRootStorage(top);
    if (root == nullptr) return 1;
    // Row ids name the streams when the rows came with them.
    bool rowStates = SavedFileRecordOf(top, false)->rowStatesLoaded;
    LXStorage* nest = nullptr;
    if (root->OpenStorage(NestedStorageName(gReadBuffer), nullptr, kOpen, nullptr, 0, &nest) >= 0) {
        std::u16string name = NestedDataStreamName(parent, child, object, row, rowStates);
        DataStreamOptions options;
        options.rowStates = rowStates;  // written as the parent's rows were
        // A crosstab child is made again from its source rows, with the
        // cells typed into it.
        ReadPrimaryRows(nest, name.c_str(), child, options, CrosstabCellsName(name, false).c_str(),
                        CrosstabCellsName(name, true).c_str());
        // The child's drop-down children keep their rows beside its own.
        ReadDropDownDataFrom(nest, child, options);
        nest->Release();
    }
    root->Release();
    ComputeGroups(child, false);
    RecalcAggregates(child);
    return 1;
}

}  // namespace

std::u16string CrosstabCellsName(const std::u16string& dataName, bool originals) {
    const std::u16string prefix = u"datanest";
    if (dataName.compare(0, prefix.size(), prefix) != 0) return dataName;
    return (originals ? u"crossorg" : u"crosscel") + dataName.substr(prefix.size());
}

std::u16string NestedDataStreamName(LXInstance* parent, LXInstance* child, ReportGobDefinition* object, int32_t row,
                                    bool rowStates) {
    std::u16string name = u"datanest_" + text16::FromUtf8(std::to_string(long(RowKey(parent, row, rowStates)) + 1)) +
                          u"_" + text16::FromUtf8(std::to_string(int(object->objectIndex)));
    std::u16string rows = BuildNestedRowPath(child);
    if (!rows.empty()) name += u"_" + rows;
    if (IsNestedChildReport(parent)) {
        std::u16string instances = BuildNestedInstancePath(parent);
        if (!instances.empty()) name += u"_" + instances;
    }
    return name;
}

bool WriteNestedChildData(LXStorage* nest, LXInstance* parent, int32_t row, const DataStreamOptions& options) {
    for (ReportGobDefinition* object : ReportObjectsOf(parent)) {
        NestedChildRecord* record = NestedRecordOf(parent, object, row);
        if (record == nullptr || record->child == nullptr) continue;
        LXNestedReport activator(true);
        LXInstance* child = activator.Activate(parent, int(object->objectIndex) - 1, row, object->band, object);
        if (child == nullptr || child->tableData == nullptr) continue;
        std::u16string name = NestedDataStreamName(parent, child, object, row, options.rowStates);
        LXStream* stream = nullptr;
        if (nest->CreateStream(name.c_str(), kCreate, 0, 0, &stream) < 0) return false;
        // A crosstab child writes the rows it is made from, and beside them
        // the cells typed into it.
        int16_t result = WritePrimaryRows(stream, child, options);
        stream->Release();
        if (result == 0 && RetrievesAsCrosstab(child) && CrosstabSnapshot(child) != nullptr &&
            CrosstabHasTypedCells(child)) {
            result = WriteCrosstabCells(nest, child, CrosstabCellsName(name, false).c_str(),
                                        CrosstabCellsName(name, true).c_str(), options);
        }
        if (result == 0) result = WriteDropDownData(nest, child, options);
        if (result != 0) return false;
    }
    return true;
}

void InstallNestedFileServices() {
    NestedFileServices services{};
    services.childFromFile = ChildFromFile;
    services.rowsFromFile = RowsFromFile;
    SetNestedFileServices(services);
}

BufferAsPrimary::BufferAsPrimary(LXInstance* instance, int bufferCode) {
    if (bufferCode == bufferPrimary || instance == nullptr || instance->tableData == nullptr) return;
    primary_ = instance->tableData->primaryBuffer;
    other_ = GetBuffer(instance->tableData, bufferCode);
    if (primary_ == nullptr || other_ == nullptr) {
        primary_ = other_ = nullptr;
        return;
    }
    Swap();
}

BufferAsPrimary::~BufferAsPrimary() {
    if (primary_ != nullptr) Swap();
}

void BufferAsPrimary::Swap() {
    std::swap(primary_->rows, other_->rows);
    std::swap(primary_->rowCount, other_->rowCount);
    std::swap(primary_->capacity, other_->capacity);
}

const char16_t* NestedStorageName(int bufferCode) {
    switch (bufferCode) {
    case bufferDelete: return u"nestdata_deleted";
    case bufferFilter: return u"nestdata_filtered";
    default: return u"neststg";
    }
}

namespace {

// The children of a child's row, then theirs; with fromFileOnly only
// children that come from the root's saved-report file are walked into.
void FillChildRows(LXInstance* parent, ReportGobDefinition* object, int32_t row, int depth, bool fromFileOnly);

void FillGrandchildren(LXInstance* parent, ReportGobDefinition* object, int32_t row, int depth, bool fromFileOnly) {
    NestedChildRecord* record = NestedRecordOf(parent, object, row);
    if (record == nullptr || record->child == nullptr) return;
    if (fromFileOnly && (record->flags & nestedRecordFromFile) == 0) return;
    LXNestedReport activator(true);
    LXInstance* child = activator.Activate(parent, int(object->objectIndex) - 1, row, object->band, object);
    if (child == nullptr || child->tableData == nullptr) return;
    for (ReportGobDefinition* inner : ReportObjectsOf(child)) {
        if (inner->dataobject == nullptr) continue;
        for (int32_t r = 0; r < GetRowCount(child->tableData, bufferPrimary); ++r)
            FillChildRows(child, inner, r, depth + 1, fromFileOnly);
    }
}

void FillChildRows(LXInstance* parent, ReportGobDefinition* object, int32_t row, int depth, bool fromFileOnly) {
    if (depth > 32 || RetrieveNestedChild(parent, object, row, true) == 0) return;
    FillGrandchildren(parent, object, row, depth, fromFileOnly);
}

struct ReadBufferScope {
    int saved;
    explicit ReadBufferScope(int code) : saved(gReadBuffer) { gReadBuffer = code; }
    ~ReadBufferScope() { gReadBuffer = saved; }
};

// Every row of the three buffers gets its children, with their rows and
// their own children.
void FillNestedChildrenOfAllRows(LXInstance* instance, bool fromFileOnly) {
    for (ReportGobDefinition* object : ReportObjectsOf(instance)) {
        if (object->dataobject == nullptr) continue;
        // One child serves every row of the object: the record that made it
        // is handed on, since the rows of the other buffers stand in the
        // primary buffer only for a while.
        int32_t owningRow = object->owningRow;
        NestedChildRecord* owner = nullptr;
        for (int code : {int(bufferPrimary), int(bufferFilter), int(bufferDelete)}) {
            BufferAsPrimary swap(instance, code);
            ReadBufferScope scope(code);
            // A row that has its child already hands it on as its owner.
            for (int32_t r = 0; r < GetRowCount(instance->tableData, bufferPrimary) && owner == nullptr; ++r) {
                NestedChildRecord* record = NestedRecordOf(instance, object, r);
                if (record != nullptr && record->child != nullptr) owner = record;
            }
            for (int32_t r = 0; r < GetRowCount(instance->tableData, bufferPrimary); ++r) {
                if (RetrieveNestedChildOwnedBy(instance, object, r, true, owner, code != bufferPrimary) == 0) continue;
                NestedChildRecord* record = NestedRecordOf(instance, object, r);
                if (owner == nullptr && record != nullptr && record->child != nullptr) owner = record;
                FillGrandchildren(instance, object, r, 0, fromFileOnly);
            }
            if (code == bufferPrimary) owningRow = object->owningRow;
        }
        object->owningRow = owningRow;
    }
}

}  // namespace

void LoadNestedDataOfAllRows(LXInstance* instance) {
    if (instance == nullptr || instance->tableData == nullptr || IsNestedChildReport(instance)) return;
    if (ReportObjectsOf(instance).empty() || !OpenRootStorageOf(instance)) return;
    FillNestedChildrenOfAllRows(instance, true);
}

void FillNestedChildrenForSave(LXInstance* instance) {
    if (instance == nullptr || instance->tableData == nullptr || IsNestedChildReport(instance)) return;
    if (ReportObjectsOf(instance).empty()) return;
    FillNestedChildrenOfAllRows(instance, false);
}

namespace {

// Nested reports deeper than this are not walked (the nesting itself stops
// before).
constexpr int kMaxWalkDepth = 32;

void WalkNestedRecords(LXInstance* instance, int depth, const NestedRecordVisit& visit) {
    if (instance == nullptr || instance->tableData == nullptr || depth > kMaxWalkDepth) return;
    for (ReportGobDefinition* object : ReportObjectsOf(instance)) {
        if (object->dataobject == nullptr) continue;
        // Deleted and filtered rows stand in the primary buffer's place.
        for (int code : {int(bufferPrimary), int(bufferFilter), int(bufferDelete)}) {
            BufferAsPrimary swap(instance, code);
            for (int32_t row = 0; row < GetRowCount(instance->tableData, bufferPrimary); ++row) {
                NestedChildRecord* record = NestedRecordOf(instance, object, row);
                if (record == nullptr) continue;
                LXNestedReport activator(true);
                LXInstance* child = record->child != nullptr
                                        ? activator.Activate(instance, int(object->objectIndex) - 1, row, object->band, object)
                                        : nullptr;
                visit(instance, object, record, child);
                if (child != nullptr) WalkNestedRecords(child, depth + 1, visit);
            }
        }
    }
}

}  // namespace

void ForEachNestedRecord(LXInstance* instance, const NestedRecordVisit& visit) {
    WalkNestedRecords(instance, 0, visit);
}

std::u16string NestedChildrenNotMade(LXInstance* instance) {
    if (instance == nullptr || instance->tableData == nullptr || IsNestedChildReport(instance)) return {};
    if (ReportObjectsOf(instance).empty()) return {};
    // Those the definitions name, whether or not a row shows them; then
    // those the rows could not make.
    std::u16string text;
    auto add = [&text](const std::u16string& line) {
        if (text.find(line) != std::u16string::npos) return;
        if (!text.empty()) text += u"\n";
        text += line;
    };
    for (const std::u16string& line : UnmadeNestedReports(instance)) add(line);
    FillNestedChildrenForSave(instance);
    std::vector<const ReportGobDefinition*> named;
    ForEachNestedRecord(instance, [&](LXInstance* parent, ReportGobDefinition* object, NestedChildRecord* record,
                                      LXInstance*) {
        if ((record->flags & nestedRecordLoadFailed) == 0) return;
        if (std::find(named.begin(), named.end(), object) != named.end()) return;
        named.push_back(object);
        // Looked for again, to say why.
        std::u16string why;
        LXInstance* found = LoadNestedReport(parent, object->dataobject, &why);
        if (found != nullptr) {
            lxDestroyInstance(found);
            why = u"could not be made";
        }
        add(NestedReportNotMadeText(object, why));
    });
    return text;
}

#include "data/crosstab_retrieve.h"

#include <mutex>
#include <unordered_map>

#include "core/instance.h"
#include "core/units.h"
#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/data_services.h"
#include "data/group_compute.h"
#include "data/db_context.h"
#include "data/result_table.h"
#include "data/row_show.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "objects/crosstab.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// The snapshots kept, by report: a report keeps at most one, from its last
// retrieve until the next one or its end.
std::mutex& SnapshotLock() {
    static std::mutex lock;
    return lock;
}
std::unordered_map<const LXInstance*, TableData*>& Snapshots() {
    static std::unordered_map<const LXInstance*, TableData*> snapshots;
    return snapshots;
}

void KeepSnapshot(LXInstance* instance, TableData* source) {
    std::lock_guard<std::mutex> guard(SnapshotLock());
    Snapshots()[instance] = source;
}

// A parked snapshot (null: the row kept none) and the layout its row's
// rows were made in: the lists' count of changes, the crosstab's table and
// its number of slots (a crosstab made for changed lists, or a dynamic
// one, takes the columns of the data it is made from).
struct ParkedSnapshot {
    TableData* source;
    uint64_t layout;
    const TableData* table;
    int slots;
};
// The snapshots of a nested crosstab's other parent rows, by report and
// then by the key of the row's record.
std::unordered_map<const LXInstance*, std::unordered_map<const void*, ParkedSnapshot>>& Parked() {
    static std::unordered_map<const LXInstance*, std::unordered_map<const void*, ParkedSnapshot>> parked;
    return parked;
}
// How often a report's crosstab was made for changed lists (its columns
// may differ since): rows made in an earlier layout are made again.
std::unordered_map<const LXInstance*, uint64_t>& Layouts() {
    static std::unordered_map<const LXInstance*, uint64_t> layouts;
    return layouts;
}

// Makes the crosstab's rows from the kept snapshot (see
// RecalculateCrosstabFromSnapshot), its layout unchanged.
bool RemakeFromSnapshot(LXInstance* instance);

TableData* TakeSnapshot(LXInstance* instance) {
    std::lock_guard<std::mutex> guard(SnapshotLock());
    auto found = Snapshots().find(instance);
    if (found == Snapshots().end()) return nullptr;
    TableData* source = found->second;
    Snapshots().erase(found);
    return source;
}

// Why the last calculation of a report could not make its rows.
std::unordered_map<const LXInstance*, std::u16string>& Failures() {
    static std::unordered_map<const LXInstance*, std::u16string> failures;
    return failures;
}

}  // namespace

void SetCrosstabFailure(LXInstance* instance, std::u16string_view why) {
    std::lock_guard<std::mutex> guard(SnapshotLock());
    Failures()[instance] = std::u16string(why);
}

std::u16string TakeCrosstabFailure(LXInstance* instance) {
    std::lock_guard<std::mutex> guard(SnapshotLock());
    auto found = Failures().find(instance);
    if (found == Failures().end()) return {};
    std::u16string why = std::move(found->second);
    Failures().erase(found);
    return why;
}

bool RetrievesAsCrosstab(LXInstance* instance) {
    return instance != nullptr && instance->presentationStyle == lxStyleCrosstab && instance->root != nullptr &&
           FindCrosstabObject(instance) != nullptr;
}

TableData* BeginCrosstabSource(LXInstance* instance, shTransaction* t) {
    // The rows of the last retrieve go before the new ones come.
    ReleaseCrosstabSnapshot(instance);
    TableData* own = instance->tableData;
    TableData* source = BuildResultSetTableData(instance, t, 1);
    if (source == nullptr) return nullptr;
    NameCrosstabSourceColumns(instance, source);
    // One run state serves both tables: the retrieve pairs and fetches
    // through whichever is current.
    shPoolFree(instance->pool, source->dbRun);
    source->dbRun = own->dbRun;
    source->retrieveAsNeeded = 0;
    instance->tableData = source;
    if (!EnsureBuffers(instance)) {
        instance->tableData = own;
        source->dbRun = nullptr;
        FreeResultSetTableData(instance, source);
        return nullptr;
    }
    return source;
}

std::u16string EndCrosstabSource(LXInstance* instance, TableData* own, TableData* source, bool calculate) {
    if (source == nullptr) return {};
    instance->tableData = source;
    // The calculation makes the crosstab's table current (a dynamic
    // crosstab's is a new one).
    TakeCrosstabFailure(instance);
    if (calculate) instance->root->Calculate(reinterpret_cast<intptr_t>(own));
    if (!calculate || instance->tableData == source) instance->tableData = own;
    source->dbRun = nullptr;
    if (!calculate) {
        FreeResultSetTableData(instance, source);
        return {};
    }
    std::u16string failure = TakeCrosstabFailure(instance);
    ReleaseCrosstabSnapshot(instance);
    KeepSnapshot(instance, source);
    return failure;
}

bool RecalculateCrosstabFromSnapshot(LXInstance* instance) {
    if (instance == nullptr) return false;
    {
        std::lock_guard<std::mutex> guard(SnapshotLock());
        ++Layouts()[instance];
    }
    return RemakeFromSnapshot(instance);
}

namespace {

bool RemakeFromSnapshot(LXInstance* instance) {
    TableData* source = CrosstabSnapshot(instance);
    if (source == nullptr || source->primaryBuffer == nullptr || source->primaryBuffer->rowCount == 0 ||
        instance->root == nullptr)
        return false;
    TableData* own = instance->tableData;
    instance->tableData = source;
    TakeCrosstabFailure(instance);
    instance->root->Calculate(reinterpret_cast<intptr_t>(own));
    if (instance->tableData == source) instance->tableData = own;
    std::u16string failure = TakeCrosstabFailure(instance);
    if (!failure.empty()) ShowDbErrorBox(instance, failure.c_str(), false);
    // Sorted, filtered and summed as a retrieve leaves the rows.
    TableData* table = instance->tableData;
    if (table->sort != nullptr) SortPrimaryRows(instance, nullptr);
    if (table->filterExpression != nullptr) ApplyFilter(instance, 0, 0);
    RecalcAggregates(instance);
    RecalcGroups(instance);
    // Each row keeps the place of its last layout until laid out again: the
    // sort has moved them.
    if (!instance->Flag3(lxFlag3NestedInstance)) LayOutRowsAgain(instance);
    return true;
}

}  // namespace

bool KeepCrosstabSourceRows(LXInstance* instance, TableData* source) {
    if (instance == nullptr || source == nullptr) return false;
    ReleaseCrosstabSnapshot(instance);
    source->dbRun = nullptr;
    KeepSnapshot(instance, source);
    return RemakeFromSnapshot(instance);
}

TableData* CrosstabSnapshot(const LXInstance* instance) {
    std::lock_guard<std::mutex> guard(SnapshotLock());
    auto found = Snapshots().find(instance);
    return found != Snapshots().end() ? found->second : nullptr;
}

void ReleaseCrosstabSnapshot(LXInstance* instance) {
    TakeCrosstabFailure(instance);
    TableData* source = instance != nullptr ? TakeSnapshot(instance) : nullptr;
    if (source != nullptr) FreeResultSetTableData(instance, source);
}

void ParkCrosstabSnapshot(LXInstance* instance, const void* key) {
    if (instance == nullptr || key == nullptr) return;
    TableData* replaced = nullptr;
    {
        std::lock_guard<std::mutex> guard(SnapshotLock());
        TableData* current = nullptr;
        if (auto found = Snapshots().find(instance); found != Snapshots().end()) {
            current = found->second;
            Snapshots().erase(found);
        }
        const uint64_t layout = Layouts()[instance];
        ParkedSnapshot& parked = Parked()[instance][key];
        if (parked.source != current) replaced = parked.source;
        const TableData* table = instance->tableData;
        parked = {current, layout, table, table != nullptr ? table->slotCount : 0};
    }
    if (replaced != nullptr) FreeResultSetTableData(instance, replaced);
}

void UnparkCrosstabSnapshot(LXInstance* instance, const void* key) {
    if (instance == nullptr || key == nullptr) return;
    ParkedSnapshot parked{nullptr, 0, nullptr, 0};
    bool known = false;
    uint64_t layout = 0;
    {
        std::lock_guard<std::mutex> guard(SnapshotLock());
        if (auto found = Layouts().find(instance); found != Layouts().end()) layout = found->second;
        if (auto reports = Parked().find(instance); reports != Parked().end()) {
            if (auto found = reports->second.find(key); found != reports->second.end()) {
                parked = found->second;
                known = true;
                reports->second.erase(found);
            }
            if (reports->second.empty()) Parked().erase(reports);
        }
    }
    // No other row's rows stay kept for this one.
    ReleaseCrosstabSnapshot(instance);
    if (parked.source != nullptr) KeepSnapshot(instance, parked.source);
    const TableData* table = instance->tableData;
    if (!known || table == nullptr ||
        (parked.layout == layout && parked.table == table && parked.slots == table->slotCount))
        return;
    // The row's rows were made in another layout (lists changed since, or
    // another row's data gave the table other columns): let go, and made
    // again from the row's own source rows.
    for (int code : {int(bufferPrimary), int(bufferFilter), int(bufferDelete)}) {
        LXDataBuffer* buffer = GetBuffer(instance->tableData, code);
        if (buffer == nullptr) continue;
        for (int32_t r = 0; r < buffer->rowCount; ++r) FreeRowCompletely(instance, buffer->rows[r], parked.slots);
        buffer->rowCount = 0;
    }
    if (parked.source != nullptr) RemakeFromSnapshot(instance);
}

void ReleaseAllCrosstabSnapshots(LXInstance* instance) {
    ReleaseCrosstabSnapshot(instance);
    std::unordered_map<const void*, ParkedSnapshot> parked;
    {
        std::lock_guard<std::mutex> guard(SnapshotLock());
        Layouts().erase(instance);
        auto reports = Parked().find(instance);
        if (reports == Parked().end()) return;
        parked.swap(reports->second);
        Parked().erase(reports);
    }
    for (auto& [key, kept] : parked)
        if (kept.source != nullptr) FreeResultSetTableData(instance, kept.source);
}

void NameCrosstabSourceColumns(LXInstance* instance, TableData* source) {
    if (instance == nullptr || source == nullptr) return;
    std::vector<std::u16string> names;
    if (!CollectCrosstabSourceNames(instance, &names) || names.size() + 1 != size_t(source->slotCount)) {
        names.clear();
        for (int c = 1; c < source->slotCount; ++c) {
            char16_t* clean = CleanObjectName(instance->pool, nullptr, source->columns[c].name);
            std::u16string name = clean != nullptr ? clean : u"column_" + text16::FromUtf8(std::to_string(c));
            if (clean != nullptr) shPoolFree(instance->pool, clean);
            auto taken = [&](const std::u16string& n) {
                for (const std::u16string& other : names)
                    if (text16::EqualNoCase(other, n)) return true;
                return false;
            };
            const std::u16string base = name;
            for (int k = 1; taken(name); ++k) name = base + u"_" + text16::FromUtf8(std::to_string(k));
            names.push_back(std::move(name));
        }
    }
    for (int c = 1; c < source->slotCount; ++c) {
        char16_t* copy = shPoolStrDup(instance->pool, names[size_t(c - 1)]);
        if (copy == nullptr) return;
        shPoolFree(instance->pool, source->columns[c].name);
        source->columns[c].name = copy;
    }
}

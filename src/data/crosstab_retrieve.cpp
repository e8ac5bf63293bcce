#include "data/crosstab_retrieve.h"

#include <mutex>
#include <unordered_map>

#include "core/instance.h"
#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/data_services.h"
#include "data/group_compute.h"
#include "data/db_context.h"
#include "data/result_table.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "objects/crosstab.h"
#include "platform/shr/pool.h"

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

TableData* TakeSnapshot(LXInstance* instance) {
    std::lock_guard<std::mutex> guard(SnapshotLock());
    auto found = Snapshots().find(instance);
    if (found == Snapshots().end()) return nullptr;
    TableData* source = found->second;
    Snapshots().erase(found);
    return source;
}

}  // namespace

bool RetrievesAsCrosstab(LXInstance* instance) {
    return instance != nullptr && instance->presentationStyle == lxStyleCrosstab &&
           !instance->Flag3(lxFlag3NestedInstance) && instance->root != nullptr &&
           FindCrosstabObject(instance) != nullptr;
}

TableData* BeginCrosstabSource(LXInstance* instance, shTransaction* t) {
    // The rows of the last retrieve go before the new ones come.
    ReleaseCrosstabSnapshot(instance);
    TableData* own = instance->tableData;
    TableData* source = BuildResultSetTableData(instance, t, 1);
    if (source == nullptr) return nullptr;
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

void EndCrosstabSource(LXInstance* instance, TableData* own, TableData* source, bool calculate) {
    if (source == nullptr) return;
    instance->tableData = source;
    // The calculation makes the crosstab's table current (a dynamic
    // crosstab's is a new one).
    if (calculate) instance->root->Calculate(reinterpret_cast<intptr_t>(own));
    if (!calculate || instance->tableData == source) instance->tableData = own;
    source->dbRun = nullptr;
    if (!calculate) {
        FreeResultSetTableData(instance, source);
        return;
    }
    ReleaseCrosstabSnapshot(instance);
    KeepSnapshot(instance, source);
}

bool RecalculateCrosstabFromSnapshot(LXInstance* instance) {
    TableData* source = CrosstabSnapshot(instance);
    if (source == nullptr || source->primaryBuffer == nullptr || source->primaryBuffer->rowCount == 0 ||
        instance->root == nullptr)
        return false;
    TableData* own = instance->tableData;
    instance->tableData = source;
    instance->root->Calculate(reinterpret_cast<intptr_t>(own));
    if (instance->tableData == source) instance->tableData = own;
    // Sorted, filtered and summed as a retrieve leaves the rows.
    TableData* table = instance->tableData;
    if (table->sort != nullptr) SortPrimaryRows(instance, nullptr);
    if (table->filterExpression != nullptr) ApplyFilter(instance, 0, 0);
    RecalcAggregates(instance);
    RecalcGroups(instance);
    return true;
}

TableData* CrosstabSnapshot(const LXInstance* instance) {
    std::lock_guard<std::mutex> guard(SnapshotLock());
    auto found = Snapshots().find(instance);
    return found != Snapshots().end() ? found->second : nullptr;
}

void ReleaseCrosstabSnapshot(LXInstance* instance) {
    TableData* source = instance != nullptr ? TakeSnapshot(instance) : nullptr;
    if (source != nullptr) FreeResultSetTableData(instance, source);
}

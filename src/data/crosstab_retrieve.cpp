#include "data/crosstab_retrieve.h"

#include "core/instance.h"
#include "data/buffer.h"
#include "data/db_context.h"
#include "data/result_table.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "objects/crosstab.h"
#include "platform/shr/pool.h"

bool RetrievesAsCrosstab(LXInstance* instance) {
    return instance != nullptr && instance->presentationStyle == lxStyleCrosstab &&
           !instance->Flag3(lxFlag3NestedInstance) && instance->root != nullptr &&
           FindCrosstabObject(instance) != nullptr;
}

TableData* BeginCrosstabSource(LXInstance* instance, shTransaction* t) {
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
    FreeResultSetTableData(instance, source);
}

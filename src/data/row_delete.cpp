#include "data/row_delete.h"

#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/query_mode.h"
#include "data/group_compute.h"
#include "data/current_item.h"
#include "data/item_store.h"
#include "data/retrieve.h"
#include "data/row_geometry.h"
#include "data/row_show.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "core/instance_registry.h"

void FreeRows(LXInstance* instance, ItemSlot** rows, int32_t first, int32_t last) {
    if (rows == nullptr) {
        return;
    }
    for (int32_t i = first; i <= last; ++i) {
        FreeRowCompletely(instance, rows[i]);
        rows[i] = nullptr;
    }
}

int32_t CurrentRowAfterDelete(int32_t current, int32_t deleted, int32_t count) {
    if (count <= 1) {
        return -1;  // the only row went
    }
    if (deleted < current) {
        return current - 1;  // the current row moves up with the rows below the deleted one
    }
    if (deleted == current && deleted == count - 1) {
        return current - 1;  // the current last row went: the row above becomes current
    }
    return current;  // the current row itself (not the last) or a row below it
}

void MirrorIntoSharingViews(LXInstance* owner) {
    TableData* table = owner != nullptr ? owner->tableData : nullptr;
    if (table == nullptr || table->sharers == nullptr) {
        return;
    }
    for (int32_t i = 0; i < table->sharers->count; ++i) {
        LXInstance* view = table->sharers->items[i];
        if (view == nullptr || view == owner || !IsLiveInstance(view) || view->tableData == nullptr) {
            continue;
        }
        TableData* own = view->tableData;
        // The view's buffers point at the owner's row arrays: after rows went
        // they take the owner's arrays and counts again.
        if (table->primaryBuffer != nullptr && own->primaryBuffer != nullptr) {
            own->primaryBuffer->Assign(*table->primaryBuffer);
        }
        if (table->deleteBuffer != nullptr && own->deleteBuffer != nullptr) {
            own->deleteBuffer->Assign(*table->deleteBuffer);
        }
        if (table->filterBuffer != nullptr && own->filterBuffer != nullptr) {
            own->filterBuffer->Assign(*table->filterBuffer);
        }
    }
}

namespace {

void FreeBufferRows(LXInstance* instance, LXDataBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    if (buffer->rows != nullptr && buffer->rowCount > 0) {
        FreeRows(instance, buffer->rows, 0, buffer->rowCount - 1);
    }
    buffer->Clear();
}

}  // namespace

void FreeAllRows(LXInstance* instance, int) {
    TableData* table = instance->tableData;
    if (table == nullptr) {
        return;
    }
    // A report that shows another's data frees nothing of it.
    if (table->shareOwner != nullptr && table->shareOwner != instance) {
        return;
    }
    FreeBufferRows(instance, table->deleteBuffer);
    FreeBufferRows(instance, table->filterBuffer);
    FreeBufferRows(instance, table->primaryBuffer);
    table->lastRowId = 0;
    table->currentRow = -1;
    TruncateTempItemStore(instance);
    MirrorIntoSharingViews(instance);
}

int ResetRows(LXInstance* instance) {
    TableData* table = instance->tableData;
    if (table == nullptr) {
        return 1;
    }
    // The retrieved rows go; the criteria rows of query mode stay.
    QueryModeLeave leave(instance);
    ++table->dataGeneration;
    FreeAllRows(instance, 1);
    RecalcAggregates(instance);
    return 1;
}

int DeleteRowAt(LXInstance* instance, int32_t row, int buffer) {
    TableData* table = instance->tableData;
    if (table == nullptr) {
        return -1;
    }
    if (buffer != bufferPrimary) {
        if (buffer != bufferDelete && buffer != bufferFilter) {
            return -5;
        }
        if (buffer == bufferFilter) {
            int result = DeleteRowFromBuffer(table, row, bufferFilter) == 0 ? 1 : -1;
            MirrorIntoSharingViews(instance);
            return result;
        }
        // The delete buffer: the row is freed for good.
        LXDataBuffer* deleted = table->deleteBuffer;
        if (deleted == nullptr || row < 1 || row > deleted->rowCount) {
            return -1;
        }
        FreeRowCompletely(instance, deleted->rows[row - 1]);
        deleted->RemoveRowAt(row - 1);
        MirrorIntoSharingViews(instance);
        return 1;
    }
    ++table->dataGeneration;
    LXDataBuffer* primary = table->primaryBuffer;
    int32_t count = primary != nullptr ? primary->rowCount : 0;
    if (count == 0) {
        return -1;
    }
    int32_t d = row - 1;  // the row to delete, 0-based
    if (row == 0) {
        // The current item's row: the current row plus the current object's
        // row within the detail. Without column objects there is none.
        if (table->tabObjects == nullptr || table->tabObjectCount <= 0) {
            return -1;
        }
        d = GetCurrentColumnObject(instance) != nullptr ? GetCurrentItemRow(instance) : table->currentRow;
    }
    if (d < 0 || d >= count) {
        return -1;
    }
    // Where the row is shown, before the rows below it move up.
    RECT shown{};
    const bool wasShown = instance->window != nullptr && GetRowRect(instance, &shown, d) != 0;
    const bool above = table->firstVisibleRow >= 0 && d < table->firstVisibleRow;
    SetRowStatusBit(table, primary->rows[d], rowStatusDeleted, true);
    SetTableFlag(table, tableFlagRowsChanged, true);
    const int32_t endBefore = LaidOutRowsEnd(instance);
    if (DeleteRowFromBuffer(table, d + 1, bufferPrimary) != 0) {
        return -1;
    }
    // The summary and what follows move up with the rows.
    FollowLaidOutRowsEnd(instance, endBefore);
    MirrorIntoSharingViews(instance);
    RecalcAllAggregates(instance);
    RecalcGroups(instance);
    table->currentRow = CurrentRowAfterDelete(table->currentRow, d, count);
    if (table->currentRow < 0 || table->currentRow >= primary->rowCount) {
        // No current row any more, and no current object either.
        table->currentRow = -1;
        table->currentColumn = -1;
    }
    if (TableFlag(table, tableFlagStatementOpen)) {
        FetchMoreRows(instance, 0);
    }
    ShowChangedRows(instance, d, wasShown ? &shown : nullptr, above);
    return 1;
}

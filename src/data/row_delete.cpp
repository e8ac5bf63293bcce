#include "data/row_delete.h"

#include "data/buffer.h"
#include "data/item_store.h"
#include "data/retrieve.h"
#include "data/table_data.h"
#include "host/instance.h"

void FreeRows(LXInstance* instance, ItemSlot** rows, int32_t first, int32_t last) {
    if (rows == nullptr) {
        return;
    }
    for (int32_t i = first; i <= last; ++i) {
        FreeRowCompletely(instance, rows[i]);
        rows[i] = nullptr;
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
}

int ResetRows(LXInstance* instance) {
    TableData* table = instance->tableData;
    if (table == nullptr) {
        return 1;
    }
    ++table->dataGeneration;
    FreeAllRows(instance, 1);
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
            return DeleteRowFromBuffer(table, row, bufferFilter) == 0 ? 1 : -1;
        }
        // The delete buffer: the row is freed for good.
        LXDataBuffer* deleted = table->deleteBuffer;
        if (deleted == nullptr || row < 1 || row > deleted->rowCount) {
            return -1;
        }
        FreeRowCompletely(instance, deleted->rows[row - 1]);
        deleted->RemoveRowAt(row - 1);
        return 1;
    }
    ++table->dataGeneration;
    LXDataBuffer* primary = table->primaryBuffer;
    int32_t count = primary != nullptr ? primary->rowCount : 0;
    if (count == 0) {
        return -1;
    }
    if (row == 0) {
        row = table->currentRow + 1;  // currentRow is 0-based
    }
    if (row < 1 || row > count) {
        return -1;
    }
    SetRowStatusBit(table, primary->rows[row - 1], rowStatusDeleted, true);
    SetTableFlag(table, tableFlagRowsChanged, true);
    if (DeleteRowFromBuffer(table, row, bufferPrimary) != 0) {
        return -1;
    }
    // The current row: one up when a row above it (or itself as the last row)
    // went; none when no rows are left.
    int32_t current = table->currentRow;
    if (current >= row - 1 && current > 0 && (current > row - 1 || current >= primary->rowCount)) {
        --current;
    }
    if (primary->rowCount == 0) {
        current = -1;
    }
    if (current >= primary->rowCount) {
        current = primary->rowCount - 1;
    }
    table->currentRow = current;
    if (TableFlag(table, tableFlagStatementOpen)) {
        FetchMoreRows(instance, 0);
    }
    return 1;
}

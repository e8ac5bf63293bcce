// Counting and finding the rows with the modified mark.
#include "data/modified_rows.h"

#include "data/buffer.h"
#include "data/table_data.h"
#include "core/instance.h"

namespace {

bool Modified(const ItemSlot* row) { return (RowHeaderOf(row)->status & rowStatusModified) != 0; }

int32_t CountModified(const TableData* table, int code) {
    const LXDataBuffer* buffer = GetBuffer(const_cast<TableData*>(table), code);
    if (buffer == nullptr) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < buffer->rowCount; ++i) n += Modified(buffer->rows[i]) ? 1 : 0;
    return n;
}

}  // namespace

int32_t ModifiedRowCount(LXInstance* instance) {
    const TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return 0;
    return CountModified(table, bufferPrimary) + CountModified(table, bufferFilter);
}

int32_t NextModifiedRow(LXInstance* instance, int32_t start, int buffer) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || start < 0 || buffer < bufferPrimary || buffer > bufferFilter ||
        instance->Flag2(lxFlag2QueryMode)) {
        return -5;
    }
    const LXDataBuffer* rows = GetBuffer(table, buffer);
    if (rows == nullptr) return 0;
    for (int32_t i = start; i < rows->rowCount; ++i) {
        if (Modified(rows->rows[i])) return i + 1;
    }
    return 0;
}

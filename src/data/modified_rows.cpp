// Counting and finding the rows with the modified mark.
#include "data/modified_rows.h"

#include "data/buffer.h"
#include "data/changed_rows.h"
#include "data/table_data.h"
#include "core/instance.h"

namespace {

int32_t CountModified(TableData* table, int code) {
    return int32_t(RowsWithMarks(table, code, rowStatusModified).size());
}

}  // namespace

// The delete buffer is left out: rows there are not counted even when they carry the mark.
int32_t ModifiedRowCount(LXInstance* instance) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return 0;
    return CountModified(table, bufferPrimary) + CountModified(table, bufferFilter);
}

int32_t NextModifiedRow(LXInstance* instance, int32_t start, int buffer) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || start < 0 || buffer < bufferPrimary || buffer > bufferFilter ||
        instance->Flag2(lxFlag2QueryMode)) {
        return -5;
    }
    // The listed rows are 0-based, so the 1-based start is already the index of the row after it:
    // start 3 admits index 3, answered as row 4. Taking the first match relies on an ascending
    // list.
    for (int32_t i : RowsWithMarks(table, buffer, rowStatusModified))
        if (i >= start) return i + 1;
    return 0;
}

// What the data-stream writer and reader share: the header, the column
// kinds of the value layout, and the blob objects of a column.
#pragma once

#include <cstdint>
#include <vector>

#include "data/item_store.h"
#include "data/table_data.h"
#include "objects/gob.h"

struct LXInstance;

constexpr uint8_t dataPseudoColumnType = 16;
constexpr uint32_t dataPseudoColumnSize = 26;

struct DataHeader {
    int version = 105;      // the version digits
    bool swap = false;      // written in the other byte order
    bool hasArguments = false;
    uint32_t columns = 0;
};

// The slots a data stream holds, in order: the row's own slot 0 and every
// column that a Modify has not destroyed. A destroyed column keeps its slot
// in the rows, but the report's source no longer names it, so its data is
// not written either: the stream stays readable by the report the source
// makes.
inline std::vector<int> StreamSlots(const TableData* table) {
    std::vector<int> slots;
    for (int c = 0; c < table->slotCount; ++c) {
        if (c == 0 || (table->columns[c].flags & colFlagDeleted) == 0) slots.push_back(c);
    }
    return slots;
}

// How a blob or OLE column's values are kept: by its column object.
enum class BlobLayout { none, tableBlob, inkPicture };
inline BlobLayout BlobLayoutOf(const ColumnDesc& column) {
    if (column.type != itemBlob && column.type != itemOle) return BlobLayout::none;
    if (column.object == nullptr) return BlobLayout::none;
    if (column.object->kind == gobTableBlob) return BlobLayout::tableBlob;
    if (column.object->kind == gobInkPicture) return BlobLayout::inkPicture;
    return BlobLayout::none;
}

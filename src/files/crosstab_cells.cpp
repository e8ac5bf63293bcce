#include "files/crosstab_cells.h"

#include "core/instance.h"
#include "data/buffer.h"
#include "data/item_edit.h"
#include "data/table_data.h"
#include "files/data_stream.h"
#include "files/data_stream_internal.h"
#include "files/storage_wrappers.h"
#include "platform/shr/pool.h"

namespace {

constexpr uint32_t kCreate = stgmCreate | stgmReadWrite | stgmShareExclusive;

// Every value of the crosstab's columns is kept in its row (no disk item
// store) and stored in the streams as it is (no boolean, blob or OLE
// column): the rows read back compare with the rows made.
bool CellsComparable(const TableData* table) {
    if (table == nullptr || table->itemStoreMode != 0) return false;
    for (int c : StreamSlots(table)) {
        const int type = table->columns[c].type;
        if (c > 0 && (type == itemBoolean || type == itemBlob || type == itemOle)) return false;
    }
    return true;
}

const void* Value(ItemSlot slot) {
    return reinterpret_cast<const void*>(slot);
}

// The saved rows are the rows made with the typed cells put in: every
// untyped cell equals the one made, every typed cell's original does. True
// with *typed set when some typed cell holds another value than its
// original.
bool TypedIntoTheseRows(const TableData* table, ItemSlot** saved, int32_t savedCount, ItemSlot** made,
                        int32_t madeCount, bool* typed) {
    *typed = false;
    if (savedCount != madeCount) return false;
    const std::vector<int> slots = StreamSlots(table);
    for (int32_t r = 0; r < savedCount; ++r) {
        for (int c : slots) {
            if (c == 0) continue;
            const int type = table->columns[c].type;
            const bool kept = RowOriginalSaved(saved[r], c);
            const void* before = kept ? Value(RowOriginal(saved[r], c)) : Value(saved[r][c]);
            if (!SameItemValue(type, Value(made[r][c]), before)) return false;
            if (kept && !SameItemValue(type, Value(saved[r][c]), before)) *typed = true;
        }
    }
    return true;
}

void FreeRows(LXInstance* instance, ItemSlot** rows, int32_t count) {
    for (int32_t r = 0; r < count; ++r) FreeRowCompletely(instance, rows[r]);
    if (rows != nullptr) shPoolFree(instance->pool, rows);
}

}  // namespace

bool CrosstabHasTypedCells(LXInstance* instance) {
    LXDataBuffer* primary = instance != nullptr && instance->tableData != nullptr ? instance->tableData->primaryBuffer
                                                                                 : nullptr;
    if (primary == nullptr) return false;
    for (int32_t r = 0; r < primary->rowCount; ++r)
        if (RowHasOriginals(primary->rows[r])) return true;
    return false;
}

int16_t WriteCrosstabCells(LXStorage* storage, LXInstance* instance, const char16_t* cellsName,
                           const char16_t* originalsName, const DataStreamOptions& options) {
    LXDataBuffer* primary = instance->tableData->primaryBuffer;
    ItemSlot** rows = primary != nullptr ? primary->rows : nullptr;
    const int32_t count = primary != nullptr ? primary->rowCount : 0;
    // The crosstab's own rows, without the children a row may have.
    DataStreamOptions plain;
    plain.rowStates = options.rowStates;
    int16_t result = -8;
    LXStream* stream = nullptr;
    if (storage->CreateStream(cellsName, kCreate, 0, 0, &stream) >= 0) {
        result = WriteData(stream, instance, rows, count, bufferPrimary, plain);
        stream->Release();
    }
    if (result == 0 && originalsName != nullptr) {
        result = storage->CreateStream(originalsName, kCreate, 0, 0, &stream) >= 0 ? 0 : -8;
        if (result == 0) {
            result = WriteOriginalValues(stream, instance, rows, count);
            stream->Release();
        }
    }
    return result;
}

void RestoreCrosstabCells(LXStorage* storage, LXInstance* instance, const char16_t* cellsName,
                          const char16_t* originalsName, const DataStreamOptions& options) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    LXDataBuffer* primary = table != nullptr ? table->primaryBuffer : nullptr;
    if (primary == nullptr || !CellsComparable(table)) return;
    // The saved rows must be rows of the crosstab as it is now.
    DataStreamOptions own = options;
    own.namesMatch = true;
    LXStream* cells = OpenDataStream(storage, cellsName);
    if (cells == nullptr) return;
    const bool fits = DataFits(cells, instance, bufferPrimary, own);
    cells->Release();
    if (!fits || (cells = OpenDataStream(storage, cellsName)) == nullptr) return;
    // The rows made step aside while the saved ones are read.
    ItemSlot** made = primary->rows;
    const int32_t madeCount = primary->rowCount;
    const int32_t madeCapacity = primary->capacity;
    primary->Reset();
    bool read = ReadData(cells, instance, bufferPrimary, options) == 0;
    cells->Release();
    LXStream* originals = read ? OpenDataStream(storage, originalsName) : nullptr;
    if (originals != nullptr) {
        read = ReadOriginalValues(originals, instance, primary->rows, primary->rowCount, options) == 0;
        originals->Release();
    }
    bool typed = false;
    if (read && originals != nullptr &&
        TypedIntoTheseRows(table, primary->rows, primary->rowCount, made, madeCount, &typed) && typed) {
        FreeRows(instance, made, madeCount);
        return;
    }
    FreeRows(instance, primary->rows, primary->rowCount);
    primary->rows = made;
    primary->rowCount = madeCount;
    primary->capacity = madeCapacity;
}

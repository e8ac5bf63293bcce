/*
 * Keeps a report's rows in primary, delete and filter buffers, each an array of pointers to row
 * blocks. A block holds the column slots, optional room for values and a header with status, id
 * and geometry; geometry records and change records are made only when first needed. Values enter
 * through PutItem or SetItem, which take over the value even when they fail, and SetItem also
 * keeps the original for a later update. Deleting a row moves it to the delete buffer or frees it.
 * Reports that share data are told of new rows, and the owner alone frees the rows.
 */
#include "data/buffer.h"
#include "data/prepared_rows.h"
#include "data/changed_rows.h"
#include "data/row_states.h"

#include <cstring>
#include <new>

#include "data/blob_item.h"
#include "data/db_forms.h"
#include "data/item_heap.h"
#include "data/item_store.h"
#include "data/nested_context.h"
#include "data/paging.h"
#include "data/share_rows.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "core/instance.h"
#include "core/units.h"
#include "platform/shr/pool.h"
#include "platform/shr/pool_grow.h"

namespace {

// The mode is read from the table that owns the items on each call, not from the buffer's own
// itemStoreMode, so a report sharing another's data uses the owner's way of storing.
int CurrentMode(const LXDataBuffer* buffer) {
    TableData* owner = ItemOwnerTable(buffer->instance);
    return owner != nullptr ? owner->itemStoreMode : 0;
}

bool IsBlobColumn(const TableData* table, int column) {
    uint8_t type = table->columns[column].type;
    return type == itemBlob || type == itemOle;
}

// At least one slot is counted even for a table without columns, because slot 0 holds the row's
// owner and header offset.
size_t SlotBytes(const TableData* table) {
    return size_t(table->slotCount > 0 ? table->slotCount : 1) * sizeof(ItemSlot);
}

// Allocates a row block with its header and room for valueBytes bytes of
// values after it. The row has no geometry yet: its header names the report
// that owns the data, whose settings the geometry takes when it is made.
ItemSlot* NewRowBlock(LXInstance* instance, TableData* table, size_t valueBytes = 0) {
    // The header starts at the next multiple of four after the values. With 40 bytes of slots and
    // 7 of values, (47 + 3) & ~3 gives 48.
    const size_t headerAt = (SlotBytes(table) + valueBytes + 3) & ~size_t(3);
    auto owner = reinterpret_cast<ItemSlot>(ItemOwnerInstance(instance));
    ItemHeap* heap = ItemHeapOf(instance);
    // Slot 0 keeps the owner and the header's offset side by side (buffer.h).
    if (heap == nullptr || (owner & ~kRowOwnerMask) != 0 || (headerAt >> (64 - kRowHeaderShift)) != 0) {
        return nullptr;
    }
    auto* row = static_cast<ItemSlot*>(ItemAllocZero(heap, headerAt + sizeof(RowHeader)));
    if (row == nullptr) {
        return nullptr;
    }
    auto* header = reinterpret_cast<RowHeader*>(reinterpret_cast<char*>(row) + headerAt);
    // A negative count means that no geometry exists yet and remembers how many view slots to
    // make: a table with 3 geometry slots gives -3, and one with none gives -1.
    header->geometryCount = int16_t(-(table->geometrySlotCount > 0 ? table->geometrySlotCount : 1));
    // Ids count up per table and are used up by each block made, whether or not the row is later
    // placed in a buffer.
    header->rowId = ++table->lastRowId;
    row[0] = owner | ItemSlot(headerAt) << kRowHeaderShift;
    return row;
}

// The y of a new row at index i that follows previous.
int32_t NextRowY(LXInstance* instance, const ItemSlot* previous, int slot, int32_t i) {
    if (i == 0 || previous == nullptr) {
        return 0;
    }
    int32_t y = RowViewY(previous, slot);
    // Only a row that starts a new line moves down. With 3 rows across, rows 0, 1 and 2 share y 0,
    // and row 3 gets that y plus the detail height.
    return (i % RowsAcrossOf(instance) == 0) ? y + RowDetailHeightPixels(instance) : y;
}

// Sets the row's y in a view slot (made or not).
void SetRowViewY(ItemSlot* row, int slot, int32_t y) {
    RowHeader* header = RowHeaderOf(row);
    // Before the geometry is made there is room for one y, that of view slot 0, which
    // MakeRowGeometry later copies into the record. A y for another slot is dropped here.
    if (header->geometryCount <= 0) {
        if (slot == 0) header->pendingY = y;
        return;
    }
    if (RowGeometry* g = slot >= 0 && slot < header->geometryCount ? header->geometry[slot] : nullptr) g->y = y;
}

void SetBlobRowIndex(const TableData* table, ItemSlot* row, int32_t index) {
    // Columns start at slot 1; slot 0 holds the owner and header offset and must not be read as an
    // item.
    for (int c = 1; c < table->slotCount; ++c) {
        if (IsBlobColumn(table, c) && row[c] != 0) {
            reinterpret_cast<BlobItemRecord*>(row[c])->row = index;
        }
    }
}

}  // namespace

void RenumberBlobRows(const TableData* table, LXDataBuffer* buffer) {
    if (table == nullptr || buffer == nullptr || table->blobCount == 0) {
        return;
    }
    for (int32_t i = 0; i < buffer->rowCount; ++i) {
        SetBlobRowIndex(table, buffer->rows[i], i);
    }
}

int32_t RowDetailHeightPixels(LXInstance* instance) {
    if (instance == nullptr || instance->detailBand == nullptr) {
        return 0;
    }
    return UnitsToPixelsY(instance, instance->detailBand->height);
}

int32_t RowsAcrossOf(const LXInstance* instance) {
    // Labels: a block of labels per detail once the label layout is built,
    // else a line of label.columns.
    if (instance != nullptr && instance->presentationStyle == lxStyleLabel && instance->rowsPerDetail <= 1 &&
        instance->labelColumns > 1) {
        return instance->labelColumns;
    }
    // n-up: the detail band shows rows_per_detail rows side by side.
    return instance != nullptr && instance->rowsPerDetail > 1 ? instance->rowsPerDetail : 1;
}

namespace {

// A geometry record of a view for a row: the view's detail height, its
// group value slots, zero otherwise.
RowGeometry* NewGeometryRecord(LXInstance* owner, LXInstance* view) {
    size_t groups = size_t(view->groupCount > 0 ? view->groupCount : 0);
    auto* g = static_cast<RowGeometry*>(
        ItemAllocZero(ItemHeapOf(owner), sizeof(RowGeometry) + groups * sizeof(intptr_t)));
    if (g != nullptr) {
        g->height = RowDetailHeightPixels(view);
        g->owner = view;
        g->groupSlotCount = uint16_t(groups);
    }
    return g;
}

// Gives a row without geometry its array (an entry per view slot the row
// was made with) and the record of view slot 0, at the y it was given.
bool MakeRowGeometry(const ItemSlot* row) {
    // Turns a pending header into a made one: a count of -3 gives an array of 3 entries with only
    // entry 0 filled, the others staying null until a view sets them. The header changes last, so
    // a failed allocation leaves the row pending and a later call can try again.
    RowHeader* header = RowHeaderOf(row);
    LXInstance* owner = RowOwnerOf(row);
    ItemHeap* heap = ItemHeapOf(owner);
    if (owner == nullptr || heap == nullptr) return false;
    int views = header->geometryCount < 0 ? -header->geometryCount : 1;
    auto** geometry = static_cast<RowGeometry**>(ItemAllocZero(heap, size_t(views) * sizeof(RowGeometry*)));
    RowGeometry* g0 = geometry != nullptr ? NewGeometryRecord(owner, owner) : nullptr;
    if (g0 == nullptr) {
        ItemFree(heap, geometry);
        return false;
    }
    g0->y = header->pendingY;
    if (owner->paging != nullptr && owner->paging->zeroRowsOnFirstPage) g0->pageNumber = g0->segmentPageNumber = 1;
    geometry[0] = g0;
    header->geometry = geometry;
    header->geometryCount = int16_t(views);
    return true;
}

}  // namespace

// The first request for geometry makes it, even though the row is passed as const, so this can
// allocate. Null means a bad slot, no memory, or a view that has no record for this row yet. Use
// RowViewY where only the y is wanted.
RowGeometry* RowGeometryOf(const ItemSlot* row, int slot) {
    RowHeader* header = RowHeaderOf(row);
    if (slot < 0 || (header->geometryCount <= 0 && !MakeRowGeometry(row)) || slot >= header->geometryCount) {
        return nullptr;
    }
    return header->geometry[slot];
}

int32_t RowViewY(const ItemSlot* row, int slot) {
    const RowHeader* header = RowHeaderOf(row);
    // Reads the pending y instead of making geometry, which keeps passes over many rows from
    // allocating a record for each one.
    if (header->geometryCount <= 0) return slot == 0 ? header->pendingY : 0;
    const RowGeometry* g = slot >= 0 && slot < header->geometryCount ? header->geometry[slot] : nullptr;
    return g != nullptr ? g->y : 0;
}

// Makes room for at least count view slots and answers the array, or null when memory ran out. The
// array may move, so a pointer to it taken before this call must not be used afterwards. Existing
// records keep their addresses.
RowGeometry** EnsureRowGeometrySlots(ItemSlot* row, int count) {
    RowHeader* header = RowHeaderOf(row);
    if (header->geometryCount <= 0 && !MakeRowGeometry(row)) return nullptr;
    // The array never shrinks here; asking for 2 slots when 4 exist answers the 4.
    if (count <= header->geometryCount) return header->geometry;
    LXInstance* owner = header->geometry[0] != nullptr ? header->geometry[0]->owner : nullptr;
    ItemHeap* heap = ItemHeapOf(owner);
    auto** grown = heap != nullptr ? static_cast<RowGeometry**>(ItemAllocZero(heap, size_t(count) * sizeof(RowGeometry*)))
                                   : nullptr;
    if (grown == nullptr) return nullptr;
    // Only the pointers are carried over; the added entries are null from the zeroed allocation.
    // The old array can go once they are copied, and if the allocation failed the row still has
    // its old one.
    for (int v = 0; v < header->geometryCount; ++v) grown[v] = header->geometry[v];
    ItemFree(heap, header->geometry);
    header->geometry = grown;
    header->geometryCount = int16_t(count);
    return grown;
}

RowChanges* RowChangesOf(const ItemSlot* row) {
    const uint32_t number = RowHeaderOf(row)->changes;
    // The header stores a record number, not a pointer, and 0 stands for a row without a change
    // record.
    return number == 0 ? nullptr : static_cast<RowChanges*>(ItemRecordAt(ItemHeapOf(RowOwnerOf(row)), number));
}

RowChanges* EnsureRowChanges(ItemSlot* row) {
    // Change records come from fixed-size heap records, so a field added to RowChanges must still
    // fit; this stops the build if it does not.
    static_assert(sizeof(RowChanges) <= kItemRecordBytes);
    RowHeader* header = RowHeaderOf(row);
    if (header->changes != 0) return RowChangesOf(row);
    ItemHeap* heap = ItemHeapOf(RowOwnerOf(row));
    const uint32_t number = ItemRecordNew(heap);
    if (number == 0) return nullptr;
    header->changes = number;
    return static_cast<RowChanges*>(ItemRecordAt(heap, number));
}

// Makes the change record if the row has none, so a false answer means memory ran out and nothing
// was counted.
bool CountRowChange(ItemSlot* row, int32_t by) {
    RowChanges* changes = EnsureRowChanges(row);
    if (changes == nullptr) return false;
    changes->changeCounter += by;
    return true;
}

void FreeRowChanges(ItemSlot* row) {
    RowHeader* header = RowHeaderOf(row);
    if (header->changes == 0) return;
    // Frees the record alone. Original values hang from it by pointer, so they must be freed
    // before this call or they can no longer be reached.
    ItemRecordFree(ItemHeapOf(RowOwnerOf(row)), header->changes);
    header->changes = 0;
}

size_t RowValueRoom(const TableData* table) {
    // Slots and header are taken off the largest block and the rest is rounded down to four: if
    // 850 bytes were left, 848 would be offered. A table whose slots alone fill the block gets 0.
    size_t used = SlotBytes(table) + sizeof(RowHeader);
    return used < kItemHeapLargestBlock ? (kItemHeapLargestBlock - used) & ~size_t(3) : 0;
}

namespace {

template <class T>
T* NewInPool(LXInstance* instance, TableData* table) {
    // The pool gives raw memory, so the buffer is constructed in place. DeleteBuffer is its
    // counterpart; a plain delete would hand the memory to the wrong allocator.
    void* memory = shPoolAlloc(instance->pool, sizeof(T));
    return memory != nullptr ? new (memory) T(instance, table) : nullptr;
}

}  // namespace

LXDataBuffer* NewPrimaryBuffer(LXInstance* instance, TableData* table) {
    return NewInPool<LXDataBuffer>(instance, table);
}

LXDeleteBuffer* NewDeleteBuffer(LXInstance* instance, TableData* table) {
    return NewInPool<LXDeleteBuffer>(instance, table);
}

LXFilterBuffer* NewFilterBuffer(LXInstance* instance, TableData* table) {
    return NewInPool<LXFilterBuffer>(instance, table);
}

void DeleteBuffer(LXDataBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    // The pool is read before the destructor runs, because the instance pointer is part of the
    // object being destroyed.
    shPool* pool = buffer->instance->pool;
    buffer->~LXDataBuffer();
    shPoolFree(pool, buffer);
}

LXDataBuffer::LXDataBuffer(LXInstance* instance, TableData* table)
    : table(table),
      instance(instance),
      rowCount(0),
      capacity(0),
      itemStoreMode(table != nullptr ? table->itemStoreMode : 0),
      geometryFlag(1),
      rows(nullptr) {}

LXDataBuffer::~LXDataBuffer() {
    FreeRowArray();
}

void LXDataBuffer::Clear() {
    FreeRowArray();
    rowCount = 0;
    capacity = 0;
}

void LXDataBuffer::AllocRowArray() {
    // On failure the capacity stays 0, so the next append goes through Grow, which can also start
    // from a null array.
    rows = static_cast<ItemSlot**>(shPoolAllocZero(instance->pool, 100 * sizeof(ItemSlot*)));
    capacity = rows != nullptr ? 100 : 0;
}

// Forgets the array without freeing it, unlike Clear. This is for an array that has passed to
// another holder.
void LXDataBuffer::Reset() {
    rows = nullptr;
    rowCount = 0;
    capacity = 0;
}

// Takes over the pointers, not copies of the rows: afterwards both buffers name the same array,
// and only one of them may free it.
void LXDataBuffer::Assign(const LXDataBuffer& other) {
    rowCount = other.rowCount;
    rows = other.rows;
    capacity = other.capacity;
}

bool LXDataBuffer::Grow(int32_t n) {
    if (n <= 0) {
        return true;
    }
    size_t newCapacity = size_t(capacity) + size_t(n);
    // The new entries are null; a large array grows by remapping, and its
    // entries past the rows are not touched until rows come.
    void* grown = shPoolReallocZero(instance->pool, rows, newCapacity * sizeof(ItemSlot*));
    // The old array is still in place when growing fails, since rows and capacity change only
    // after success.
    if (grown == nullptr) {
        return false;
    }
    rows = static_cast<ItemSlot**>(grown);
    ItemAdviseLargePages(rows, newCapacity * sizeof(ItemSlot*));
    capacity = int32_t(newCapacity);
    return true;
}

bool LXDataBuffer::GrowDefault() {
    // Growth is a tenth of the capacity but at least 100 entries: 500 becomes 600, while 5000
    // becomes 5500. Large loads thus need fewer reallocations.
    int32_t by = capacity / 10;
    return Grow(by > 100 ? by : 100);
}

// Answers the 0-based index, or -1 when there is no room, in which case the row still belongs to
// the caller. The row's y and the sharers are not touched here.
int32_t LXDataBuffer::AppendRow(ItemSlot* row) {
    if (rows == nullptr) {
        AllocRowArray();
    }
    if (rowCount >= capacity && !GrowDefault()) {
        return -1;
    }
    int32_t index = rowCount;
    rows[rowCount++] = row;
    if (rowCount >= capacity) {
        // The row is already in, so a failure here is not reported; the next append tries to grow
        // again.
        GrowDefault();  // an append always leaves a free entry
    }
    return index;
}

int32_t LXDataBuffer::InsertRowAt(int32_t position, ItemSlot* row, int32_t height) {
    // The position is 1-based and the answer 0-based. The row count is not raised here and the
    // last counted entry is overwritten, so the count must already include a free entry at the end
    // for the new row.
    int32_t i = position - 1;
    if (i < 0 || i >= rowCount) {
        return -1;
    }
    int slot = table != nullptr ? table->geometrySlot : 0;
    // The new row takes the y of the row it displaces, read before the loop moves that row down.
    int32_t y = geometryFlag != 0 ? RowViewY(rows[i], slot) : 0;
    // Running from the end keeps each pointer from being overwritten before it is copied. Each
    // moved row goes down by height: with y 0, 20, 40 and a row of height 20 put at position 2,
    // the last two go to 40 and 60.
    for (int32_t k = rowCount - 1; k > i; --k) {
        rows[k] = rows[k - 1];
        if (geometryFlag != 0) {
            SetRowViewY(rows[k], slot, RowViewY(rows[k], slot) + height);
        }
    }
    rows[i] = row;
    if (geometryFlag != 0) {
        SetRowViewY(row, slot, y);
    }
    return i;
}

// Takes the row out of the array without freeing its block, so the caller must have freed it or
// handed it on. The y values stay as they are; DeleteRowFromBuffer shifts those itself.
void LXDataBuffer::RemoveRowAt(int32_t i) {
    if (i < 0 || i >= rowCount) {
        return;
    }
    bool blobs = table != nullptr && table->blobCount != 0;
    for (int32_t k = i; k + 1 < rowCount; ++k) {
        rows[k] = rows[k + 1];
        if (blobs) {
            // Blob items carry their row's index, so it has to follow each row that moves up.
            SetBlobRowIndex(table, rows[k], k);
        }
    }
    rows[rowCount - 1] = nullptr;
    --rowCount;
}

// Makes a block for index i but does not store it in the array; the caller does that and raises
// the count.
ItemSlot* LXDataBuffer::AllocRow(int32_t i) {
    if (instance->tableData != nullptr) {
        table = instance->tableData;
    }
    ItemSlot* row = NewRowBlock(instance, table);
    if (row == nullptr) {
        return nullptr;
    }
    // The previous row must exist to be read, so i may be at most rowCount. Otherwise the y stays
    // at the zero of the new block.
    if (geometryFlag != 0 && i > 0 && i <= rowCount) {
        SetRowViewY(row, 0, NextRowY(instance, rows[i - 1], table->geometrySlot, i));
    }
    return row;
}

ItemSlot* LXDataBuffer::AppendRowWithValues(size_t valueBytes, char** values) {
    *values = nullptr;
    if (rows == nullptr) {
        AllocRowArray();
        if (rows == nullptr) {
            return nullptr;
        }
    }
    // Every step that can fail comes before the row is stored and counted, so a null answer leaves
    // the rows unchanged.
    if (rowCount >= capacity && !GrowDefault()) {
        return nullptr;
    }
    if (instance->tableData != nullptr) {
        table = instance->tableData;
    }
    ItemSlot* row = NewRowBlock(instance, table, valueBytes);
    if (row == nullptr) {
        return nullptr;
    }
    if (geometryFlag != 0 && rowCount > 0) {
        SetRowViewY(row, 0, NextRowY(instance, rows[rowCount - 1], table->geometrySlot, rowCount));
    }
    rows[rowCount] = row;
    // A nested child counts the rows it receives for its parent.
    if (instance->HasNestedParent() && !instance->Flag2(lxFlag2QueryMode)) {
        ++instance->nestedContext->rowCount;
    }
    // The count goes up before the sharers are told, so the new row is already part of the buffer
    // when they look at it.
    int32_t index = rowCount++;
    if (geometryFlag != 0 && SharerCount(table) > 0) {
        ShareNewRow(instance, index, bufferPrimary);
    }
    *values = reinterpret_cast<char*>(row) + SlotBytes(table);
    return row;
}

void LXDataBuffer::FreeRowBlock(int32_t i) {
    // Frees the block only. Values held outside it, originals and geometry are not followed;
    // FreeRowCompletely does that.
    FreeItemValue(instance, rows[i]);
    rows[i] = nullptr;
}

void LXDataBuffer::FreeRowArray() {
    if (rows != nullptr) {
        shPoolFree(instance->pool, rows);
        rows = nullptr;
    }
}

// Takes over value: it is stored, or freed when 0 is answered. A row index at or past the end
// appends exactly one row, whatever the index: with 3 rows, storing to row 10 creates row 3.
int LXDataBuffer::PutItem(int32_t row, int column, void* value) {
    if (rows == nullptr) {
        AllocRowArray();
        if (rows == nullptr) {
            FreeItemValue(instance, value);
            return 0;
        }
    }
    if (row >= rowCount) {
        if (rowCount >= capacity && !GrowDefault()) {
            FreeItemValue(instance, value);
            return 0;
        }
        ItemSlot* block = AllocRow(rowCount);
        if (block == nullptr) {
            FreeItemValue(instance, value);
            return 0;
        }
        rows[rowCount] = block;
        // A nested child counts the rows it receives for its parent.
        if (instance->HasNestedParent() && !instance->Flag2(lxFlag2QueryMode)) {
            ++instance->nestedContext->rowCount;
        }
        row = rowCount++;
        if (geometryFlag != 0 && SharerCount(table) > 0) {
            ShareNewRow(instance, row, bufferPrimary);
        }
    }
    // Stores without first freeing what the slot held and without marking the row as changed. That
    // suits loading; edits go through SetItem.
    StoreItem(instance, CurrentMode(this), rows[row], column, value);
    return 1;
}

// For a row that surely exists: neither the array nor the index is checked, and no row is added.
int LXDataBuffer::PutItemRaw(int32_t row, int column, void* value) {
    StoreItem(instance, CurrentMode(this), rows[row], column, value);
    return 1;
}

void* LXDataBuffer::GetItem(int32_t row, int column) const {
    return FetchStoredItem(instance, column, CurrentMode(this), rows[row][column]);
}

void* LXDataBuffer::GetItemOrOriginal(int32_t row, int column, int original) const {
    // Falls back to the current value when no original was saved, because an unsaved original
    // means the column has not been changed.
    if (original != 0 && RowOriginalSaved(rows[row], column)) {
        return reinterpret_cast<void*>(RowOriginal(rows[row], column));
    }
    return GetItem(row, column);
}

// Gives back what GetItem answered. It must run while the slot still holds the value that was
// fetched, since the slot decides whether the value is a copy to free.
void LXDataBuffer::ReleaseItemCopy(int32_t row, int column, void* value) const {
    if (value == nullptr) return;
    const int mode = CurrentMode(this);
    // A narrow text's copy is known by its slot; in the disk store mode
    // every value fetched is a copy.
    ItemSlot slot = row >= 0 && row < rowCount && rows[row] != nullptr ? rows[row][column] : 0;
    if (mode == 1 && !SlotIsNarrow(slot)) slot = 1;  // any slot the store gives copies of
    ReleaseFetchedItem(instance, column, mode, slot, value);
}

void LXDataBuffer::FreeItem(int32_t row, int column) {
    FreeStoredItem(instance, column, CurrentMode(this), rows[row][column]);
    rows[row][column] = 0;
}

bool LXDataBuffer::CreateOriginalValues(int32_t row) {
    TableData* t = ItemOwnerTable(instance);
    size_t slots = size_t(t->slotCount);
    auto* originals = static_cast<ItemSlot*>(NewItemValue(instance, slots * sizeof(ItemSlot)));
    if (originals == nullptr) {
        return false;
    }
    for (size_t c = 0; c < slots; ++c) {
        // A separate mark is needed because 0 is itself a valid original: the column was null
        // before the change.
        originals[c] = kOriginalNotSaved;
    }
    RowChanges* changes = EnsureRowChanges(rows[row]);
    if (changes == nullptr) {
        // The array is attached only once a change record exists to hold it; otherwise nothing
        // would own it.
        FreeItemValue(instance, originals);
        return false;
    }
    changes->originals = originals;
    return true;
}

void LXDataBuffer::FreeOriginalValues(int32_t row) {
    RowChanges* changes = RowChangesOf(rows[row]);
    if (changes == nullptr || changes->originals == nullptr) {
        return;
    }
    TableData* t = ItemOwnerTable(instance);
    for (int c = 1; c < t->slotCount; ++c) {
        // Originals are freed with mode 0 because they are kept in memory even when the current
        // values lie in the disk store.
        ItemSlot o = changes->originals[c];
        // A blob original is a blob item: it goes with its bytes.
        if (o != kOriginalNotSaved && o != 0) FreeStoredItem(instance, c, 0, o);
    }
    FreeItemValue(instance, changes->originals);
    changes->originals = nullptr;
}

void LXDataBuffer::ClearOriginalValue(int32_t row, int column) {
    ItemSlot* originals = RowOriginalsOf(rows[row]);
    if (originals == nullptr || originals[column] == kOriginalNotSaved) {
        return;
    }
    FreeStoredItem(instance, column, 0, originals[column]);
    originals[column] = kOriginalNotSaved;
}

// Changes a value as an edit. The first change to a column moves the old value into the originals;
// later ones free the old value. Going from 5 to 7 to 9 therefore keeps 5 as the original and
// counts two changes. Value is taken over in every case, and 0 means the old one still stands.
int LXDataBuffer::SetItem(int32_t row, int column, void* value) {
    ItemSlot* block = rows[row];
    RowHeader* header = RowHeaderOf(block);
    TableData* t = ItemOwnerTable(instance);
    int mode = CurrentMode(this);
    bool isNew = RowIsNew(block);
    RowChanges* changes = EnsureRowChanges(block);
    // A new row has no stored version to compare with, so it gets a change record for the counter
    // but no originals.
    if (changes == nullptr || (!isNew && changes->originals == nullptr && !CreateOriginalValues(row))) {
        FreeItemValue(instance, value);
        return 0;
    }
    if (!isNew && changes->originals[column] == kOriginalNotSaved) {
        ItemSlot current = block[column];
        ItemSlot original = current;
        if (SlotIsDisk(current) || SlotIsNarrow(current)) {
            // Originals live in memory: a copy is fetched, the record stays in the file.
            void* copy = nullptr;
            if (FetchStoredItemChecked(instance, column, mode, current, &copy) != itemFetchOk) {
                FreeItemValue(instance, value);
                return 0;  // the current value cannot be read: nothing changes
            }
            original = reinterpret_cast<ItemSlot>(copy);
        }
        changes->originals[column] = original;
        // The original now owns the old value, so the slot is emptied; leaving it would give one
        // value two owners.
        block[column] = 0;
    } else {
        FreeItem(row, column);
    }
    // A changed key is marked apart from other changes, and only for rows that are not new.
    if ((t->columns[column].flags & colFlagKey) != 0 && !isNew) {
        header->status |= rowStatusKeyChanged;
    }
    header->status |= rowStatusModified;
    NoteRowChanged(t, block);
    StoreItem(instance, mode, block, column, value);
    ++changes->changeCounter;
    NoteRowStateChange(t, block);
    return 1;
}

LXDeleteBuffer::LXDeleteBuffer(LXInstance* instance, TableData* table) : LXDataBuffer(instance, table) {
    itemStoreMode = 0;
    // Rows in this buffer are not laid out, so no y is kept for them; the same holds for the
    // filter buffer.
    geometryFlag = 0;
}

void LXDeleteBuffer::Clear() {
    Reset();
}

void LXDeleteBuffer::AllocRowArray() {
    rows = static_cast<ItemSlot**>(shPoolAllocZero(instance->pool, 10 * sizeof(ItemSlot*)));
    capacity = rows != nullptr ? 10 : 0;
}

LXFilterBuffer::LXFilterBuffer(LXInstance* instance, TableData* table)
    : LXDataBuffer(instance, table), filterExpression(nullptr), refilter(0) {
    itemStoreMode = 0;
    geometryFlag = 0;
}

void LXFilterBuffer::Clear() {
    Reset();
    refilter = 0;
}

void LXFilterBuffer::Assign(const LXFilterBuffer& other) {
    // The rows and the filter expression are taken over as pointers; the refilter mark is left as
    // it was.
    LXDataBuffer::Assign(other);
    filterExpression = other.filterExpression;
}

ItemSlot* AllocRowInBuffer(LXInstance* instance, ItemSlot** rows, int32_t i) {
    ItemSlot* row = NewRowBlock(instance, instance->tableData);
    if (row != nullptr && rows != nullptr) PlaceRowInBuffer(instance, rows, i, row);
    return row;
}

ItemSlot* NewRowWithValues(LXInstance* instance, size_t valueBytes, char** values) {
    *values = nullptr;
    TableData* table = instance->tableData;
    // The size is checked against the room in one block first, so null can mean too many value
    // bytes as well as no memory.
    if (table == nullptr || valueBytes > RowValueRoom(table)) return nullptr;
    ItemSlot* row = NewRowBlock(instance, table, valueBytes);
    if (row != nullptr) *values = reinterpret_cast<char*>(row) + SlotBytes(table);
    return row;
}

void PlaceRowInBuffer(LXInstance* instance, ItemSlot** rows, int32_t i, ItemSlot* row) {
    TableData* table = instance->tableData;
    // The first row keeps its pending y, which is zero in a new block. The others follow the row
    // before them, so rows have to be placed in rising order.
    if (i > 0) {
        SetRowViewY(row, 0, NextRowY(instance, rows[i - 1], 0, i));
    }
    rows[i] = row;
    if (SharerCount(table) > 0) {
        // The buffer is known by its array; an array of none of them is
        // taken for the primary buffer's.
        int code = bufferPrimary;
        if (table->deleteBuffer != nullptr && table->deleteBuffer->rows == rows) {
            code = bufferDelete;
        } else if (table->filterBuffer != nullptr && table->filterBuffer->rows == rows) {
            code = bufferFilter;
        }
        ShareNewRow(instance, i, code);
    }
}

void CopyRowFromInstance(LXInstance* target, ItemSlot* targetRow, LXInstance* source, const ItemSlot* sourceRow) {
    TableData* sourceTable = ItemOwnerTable(source);
    TableData* targetTable = ItemOwnerTable(target);
    int sourceMode = sourceTable->itemStoreMode;
    int targetMode = targetTable->itemStoreMode;
    // With different tables only the columns both have are copied: 6 slots against 4 copies
    // columns 1 to 3, and the rest of the target row stays.
    int columns = sourceTable->slotCount < targetTable->slotCount ? sourceTable->slotCount : targetTable->slotCount;
    for (int c = 1; c < columns; ++c) {
        int type = sourceTable->columns[c].type;
        const ItemSlot slot = sourceRow[c];
        // The value is fetched in the source's mode, copied for the target and only then released,
        // as it may be a temporary copy. The target's old value is freed afterwards and its slot
        // cleared before the new one is stored.
        void* value = FetchStoredItem(source, c, sourceMode, slot);
        void* copy = CopyItemValue(target, type, value);
        ReleaseFetchedItem(source, c, sourceMode, slot, value);
        FreeStoredItem(target, c, targetMode, targetRow[c]);
        targetRow[c] = 0;
        StoreItem(target, targetMode, targetRow, c, copy);
    }
    CountRowChange(targetRow);
    NoteRowStateChange(targetTable, targetRow);
}

LXDataBuffer* GetBuffer(TableData* table, int code) {
    if (table == nullptr) {
        return nullptr;
    }
    switch (code) {
    case bufferPrimary:
        return table->primaryBuffer;
    case bufferDelete:
        return table->deleteBuffer;
    case bufferFilter:
        return table->filterBuffer;
    default:
        return nullptr;
    }
}

int32_t GetRowCount(const TableData* table, int code) {
    const LXDataBuffer* buffer = GetBuffer(const_cast<TableData*>(table), code);
    return buffer != nullptr ? buffer->rowCount : 0;
}

void SetRowCount(TableData* table, int code, int32_t n) {
    if (LXDataBuffer* buffer = GetBuffer(table, code)) {
        // Sets the number alone: no row is freed when it falls and no entry is added when it
        // rises.
        buffer->rowCount = n;
    }
}

bool SameColumnTypes(const TableData* a, const TableData* b) {
    if (a == nullptr || b == nullptr || a->slotCount != b->slotCount) {
        return false;
    }
    for (int c = 0; c < a->slotCount; ++c) {
        // Date and datetime count as the same type here, so tables that differ only in this match.
        // All other types must be equal in every slot, and the slot counts too.
        int ta = a->columns[c].type == itemDate ? int(itemDateTime) : int(a->columns[c].type);
        int tb = b->columns[c].type == itemDate ? int(itemDateTime) : int(b->columns[c].type);
        if (ta != tb) {
            return false;
        }
    }
    return true;
}

// Frees a row with everything that hangs from it. Pass slots when the row was made with more
// columns than the table has now; 0 or less means the table's own count.
void FreeRowCompletely(LXInstance* instance, ItemSlot* row, int slots) {
    if (row == nullptr) {
        return;
    }
    TableData* table = ItemOwnerTable(instance);
    int mode = table->itemStoreMode;
    if (slots <= 0) slots = table->slotCount;
    // A value of a slot the table no longer has is a plain value block.
    auto release = [&](int c, int m, ItemSlot slot) {
        if (c < table->slotCount) {
            FreeStoredItem(instance, c, m, slot);
        } else if (slot != 0 && m == 0) {
            FreeItemValue(instance, reinterpret_cast<void*>(slot));
        }
    };
    RowHeader* header = RowHeaderOf(row);
    DropDbForms(table, row);
    // Originals go before the change record, which holds the only pointer to them.
    if (ItemSlot* originals = RowOriginalsOf(row)) {
        for (int c = 1; c < slots; ++c) {
            ItemSlot o = originals[c];
            if (o != kOriginalNotSaved && o != 0) release(c, 0, o);
        }
        FreeItemValue(instance, originals);
    }
    FreeRowChanges(row);
    // Values kept in the row's own block go with it.
    const auto* start = reinterpret_cast<const char*>(row);
    // Only in memory mode can a slot point into the block, so in other modes the range is empty
    // and every slot is released.
    const size_t bytes = mode == 0 ? ItemBlockBytes(ItemHeapOf(instance), row) : 0;
    for (int c = 1; c < slots; ++c) {
        const auto* value = reinterpret_cast<const char*>(row[c]);
        // A value placed after the slots lies inside the block and was never allocated by itself,
        // so freeing it separately would hand the heap an address it did not give out.
        if (!(value > start && value < start + bytes)) release(c, mode, row[c]);
        row[c] = 0;
    }
    // Geometry that was never made has a count of zero or less and nothing to free. The header
    // lies in the row's block, so the block goes last.
    if (header->geometryCount > 0) {
        for (int v = 0; v < header->geometryCount; ++v) {
            FreeItemValue(instance, header->geometry[v]);
        }
        FreeItemValue(instance, header->geometry);
    }
    FreeItemValue(instance, row);
}

// Row is 1-based. Answers 0, or -5 for a wrong buffer code, a row out of range, or a delete buffer
// that cannot take the row; in that last case the row stays where it was.
int DeleteRowFromBuffer(TableData* table, int32_t row, int code) {
    if (table == nullptr || (code != bufferPrimary && code != bufferFilter)) {
        return -5;
    }
    LXDataBuffer* buffer = GetBuffer(table, code);
    if (buffer == nullptr || row < 1 || row > buffer->rowCount) {
        return -5;
    }
    LXInstance* instance = buffer->instance;
    ItemSlot* block = buffer->rows[row - 1];
    // The rows below move up into the deleted row's place (an insert moves
    // them down by the new row's height).
    const int slot = table->geometrySlot;
    int32_t shift = 0;
    if (buffer->geometryFlag != 0 && row < buffer->rowCount)
        shift = RowViewY(buffer->rows[row], slot) - RowViewY(block, slot);
    // A deleted row is a change the report has not handed out yet.
    NoteRowStateChange(ItemOwnerTable(instance), block);
    // Only a row that is not new, in a report with an update table, is kept for a later delete.
    // Other rows are freed at once.
    if (!RowIsNew(block) && table->updateTable != nullptr) {
        if (table->deleteBuffer == nullptr) {
            table->deleteBuffer = NewDeleteBuffer(instance, table);
        }
        if (table->deleteBuffer == nullptr || table->deleteBuffer->AppendRow(block) < 0) {
            return -5;
        }
        if (table->blobCount != 0) {
            for (int c = 1; c < table->slotCount; ++c) {
                if (IsBlobColumn(table, c) && block[c] != 0) {
                    // The kept row gives up its blob items, and the slot is cleared so that
                    // freeing the row later does not free them again.
                    FreeBlobItem(ItemOwnerInstance(instance), reinterpret_cast<BlobItemRecord*>(block[c]));
                    block[c] = 0;
                }
            }
        }
    } else {
        FreeRowCompletely(instance, block);
    }
    if (buffer->rowCount == 1) {
        buffer->rows[0] = nullptr;
        buffer->rowCount = 0;
    } else {
        buffer->RemoveRowAt(row - 1);
    }
    for (int32_t k = row - 1; shift != 0 && k < buffer->rowCount; ++k)
        SetRowViewY(buffer->rows[k], slot, RowViewY(buffer->rows[k], slot) - shift);
    return 0;
}

int SetPrimaryItemValue(LXInstance* instance, int32_t row, int column, void* value) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    // The value is taken over here too, so it is freed when there is no buffer to put it in.
    if (table == nullptr || table->primaryBuffer == nullptr) {
        FreeItemValue(instance, value);
        return 0;
    }
    return table->primaryBuffer->PutItem(row, column, value);
}

bool EnsureBuffers(LXInstance* instance) {
    TableData* table = instance->tableData;
    if (table == nullptr) {
        return false;
    }
    // Only missing buffers are made, so repeated calls are harmless and a call after a failure
    // completes the set.
    if (table->primaryBuffer == nullptr) {
        table->primaryBuffer = NewPrimaryBuffer(instance, table);
    }
    if (table->deleteBuffer == nullptr) {
        table->deleteBuffer = NewDeleteBuffer(instance, table);
    }
    if (table->filterBuffer == nullptr) {
        table->filterBuffer = NewFilterBuffer(instance, table);
    }
    return table->primaryBuffer != nullptr && table->deleteBuffer != nullptr && table->filterBuffer != nullptr;
}

void DestroyBuffers(LXInstance* instance, bool heapFollows) {
    TableData* table = instance->tableData;
    if (table == nullptr) {
        return;
    }
    // A million rows freed block by block cost a pass over all their memory;
    // when the heap goes anyway and holds every block (no blob items, no
    // large values, no disk store) that pass is skipped.
    bool dropWithHeap = heapFollows && table->shareOwner == nullptr && table->itemStoreMode == 0 &&
                        ItemHeapHoldsAllInChunks(table->itemHeap);
    for (int c = 1; dropWithHeap && c < table->slotCount; ++c) {
        dropWithHeap = !IsBlobColumn(table, c);
    }
    LXDataBuffer* buffers[3] = {table->filterBuffer, table->deleteBuffer, table->primaryBuffer};
    for (LXDataBuffer* buffer : buffers) {
        if (buffer == nullptr) {
            continue;
        }
        // Rows of shared data belong to the owner; freeing them here would leave the owner with
        // dangling blocks.
        if (table->shareOwner == nullptr && !dropWithHeap) {
            for (int32_t r = 0; r < buffer->rowCount; ++r) {
                FreeRowCompletely(instance, buffer->rows[r]);
                buffer->rows[r] = nullptr;
            }
        }
        buffer->rowCount = 0;
        DeleteBuffer(buffer);
    }
    table->filterBuffer = nullptr;
    table->deleteBuffer = nullptr;
    table->primaryBuffer = nullptr;
    FreeChangedRows(table);
    if (table->shareOwner == nullptr) FreeDbForms(table);
}

// Adds without looking for duplicates, so a sharer added twice is counted twice and needs two
// calls of RemoveSharer.
bool AddSharer(LXInstance* owner, LXInstance* sharer) {
    TableData* table = owner->tableData;
    if (table == nullptr) {
        return false;
    }
    SharerList* list = table->sharers;
    if (list == nullptr) {
        list = static_cast<SharerList*>(shPoolAllocZero(owner->pool, sizeof(SharerList)));
        if (list == nullptr) {
            return false;
        }
        table->sharers = list;
    }
    if (list->count == list->capacity) {
        // The list grows from 4 to 8 to 16 and so on. If that fails the old list stays complete
        // and the sharer is not added.
        int32_t capacity = list->capacity == 0 ? 4 : list->capacity * 2;
        void* grown = list->items == nullptr
                          ? shPoolAlloc(owner->pool, size_t(capacity) * sizeof(LXInstance*))
                          : shPoolRealloc(owner->pool, list->items, size_t(capacity) * sizeof(LXInstance*));
        if (grown == nullptr) {
            return false;
        }
        list->items = static_cast<LXInstance**>(grown);
        list->capacity = capacity;
    }
    list->items[list->count++] = sharer;
    return true;
}

void RemoveSharer(TableData* table, LXInstance* sharer) {
    SharerList* list = table != nullptr ? table->sharers : nullptr;
    if (list == nullptr) {
        return;
    }
    for (int32_t i = 0; i < list->count; ++i) {
        if (list->items[i] == sharer) {
            // The rest move up to keep their order, and only the first match is taken out. The
            // array keeps its capacity.
            for (int32_t k = i; k + 1 < list->count; ++k) {
                list->items[k] = list->items[k + 1];
            }
            --list->count;
            return;
        }
    }
}

int32_t SharerCount(const TableData* table) {
    return table != nullptr && table->sharers != nullptr ? table->sharers->count : 0;
}

void FreeSharers(LXInstance* owner) {
    TableData* table = owner != nullptr ? owner->tableData : nullptr;
    if (table == nullptr || table->sharers == nullptr) {
        return;
    }
    // The array goes before the list that points to it, both to the owner's pool, from which
    // AddSharer took them.
    if (table->sharers->items != nullptr) {
        shPoolFree(owner->pool, table->sharers->items);
    }
    shPoolFree(owner->pool, table->sharers);
    table->sharers = nullptr;
}

bool TableFlag(const TableData* table, uint32_t bit) {
    return table != nullptr && (table->runtimeFlags & bit) != 0;
}

void SetTableFlag(TableData* table, uint32_t bit, bool on) {
    table->runtimeFlags = on ? (table->runtimeFlags | bit) : (table->runtimeFlags & ~bit);
}

void SetRowStatusBit(TableData* table, ItemSlot* row, uint16_t bit, bool on) {
    RowHeader* header = RowHeaderOf(row);
    header->status = uint16_t(on ? (header->status | bit) : (header->status & ~bit));
    // Only setting a bit is noted; clearing one leaves the record of changed rows and the table's
    // flag as they are.
    if (on && (bit & kRowChangeMarks) != 0) NoteRowChanged(table, row);
    if (on && (bit & (rowStatusNew | rowStatusDeleted)) != 0) {
        SetTableFlag(table, tableFlagRowsChanged, true);
    }
}

// Takes a 0-based row of the primary buffer, whereas IsRowInBuffer takes a 1-based one: with 3
// rows, 0 to 2 are in range here and 1 to 3 there.
bool IsRowOutOfRange(const TableData* table, int32_t row) {
    return row < 0 || row >= GetRowCount(table, bufferPrimary);
}

bool HasSharers(const TableData* table) {
    return SharerCount(table) > 0;
}

bool SharesOtherData(const TableData* table) {
    return table != nullptr && table->shareOwner != nullptr;
}

bool IsRowInBuffer(const TableData* table, int code, int32_t row) {
    return row >= 1 && row <= GetRowCount(table, code);
}

// Row buffers and rows.
//
// A report keeps its rows in three buffers: the primary buffer (code 0), the
// delete buffer (code 1) and the filter buffer (code 2). A buffer is an array
// of row pointers; a row is one block that never moves: rows change buffers
// by moving the pointer.
//
// A row block holds, in this order: item slot 0 (see below), item slots
// 1 .. n (one per declared column), for a row made by a retrieve the values
// of its items, and the RowHeader. A row gets its geometry (one RowGeometry
// per view, with its group value slots) when a view first asks for it; a
// row that no view lays out, paints or groups never holds any.
//
// Slot 0 holds the report that owns the row's data (the one whose settings
// the row's geometry takes when it is made) in its low 48 bits and the
// header's byte offset in the block in its high 16 bits. The header is
// packed to 4-byte alignment (20 bytes), so that it follows the values with
// at most 2 bytes between.
//
// An item slot holds 0 for a null item, the address of the value (low bit
// 0), a string kept one byte a character in the block (kNarrowTextBit), or
// a disk item store offset (low bit 1; see item_store.h for both). A value
// kept in the row's block is freed with the row: freeing it alone (FreeItem,
// FreeItemValue) does nothing.
#pragma once

#include <cstddef>
#include <cstdint>

struct LXInstance;
struct TableData;

using ItemSlot = uintptr_t;

// Original-value slot of a column whose original was not saved.
constexpr ItemSlot kOriginalNotSaved = ~ItemSlot(0);

// Row status bits.
enum : uint16_t {
    rowStatusNew = 0x8000,
    rowStatusModified = 0x4000,
    rowStatusDeleted = 0x2000,
    rowStatusKeyChanged = 0x1000,
    rowStatusProcessed = 0x0800,
};

// Buffer codes.
enum : int { bufferPrimary = 0, bufferDelete = 1, bufferFilter = 2 };

// TableData::runtimeFlags bits.
enum : uint32_t {
    tableFlagSelectionDependent = 0x80000000u,
    tableFlagUpdateKeyInPlace = 0x40000000u,
    tableFlagSelectionChanged = 0x20000000u,
    tableFlagCancelRetrieve = 0x10000000u,
    tableFlagRetrieveAsNeeded = 0x08000000u,
    tableFlagStatementOpen = 0x04000000u,
    tableFlagInteractiveRetrieve = 0x02000000u,
    tableFlagFetchLoop = 0x01000000u,
    tableFlagAccessibility = 0x00800000u,
    tableFlagRowsChanged = 0x00400000u,
};

// Position, size and selection of a row in one view. The record is followed
// by its groupSlotCount group value slots.
struct RowGeometry {
    int32_t y;          // pixels, top of the row within the detail area
    int32_t height;     // pixels
    uint32_t groupKey;  // shared by the rows of one group run
    int32_t layoutValue;
    uint16_t flags;     // rowGeometrySelected
    uint16_t groupSlotCount;
    void* placement;     // null, or {flag, y} of an explicit placement
    void* groupBreaks;   // group-break list of layout
    LXInstance* owner;   // the view's instance
    void* presentation;  // nested-report and tree data of the row
    // Paging, kept by the layout: the page the row is on (0 until laid out),
    // the page number of the start of its page-count segment, and the
    // explicit height (report units) while flags hold rowGeometryExplicitHeight.
    int32_t pageNumber;
    int32_t segmentPageNumber;
    int32_t explicitHeight;
};

// The cached group values that follow a geometry record.
inline intptr_t* RowGroupValues(RowGeometry* g) { return reinterpret_cast<intptr_t*>(g + 1); }

enum : uint16_t {
    rowGeometrySelected = 0x8000,
    rowGeometryExplicitHeight = 0x0040,
    rowGeometryStartsPageCount = 0x0100,  // a group that resets the page count starts here
};

// What a row keeps once it changes: its saved originals (n + 1 slots,
// kOriginalNotSaved when not saved; null when none), the row id it had when
// its state was saved, how often it changed, and its entry in the saved
// state. A row that never changed has none: its originals are null and the
// numbers 0.
struct RowChanges {
    ItemSlot* originals;
    int32_t originalRowId;
    int32_t changeCounter;
    int32_t stateEntry;
};

#pragma pack(push, 4)
struct RowHeader {
    // One geometry record per view slot (geometryCount entries). Until a view
    // first asks for it (RowGeometryOf) the row has none: geometryCount is
    // minus the number of view slots it is to have, and view slot 0's y is
    // kept here instead, so that the records are made as they would have
    // been with the row (their report is the row's owner, in slot 0).
    union {
        RowGeometry** geometry;
        int32_t pendingY;
    };
    uint16_t status;
    int16_t geometryCount;   // entries of geometry; negative before the row has any
    int32_t rowId;
    uint32_t changes;        // the number of its RowChanges record in the owner's item heap; 0: none
};
#pragma pack(pop)
static_assert(sizeof(RowHeader) == 20);

// Slot 0 of a row block: the owner's address below bit 48, the header's
// offset above it.
constexpr int kRowHeaderShift = 48;
constexpr ItemSlot kRowOwnerMask = (ItemSlot(1) << kRowHeaderShift) - 1;

// The row's change record (null for a row that never changed).
RowChanges* RowChangesOf(const ItemSlot* row);
// The row's change record, made when it has none; null when memory ran out.
RowChanges* EnsureRowChanges(ItemSlot* row);
// Adds to the row's change counter; false when memory ran out.
bool CountRowChange(ItemSlot* row, int32_t by = 1);
// Frees the row's change record (not its originals).
void FreeRowChanges(ItemSlot* row);

// Row header operations.
inline RowHeader* RowHeaderOf(const ItemSlot* row) {
    return reinterpret_cast<RowHeader*>(reinterpret_cast<char*>(const_cast<ItemSlot*>(row)) +
                                        (row[0] >> kRowHeaderShift));
}
// The report that owns the row's data.
inline LXInstance* RowOwnerOf(const ItemSlot* row) { return reinterpret_cast<LXInstance*>(row[0] & kRowOwnerMask); }
inline bool RowIsNew(const ItemSlot* row) { return int16_t(RowHeaderOf(row)->status) < 0; }
inline void RowMarkNew(ItemSlot* row) { RowHeaderOf(row)->status |= rowStatusNew; }
inline void RowMarkModified(ItemSlot* row) { RowHeaderOf(row)->status |= rowStatusModified; }
inline void RowMarkKeyChanged(ItemSlot* row) { RowHeaderOf(row)->status |= rowStatusKeyChanged; }
// The row's saved originals (n + 1 slots), null when it has none.
inline ItemSlot* RowOriginalsOf(const ItemSlot* row) {
    if (RowHeaderOf(row)->changes == 0) return nullptr;
    const RowChanges* c = RowChangesOf(row);
    return c != nullptr ? c->originals : nullptr;
}
inline bool RowHasOriginals(const ItemSlot* row) { return RowOriginalsOf(row) != nullptr; }
inline bool RowOriginalSaved(const ItemSlot* row, int column) {
    const ItemSlot* o = RowOriginalsOf(row);
    return o != nullptr && o[column] != kOriginalNotSaved;
}
// The saved original of a column (0 for null or when the row has none).
inline ItemSlot RowOriginal(const ItemSlot* row, int column) {
    const ItemSlot* o = RowOriginalsOf(row);
    return o == nullptr ? 0 : o[column];
}
inline int32_t RowStateEntry(const ItemSlot* row) {
    const RowChanges* c = RowHeaderOf(row)->changes != 0 ? RowChangesOf(row) : nullptr;
    return c != nullptr ? c->stateEntry : 0;
}
inline int32_t RowChangeCount(const ItemSlot* row) {
    const RowChanges* c = RowHeaderOf(row)->changes != 0 ? RowChangesOf(row) : nullptr;
    return c != nullptr ? c->changeCounter : 0;
}
inline int32_t RowOriginalRowId(const ItemSlot* row) {
    const RowChanges* c = RowHeaderOf(row)->changes != 0 ? RowChangesOf(row) : nullptr;
    return c != nullptr ? c->originalRowId : 0;
}
// The row's geometry in a view slot (null when the view has none yet, or
// when memory ran out). A row that has no geometry yet gets its records here.
RowGeometry* RowGeometryOf(const ItemSlot* row, int slot);
// True when the row holds its geometry records.
inline bool RowHasGeometry(const ItemSlot* row) { return RowHeaderOf(row)->geometryCount > 0; }
// The row's y in a view slot without making its geometry (0 for a view slot
// it has no record for).
int32_t RowViewY(const ItemSlot* row, int slot);
// The row's geometry array with at least count entries (made, or grown with
// null entries); null when memory ran out.
RowGeometry** EnsureRowGeometrySlots(ItemSlot* row, int count);
// The height in pixels that a new row gets in a view: the view's detail band
// height (0 without a detail band).
int32_t RowDetailHeightPixels(LXInstance* instance);
// Rows that share one line of a view: the label columns of the label style,
// else the report's rows_per_detail (1 without n-up).
int32_t RowsAcrossOf(const LXInstance* instance);

struct LXDataBuffer {
    LXDataBuffer(LXInstance* instance, TableData* table);
    virtual ~LXDataBuffer();
    LXDataBuffer(const LXDataBuffer&) = delete;
    LXDataBuffer& operator=(const LXDataBuffer&) = delete;

    // Forgets (delete, filter) or frees (primary) the row-pointer array.
    virtual void Clear();
    // Allocates the first row-pointer array (100 entries; delete buffer 10).
    virtual void AllocRowArray();

    void Reset();  // count and capacity 0, the array forgotten
    void Assign(const LXDataBuffer& other);
    bool Grow(int32_t n);
    bool GrowDefault();  // by max(capacity / 10, 100)
    int32_t AppendRow(ItemSlot* row);
    int32_t InsertRowAt(int32_t position, ItemSlot* row, int32_t height);  // position 1-based
    void RemoveRowAt(int32_t i);
    ItemSlot* AllocRow(int32_t i);
    // Appends a new row as PutItem does when it starts one, with room for
    // valueBytes bytes of item values after its slots (at most
    // RowValueRoom; 8-aligned, zeroed), which *values receives. The
    // caller stores the values there and their addresses in the item slots;
    // they are freed with the row. Null when memory ran out.
    ItemSlot* AppendRowWithValues(size_t valueBytes, char** values);
    void FreeRowBlock(int32_t i);
    void FreeRowArray();

    // Stores a new value (ownership passes to the row), appending a row
    // when row equals the row count. 1, or 0 when memory ran out.
    int PutItem(int32_t row, int column, void* value);
    int PutItemRaw(int32_t row, int column, void* value);
    // The value for reading; release it with ReleaseItemCopy.
    void* GetItem(int32_t row, int column) const;
    void* GetItemOrOriginal(int32_t row, int column, int original) const;
    void ReleaseItemCopy(int32_t row, int column, void* value) const;
    void FreeItem(int32_t row, int column);
    // Changes an item with change tracking; ownership of value passes to the
    // row. 1, or 0 when memory ran out (the value is then freed).
    int SetItem(int32_t row, int column, void* value);
    bool CreateOriginalValues(int32_t row);
    void FreeOriginalValues(int32_t row);
    void ClearOriginalValue(int32_t row, int column);

    ItemSlot* Row(int32_t i) const { return rows[i]; }

    TableData* table;
    LXInstance* instance;
    int32_t rowCount;
    int32_t capacity;
    int16_t itemStoreMode;
    int32_t geometryFlag;  // 1: primary buffer, keeps y positions
    ItemSlot** rows;
};

struct LXDeleteBuffer final : LXDataBuffer {
    LXDeleteBuffer(LXInstance* instance, TableData* table);
    void Clear() override;
    void AllocRowArray() override;
};

struct LXFilterBuffer final : LXDataBuffer {
    LXFilterBuffer(LXInstance* instance, TableData* table);
    void Clear() override;
    void Assign(const LXFilterBuffer& other);

    void* filterExpression;  // the compiled filter, or null
    int32_t refilter;        // 1 after a new filter and before the next filter run
};

// Buffers live in the report's pool (a report freed with its pool leaves
// nothing behind). Null when memory ran out.
LXDataBuffer* NewPrimaryBuffer(LXInstance* instance, TableData* table);
LXDeleteBuffer* NewDeleteBuffer(LXInstance* instance, TableData* table);
LXFilterBuffer* NewFilterBuffer(LXInstance* instance, TableData* table);
// Destroys a buffer made by the functions above (its rows are not freed).
void DeleteBuffer(LXDataBuffer* buffer);

// The most value bytes a row's block holds (AppendRowWithValues) for a table.
size_t RowValueRoom(const TableData* table);

// Allocates a row for index i of any row array of the instance's table data
// (retrieve, changes blob, row copy) and stores it at rows[i] (the array has
// room; a null array only allocates); the y follows row i-1 of that array.
// When the data has sharing views, they are told of the row (ShareNewRow
// with the code of the buffer that owns the array). Null when memory ran out.
ItemSlot* AllocRowInBuffer(LXInstance* instance, ItemSlot** rows, int32_t i);
// Copies every item of a source row into an existing target row.
void CopyRowFromInstance(LXInstance* target, ItemSlot* targetRow, LXInstance* source, const ItemSlot* sourceRow);

// Table data operations.
LXDataBuffer* GetBuffer(TableData* table, int code);
int32_t GetRowCount(const TableData* table, int code);
void SetRowCount(TableData* table, int code, int32_t n);
bool SameColumnTypes(const TableData* a, const TableData* b);
// Removes a 1-based row from buffer 0 or 2: kept in the delete buffer when
// it is not new and the table has an update table, else freed. 0, or -5.
int DeleteRowFromBuffer(TableData* table, int32_t row, int code);
// After rows of a buffer changed places: the blob items of each row learn
// the row's new index (nothing for a table without blob columns).
void RenumberBlobRows(const TableData* table, LXDataBuffer* buffer);
// Frees a row block that no buffer holds any more: items, originals,
// geometry and the block. slots (0: the table's) is the number of slots
// the row was made with, for a row made before the table's columns changed
// (its values past the table's columns are no blobs).
void FreeRowCompletely(LXInstance* instance, ItemSlot* row, int slots = 0);
// Stores an item into the primary buffer (PutItem).
int SetPrimaryItemValue(LXInstance* instance, int32_t row, int column, void* value);

// The reports that show this table's data (this report is the share-data
// primary). The list lives in the report's pool.
struct SharerList {
    int32_t count;
    int32_t capacity;
    LXInstance** items;
};
// Appends a sharer (the list is made on first use); false when memory ran out.
bool AddSharer(LXInstance* owner, LXInstance* sharer);
void RemoveSharer(TableData* table, LXInstance* sharer);
int32_t SharerCount(const TableData* table);
void FreeSharers(LXInstance* owner);

// TableData::runtimeFlags bits.
bool TableFlag(const TableData* table, uint32_t bit);
void SetTableFlag(TableData* table, uint32_t bit, bool on);
// Sets or clears a row status bit through the table; setting new or deleted
// also marks the table's rows as changed (tableFlagRowsChanged).
void SetRowStatusBit(TableData* table, ItemSlot* row, uint16_t bit, bool on);
// True when a 0-based primary row index is negative or not below the count.
bool IsRowOutOfRange(const TableData* table, int32_t row);
// Rows kept out by the filter and rows deleted since the last update (0 when
// the buffer does not exist).
inline int32_t FilteredRowCount(const TableData* table) { return GetRowCount(table, bufferFilter); }
inline int32_t DeletedRowCount(const TableData* table) { return GetRowCount(table, bufferDelete); }
inline void DecrementRowCount(TableData* table, int code) { SetRowCount(table, code, GetRowCount(table, code) - 1); }
// This report's data is shown by other reports / this report shows another's.
bool HasSharers(const TableData* table);
bool SharesOtherData(const TableData* table);
// True when a 1-based row lies in 1 .. the buffer's count.
bool IsRowInBuffer(const TableData* table, int code, int32_t row);

// Makes the three buffers of a table when missing; false when memory ran out.
bool EnsureBuffers(LXInstance* instance);
// Frees every row of the three buffers and the buffers. heapFollows: the
// table's item heap is destroyed right after, so rows whose every block
// lives in it need not be freed one by one.
void DestroyBuffers(LXInstance* instance, bool heapFollows = false);

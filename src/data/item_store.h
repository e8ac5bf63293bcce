// Item values and the disk item store.
//
// Item values by column type (the same in memory and as fetched from disk):
// 1 string and 6 timestamp: zero-terminated UTF-16 text; 2 number: double;
// 3 datetime, 4 date, 5 time: shDateTime; 10 decimal: shDecimal; 11 real:
// float; 12 long: int32_t; 13 unsigned long: uint32_t; 7 blob and 8 OLE
// object: a BlobItemRecord, never written to disk.
//
// The disk item store keeps the values of a report in a private temporary
// file (mode 0600, removed from the directory at once, so it is gone when
// closed): the tag "LXTM", then value records appended in the order stored,
// little-endian: text as a 32-bit byte length L and L bytes of UTF-16 text
// without terminator; fixed types as their 8, 12, 16 or 4 bytes. In a slot a
// disk offset is kept as (offset << 1) | 1, so a slot tells by itself whether
// it holds an address or an offset; a value whose write failed stays in
// memory.
//
// Every operation resolves the store through TableData::shareOwner first: a
// report that shows another's data uses the owner's mode, file and heap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/buffer.h"

struct LXInstance;
struct TableData;
struct ItemHeap;
struct ExprNode;

// Column data types as the item store knows them.
enum : uint8_t {
    itemString = 1,
    itemNumber = 2,
    itemDateTime = 3,
    itemDate = 4,
    itemTime = 5,
    itemTimestamp = 6,
    itemBlob = 7,
    itemOle = 8,
    itemBoolean = 9,
    itemDecimal = 10,
    itemReal = 11,
    itemLong = 12,
    itemULong = 13,
};

// Results of a checked fetch.
enum : int {
    itemFetchOk = 0,
    itemFetchReadFailed = -1,  // the file could not be read there
    itemFetchDamaged = -2,     // the record does not fit the file
};

// True for the types whose values are shDateTime: date-time, date and time.
inline bool ItemIsDateType(int type) { return type == itemDateTime || type == itemDate || type == itemTime; }

struct LXItemStore {
    int fd;
    int64_t writePosition;  // 4 after opening
    char16_t* fileName;     // report pool
    int32_t lastError;      // last itemFetch... error, 0 when none
};

// A text whose characters all fit in one byte (U+0000..U+00FF) may be kept
// in its row's block as one byte a character, zero-terminated: its slot then
// holds the bytes' address with kNarrowTextBit set. Only a retrieve and an
// import lay texts down so (itemString columns, memory mode).
// Readers never see the bytes: a fetch gives a UTF-16 copy (FetchGivesCopy),
// and the few readers of slots in place widen them themselves.
// The bytes of a narrow text lie at any address, odd ones too: the disk
// mark (the low bit) counts only without kNarrowTextBit.
constexpr ItemSlot kNarrowTextBit = ItemSlot(1) << 62;
inline bool SlotIsNarrow(ItemSlot slot) { return (slot & kNarrowTextBit) != 0; }
inline bool SlotIsDisk(ItemSlot slot) { return (slot & (kNarrowTextBit | 1)) == 1; }
inline const unsigned char* NarrowTextOf(ItemSlot slot) {
    return reinterpret_cast<const unsigned char*>(slot & ~kNarrowTextBit);
}
inline ItemSlot NarrowSlot(const unsigned char* bytes) { return reinterpret_cast<ItemSlot>(bytes) | kNarrowTextBit; }
// The characters of a narrow text (without its terminator).
size_t NarrowTextLength(ItemSlot slot);
// Lays a text of length characters down narrow at out (length + 1 bytes)
// when every character fits in a byte; false (nothing written) otherwise.
bool NarrowTextFits(const char16_t* text, size_t length);
void WriteNarrowText(const char16_t* text, size_t length, unsigned char* out);
// Widens a narrow text into out (room for the characters and a zero); the
// characters written, without the zero.
size_t WidenNarrowText(ItemSlot slot, char16_t* out);
// A new value block (the report's heap) with the UTF-16 text of a narrow
// slot; null when memory ran out.
char16_t* NewWidenedText(LXInstance* instance, ItemSlot slot);
inline ItemSlot DiskSlot(int64_t offset) { return (ItemSlot(offset) << 1) | 1; }
inline int64_t SlotOffset(ItemSlot slot) { return int64_t(slot >> 1); }

// The table data and instance that own the data of a report (itself, or the
// report whose data it shares).
TableData* ItemOwnerTable(LXInstance* instance);
LXInstance* ItemOwnerInstance(LXInstance* instance);
// The owner's heap of rows and values, made on first use; null when memory
// ran out.
ItemHeap* ItemHeapOf(LXInstance* instance);
// A new value block for the report's items (owner's heap); null when memory
// ran out. Values handed to the buffers come from here or from the pool.
void* NewItemValue(LXInstance* instance, size_t bytes);
void FreeItemValue(LXInstance* instance, void* value);
// A value block with a copy of text (terminated).
char16_t* NewItemText(LXInstance* instance, const char16_t* text);
// The bytes of a fixed-size value of a type (0 for text, blob and unknown).
size_t FixedItemBytes(int type);
// A fixed-size value's stored form (FixedItemBytes of the type, little-
// endian field by field; real, long and unsigned long 4 bytes) and back.
void EncodeFixedItem(int type, const void* value, uint8_t* out);
void DecodeFixedItem(int type, const uint8_t* in, void* value);
// The number a value block of a type holds, as the evaluator reads a number
// column: numbers, decimals (the null decimal reads as null), reals, longs
// and unsigned longs; kExprNullNumber for a null value or another type.
double StoredItemNumber(int type, const void* value);
// The column whose stored values a plain reference reads directly: a
// reference of the current row (not its original value) to a column of a
// report whose items are in memory (not criteria texts); 0 otherwise.
int DirectColumnOf(LXInstance* instance, const ExprNode* reference, int opcode);
// A copy of a value of a type in the instance's heap (blob and OLE: null).
void* CopyItemValue(LXInstance* instance, int type, const void* value);
// The data type of a column of the owner's table (0 out of range).
int ItemColumnType(LXInstance* instance, int column);

// Opens the disk store when the table's mode is 1; 1 when a store is open
// afterwards, 0 otherwise (a mode other than 0 and 1 becomes 0; a file that
// cannot be made leaves the report in memory mode).
int OpenTempItemStore(LXInstance* instance);
// Closes the store of a report that does not share another's data.
void CloseTempItemStore(LXInstance* instance);
// Cuts the file back to its tag (all rows were freed).
void TruncateTempItemStore(LXInstance* instance);

// Stores a value into a slot of an existing row; the store takes ownership.
// 1, or 0 when the disk write failed (the value then stays in memory).
int StoreItem(LXInstance* instance, int mode, ItemSlot* row, int column, void* value);
// The value of a slot for reading (see the fetch and release protocol):
// null for a null slot or a failed read.
void* FetchStoredItem(LXInstance* instance, int column, int mode, ItemSlot slot);
// The same with the reason of a failure (itemFetch...).
int FetchStoredItemChecked(LXInstance* instance, int column, int mode, ItemSlot slot, void** value);
// Releases a value obtained from FetchStoredItem of slot. Returns 1.
int ReleaseFetchedItem(LXInstance* instance, int column, int mode, ItemSlot slot, void* value);
// Frees what a slot holds when its row or value is discarded.
void FreeStoredItem(LXInstance* instance, int column, int mode, ItemSlot slot);
// True when FetchStoredItem of this slot gives a copy the reader releases.
bool FetchGivesCopy(LXInstance* instance, int column, int mode, ItemSlot slot);

// Switches the data owner between memory (0) and disk (1). 1 when the mode
// is the requested one afterwards, 0 otherwise.
int SetItemStoreMode(LXInstance* instance, int mode);

// Writes one value record; its offset, or 0 on failure.
int64_t WriteTempItemValue(LXInstance* instance, int column, const void* value);

// ItemHeap: compact blocks for rows, item values and saved originals.
//
// Rows and their item values are many and small; a separate pool block each
// would cost more in headers than the values themselves. The heap carves
// blocks of size classes (up to kItemHeapLargestBlock bytes) out of large
// chunks that are pool blocks of the report, and keeps freed blocks on a
// free list per class. Larger blocks are ordinary pool blocks. A block needs
// no header: ItemFree finds its chunk by address, and a pointer found in no
// chunk is an ordinary pool block of the same pool, so values made with
// shPoolAlloc may be handed to the data layer as well. A pointer inside a
// block of the heap (not at its start) is a value kept within a larger block
// (a row's values within the row's block): freeing it does nothing, the
// memory goes with the block.
//
// Everything the heap holds lives in the report's pool: destroying the pool
// frees it all.
#pragma once

#include <cstddef>
#include <cstdint>

struct shPool;
struct ItemHeap;

// The largest block the heap carves from its chunks.
constexpr size_t kItemHeapLargestBlock = 2048;

// A new heap in the pool; null when the pool is exhausted.
ItemHeap* ItemHeapCreate(shPool* pool);
// Gives every chunk back to the pool (blocks from the heap become invalid).
void ItemHeapDestroy(ItemHeap* heap);

// A block of at least bytes bytes, 8-byte aligned, contents undefined; null
// when memory is exhausted. Zeroed form below.
void* ItemAlloc(ItemHeap* heap, size_t bytes);
void* ItemAllocZero(ItemHeap* heap, size_t bytes);
// Frees a block of the heap or a pool block of the heap's pool; null is
// ignored.
void ItemFree(ItemHeap* heap, void* block);
// Asks the system to back a large block (a few megabytes and more) with large
// pages where it can, so that its first use costs fewer page faults; smaller
// blocks are left alone. Advice only: the block is usable whatever the answer.
void ItemAdviseLargePages(void* block, size_t bytes);
// The bytes of the heap's block that starts at block (its size class); 0 for
// a pointer that is no block of the heap's chunks.
size_t ItemBlockBytes(ItemHeap* heap, const void* block);
// Bytes held in chunks and large blocks (for measurements).
size_t ItemHeapBytes(const ItemHeap* heap);
// Numbered records of kItemRecordBytes bytes for what few of the heap's rows
// hold: such a row keeps the record's number (from 1; 0 for none) rather
// than the record's bytes. Records never move and go with the heap.
constexpr size_t kItemRecordBytes = 24;
// A new zeroed record's number; 0 when memory is exhausted.
uint32_t ItemRecordNew(ItemHeap* heap);
// The record of a number (null for 0).
void* ItemRecordAt(const ItemHeap* heap, uint32_t number);
// Frees a record (0 is ignored); its number is used again.
void ItemRecordFree(ItemHeap* heap, uint32_t number);
// True when every block the heap handed out and still holds lives in its
// chunks (no large block is alive): destroying the heap frees them all.
bool ItemHeapHoldsAllInChunks(const ItemHeap* heap);

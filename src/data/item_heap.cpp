#include "data/item_heap.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "platform/shr/pool.h"

namespace {

// Chunks of a class start small, so that a report of a few rows holds little,
// and double with each new chunk of the class up to kMaxChunkBytes, so that a
// million rows take a few dozen pool blocks rather than thousands.
constexpr size_t kFirstChunkBytes = 64 * 1024;
constexpr size_t kMaxChunkBytes = 8 * 1024 * 1024;
// Fresh memory is costly to fault in page by page: chunks of two large pages
// and more ask the system for large pages on their aligned interior.
constexpr size_t kLargePageBytes = 2 * 1024 * 1024;
// Size classes: 8-byte steps up to 256 bytes, 32-byte steps up to 1024 and
// 128-byte steps up to kItemHeapLargestBlock, so that no block wastes more
// than a few percent of itself.
constexpr int kSmallClasses = 32;   // 8 .. 256
constexpr int kMiddleClasses = 24;  // 288 .. 1024
constexpr int kLargeClasses = 8;    // 1152 .. 2048
constexpr int kClassCount = kSmallClasses + kMiddleClasses + kLargeClasses;
static_assert(1024 + kLargeClasses * 128 == kItemHeapLargestBlock);

// The bytes of a block of a class (1-based).
size_t ClassBytes(uint32_t cls) {
    if (cls <= kSmallClasses) return size_t(cls) * 8;
    if (cls <= kSmallClasses + kMiddleClasses) return 256 + size_t(cls - kSmallClasses) * 32;
    return 1024 + size_t(cls - kSmallClasses - kMiddleClasses) * 128;
}

// The class of a block of bytes (at most kItemHeapLargestBlock).
uint32_t ClassOf(size_t bytes) {
    if (bytes <= 256) return uint32_t(bytes == 0 ? 1 : (bytes + 7) / 8);
    if (bytes <= 1024) return uint32_t(kSmallClasses + (bytes - 256 + 31) / 32);
    return uint32_t(kSmallClasses + kMiddleClasses + (bytes - 1024 + 127) / 128);
}

struct ChunkEntry {
    char* start;
    size_t bytes;
    uint32_t cls;  // 1-based class
};

struct FreeBlock {
    FreeBlock* next;
};

}  // namespace

struct ItemHeap {
    shPool* pool;
    FreeBlock* freeList[kClassCount + 1];
    char* bump[kClassCount + 1];  // next unused block of the class's newest chunk
    char* bumpEnd[kClassCount + 1];
    char* populated[kClassCount + 1];  // where the newest chunk's faulted-in part ends
    size_t nextChunkBytes[kClassCount + 1];  // 0: kFirstChunkBytes
    ChunkEntry* chunks;  // sorted by start
    size_t chunkCount;
    size_t chunkCapacity;
    size_t chunkBytes;  // bytes of all chunks
    size_t largeBytes;
    ChunkEntry lastFound;  // the chunk last looked for (blocks are often freed near each other)
    // Numbered records: kRecordsPerChunk a pool block, number n at index n - 1.
    char** recordChunks;
    uint32_t recordChunkCount;
    uint32_t recordChunkCapacity;
    uint32_t recordsMade;  // numbers handed out so far, freed or not
    uint32_t freeRecord;   // first freed number (its record keeps the next), 0: none
};

namespace {

// Index of the chunk that holds p, or -1.
ptrdiff_t FindChunk(const ItemHeap* heap, const void* p) {
    auto* c = static_cast<const char*>(p);
    size_t lo = 0;
    size_t hi = heap->chunkCount;
    while (lo < hi) {  // first chunk whose start is above p
        size_t mid = (lo + hi) / 2;
        if (heap->chunks[mid].start <= c) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == 0) {
        return -1;
    }
    const ChunkEntry& e = heap->chunks[lo - 1];
    return (c < e.start + e.bytes) ? ptrdiff_t(lo - 1) : -1;
}

}  // namespace

void ItemAdviseLargePages(void* block, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes < 2 * kLargePageBytes) {
        return;
    }
    auto* start = static_cast<char*>(block);
    auto from = (uintptr_t(start) + kLargePageBytes - 1) & ~uintptr_t(kLargePageBytes - 1);
    auto to = (uintptr_t(start) + bytes) & ~uintptr_t(kLargePageBytes - 1);
    if (to > from) {
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
#else
    (void)block;
    (void)bytes;
#endif
}

namespace {

// Fresh memory of a large chunk is faulted in a window at a time ahead of the
// blocks handed out, with one call rather than page by page on first write;
// at most a window of it is ever unused.
constexpr size_t kPopulateWindow = 1024 * 1024;

void Populate(char* from, char* to) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr uintptr_t kPage = 4096;
    auto a = (uintptr_t(from) + kPage - 1) & ~(kPage - 1);
    auto b = uintptr_t(to) & ~(kPage - 1);
    if (b > a) madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE);  // advice: failure is harmless
#else
    (void)from;
    (void)to;
#endif
}

bool AddChunk(ItemHeap* heap, uint32_t cls) {
    if (heap->chunkCount == heap->chunkCapacity) {
        size_t capacity = heap->chunkCapacity == 0 ? 64 : heap->chunkCapacity * 2;
        void* grown = heap->chunks == nullptr ? shPoolAlloc(heap->pool, capacity * sizeof(ChunkEntry))
                                              : shPoolRealloc(heap->pool, heap->chunks, capacity * sizeof(ChunkEntry));
        if (grown == nullptr) {
            return false;
        }
        heap->chunks = static_cast<ChunkEntry*>(grown);
        heap->chunkCapacity = capacity;
    }
    size_t bytes = heap->nextChunkBytes[cls] != 0 ? heap->nextChunkBytes[cls] : kFirstChunkBytes;
    // Zeroed at the source: fresh blocks of the chunk need no clearing of
    // their own (ItemAllocZero), and large chunks come zeroed from the system.
    auto* start = static_cast<char*>(shPoolAllocZero(heap->pool, bytes));
    if (start == nullptr) {
        return false;
    }
    heap->nextChunkBytes[cls] = bytes < kMaxChunkBytes ? bytes * 2 : kMaxChunkBytes;
    heap->chunkBytes += bytes;
    ItemAdviseLargePages(start, bytes);
    size_t at = heap->chunkCount;
    while (at > 0 && heap->chunks[at - 1].start > start) {
        heap->chunks[at] = heap->chunks[at - 1];
        --at;
    }
    heap->chunks[at] = ChunkEntry{start, bytes, cls};
    ++heap->chunkCount;
    size_t blockBytes = ClassBytes(cls);
    heap->bump[cls] = start;
    heap->bumpEnd[cls] = start + (bytes / blockBytes) * blockBytes;
    // Small chunks fault in by themselves; a large one a window at a time.
    heap->populated[cls] = bytes >= 2 * kPopulateWindow ? start : heap->bumpEnd[cls];
    return true;
}

}  // namespace

ItemHeap* ItemHeapCreate(shPool* pool) {
    auto* heap = static_cast<ItemHeap*>(shPoolAllocZero(pool, sizeof(ItemHeap)));
    if (heap != nullptr) {
        heap->pool = pool;
    }
    return heap;
}

void ItemHeapDestroy(ItemHeap* heap) {
    if (heap == nullptr) {
        return;
    }
    for (size_t i = 0; i < heap->chunkCount; ++i) {
        shPoolFree(heap->pool, heap->chunks[i].start);
    }
    if (heap->chunks != nullptr) {
        shPoolFree(heap->pool, heap->chunks);
    }
    for (uint32_t i = 0; i < heap->recordChunkCount; ++i) {
        shPoolFree(heap->pool, heap->recordChunks[i]);
    }
    if (heap->recordChunks != nullptr) {
        shPoolFree(heap->pool, heap->recordChunks);
    }
    shPoolFree(heap->pool, heap);
}

namespace {

// A block of the heap; *fresh tells whether it was never handed out before
// (such a block is still zero from its chunk).
void* Allocate(ItemHeap* heap, size_t bytes, bool* fresh) {
    *fresh = false;
    if (bytes > kItemHeapLargestBlock) {
        void* block = shPoolAlloc(heap->pool, bytes);
        if (block != nullptr) {
            heap->largeBytes += bytes;
        }
        return block;
    }
    uint32_t cls = ClassOf(bytes);
    if (FreeBlock* f = heap->freeList[cls]) {
        heap->freeList[cls] = f->next;
        return f;
    }
    if (heap->bump[cls] == heap->bumpEnd[cls] && !AddChunk(heap, cls)) {
        return nullptr;
    }
    char* block = heap->bump[cls];
    heap->bump[cls] += ClassBytes(cls);
    if (heap->bump[cls] > heap->populated[cls]) {
        char* to = heap->populated[cls] + std::min(kPopulateWindow, size_t(heap->bumpEnd[cls] - heap->populated[cls]));
        Populate(heap->populated[cls], to);
        heap->populated[cls] = to;
    }
    *fresh = true;
    return block;
}

}  // namespace

void* ItemAlloc(ItemHeap* heap, size_t bytes) {
    bool fresh;
    return Allocate(heap, bytes, &fresh);
}

void* ItemAllocZero(ItemHeap* heap, size_t bytes) {
    bool fresh;
    void* block = Allocate(heap, bytes, &fresh);
    if (block != nullptr && !fresh) {
        std::memset(block, 0, bytes);
    }
    return block;
}

namespace {

// The chunk that holds p, or null; the last chunk found is tried first.
const ChunkEntry* ChunkOf(ItemHeap* heap, const void* p) {
    auto* at = static_cast<const char*>(p);
    if (at < heap->lastFound.start || at >= heap->lastFound.start + heap->lastFound.bytes) {
        ptrdiff_t chunk = FindChunk(heap, p);
        if (chunk < 0) return nullptr;
        heap->lastFound = heap->chunks[chunk];
    }
    return &heap->lastFound;
}

}  // namespace

size_t ItemBlockBytes(ItemHeap* heap, const void* block) {
    const ChunkEntry* entry = heap != nullptr && block != nullptr ? ChunkOf(heap, block) : nullptr;
    if (entry == nullptr) return 0;
    size_t bytes = ClassBytes(entry->cls);
    return size_t(static_cast<const char*>(block) - entry->start) % bytes == 0 ? bytes : 0;
}

void ItemFree(ItemHeap* heap, void* block) {
    if (block == nullptr) {
        return;
    }
    const ChunkEntry* found = ChunkOf(heap, block);
    if (found == nullptr) {
        size_t bytes = shPoolBlockSize(block);
        heap->largeBytes -= bytes <= heap->largeBytes ? bytes : heap->largeBytes;
        shPoolFree(heap->pool, block);
        return;
    }
    const ChunkEntry& entry = *found;
    uint32_t cls = entry.cls;
    // A pointer into a block rather than to its start is a value kept inside
    // a row's block: it goes with the row.
    if (size_t(static_cast<char*>(block) - entry.start) % ClassBytes(cls) != 0) return;
    auto* f = static_cast<FreeBlock*>(block);
    f->next = heap->freeList[cls];
    heap->freeList[cls] = f;
}

namespace {

constexpr uint32_t kRecordsPerChunk = 1024;

char* RecordAt(const ItemHeap* heap, uint32_t number) {
    const uint32_t i = number - 1;
    return heap->recordChunks[i / kRecordsPerChunk] + size_t(i % kRecordsPerChunk) * kItemRecordBytes;
}

}  // namespace

uint32_t ItemRecordNew(ItemHeap* heap) {
    if (heap == nullptr) {
        return 0;
    }
    uint32_t number = heap->freeRecord;
    if (number != 0) {
        char* record = RecordAt(heap, number);
        std::memcpy(&heap->freeRecord, record, sizeof heap->freeRecord);
        std::memset(record, 0, kItemRecordBytes);
        return number;
    }
    if (heap->recordsMade == UINT32_MAX - kRecordsPerChunk) {
        return 0;
    }
    if (heap->recordsMade == heap->recordChunkCount * kRecordsPerChunk) {
        if (heap->recordChunkCount == heap->recordChunkCapacity) {
            const uint32_t capacity = heap->recordChunkCapacity == 0 ? 8 : heap->recordChunkCapacity * 2;
            void* grown = heap->recordChunks == nullptr
                              ? shPoolAlloc(heap->pool, capacity * sizeof(char*))
                              : shPoolRealloc(heap->pool, heap->recordChunks, capacity * sizeof(char*));
            if (grown == nullptr) {
                return 0;
            }
            heap->recordChunks = static_cast<char**>(grown);
            heap->recordChunkCapacity = capacity;
        }
        void* chunk = shPoolAllocZero(heap->pool, kRecordsPerChunk * kItemRecordBytes);
        if (chunk == nullptr) {
            return 0;
        }
        heap->recordChunks[heap->recordChunkCount++] = static_cast<char*>(chunk);
    }
    number = ++heap->recordsMade;
    std::memset(RecordAt(heap, number), 0, kItemRecordBytes);
    return number;
}

void* ItemRecordAt(const ItemHeap* heap, uint32_t number) {
    return heap != nullptr && number != 0 && number <= heap->recordsMade ? RecordAt(heap, number) : nullptr;
}

void ItemRecordFree(ItemHeap* heap, uint32_t number) {
    if (heap == nullptr || number == 0 || number > heap->recordsMade) {
        return;
    }
    std::memcpy(RecordAt(heap, number), &heap->freeRecord, sizeof heap->freeRecord);
    heap->freeRecord = number;
}

size_t ItemHeapBytes(const ItemHeap* heap) {
    return heap == nullptr ? 0
                           : heap->chunkBytes + heap->largeBytes +
                                 size_t(heap->recordChunkCount) * kRecordsPerChunk * kItemRecordBytes;
}

bool ItemHeapHoldsAllInChunks(const ItemHeap* heap) {
    return heap != nullptr && heap->largeBytes == 0;
}

// Memory pools with block owners, and the global allocator of objects with
// virtual operations.
//
// A pool hands out blocks; a block may belong to an owner inside the pool.
// A block stays valid until it, its owner or its pool is freed.
// Allocation failure: shPoolAlloc/shPoolRealloc return null when memory is
// exhausted and leave the pool unchanged; callers report it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct shPool;
struct shPoolOwner;

struct shPoolStats {
    size_t blocks;       // live blocks
    size_t bytes;        // bytes in live blocks as requested
    size_t owners;       // live owners
    size_t peakBytes;    // largest value bytes has reached
    size_t totalBytes;   // heap bytes the pool holds: blocks with their headers
    size_t allocations;  // blocks handed out since the pool was made
    size_t frees;        // blocks given back, one by one or with their owner
};

// Page sizes the engine names: 8192 default, 0x7FFF "medium", 0xFFFF "large".
constexpr uint32_t shPoolDefaultPageSize = 8192;

shPool* shPoolCreateSized(const char* name, size_t initialBytes = 0);
void shPoolDestroy(shPool* pool);  // frees every block and owner
const char* shPoolName(const shPool* pool);
// The pool's page size, kept for reporting; blocks come from the heap one by
// one, so it changes no behaviour.
void shPoolSetPageSize(shPool* pool, uint32_t bytes);
uint32_t shPoolGetPageSize(const shPool* pool);

shPoolOwner* shPoolOwnerCreate(shPool* pool, const char* name = nullptr);
void shPoolOwnerSetName(shPoolOwner* owner, const char* name);
void shPoolOwnerDestroy(shPool* pool, shPoolOwner* owner);  // frees its blocks

// A block of bytes, not zeroed; owner may be null. Null when exhausted.
void* shPoolAlloc(shPool* pool, size_t bytes, shPoolOwner* owner = nullptr);
void* shPoolAllocZero(shPool* pool, size_t bytes, shPoolOwner* owner = nullptr);
// Keeps the block's owner; null (and the old block intact) when exhausted.
void* shPoolRealloc(shPool* pool, void* block, size_t bytes);
void shPoolFree(shPool* pool, void* block);
size_t shPoolBlockSize(const void* block);

// Blocks handed to a host. A host may give back any pointer at all (one of
// its own heap, a freed one, a made-up address), so a block it returns is
// looked up among the blocks handed out before anything reads it.
// Marks a block of the pool as handed out (null is ignored); answers block.
void* shPoolHandOut(shPool* pool, void* block);
// Frees a block of the pool that was handed out and not freed since: true.
// Any other pointer is neither read nor freed: false.
bool shPoolTakeBack(shPool* pool, void* block);
shPoolStats shPoolGetStats(const shPool* pool);

// Zero-terminated copy of a wide text in the pool.
char16_t* shPoolStrDup(shPool* pool, std::u16string_view text, shPoolOwner* owner = nullptr);

// The global allocator behind every object with virtual operations.
void* shNew(size_t bytes);
void shDelete(void* p);
void* shRealloc(void* p, size_t bytes);

// Test support: the n-th allocation from now on (pool or global, counting
// from 1) fails as if memory were exhausted; 0 turns failures off. Applies to
// the calling thread only.
void shAllocFailAfter(unsigned long n);

// Global memory blocks: the movable, lockable byte blocks behind clipboard
// data and storages built on memory. A handle owns one block; GlobalLock
// gives its address (and counts the lock), GlobalUnlock counts it down.
// Handles are looked up among the live ones before use, so a freed or
// made-up handle is refused without reading it.
#pragma once

#include <cstddef>
#include <cstdint>

struct ComGlobalBlock;
using HGLOBAL = ComGlobalBlock*;

// Allocation flags; the memory is always movable here, the flags only say
// whether the bytes start zeroed.
constexpr uint32_t GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040,
                   GMEM_DDESHARE = 0x2000, GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of bytes (0 allowed); null when memory is short.
HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes);
// Changes the size, keeping the bytes that fit (new bytes zeroed with
// GMEM_ZEROINIT); the same handle, or null when the handle is not live or
// memory is short (the block is then unchanged).
HGLOBAL GlobalReAlloc(HGLOBAL memory, size_t bytes, uint32_t flags);
// The block's bytes, with one more lock; null for a handle that is not live
// or a block of size 0.
void* GlobalLock(HGLOBAL memory);
// One lock less (never below 0): true while locks remain.
bool GlobalUnlock(HGLOBAL memory);
// Bytes of the block; 0 for a handle that is not live.
size_t GlobalSize(HGLOBAL memory);
// Frees the block: null, or the handle itself when it was not live.
HGLOBAL GlobalFree(HGLOBAL memory);
// A copy of the bytes in a new block (GMEM_MOVEABLE); null when memory is short.
HGLOBAL GlobalFromBytes(const void* bytes, size_t size);

// Test support: locks held on a live block (-1 when not live), and the
// number of live blocks of the process (leak checks).
int GlobalLockCount(HGLOBAL memory);
size_t GlobalLiveCount();

// Growing a pool block whose new bytes must read as zero.
#pragma once

#include <cstddef>

struct shPool;

// shPoolRealloc, with the bytes past the block's old size zeroed (a null
// block gets a new zeroed one). A block of a megabyte and more lives in a
// mapping of its own: the pages it gains come zeroed from the system and are
// not touched here, so an array grown ahead of its use holds memory only
// where it is written.
void* shPoolReallocZero(shPool* pool, void* block, size_t bytes);

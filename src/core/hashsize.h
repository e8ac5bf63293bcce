// Hash-table sizing for the engine's name hashes.
#pragma once

#include <cstdint>

// The bucket count for n entries: the first prime of the engine's size table
// greater than n, at most 16381.
uint32_t NextHashSize(uint32_t n);

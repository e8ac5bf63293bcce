// Checksums of byte blocks the engine writes and later reads back, so that
// a damaged block is recognised before it is used.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 (ISO-HDLC, as zlib and PNG compute it) of the bytes.
uint32_t shCrc32(const uint8_t* bytes, size_t size);

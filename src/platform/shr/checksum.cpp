#include "platform/shr/checksum.h"

#include <zlib.h>

uint32_t shCrc32(const uint8_t* bytes, size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes the length as 32 bits: long blocks go in pieces.
    while (size > 0) {
        uInt piece = size > 0x40000000u ? 0x40000000u : uInt(size);
        crc = crc32(crc, bytes, piece);
        bytes += piece;
        size -= piece;
    }
    return uint32_t(crc);
}

// Reading fields from bytes that came from outside (files, streams, blobs):
// every read checks that the bytes are there, and a read that needs more
// than remain fails and reads nothing. Integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/shr/byteorder.h"

struct shByteReader {
    const uint8_t* at;
    size_t left;

    bool Bytes(size_t n, const uint8_t** out) {
        if (n > left) return false;
        *out = at;
        at += n;
        left -= n;
        return true;
    }
    bool U8(uint8_t* out) {
        const uint8_t* p = nullptr;
        if (!Bytes(1, &p)) return false;
        *out = *p;
        return true;
    }
    bool U16(uint16_t* out) {
        const uint8_t* p = nullptr;
        if (!Bytes(2, &p)) return false;
        *out = shReadLE16(p);
        return true;
    }
    bool U32(uint32_t* out) {
        const uint8_t* p = nullptr;
        if (!Bytes(4, &p)) return false;
        *out = shReadLE32(p);
        return true;
    }
    bool U64(uint64_t* out) {
        const uint8_t* p = nullptr;
        if (!Bytes(8, &p)) return false;
        *out = shReadLE64(p);
        return true;
    }
};

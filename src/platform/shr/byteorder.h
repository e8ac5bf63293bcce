// Byte order: swapping values in place, and reading and writing little- and
// big-endian integers field by field from byte spans. The readers and writers
// do no bounds checks: the caller has checked that the bytes are there.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t shByteSwap16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
inline uint32_t shByteSwap32(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t shByteSwap64(uint64_t v) { return __builtin_bswap64(v); }

// In place, for any 2-, 4- or 8-byte field (integers, floats, doubles).
inline void shSwap16(void* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    v = shByteSwap16(v);
    std::memcpy(p, &v, 2);
}
inline void shSwap32(void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    v = shByteSwap32(v);
    std::memcpy(p, &v, 4);
}
inline void shSwap64(void* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    v = shByteSwap64(v);
    std::memcpy(p, &v, 8);
}

inline uint16_t shReadLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t shReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t shReadLE64(const uint8_t* p) { return uint64_t(shReadLE32(p)) | (uint64_t(shReadLE32(p + 4)) << 32); }

inline uint16_t shReadBE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t shReadBE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline uint64_t shReadBE64(const uint8_t* p) { return (uint64_t(shReadBE32(p)) << 32) | uint64_t(shReadBE32(p + 4)); }

inline void shWriteLE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void shWriteLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void shWriteLE64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}

inline void shWriteBE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void shWriteBE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}
inline void shWriteBE64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (56 - 8 * i));
}

// Doubles travel as the bits of their IEEE 754 binary64 form.
inline double shReadLEDouble(const uint8_t* p) {
    uint64_t bits = shReadLE64(p);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
inline void shWriteLEDouble(uint8_t* p, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    shWriteLE64(p, bits);
}
inline double shReadBEDouble(const uint8_t* p) {
    uint64_t bits = shReadBE64(p);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
inline void shWriteBEDouble(uint8_t* p, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    shWriteBE64(p, bits);
}

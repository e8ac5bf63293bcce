// Ink bytes for tests: the tagged blocks of the stored ink format built by
// hand, and packet values compressed by either codec, so tests make their
// fixtures instead of shipping binary files.
#pragma once

#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "ole/ole_ink_format.h"

namespace inktest {

using Bytes = std::vector<uint8_t>;

inline void Uint(Bytes& b, uint64_t v) {
    do {
        uint8_t low = uint8_t(v & 0x7F);
        v >>= 7;
        b.push_back(v != 0 ? uint8_t(low | 0x80) : low);
    } while (v != 0);
}
inline void Sint(Bytes& b, int64_t v) {
    Uint(b, v < 0 ? (uint64_t(-v) << 1) | 1 : uint64_t(v) << 1);
}
inline void Float(Bytes& b, float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(bits >> (8 * i)));
}
// A tag with its block: the byte count, then the bytes.
inline void Block(Bytes& b, uint32_t tag, const Bytes& body) {
    Uint(b, tag);
    Uint(b, body.size());
    b.insert(b.end(), body.begin(), body.end());
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

class Bits {
public:
    void Put(uint64_t v, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (bit_ == 0) bytes_.push_back(0), bit_ = 8;
            --bit_;
            if ((v >> i) & 1) bytes_.back() |= uint8_t(1 << bit_);
        }
    }
    Bytes bytes_;

private:
    int bit_ = 0;
};

// One property's values compressed with the algorithm byte given.
inline Bytes Values(const std::vector<int64_t>& values, uint8_t algorithm) {
    std::vector<int64_t> codes = values;
    if ((algorithm & inkCodecDeltaDelta) != 0) {
        int64_t previous = 0, before = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            codes[i] = values[i] - 2 * previous + before;
            before = previous;
            previous = values[i];
        }
    }
    Bits bits;
    if ((algorithm & 0xC0) == inkCodecVariable) {
        const int table = algorithm & 0x1F;
        for (int64_t v : codes) {
            const uint64_t magnitude = uint64_t(v < 0 ? -v : v);
            if (magnitude == 0) {
                bits.Put(0, 1);
                continue;
            }
            int n = 1;
            while (inkVariableBits[table][n + 1] != 0 &&
                   magnitude >= uint64_t(InkVariableBase(table, n)) +
                                    (uint64_t(1) << (inkVariableBits[table][n] - 1)))
                ++n;
            for (int i = 0; i < n; ++i) bits.Put(1, 1);
            bits.Put(0, 1);
            bits.Put(((magnitude - uint64_t(InkVariableBase(table, n))) << 1) | (v < 0 ? 1 : 0),
                     inkVariableBits[table][n]);
        }
    } else {
        const int width = algorithm & 0x1F;
        for (int64_t v : codes) bits.Put(uint64_t(v) & ((uint64_t(1) << width) - 1), width);
    }
    Bytes out{algorithm};
    Append(out, bits.bytes_);
    return out;
}

// A stroke block of x and y (and further properties' values).
inline Bytes Stroke(const std::vector<int64_t>& xs, const std::vector<int64_t>& ys, uint8_t algorithm,
                    const std::vector<std::vector<int64_t>>& more = {}) {
    Bytes body;
    Uint(body, xs.size());
    Append(body, Values(xs, algorithm));
    Append(body, Values(ys, algorithm));
    for (const auto& values : more) Append(body, Values(values, algorithm));
    Bytes out;
    Block(out, 10, body);
    return out;
}

// Drawing attributes: colour, pen width, tip and transparency.
inline Bytes Attributes(uint32_t color, uint32_t width, uint32_t tip = 0, uint32_t transparency = 0) {
    Bytes a;
    Uint(a, 68), Uint(a, color);
    Uint(a, 69), Uint(a, width);
    if (tip != 0) Uint(a, 71), Uint(a, tip);
    if (transparency != 0) Uint(a, 80), Uint(a, transparency);
    return a;
}

// The whole ink: version 0, the byte count, the tags.
inline Bytes Ink(const Bytes& tags) {
    Bytes out;
    Uint(out, 0);
    Uint(out, tags.size());
    Append(out, tags);
    return out;
}

}  // namespace inktest

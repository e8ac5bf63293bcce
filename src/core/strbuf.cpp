// The engine's growable wide text over pool blocks.
#include "core/strbuf.h"

#include <cstring>
#include <limits>

#include "platform/shr/pool.h"

namespace {

// Moves the text into a block of newCapacity characters; false when the pool
// cannot provide it (nothing changed then).
bool Grow(shPool* pool, shPoolOwner* owner, char16_t*& text, int32_t& capacity, int64_t newCapacity) {
    // Checked while still 64 bits wide, before the cast to the 32-bit capacity could cut it.
    if (newCapacity > std::numeric_limits<int32_t>::max()) return false;
    size_t bytes = static_cast<size_t>(newCapacity) * sizeof(char16_t);
    void* block = text ? shPoolRealloc(pool, text, bytes) : shPoolAlloc(pool, bytes, owner);
    if (!block) return false;
    text = static_cast<char16_t*>(block);
    capacity = static_cast<int32_t>(newCapacity);
    return true;
}

}  // namespace

int32_t StrBufAppend(shPool* pool, shPoolOwner* owner, char16_t*& text, int32_t& capacity,
                     int32_t& length, std::u16string_view piece) {
    if (piece.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return -1;
    const int64_t l = static_cast<int64_t>(piece.size());
    // The <= keeps a place for the terminator: with capacity 4000 and length 3990, 10 more
    // characters do not fit and the block grows to 4000 + 10 + 1000 = 5010. A null text also
    // enters here, so even an empty first piece yields a terminated text.
    if (!text || static_cast<int64_t>(capacity) - length <= l) {
        int64_t increment = static_cast<int64_t>(capacity) * 25 / 100;
        if (increment < 512) increment = 512;
        if (!Grow(pool, owner, text, capacity, capacity + l + increment)) return -1;
    }
    // Grow may have moved the block, so the piece must not be a view into this same text.
    if (l) std::memcpy(text + length, piece.data(), static_cast<size_t>(l) * sizeof(char16_t));
    length += static_cast<int32_t>(l);
    text[length] = 0;
    return length;
}

int32_t StrBufAppendChar(shPool* pool, shPoolOwner* owner, char16_t*& text, int32_t& capacity,
                         int32_t& length, char16_t c) {
    // The same test as for a piece of length 1; the very first character makes a block of 501.
    if (!text || capacity - length <= 1) {
        if (!Grow(pool, owner, text, capacity, static_cast<int64_t>(capacity) + 501)) return -1;
    }
    text[length++] = c;
    text[length] = 0;
    return length;
}

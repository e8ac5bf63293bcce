// Growable wide text on the global allocator.
#include "platform/shr/textbuffer.h"

#include "platform/shr/pool.h"

#include <cstdint>
#include <cstring>

namespace {

// Builds text by appending to a single heap block that grows by doubling and is kept
// zero-terminated. Appends pass through shTextBufferReserve, which alone enlarges the block; the
// append then writes at the old length, moves the length on and writes the terminator. Replacement
// instead builds a second block and swaps it in when it is complete. Any of these can move the
// text, so a pointer or view taken earlier is good only until the next call that changes the
// buffer.
constexpr size_t kMinCapacity = 64;
// Half of what size_t can count in bytes, so capacity * sizeof(char16_t) cannot overflow.
constexpr size_t kMaxCapacity = SIZE_MAX / sizeof(char16_t) / 2;

}  // namespace

bool shTextBufferReserve(shTextBuffer* buf, size_t extra) {
    if (!buf) return false;
    // Compares by subtraction because length + extra could wrap. Passing it also guarantees that
    // needed is at most kMaxCapacity, which lets the doubling loop end.
    if (extra >= kMaxCapacity || buf->length >= kMaxCapacity - extra) return false;
    size_t needed = buf->length + extra + 1;  // terminator
    if (buf->text && needed <= buf->capacity) return true;
    // With 60 characters in a block of 64 and extra 10, needed is 71 and the capacity doubles once
    // to 128.
    size_t capacity = buf->capacity < kMinCapacity ? kMinCapacity : buf->capacity;
    while (capacity < needed) capacity = capacity < kMaxCapacity / 2 ? capacity * 2 : kMaxCapacity;
    // The new pointer stays in a local until it is known to be good, so a failure leaves all three
    // fields as they were.
    auto* text = static_cast<char16_t*>(shRealloc(buf->text, capacity * sizeof(char16_t)));
    if (!text) return false;
    // A first block has no terminator yet; a reserve without an append must still leave a valid
    // empty text.
    if (!buf->text) text[0] = 0;
    buf->text = text;
    buf->capacity = capacity;
    return true;
}

bool shTextBufferAppend(shTextBuffer* buf, std::u16string_view text) {
    if (!buf) return false;
    // The piece may lie inside this buffer's own text, which growing moves.
    const char16_t* src = text.data();
    auto at = reinterpret_cast<uintptr_t>(src), base = reinterpret_cast<uintptr_t>(buf->text);
    // Addresses are compared as integers, since ordering pointers into unrelated blocks is not
    // defined. The offset has to be taken before the reserve, while the old base still holds.
    bool inside = buf->text && at >= base && at < base + buf->capacity * sizeof(char16_t);
    size_t offset = inside ? (at - base) / sizeof(char16_t) : 0;
    if (!shTextBufferReserve(buf, text.size())) return false;
    if (inside) src = buf->text + offset;
    if (!text.empty()) std::memmove(buf->text + buf->length, src, text.size() * sizeof(char16_t));
    buf->length += text.size();
    buf->text[buf->length] = 0;
    return true;
}

bool shTextBufferAppendChar(shTextBuffer* buf, char16_t c) {
    if (!shTextBufferReserve(buf, 1)) return false;
    buf->text[buf->length++] = c;
    buf->text[buf->length] = 0;
    return true;
}

bool shTextBufferAppendBuffer(shTextBuffer* buf, const shTextBuffer* other) {
    return shTextBufferAppend(buf, shTextBufferView(other));
}

long shTextBufferReplaceAll(shTextBuffer* buf, std::u16string_view pattern, std::u16string_view replacement) {
    if (!buf || !buf->text || pattern.empty() || pattern.size() > buf->length) return 0;
    std::u16string_view text(buf->text, buf->length);
    size_t hits = 0;
    for (size_t at = text.find(pattern); at != text.npos; at = text.find(pattern, at + pattern.size())) ++hits;
    // Without a match nothing is allocated and the block stays where it is.
    if (hits == 0) return 0;
    // New length; the replacement may be longer or shorter than the pattern.
    size_t delta = replacement.size() > pattern.size() ? replacement.size() - pattern.size() : 0;
    // Only a longer replacement can overflow the length, so a delta of 0 skips the test, and the
    // division with it.
    if (delta && hits > (kMaxCapacity - buf->length) / delta) return -1;
    size_t newLength = buf->length - hits * pattern.size() + hits * replacement.size();
    size_t capacity = buf->capacity > newLength ? buf->capacity : newLength + 1;
    auto* out = static_cast<char16_t*>(shNew(capacity * sizeof(char16_t)));
    if (!out) return -1;
    size_t from = 0, to = 0;
    for (size_t at = text.find(pattern); at != text.npos; at = text.find(pattern, from)) {
        std::memcpy(out + to, text.data() + from, (at - from) * sizeof(char16_t));
        to += at - from;
        if (!replacement.empty()) std::memcpy(out + to, replacement.data(), replacement.size() * sizeof(char16_t));
        to += replacement.size();
        from = at + pattern.size();
    }
    std::memcpy(out + to, text.data() + from, (text.size() - from) * sizeof(char16_t));
    to += text.size() - from;
    out[to] = 0;
    // The old block goes only after the last copy: text views it, and pattern or replacement may
    // too.
    shDelete(buf->text);
    buf->text = out;
    buf->capacity = capacity;
    buf->length = to;
    return long(hits);
}

void shTextBufferClear(shTextBuffer* buf) {
    if (!buf) return;
    buf->length = 0;
    if (buf->text) buf->text[0] = 0;
}

void shTextBufferFree(shTextBuffer* buf) {
    if (!buf) return;
    shDelete(buf->text);
    *buf = shTextBuffer{nullptr, 0, 0};
}

std::u16string_view shTextBufferView(const shTextBuffer* buf) {
    if (!buf || !buf->text) return {};
    return std::u16string_view(buf->text, buf->length);
}

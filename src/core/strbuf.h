// StrBuf: the growable wide text in which the engine's writers (report
// syntax, Describe answers, messages) build their output.
//
// The three values live in the record that owns the output; the text block
// belongs to the pool and owner passed to every call, and the buffer has no
// destructor: the caller frees the text or lets its pool owner go. After
// every successful append length < capacity and text[length] is 0.
//
// Growth: an append of L characters that does not fit (capacity - length
// <= L) grows the capacity to capacity + L + max(capacity / 4, 512); a single
// character that does not fit grows it by exactly 501.
//
// When the pool cannot provide the larger block the append returns -1 and
// leaves the buffer as it was (text, capacity and length unchanged).
#pragma once

#include <cstdint>
#include <string_view>

struct shPool;
struct shPoolOwner;

struct StrBuf {
    char16_t* text = nullptr;  // null until something was written
    int32_t capacity = 0;      // characters, terminator included
    int32_t length = 0;        // characters, terminator excluded
};

// Appends the piece; returns the new length, or -1 when memory is short.
int32_t StrBufAppend(shPool* pool, shPoolOwner* owner, char16_t*& text, int32_t& capacity,
                     int32_t& length, std::u16string_view piece);
int32_t StrBufAppendChar(shPool* pool, shPoolOwner* owner, char16_t*& text, int32_t& capacity,
                         int32_t& length, char16_t c);

inline int32_t StrBufAppend(shPool* pool, shPoolOwner* owner, StrBuf& buf, std::u16string_view piece) {
    return StrBufAppend(pool, owner, buf.text, buf.capacity, buf.length, piece);
}
inline int32_t StrBufAppendChar(shPool* pool, shPoolOwner* owner, StrBuf& buf, char16_t c) {
    return StrBufAppendChar(pool, owner, buf.text, buf.capacity, buf.length, c);
}

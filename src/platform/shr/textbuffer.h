// shTextBuffer: a growable wide text in which writers build their output.
//
// A zero-initialised buffer is empty and ready ({nullptr, 0, 0}). After any
// successful append the text is zero-terminated (length < capacity). The
// text is a block of the global allocator (shNew); shTextBufferFree releases
// it and empties the buffer. Growth is geometric, so n appends cost O(n).
// An append that cannot get memory returns false and leaves the buffer as it
// was.
#pragma once

#include <cstddef>
#include <string_view>

struct shTextBuffer {
    char16_t* text;   // null until the first append
    size_t capacity;  // in characters, terminator included
    size_t length;    // in characters, terminator excluded
};

bool shTextBufferAppend(shTextBuffer* buf, std::u16string_view text);
bool shTextBufferAppendChar(shTextBuffer* buf, char16_t c);
bool shTextBufferAppendBuffer(shTextBuffer* buf, const shTextBuffer* other);
// Makes room for at least `extra` more characters without changing the text.
bool shTextBufferReserve(shTextBuffer* buf, size_t extra);
// Replaces every occurrence of the pattern, left to right in one pass (a
// replacement is never searched again). Returns the number of replacements,
// or -1 when memory is short (the buffer unchanged). An empty pattern
// replaces nothing.
long shTextBufferReplaceAll(shTextBuffer* buf, std::u16string_view pattern, std::u16string_view replacement);
// Empties the text and keeps the memory.
void shTextBufferClear(shTextBuffer* buf);
void shTextBufferFree(shTextBuffer* buf);
// The text so far (empty before the first append).
std::u16string_view shTextBufferView(const shTextBuffer* buf);

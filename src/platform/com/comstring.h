// Length-prefixed wide strings handed across interfaces: a 32-bit byte
// count, then the UTF-16 text and a terminator. The pointer given out points
// at the text, so it reads as an ordinary terminated string; the length is
// exact even when the text holds NUL characters.
#pragma once

#include <cstdint>
#include <string_view>

using ComStr = char16_t*;

// A new string holding text; null when memory is short.
ComStr ComStrAlloc(std::u16string_view text);
// Frees a string made by ComStrAlloc; null is accepted.
void ComStrFree(ComStr text);
// The length in characters (0 for null).
uint32_t ComStrLength(const char16_t* text);
inline std::u16string_view ComStrView(const char16_t* text) {
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, ComStrLength(text));
}

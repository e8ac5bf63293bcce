/*
 * Keeps count, text and terminator in one malloc block; freeing and measuring step back four bytes
 * from the text, so they accept only null or a pointer ComStrAlloc gave out.
 */
#include "platform/com/comstring.h"

#include <cstdlib>
#include <cstring>
#include <limits>

ComStr ComStrAlloc(std::u16string_view text) {
    // At the limit, 2147483643 characters take 4294967286 bytes, and 4294967292 with count and
    // terminator, which still fits 32 bits.
    if (text.size() > (std::numeric_limits<uint32_t>::max() - 8) / 2) return nullptr;
    uint32_t bytes = uint32_t(text.size() * 2);
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + bytes + 2));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &bytes, sizeof bytes);
    auto* chars = reinterpret_cast<char16_t*>(block + sizeof bytes);
    if (!text.empty()) std::memcpy(chars, text.data(), bytes);
    chars[text.size()] = u'\0';
    return chars;
}

void ComStrFree(ComStr text) {
    if (text != nullptr) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t));
}

uint32_t ComStrLength(const char16_t* text) {
    if (text == nullptr) return 0;
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - sizeof bytes, sizeof bytes);
    return bytes / 2;
}

/* ASCII text to and from the UTF-16 the interface takes and gives, for the
 * C host programs of the tests. */
#ifndef LV_TESTS_EMBED_ASCII16_H
#define LV_TESTS_EMBED_ASCII16_H

#include <stddef.h>
#include <uchar.h>

/* ASCII text as the UTF-16 the interface objects take. */
static inline void widen(const char* text, char16_t* out, size_t capacity) {
    size_t i = 0;
    for (; text[i] != 0 && i + 1 < capacity; ++i) out[i] = (char16_t)(unsigned char)text[i];
    out[i] = 0;
}

/* UTF-16 text as ASCII, '?' for every other character; null reads as empty. */
static inline void narrow(const char16_t* text, char* out, size_t capacity) {
    size_t i = 0;
    for (; text != NULL && text[i] != 0 && i + 1 < capacity; ++i) out[i] = text[i] < 0x80 ? (char)text[i] : '?';
    out[i] = 0;
}

#endif

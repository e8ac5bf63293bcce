// The string table of the business graph engine: names, default texts and
// the pieces of its hidden text report, by id.
#pragma once

#include <cstddef>

// The text of an id, or null when the table has none.
const char16_t* GraphString(unsigned id);
// Copies at most capacity - 1 characters and a NUL; the number copied, 0
// when the id has no text.
size_t GraphLoadString(unsigned id, char16_t* buffer, size_t capacity);

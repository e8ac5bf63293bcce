// The library's state after lvShutdown, and the answer of an entry then.
#pragma once

#include <cstddef>

// True once the host shut the library down: nothing starts again.
bool lxLibraryStopped();
// Writes why nothing starts into message (capacity bytes, terminated when
// capacity > 0) and answers -1.
int NotStarted(char* message, size_t capacity);

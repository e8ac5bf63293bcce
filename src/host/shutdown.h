// The library's state after lvShutdown, and the answer of an entry then.
#pragma once

#include <cstddef>

// True once the host shut the library down, or the library could not
// start: nothing starts again.
bool lxLibraryStopped();
// The library's start ran out of memory (at load, where nothing can be
// answered): it stays stopped, and every entry says why.
void lxLibraryStartFailed();
// Writes why nothing starts into message (capacity bytes, terminated when
// capacity > 0) and answers -1.
int NotStarted(char* message, size_t capacity);

// Libraries loaded when a command first needs them rather than when the
// engine starts (the print system's, the PostgreSQL client's): a start-up
// then loads only what every command uses. A library is opened by its
// file name once per process and stays; its entries are looked up by name
// into pointers of the types its header declares.
#pragma once

#include <string>

// The library of that file name (e.g. "libcups.so.2"), opened on the first
// call; null, with the loader's reason in *why (may be null), when it
// cannot be loaded. A library the loader could not map for want of memory
// is tried again by the next call.
void* shSharedLibraryOpen(const char* fileName, std::string* why);
// Whether the loader's reason for a library that did not load is memory
// that ran out ("failed to map segment from shared object", ENOMEM).
bool shLoaderMemoryRanOut(const std::string& why);
// An entry of an opened library by name, or null.
void* shSharedLibraryEntry(void* library, const char* name);

// Sets entry to the library's entry of that name; false when there is none.
template <class F>
bool shSharedLibraryBind(void* library, const char* name, F*& entry) {
    entry = reinterpret_cast<F*>(shSharedLibraryEntry(library, name));
    return entry != nullptr;
}

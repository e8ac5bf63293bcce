#include "platform/shr/shared_library.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace {

std::mutex gLock;

// Opened libraries by file name (null: the reason it failed).
struct Opened {
    void* handle = nullptr;
    std::string why;
};
std::map<std::string, Opened>& Libraries() {
    static auto* libraries = new std::map<std::string, Opened>;  // kept for the process's life
    return *libraries;
}

}  // namespace

void* shSharedLibraryOpen(const char* fileName, std::string* why) {
    std::lock_guard<std::mutex> hold(gLock);
    auto [it, added] = Libraries().try_emplace(fileName);
    Opened& opened = it->second;
    if (added) {
        // Its symbols stay its own: nothing else of the process binds to them.
        opened.handle = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
        if (opened.handle == nullptr) {
            const char* error = ::dlerror();
            opened.why = error != nullptr ? error : std::string(fileName) + " cannot be loaded";
        }
    }
    if (opened.handle == nullptr && why != nullptr) *why = opened.why;
    void* handle = opened.handle;
    // Memory may be there the next time.
    if (handle == nullptr && shLoaderMemoryRanOut(opened.why)) Libraries().erase(it);
    return handle;
}

bool shLoaderMemoryRanOut(const std::string& why) {
    return why.find("failed to map segment") != std::string::npos ||
           why.find("Cannot allocate memory") != std::string::npos ||
           why.find("cannot allocate memory") != std::string::npos ||
           why.find("out of memory") != std::string::npos;
}

void* shSharedLibraryEntry(void* library, const char* name) {
    return library != nullptr ? ::dlsym(library, name) : nullptr;
}

// Load and unload hooks of liblorvantine.so: process attach and detach.
//
// Detach is registered with atexit right after attach rather than placed in
// a destructor function: the window system keeps its state in function-local
// statics whose destructors are registered the same way during attach, and
// handlers run in reverse order of registration (at exit and at unload
// alike), so detach runs while that state still exists.
#include <cstdlib>

#include "core/library.h"
#include "host/shutdown.h"
#include "host/startup.h"

namespace {

// The module handle of the shared object: any stable address inside it.
char moduleAnchor;

void UnloadLibraryHook() {
    // A host that shut the library down has had its detach already.
    if (!lxLibraryStopped()) OnProcessDetach();
}

__attribute__((constructor)) void LoadLibraryHook() {
    try {
        OnProcessAttach(reinterpret_cast<HINSTANCE>(&moduleAnchor));
    } catch (...) {
        // Memory ran out at load, where nothing can be answered and the
        // host must not end: the library starts nothing and says why.
        lxLibraryStartFailed();
        return;
    }
    std::atexit(UnloadLibraryHook);
}

}  // namespace

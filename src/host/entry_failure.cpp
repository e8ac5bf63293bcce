/*
 * Rethrows the exception its caller is handling so that one set of catch clauses can sort it by
 * type; with none in flight, the bare throw calls std::terminate.
 */
#include "host/entry_failure.h"

#include <new>

#include "host/utf8_source.h"
#include "platform/win/draw_library.h"

int EntryFailure(char* message, size_t capacity) {
    try {
        throw;
    } catch (const lvwin::DrawLibrariesMissing& missing) {
        CopyOut(missing.what(), message, capacity);
        return 1;
    } catch (const std::bad_alloc&) {
        CopyOut(kMemoryRanOut, message, capacity);
        return 1;
    } catch (...) {
        CopyOut("internal error", message, capacity);
        return -1;
    }
}

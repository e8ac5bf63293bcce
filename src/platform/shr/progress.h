// Progress of long work (rows retrieved or written, pages printed), for a
// host that shows it. The engine notes its counts as it goes; nothing is
// told unless the host installed a reporter, and a note costs one load
// then. Callers note every so many rows, not each one.
#pragma once

#include <cstdint>

// what: what the count counts ("rows retrieved", "pages printed"); total:
// the count when done, -1 when it is not known.
using shProgressReporter = void (*)(void* context, const char* what, int64_t done, int64_t total);

// Installs the process's reporter (null: none), before the work it
// watches starts.
void shProgressSetReporter(shProgressReporter reporter, void* context);
void shProgressNote(const char* what, int64_t done, int64_t total);

// Rows between two notes of a row count.
constexpr int64_t shProgressRowStep = 4096;

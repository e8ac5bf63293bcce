#include "platform/shr/progress.h"

namespace {

// Set by the host before the work it watches starts.
shProgressReporter gReporter = nullptr;
void* gContext = nullptr;

}  // namespace

void shProgressSetReporter(shProgressReporter reporter, void* context) {
    gReporter = reporter;
    gContext = context;
}

void shProgressNote(const char* what, int64_t done, int64_t total) {
    if (gReporter != nullptr) gReporter(gContext, what, done, total);
}

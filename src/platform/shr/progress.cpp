#include "platform/shr/progress.h"
#include "platform/shr/services.h"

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
    if (gReporter == nullptr) return;
    shHostCallScope host;
    gReporter(gContext, what, done, total);
}

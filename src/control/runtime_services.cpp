// The report root's run-time set-up for a report without a window: the data
// layer's set-up (buffers, item store, recovery frame, masks, timer). The
// set-up runs once; a second call answers 0.
#include "data/runtime.h"
#include "definition/lorvantine.h"

int LXLorvantine::InitRuntime() {
    return RunWindowlessSetup(instance);
}

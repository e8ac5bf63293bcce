// The report root's forwarders to the data run time.
#include "data/runtime.h"
#include "definition/lorvantine.h"

int32_t LXLorvantine::LoadInitialRows() {
    return ::LoadInitialRows(instance);
}

GobRuntime* LXLorvantine::EnsureObjectRuntime(GobDefinition* object) {
    return ::EnsureObjectRuntime(instance, object);
}

bool LXLorvantine::HasColumnObjects() const {
    return ::HasColumnObjects(instance);
}

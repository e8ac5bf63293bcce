#include "host/template_release.h"

#include "host/instance.h"

// The template lists are made only by the output settings elements and by a
// report window's run-time set-up; until those exist an instance never holds
// a chain, so there is nothing to release.
void ReleaseExportTemplates(LXInstance* instance) {
    instance->exportTemplates = nullptr;
}

void ReleaseImportTemplates(LXInstance* instance) {
    instance->importTemplates = nullptr;
}

#include "host/template_release.h"

#include "host/instance.h"
#include "host/template_lists.h"

// The instance's pointer holds the one reference of the whole chain.
void ReleaseExportTemplates(LXInstance* instance) {
    if (instance->exportTemplates != nullptr) instance->exportTemplates->Release();
    instance->exportTemplates = nullptr;
}

void ReleaseImportTemplates(LXInstance* instance) {
    if (instance->importTemplates != nullptr) instance->importTemplates->Release();
    instance->importTemplates = nullptr;
}

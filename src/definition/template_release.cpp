#include "definition/template_release.h"

#include "core/instance.h"
#include "definition/template_lists.h"

// The instance's pointer holds the one reference of the whole chain.
void ReleaseExportTemplates(LXInstance* instance) {
    if (instance->exportTemplates != nullptr) instance->exportTemplates->Release();
    instance->exportTemplates = nullptr;
}

void ReleaseImportTemplates(LXInstance* instance) {
    if (instance->importTemplates != nullptr) instance->importTemplates->Release();
    instance->importTemplates = nullptr;
}

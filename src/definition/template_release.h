// Releases the instance's export and import template-list chains (each chain
// is reference counted as a whole) and clears the instance's pointers.
#pragma once

struct LXInstance;

void ReleaseExportTemplates(LXInstance* instance);
void ReleaseImportTemplates(LXInstance* instance);

#include "styles/style_services.h"

int RebuildGridColumns(LXInstance*, int32_t) {
    return 0;
}

LXTree* CreateTreeObject(LXInstance*, TreeDefinition*, int16_t) {
    return nullptr;
}

void DestroyTreeObject(LXTree*) {}

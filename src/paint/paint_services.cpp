#include "paint/paint_services.h"

LXScreenRenderer* CreateScreenRenderer(LXInstance*) {
    return nullptr;
}

void DestroyScreenRenderer(LXScreenRenderer*) {}

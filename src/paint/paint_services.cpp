#include "paint/paint_services.h"

#include <new>

#include "paint/rendering_engine.h"

LXScreenRenderer* CreateScreenRenderer(LXInstance* instance) {
    return new (std::nothrow) LXScreenRenderer(instance);
}

void DestroyScreenRenderer(LXScreenRenderer* renderer) {
    delete renderer;
}

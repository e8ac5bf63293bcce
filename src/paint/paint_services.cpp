/*
 * Passes the creation, deletion, invalidation and updating of a report window on to its
 * LXScreenRenderer. The two window calls do nothing unless the instance, its window and its
 * renderer all exist.
 */
#include "paint/paint_services.h"

#include <new>

#include "core/instance.h"
#include "paint/rendering_engine.h"

LXScreenRenderer* CreateScreenRenderer(LXInstance* instance) {
    // The nothrow form answers null when memory runs out.
    return new (std::nothrow) LXScreenRenderer(instance);
}

void DestroyScreenRenderer(LXScreenRenderer* renderer) {
    delete renderer;
}

void InvalidateThroughRenderer(LXInstance* instance, const RECT* rect, BOOL erase) {
    if (instance != nullptr && instance->window != nullptr && instance->screenRenderer != nullptr) {
        instance->screenRenderer->InvalidateRect(instance->window, rect, erase);
    }
}

void UpdateThroughRenderer(LXInstance* instance) {
    if (instance != nullptr && instance->window != nullptr && instance->screenRenderer != nullptr) {
        instance->screenRenderer->UpdateWindow(instance->window);
    }
}

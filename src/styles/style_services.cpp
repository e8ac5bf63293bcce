/*
 * Makes and deletes tree objects for callers, turning a failed allocation into null instead of an
 * exception.
 */
#include "styles/style_services.h"

#include <new>

#include "styles/tree.h"

LXTree* CreateTreeObject(LXInstance* instance, TreeDefinition* definition, int16_t) {
    try {
        return new LXTree(instance, definition);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void DestroyTreeObject(LXTree* tree) {
    delete tree;
}

/*
 * Finds the report instance behind a window and the lorvantine object behind an instance. Both
 * root lookups answer 1 or 0 and, when given an output pointer, write it in either case, so the
 * caller never reads a stale root.
 */
#include "host/instance.h"

#include "host/instance_registry.h"
#include "platform/win/window.h"

// Compares the three letters and the closing zero one by one; the null test must come first
// because the rest reads through the pointer.
bool HasInstanceSignature(const LXInstance* instance) {
    return instance != nullptr && instance->signature[0] == 'q' && instance->signature[1] == 'l' &&
           instance->signature[2] == 'x' && instance->signature[3] == '\0';
}

bool LXInstance::HasNestedParent() const {
    return (flags3 & lxFlag3NestedInstance) != 0 && nestedContext != nullptr;
}

int GetInstanceLorvantine(LXInstance* instance, LXLorvantine** root) {
    if (instance == nullptr) {
        if (root != nullptr) {
            *root = nullptr;
        }
        return 0;
    }
    if (root != nullptr) {
        *root = instance->root;
    }
    return 1;
}

LXInstance* GetWindowInstance(HWND window) {
    if (window == nullptr || !IsWindow(window)) {
        return nullptr;
    }
    // Only a live report instance counts: a window of another kind may hold
    // anything in its first window long.
    auto* instance = reinterpret_cast<LXInstance*>(GetWindowLongPtrW(window, 0));
    return IsLiveInstance(instance) ? instance : nullptr;
}

int GetWindowLorvantine(HWND window, LXLorvantine** root) {
    LXInstance* instance = GetWindowInstance(window);
    if (instance == nullptr) {
        if (root != nullptr) {
            *root = nullptr;
        }
        return 0;
    }
    if (root != nullptr) {
        *root = instance->root;
    }
    return 1;
}

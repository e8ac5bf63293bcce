#include "core/instance.h"

#include "core/instance_registry.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/window.h"

namespace {

// A library list name that names an object library (or its executable).
bool IsLibraryFileName(std::u16string_view name) {
    return name.find(u".exe") != name.npos || name.find(u".dll") != name.npos || name.find(u".qvd") != name.npos;
}

}  // namespace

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

LXInstance* lxGetInstance(HWND window) {
    LXInstance* instance = GetWindowInstance(window);
    return instance != nullptr && !instance->Flag3(lxFlag3NestedInstance) ? instance : nullptr;
}

int lxSetLibraryList(LXInstance* instance, const char16_t* const* names, int32_t count) {
    if (!IsLiveInstance(instance) || !HasInstanceSignature(instance) || instance->Flag3(lxFlag3NestedInstance))
        return lxBadHandle;
    if (count < 0 || (count > 0 && names == nullptr)) count = 0;
    if (instance->libraryNames != nullptr) {
        for (char16_t** p = instance->libraryNames; *p != nullptr; ++p) shPoolFree(instance->pool, *p);
        shPoolFree(instance->pool, instance->libraryNames);
        instance->libraryNames = nullptr;
    }
    instance->libraryNameCount = 0;
    auto** list = static_cast<char16_t**>(shPoolAllocZero(instance->pool, sizeof(char16_t*) * (size_t(count) + 1)));
    if (list == nullptr) return lxBadHandle;
    bool lookup = false;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (names[i] == nullptr) continue;
        // Names are kept as given: file names are case-sensitive here, so a
        // lower-cased path would name another file. Only the kind of file is
        // judged without regard to case.
        list[kept] = shPoolStrDup(instance->pool, names[i]);
        if (list[kept] == nullptr) break;
        lookup = lookup || IsLibraryFileName(text16::ToLower(names[i]));
        ++kept;
    }
    instance->libraryNames = list;
    instance->libraryNameCount = int16_t(kept);
    // The list serves picture and file lookups only when it names a library.
    instance->libraryList = lookup ? reinterpret_cast<LibraryList*>(list) : nullptr;
    return 0;
}

/*
 * Pairs shNew with shDelete and throws on null, so constructors never run on null memory.
 */
#include "definition/object.h"

#include <new>

#include "platform/shr/pool.h"

void* LXObject::operator new(size_t bytes) {
    void* p = shNew(bytes);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

void LXObject::operator delete(void* p) noexcept {
    shDelete(p);
}

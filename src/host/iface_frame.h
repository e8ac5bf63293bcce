// The common frame of the interface objects' slots: the object and the
// report are used only while the registry of live objects holds them, the
// out-parameter is written only when given, and no exception leaves a slot.
#pragma once

#include <cstdint>

#include "core/instance.h"
#include "core/instance_registry.h"
#include "lorvantine.h"
#include "platform/com/live.h"
#include "platform/shr/pool.h"

#include <new>

// The report when it is live and has a root, else null.
LXInstance* LiveReport(LXInstance* instance);
// The live report of a window (window long 0), or null.
LXInstance* LiveWindowReport(HWND window);
// The child report a host names: the child of the drop-down report column
// of that object name, else, in a nested report, the child of the report
// object of that name for the first row; null when there is none.
LXInstance* ChildByName(LXInstance* report, const char16_t* name);

// A block of the report's pool given to the host, which may give it back
// through lvFreeString or the PoolFree slot (else it goes with the report).
template <class T>
T* HandOut(LXInstance* report, T* block) {
    return static_cast<T*>(shPoolHandOut(report->pool, block));
}

template <class T, class V>
inline void Put(T* out, V value) {
    if (out != nullptr) *out = T(value);
}

// Runs a slot's body: anything thrown gives fail.
template <class F>
int32_t Guarded(int32_t fail, F&& body) {
    try {
        return body();
    } catch (...) {
        return fail;
    }
}

// The frame: without the object or the report, stores noReport (unless it
// is storeNothing) and answers 0; else stores the call's result and
// answers 1.
constexpr int32_t storeNothing = INT32_MIN;
template <class F>
int32_t SlotFrame(ComLiveKind kind, const void* self, LXInstance* report, int32_t* out, int32_t noReport,
                  F&& call) {
    if (!ComIsLive(kind, self)) return 0;
    return Guarded(0, [&]() -> int32_t {
        LXInstance* live = LiveReport(report);
        if (live == nullptr) {
            if (noReport != storeNothing) Put(out, noReport);
            return 0;
        }
        Put(out, int32_t(call(live)));
        return 1;
    });
}

// The private message that a rich-text report answers in place of a slot.
struct RichTextMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool minusOneWithoutWindow = false;  // Print, PrintWithProxy and Retrieve
};
// For a rich-text report: sends the message to its window and stores the
// answer (without a window stores nothing, or -1 when asked) and answers
// true; for other reports false.
bool RedirectRichText(LXInstance* report, const RichTextMessage& message, int32_t* out);

// A new interface object (a table of slots in a block of the global
// allocator), entered in the registry of live objects; null when memory is
// short.
template <class Object, class Slots>
Object* NewInterfaceObject(ComLiveKind kind, const Slots* slots) {
    void* block = shNew(sizeof(Object));
    if (block == nullptr) return nullptr;
    auto* object = new (block) Object{slots};
    ComRegisterLive(kind, object);
    return object;
}
// Leaves the registry and frees the object; nothing for one not live.
template <class Object>
void FreeInterfaceObject(ComLiveKind kind, Object* object) {
    if (!ComIsLive(kind, object)) return;
    ComUnregisterLive(kind, object);
    shDelete(object);
}

// The exported factories of the interface objects, and the free of the
// texts that slots hand out.
#include "host/iface_frame.h"
#include "host/iface_objects.h"
#include "host/shutdown.h"
#include "platform/shr/pool.h"

extern "C" {

// A stopped library and an exception both end in null, so the caller has one failure to test and
// no C++ exception crosses the C boundary.
LV_PUBLIC lvExternalFunctions* CreateExternalFunctions(void) {
    if (lxLibraryStopped()) return nullptr;
    try {
        return NewExternalFunctions();
    } catch (...) {
        return nullptr;
    }
}

LV_PUBLIC lvSemanticFunctions* CreateSemanticFunctions(void) {
    if (lxLibraryStopped()) return nullptr;
    try {
        return NewSemanticFunctions();
    } catch (...) {
        return nullptr;
    }
}

LV_PUBLIC int32_t LX_CreateTransactionFunctions(lvTransactionFunctions** out) {
    // This test runs before the null check on out, so it needs its own. Clearing *out keeps a
    // caller from using a stale pointer.
    if (lxLibraryStopped()) {
        if (out != nullptr) *out = nullptr;
        return 0;
    }
    if (out == nullptr) return 0;
    try {
        *out = NewTransactionFunctions();
    } catch (...) {
        *out = nullptr;
    }
    // A factory can return null without throwing, as NewGraphFunctions does, so success is read
    // from the pointer and not from reaching this line.
    return *out != nullptr ? 1 : 0;
}

LV_PUBLIC int32_t LX_CreateGraphFunctions(lvReportGraphFunctions** out) {
    if (lxLibraryStopped()) {
        if (out != nullptr) *out = nullptr;
        return 0;
    }
    if (out == nullptr) return 0;
    try {
        *out = NewReportGraphFunctions();
    } catch (...) {
        *out = nullptr;
    }
    return *out != nullptr ? 1 : 0;
}

LV_PUBLIC int32_t CreateGraphFunctions(lvGraphFunctions** out) {
    if (lxLibraryStopped()) {
        if (out != nullptr) *out = nullptr;
        return 0;
    }
    if (out == nullptr) return 0;
    try {
        *out = NewGraphFunctions();
    } catch (...) {
        *out = nullptr;
    }
    return *out != nullptr ? 1 : 0;
}

LV_PUBLIC void lvFreeString(LXInstance* report, void* block) {
    // Only a block the report handed out is freed; any other pointer is
    // neither read nor freed.
    if (block == nullptr || !IsLiveInstance(report)) return;
    // The block goes back to the pool of the report it is passed with, so the live check above
    // must come before report->pool is read.
    shPoolTakeBack(report->pool, block);
}

}

/*
 * Keeps one cancel check per thread; setting one returns the check it replaces, which lets a
 * caller put that one back.
 */
#include "platform/db/statement_cancel.h"

namespace {

thread_local shDbThreadCancel tCancel;

}  // namespace

shDbThreadCancel shDbSetThreadCancel(shDbThreadCancel cancel) {
    const shDbThreadCancel previous = tCancel;
    tCancel = cancel;
    return previous;
}

bool shDbThreadCancelSet() { return tCancel.check != nullptr; }

bool shDbThreadCancelled() { return tCancel.check != nullptr && tCancel.check(tCancel.context); }

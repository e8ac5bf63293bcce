#include "definition/report_relayout.h"

#include "core/instance.h"
#include "platform/win/paint.h"

void RelayoutReport(LXInstance* instance) {
    if (instance == nullptr || instance->Flag2(lxFlag2RedrawOff)) {
        return;
    }
    // The visible row range, the scroll bars and the in-place editor belong
    // to the screen layout, which reports do not have yet; the window, when
    // there is one, is repainted.
    if (instance->window != nullptr) {
        InvalidateRect(instance->window, nullptr, TRUE);
    }
}

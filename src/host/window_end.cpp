// The host's end of a report window: the window system's destroy call,
// which a host here has no other way to reach.
#include "lorvantine.h"
#include "platform/win/window.h"

extern "C" int32_t lvDestroyWindow(lvWindow window) {
    if (window == nullptr || !IsWindow(window)) return 0;
    return DestroyWindow(window) ? 1 : 0;
}

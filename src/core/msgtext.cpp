// Message texts by id with their place holders filled, in the caller's pool.
#include "core/msgtext.h"

#include <string>

#include "platform/shr/pool.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

char16_t* FormatMessageById(shPool* pool, shPoolOwner* owner, uint16_t id,
                            std::initializer_list<shMsgArg> values) {
    // Null here means that there is no message at all; MessageString answers the same id with an
    // empty string.
    if (id == 1) return nullptr;
    std::u16string text = shFormatMessage(id, values.begin(), values.size());
    return shPoolStrDup(pool, text, owner);
}

std::u16string MessageString(uint16_t id, std::initializer_list<shMsgArg> values) {
    return id == 1 ? std::u16string() : shFormatMessage(id, values.begin(), values.size());
}

HWND GetTopLevelParent(HWND window, bool onlyChildren) {
    if (!window) return nullptr;
    for (;;) {
        // Tested before GetParent, since that also returns the owner of a popup window: without
        // this stop the climb would leave a popup for its owner. A non-child start window is
        // returned itself.
        if (onlyChildren && !(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & WS_CHILD)) break;
        HWND parent = GetParent(window);
        if (!parent) break;
        window = parent;
    }
    return window;
}

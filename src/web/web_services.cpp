// Web services the engine's entries reach: the posted action and the client
// script library.
#include "web/web_services.h"

#include "web/web_actions.h"

int ApplyWebAction(LXInstance* instance, const char16_t* action, const char16_t* context) {
    return ApplyWebActionChecked(instance, action, context, nullptr);
}

int32_t WriteClientScriptLibrary(const char16_t*, const int32_t*) {
    return int32_t(0x80004001u);  // not implemented
}

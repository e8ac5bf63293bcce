// Web services the engine's entries reach: the posted action (the client
// script library's writer is web/script_library_writer.cpp).
#include "web/web_services.h"

#include "web/web_actions.h"

int ApplyWebAction(LXInstance* instance, const char16_t* action, const char16_t* context) {
    return ApplyWebActionChecked(instance, action, context, nullptr);
}

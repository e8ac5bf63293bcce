#include "web/web_services.h"

int ApplyWebAction(LXInstance*, const char16_t*, const char16_t*) {
    return 0;
}

int32_t WriteClientScriptLibrary(const char16_t*, const int32_t*) {
    return int32_t(0x80004001u);  // not implemented
}

#include "host/host_api.h"

extern "C" const char* lvLibraryVersion() {
    return LV_VERSION;
}

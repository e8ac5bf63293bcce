// Entries of liblorvantine.so that serve the command-line host on this
// platform, beside the engine's own factories.
#pragma once

#include "host/export.h"

extern "C" {

// The library's version text, e.g. "0.1.0".
LV_EXPORT const char* lvLibraryVersion();

}

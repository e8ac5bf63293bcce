// The library's exported exit entry: takes one 32-bit value, does nothing.
#pragma once

#include <cstdint>

#include "host/export.h"

extern "C" LV_EXPORT int32_t WEP(int32_t value);

// Marks the symbols that liblorvantine.so makes visible to its hosts.
#pragma once

#define LV_EXPORT __attribute__((visibility("default")))

// placeholder
#include "host/iface_objects.h"
lvExternalFunctions* NewExternalFunctions() { return nullptr; }

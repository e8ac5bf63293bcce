// placeholder
#include "host/iface_objects.h"
lvTransactionFunctions* NewTransactionFunctions() { return nullptr; }

// The library's exported entries are declared in the public header; the
// engine's sources include it under this name.
#pragma once

#include "lorvantine.h"

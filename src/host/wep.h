// The library's exported exit entry (declared in the public header).
#pragma once

#include "lorvantine.h"

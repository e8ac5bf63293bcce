// Library start-up for the core tests: the static engine has no load hook,
// so the test program attaches and detaches itself.
#pragma once

#include "platform/win/types.h"

HINSTANCE TestModule();

// Time bounds of the tests that measure how long work takes. Sanitizer builds
// run the same work several times slower, so their bounds are scaled; other
// builds keep the bounds as written.
#pragma once

#include "sanitizer.h"

#if defined(LV_TESTS_SANITIZED)
inline constexpr double kTimeBoundScale = 10.0;
#else
inline constexpr double kTimeBoundScale = 1.0;
#endif

// Time bounds of the tests that measure how long work takes. Sanitizer builds
// run the same work several times slower, so their bounds are scaled; other
// builds keep the bounds as written.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define LV_TESTS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LV_TESTS_SANITIZED 1
#endif
#endif

#if defined(LV_TESTS_SANITIZED)
inline constexpr double kTimeBoundScale = 10.0;
#else
inline constexpr double kTimeBoundScale = 1.0;
#endif

// Tells the tests whether they are built with the address sanitizer.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define LV_TESTS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LV_TESTS_SANITIZED 1
#endif
#endif

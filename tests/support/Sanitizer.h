#pragma once
// TARNWICK_ASAN is defined in a build with AddressSanitizer (gcc names it one way, clang another).
#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_ASAN 1
#endif
#endif

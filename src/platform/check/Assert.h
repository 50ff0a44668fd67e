// UD_ASSERT(condition, what): a check of the code's own invariants (never of
// input: bad input gets an error line). Active in the debug tree and in the
// sanitizer trees, which build with UD_CHECKS (and _GLIBCXX_ASSERTIONS, so
// the standard library checks its indices there too); compiled out of the
// release build, where the condition is not evaluated.
//
// A failed check writes what failed and where to stderr and aborts, so a
// test or a sanitizer run stops at the first broken invariant with its
// stack, instead of running on into a confusing fault later.
#pragma once

#include <cstdio>
#include <cstdlib>

#if !defined(NDEBUG) || defined(UD_CHECKS)
#define UD_CHECKS_ON 1
#else
#define UD_CHECKS_ON 0
#endif

namespace ud {

[[noreturn]] inline void assertFailed(const char* condition, const char* what, const char* file,
                                      int line) noexcept {
  std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", file, line, what, condition);
  std::fflush(stderr);
  std::abort();
}

// Whether UD_ASSERT is active in this build.
inline constexpr bool kChecksOn = UD_CHECKS_ON;

}  // namespace ud

#if UD_CHECKS_ON
#define UD_ASSERT(condition, what) \
  ((condition) ? static_cast<void>(0) : ::ud::assertFailed(#condition, what, __FILE__, __LINE__))
#else
// Not evaluated, but still compiled, so a check cannot rot in the release build.
#define UD_ASSERT(condition, what) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif

// What the stress suites share: one search's outcome as a value (tests/support), so that tables
// can state the expected match, no match or error in one line, and the size of the large cases.
#pragma once

#include "SearchOutcome.h"

namespace tvf_stress {

// One search's outcome, the same type the other suites and the oracle use.
using tvf_test::Outcome;
using tvf_test::Run;
using tvf_test::Search;

// The sanitizer build runs the large cases on a smaller subject: the shapes stay the same,
// only the time under instrumentation shrinks.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

}  // namespace tvf_stress

// Differential testing of TRegex against PCRE2: a generator of patterns and subjects over the
// syntax both engines read alike, PCRE2 run under the options that mirror TRegex's modifiers,
// and a comparison that describes the first disagreement.
//
// Usable from GoogleTest and from a libFuzzer target alike: a case is generated from a seed
// or from the fuzzer's bytes, and everything is a plain function without global state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SearchOutcome.h"

namespace tvf_oracle {

using namespace tregex;

// The choices of the generator: a seeded pseudo-random stream, or the bytes of a fuzzer input
// (read in order; once they run out every choice is 0, the smallest).
class ByteSource {
 public:
  explicit ByteSource(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  ByteSource(const uint8_t* data, std::size_t size) : data_(data), size_(size), fromBytes_(true) {}
  // A number in 0 .. n - 1 (0 when n is 0).
  uint32_t Below(uint32_t n);
  // True with about `percent` in a hundred.
  bool Chance(uint32_t percent) { return Below(100) < percent; }

 private:
  uint64_t state_ = 0;
  const uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t used_ = 0;
  bool fromBytes_ = false;
};

// One generated case: the pattern in TRegex's syntax and the same pattern in PCRE2's, the
// modifiers of the TRegex object (a modifier word, default r s g), a subject and the 1-based
// offsets to search from.
struct Case {
  std::string pattern;
  std::string pcrePattern;
  uint32_t modifiers = 0;
  std::string subject;
  std::vector<int32_t> offsets;
  // The pattern repeats a group that can match empty text (more than once, as in "(a?b?)*"
  // or "(x|){2}"): the one construct where the two engines' ways may part (below).
  bool repeatsEmptyableGroup = false;
};

Case GenerateCase(ByteSource& source);

using tvf_test::Outcome;

// PCRE2 with the options that mirror `modifiers`, trying each start position from `offset`
// on with an anchored match. kError carries PCRE2's (negative) error code.
Outcome RunPcre2(const std::string& pcrePattern, uint32_t modifiers, const std::string& subject,
                 int32_t offset);

// What a comparison of one case found.
struct Verdict {
  enum Kind {
    kAgree,     // every offset gave the same answer
    kRefused,   // TRegex refused the pattern (compile error): nothing to compare
    kExcluded,  // a disagreement of a known class (below); `detail` describes it
    kDiffer,    // a disagreement; `detail` describes it
  } kind = kAgree;
  std::string detail;
};

// Known classes of disagreement, reported as kExcluded:
//  - TRegex ends with 1017 or 1016, or PCRE2 with one of its own limits: a pattern that
//    backtracks exponentially even on a short subject reaches one engine's bound first.
//  - Both find the same whole match, but groups differ, in a pattern that repeats a group
//    that can match empty text. TRegex ends a loop at an optional pass that consumed
//    nothing and keeps that pass's captures; PCRE2 compiles a counted repeat into copies of
//    the group and treats an empty copy its own way (it may drop its captures, or go on to
//    the next copy, whose captures can differ).
// The search runs on `executor` (the planner's choice by default).
Verdict CompareWithPcre2(const Case& c, bool searchShortcuts,
                         TExecutorChoice executor = TExecutorChoice::kPlanned);

// The case in a form that reproduces it by hand: both patterns, modifiers and subject escaped.
std::string DescribeCase(const Case& c);

}  // namespace tvf_oracle

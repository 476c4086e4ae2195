// What the stress suites share: one search's outcome as a value, so that tables can state
// the expected match, no match or error in one line.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "Regex.h"

namespace tvf_stress {

struct Outcome {
  enum Kind { kMatch, kNoMatch, kError } kind = kNoMatch;
  int32_t position = -1;  // group 0, 1-based
  int32_t length = -1;
  int32_t code = 0;     // for kError
  std::string message;  // for kError

  static Outcome Match(int32_t p, int32_t l) { return {kMatch, p, l, 0, {}}; }
  static Outcome NoMatch() { return {}; }
  static Outcome Error(int32_t c) { return {kError, -1, -1, c, {}}; }

  bool operator==(const Outcome& o) const {
    return kind == o.kind && position == o.position && length == o.length && code == o.code;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  switch (o.kind) {
    case Outcome::kMatch:
      return os << "match at " << o.position << " length " << o.length;
    case Outcome::kNoMatch:
      return os << "no match";
    case Outcome::kError:
      return os << "error " << o.code << " \"" << o.message << "\"";
  }
  return os;
}

// ExecPos(offset) on an object already set up, caught into an Outcome.
inline Outcome Run(TRegex& re, int32_t offset = 1) {
  try {
    if (!re.ExecPos(offset)) return Outcome::NoMatch();
    return Outcome::Match(re.MatchPosition(0), re.MatchLength(0));
  } catch (const ERegex& e) {
    Outcome o = Outcome::Error(e.code);
    o.message = e.what();
    return o;
  }
}

inline Outcome Search(const std::string& pattern, const std::string& subject, int32_t offset = 1) {
  TRegex re;
  re.SetExpression(pattern);
  re.SetInputString(subject);
  return Run(re, offset);
}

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

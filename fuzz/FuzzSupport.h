// Helpers shared by the libFuzzer targets: how the first input bytes select settings, and
// the one way a target reports a fault (a trap, which libFuzzer records with its input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "Regex.h"
#include "RegexTestAccess.h"

namespace tvf_fuzz {

using tregex::TRegex;

// Prints the finding and traps. The engine's own errors are answers, never faults, so a
// target calls this only for a broken invariant.
[[noreturn]] inline void Fault(const char* what, const std::string& detail = std::string()) {
  std::fprintf(stderr, "FUZZ FAULT: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::fflush(stderr);
  __builtin_trap();
}

// The six modifier bits of one input byte, so that the fuzzer reaches every combination, the
// defaults (r, s, g) switched off included; the two bits above them are ignored.
inline void ApplyModifierByte(TRegex& re, uint8_t bits) { re.SetModifiers(bits); }

// Offsets worth reaching: small ones, the places around the end of the subject, and the
// extremes of a 32-bit integer. `length` is the subject's length up to its first NUL.
inline int32_t OffsetFromByte(uint8_t b, int32_t length) {
  switch (b) {
    // clang-format off
    case 255: return std::numeric_limits<int32_t>::max();
    case 254: return std::numeric_limits<int32_t>::min();
    case 253: return -1;
    case 252: return 0;
    case 251: return length + 2;
    case 250: return length + 1;
    case 249: return length;
    default: return b % 64 + 1;
      // clang-format on
  }
}

// Codes a search may legitimately end with, given the pattern compiled or not and the offset.
inline bool IsPatternCode(int32_t code) {
  switch (code) {
    // clang-format off
    case 102: case 103: case 104: case 106: case 107: case 108: case 109: case 110: case 111:
    case 112: case 113: case 114: case 115: case 116: case 119: case 122: case 124: case 125:
    case 127:
      // clang-format on
      return true;
    default:
      return false;
  }
}

// The bound errors and the loop-depth limit end a search on purpose; they are answers.
inline bool IsBoundCode(int32_t code) { return code == 1014 || code == 1016 || code == 1017; }

// Checks what every ERegex must carry: a compile error's message ends in " (pos N)" with N
// its patternPosition, inside the compiled part of the pattern; other errors carry 0.
inline void CheckErrorShape(const ERegex& e, std::size_t patternLength) {
  const std::string message = e.what();
  if (e.code < 1000) {
    const std::string suffix = " (pos " + std::to_string(e.patternPosition) + ")";
    if (message.size() < suffix.size() ||
        message.compare(message.size() - suffix.size(), suffix.size(), suffix) != 0)
      Fault("compile error without its position suffix", message);
    if (e.patternPosition < 0 || static_cast<std::size_t>(e.patternPosition) > patternLength)
      Fault("error position outside the pattern", message);
  } else if (e.patternPosition != 0) {
    Fault("search error with a pattern position", message);
  }
}

// The pattern or subject as the engine sees it: up to the first NUL.
inline std::size_t LengthToNul(const std::string& s) {
  const std::size_t n = s.find('\0');
  return n == std::string::npos ? s.size() : n;
}

}  // namespace tvf_fuzz

// Literals as the prefilters take them, the hit they report, and the case companion as a table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Common.h"

namespace tregex {

// One literal of a set, as an alternative of the pattern spells it.
struct TLiteral {
  std::string text;
  // Under (?i): each character c of `text` matches c or its case companion, exactly as the
  // matcher compares a case-insensitive literal node.
  bool caseInsensitive = false;
};

// Where a literal was found. Leftmost-first, as an alternation of the literals matches: the
// first position at which any literal occurs, and at that position the literal that comes
// first in the list (not the longest).
//
// Every scan's Find(from, end) looks at the bytes of [from, end) only, never one past `end`
// (which need not be readable), and takes from <= end. A NUL is a byte like any other.
struct TLiteralHit {
  const char* at = nullptr;  // the literal's first character; nullptr when none was found
  int32_t index = -1;        // its place in the list given
  int32_t length = 0;        // its length (0 for an empty literal)
};

// The case companion of every byte. The caller's function is called only here, 256 times,
// so that a scan looks companions up in a table.
class TCaseCompanion {
 public:
  explicit TCaseCompanion(TCaseInverter inverter = SwapCaseAnsi, const void* context = nullptr);
  uint8_t operator()(uint8_t c) const { return other[c]; }

 private:
  uint8_t other[256];
};

}  // namespace tregex

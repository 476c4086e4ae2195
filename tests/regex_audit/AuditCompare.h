// What both audit differentials do with one case: the engine's answer and the reference
// matcher's on the same object, each written out the same way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "ReferenceMatcher.h"

namespace tvf_audit {

using namespace tregex;

inline std::string Describe(bool matched, const int32_t* pos, const int32_t* len) {
  if (!matched) return "no match";
  std::string s = "match";
  for (int i = 0; i < kGroupSlots; ++i) {
    if (pos[i] < 0) continue;
    s += " " + std::to_string(i) + ":" + std::to_string(pos[i]) + "+" + std::to_string(len[i]);
  }
  return s;
}

inline std::string Escaped(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    }
  }
  return out;
}

// Searches `re` (compiled, its subject set) from `offset` and asks the reference the same:
// false where either cannot answer (the engine meeting a bound with 1016 or 1017, the
// reference spending its budget), so there is nothing to compare.
inline bool EngineAndReference(ProgramView& re, const std::string& subject, int32_t offset,
                               std::string& engine, std::string& reference) {
  try {
    const bool matched = re.ExecPos(offset);
    int32_t pos[kGroupSlots], len[kGroupSlots];
    for (int i = 0; i < kGroupSlots; ++i) {
      pos[i] = re.MatchPosition(i);
      len[i] = re.MatchLength(i);
    }
    engine = Describe(matched, pos, len);
  } catch (const ERegex& e) {
    if (e.code == 1016 || e.code == 1017) return false;
    engine = "error " + std::to_string(e.code);
  }
  try {
    ReferenceMatcher ref(re, 200000);
    const auto r = ref.Search(subject, offset);
    reference = Describe(r.matched, r.position, r.length);
  } catch (const BudgetSpent&) {
    return false;
  } catch (const ReferenceError& e) {
    reference = "error " + std::to_string(e.code);
  }
  return true;
}

}  // namespace tvf_audit

// Shared helpers of the compiler tests: a TRegex that shows its compiler state, and hex.
#pragma once

#include <cstdio>
#include <string>

#include "Regex.h"
#include "RegexTestAccess.h"
#include "program/ByteFormat.h"

namespace tregex {

// Reads the inner state the tests check; changes nothing in behaviour.
class InspectRegex : public TRegex {
 public:
  uint8_t* Program() { return TRegexTestAccess::ProgramBytes(*this); }
  int32_t Size() const { return ProgramSize(); }
  bool ExpressionCompiled() const { return TRegexTestAccess::ExpressionCompiled(*this); }
  bool PairOn() const { return TRegexTestAccess::PairedSeparatorOn(*this); }
  char PairHead() const { return TRegexTestAccess::PairedSeparatorHead(*this); }
  char PairTail() const { return TRegexTestAccess::PairedSeparatorTail(*this); }
  const char* InputBuffer() const { return TRegexTestAccess::InputBuffer(*this); }
  const char* ExpressionBuffer() const { return TRegexTestAccess::ExpressionBuffer(*this); }
};

// Applies modifier letters ("i", "-g", "x") the way the tools do.
inline void ApplyMods(TRegex& re, const std::string& mods) {
  uint32_t bits = re.Modifiers();
  TRegex::ParseModifierLetters(mods.data(), mods.size(), bits);
  re.SetModifiers(bits);
}

inline std::string Hex(const uint8_t* p, int32_t n) {
  std::string s;
  char b[4];
  for (int32_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", p[i]);
    s += b;
  }
  return s;
}

// Compiles `pattern` under `mods` and gives the program bytes in hex.
inline std::string CompiledHex(const std::string& pattern, const std::string& mods = "") {
  TRegex re;
  ApplyMods(re, mods);
  re.SetExpression(pattern);
  re.Compile();
  return Hex(TRegexTestAccess::ProgramBytes(re), re.ProgramSize());
}

}  // namespace tregex

// The literals of a set as the scans verify them: each character with the one other byte it
// may match, and the rule that the first empty literal ends the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "prefilter/Literals.h"

namespace tregex {

class TLiteralList {
 public:
  TLiteralList(const std::vector<TLiteral>& literals, const TCaseCompanion& companion);

  // The literals that can ever be reported: an empty literal occurs everywhere, so no literal
  // after the first empty one can come first at any position.
  int32_t Count() const { return static_cast<int32_t>(texts.size()); }
  // The index of the first empty literal, or -1.
  int32_t EmptyIndex() const { return emptyIndex; }
  const std::string& Text(int32_t i) const { return texts[static_cast<std::size_t>(i)]; }
  // Byte j of literal i may also be Other(i)[j]; equal to Text(i)[j] where it may not.
  const std::string& Other(int32_t i) const { return others[static_cast<std::size_t>(i)]; }
  int32_t Length(int32_t i) const { return static_cast<int32_t>(Text(i).size()); }
  // The shortest length among the non-empty literals before EmptyIndex (0 when there are none).
  int32_t MinLength() const { return minLength; }

  // Whether literal i occurs at `at`, inside [at, end).
  bool At(int32_t i, const char* at, const char* end) const {
    const std::string& t = Text(i);
    if (static_cast<std::size_t>(end - at) < t.size()) return false;
    if (!folded[static_cast<std::size_t>(i)]) return std::memcmp(at, t.data(), t.size()) == 0;
    const std::string& o = Other(i);
    for (std::size_t j = 0; j < t.size(); ++j) {
      if (at[j] != t[j] && at[j] != o[j]) return false;
    }
    return true;
  }

  // The hit when there is an empty literal: a match at `from` itself, by the first literal
  // that occurs there (the empty one, if no literal before it does).
  TLiteralHit HitWithEmpty(const char* from, const char* end) const;

 private:
  std::vector<std::string> texts;
  std::vector<std::string> others;
  std::vector<bool> folded;  // some character of the literal has a companion that differs
  int32_t emptyIndex = -1;
  int32_t minLength = 0;
};

}  // namespace tregex

// The literals of a set as the scans verify them: each character with the one other byte it
// may match, and the rule that the first empty literal ends the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "prefilter/Literals.h"

namespace tregex {

// The texts lie back to back in one block, and their other forms in a second one only where
// some literal is case-insensitive: a pasted list of a hundred thousand words costs about its
// own size, not a string object per word.
class TLiteralList {
 public:
  // An empty list, to be filled with Append and Close.
  explicit TLiteralList(const TCaseCompanion& companion) : companion(companion) {}
  TLiteralList(const std::vector<TLiteral>& literals, const TCaseCompanion& companion);

  // Building: the characters of the next literal, piece by piece, then Close, which says
  // whether each character also matches its case companion.
  void Append(const char* text, std::size_t n) { chars.append(text, n); }
  void Close(bool caseInsensitive);
  // Gives back what the building reserved beyond what the list holds.
  void Shrink();

  // The literals that can ever be reported: an empty literal occurs everywhere, so no literal
  // after the first empty one can come first at any position.
  int32_t Count() const { return emptyIndex >= 0 ? emptyIndex : Closed(); }
  // Every literal closed, those after the first empty one too.
  int32_t Closed() const { return static_cast<int32_t>(begin.size()) - 1; }
  // The index of the first empty literal, or -1.
  int32_t EmptyIndex() const { return emptyIndex; }
  std::string_view Text(int32_t i) const {
    const auto k = static_cast<std::size_t>(i);
    return std::string_view(chars.data() + begin[k], begin[k + 1] - begin[k]);
  }
  // Byte j of literal i may also be Other(i)[j]; equal to Text(i)[j] where it may not.
  std::string_view Other(int32_t i) const {
    if (!hasOthers) return Text(i);
    const auto k = static_cast<std::size_t>(i);
    return std::string_view(others.data() + begin[k], begin[k + 1] - begin[k]);
  }
  bool CaseInsensitive(int32_t i) const { return caseless[static_cast<std::size_t>(i)]; }
  int32_t Length(int32_t i) const {
    const auto k = static_cast<std::size_t>(i);
    return static_cast<int32_t>(begin[k + 1] - begin[k]);
  }
  // The shortest length among the non-empty literals before EmptyIndex (0 when there are none).
  int32_t MinLength() const { return minLength; }
  const TCaseCompanion& Companion() const { return companion; }

  // Whether literal i occurs at `at`, inside [at, end).
  bool At(int32_t i, const char* at, const char* end) const {
    const std::string_view t = Text(i);
    if (static_cast<std::size_t>(end - at) < t.size()) return false;
    if (!folded[static_cast<std::size_t>(i)]) return std::memcmp(at, t.data(), t.size()) == 0;
    const std::string_view o = Other(i);
    for (std::size_t j = 0; j < t.size(); ++j) {
      if (at[j] != t[j] && at[j] != o[j]) return false;
    }
    return true;
  }

  // The hit when there is an empty literal: a match at `from` itself, by the first literal
  // that occurs there (the empty one, if no literal before it does).
  TLiteralHit HitWithEmpty(const char* from, const char* end) const;

  std::size_t MemoryBytes() const {
    return chars.capacity() + others.capacity() + begin.capacity() * sizeof(uint32_t) +
           (folded.capacity() + caseless.capacity()) / 8;
  }

 private:
  TCaseCompanion companion;
  std::string chars;
  std::string others;  // made when a case-insensitive literal first needs it
  bool hasOthers = false;
  std::vector<uint32_t> begin{0};  // literal i is chars[begin[i], begin[i + 1])
  std::vector<bool> folded;        // some character of the literal has a companion that differs
  std::vector<bool> caseless;      // the literal was given case-insensitive
  int32_t emptyIndex = -1;
  int32_t minLength = 0;
};

}  // namespace tregex

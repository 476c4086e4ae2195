// The texts of the answered-by chains, made once for every chain, at compile time.
#include "meta/AnsweredBy.h"

namespace tregex {
namespace {

constexpr int32_t kChains = kEngineCount * kEngineCount * kEngineCount;
// The longest engine name.
constexpr int32_t LongestName() {
  int32_t longest = 0;
  for (const char* name : kEngineNames) {
    int32_t length = 0;
    while (name[length]) ++length;
    if (length > longest) longest = length;
  }
  return longest;
}

// Three names of the longest length at most, two ">" and the terminator.
constexpr int32_t kTextBytes = 3 * LongestName() + 2 + 1;

struct TChainTexts {
  char of[kChains][kTextBytes] = {};
};

constexpr int32_t Append(char* text, int32_t at, const char* name) {
  for (const char* c = name; *c; ++c) text[at++] = *c;
  return at;
}

// Every chain's names joined by ">", the first engine the highest digit; "none" for the empty
// chain.
constexpr TChainTexts MakeChainTexts() {
  TChainTexts texts;
  for (int32_t code = 0; code < kChains; ++code) {
    char* text = texts.of[code];
    int32_t at = 0;
    for (int32_t scale = kEngineCount * kEngineCount; scale >= 1; scale /= kEngineCount) {
      const int32_t engine = code / scale % kEngineCount;
      if (engine == 0) continue;
      if (at > 0) text[at++] = '>';
      at = Append(text, at, kEngineNames[engine]);
    }
    if (at == 0) Append(text, 0, kEngineNames[0]);
  }
  return texts;
}

constexpr TChainTexts kChainTexts = MakeChainTexts();

}  // namespace

const char* TAnsweredBy::Text() const { return kChainTexts.of[code_]; }

}  // namespace tregex

// The interface every executor of a compiled program shares: one search over a range of starts.
//
// Internal to the engine: the plug-in and other callers see only Regex.h. Every executor gives
// the backtracker's answers (leftmost-first, the order of tries fixed by the program), so the
// planner may pick any of them, or hand a search that one gave up on to another.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Regex.h"

namespace tregex {

// Group slots of one match: 0 is the whole match, 1..kMaxGroups the groups; nullptr where a
// group did not take part. kGroupSlots == kMaxGroups + 1 == 15.
struct TGroupSlots {
  const char* begin[kGroupSlots];
  const char* end[kGroupSlots];
};

// Every slot none, as every search begins. A find-all clears the slots once per match, and
// compilers clear a block of this size with "rep stos", whose start-up costs several times the
// stores themselves; the value is kept opaque so that the stores below are not turned back
// into one. A null pointer is all zero bits on every target the engine is built for.
inline void ClearSlots(TGroupSlots& slots) {
#if defined(__SSE2__) && defined(__GNUC__)
  constexpr std::size_t kBytes = sizeof(TGroupSlots);
  static_assert(kBytes >= 16, "the last store may overlap the one before, never the block");
  __m128i zero = _mm_setzero_si128();
  __asm__("" : "+x"(zero));
  char* bytes = reinterpret_cast<char*>(&slots);
  for (std::size_t at = 0; at + 16 <= kBytes; at += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + at), zero);
  if (kBytes % 16 != 0) _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + kBytes - 16), zero);
#else
  slots = TGroupSlots{};
#endif
}

// One search as an executor sees it.
struct TSearchRange {
  const char* subjectStart;  // the whole subject: "^", "\b" and (?m) anchors look before `from`
  const char* subjectEnd;    // at the subject's terminator (the byte there is code 0)
  const char* from;          // the first start position to try
  const char* lastStart;     // the last start position to try (subjectEnd: every start)
};

enum class TExecResult : uint8_t { kMatch, kNoMatch, kGaveUp };

class TExecutor {
 public:
  virtual ~TExecutor() = default;
  virtual const char* Name() const = 0;  // "backtrack", "pikevm", "nfa-backtrack", "dfa", ...
  // Leftmost-first: the first start s in [from, lastStart] at which the program matches, and at
  // s the match that the backtracker's order of tries finds first (alternatives in order, greedy
  // longest first, lazy shortest first). Fills every slot on kMatch. kGaveUp: a work bound was
  // met; *resumeAt is the first start not decided yet (no start before it matches), so that
  // another executor can carry the same search on from there with the same answer.
  virtual TExecResult Search(const TSearchRange& range, TGroupSlots& slots,
                             const char** resumeAt) = 0;
};

}  // namespace tregex

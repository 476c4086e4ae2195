// What every executor of a compiled program shares: one search over a range of starts, its
// group slots; and the vocabulary of the searches: the engines that answer them, with their
// names, and the strategies a search may begin on.
//
// Internal to the engine: the plug-in and other callers see only Regex.h. Every executor gives
// the backtracker's answers (leftmost-first, the order of tries fixed by the program), so the
// searcher may pick any of them, or hand a search that one gave up on to another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Common.h"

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
  // Where the caller knows the leftmost-first match of the range to end (the lazy DFA found
  // its bounds), or nullptr: an executor may cut every way there, since none that goes on
  // consuming leads to the answer. The assertions still read the whole subject. The linear
  // executors take it, so that the groups of one match cost its length, not the rest of the
  // subject; the others may pass it by.
  const char* lastEnd = nullptr;
};

enum class TExecResult : uint8_t { kMatch, kNoMatch, kGaveUp };

// What answers a search, or a part of one: the executors, and the strategies that answer
// without one. Each has one name, in one table (EngineName), which is what LastExecutor says.
enum class TEngine : uint8_t {
  kNone,             // "none": nothing ran
  kLiteral,          // "literal": the program is one literal, found by its scan
  kLiterals,         // "literals": an alternation of literals, answered by the literal-set scan
  kInner,            // "inner": a literal inside the program drives the search
  kDfa,              // "dfa": the lazy DFA, with the groups from an exact executor on one start
  kBacktrack,        // "backtrack": the backtracker over the program bytes
  kPikeVM,           // "pikevm": the Pike VM over the NFA
  kNfaBacktrack,     // "nfa-backtrack": the bounded backtracker over the NFA
  kAnchored,         // "anchored": a program that can match only at the subject's start
  kReverseAnchored,  // "reverse-anchored": one whose matches all end at the subject's end,
                     // found by the reversed DFA from there
  kDotStar,          // "dot-star": one led by ".*" under (?s), whose match begins at the
                     // search's first start and whose rest is looked for from the end back
  kReverseInner,     // "reverse-inner": a literal inside the program that may also stand inside
                     // the part before it, found by its scan, that part run backwards from it
  kReverseSuffix,    // "reverse-suffix": the same with the literal at the program's end
};
constexpr int32_t kEngineCount = 13;
inline constexpr const char* kEngineNames[kEngineCount] = {
    "none",      "literal",       "literals",       "inner",    "dfa",
    "backtrack", "pikevm",        "nfa-backtrack",  "anchored", "reverse-anchored",
    "dot-star",  "reverse-inner", "reverse-suffix",
};
inline const char* EngineName(TEngine engine) { return kEngineNames[static_cast<int32_t>(engine)]; }
// The engine of that name; false for a name no engine has.
bool EngineNamed(const std::string& name, TEngine& engine);

// The ways a search can run, in the order the searcher tries them. A plan allows some, each with
// its reason; a search begins on the first allowed one that can take it (a test's forced
// executor, a shortcut switched off, a bound too small, or an automaton refused or given up on
// rule some out), and the backtracker, always allowed, takes what none of the others can. Each
// hands the search on where it gives up part-way (meta/Searcher.h). The planner allows them
// (PlanStrategy); DescribePlan names them.
enum class TStrategy : uint8_t {
  kLiteral,        // the program is one literal: its scan is the whole search
  kLiterals,       // an alternation of literals: the literal-set scan answers alone
  kAnchoredStart,  // a match can begin only at the subject's start: one attempt there, and a
                   // search from a later offset ends at once
  kAnchoredEnd,    // every match ends at the subject's end: the reversed DFA run from there
                   // finds the leftmost start, the text read only as far back as a match goes
  kDotStar,        // ".*" under (?s) leads every way: a match, if any, begins at the first
                   // start, and the backtracker backs off from the subject's end to find the rest
  kInner,          // a literal inside the program, found by its scan, then the part before it
                   // run backwards to the match's start and the lazy DFA forwards from there
  kReverseInner,   // the same where the literal may also stand inside the part before it: the
                   // starts before the leftmost that can read up to an occurrence are passed
                   // over, and the DFA decides those that might hold a later one
  kDfa,            // the lazy DFA for the match's bounds, then the groups on that one start
  kLinear,         // a linear executor over the NFA from the first start
  kBacktrack,      // the backtracker, handing over to a linear executor at its bounds
};
constexpr int32_t kStrategyCount = 10;
inline constexpr const char* kStrategyNames[kStrategyCount] = {
    "literal", "literals",      "anchored", "reverse-anchored", "dot-star",
    "inner",   "reverse-inner", "dfa",      "linear",           "backtrack",
};
inline const char* StrategyName(TStrategy strategy) {
  return kStrategyNames[static_cast<int32_t>(strategy)];
}

class TExecutor {
 public:
  virtual ~TExecutor() = default;
  virtual TEngine Engine() const = 0;
  const char* Name() const { return EngineName(Engine()); }
  // Leftmost-first: the first start s in [from, lastStart] at which the program matches, and at
  // s the match that the backtracker's order of tries finds first (alternatives in order, greedy
  // longest first, lazy shortest first). Fills every slot on kMatch. kGaveUp: a work bound was
  // met; *resumeAt is the first start not decided yet (no start before it matches), so that
  // another executor can carry the same search on from there with the same answer.
  virtual TExecResult Search(const TSearchRange& range, TGroupSlots& slots,
                             const char** resumeAt) = 0;
};

}  // namespace tregex

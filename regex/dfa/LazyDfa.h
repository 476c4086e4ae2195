// TLazyDfa: a deterministic automaton made from a TNfa while it searches, one state at a time,
// that finds where the Pike VM's match ends (forward) and where it begins (reverse), never its
// groups.
//
// Forward, a state is the list of the NFA states alive at a position, in the order the Pike VM
// keeps its ways, plus whether new starts are still added: a transition follows each state of
// the list in that order (the closure the Pike VM takes, with its rule that a state reached
// twice counts once), steps the byte states that take the byte, and stops at the first match
// state, which cuts every way of lower priority, later starts included. The state reached is
// thus the Pike VM's list of ways without their slots, and a match ends where the Pike VM's
// last recorded match ends.
//
// The assertions read the character before the position and the one at it. The one before is
// part of the state (its context: whether it is a word character, a line separator, the pair's
// head, or whether there is none); the one at the position is the byte the transition is made
// on, so the closure of a position is taken only when its byte is known, and a match is seen
// one byte late: the state a transition leads to says whether a match ended just before it.
// At the subject's end a transition on the end itself (a column of its own) takes the last
// closure.
//
// Reverse, the automaton runs from a match's end towards the subject's start over the NFA with
// its edges turned round, as a set of states (order plays no part): a state holds the NFA
// states from which the match's end is reachable, and the start state among them marks a
// position where a match of that end begins. The leftmost such position at or after the
// search's first start is the Pike VM's match start: no earlier start matches at all. The
// context there is the character at the position, and the transition's byte the one before
// it, with a column of its own for the subject's start.
//
// The line rules are the matcher's (CR LF one separator and never a boundary between its two
// characters, a lone CR or LF a separator, "." outside single-line mode refusing the head of a
// complete pair). Where the paired separator makes one of them look two characters ahead of or
// behind the position, the automaton is refused: a paired separator whose head is not a line
// separator (the end of a line, or "." before a complete pair) or whose tail is not one (the
// start of a line after a pair). The defaults (CR LF both separators) are accepted.
//
// Bytes are grouped into classes that no byte state, assertion or context tells apart, so a
// row has one entry per class. Each direction keeps its states in a TDfaCache of `cacheBytes`;
// a search that makes its cache thrash gives up (kGaveUp) with the first start it did not
// decide, for the Pike VM to take on. Searches allocate nothing once the cache has grown.
// One search at a time: the caches and the scratch space are the automaton's own, as a
// TRegex's program is its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Executor.h"
#include "dfa/DfaCache.h"
#include "nfa/Nfa.h"
#include "prefilter/ByteScan.h"

namespace tregex {

class TLazyDfa {
 public:
  // Each direction's cache: 2 MiB, so both together stay small inside a 32-bit process; one
  // that thrashes grows to at most kDefaultCacheCap (16 MiB), which a 32-bit process can
  // still spare, before the search weighs handing over.
  static constexpr std::size_t kDefaultCacheBytes = std::size_t(2) << 20;
  static constexpr std::size_t kDefaultCacheCap = std::size_t(16) << 20;
  // A larger budget is taken as this one: rows are known by 32-bit byte offsets, and a state's
  // number has 24 bits of its meta entry.
  static constexpr std::size_t kMostCacheBytes = std::size_t(256) << 20;

  // The automaton of `nfa` (which must outlive it), or nullptr with `reason`: "the paired
  // separator's head is not a line separator" or "the paired separator's tail is not a line
  // separator" (the rules above that would need two characters of look-ahead or look-behind).
  // Each cache starts at `cacheBytes` and may grow to `cacheCap` (none beyond the start when
  // 0).
  static std::unique_ptr<TLazyDfa> Build(const TNfa& nfa, std::string& reason,
                                         std::size_t cacheBytes = kDefaultCacheBytes,
                                         std::size_t cacheCap = 0);

  // The searches below take a range as TExecutor::Search does: starts from `from` to
  // `lastStart`, the whole subject for the assertions. On kGaveUp, *resumeAt (when given) is
  // the first start not decided: no start before it matches.

  // Whether a match begins at a start of the range; stops at the first match it sees.
  TExecResult Exists(const TSearchRange& range, const char** resumeAt);
  // Where the leftmost-first match ends.
  TExecResult FindEnd(const TSearchRange& range, const char** matchEnd, const char** resumeAt);
  // Where the leftmost-first match begins and ends: FindEnd, then the reverse run.
  TExecResult FindBounds(const TSearchRange& range, const char** matchBegin, const char** matchEnd,
                         const char** resumeAt);
  // The match that begins at `range.from` (range.lastStart is not read): where it ends.
  TExecResult FindAnchoredEnd(const TSearchRange& range, const char** matchEnd);

  // The leftmost start in [range.from, matchEnd] of a match that ends at matchEnd, whatever
  // way it takes (range.lastStart is not read): kNoMatch where no start has one. The bytes
  // before range.from are read only by the assertions there.
  TExecResult FindStartBefore(const TSearchRange& range, const char* matchEnd,
                              const char** matchBegin);
  // The leftmost start in [range.from, at] from which the automaton can read the text up to
  // `at` in some state, whether or not a match ends there (the start of a match of a prefix, or
  // of one that goes on past `at`); `at` itself at the least.
  TExecResult FindPrefixStartBefore(const TSearchRange& range, const char* at, const char** begin);
  // The bytes the last forward run (any of the first four calls) read from its first start, and
  // the last reverse run from where it began.
  int64_t LastScanned() const { return lastScanned_; }
  int64_t LastReverseScanned() const { return lastReverseScanned_; }

  // The work a search may spend on making transitions (the units of TDfaCache::AddWork, 2 to
  // 4 ns each where measured), taken from `*workLeft` by every run until the next
  // BeginSearch, which the caller may share with its other engines; none is counted against
  // reading what the cache holds. A run that would spend more than is left gives up (kGaveUp,
  // with the first start not decided as ever) with OverBudget set, and the cache stays as it
  // was. No bound until the first BeginSearch, nor with nullptr.
  void BeginSearch(int64_t* workLeft) {
    workLeft_ = workLeft;
    overBudget_ = false;
  }
  bool OverBudget() const { return overBudget_; }

  // The byte classes: their number, and the class of a byte (0-based).
  int32_t ClassCount() const { return classCount_; }
  int32_t ClassOf(uint8_t c) const { return column_[c] - 1; }

  struct TStats {
    int64_t forwardStates, reverseStates;  // states made, over the automaton's life
    int64_t forwardClears, reverseClears;
    int64_t gaveUp;                          // searches that gave up
    std::size_t forwardBytes, reverseBytes;  // what each cache's states take now
    int64_t forwardGrows, reverseGrows;      // the budget doubled
    int64_t work;                            // the transitions' work, both ways (TDfaCache)
  };
  TStats Stats() const;
  // The caches and the scratch space of the transitions.
  std::size_t MemoryBytes() const;

 private:
  TLazyDfa(const TNfa& nfa, std::size_t cacheBytes, std::size_t cacheCap);
  void Analyse();
  void MakeClasses();
  void MakeReverseEdges();

  // *undecided: the first start not decided, also when a match was found (the reverse run
  // that follows may give up too).
  TExecResult Forward(const TSearchRange& range, bool firstOnly, const char** matchEnd,
                      const char** undecided, bool anchored = false);
  // The leftmost start in [from, matchEnd] of a match that ends at matchEnd; kNoMatch for none.
  TExecResult Reverse(const char* start, const char* end, const char* from, const char* matchEnd,
                      const char** matchBegin, bool anyState = false);

  // The forward start state for a context, made if need be; kGiveUp possibly.
  int32_t ForwardStart(uint8_t context, int64_t scanned);
  // The reverse start state (the match states) for a context, made if need be; kGiveUp
  // possibly. Kept per context as the forward ones are: a run per match would otherwise
  // hash the same kernel every time.
  int32_t ReverseStart(uint8_t context);
  // The same with every NFA state in its kernel: the run of FindPrefixStartBefore.
  int32_t PrefixStart(uint8_t context);
  // The forward state of a run anchored at its start: the NFA's start in the kernel, no
  // further starts added; kept per context, so that a run per literal costs no intern.
  int32_t AnchoredStart(uint8_t context, int64_t scanned);
  // The transitions, worked out and entered in the row: the entry (kGiveUp possibly).
  int32_t ForwardStep(int32_t row, int32_t column, int64_t scanned);
  int32_t ReverseStep(int32_t row, int32_t column, int64_t scanned);
  // The same state with no further starts added (its row possibly the dead one).
  int32_t WithoutStarts(int32_t row, int64_t scanned);
  // Enters `target` for the transition of `row` on `column`, unless the cache was cleared
  // making it; the entry.
  static int32_t Enter(TDfaCache& cache, int32_t row, int32_t column, int32_t target, bool cleared);
  void NextStamp();
  // Takes `work` from what the search may spend: true where that runs out.
  bool Spend(int64_t work) {
    if (!workLeft_) return false;
    *workLeft_ -= work;
    if (*workLeft_ >= 0) return false;
    overBudget_ = true;
    return true;
  }

  const TNfa& nfa_;
  // What the assertions need, so that classes and contexts keep only what tells states apart.
  bool wordRules_ = false;  // \b, \B
  bool lineRules_ = false;  // the multi-line anchors
  bool pairRules_ = false;  // ... with a pair of two characters in force
  bool textStart_ = false;  // \A, ^ outside multi-line mode
  bool textEnd_ = false;    // \Z, $ outside multi-line mode
  bool lineStart_ = false;  // the multi-line ^
  bool lineEnd_ = false;    // the multi-line $
  std::string refusal_;

  // Columns: 1 .. classCount_ the classes, edgeColumn_ the subject's end (forward) or start
  // (reverse). column_[c] is the column of byte c (up to 256, where every byte is a class of
  // its own); per column, a byte of it and its properties.
  uint16_t column_[256] = {};
  int32_t classCount_ = 0;
  int32_t edgeColumn_ = 0;
  std::vector<uint8_t> sample_;
  std::vector<uint8_t> properties_;
  // The context each column leaves behind, forward and reverse, and that of the subject's
  // edges (before its first character, after its last).
  std::vector<uint8_t> forwardAfter_;
  std::vector<uint8_t> reverseBefore_;
  uint8_t forwardFirst_ = 0;
  uint8_t reverseLast_ = 0;

  // The NFA's edges turned round: for each state, the states that reach it without
  // consuming (with the assertion on the way, or kNoAssertion) and the byte states that step
  // into it, as lists in one array each.
  static constexpr uint8_t kNoAssertion = 0xFF;
  std::vector<int32_t> emptyFirst_;
  std::vector<int32_t> emptyFrom_;
  std::vector<uint8_t> emptyAssertion_;
  std::vector<int32_t> byteFirst_;
  std::vector<int32_t> byteFrom_;
  std::vector<int32_t> matchStates_;  // where the reverse run begins, sorted
  std::vector<int32_t> allStates_;    // where a run for a prefix's start begins

  // The forward start's acceleration: where the NFA cannot match empty text and at most three
  // bytes begin a match, a clean state passes over the bytes that begin none with a scan.
  bool accel_ = false;
  uint8_t accelBytes_[3] = {};
  TScanPath scanPath_ = TScanPath::plain;

  TDfaCache forward_;
  TDfaCache reverse_;
  // A start state of each context, valid while the cache's generation is theirs: made once,
  // not interned again at every search.
  struct TStartRows {
    int32_t rows[16] = {};
    uint64_t generation = ~uint64_t{0};
    int32_t Get(TDfaCache& cache, uint8_t context, int32_t flags, const int32_t* kernel,
                int32_t size, int64_t scanned);
  };
  TStartRows forwardStarts_;   // the searches' forward start
  TStartRows anchoredStarts_;  // a forward run from one start
  TStartRows reverseStarts_;   // the reverse run from a match's end
  TStartRows prefixStarts_;    // the reverse run from any state
  int64_t gaveUp_ = 0;
  int64_t lastScanned_ = 0;
  int64_t* workLeft_ = nullptr;
  bool overBudget_ = false;
  int64_t lastReverseScanned_ = 0;

  // Scratch space for the transitions: visit stamps per NFA state, a stack, the kernel being
  // read (copied: making the new state may clear the pool it came from) and the one made.
  std::vector<uint32_t> seen_;
  std::vector<uint32_t> taken_;
  uint32_t stamp_ = 0;
  std::vector<int32_t> stack_;
  std::vector<int32_t> kernelIn_;
  std::vector<int32_t> kernelOut_;
};

}  // namespace tregex

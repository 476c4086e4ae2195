// TNfa: a Thompson automaton built from a compiled program, its ways ordered as the
// backtracker tries them, and the settings that matching reads besides the program.
//
// The automaton is built from the program bytes, not from the pattern text, by walking the
// program the way the matcher does with everything the matcher keeps besides the cursor and
// the group slots folded into the state: the pass count of every active complex loop (counted
// loops are thereby unrolled), and for every loop whose passes are checked for consuming
// nothing, whether the current pass has consumed anything yet. Two ways that reach the same
// state at the same position therefore have the same future, which is what lets the Pike VM
// keep only the first of them and the bounded backtracker visit each pair once.
//
// The rules carried over from the matcher:
// - a split tries `next` before `alt`: alternatives in pattern order, a greedy repeat one more
//   pass first, a lazy one the way out first;
// - a complex loop without an upper bound ends, once its minimum is made, at a pass that
//   consumed nothing; a general loop ("x*", "x+" of a complex atom) ends at any such pass; a
//   bounded complex loop makes empty passes like any other;
// - the multi-line anchors treat the paired separator as one separator and never see a line
//   boundary between its two characters; "." outside single-line mode refuses the head of a
//   complete pair; case-insensitive nodes take the character or its case companion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common.h"
#include "program/Program.h"

namespace tregex {

class TNfa {
 public:
  enum TKind : uint8_t {
    kByte,    // takes one character that is in set `alt` (and, with `arg` 1, is not the head
              // of a complete pair), then `next`; never at the subject's end
    kSplit,   // `next`, and when that way fails, `alt`
    kSave,    // slot `arg` := the position, then `next`
    kAssert,  // `next` where assertion `arg` holds at the position
    kMatch,   // the match ends here
  };
  enum TAssertion : uint8_t {
    kTextStart,        // opLineStart, "\A": the subject's first position
    kTextEnd,          // opLineEnd, "\Z": the subject's end
    kLineStartML,      // opLineStartML
    kLineEndML,        // opLineEndML
    kWordBoundary,     // opWordBoundary
    kNotWordBoundary,  // opNotWordBoundary
  };
  struct TState {
    TKind kind;
    uint8_t arg;
    int32_t next;
    int32_t alt;
  };

  // States an automaton may have: counted loops are unrolled up to it. The Pike VM keeps a
  // row of slots for each state, so this also bounds its memory.
  static constexpr int32_t kDefaultStateBudget = kNfaStateBudget;

  // The automaton of `program` (the `size` bytes of a compiled program), or nullptr with a
  // short `reason`: "back-references", "over the state budget", "complex loops nested deeper
  // than 10", "damaged program", "a loop that repeats without consuming" (a program on which
  // the matcher would only give up). Whatever the matcher would raise an error on (1000,
  // 1001, 1002, 1004, 1014, 1015) is refused, never answered.
  static std::unique_ptr<TNfa> Build(const uint8_t* program, int32_t size,
                                     const TMatchSettings& settings, std::string& reason,
                                     int32_t stateBudget = kDefaultStateBudget);

  int32_t StateCount() const { return static_cast<int32_t>(states_.size()); }
  int32_t Start() const { return 0; }
  const TState& State(int32_t id) const { return states_[static_cast<std::size_t>(id)]; }
  // Slots 2n and 2n + 1 are where group n begins and ends; 0 and 1 the whole match, which the
  // executors record themselves. Twice the highest group number plus 2.
  int32_t SlotCount() const { return slotCount_; }

  // A byte state takes the character at `at`, a position before the subject's end (the byte
  // behind it may be the terminator).
  bool Takes(const TState& s, const char* at) const {
    const auto c = static_cast<uint8_t>(*at);
    if (!sets_[static_cast<std::size_t>(s.alt)].Has(c)) return false;
    return !(s.arg && c == pairHead_ && static_cast<uint8_t>(at[1]) == pairTail_);
  }
  // The character set of a byte state holds code c (the pair's head may still be refused).
  bool TakesCode(const TState& s, uint8_t c) const {
    return s.kind == kByte && sets_[static_cast<std::size_t>(s.alt)].Has(c);
  }
  // Assertion `a` at `at`, inside [start, end]; the byte at `end` is code 0.
  bool Holds(uint8_t a, const char* at, const char* start, const char* end) const;

  // What an automaton over classes of bytes reads instead of the subject: the set of a byte
  // state, and the settings behind Holds and the pair rule of Takes.
  const TCharSet& SetOf(const TState& s) const { return sets_[static_cast<std::size_t>(s.alt)]; }
  const TCharSet& LineSeparators() const { return lineSeparators_; }
  const TCharSet& WordChars() const { return wordChars_; }  // never code 0
  uint8_t PairHead() const { return pairHead_; }
  int PairTail() const { return pairTail_; }  // 256 where no character is the tail

  // A match can begin only at a character of FirstBytes(), unless MatchesEmpty(): the start
  // state reaches the match state without consuming, on some way through the assertions.
  const bool* FirstBytes() const { return firstBytes_; }
  bool MatchesEmpty() const { return matchesEmpty_; }
  // Whether every way from state s to a match passes kTextStart, which holds at the subject's
  // first position only: a way there after a byte was taken can never match. The executors
  // drop such ways as they step, so that a search whose other ways have ended is over, not run
  // to the subject's end behind an alternative such as "...[ab]*^" that can match nowhere.
  bool DeadPastStart(int32_t s) const { return deadPastStart_[static_cast<std::size_t>(s)] != 0; }

  // One state per line: its number, kind and operands ("   3  byte [a-c] -> 4").
  std::string Dump() const;

 private:
  friend class TNfaBuilder;
  TNfa() = default;

  std::vector<TState> states_;
  std::vector<TCharSet> sets_;  // the distinct sets of the byte states
  int32_t slotCount_ = 2;
  TCharSet lineSeparators_;
  TCharSet wordChars_;
  uint8_t pairHead_ = 0;
  // The pair's tail as the matcher compares it: a tail of code 0 would be met at the
  // terminator, so it gets a value that no character equals.
  int pairTail_ = 256;
  bool firstBytes_[256] = {};
  bool matchesEmpty_ = false;
  std::vector<uint8_t> deadPastStart_;
};

}  // namespace tregex

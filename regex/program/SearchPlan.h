// The search plan: how a search of one program runs (its strategies), how the start positions
// worth an attempt are found, and the literal scans that find them. Worked out once per
// program by the planner (Planner.cpp), since a find-all searches again after every match;
// read by the searcher and the executors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Executor.h"
#include "prefilter/StartScans.h"

namespace tregex {

class TLiteralPlan;
// Deletes a literal plan where its type is complete (LiteralPlan.cpp), so that this header
// needs none of the prefilters.
struct TLiteralPlanDeleter {
  void operator()(TLiteralPlan* plan) const;
};

// The strategies a plan allows, each with why; the backtracker is always among them. Apart
// from what it allows, a plan admits every strategy whose answers are the program's (the shape
// it needs is there): a search begins only on an allowed one, a test may force any admitted one
// (RegexTestAccess.h), so that each is checked on programs the decision sends elsewhere. The DFA
// and the linear executors are admitted wherever the program has an automaton.
class TStrategies {
 public:
  TStrategies() {
    Allow(TStrategy::kBacktrack, "the backtracker takes every program");
    Admit(TStrategy::kDfa);
    Admit(TStrategy::kLinear);
  }
  void Allow(TStrategy s, const char* reason) {
    reasons_[Index(s)] = reason;
    Admit(s);
  }
  void Admit(TStrategy s) { admitted_ |= 1u << Index(s); }
  bool Allows(TStrategy s) const { return reasons_[Index(s)] != nullptr; }
  bool Admits(TStrategy s) const { return (admitted_ >> Index(s)) & 1u; }
  const char* Reason(TStrategy s) const { return reasons_[Index(s)]; }
  // The first one a search tries.
  TStrategy First() const {
    int32_t i = 0;
    while (!reasons_[i]) ++i;
    return static_cast<TStrategy>(i);
  }

 private:
  static int32_t Index(TStrategy s) { return static_cast<int32_t>(s); }
  const char* reasons_[kStrategyCount] = {};  // none: not allowed
  uint32_t admitted_ = 0;
};

struct TSearchPlan {
  // How a search runs (PlanStrategy in Planner.cpp, the one place that decides it).
  TStrategies strategies;
  // How the next start worth an attempt is found.
  enum : uint8_t {
    kStartEveryPosition,  // every position is tried
    kStartLiteral,        // leadScan: a leading case-sensitive literal of two or more characters
    kStartOneChar,        // startChars[0], with memchr
    kStartFewChars,       // one of startChars[0..2]
    kStartSet,            // a member of startTable
    kStartPairs,          // startPairs: a pair of leading characters of an alternation
    kStartOffsetLiteral,  // anchorScan at anchorOffset characters behind the start
    kStartLineStart,      // the start of a line, for a program that begins with "^" under (?m)
    kStartLeadLiterals,   // literals->FindLead: a leading (?i) literal, or the literals an
                          // alternation's alternatives begin with
  };
  uint8_t startKind = kStartEveryPosition;
  TLiteralScan leadScan;       // kStartLiteral, TStrategy::kLiteral
  TLiteralScan mustScan;       // the start analysis's mustLiteral, when there is one
  uint8_t startChars[3] = {};  // kStartOneChar, kStartFewChars: the members of the set
  int32_t startCharCount = 0;
  uint8_t startTable[256] = {};  // the first-character set, one byte per code
  // kStartPairs: a bit per pair of leading characters (first * 256 + second) that an
  // alternation whose every alternative begins with a literal of two or more characters can
  // begin with; empty for every other plan.
  std::vector<uint8_t> startPairs;
  bool startAtEnd = false;  // an attempt at the subject's end may match (code 0 in the set)
  // A leading simple repeat, or loop of one character, with no upper bound, or nullptr: an
  // attempt that failed at p rules out every start inside the run it counted from p.
  const uint8_t* leadRepeat = nullptr;
  // The pattern begins with "\b" and can begin only with word characters: a start is worth an
  // attempt only where no word character stands before it, so the rest of every run of word
  // characters is passed over instead of tried place by place.
  bool leadWordStart = false;
  // kStartOffsetLiteral: every match has this case-sensitive literal at anchorOffset characters
  // from its start, behind nodes of a fixed width; starts are found through the literal where
  // the first-character set would stop at most places. anchorCheckFirst: the start found must
  // also be in startTable.
  TLiteralScan anchorScan;
  int32_t anchorOffset = 0;
  bool anchorCheckFirst = false;
  // TStrategy::kInner: the literal nodes (offsets, in address order) that may drive the search
  // from inside the program: each cuts the top-level sequence into A, itself and B. The first
  // for which A's automaton never takes the literal's first character is found by its scan,
  // A's automaton run backwards from there, and the program's DFA forwards (InnerLiteral.h).
  std::vector<int32_t> innerLiterals;
  // kStartLineStart: besides the subject's start, a line begins only just past a line
  // separator or the paired separator's tail (where "^" then decides), so those characters,
  // up to three of them in lineEndChars (sixteen places at a time), all of them in
  // lineEndTable, are what the scan looks for. lineStartCheck: a start found must also be in
  // startTable (at the end: startAtEnd).
  uint8_t lineEndChars[3] = {};
  int32_t lineEndCharCount = 0;
  uint8_t lineEndTable[256] = {};
  bool lineStartCheck = false;
  // The literal scans (LiteralPlan.h), or none. Under TStrategy::kLiterals the program is an
  // alternation of literals that the scan answers alone, with no executor to run; otherwise
  // they find the starts of kStartLeadLiterals.
  std::unique_ptr<TLiteralPlan, TLiteralPlanDeleter> literals;
};

// kStartLeadLiterals: the first place in [scan, end) where the plan's leading case-insensitive
// literal, or one of the literals its alternatives begin with, stands; nullptr for none. Out of
// line (LiteralPlan.cpp), so that the backtracker needs none of the literal plans' scans.
const char* FindLeadLiterals(const TSearchPlan& plan, const char* scan, const char* end);

}  // namespace tregex

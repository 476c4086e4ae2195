// One search's result as a value, so that tables state the expected match, no match or error
// in one line, and two engines' answers compare with ==: what the suites, the PCRE2 oracle and
// the fuzzers share.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "Regex.h"
#include "RegexTestAccess.h"

namespace tvf_test {

using namespace tregex;

// Group 0 (the whole match) and the kMaxGroups groups a pattern may open.
constexpr int kSlots = kGroupSlots;

struct Outcome {
  enum Kind { kNoMatch, kMatch, kError } kind = kNoMatch;
  // kError: the engine's code (PCRE2's, negative, in the oracle).
  int32_t code = 0;
  // kError: the message as raised, for the reader; == does not compare it.
  std::string message;
  // kMatch: how many slots from group 0 on were recorded, and each one's 1-based position and
  // length (-1 and -1 for a group that did not take part).
  int32_t slots = 0;
  int32_t position[kSlots];
  int32_t length[kSlots];

  Outcome();
  // A match of group 0 alone, for tables that state only the whole match.
  static Outcome Match(int32_t position, int32_t length);
  static Outcome NoMatch() { return Outcome(); }
  static Outcome Error(int32_t code);

  bool operator==(const Outcome& other) const;
  bool operator!=(const Outcome& other) const { return !(*this == other); }
  // "no match", "error N", or "match 0:P+L 3:P+L ..." with the groups that took part.
  std::string Describe() const;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o);

// ExecPos(offset) on an object already set up, its first `slots` slots recorded; an ERegex
// becomes kError with its code and message.
Outcome Run(TRegex& re, int32_t offset = 1, int slots = 1);

// A new object with the defaults, searching subject from offset; group 0 recorded.
Outcome Search(const std::string& pattern, const std::string& subject, int32_t offset = 1);

// A new object with the modifier word, the search shortcuts and the executor as given, every
// slot recorded; `answeredBy`, when given, gets the executor that answered (LastExecutor).
Outcome RunTRegex(const std::string& pattern, uint32_t modifiers, const std::string& subject,
                  int32_t offset, bool searchShortcuts,
                  TExecutorChoice executor = TExecutorChoice::kPlanned,
                  std::string* answeredBy = nullptr);

// The executors a search can be run on, and the names LastExecutor gives them.
struct ExecutorCase {
  TExecutorChoice choice;
  const char* name;
};
// Whether the program of `pattern` under `modifiers` has an NFA (and so runs on the executor a
// test chooses); false for a pattern that does not compile.
bool HasNfa(const std::string& pattern, uint32_t modifiers);
constexpr ExecutorCase kForcedExecutors[] = {{TExecutorChoice::kBacktrack, "backtrack"},
                                             {TExecutorChoice::kPikeVM, "pikevm"},
                                             {TExecutorChoice::kNfaBacktrack, "nfa-backtrack"},
                                             {TExecutorChoice::kDfa, "dfa"}};

}  // namespace tvf_test

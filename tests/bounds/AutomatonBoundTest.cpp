// The automata's bound: the work the lazy DFA spends on making transitions, and the steps of
// the Pike VM, are bounded per search (about a second plus a second a megabyte by default),
// and a search that would spend more ends with 1017 as the backtracker's does, rather than run
// for minutes on an automaton of thousands of states that makes a state at nearly every byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Regex.h"
#include "RegexTestAccess.h"
#include "SearchOutcome.h"

using namespace tregex;

namespace {

// Letters a and b from a fixed generator.
std::string Letters(std::size_t n) {
  uint32_t state = 7;
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    state = state * 1103515245u + 12345u;
    s += (state >> 16) & 1 ? 'a' : 'b';
  }
  return s;
}

struct BoundRow {
  const char* what;
  const char* pattern;
  TExecutorChoice choice;
  std::string subject;
  int64_t work;  // the automata's bound for the row's search
  tvf_test::Outcome want;
};

TEST(AutomatonBound, MetEndsTheSearchWith1017) {
  // "[ab]*a[ab]{12}c" remembers the last thirteen letters: a state for nearly every byte.
  const std::string letters = Letters(20000) + "c";
  const tvf_test::Outcome tooMuch = tvf_test::Outcome::Error(errStepLimit);
  const BoundRow rows[] = {
      {"the DFA, within its bound", "[ab]*a[ab]{12}c", TExecutorChoice::kDfa, letters, 0,
       tvf_test::Outcome::Match(1, 20001)},
      {"the DFA, beyond it", "[ab]*a[ab]{12}c", TExecutorChoice::kDfa, letters, 100000, tooMuch},
      {"the Pike VM, within its bound", "(x+x+)+y", TExecutorChoice::kPikeVM,
       std::string(2000, 'x') + "y", 0, tvf_test::Outcome::Match(1, 2001)},
      {"the Pike VM, beyond it", "(x+x+)+y", TExecutorChoice::kPikeVM, std::string(2000, 'x') + "y",
       10000, tooMuch},
      // The inner literal's reverse automaton and the program's DFA share the bound.
      {"the inner literal, beyond it", "\\w+=\\w+", TExecutorChoice::kPlanned, "key=value", 4,
       tooMuch},
  };
  for (const BoundRow& row : rows) {
    TRegex re;
    TRegexTestAccess::SetExecutorChoice(re, row.choice);
    TRegexTestAccess::SetAutomatonWork(re, row.work);
    re.SetExpression(row.pattern);
    re.SetInputString(row.subject);
    const tvf_test::Outcome got = tvf_test::Run(re);
    EXPECT_EQ(got, row.want) << row.what;
    if (row.want.kind == tvf_test::Outcome::kError) {
      EXPECT_EQ(got.message, "TRegex(exec): Match Step Limit Exceeded") << row.what;
    }
  }
}

}  // namespace

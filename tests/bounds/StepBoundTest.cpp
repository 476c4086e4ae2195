// The backtracker's steps measure its time: a node tried costs one, and comparing a literal or
// a back-reference's copy costs one more for every so many characters compared, so that the
// step bounds keep a search with long texts (a group's text of megabytes compared again and
// again, a long literal tried at every start) to the time they stand for.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Regex.h"
#include "RegexTestAccess.h"
#include "SearchOutcome.h"

using namespace tregex;

namespace {

struct StepRow {
  const char* what;
  std::string pattern;
  std::string subject;
  int64_t comparedAtLeast;  // characters the search compares, by the shape's arithmetic
  int64_t perStep;          // characters compared for one step, at most
};

TEST(StepBound, ComparingChargesForTheCharactersCompared) {
  const int64_t n = 20000, m = 100000;
  const StepRow rows[] = {
      // Every count k of the group is followed by the copies of its k characters that fit
      // before the "!", each compared whole, and one more compared where there is room: more
      // than m * m / 4 characters in all.
      {"copies of a group's text", "^(a+)\\1*$", std::string(m, 'a') + "!b", m * m / 4, 128},
      {"the same, case-insensitive", "(?i)^(a+)\\1*$", std::string(n, 'a') + "!b", n * n / 4, 4},
      // A literal of 500 characters tried at each of the n - 500 starts before its own.
      {"a long literal at every start", "x?" + std::string(500, 'a') + "b", std::string(n, 'a'),
       (n - 500) * 500, 16},
  };
  for (const StepRow& row : rows) {
    TRegex re;
    TRegexTestAccess::SetExecutorChoice(re, TExecutorChoice::kBacktrack);
    TRegexTestAccess::SetSearchShortcuts(re, false);
    re.SetStepLimit(int64_t(1) << 40);
    re.SetSearchStepLimit(int64_t(1) << 40);
    re.SetExpression(row.pattern);
    re.SetInputString(row.subject);
    EXPECT_EQ(tvf_test::Run(re), tvf_test::Outcome::NoMatch()) << row.what;
    EXPECT_GE(TRegexTestAccess::BacktrackSteps(re), row.comparedAtLeast / row.perStep) << row.what;
  }
}

// The default bounds of one attempt and of the whole search, by the program's kind, on a
// subject of 999 characters (1,000 positions): a program without an NFA gets 100,000,000 + 160
// steps a position for the search, whatever its size, and for one attempt 1,000,000 + P steps
// a position, P its size held between 16 and 64; one that can match only at the search's start
// makes one attempt, which gets the search's. A program with an NFA gets the bounds that hand
// the search over.
TEST(StepBound, DefaultBoundsByTheProgram) {
  struct Row {
    const char* pattern;
    int32_t size;  // the program's bytes
    int64_t attempt, search;
  };
  const Row rows[] = {
      {"(a)\\1", 39, 1039000, 100160000},
      {"(a|ab)(c|bcd)(d*)\\3\\2\\1", 127, 1064000, 100160000},
      {"^(a)\\1", 44, 100160000, 100160000},
      {"a+b", 30, 1004000, 4008000},
  };
  for (const Row& row : rows) {
    TRegex re;
    re.SetExpression(row.pattern);
    re.SetInputString(std::string(999, 'b'));
    EXPECT_EQ(tvf_test::Run(re), tvf_test::Outcome::NoMatch()) << row.pattern;
    EXPECT_EQ(re.ProgramSize(), row.size) << row.pattern;
    EXPECT_EQ(TRegexTestAccess::AttemptStepBound(re), row.attempt) << row.pattern;
    EXPECT_EQ(TRegexTestAccess::SearchStepBound(re), row.search) << row.pattern;
  }
}

}  // namespace

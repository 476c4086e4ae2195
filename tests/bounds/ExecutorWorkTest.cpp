// The linear executors' work, counted: the NFA backtracker visits each (state, position) pair
// once at most, and the Pike VM keeps each state once at most in the list of a position. A
// fault that broke either rule (the visited mark never set, say) would leave every answer right
// and only make the search exponential, which no table of answers can see.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Regex.h"
#include "RegexTestAccess.h"
#include "SearchOutcome.h"

using namespace tregex;

namespace {

struct WorkRow {
  const char* pattern;
  std::string subject;
  tvf_test::Outcome want;  // group 0
};

// Shapes a backtracker without the visited marks takes exponential or high polynomial time on,
// on subjects short enough that such a walk would still end, each failing or matching late.
const WorkRow kRows[] = {
    {"((a+)+c|a+b)", std::string(20, 'a') + "b", tvf_test::Outcome::Match(1, 21)},
    {"(a|aa)+$", std::string(24, 'a') + "b", tvf_test::Outcome::NoMatch()},
    {"(x+x+)+y", std::string(16, 'x'), tvf_test::Outcome::NoMatch()},
    {"(a+|ab+)*c", std::string(18, 'a') + "abbb", tvf_test::Outcome::NoMatch()},
    {"(\\w+\\s?)*$", "a quick brown fox!", tvf_test::Outcome::Match(19, 0)},
    {"(a|aa){1,30}b", std::string(20, 'a'), tvf_test::Outcome::NoMatch()},
    {"(.*a){6}", std::string(16, 'a') + "b", tvf_test::Outcome::Match(1, 16)},
    {"(?i)(\\b\\w+\\b\\s*)+x", "one two three four", tvf_test::Outcome::NoMatch()},
};

TEST(ExecutorWork, BoundedByStatesTimesPositions) {
  for (const WorkRow& row : kRows) {
    for (const TExecutorChoice choice :
         {TExecutorChoice::kNfaBacktrack, TExecutorChoice::kPikeVM}) {
      TRegex re;
      TRegexTestAccess::SetExecutorChoice(re, choice);
      // The literal every match needs would answer some rows with no executor at all.
      TRegexTestAccess::SetSearchShortcuts(re, false);
      re.SetExpression(row.pattern);
      re.SetInputString(row.subject);
      const tvf_test::Outcome got = tvf_test::Run(re);
      const bool nfaBacktrack = choice == TExecutorChoice::kNfaBacktrack;
      const std::string by = re.LastExecutor();
      SCOPED_TRACE(std::string(row.pattern) + " on " + by);
      EXPECT_EQ(got, row.want);
      ASSERT_EQ(by, nfaBacktrack ? "nfa-backtrack" : "pikevm");
      const int64_t states = TRegexTestAccess::NfaStates(re);
      const auto positions = static_cast<int64_t>(row.subject.size()) + 1;
      const int64_t work = TRegexTestAccess::LinearWork(re);
      EXPECT_GT(work, 0);
      EXPECT_LE(work, states * positions);
    }
  }
}

// Once the lazy DFA has found a match's bounds, its groups come from a linear executor on that
// one start, whose ways are cut at the match's end: a way of higher priority that would go on
// to the subject's end before failing costs the match's length, not the subject's.
TEST(ExecutorWork, GroupsOfOneMatchCostItsLength) {
  struct Row {
    const char* pattern;
    std::string subject;
    tvf_test::Outcome want;
  };
  tvf_test::Outcome twoGroups = tvf_test::Outcome::Match(3, 2);
  twoGroups.slots = 3;
  twoGroups.position[1] = 3;
  twoGroups.length[1] = 2;
  twoGroups.position[2] = twoGroups.length[2] = -1;
  for (const std::size_t n : {std::size_t(1000), std::size_t(200000)}) {
    const Row rows[] = {
        // "(a+)+b" runs to the end of the "a" and fails; the second alternative is the match.
        {"((a+)+b|aa)", std::string(n, 'a'), twoGroups},
    };
    for (const Row& row : rows) {
      TRegex re;
      re.SetExpression(row.pattern);
      re.SetInputString("xy" + row.subject);
      SCOPED_TRACE(std::string(row.pattern) + " on " + std::to_string(n));
      EXPECT_EQ(tvf_test::Run(re, 1, 3), row.want);
      EXPECT_EQ(std::string(re.LastExecutor()), "dfa");
      const int64_t states = TRegexTestAccess::NfaStates(re);
      EXPECT_GT(TRegexTestAccess::LinearWork(re), 0);
      EXPECT_LE(TRegexTestAccess::LinearWork(re), states * 3);
    }
  }
}

// A way that can reach a match only through "^" outside (?m) (the subject's first position) is
// dead once it has taken a byte: the executors drop it, so that a search whose other ways have
// ended stops, rather than carry "[ab]*" to the subject's end behind an alternative that can
// match nowhere.
TEST(ExecutorWork, WaysThatNeedTheStartEndPastIt) {
  const std::string subject = "ab" + std::string(100000, 'a');
  for (const TExecutorChoice choice : {TExecutorChoice::kPikeVM, TExecutorChoice::kNfaBacktrack}) {
    TRegex re;
    TRegexTestAccess::SetExecutorChoice(re, choice);
    re.SetExpression("([ab]*^b|ab)");
    re.SetInputString(subject);
    tvf_test::Outcome want = tvf_test::Outcome::Match(1, 2);
    EXPECT_EQ(tvf_test::Run(re), want);
    if (choice == TExecutorChoice::kPikeVM) {
      EXPECT_LE(TRegexTestAccess::LinearWork(re), TRegexTestAccess::NfaStates(re) * 4);
    }
  }
}

}  // namespace

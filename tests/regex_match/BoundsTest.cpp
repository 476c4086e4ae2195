// The bounds of a search: the backtrack stack's bytes (1016) and an attempt's steps (1017).
// On the backtracker alone a pattern may make a search fail with these errors, never crash it
// or hang it; the planner hands such a search over to an executor over the NFA, which gives its
// answer (tests/planner).
#include <gtest/gtest.h>

#include <string>

#include "Executor.h"
#include "Regex.h"
#include "RegexTestAccess.h"
#include "SearchOutcome.h"

using namespace tregex;

namespace {

// The code of the ERegex that `re.ExecPos(offset)` raises; 0 for a match, -1 for none.
int32_t SearchCode(TRegex& re, int32_t offset = 1) {
  try {
    return re.ExecPos(offset) ? 0 : -1;
  } catch (const ERegex& e) {
    return e.code;
  }
}

TEST(Bounds, ExponentialBacktrackingEndsWithTheStepError) {
  TRegex re;
  TRegexTestAccess::SetExecutorChoice(re, TExecutorChoice::kBacktrack);
  re.SetExpression("(a+)+b");
  re.SetInputString(std::string(30, 'a') + "!b");
  try {
    re.Exec();
    FAIL() << "no error";
  } catch (const ERegex& e) {
    EXPECT_EQ(e.code, 1017);
    EXPECT_STREQ(e.what(), "TRegex(exec): Match Step Limit Exceeded");
  }
  EXPECT_EQ(re.LastError(), 1017);
}

TEST(Bounds, HugeSubjectEndsWithoutCrash) {
  // Each pass of the group leaves choices behind, so the stack outgrows its bound long
  // before the end of the subject; with the shortcuts on, the missing "c" ends it at once.
  const std::string subject(std::size_t(100) << 20, 'a');
  TRegex re;
  TRegexTestAccess::SetExecutorChoice(re, TExecutorChoice::kBacktrack);
  re.SetExpression("(a|b)*c");
  re.SetInputString(subject);
  EXPECT_EQ(SearchCode(re), -1);
  TRegexTestAccess::SetSearchShortcuts(re, false);
  const int32_t code = SearchCode(re);
  EXPECT_EQ(code, 1016);
}

TEST(Bounds, StackBoundIsTheSetting) {
  TRegex re;
  TRegexTestAccess::SetExecutorChoice(re, TExecutorChoice::kBacktrack);
  re.SetExpression("(a|b)*c");
  re.SetInputString(std::string(2000, 'a') + "c");
  EXPECT_EQ(SearchCode(re), 0);
  EXPECT_EQ(re.MatchLength(0), 2001);
  re.SetBacktrackLimit(4096);
  const tvf_test::Outcome o = tvf_test::Run(re);
  EXPECT_EQ(o, tvf_test::Outcome::Error(1016));
  EXPECT_EQ(o.message, "TRegex(exec): Backtrack Stack Exceeded");
  // The object stays usable: a roomier bound lets the same search through.
  re.SetBacktrackLimit(TRegex::kDefaultBacktrackLimit);
  EXPECT_EQ(SearchCode(re), 0);
  EXPECT_EQ(re.MatchLength(0), 2001);
}

TEST(Bounds, StepBoundIsPerAttempt) {
  // Every failed attempt of "[ab]*[ab]*c" on the run of "a" costs about the square of the
  // run's rest, the whole search about its cube: the bound of one attempt lets it through.
  TRegex re;
  TRegexTestAccess::SetExecutorChoice(re, TExecutorChoice::kBacktrack);
  re.SetExpression("[ab]*[ab]*c");
  re.SetInputString(std::string(60, 'a') + "!ac");
  re.SetStepLimit(20000);
  EXPECT_EQ(SearchCode(re), 0);
  EXPECT_EQ(re.MatchPosition(0), 62);
  EXPECT_EQ(re.MatchLength(0), 2);
  re.SetStepLimit(50);
  EXPECT_EQ(SearchCode(re), 1017);
  // One attempt that never backtracks far but takes more steps than the bound allows.
  TRegex longRun;
  TRegexTestAccess::SetExecutorChoice(longRun, TExecutorChoice::kBacktrack);
  longRun.SetStepLimit(1000);
  longRun.SetExpression("(a|b)*c");
  longRun.SetInputString(std::string(10000, 'a') + "c");
  EXPECT_EQ(SearchCode(longRun), 1017);
}

TEST(Bounds, DefaultStepBoundGrowsWithTheSubject) {
  // A lazy run that takes one character at a time over two million characters: linear, but
  // far more steps than a fixed bound of a million would allow.
  TRegex re;
  re.SetExpression("a[^z]*?z");
  re.SetInputString("a" + std::string(std::size_t(2) << 20, 'b') + "z");
  EXPECT_EQ(SearchCode(re), 0);
  EXPECT_EQ(re.MatchLength(0), (2 << 20) + 2);
}

TEST(Bounds, DeepGeneralLoopNeedsNoNativeStack) {
  // A recursive matcher would nest a call per pass here; on the heap stack it is a long
  // walk that ends with the right answer.
  TRegex re;
  re.SetExpression("(ab|cd)*x");
  std::string subject;
  for (int i = 0; i < 200000; ++i) subject += (i % 3) ? "ab" : "cd";
  re.SetInputString(subject + "x");
  EXPECT_EQ(SearchCode(re), 0);
  EXPECT_EQ(re.MatchLength(0), 400001);
  EXPECT_EQ(re.MatchPosition(1), 399999);
}

// The backtracker as an executor: it tries the starts from..lastStart only, and where it meets
// a bound it gives up at the start it was trying, every earlier one having failed, so that
// another executor could take the same search on from there.
struct RangeRow {
  const char* what;
  const char* pattern;
  std::string subject;
  bool shortcuts;
  int64_t searchSteps;  // 0: the default, and so below
  int64_t attemptSteps;
  std::size_t stackBytes;
  int32_t from, lastStart;  // 1-based
  TExecResult result;
  int32_t at;    // kMatch: where the match begins; kGaveUp: where the search would resume
  int32_t code;  // kGaveUp: the bound met
};

std::ostream& operator<<(std::ostream& os, const RangeRow& r) { return os << r.what; }

class BacktrackRange : public ::testing::TestWithParam<RangeRow> {};

TEST_P(BacktrackRange, TriesTheRangeAndResumesWhereItGaveUp) {
  const RangeRow& r = GetParam();
  TRegex re;
  re.SetExpression(r.pattern);
  re.SetInputString(r.subject);
  TRegexTestAccess::SetSearchShortcuts(re, r.shortcuts);
  re.SetSearchStepLimit(r.searchSteps);
  re.SetStepLimit(r.attemptSteps);
  if (r.stackBytes) re.SetBacktrackLimit(r.stackBytes);
  const char* resumeAt = nullptr;
  const TExecResult result = TRegexTestAccess::BacktrackRange(re, r.from, r.lastStart, &resumeAt);
  ASSERT_EQ(static_cast<int>(result), static_cast<int>(r.result));
  if (result == TExecResult::kMatch) {
    EXPECT_EQ(re.MatchPosition(0), r.at);
  } else if (result == TExecResult::kGaveUp) {
    ASSERT_NE(resumeAt, nullptr);
    EXPECT_EQ(resumeAt - TRegexTestAccess::InputBuffer(re) + 1, r.at);
    EXPECT_EQ(TRegexTestAccess::GaveUpCode(re), r.code);
  }
}

// "aab" costs two steps at each start where it fails: a search bound of 5 lets two starts
// fail and gives up at the third.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Executor, BacktrackRange, ::testing::Values(
    RangeRow{"last start excluded", "b", "aab", true, 0, 0, 0, 1, 2, TExecResult::kNoMatch, 0, 0},
    RangeRow{"last start included", "b", "aab", true, 0, 0, 0, 1, 3, TExecResult::kMatch, 3, 0},
    RangeRow{"every start, last excluded", "b", "aab", false, 0, 0, 0, 1, 2,
             TExecResult::kNoMatch, 0, 0},
    RangeRow{"one start", "b", "aab", false, 0, 0, 0, 3, 3, TExecResult::kMatch, 3, 0},
    RangeRow{"search steps, third start", "aab", "xxxxxx", false, 5, 0, 0, 1, 7,
             TExecResult::kGaveUp, 3, 1017},
    RangeRow{"search steps, from the third", "aab", "xxxxxx", false, 5, 0, 0, 3, 7,
             TExecResult::kGaveUp, 5, 1017},
    RangeRow{"attempt steps, first start", "(a|b)*c", "ababab", false, 0, 10, 0, 1, 7,
             TExecResult::kGaveUp, 1, 1017},
    RangeRow{"stack, first start", "(a|b)*c", std::string(2000, 'a') + "c", true, 0, 0, 4096,
             1, 2002, TExecResult::kGaveUp, 1, 1016},
    // Nodes of one character each, tested in one loop, cost what they cost node by node: a
    // step per node up to the one that fails ("a\\db": 4, 2, 2, 4, 2 steps from the first
    // five starts), and a step per node when all take theirs.
    RangeRow{"nodes in a row, up to the one that fails", "a\\db", "a1xa1xa1b", false, 15, 0, 0,
             1, 10, TExecResult::kGaveUp, 6, 1017},
    RangeRow{"nodes in a row, all of them", "a\\db", "a1b", false, 5, 0, 0, 1, 4,
             TExecResult::kMatch, 1, 0},
    RangeRow{"nodes in a row, one step short", "a\\db", "a1b", false, 4, 0, 0, 1, 4,
             TExecResult::kGaveUp, 1, 1017},
    // A fixed count in such a row costs its node and a step per character counted ("\\d{2}x":
    // 3, 2, 4, 3, 2 steps from the first five starts, 6 at the match); where its characters
    // would run past the end it fails before counting, and the character behind it is the
    // count's to test, before the literal is tried.
    RangeRow{"a fixed count in a row, up to the one that fails", "\\d{2}x", "1a12y12x", false,
             19, 0, 0, 1, 9, TExecResult::kGaveUp, 6, 1017},
    RangeRow{"a fixed count in a row, all of it", "\\d{2}x", "1a12y12x", false, 20, 0, 0, 1, 9,
             TExecResult::kMatch, 6, 0},
    RangeRow{"a fixed count in a row, past the end", "\\d{2}x", "x1", false, 6, 0, 0, 1, 3,
             TExecResult::kNoMatch, 0, 0}));
// clang-format on

}  // namespace

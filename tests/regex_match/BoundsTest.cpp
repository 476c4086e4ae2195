// The bounds of a search: the backtrack stack's bytes (1016) and an attempt's steps (1017).
// A pattern may make a search fail with these errors, never crash it or hang it.
#include <gtest/gtest.h>

#include <string>

#include "Regex.h"
#include "SearchOutcome.h"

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
  re.SetExpression("(a|b)*c");
  re.SetInputString(subject);
  EXPECT_EQ(SearchCode(re), -1);
  re.SetSearchShortcuts(false);
  const int32_t code = SearchCode(re);
  EXPECT_EQ(code, 1016);
}

TEST(Bounds, StackBoundIsTheSetting) {
  TRegex re;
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

}  // namespace

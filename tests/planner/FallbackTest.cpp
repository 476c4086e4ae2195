// The hand-over: where the backtracker meets a bound on a program with an NFA, the same search
// goes on from the start it was trying on an executor over the NFA and ends with the match the
// backtracker would have found with no bound, every group included. Where the program has no
// NFA the bound ends the search with its error.
#include <gtest/gtest.h>

#include <string>

#include "Executor.h"
#include "Regex.h"
#include "RegexTestAccess.h"
#include "SearchOutcome.h"

using namespace tregex;

namespace {

std::string Repeat(const std::string& unit, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += unit;
  return s;
}

struct Row {
  const char* what;
  std::string pattern;
  std::string subject;
  int64_t attemptSteps;  // 0: the default
  int64_t searchSteps;
  std::size_t stackBytes;  // 0: the default
  int32_t resumeAt;        // where the backtracker alone gives up (1-based); 0: it does not
  const char* expected;    // the planned search's answer, every group
  const char* answeredBy;  // LastExecutor
};

std::ostream& operator<<(std::ostream& os, const Row& r) { return os << r.what; }

void Configure(TRegex& re, const Row& r) {
  re.SetExpression(r.pattern);
  re.SetInputString(r.subject);
  re.SetStepLimit(r.attemptSteps);
  re.SetSearchStepLimit(r.searchSteps);
  if (r.stackBytes) re.SetBacktrackLimit(r.stackBytes);
}

class Fallback : public ::testing::TestWithParam<Row> {};

TEST_P(Fallback, GoesOnFromWhereTheBacktrackerGaveUp) {
  const Row& r = GetParam();
  // The fixture is what it says: on the backtracker alone the search gives up at that start.
  TRegex alone;
  Configure(alone, r);
  const char* resumeAt = nullptr;
  const int32_t length = static_cast<int32_t>(r.subject.size());
  const TExecResult result = TRegexTestAccess::BacktrackRange(alone, 1, length + 1, &resumeAt);
  if (r.resumeAt > 0) {
    ASSERT_EQ(result, TExecResult::kGaveUp);
    EXPECT_EQ(resumeAt - TRegexTestAccess::InputBuffer(alone) + 1, r.resumeAt);
  } else {
    EXPECT_NE(result, TExecResult::kGaveUp);
  }
  TRegex re;
  Configure(re, r);
  EXPECT_EQ(tvf_test::Run(re, 1, tvf_test::kSlots).Describe(), r.expected);
  EXPECT_STREQ(re.LastExecutor(), r.answeredBy);
}

// Each pattern begins with a literal, so that the planner starts its searches on the
// backtracker (the literal's scan finds the starts) rather than on the lazy DFA. Small bounds
// make the backtracker give up at the first start, or, once the starts before have spent the
// search's steps, at a later one: "xy(a|b)+c" with 40 steps gives up at 6, with 100 at 16,
// where the match begins.
const std::string kLate = Repeat("xyab!", 3) + "xyabababc";  // the match at 16
// clang-format off
INSTANTIATE_TEST_SUITE_P(Bounds, Fallback, ::testing::Values(
    Row{"attempt steps, first start", "xy(a|b)*c", "xy" + Repeat("ab", 1000) + "c", 50, 0, 0, 1,
        "match 0:1+2003 1:2002+1", "backtrack>nfa-backtrack"},
    Row{"search steps, a later start", "xy(a|b)+c", kLate, 0, 40, 0, 6,
        "match 0:16+9 1:23+1", "backtrack>nfa-backtrack"},
    Row{"search steps, the start of the match", "xy(a|b)+c", kLate, 0, 100, 0, 16,
        "match 0:16+9 1:23+1", "backtrack>nfa-backtrack"},
    Row{"stack, first start", "xy(a|b)*c", "xy" + std::string(2000, 'a') + "c", 0, 0, 4096, 1,
        "match 0:1+2003 1:2002+1", "backtrack>nfa-backtrack"},
    Row{"stack, a later start", "xy(a|b)*c", "xya!xya!xy" + std::string(3000, 'b') + "c", 0, 0,
        4096, 9, "match 0:9+3003 1:3010+1", "backtrack>nfa-backtrack"},
    // Past the NFA backtracker's bitset the Pike VM takes the rest.
    Row{"attempt steps, a long rest", "xy(a|b)*c", "xy" + Repeat("ab", 150000) + "c", 1000, 0, 0,
        1, "match 0:1+300003 1:300002+1", "backtrack>pikevm"},
    Row{"groups set before the bound", "xy(x)(a|b)*(c)", "yyxyx" + Repeat("ab", 1000) + "c", 100,
        0, 0, 3, "match 0:3+2004 1:5+1 2:2005+1 3:2006+1", "backtrack>nfa-backtrack"},
    Row{"no match after the bound", "xy(a|b)*[cd]", "xy" + Repeat("ab", 2000) + "e", 0, 0, 4096,
        1, "no match", "backtrack>nfa-backtrack"},
    // Without an NFA the bound is the answer.
    Row{"a back-reference", "(a)\\1*(a|b)*c", Repeat("ab", 1000) + "c", 50, 0, 0, 1,
        "error 1017", "backtrack"},
    Row{"a back-reference, the stack", "(a)\\1*(a|b)*c", Repeat("ab", 1000) + "c", 0, 0, 4096, 1,
        "error 1016", "backtrack"}));
// clang-format on

TEST(Fallback, AProgramOverTheStateBudgetStaysOnTheBacktracker) {
  // No back-reference, so the search starts under the bounds that hand over; the NFA is found
  // missing only when they are met (25,000 states are beyond its budget), and the backtracker
  // goes on under the bounds of a program without one, which let it through: 500 starts of
  // 25,000 steps each.
  TRegex re;
  re.SetExpression("[ab]{25000}[cd]");
  re.SetInputString(std::string(25500, 'a'));
  EXPECT_EQ(tvf_test::Run(re), tvf_test::Outcome::NoMatch());
  EXPECT_STREQ(re.LastExecutor(), "backtrack");
  EXPECT_NE(re.DescribePlan().find("nfa: none (over the state budget)"), std::string::npos);
  re.SetInputString(std::string(25500, 'a') + "c");
  EXPECT_EQ(tvf_test::Run(re), tvf_test::Outcome::Match(501, 25001));
}

TEST(Fallback, ForcedExecutorsAnswerAlike) {
  // The same search on each executor, and what each reports; a program without an NFA runs on
  // the backtracker whatever the choice.
  struct Case {
    TExecutorChoice choice;
    const char* pattern;
    std::string subject;
    const char* answeredBy;
  };
  const std::string ab = Repeat("ab", 100) + "c";
  const std::string longAb = Repeat("ab", 150000) + "c";
  const Case cases[] = {
      {TExecutorChoice::kPlanned, "(a|b)*c", ab, "inner"},
      {TExecutorChoice::kPlanned, "xy(a|b)*c", "xy" + ab, "backtrack"},
      {TExecutorChoice::kBacktrack, "(a|b)*c", ab, "backtrack"},
      {TExecutorChoice::kPikeVM, "(a|b)*c", ab, "pikevm"},
      {TExecutorChoice::kNfaBacktrack, "(a|b)*c", ab, "nfa-backtrack"},
      {TExecutorChoice::kNfaBacktrack, "(a|b)*c", longAb, "pikevm"},  // beyond its bitset
      {TExecutorChoice::kDfa, "(a|b)*c", ab, "dfa"},
      {TExecutorChoice::kDfa, "xy(a|b)*c", "xy" + ab, "dfa"},
      {TExecutorChoice::kDfa, "(a|b)*c\\1*", ab, "backtrack"},
      {TExecutorChoice::kPikeVM, "(a|b)*c\\1*", ab, "backtrack"},
      {TExecutorChoice::kPlanned, "abc", "xabc", "literal"},
      {TExecutorChoice::kPikeVM, "abc", "xabc", "pikevm"},
      {TExecutorChoice::kPlanned, "abc", "xab", "literal"},
      {TExecutorChoice::kPlanned, "x*abc", "xab", "none"},  // the literal every match needs
  };
  for (const Case& c : cases) {
    TRegex re;
    TRegexTestAccess::SetExecutorChoice(re, c.choice);
    re.SetExpression(c.pattern);
    re.SetInputString(c.subject);
    const bool found = re.Exec();
    EXPECT_EQ(found, c.subject != "xab") << c.pattern;
    if (found && c.subject.size() > 100) {
      EXPECT_EQ(re.MatchLength(0), static_cast<int32_t>(c.subject.size())) << c.pattern;
      EXPECT_EQ(re.MatchPosition(1), static_cast<int32_t>(c.subject.size()) - 1) << c.pattern;
    }
    EXPECT_STREQ(re.LastExecutor(), c.answeredBy) << c.pattern;
  }
}

TEST(Fallback, TheAutomatonGoesWithTheProgram) {
  // A new pattern, a new modifier or a new separator pair discards the program, and with it
  // the NFA and the executors over it: the next search builds them for the new program.
  TRegex re;
  TRegexTestAccess::SetExecutorChoice(re, TExecutorChoice::kPikeVM);
  re.SetExpression("(a|b)+");
  re.SetInputString("xab");
  ASSERT_TRUE(re.Exec());
  EXPECT_EQ(re.MatchLength(0), 2);
  re.SetExpression("(x|a)+");
  ASSERT_TRUE(re.Exec());
  EXPECT_EQ(re.MatchLength(0), 2);
  EXPECT_EQ(re.MatchPosition(1), 2);
  re.SetModifierFlag(1, true);
  re.SetInputString("XAb");
  ASSERT_TRUE(re.Exec());
  EXPECT_EQ(re.MatchLength(0), 2);
  EXPECT_STREQ(re.LastExecutor(), "pikevm");
  re.SetExpression("(?m)a$");
  re.SetInputString("a\r\nb");
  re.SetLinePairedSeparator("");
  ASSERT_TRUE(re.Exec());
  EXPECT_EQ(re.MatchPosition(0), 1);
}

TEST(Fallback, ExecutorsAreMadePerProgramNotPerSearch) {
  // A find-all over a long subject: the executors' storage after the first search is all the
  // later ones use.
  TRegex re;
  TRegexTestAccess::SetExecutorChoice(re, TExecutorChoice::kPikeVM);
  re.SetExpression("(a|b)+c");
  re.SetInputString(Repeat("abc", 20000));
  ASSERT_TRUE(re.Exec());
  const std::size_t held = TRegexTestAccess::ExecutorBytes(re);
  EXPECT_GT(held, 0u);
  int32_t found = 1;
  for (int32_t at = 4; re.ExecPos(at); at = re.MatchPosition(0) + re.MatchLength(0)) ++found;
  EXPECT_EQ(found, 20000);
  EXPECT_EQ(TRegexTestAccess::ExecutorBytes(re), held);
}

}  // namespace

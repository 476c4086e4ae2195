// Searches planned on the lazy DFA: the shapes editor users type go to it (or to a literal inside
// them that the part before it may hold, where it is long enough), the groups of its
// match come from an exact executor on that one start and see the characters around it, and a
// cache that thrashes hands the search over with the same answer.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "PlannedRow.h"
#include "Regex.h"
#include "RegexTestAccess.h"
#include "SearchOutcome.h"
#include "dfa/LazyDfa.h"

using namespace tregex;

namespace {

using tvf_planner::Row;

// Lines of a small log: "ok", "an error here", "k=v x=12", "Slowly done", each ended by LF.
const std::string kLog = "ok\nan error here\nk=v x=12\nSlowly done\n";

class EditorShapes : public ::testing::TestWithParam<Row> {};

TEST_P(EditorShapes, RunOnTheDfa) {
  const Row& r = GetParam();
  TRegex re;
  re.SetExpression(r.pattern);
  re.SetInputString(r.subject);
  EXPECT_EQ(tvf_test::Run(re, r.offset, tvf_test::kSlots).Describe(), r.expected);
  EXPECT_STREQ(re.LastExecutor(), r.answeredBy);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Log, EditorShapes, ::testing::Values(
    Row{"(?m-s)^.*error.*$", kLog, 1, "match 0:4+13", "reverse-inner"},
    Row{"(?-s).*.*=.*", kLog, 1, "match 0:18+8"},      // the line's last "=", then its rest
    Row{"(?i)[a-z]+ly\\b", kLog, 1, "match 0:27+6", "reverse-inner"},
    Row{"(\\w+)=(\\d+)", kLog, 1, "match 0:22+4 1:22+1 2:24+2", "inner"},  // not "k=v"
    Row{"(\\w+)=(\\d+)", kLog, 23, "no match", "inner"}));
// clang-format on

// The groups of the DFA's match, found on its one start: the characters before the start and
// after the end still decide \b, \B and the line anchors there, an empty match has its groups,
// and a match may end at the subject's end. On the planned search (the DFA, or the strategy the
// row names) and on the DFA forced.
class WindowGroups : public ::testing::TestWithParam<Row> {};

TEST_P(WindowGroups, AreTheBacktrackersGroups) {
  const Row& r = GetParam();
  for (const TExecutorChoice choice : {TExecutorChoice::kPlanned, TExecutorChoice::kDfa}) {
    TRegex re;
    TRegexTestAccess::SetExecutorChoice(re, choice);
    re.SetExpression(r.pattern);
    re.SetInputString(r.subject);
    EXPECT_EQ(tvf_test::Run(re, r.offset, tvf_test::kSlots).Describe(), r.expected);
    EXPECT_STREQ(re.LastExecutor(), choice == TExecutorChoice::kDfa ? "dfa" : r.answeredBy);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Edges, WindowGroups, ::testing::Values(
    Row{"(a|b)+(c)", "xxabcab", 1, "match 0:3+3 1:4+1 2:5+1"},
    Row{"(a*)(b?)", "xyz", 1, "match 0:1+0 1:1+0 2:1+0"},
    Row{"(a*)(b?)", "xyz", 2, "match 0:2+0 1:2+0 2:2+0"},
    Row{"(\\d+)$", "ab12", 1, "match 0:3+2 1:3+2", "reverse-anchored"},
    Row{"(x*)$", "ab", 1, "match 0:3+0 1:3+0", "reverse-anchored"},           // empty, at the subject's end
    // From inside a word: the "a" before the first start is no boundary's left side.
    Row{"\\b(\\w)(\\w*)\\b", "abc def", 2, "match 0:5+3 1:5+1 2:6+2"},
    Row{"\\B(\\w+)", "abc", 1, "match 0:2+2 1:2+2"},
    Row{"(?m)^(\\w+)$", "ab\ncd\r\nef", 2, "match 0:4+2 1:4+2"},
    Row{"(?m)^(\\w+)$", "ab\ncd\r\nef", 5, "match 0:8+2 1:8+2"},  // not between CR and LF
    Row{"(?m)(\\w)$", "ab\r\ncd", 1, "match 0:2+1 1:2+1"}));
// clang-format on

// A subject on which the automaton of "([ab]*)a[ab]{9}c" needs a state for nearly every
// combination of the last ten letters: 20,000 random "a" and "b", then `tail`.
std::string Letters(const std::string& tail) {
  std::minstd_rand random(12345);
  std::string s;
  for (int i = 0; i < 20000; ++i) s += (random() & 1) ? 'a' : 'b';
  return s + tail;
}

TEST(DfaPlan, AThrashingCacheHandsOverWithTheSameAnswer) {
  struct Case {
    std::string subject;
    const char* expected;
  };
  const Case cases[] = {
      {Letters("abbbbbbbbbc"), "match 0:1+20011 1:1+20000"},
      {Letters("bbbbbbbbbbc"), "no match"},  // the one "c" has a "b" ten places before it
  };
  for (const Case& c : cases) {
    TRegex re;
    re.SetExpression("([ab]*)a[ab]{9}c");
    re.SetInputString(c.subject);
    // A cache that holds a few states: nearly every transition clears it, in the automaton
    // of the part before the "c" that leads the search, then in the program's own.
    TRegexTestAccess::SetDfaCacheBytes(re, 320);
    // The backtracker, trying the rest first within the bounds that hand over, answers.
    EXPECT_EQ(tvf_test::Run(re, 1, tvf_test::kSlots).Describe(), c.expected);
    EXPECT_STREQ(re.LastExecutor(), "inner>dfa>backtrack");
    // The program's next search does not try the automaton again, and answers alike.
    EXPECT_EQ(tvf_test::Run(re, 1, tvf_test::kSlots).Describe(), c.expected);
    EXPECT_STREQ(re.LastExecutor(), "backtrack");
    // Forced onto the DFA, every search tries it again.
    TRegexTestAccess::SetExecutorChoice(re, TExecutorChoice::kDfa);
    EXPECT_EQ(tvf_test::Run(re, 1, tvf_test::kSlots).Describe(), c.expected);
    EXPECT_STREQ(re.LastExecutor(), "dfa>nfa-backtrack");
    // With the default cache the automaton answers on its own.
    TRegexTestAccess::SetDfaCacheBytes(re, TLazyDfa::kDefaultCacheBytes);
    EXPECT_EQ(tvf_test::Run(re, 1, tvf_test::kSlots).Describe(), c.expected);
    EXPECT_STREQ(re.LastExecutor(), "dfa");
  }
}

TEST(DfaPlan, APairedSeparatorTheDfaRefusesLeavesThePlanAsBefore) {
  // A pair whose head is no line separator would make "$" look two characters ahead: the
  // automaton refuses it, and the search runs as it would without one.
  TRegex re;
  re.SetLinePairedSeparator("x\n");
  re.SetExpression("(?m)(\\w)$");
  re.SetInputString("ab\ncd");
  EXPECT_EQ(tvf_test::Run(re, 1, tvf_test::kSlots).Describe(), "match 0:2+1 1:2+1");
  EXPECT_STREQ(re.LastExecutor(), "backtrack");
  EXPECT_NE(re.DescribePlan().find("dfa: none (the paired separator's head is not a line "
                                   "separator)"),
            std::string::npos)
      << re.DescribePlan();
  TRegexTestAccess::SetExecutorChoice(re, TExecutorChoice::kDfa);
  EXPECT_EQ(tvf_test::Run(re, 1, tvf_test::kSlots).Describe(), "match 0:2+1 1:2+1");
  EXPECT_STREQ(re.LastExecutor(), "nfa-backtrack");
}

}  // namespace

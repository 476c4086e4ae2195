// The strategies that read little of the text, each on the shapes that choose it: the answer
// with every group, what answered (LastExecutor, and the plan's first line), and the same
// answer from the backtracker alone without shortcuts. A find-all checks that the searches
// after the last match end where the strategy says they can.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlannedRow.h"
#include "Regex.h"
#include "RegexTestAccess.h"
#include "SearchOutcome.h"

using namespace tregex;

namespace {

using tvf_planner::Backtracked;
using tvf_planner::Row;

std::string Repeat(const std::string& unit, int32_t times) {
  std::string s;
  for (int32_t i = 0; i < times; ++i) s += unit;
  return s;
}

struct TStrategyRow {
  Row row;
  const char* plan;  // how the plan's first line begins: "plan: anchored"
};

std::ostream& operator<<(std::ostream& os, const TStrategyRow& r) { return os << r.row; }

class Strategy : public ::testing::TestWithParam<TStrategyRow> {};

TEST_P(Strategy, AnswersAsTheBacktracker) {
  const Row& r = GetParam().row;
  TRegex re;
  re.SetExpression(r.pattern);
  re.SetInputString(r.subject);
  EXPECT_EQ(tvf_test::Run(re, r.offset, tvf_test::kSlots).Describe(), r.expected);
  EXPECT_STREQ(re.LastExecutor(), r.answeredBy);
  EXPECT_EQ(re.DescribePlan().rfind(GetParam().plan, 0), 0u) << re.DescribePlan();
  // Where the backtracker alone meets its bounds (a shape it takes exponential time on), the
  // strategy is the only one of the two that answers.
  const tvf_test::Outcome alone = Backtracked(r);
  if (alone.kind != tvf_test::Outcome::kError || (alone.code != 1016 && alone.code != 1017)) {
    EXPECT_EQ(alone.Describe(), r.expected) << "the backtracker alone";
  }
}

// "^" outside multi-line mode, or "\A", on every way: one attempt at the subject's start on the
// DFA (or the backtracker where there is no automaton), none from a later offset.
// clang-format off
INSTANTIATE_TEST_SUITE_P(AnchoredStart, Strategy, ::testing::Values(
    TStrategyRow{{"^ *(\\w+) +(\\w+)", "  ab cd ef", 1, "match 0:1+7 1:3+2 2:6+2", "anchored>dfa"},
                 "plan: anchored"},
    TStrategyRow{{"^ *(\\w+) +(\\w+)", "  ab cd ef", 2, "no match", "anchored"}, "plan: anchored"},
    TStrategyRow{{"^\\w+", "ab\ncd", 3, "no match", "anchored"}, "plan: anchored"},
    TStrategyRow{{"(^a|\\Ab)c", "bc", 1, "match 0:1+2 1:1+1", "anchored>dfa"}, "plan: anchored"},
    TStrategyRow{{"(\\b^|^\\B)x*", "", 1, "match 0:1+0 1:1+0", "anchored>dfa"}, "plan: anchored"},
    TStrategyRow{{"^(\\w+) \\1", "ab ab", 1, "match 0:1+5 1:1+2", "anchored>backtrack"},
                 "plan: anchored"},
    TStrategyRow{{"^(a+)+$", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", 1, "no match", "anchored>dfa"},
                 "plan: anchored"},
    // Not anchored: "^" under (?m), a way without "^", "^" behind a character.
    TStrategyRow{{"(?m)^\\w+", "ab\ncd", 3, "match 0:4+2", "dfa"}, "plan: lazy DFA"},
    TStrategyRow{{"^a|b", "xb", 1, "match 0:2+1", "dfa"}, "plan: lazy DFA"},
    TStrategyRow{{"x*^a", "a", 1, "match 0:1+1", "inner"}, "plan: inner"}));
// clang-format on

// "$" outside multi-line mode, or "\Z", after the last character of every way: the reversed DFA
// from the subject's end back to the first start, the groups on the start it finds.
// clang-format off
INSTANTIATE_TEST_SUITE_P(AnchoredEnd, Strategy, ::testing::Values(
    TStrategyRow{{"\\w$", "ab cd", 1, "match 0:5+1", "reverse-anchored"}, "plan: reverse-anchored"},
    TStrategyRow{{"\\w$", "ab cd\n", 1, "no match", "reverse-anchored"}, "plan: reverse-anchored"},
    TStrategyRow{{"(\\d+)\\s*$", "a1 23 \n", 1, "match 0:4+4 1:4+2", "reverse-anchored"},
                 "plan: reverse-anchored"},
    // The leftmost start, though a later one matches too; greedy there.
    TStrategyRow{{"[ab]+(c|bc)$", "aabc", 1, "match 0:1+4 1:4+1", "reverse-anchored"},
                 "plan: reverse-anchored"},
    TStrategyRow{{"[ab]+(c|bc)$", "aabc", 2, "match 0:2+3 1:4+1", "reverse-anchored"},
                 "plan: reverse-anchored"},
    // Empty matches at the end, and the first start past the end's.
    TStrategyRow{{"x*$", "ab", 1, "match 0:3+0", "reverse-anchored"}, "plan: reverse-anchored"},
    TStrategyRow{{"(a|b\\Z)\\Z", "ab", 1, "match 0:2+1 1:2+1", "reverse-anchored"},
                 "plan: reverse-anchored"},
    TStrategyRow{{"\\bcd$", "ab cd", 5, "no match", "reverse-anchored"}, "plan: reverse-anchored"},
    // Not anchored: "$" under (?m), a way without "$", a character after it.
    TStrategyRow{{"(?m)\\w$", "ab\ncd", 1, "match 0:2+1", "dfa"}, "plan: lazy DFA"},
    TStrategyRow{{"a$|b", "ba", 1, "match 0:1+1", "dfa"}, "plan: lazy DFA"},
    TStrategyRow{{"a$\\s*", "a", 1, "match 0:1+1", "backtrack"}, "plan: backtrack"}));
// clang-format on

// ".*" under (?s) first: one attempt at the first start, the backtracker giving back from the
// subject's end to the last place the rest matches; where that costs too much, the DFA.
// clang-format off
INSTANTIATE_TEST_SUITE_P(DotStar, Strategy, ::testing::Values(
    TStrategyRow{{".*x", "axbxc", 1, "match 0:1+4", "dot-star>backtrack"}, "plan: dot-star"},
    TStrategyRow{{".*x", "axbxc", 5, "no match", "none"}, "plan: dot-star"},  // no "x" left
    TStrategyRow{{"(.*)=(\\d+)", "a=1 b=22", 1, "match 0:1+8 1:1+5 2:7+2", "dot-star>backtrack"},
                 "plan: dot-star"},
    TStrategyRow{{"(.*)=(\\d+)", "a=1 b=22", 3, "match 0:3+6 1:3+3 2:7+2", "dot-star>backtrack"},
                 "plan: dot-star"},
    TStrategyRow{{".*\\bcd\\b.*", "ab cd\nef", 1, "match 0:1+8", "dot-star>backtrack"},
                 "plan: dot-star"},
    TStrategyRow{{".*.*.*.*y\\d", "y" + std::string(200, 'a'), 1, "no match",
                  "dot-star>backtrack>dfa"}, "plan: dot-star"},
    // Not led by ".*" under (?s): a line's ".*", a lazy one, another way.
    TStrategyRow{{"(?-s).*x", "ab\ncx", 1, "match 0:4+2", "dfa"}, "plan: lazy DFA"},
    TStrategyRow{{".*?x", "axbx", 1, "match 0:1+2", "dfa"}, "plan: lazy DFA"},
    TStrategyRow{{".*x|y", "yx", 1, "match 0:1+2", "dfa"}, "plan: lazy DFA"}));
// clang-format on

// A literal inside the program that the part before it may hold too: from each occurrence,
// the leftmost start that can read up to it and the leftmost start of a match of that part; a
// match through a later occurrence that begins before an earlier one, and starts that the DFA
// decides together where the two differ.
// clang-format off
INSTANTIATE_TEST_SUITE_P(ReverseInner, Strategy, ::testing::Values(
    TStrategyRow{{"[a-z]+ing", "xx singing ring", 1, "match 0:4+7", "reverse-suffix"},
                 "plan: reverse-suffix"},
    TStrategyRow{{"[a-z]+ing", "xx singing ring", 11, "match 0:12+4", "reverse-suffix"},
                 "plan: reverse-suffix"},
    TStrategyRow{{"[a-z]+ing", "ing ing", 1, "no match", "reverse-suffix"}, "plan: reverse-suffix"},
    TStrategyRow{{"\\w+\\s+Holmes", "xHolmes  Holmes", 1, "match 0:1+15", "reverse-suffix"},
                 "plan: reverse-suffix"},
    TStrategyRow{{"\\w+\\s+Holmes", "Holmes Holmes", 2, "match 0:2+12", "reverse-suffix"},
                 "plan: reverse-suffix"},
    TStrategyRow{{"(a\\w*b|\\w)bq", "axbq", 1, "match 0:2+3 1:2+1", "reverse-suffix"},
                 "plan: reverse-suffix"},
    TStrategyRow{{"(a\\w*b|\\w)bq", "axbbq bq", 1, "match 0:1+5 1:1+3", "reverse-suffix"},
                 "plan: reverse-suffix"},
    TStrategyRow{{"([a-z.]+)\\.tx(t|z)", "a.b.txz c.txt", 1, "match 0:1+7 1:1+3 2:7+1",
                  "reverse-inner"}, "plan: reverse-inner"},
    // A run of the letters the part before the literal takes, with the literal all over it: the
    // forward runs from its starts read to the run's end again and again, and past a few times
    // what the search advanced, the plain forward DFA takes the rest.
    TStrategyRow{{"[a-z]+ing\\d", Repeat("ing", 40000), 1, "no match", "reverse-inner>dfa"},
                 "plan: reverse-inner"},
    // Too short to pass the text faster than the DFA.
    TStrategyRow{{"\\w+n\\b", "an inn", 1, "match 0:1+2", "dfa"}, "plan: lazy DFA"}));
// clang-format on

// The searches of a find-all as a caller makes them: each from the last match's end (one
// further after an empty match), every match's place and what answered each search.
std::vector<std::string> FindAll(const std::string& pattern, const std::string& subject) {
  TRegex re;
  re.SetExpression(pattern);
  re.SetInputString(subject);
  std::vector<std::string> out;
  for (int32_t offset = 1; offset <= static_cast<int32_t>(subject.size()) + 1;) {
    const bool found = re.ExecPos(offset);
    out.push_back(found ? std::to_string(re.MatchPosition(0)) + "+" +
                              std::to_string(re.MatchLength(0)) + " " + re.LastExecutor()
                        : std::string("none ") + re.LastExecutor());
    if (!found) break;
    offset = re.MatchPosition(0) + (re.MatchLength(0) > 0 ? re.MatchLength(0) : 1);
  }
  return out;
}

TEST(StrategyFindAll, AnchoredStartEndsTheSearchesAfterTheFirst) {
  EXPECT_EQ(FindAll("^\\w+", "ab cd"),
            (std::vector<std::string>{"1+2 anchored>dfa", "none anchored"}));
  EXPECT_EQ(FindAll("^x*", "ab"), (std::vector<std::string>{"1+0 anchored>dfa", "none anchored"}));
}

TEST(StrategyFindAll, AnchoredEndFindsTheOneMatchAndTheEmptyOneAfter) {
  EXPECT_EQ(FindAll("\\w+$", "ab cd"),
            (std::vector<std::string>{"4+2 reverse-anchored", "none reverse-anchored"}));
  EXPECT_EQ(FindAll("\\w*$", "ab cd"),
            (std::vector<std::string>{"4+2 reverse-anchored", "6+0 reverse-anchored"}));
}

// A find-all as planned that reads the whole match alone and, now and then, the groups of one
// match (before or after its group 0, once or twice) gets the backtracker's groups for that
// match; a new subject leaves none.
TEST(StrategyGroups, ReadInAnyOrderAreTheBacktrackersGroups) {
  const struct {
    const char* pattern;
    std::string subject;
  } cases[] = {
      {"(\\w+)=(\\d+)", "a=1 bb=22 c=x dd=4"},
      {"([a-z]+)(ing)?", "singing ring wing kin"},
      {"(A+){3}|(C)", "AAAACAAAAAGAA"},
      {"(\\d+)$", "12 34"},
  };
  for (const auto& c : cases) {
    TRegex planned, alone;
    TRegexTestAccess::SetExecutorChoice(alone, TExecutorChoice::kBacktrack);
    for (TRegex* re : {&planned, &alone}) {
      re->SetExpression(c.pattern);
      re->SetInputString(c.subject);
    }
    int32_t k = 0;
    for (int32_t offset = 1; offset <= static_cast<int32_t>(c.subject.size()) + 1; ++k) {
      const bool found = planned.ExecPos(offset);
      ASSERT_EQ(found, alone.ExecPos(offset)) << c.pattern << " from " << offset;
      if (!found) break;
      if (k % 2 == 0) {
        EXPECT_EQ(planned.MatchLength(0), alone.MatchLength(0));
      }
      if (k % 3 != 2) {
        for (int32_t n = k % 2; n <= 3; ++n) {
          EXPECT_EQ(planned.MatchPosition(n), alone.MatchPosition(n)) << c.pattern << " " << n;
          EXPECT_EQ(planned.MatchLength(n), alone.MatchLength(n)) << c.pattern << " " << n;
        }
        EXPECT_EQ(planned.MatchPosition(1), alone.MatchPosition(1)) << c.pattern;
      }
      offset = alone.MatchPosition(0) + (alone.MatchLength(0) > 0 ? alone.MatchLength(0) : 1);
    }
    planned.SetInputString(c.subject);
    EXPECT_EQ(planned.MatchPosition(1), -1) << c.pattern;
  }
}

}  // namespace

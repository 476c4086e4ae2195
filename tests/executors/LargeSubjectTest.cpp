// Shapes that a backtracker answers in quadratic or exponential time (an optional group
// before a long run, nested quantifiers, a repeated word-and-space group on a sentence that
// ends in punctuation, ".*" between two words, a list of words, a pattern of many ".*"
// pieces), on subjects of a few hundred kilobytes: the Pike VM and the DFA give the true
// answer, and the bounded backtracker gives it too where its window takes the subject, and
// otherwise gives up before deciding anything.
#include <gtest/gtest.h>

#include <string>

#include "ExecutorSupport.h"

using namespace tregex;

namespace {

using tvf_exec::Repeat;
using tvf_exec::RunExecutor;
using tvf_exec::TRegexView;

std::string Words(int32_t count) {
  static const char* const kWords[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"};
  std::string s;
  for (int32_t i = 0; i < count; ++i) s += std::string(kWords[i % 6]) + " ";
  return s;
}

std::string WordList() {
  std::string s;
  for (int32_t i = 0; i < 300; ++i)
    s += (i ? "|" : "") + std::string("w") + std::to_string(i) + "x";
  return "(" + s + ")";
}

struct LargeRow {
  std::string label;
  std::string pattern;
  std::string subject;
  const char* expected;
};

std::ostream& operator<<(std::ostream& os, const LargeRow& r) { return os << r.label; }

class LargeSubject : public ::testing::TestWithParam<LargeRow> {};

TEST_P(LargeSubject, GetsItsTrueAnswer) {
  const LargeRow& r = GetParam();
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), r.pattern, r.subject);
  std::string reason;
  const std::unique_ptr<TNfa> nfa = tvf_exec::BuildNfa(re, reason);
  ASSERT_TRUE(nfa) << reason;
  TPikeVM pike(*nfa);
  EXPECT_EQ(RunExecutor(pike, re, 1).Describe(), r.expected);
  const std::unique_ptr<TLazyDfa> dfa = TLazyDfa::Build(*nfa, reason);
  ASSERT_TRUE(dfa) << reason;
  TDfaExecutor byDfa(*nfa, *dfa);
  EXPECT_EQ(RunExecutor(byDfa, re, 1).Describe(), r.expected);
  TNfaBacktracker bounded(*nfa);
  if (bounded.MaxWindow() > r.subject.size()) {
    EXPECT_EQ(RunExecutor(bounded, re, 1).Describe(), r.expected);
  } else {
    const tvf_exec::TAnswer a = RunExecutor(bounded, re, 1);
    EXPECT_EQ(a.Describe(), "gave up");
    EXPECT_EQ(a.code, 0);  // to go on from the first start
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(SlowForBacktracking, LargeSubject, ::testing::Values(
    LargeRow{"optional group before a run", "(ab)?a*c", std::string(300000, 'a'), "no match"},
    LargeRow{"optional group before a run, matching", "(ab)?a*c", std::string(300000, 'a') + "c",
             "match 0:1+300001"},
    LargeRow{"nested quantifiers", "(x+x+)+y", "y" + std::string(300000, 'x'), "no match"},
    LargeRow{"nested quantifiers, matching", "(x+x+)+y", std::string(300000, 'x') + "y",
             "match 0:1+300001 1:1+300000"},
    // 50,000 words, each followed by a space: 8,333 rounds of the six (39 characters), then
    // "alpha " and "bravo ", 324,999 characters.
    LargeRow{"words and spaces before punctuation", "^(\\w+\\s?)*$", Words(50000) + "!",
             "no match"},
    LargeRow{"words and spaces", "^(\\w+\\s?)*$", Words(50000), "match 0:1+324999 1:324994+6"},
    LargeRow{"dot-star between two words", "(?-s)ERROR.*timeout",
             "timeout\n" + Repeat("ERROR in module\n", 20000), "no match"},
    LargeRow{"dot-star between two words, matching", "ERROR.*timeout",
             Repeat("ERROR in module\n", 20000) + "timeout", "match 0:1+320007"},
    LargeRow{"a list of words", WordList(), Repeat("w12 w299 ", 30000) + "w299x",
             "match 0:270001+5 1:270001+5"},
    LargeRow{"alternation in a loop", "(a|b)*c", Repeat("ab", 150000) + "c",
             "match 0:1+300001 1:300000+1"},
    LargeRow{"many dot-star pieces", Repeat("a.*", 40) + "b", std::string(200000, 'a'),
             "no match"}));
// clang-format on

// The lists and stacks are sized by the automaton: a search over a long subject leaves the
// VM holding what it held after a search over a short one.
TEST(LargeSubjectMemory, PikeVMDoesNotGrowWithTheSubject) {
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), "(a|b)*c", "abc");
  std::string reason;
  const std::unique_ptr<TNfa> nfa = tvf_exec::BuildNfa(re, reason);
  ASSERT_TRUE(nfa) << reason;
  TPikeVM pike(*nfa);
  EXPECT_EQ(RunExecutor(pike, re, 1).Describe(), "match 0:1+3 1:2+1");
  const std::size_t held = pike.MemoryBytes();
  re.SetInputString(Repeat("ab", 200000) + "c");
  EXPECT_EQ(RunExecutor(pike, re, 1).Describe(), "match 0:1+400001 1:400000+1");
  EXPECT_EQ(pike.MemoryBytes(), held);
}

}  // namespace

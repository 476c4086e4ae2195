// Tables of searches for the shapes where an executor is easily wrong: every row runs on the
// backtracker, the Pike VM and the bounded NFA backtracker, and all three must give the
// written answer with every group. Then how the executors read the settings, the range of
// starts and the bounded backtracker's window.
#include <gtest/gtest.h>

#include <string>

#include "ExecutorSupport.h"

using namespace tregex;

namespace {

using tvf_exec::RunExecutor;
using tvf_exec::TRegexView;

struct Row {
  const char* pattern;
  const char* mods;  // letters applied to the defaults as "(?...)" would, "" for none
  std::string subject;
  int32_t offset;
  const char* expected;       // "match 0:P+L 1:P+L ..." (groups that took part), "no match"
  std::string pair = "\r\n";  // the paired line separator
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << "/" << r.pattern << "/" << r.mods << " on \"" << tvf_exec::Escaped(r.subject)
            << "\" offset " << r.offset;
}

class ExecutorTable : public ::testing::TestWithParam<Row> {};

TEST_P(ExecutorTable, EveryExecutorGivesTheWrittenAnswer) {
  const Row& r = GetParam();
  TRegexView re;
  re.SetLinePairedSeparator(r.pair);
  tvf_exec::Configure(re, tvf_exec::Modifiers(r.mods), r.pattern, r.subject);
  EXPECT_EQ(tvf_exec::Disagreements(re, r.offset, r.expected), "");
}

// Loops whose passes can consume nothing. An unbounded loop past its minimum, and a general
// loop, end at the first such pass (which still counts: its groups stay); a bounded loop
// makes its empty passes like any other, up to the maximum.
// clang-format off
INSTANTIATE_TEST_SUITE_P(EmptyPasses, ExecutorTable, ::testing::Values(
    Row{"(a{0,3})*", "", "aaaaab", 1, "match 0:1+5 1:6+0"},          // aaa, aa, then empty
    Row{"(a{0,3})*?b", "", "aaaaab", 1, "match 0:1+6 1:4+2"},
    Row{"(a{0,1}|c)*?b", "", "acab", 1, "match 0:1+4 1:3+1"},
    Row{"(a{0,})*", "", "aaab", 1, "match 0:1+3 1:4+0"},
    Row{"(a{0,2}){2,3}", "", "aaaaa", 1, "match 0:1+5 1:5+1"},       // aa, aa, a
    Row{"(a{0,2}){2,3}", "", "a", 1, "match 0:1+1 1:2+0"},           // a, then two empty
    Row{"(a{0,1}){0,200}x", "", "aaax", 1, "match 0:1+4 1:4+0"},     // 197 empty passes
    Row{"(a|b{0,1}){2,}c", "", "c", 1, "match 0:1+1 1:1+0"},         // the minimum, empty
    Row{"(a{0,1}){3,}?", "", "aaaaa", 1, "match 0:1+3 1:3+1"},
    Row{"((a{0,1}){0,2})*b", "", "aab", 1, "match 0:1+3 1:3+0 2:3+0"},
    Row{"(x(a{0,1})*)*", "", "xxa", 1, "match 0:1+3 1:2+2 2:4+0"},
    Row{"((a{0,1})*?b{0,1})*?c", "", "abac", 1, "match 0:1+4 1:3+1 2:3+1"},
    Row{"(a{0,2}|b)+", "-g", "aab", 1, "match 0:1+0 1:1+0"},         // lazy everywhere
    Row{"(((a{0,1}){0,2})+){0,3}x", "", "aaax", 1, "match 0:1+4 1:4+0 2:4+0 3:4+0"}));
// clang-format on

// The order of tries: alternatives in order, greedy longest first, lazy shortest first;
// groups keep their last pass, and a group of a way that failed has no position.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Order, ExecutorTable, ::testing::Values(
    Row{"a|ab", "", "ab", 1, "match 0:1+1"},
    Row{"(a|ab)(c|bcd)(d*)", "", "abcd", 1, "match 0:1+4 1:1+1 2:2+3 3:5+0"},
    Row{"a{2,5}?b|a{3}", "", "aaaa", 1, "match 0:1+3"},
    Row{"(a+?)(a*)", "", "aaa", 1, "match 0:1+3 1:1+1 2:2+2"},
    Row{"(?-g)a+", "", "aaa", 1, "match 0:1+1"},
    Row{"(a|b)*?c", "", "abc", 1, "match 0:1+3 1:2+1"},
    Row{"(a|ab){1,2}c", "", "ababc", 1, "match 0:1+5 1:3+2"},
    Row{"((a)|b)+", "", "ab", 1, "match 0:1+2 1:2+1 2:1+1"},         // group 2 from pass 1
    Row{"(a(b)?)+", "", "aba", 1, "match 0:1+3 1:3+1 2:2+1"},
    Row{"(a)b|ac", "", "ac", 1, "match 0:1+2"},                      // group 1 undone
    Row{"x(y(z)|y)", "", "xy", 1, "match 0:1+2 1:2+1"},
    Row{"(ab){2}", "", "ababab", 1, "match 0:1+4 1:3+2"},
    Row{"^(\\w+\\s?)*$", "", "ab cd!", 1, "no match"},
    Row{"^(\\w+\\s?)*$", "", "ab cd", 1, "match 0:1+5 1:4+2"}));
// clang-format on

// The line anchors: CR LF is one separator and its middle no line boundary, a lone CR or LF
// separates lines, "." outside single-line mode refuses the head of a complete pair, and the
// pair is read as stored even where pairing is off.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, ExecutorTable, ::testing::Values(
    Row{"(?m)^", "", "a\r\nb", 2, "match 0:4+0"},
    Row{"(?m)$", "", "a\r\nb", 1, "match 0:2+0"},
    Row{"(?m)$", "", "a\r\nb", 3, "match 0:5+0"},
    Row{"(?m)\\r$", "", "a\r\n", 1, "no match"},
    Row{"(?m)\\r$", "", "a\r", 1, "match 0:2+1"},
    Row{"(?m)^b", "", "a\rb", 1, "match 0:3+1"},
    Row{"(?m)^b", "", "a\nb", 1, "match 0:3+1"},
    Row{"(?m)^$", "", "a\n", 2, "match 0:3+0"},
    Row{"(?m)(a$|b)+", "", "ba\r\n", 1, "match 0:1+2 1:2+1"},
    Row{"a$", "", "a\n", 1, "no match"},
    Row{"^b", "", "ab", 2, "no match"},
    Row{"\\Ab|b\\Z", "m", "b\nb", 2, "match 0:3+1"},
    Row{"(?-s).+", "", "a\rb\r\nc", 1, "match 0:1+1"},
    Row{"(?-s)(.)*x", "", "ab\r\nx", 1, "match 0:5+1"},         // the pass over "x" undone
    Row{"(?-s).", "", "ab", 1, "match 0:2+1", "ab"},              // "a" heads a pair
    Row{"(?m)^", "", "xaby", 2, "match 0:4+0", "ab"},
    Row{"(?m)$", "", "xaby", 1, "match 0:2+0", "ab"},
    Row{"(?m)^", "", "a\r\nb", 2, "match 0:4+0", ""}));
// clang-format on

// Word boundaries at both ends, a NUL that ends the subject, and case-insensitive literals
// and classes through the case companion.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Characters, ExecutorTable, ::testing::Values(
    Row{"\\b", "", "ab cd", 2, "match 0:3+0"},
    Row{"\\B", "", "ab cd", 1, "match 0:2+0"},
    Row{"\\B", "", "ab ", 3, "match 0:4+0"},
    Row{"\\bcd\\b", "", "ab cd", 1, "match 0:4+2"},
    Row{"\\bb", "", "ab", 2, "no match"},                         // the character before counts
    Row{"a\\b", "", "a", 1, "match 0:1+1"},
    Row{"a*", "", std::string("aa\0aa", 5), 1, "match 0:1+2"},
    Row{"$", "", std::string("ab\0cd", 5), 1, "match 0:3+0"},
    Row{"[^a]", "", std::string("a\0b", 3), 1, "no match"},
    Row{"\\x00", "", "a", 1, "no match"},
    Row{"(?i)[a-c]+", "", "xAbC", 1, "match 0:2+3"},
    Row{"(?i)[^a]", "", "Ab", 1, "match 0:2+1"},
    Row{"(?i)(k)+", "", "kKk", 1, "match 0:1+3 1:3+1"},
    Row{"(?i)\\xE0", "", "\xC0", 1, "match 0:1+1"},
    Row{"(?i)1", "", "1", 1, "match 0:1+1"}));
// clang-format on

// The settings come from the object that compiled the program: a word list and a case
// companion of its own change the answers of all three alike.
char SwapAB(char c, const void*) { return c == 'a' ? 'b' : c == 'b' ? 'a' : c; }

TEST(Settings, AWordListAndACaseCompanionOfTheirOwn) {
  struct Case {
    const char* pattern;
    std::string subject;
    const char* expected;
  };
  const Case cases[] = {
      {"\\bb", "ab cb", "match 0:2+1"},  // only "b" is a word character
      {"b\\B", "bb a", "match 0:1+1"},
      {"(?i)a+", "xbab", "match 0:2+3"},  // "a" and its companion "b"
      {"(?i)[a]", "xb", "match 0:2+1"},
  };
  for (const Case& c : cases) {
    TRegexView re;
    re.SetWordChars("b");
    re.SetCaseCompanion(SwapAB);
    tvf_exec::Configure(re, tvf_exec::Modifiers(""), c.pattern, c.subject);
    EXPECT_EQ(tvf_exec::Disagreements(re, 1, c.expected), "") << c.pattern;
  }
}

// The range: only starts from `from` to `lastStart` are tried, while a match may run on to
// the subject's end, and the anchors look before `from`.
TEST(Range, StartsStopAtTheLastOneAndMatchesRunOn) {
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), "\\bab+", "xab abbb");
  std::string reason;
  const std::unique_ptr<TNfa> nfa = tvf_exec::BuildNfa(re, reason);
  ASSERT_TRUE(nfa) << reason;
  TPikeVM pike(*nfa);
  TNfaBacktracker bounded(*nfa);
  const char* s = re.Subject();
  const char* end = s + re.SubjectLength();
  for (TExecutor* executor : {static_cast<TExecutor*>(&pike), static_cast<TExecutor*>(&bounded)}) {
    TGroupSlots slots;
    const char* resume = nullptr;
    // "ab" at 1 has a word character before it; the start at 4 is the first that matches.
    EXPECT_EQ(executor->Search({s, end, s + 1, s + 4}, slots, &resume), TExecResult::kMatch)
        << executor->Name();
    EXPECT_EQ(slots.begin[0], s + 4) << executor->Name();
    EXPECT_EQ(slots.end[0], end) << executor->Name();
    EXPECT_EQ(executor->Search({s, end, s + 1, s + 3}, slots, &resume), TExecResult::kNoMatch)
        << executor->Name();
    EXPECT_EQ(executor->Search({s, end, s + 5, s + 4}, slots, &resume), TExecResult::kNoMatch)
        << executor->Name();
  }
}

TEST(BoundedBacktracker, GivesUpWhereTheWindowOutgrowsItsBits) {
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), "a", "xxxxa");
  std::string reason;
  const std::unique_ptr<TNfa> nfa = tvf_exec::BuildNfa(re, reason);
  ASSERT_TRUE(nfa) << reason;
  ASSERT_EQ(nfa->StateCount(), 2);
  TNfaBacktracker bounded(*nfa, 1);  // 8 bits: 4 positions for 2 states
  EXPECT_EQ(bounded.MaxWindow(), 4u);
  // From offset 1 the window is the 5 characters and the end; nothing is decided, so the
  // search is to go on from its first start.
  EXPECT_EQ(RunExecutor(bounded, re, 1).Describe(), "gave up");
  EXPECT_EQ(RunExecutor(bounded, re, 1).code, 0);
  EXPECT_EQ(RunExecutor(bounded, re, 3).Describe(), "match 0:5+1");
}

}  // namespace

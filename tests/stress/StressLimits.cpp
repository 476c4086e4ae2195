// The engine at its limits: group and loop-nesting counts, the largest brace counts, offsets
// around and beyond the subject, a NUL inside the subject. (Every error code with its message
// is in tests/regex_compile/ErrorsTest.cpp, damaged programs in tests/regex_match.)
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "StressSupport.h"

using namespace tregex;

using tvf_stress::Outcome;
using tvf_stress::Search;

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// ---------------------------------------------------------------------------------------
// Groups: fourteen are the most a pattern may open.
static_assert(kMaxGroups == 14 && kGroupSlots == 15, "the bound the tests below are written for");

TEST(StressGroups, FourteenGroupsSideBySideAllRecorded) {
  TRegex re;
  re.SetExpression(Repeat("(a)", 14));
  re.SetInputString("xx" + Repeat("a", 14));
  ASSERT_TRUE(re.Exec());
  EXPECT_EQ(re.MatchPosition(0), 3);
  EXPECT_EQ(re.MatchLength(0), 14);
  for (int n = 1; n <= kMaxGroups; ++n) {
    EXPECT_EQ(re.MatchPosition(n), 2 + n) << "group " << n;
    EXPECT_EQ(re.MatchLength(n), 1) << "group " << n;
  }
  EXPECT_EQ(re.MatchPosition(kGroupSlots), -1);
}

TEST(StressGroups, FourteenNestedGroupsShareOneSpan) {
  TRegex re;
  re.SetExpression(Repeat("(", 14) + "ab" + Repeat(")", 14));
  re.SetInputString("-ab-");
  ASSERT_TRUE(re.Exec());
  for (int n = 0; n <= kMaxGroups; ++n) {
    EXPECT_EQ(re.MatchPosition(n), 2) << "group " << n;
    EXPECT_EQ(re.MatchLength(n), 2) << "group " << n;
  }
}

TEST(StressGroups, FifteenthGroupRaises102JustPastItsParenthesis) {
  struct Case {
    std::string pattern;
    std::string message;
  };
  const std::vector<Case> cases = {
      {Repeat("(a)", 15), "TRegex(comp): ParseReg Too Many () (pos 43)"},
      {Repeat("(", 15) + "a" + Repeat(")", 15), "TRegex(comp): ParseReg Too Many () (pos 15)"},
      {Repeat("(a)", 14) + "|(b)", "TRegex(comp): ParseReg Too Many () (pos 44)"},
  };
  for (const auto& c : cases) {
    const Outcome o = Search(c.pattern, "ab");
    EXPECT_EQ(o, Outcome::Error(102)) << c.pattern;
    EXPECT_EQ(o.message, c.message) << c.pattern;
  }
}

TEST(StressGroups, BackReferencesAmongFourteenGroups) {
  // \9 names the ninth of fourteen groups; a tenth back-reference does not exist, so "\10"
  // is \1 followed by the digit 0.
  const std::string groups = "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)(m)(n)";
  EXPECT_EQ(Search(groups + "\\9", "abcdefghijklmni"), Outcome::Match(1, 15));
  EXPECT_EQ(Search(groups + "\\10", "abcdefghijklmna0"), Outcome::Match(1, 16));
  EXPECT_EQ(Search(groups + "\\10", "abcdefghijklmnj"), Outcome::NoMatch());
}

// ---------------------------------------------------------------------------------------
// Complex loops: ten may be active at once; the eleventh raises 1014 when it becomes active.
static_assert(kMaxLoopDepth == 10, "the bound the tests below are written for");

std::string NestedLoops(int depth, const std::string& body, const std::string& quantifier) {
  return Repeat("(", depth) + body + Repeat(")" + quantifier, depth);
}

TEST(StressLoops, TenNestedComplexLoopsMatchElevenRaise1014) {
  struct Case {
    std::string pattern;
    std::string subject;
    Outcome expected;
  };
  const std::vector<Case> cases = {
      {NestedLoops(10, "a", "{1,2}"), "a", Outcome::Match(1, 1)},
      {NestedLoops(10, "ab", "{1,3}"), "xabab", Outcome::Match(2, 4)},
      {NestedLoops(10, "a", "{0,3}?") + "b", "aab", Outcome::Match(1, 3)},
      {NestedLoops(10, "a", "+?") + "b", "xab", Outcome::Match(2, 2)},
      {NestedLoops(11, "a", "{1,2}"), "a", Outcome::Error(1014)},
      {NestedLoops(11, "ab", "{1,3}"), "xabab", Outcome::Error(1014)},
      {NestedLoops(11, "a", "{0,3}?") + "b", "aab", Outcome::Error(1014)},
      {NestedLoops(11, "a", "+?") + "b", "xab", Outcome::Error(1014)},
      // The limit counts loops that become active, not loops written: a lazy nest whose rest
      // matches at once makes no pass and never enters the inner ten.
      {NestedLoops(11, "a", "{0,3}?") + "b", "b", Outcome::Match(1, 1)},
  };
  for (const auto& c : cases) {
    const Outcome o = Search(c.pattern, c.subject);
    EXPECT_EQ(o, c.expected) << c.pattern << " on " << c.subject;
    if (c.expected.kind == Outcome::kError) {
      EXPECT_EQ(o.message, "TRegex(exec): Loop Stack Exceeded") << c.pattern;
    }
  }
}

TEST(StressLoops, LoopsInSequenceNeverRunOutOfSlots) {
  // Only nesting counts against the limit: loops one after another each give their slot
  // back, lazy or greedy.
  EXPECT_EQ(Search(Repeat("(a)*?", 12) + "b", "aaab"), Outcome::Match(1, 4));
  EXPECT_EQ(Search(Repeat("(a){0,2}", 12) + "b", "aaab"), Outcome::Match(1, 4));
  EXPECT_EQ(Search(Repeat("(a|b)+?", 12) + "c", Repeat("ab", 6) + "c"), Outcome::Match(1, 13));
}

TEST(StressLoops, NestedLoopsTwiceInOneObjectStartFromAClearState) {
  // After 1014 the object must search again from a clean loop state.
  TRegex re;
  re.SetExpression(NestedLoops(11, "a", "{1,2}"));
  re.SetInputString("a");
  EXPECT_EQ(tvf_stress::Run(re), Outcome::Error(1014));
  re.SetExpression(NestedLoops(10, "a", "{1,2}"));
  EXPECT_EQ(tvf_stress::Run(re), Outcome::Match(1, 1));
}

// ---------------------------------------------------------------------------------------
// Brace counts of eight digits, the most a count may have.

TEST(StressBraces, EightDigitCountsCompileAndSearchQuickly) {
  struct Case {
    std::string pattern;
    std::string subject;
    Outcome expected;
  };
  const std::vector<Case> cases = {
      {"a{99999999}", "aaaa", Outcome::NoMatch()},
      {"a{0,99999999}", "aaaa", Outcome::Match(1, 4)},
      {"a{0,99999999}?b", "aaab", Outcome::Match(1, 4)},
      {"a{99999999,}", "aaaa", Outcome::NoMatch()},
      {"a{00000003}", "aaaa", Outcome::Match(1, 3)},
      {"(ab){99999999}", "ababab", Outcome::NoMatch()},
      {"(ab){0,99999999}c", "xababc", Outcome::Match(2, 5)},
      {"(ab){0,99999999}?c", "ababc", Outcome::Match(1, 5)},
      {"(ab){99999999,}?", "abab", Outcome::NoMatch()},
      {"(a|b){2,99999999}", "abba", Outcome::Match(1, 4)},
      {"[ab]{99999999}", "abab", Outcome::NoMatch()},
      {"(a)\\1{0,99999999}", "aaaa", Outcome::Match(1, 4)},
      {"(a)\\1{99999999}", "aaaa", Outcome::NoMatch()},
  };
  for (const auto& c : cases) EXPECT_EQ(Search(c.pattern, c.subject), c.expected) << c.pattern;
}

TEST(StressBraces, CountsBeyondEightDigitsOrReversedAreErrors) {
  struct Case {
    std::string pattern;
    int32_t code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a{100000000}", 122, "TRegex(comp): BRACES Argument Too Big (pos 11)"},
      {"a{000000001}", 122, "TRegex(comp): BRACES Argument Too Big (pos 11)"},
      {"a{1,100000000}", 122, "TRegex(comp): BRACES Argument Too Big (pos 13)"},
      {"(ab){999999999}", 122, "TRegex(comp): BRACES Argument Too Big (pos 14)"},
      {"a{99999999,99999998}", 124, "TRegex(comp): BRACE Min Param Greater then Max (pos 19)"},
  };
  for (const auto& c : cases) {
    const Outcome o = Search(c.pattern, "aaaa");
    EXPECT_EQ(o, Outcome::Error(c.code)) << c.pattern;
    EXPECT_EQ(o.message, c.message) << c.pattern;
  }
}

// ---------------------------------------------------------------------------------------
// Offsets at the edges of the subject and of a 32-bit integer.

TEST(StressOffsets, EdgesOfTheSubjectAndOfInt32) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    std::string pattern;
    std::string subject;
    int32_t offset;
    Outcome expected;
  };
  const std::vector<Case> cases = {
      {"a*", "abc", 0, Outcome::Error(1006)},
      {"a*", "abc", -1, Outcome::Error(1006)},
      {"a*", "abc", kMin, Outcome::Error(1006)},
      {"a*", "abc", 1, Outcome::Match(1, 1)},
      {"c", "abc", 1, Outcome::Match(3, 1)},
      {"a*", "abc", 4, Outcome::Match(4, 0)},  // length + 1: only the empty text at the end
      {"$", "abc", 4, Outcome::Match(4, 0)},
      {"a", "abc", 4, Outcome::NoMatch()},
      {"(a|b|c)*$", "abc", 4, Outcome::Match(4, 0)},
      {"a*", "abc", 5, Outcome::NoMatch()},  // length + 2
      {"$", "abc", 5, Outcome::NoMatch()},
      {"a*", "abc", kMax, Outcome::NoMatch()},
      {"$", "abc", kMax, Outcome::NoMatch()},
      {"(a)\\1*", "abc", kMax, Outcome::NoMatch()},
      {"a*", "", 1, Outcome::Match(1, 0)},
      {"a*", "", 2, Outcome::NoMatch()},
      {"a*", "", kMax, Outcome::NoMatch()},
      {"a*", "", 0, Outcome::Error(1006)},
      // A malformed pattern is reported whatever the offset: compilation comes first.
      {"(", "abc", kMax, Outcome::Error(103)},
  };
  for (const auto& c : cases) {
    for (bool shortcuts : {true, false}) {
      TRegex re;
      TRegexTestAccess::SetSearchShortcuts(re, shortcuts);
      re.SetExpression(c.pattern);
      re.SetInputString(c.subject);
      EXPECT_EQ(tvf_stress::Run(re, c.offset), c.expected)
          << c.pattern << " on \"" << c.subject << "\" from " << c.offset
          << (shortcuts ? "" : ", no shortcuts");
    }
  }
}

// ---------------------------------------------------------------------------------------
// A NUL ends the subject: nothing behind it is searched or matched.

TEST(StressNul, SubjectEndsAtItsFirstNul) {
  const std::string subject("ab\0cd", 5);
  struct Case {
    std::string pattern;
    int32_t offset;
    Outcome expected;
  };
  const std::vector<Case> cases = {
      {"ab", 1, Outcome::Match(1, 2)},    {"c", 1, Outcome::NoMatch()},
      {"b$", 1, Outcome::Match(2, 1)},    {"$", 3, Outcome::Match(3, 0)},
      {"$", 4, Outcome::NoMatch()},       {".*", 1, Outcome::Match(1, 2)},
      {"[^a]+", 1, Outcome::Match(2, 1)}, {"(.)\\1*", 2, Outcome::Match(2, 1)},
      {"b\\Z", 1, Outcome::Match(2, 1)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Search(c.pattern, subject, c.offset), c.expected) << c.pattern;

  // The next subject of the same length (up to its NUL) reuses the buffer; nothing of the
  // old text may show through.
  TRegex re;
  re.SetExpression("cd");
  re.SetInputString(std::string("abcd", 4));
  EXPECT_EQ(tvf_stress::Run(re), Outcome::Match(3, 2));
  re.SetInputString(std::string("ab\0d", 4));
  EXPECT_EQ(tvf_stress::Run(re), Outcome::NoMatch());
  re.SetInputString(std::string("\0bcd", 4));
  EXPECT_EQ(tvf_stress::Run(re), Outcome::NoMatch());
  EXPECT_EQ(tvf_stress::Run(re, 2), Outcome::NoMatch());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Found by fuzz_search: a complex loop whose body can pass without consuming lets what
// follows the loop begin a match, whatever the loop's minimum; the start filter once left
// those characters out, so the search with shortcuts missed matches the plain one found.

TEST(StressFound, LoopBodiesThatPassEmptyDoNotHideMatchStarts) {
  struct Case {
    std::string pattern;
    std::string subject;
    int32_t offset;
    Outcome expected;
    int32_t group1Position, group1Length;
  };
  const std::vector<Case> cases = {
      {"(a{0,3}){2}x", "x", 1, Outcome::Match(1, 1), 1, 0},
      {"(a{0,3}){2,}", "aab\r\nab cd 12", 3, Outcome::Match(3, 0), 3, 0},
      {"(a{0,1})+?b", "xb", 1, Outcome::Match(2, 1), 2, 0},
      {"(a{0,2}){2}?c", "zc", 1, Outcome::Match(2, 1), 2, 0},
  };
  for (const auto& c : cases) {
    for (bool shortcuts : {true, false}) {
      TRegex re;
      TRegexTestAccess::SetSearchShortcuts(re, shortcuts);
      re.SetExpression(c.pattern);
      re.SetInputString(c.subject);
      EXPECT_EQ(tvf_stress::Run(re, c.offset), c.expected)
          << c.pattern << (shortcuts ? "" : ", no shortcuts");
      EXPECT_EQ(re.MatchPosition(1), c.group1Position) << c.pattern;
      EXPECT_EQ(re.MatchLength(1), c.group1Length) << c.pattern;
    }
  }
}

// Found by fuzz_pcre2: in a loop with a finite maximum, passes that match empty text come
// first in the order of tries (the lazy body takes nothing at first), and only the last pass
// takes the text, so group 1 is "aa" at 1 (as PCRE2 has it too). Ending the loop at the first
// empty pass would split the text over two passes and record "a" at 2.
TEST(StressFound, EmptyPassesOfABoundedLoopComeFirst) {
  struct Case {
    std::string pattern;
    std::string subject;
    int32_t group1Position, group1Length;
  };
  const std::vector<Case> cases = {
      {"(a{0,2}?){2,4}_", "aa_", 1, 2},
      {"(a{0,}?[a-c]{0}){2,4}_", "aa_", 1, 2},
  };
  for (const auto& c : cases) {
    TRegex re;
    re.SetExpression(c.pattern);
    re.SetInputString(c.subject);
    EXPECT_EQ(tvf_stress::Run(re), Outcome::Match(1, 3)) << c.pattern;
    EXPECT_EQ(re.MatchPosition(1), c.group1Position) << c.pattern;
    EXPECT_EQ(re.MatchLength(1), c.group1Length) << c.pattern;
  }
}

// Found by fuzz_pcre2: a bounded loop whose first pass matched empty text must still try a
// second pass that another alternative needs. Here the first pass sets group 2, and only a
// second pass through the other alternative, which needs \2, sets group 3 for the \3 behind
// the loop: the match "x" at 2 exists (PCRE2 finds it too).
TEST(StressFound, EmptyFirstPassDoesNotHideTheSecond) {
  EXPECT_EQ(Search("((a{0,1})|\\2(b{0,1})){1,2}\\3x", "zx"), Outcome::Match(2, 1));
  EXPECT_EQ(Search("((a{0,1})|\\2(b{0,1})){1,2}\\3", "z"), Outcome::Match(1, 0));
}

// Shapes that a backtracker answers in quadratic or exponential time, through TRegex as the
// plug-in calls it, on subjects of a few hundred kilobytes: each search ends with its true
// answer, never 1016 or 1017, and the executor that gave it is the one the planner chose.
// Then the common searches: those a literal scan leads stay on the backtracker, the rest
// take the lazy DFA, and none meets a bound.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Regex.h"
#include "SearchOutcome.h"

using namespace tregex;

namespace {

std::string Repeat(const std::string& unit, int times) {
  std::string s;
  s.reserve(unit.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) s += unit;
  return s;
}

// 50,000 words, each followed by a space: 8,333 rounds of the six (39 characters), then
// "alpha " and "bravo ", 324,999 characters.
std::string Sentence() {
  static const char* const kWords[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"};
  std::string s;
  for (int i = 0; i < 50000; ++i) s += std::string(kWords[i % 6]) + " ";
  return s;
}

// A list of 300 words as pasted from a spreadsheet: "w0x|w1x|...|w299x".
std::string WordList() {
  std::string s;
  for (int i = 0; i < 300; ++i) s += (i ? "|" : "") + std::string("w") + std::to_string(i) + "x";
  return "(" + s + ")";
}

// A pattern of 2,000 characters as a program might write it: 400 pieces "k.*", each letter
// a to y in turn, then "z".
std::string DotStarPieces() {
  std::string s;
  for (int i = 0; i < 400; ++i) s += std::string(1, static_cast<char>('a' + i % 25)) + ".*";
  return s + "z";
}

struct Shape {
  std::string label;
  std::string pattern;
  std::string subject;
  const char* expected;    // every group
  const char* answeredBy;  // LastExecutor
};

std::ostream& operator<<(std::ostream& os, const Shape& s) { return os << s.label; }

class Shapes : public ::testing::TestWithParam<Shape> {};

TEST_P(Shapes, EndWithTheirTrueAnswer) {
  const Shape& s = GetParam();
  TRegex re;
  re.SetExpression(s.pattern);
  re.SetInputString(s.subject);
  EXPECT_EQ(tvf_test::Run(re, 1, tvf_test::kSlots).Describe(), s.expected);
  EXPECT_STREQ(re.LastExecutor(), s.answeredBy);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(SlowForBacktracking, Shapes, ::testing::Values(
    // Every start tries every way out of the run of "a": quadratic.
    Shape{"optional group before a run", "(ab)?a*[cd]", std::string(300000, 'a') + "b",
          "no match", "dfa"},
    Shape{"optional group before a run, ten thousand", "(ab)?a*[cd]",
          std::string(10000, 'a') + "b", "no match", "dfa"},
    Shape{"optional group before a run, matching", "(ab)?a*b", std::string(300000, 'a') + "b",
          "match 0:1+300001", "dfa"},
    // Exponential: the run of "x" splits between the passes in every way.
    Shape{"nested quantifiers", "(x+x+)+y", std::string(300000, 'x') + "z y", "no match",
          "dfa"},
    Shape{"nested quantifiers, matching", "(x+x+)+y", std::string(300000, 'x') + "y",
          "match 0:1+300001 1:1+300000", "dfa"},
    // The same with a count: the run splits between the passes in as many ways as the count
    // raised to its own power.
    Shape{"a counted repeat of a repeat", "(a+){30}b", "b" + std::string(3000, 'a') + "c", "no match",
          "dfa"},
    Shape{"a counted repeat of a repeat, matching", "(a+){30}b", std::string(3000, 'a') + "b",
          "match 0:1+3001 1:3000+1", "dfa"},
    Shape{"two names some lines apart", "x(\\s*[^\\n]+\\s*){0,10}y",
          "x" + Repeat("some words\n", 10000), "no match", "dfa"},
    Shape{"words and spaces before punctuation", "^(\\w+\\s?)*$", Sentence() + "!", "no match",
          "anchored>dfa"},
    Shape{"words and spaces", "^(\\w+\\s?)*$", Sentence(), "match 0:1+324999 1:324994+6",
          "anchored>dfa"},
    // Each "ERROR" tries every place of the rest of the log for "timeout".
    Shape{"dot-star between two words on a log", "ERROR.*timeout",
          "timeout\n" + Repeat("ERROR in module\n", 20000) + "timeou", "no match",
          "backtrack>pikevm"},
    Shape{"dot-star between two words on a log, matching", "ERROR.*timeout",
          Repeat("ERROR in module\n", 20000) + "timeout", "match 0:1+320007", "backtrack"},
    // On the backtracker every alternative would be tried at each "w", far more steps a
    // character than its bounds allow; the literal-set scan answers it alone.
    Shape{"a pasted word list", WordList(), Repeat("w12 w299 ", 30000) + "w299x",
          "match 0:270001+5 1:270001+5", "literals"},
    Shape{"a pattern of 2 KB made by a program", DotStarPieces(), Repeat("abcdefghijklmnopqrstuvwxy", 8000),
          "no match", "dfa"},
    Shape{"a pattern of 2 KB made by a program, matching", DotStarPieces(),
          Repeat("abcdefghijklmnopqrstuvwxy", 8000) + "z", "match 0:1+200001", "dfa"},
    Shape{"alternation in a loop", "(a|b)*c", Repeat("ab", 150000) + "c",
          "match 0:1+300001 1:300000+1", "inner"}));
// clang-format on

std::string Sherlock() {
  std::ifstream in(TVF_SOURCE_DIR "/bench/data/sherlock.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The common searches, each a find-all over the benchmark's text, and the executor that
// answers every search of it: the literal scans alone for an alternation of literals, the
// backtracker where a literal, literals or one character lead the search (the scans skip most
// of the text), the lazy DFA where starts are many, led by a literal inside the program where
// the part before it cannot take that literal's first character (or by a suffix it may take,
// run from the leftmost start that can read up to it), one attempt on the backtracker
// giving back from the end where ".*" leads; never a hand-over, since none meets a bound here.
TEST(Shapes, CommonSearchesTakeThePlannedExecutor) {
  const std::string text = Sherlock();
  ASSERT_GT(text.size(), 500000u);
  struct Common {
    const char* pattern;
    int32_t matches;
    const char* answeredBy;
  };
  // clang-format off
  const Common rows[] = {
      {"Sherlock|Holmes|Watson", 639, "literals"},
      {"(?i)sherlock holmes", 96, "literals"},
      {"(?i)sherlock\\s+holmes", 102, "backtrack"},
      {"\\w+\\s+Holmes", 319, "reverse-suffix"},
      {"[a-zA-Z]+ing", 2824, "reverse-suffix"},
      {"\\b\\w+n\\b", 8366, "dfa"},
      {"(\\w+\\s+){2}Holmes", 91, "reverse-suffix"},
      {"Holmes\\s+Moriarty", 0, "backtrack"},
      {"\\d{4}-\\d\\d-\\d\\d", 0, "backtrack"},
      {".*Holmes.*Watson", 1, "dot-star>backtrack"},
      {"(\\w+)\\s+\\1", 4199, "backtrack"},
      {"[a-q][^u-z]{13}x", 142, "backtrack"},
      {"[\"'][^\"']{0,30}[?!.][\"']", 767, "dfa"},
      {"Sherlock|Street", 158, "literals"},
  };
  // clang-format on
  for (const Common& c : rows) {
    TRegex re;
    re.SetExpression(c.pattern);
    re.SetInputString(text);
    int32_t found = 0;
    for (int32_t at = 1; re.ExecPos(at); ++found) {
      EXPECT_STREQ(re.LastExecutor(), c.answeredBy) << c.pattern << " at " << at;
      at = re.MatchPosition(0) + (re.MatchLength(0) > 0 ? re.MatchLength(0) : 1);
    }
    EXPECT_EQ(found, c.matches) << c.pattern;
    // The last search finds nothing, on the same executor or before any, by the literal every
    // match needs.
    const std::string last = re.LastExecutor();
    EXPECT_TRUE(last == c.answeredBy || last == "none") << c.pattern << ": " << last;
  }
}

}  // namespace

// The literal plans: an alternation of literals answered by the literal-set scan gives the
// backtracker's answer (leftmost, then the earliest alternative, every group), on a table of
// word lists and on generated ones; and the shapes that stay on the executors.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "Regex.h"
#include "RegexTestAccess.h"
#include "SearchOutcome.h"

using namespace tregex;

namespace {

using tvf_test::RunTRegex;

struct LiteralCase {
  const char* pattern;
  const char* subject;
  int32_t offset;
  const char* expected;    // every group
  const char* answeredBy;  // LastExecutor
};

std::ostream& operator<<(std::ostream& os, const LiteralCase& c) {
  return os << c.pattern << " on \"" << c.subject << "\" from " << c.offset;
}

// clang-format off
const LiteralCase kCases[] = {
    // Leftmost first, then the earlier alternative, not the longer one.
    {"ab|abc", "xabc", 1, "match 0:2+2", "literals"},
    {"abc|ab", "xabc", 1, "match 0:2+3", "literals"},
    {"w1|w12|w123", "w123 w12", 1, "match 0:1+2", "literals"},
    {"bc|abcd", "abcd", 1, "match 0:1+4", "literals"},
    {"cat|dog|bird", "a bird, a dog", 1, "match 0:3+4", "literals"},
    {"cat|dog|bird", "a bird, a dog", 4, "match 0:11+3", "literals"},
    {"cat|dog|bird", "a bird, a dog", 12, "no match", "literals"},
    {"cat|dog|bird", "", 1, "no match", "literals"},
    // An empty alternative matches wherever no earlier one does; none after it is reached.
    {"ab||c", "xcab", 1, "match 0:1+0", "literals"},
    {"ab||c", "abc", 1, "match 0:1+2", "literals"},
    {"|ab", "ab", 1, "match 0:1+0", "literals"},
    {"ab|", "x", 2, "match 0:2+0", "literals"},
    {"(ab|)", "xab", 2, "match 0:2+2 1:2+2", "literals"},
    // Groups around the alternation, numbered as the backtracker numbers them.
    {"(b|ab|a)", "cab", 1, "match 0:2+2 1:2+2", "literals"},
    {"((ab|c))", "xxc", 1, "match 0:3+1 1:3+1 2:3+1", "literals"},
    {"(abc)", "zabc", 1, "match 0:2+3 1:2+3", "literals"},
    // Case-insensitive literals, and one literal found by the folded scan.
    {"(?i)ab|CD", "xcD", 1, "match 0:2+2", "literals"},
    {"(?i)sherlock holmes", "Mr. SHERLOCK Holmes", 1, "match 0:5+15", "literals"},
    {"(?i)sherlock holmes", "Mr. SHERLOCK Holme", 1, "no match", "literals"},
    {"(?i)Ab|(?-i)cd", "CD cd aB", 1, "match 0:4+2", "literals"},
    // Word boundaries around the alternation: a literal ending inside a word gives way to a
    // later one that ends at a boundary at the same place.
    {"\\b(ab|abc)\\b", "abc ab", 1, "match 0:1+3 1:1+3", "literals"},
    {"\\b(ab|abc)\\b", "abcd ab", 1, "match 0:6+2 1:6+2", "literals"},
    {"\\b(ab|cd)\\b", "xab cd", 1, "match 0:5+2 1:5+2", "literals"},
    {"\\b(?i)(AB|cd)\\b", "xab Ab", 1, "match 0:5+2 1:5+2", "literals"},
    {"\\bab\\b", "ab", 1, "match 0:1+2", "literals"},
    {"\\bab", "cab ab", 1, "match 0:5+2", "literals"},
    {"ab\\b", "abc ab", 1, "match 0:5+2", "literals"},
    // Shapes that are not one alternation of literals stay on the executors: the lazy DFA
    // where many places may start a match (led by a literal inside the program where one cuts
    // it), the backtracker behind a leading (?i) literal.
    {"a(?i)b|c", "xaB", 1, "match 0:2+2", "dfa"},
    {"(\\b)(ab|c)", "ab", 1, "match 0:1+2 1:1+0 2:1+2", "dfa"},
    {"(ab|c)d", "abd", 1, "match 0:1+3 1:1+2", "inner"},
    {"\\b(ab|)\\b", "ab", 1, "match 0:1+2 1:1+2", "dfa"},
    {"ab|c*", "xab", 1, "match 0:1+0", "dfa"},
    {"xy\\d|(?i)ab\\s", "xy AB ", 1, "match 0:4+3", "dfa"},
    {"(?i)sherlock\\s+holmes", "Mr. SHERLOCK\n Holmes", 1, "match 0:5+16", "backtrack"},
    {"(?i)(sherlock)\\s+holmes", "Mr. SHERLOCK\n Holmes", 1, "match 0:5+16 1:5+8", "backtrack"},
};
// clang-format on

TEST(LiteralPlan, AnswersAsTheBacktracker) {
  for (const LiteralCase& c : kCases) {
    std::string who;
    const auto planned = RunTRegex(c.pattern, kDefaultModifiers, c.subject, c.offset, true,
                                   TExecutorChoice::kPlanned, &who);
    EXPECT_EQ(planned.Describe(), c.expected) << c;
    EXPECT_EQ(who, c.answeredBy) << c;
    // The backtracker at every start: no scan of the plan's decides where it tries.
    const auto alone = RunTRegex(c.pattern, kDefaultModifiers, c.subject, c.offset, false,
                                 TExecutorChoice::kBacktrack);
    EXPECT_EQ(alone.Describe(), c.expected) << c << " (backtracker)";
  }
}

// A companion of the object's own: "a" and "x" are each other's other case, and nothing else
// has one.
char SwapAX(char c, const void*) { return c == 'a' ? 'x' : c == 'x' ? 'a' : c; }

// The word characters and the case companion are the object's own: the literal plan reads the
// same ones as the backtracker.
TEST(LiteralPlan, FollowsTheObjectsWordCharactersAndCaseCompanion) {
  for (const TExecutorChoice choice : {TExecutorChoice::kPlanned, TExecutorChoice::kBacktrack}) {
    TRegex re;
    TRegexTestAccess::SetExecutorChoice(re, choice);
    TRegexTestAccess::WordChars(re) = "ab";
    re.SetExpression("\\b(ab|abc)\\b");
    re.SetInputString("abc abx");
    // "c" is no word character here: "ab" ends at a boundary before it.
    ASSERT_TRUE(re.Exec());
    EXPECT_EQ(re.MatchPosition(0), 1);
    EXPECT_EQ(re.MatchLength(0), 2);
    TRegexTestAccess::SetCaseCompanion(re, SwapAX, nullptr);
    re.SetExpression("(?i)ab|cd");
    re.SetInputString("Ab AB xb");
    ASSERT_TRUE(re.Exec());
    EXPECT_EQ(re.MatchPosition(0), 7);
    EXPECT_EQ(re.MatchLength(0), 2);
    EXPECT_STREQ(re.LastExecutor(), choice == TExecutorChoice::kPlanned ? "literals" : "backtrack");
  }
}

// Word lists drawn at random over a small alphabet, so that literals share prefixes, repeat,
// are empty and occur often, in every one of the shapes the plan takes and in alternations of
// words with tails, against the backtracker alone trying every start, from every offset.
TEST(LiteralPlan, GeneratedWordListsAgreeWithTheBacktracker) {
  std::mt19937 random(20261222);
  const auto pick = [&random](int n) {
    return static_cast<int>(random() % static_cast<unsigned>(n));
  };
  const char alphabet[] = "abAB -";
  int32_t byLiterals = 0, searches = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string list;
    const int words = 1 + pick(8);
    const bool allowEmpty = pick(4) == 0;
    // Some lists have words of two or more letters followed by more than a literal, whose
    // leading literals then only find the starts the backtracker tries.
    static const char* const kTails[] = {"", "", "[ab]?", "b*", "\\b", "a+b"};
    const bool tails = !allowEmpty && pick(4) == 0;
    for (int w = 0; w < words; ++w) {
      if (w) list += "|";
      const int length = tails ? 2 + pick(2) : allowEmpty ? pick(4) : 1 + pick(3);
      for (int k = 0; k < length; ++k) list += "abAB"[pick(4)];
      if (tails) list += kTails[pick(6)];
      if (pick(6) == 0) list += pick(2) ? "(?i)" : "(?-i)";
    }
    // The list bare, in one group, in two, between two \b, before one; or its first word
    // after a \b.
    static const char* const kAround[][2] = {
        {"", ""}, {"(", ")"}, {"((", "))"}, {"\\b(", ")\\b"}, {"(", ")\\b"}};
    const int around = pick(6);
    std::string pattern = around < 5 ? kAround[around][0] + list + kAround[around][1]
                                     : "\\b" + list.substr(0, list.find('|'));
    if (pick(3) == 0) pattern = "(?i)" + pattern;
    std::string subject;
    const int length = pick(16);
    for (int k = 0; k < length; ++k) subject += alphabet[pick(6)];
    for (int32_t offset = 1; offset <= length + 1; ++offset) {
      std::string who;
      const auto planned = RunTRegex(pattern, kDefaultModifiers, subject, offset, true,
                                     TExecutorChoice::kPlanned, &who);
      const auto alone = RunTRegex(pattern, kDefaultModifiers, subject, offset, false,
                                   TExecutorChoice::kBacktrack);
      ASSERT_EQ(planned, alone) << pattern << " on \"" << subject << "\" from " << offset << " ("
                                << who << ")";
      byLiterals += who == "literals";
      ++searches;
    }
  }
  // Most of the shapes drawn are the plan's: the comparison is of the literal scan.
  EXPECT_GT(byLiterals, searches / 2);
}

}  // namespace

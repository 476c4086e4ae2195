// Tables of searches: pattern, modifiers, subject and offset, then the whole answer: every
// group's 1-based position and length, no match, or the error code.
#include <gtest/gtest.h>

#include <string>

#include "Regex.h"
#include "RegexTestAccess.h"
#include "SearchOutcome.h"

using namespace tregex;

namespace {

struct Row {
  const char* pattern;
  const char* mods;  // letters applied to the defaults as "(?...)" would, "" for none
  std::string subject;
  int32_t offset;
  const char* expected;  // "match 0:P+L 1:P+L ..." (groups that took part), "no match", "error N"
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << "/" << r.pattern << "/" << r.mods << " offset " << r.offset;
}

uint32_t Modifiers(const Row& r) {
  uint32_t mods = modCyrillicRanges | modSingleLine | modGreedy;
  EXPECT_TRUE(TRegex::ParseModifierLetters(r.mods, std::char_traits<char>::length(r.mods), mods));
  return mods;
}

std::string Search(const Row& r, bool shortcuts,
                   TExecutorChoice executor = TExecutorChoice::kPlanned,
                   std::string* answeredBy = nullptr) {
  return tvf_test::RunTRegex(r.pattern, Modifiers(r), r.subject, r.offset, shortcuts, executor,
                             answeredBy)
      .Describe();
}

class MatchTable : public ::testing::TestWithParam<Row> {};

TEST_P(MatchTable, GivesTheFirstMatchAndItsGroups) {
  EXPECT_EQ(Search(GetParam(), true), GetParam().expected);
}

TEST_P(MatchTable, GivesTheSameWithoutSearchShortcuts) {
  EXPECT_EQ(Search(GetParam(), false), GetParam().expected);
}

// Each executor a test can choose gives the same answers. A program with an NFA runs on the
// one chosen; one without (a back-reference, a loop over the automaton's budget or nested
// too deep) on the backtracker whatever the choice.
TEST_P(MatchTable, GivesTheSameOnEachExecutor) {
  const Row& r = GetParam();
  const bool hasNfa = tvf_test::HasNfa(r.pattern, Modifiers(r));
  for (const tvf_test::ExecutorCase& e : tvf_test::kForcedExecutors) {
    std::string by;
    EXPECT_EQ(Search(r, true, e.choice, &by), r.expected) << e.name;
    if (by != "none") {
      EXPECT_EQ(by, hasNfa ? e.name : "backtrack") << e.name;
    }
  }
}

// Opcodes that test one position: anchors, line modes, word boundaries, back-references,
// alternation and capture.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Positions, MatchTable, ::testing::Values(
    Row{"a$", "", "a\n", 1, "no match"},                 // "$" is the very end only
    Row{"^b", "", "ab", 2, "no match"},                  // "^" is the subject's start only
    Row{"\\Ab", "m", "a\nb", 1, "no match"},
    Row{"b\\Z", "m", "b\n", 1, "no match"},
    Row{"(?m)^", "", "a\r\nb", 1, "match 0:1+0"},
    Row{"(?m)^", "", "a\r\nb", 2, "match 0:4+0"},      // not after CR, not between CR and LF
    Row{"(?m)^", "", "a\r\nb", 5, "no match"},
    Row{"(?m)$", "", "a\r\nb", 1, "match 0:2+0"},
    Row{"(?m)$", "", "a\r\nb", 3, "match 0:5+0"},
    Row{"(?m)^b", "", "a\nb", 1, "match 0:3+1"},       // a lone LF separates lines
    Row{"(?m)$", "", "a\r", 1, "match 0:2+0"},
    Row{"(?m)$", "", "a\r", 3, "match 0:3+0"},
    Row{"(?m)^$", "", "a\n", 2, "match 0:3+0"},        // the empty line after a final LF
    Row{"(?-s).", "", "\r\na", 1, "match 0:3+1"},
    Row{"(?-s)a.", "", "a\rb", 1, "no match"},
    Row{".", "", "\r", 1, "match 0:1+1"},
    Row{"\\b", "", "ab cd", 2, "match 0:3+0"},
    Row{"\\B", "", "ab cd", 1, "match 0:2+0"},
    Row{"\\B", "", "ab cd", 3, "match 0:5+0"},
    Row{"\\bb", "", "ab", 2, "no match"},              // the character before the offset counts
    Row{"(a)|b\\1", "", "b", 1, "no match"},           // a group that did not take part fails
    Row{"(a*)b\\1", "", "b", 1, "match 0:1+1 1:1+0"},
    Row{"(a)\\1", "", "aA", 1, "no match"},
    Row{"(?i)(a)\\1", "", "aA", 1, "match 0:1+2 1:1+1"},
    Row{"(ab)\\1", "", "aba", 1, "no match"},          // the copy would run past the end
    Row{"a|ab", "", "ab", 1, "match 0:1+1"},
    Row{"(a)b|ac", "", "ac", 1, "match 0:1+2"},        // the failed way's capture is undone
    Row{"(a|b)+", "", "ab", 1, "match 0:1+2 1:2+1"},
    Row{"k", "i", "K", 1, "match 0:1+1"},
    Row{"(?i)1", "", "1", 1, "match 0:1+1"},
    Row{"x(a|b|c)y|x(b)z", "", "xbz", 1, "match 0:1+3 2:2+1"},
    Row{"((a)|b)+", "", "ab", 1, "match 0:1+2 1:2+1 2:1+1"}));  // group 2 keeps its pass
// clang-format on

// Simple repetition and complex loops.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Repetition, MatchTable, ::testing::Values(
    Row{"a{2,3}", "", "aaaa", 1, "match 0:1+3"},
    Row{"a{2,3}?", "", "aaaa", 1, "match 0:1+2"},
    Row{"a+", "", "b", 1, "no match"},
    Row{"a*", "", "b", 1, "match 0:1+0"},
    Row{"a*ab", "", "aaab", 1, "match 0:1+4"},
    Row{"a*?ab", "", "aaab", 1, "match 0:1+4"},
    Row{"a.*?c", "", "abcbc", 1, "match 0:1+3"},
    Row{"a.*c", "", "abcbc", 1, "match 0:1+5"},
    Row{"[a-c]*", "", "abcabd", 1, "match 0:1+5"},
    Row{"(?i)a+", "", "aAab", 1, "match 0:1+3"},
    Row{"a{0}b", "", "ab", 1, "match 0:2+1"},
    Row{"(ab){2}", "", "ababab", 1, "match 0:1+4 1:3+2"},
    Row{"(ab){1,2}?", "", "abab", 1, "match 0:1+2 1:1+2"},
    Row{"(ab){0}x", "", "abx", 1, "match 0:3+1"},
    Row{"(a|ab){1,2}c", "", "abc", 1, "match 0:1+3 1:1+2"},
    Row{"(a|ab){1,2}c", "", "ababc", 1, "match 0:1+5 1:3+2"},
    Row{"(a|ab){2,3}?c", "", "aabc", 1, "match 0:1+4 1:2+2"},
    Row{"(a|b)*?c", "", "abc", 1, "match 0:1+3 1:2+1"},
    Row{"(?-g)(a|b)+", "", "ab", 1, "match 0:1+1 1:1+1"},
    Row{"(?-g)a*?", "", "aa", 1, "match 0:1+0"},          // without g a lazy mark stays lazy
    Row{"a*", "-g", "aa", 1, "match 0:1+0"},
    Row{"(ab)*x", "", "ababx", 1, "match 0:1+5 1:3+2"},
    Row{"(ab)+x", "", "abx", 1, "match 0:1+3 1:1+2"},
    Row{"(ab)?x", "", "x", 1, "match 0:1+1"},
    // Loops followed by loops: a lazy loop that has handed over to the rest of the pattern
    // is left, so the loops after it take its depth and do not pile up.
    Row{"(a){0,2}?(b){0,2}?(c){0,2}?(d){0,2}?(e){0,2}?(f){0,2}?(a){0,2}?(b){0,2}?"
        "(c){0,2}?(d){0,2}?(e){0,2}?(x){1,3}",
        "", "x", 1, "match 0:1+1 12:1+1"},
    Row{"((((((((((a){1}){1}){1}){1}){1}){1}){1}){1}){1}){1}", "", "a", 1,
        "match 0:1+1 1:1+1 2:1+1 3:1+1 4:1+1 5:1+1 6:1+1 7:1+1 8:1+1 9:1+1 10:1+1"},
    Row{"(((((((((((a){1}){1}){1}){1}){1}){1}){1}){1}){1}){1}){1}", "", "a", 1, "error 1014"},
    // A pass that consumed nothing ends its loop instead of cycling.
    Row{"(a{0,3})*", "", "aaaab", 1, "match 0:1+4 1:5+0"},
    Row{"(a{0,3})*b", "", "b", 1, "match 0:1+1 1:1+0"},
    Row{"(a{0,3})+b", "", "aaaab", 1, "match 0:1+5 1:5+0"},
    Row{"(a{0,3}){2,}", "", "", 1, "match 0:1+0 1:1+0"},
    Row{"(a{0,3}){2,5}?b", "", "ab", 1, "match 0:1+2 1:2+0"},
    Row{"(a*)(\\1)*", "", "b", 1, "match 0:1+0 1:1+0 2:1+0"},
    Row{"(a*)(\\1)*b", "", "aab", 1, "match 0:1+3 1:1+2"},
    // The empty pass ends the loop at once: no later pass may take "A" with group 2 or 3
    // still set by it, so "\\2" and "\\3" find no group text.
    Row{"(\\b(|x)\\2{0,2}|A)*c\\2", "", "AcB", 1, "no match"},
    Row{"(\\b(|x)\\2{0,2}|A)*c", "", "AcB", 1, "match 0:1+2 1:1+1"},
    Row{"((\\b(|x)\\3{0,2}|A)+c\\3)", "", "AcB", 1, "no match"},
    Row{"((\\b(|x)\\3{0,2}|A)+?c\\3)", "", "AcB", 1, "no match"},
    Row{"((\\b(|x)\\3{0,2}|A){1,}c\\3)", "", "AcB", 1, "no match"},
    Row{".[ab](.{0,}){2}\\b", "-g", "aba\r_", 1, "match 0:1+3 1:3+1"},  // both passes made
    // A loop with an upper bound cannot cycle, so its empty passes are made as any other:
    // a later pass may take another way than the first and set what the rest needs.
    Row{"(a{0,2}?){2,4}_", "", "aa_", 1, "match 0:1+3 1:1+2"},
    Row{"((a{0,1})|\\2(b{0,1})){1,2}\\3x", "", "zx", 1, "match 0:2+1 1:2+0 2:2+0 3:2+0"},
    Row{"((a{0,1})|\\2(b{0,1})){1,2}\\3", "", "z", 1, "match 0:1+0 1:1+0 2:1+0 3:1+0"},
    // ... and a bound far above what the subject can use meets the step bound, not a hang.
    Row{"(a{0,3}){2,99999999}", "", "b", 1, "error 1017"},
    // A repeated back-reference steps by whole copies of its text.
    Row{"(ab)\\1*", "", "abababx", 1, "match 0:1+6 1:1+2"},
    Row{"(ab)\\1*ab", "", "ababab", 1, "match 0:1+6 1:1+2"},
    Row{"(ab)\\1*?ab", "", "ababab", 1, "match 0:1+4 1:1+2"},
    Row{"(ab)\\1{2}", "", "abababab", 1, "match 0:1+6 1:1+2"},
    Row{"(ab)\\1{3}", "", "ababab", 1, "no match"},
    Row{"(?i)(ab)\\1+", "", "abABaB", 1, "match 0:1+6 1:1+2"},
    Row{"(a*)\\1*b", "", "b", 1, "match 0:1+1 1:1+0"},     // an empty text matches once
    Row{"(a*)\\1{3}b", "", "b", 1, "match 0:1+1 1:1+0"},
    Row{"(a*)\\1+?b", "", "xb", 1, "match 0:2+1 1:2+0"},
    Row{"(x)?\\1*b", "", "b", 1, "match 0:1+1"}));         // a group that did not take part
// clang-format on

// Nodes that each take one character, back to back: a start that fails at any of them, at
// the subject's end, or in one of several ways.
// clang-format off
INSTANTIATE_TEST_SUITE_P(NodesInARow, MatchTable, ::testing::Values(
    Row{"\\d{4}-\\d\\d-\\d\\d", "", "x2024-01-0 2024-01-02", 1, "match 0:12+10"},
    Row{"\\d\\d-\\d\\d", "", "12-3", 1, "no match"},
    Row{"\\d\\d-\\d\\d", "", "1-23 12-34", 1, "match 0:6+5"},
    Row{"(a\\d|b)\\d", "", "a5 b5", 1, "match 0:4+2 1:4+1"},
    Row{"(a\\d|b)\\d", "", "a56", 1, "match 0:1+3 1:1+2"},
    Row{"(x[ab])(\\d)y", "", "xa1 xb2y", 1, "match 0:5+4 1:5+2 2:7+1"},
    Row{"ab[^c]d", "", "abcd abxd", 1, "match 0:6+4"},
    Row{"a.\\Dc", "", "aaac", 1, "match 0:1+4"},
    Row{"[ab]\\d", "i", "A1", 1, "match 0:1+2"},
    Row{"x\\d\\d|x\\d", "", "x1", 1, "match 0:1+2"},
    Row{"\\d{2}x", "", "1x12x", 1, "match 0:3+3"},
    Row{"[ab]{3}\\d", "", "ab abb1", 1, "match 0:4+4"},
    Row{"x\\d{2}", "", "x1x12", 1, "match 0:3+3"},              // a count at the end of the row
    Row{"(\\d{2})(\\d)", "", "1234", 1, "match 0:1+3 1:1+2 2:3+1"},
    Row{"\\d{2}?[a-c]", "", "12d12c", 1, "match 0:4+3"},
    Row{"\\d{2}\\d{2}", "", "123x1234", 1, "match 0:5+4"}));
// clang-format on

// The search driver: offsets, shortcuts and errors.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Driver, MatchTable, ::testing::Values(
    Row{"a", "", "ab", 0, "error 1006"},
    Row{"a", "", "ab", 4, "no match"},
    Row{"a*", "", "ab", 3, "match 0:3+0"},
    Row{"$", "", "ab", 3, "match 0:3+0"},
    Row{"a", "", "ab", 3, "no match"},
    Row{"$", "", "ab", 1, "match 0:3+0"},
    Row{"^a", "", "aa", 2, "no match"},
    Row{"^a", "", "aa", 1, "match 0:1+1"},
    Row{"(?m)$", "", "a\r\nb", 1, "match 0:2+0"},
    Row{"$", "m", "a\r\nb", 1, "match 0:2+0"},
    Row{"$", "", "a\r\nb", 1, "match 0:5+0"},
    Row{"k", "i", "xK", 1, "match 0:2+1"},
    Row{"x*yz", "", "xxy", 1, "no match"},
    Row{"x*yz", "", "xyz", 2, "match 0:2+2"},
    Row{"b*abc", "", "abxabc", 2, "match 0:4+3"},          // the literal is looked for from the offset
    Row{"ab", "", "aab", 1, "match 0:2+2"},                // firstChar: a failed try goes on after it
    Row{"a*", "", "", 1, "match 0:1+0"},
    Row{"a", "", "", 1, "no match"},
    Row{"[xy]|$", "", "ab", 1, "match 0:3+0"},
    Row{"b|\\b", "", " a", 2, "match 0:2+0"},
    Row{"b", "", std::string("a\0b", 3), 1, "no match"},   // a NUL ends the subject
    Row{"$", "", std::string("ab\0c", 4), 1, "match 0:3+0"},
    Row{"a*", "", std::string("ab\0c", 4), 4, "no match"}));
// clang-format on

TEST(MatchState, FailedSearchLeavesNoGroups) {
  TRegex re;
  re.SetExpression("(a)b");
  re.SetInputString("ab");
  ASSERT_TRUE(re.Exec());
  EXPECT_EQ(re.MatchPosition(1), 1);
  EXPECT_FALSE(re.ExecPos(2));
  for (int n = 0; n < kGroupSlots; ++n) {
    EXPECT_EQ(re.MatchPosition(n), -1) << n;
    EXPECT_EQ(re.MatchLength(n), -1) << n;
  }
}

TEST(MatchState, AMatchKeepsNoGroupOfTheMatchBefore) {
  // The first match sets the last group, the second only the first: every slot, the last
  // one's too, must come back none between the searches.
  TRegex re;
  re.SetExpression("(a)|(b)|(c)|(d)|(e)|(f)|(g)|(h)|(i)|(j)|(k)|(l)|(m)|(n)");
  re.SetInputString("na");
  ASSERT_TRUE(re.ExecPos(1));
  EXPECT_EQ(re.MatchPosition(14), 1);
  EXPECT_EQ(re.MatchLength(14), 1);
  ASSERT_TRUE(re.ExecPos(2));
  EXPECT_EQ(re.MatchPosition(1), 2);
  for (int n = 2; n < kGroupSlots; ++n) {
    EXPECT_EQ(re.MatchPosition(n), -1) << n;
    EXPECT_EQ(re.MatchLength(n), -1) << n;
  }
}

TEST(MatchState, SearchWithoutSubjectOrPatternRaises) {
  TRegex noSubject;
  noSubject.SetExpression("a");
  try {
    noSubject.Exec();
    FAIL() << "no error";
  } catch (const ERegex& e) {
    EXPECT_EQ(e.code, 1005);
    EXPECT_STREQ(e.what(), "TRegex(exec): No Input String Specified");
  }
  TRegex noPattern;
  noPattern.SetInputString("a");
  try {
    noPattern.Exec();
    FAIL() << "no error";
  } catch (const ERegex& e) {
    EXPECT_EQ(e.code, 1003);
  }
}

TEST(MatchState, SearchAfterAnErrorStartsClean) {
  TRegex re;
  re.SetExpression("(((((((((((a){1}){1}){1}){1}){1}){1}){1}){1}){1}){1}){1}|b");
  re.SetInputString("ab");
  EXPECT_THROW(re.Exec(), ERegex);
  re.SetExpression("(a)(b)");
  ASSERT_TRUE(re.Exec());
  EXPECT_EQ(re.MatchPosition(2), 2);
  EXPECT_EQ(re.MatchPosition(3), -1);
}

TEST(MatchState, NewSubjectOfTheSameLengthIsMeasuredAgain) {
  // The buffer of the old subject is reused for a new one of the same length, whose NUL
  // then ends it earlier.
  TRegex re;
  re.SetExpression("$");
  re.SetInputString("abcd");
  ASSERT_TRUE(re.Exec());
  EXPECT_EQ(re.MatchPosition(0), 5);
  re.SetInputString(std::string("ab\0d", 4));
  ASSERT_TRUE(re.Exec());
  EXPECT_EQ(re.MatchPosition(0), 3);
  EXPECT_FALSE(re.ExecPos(5));
}

TEST(MatchState, SuccessiveSearchesOnOneObject) {
  // The positions that `tvregex count` walks through: each search starts after the last.
  TRegex re;
  re.SetExpression("a|(b)");
  re.SetInputString("xaby");
  ASSERT_TRUE(re.ExecPos(1));
  EXPECT_EQ(re.MatchPosition(0), 2);
  EXPECT_EQ(re.MatchPosition(1), -1);
  ASSERT_TRUE(re.ExecPos(3));
  EXPECT_EQ(re.MatchPosition(0), 3);
  EXPECT_EQ(re.MatchPosition(1), 3);
  EXPECT_FALSE(re.ExecPos(4));
}

}  // namespace

// Searches built around the places where a search may skip work: start positions passed over
// by a scan, tries of a repeat or an alternative left out, a subject replaced by a shorter one.
// Each answer is written out and must be the same with the search shortcuts on and off.
#include <gtest/gtest.h>

#include <string>

#include "Regex.h"
#include "RegexTestAccess.h"
#include "SearchOutcome.h"

using namespace tregex;

namespace {

struct Row {
  const char* pattern;
  std::string subject;
  int32_t offset;
  const char* expected;  // "match 0:P+L 1:P+L ..." (groups that took part) or "no match"
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << "/" << r.pattern << "/ on \"" << r.subject << "\" from " << r.offset;
}

constexpr uint32_t kDefaults = modCyrillicRanges | modSingleLine | modGreedy;

std::string Search(const Row& r, bool shortcuts,
                   TExecutorChoice executor = TExecutorChoice::kPlanned,
                   std::string* answeredBy = nullptr) {
  return tvf_test::RunTRegex(r.pattern, kDefaults, r.subject, r.offset, shortcuts, executor,
                             answeredBy)
      .Describe();
}

class Shortcut : public ::testing::TestWithParam<Row> {};

TEST_P(Shortcut, FindsTheFirstMatch) { EXPECT_EQ(Search(GetParam(), true), GetParam().expected); }

TEST_P(Shortcut, FindsTheSameWithoutShortcuts) {
  EXPECT_EQ(Search(GetParam(), false), GetParam().expected);
}

// The executors over the NFA take none of the backtracker's start shortcuts, and must find the
// same; a program without an NFA stays on the backtracker.
TEST_P(Shortcut, FindsTheSameOnEachExecutor) {
  const Row& r = GetParam();
  const bool hasNfa = tvf_test::HasNfa(r.pattern, kDefaults);
  for (const tvf_test::ExecutorCase& e : tvf_test::kForcedExecutors) {
    std::string by;
    EXPECT_EQ(Search(r, true, e.choice, &by), r.expected) << e.name;
    if (by != "none") {
      EXPECT_EQ(by, hasNfa ? e.name : "backtrack") << e.name;
    }
  }
}

// A pattern that opens with a repeat of one character: a failed start inside the run it took
// is hopeless only when the repeat is unbounded.
// clang-format off
INSTANTIATE_TEST_SUITE_P(LeadingRepeat, Shortcut, ::testing::Values(
    Row{"\\w+\\s+Holmes", "Mr Sherlock Holmes", 1, "match 0:4+15"},
    Row{"\\w{1,3}x", "aaaax", 1, "match 0:2+4"},       // bounded: the start at 2 matches
    Row{"\\w{2,}x", "aaaax", 1, "match 0:1+5"},
    Row{"\\w+?x", "aaax", 1, "match 0:1+4"},
    Row{"a*b", "aacab", 1, "match 0:4+2"},
    Row{"(?i)a+b", "AaAcab", 1, "match 0:5+2"},
    Row{"a+(b)\\1", "aabb", 1, "match 0:1+4 1:3+1"},
    Row{"[a-z]+ing", "sing bring", 2, "match 0:6+5"},
    Row{"\\w+n\\b", "nnnx ann", 1, "match 0:6+3"},
    Row{"a+$", "aab aa", 1, "match 0:5+2"},
    Row{"\\d+x", "12 34x", 1, "match 0:4+3"}));

// Alternatives that open with a literal: those whose first character cannot match are left
// out, and the others still come in pattern order.
INSTANTIATE_TEST_SUITE_P(Alternatives, Shortcut, ::testing::Values(
    Row{"Sherlock|Street", "xxStreet", 1, "match 0:3+6"},
    Row{"Sherlock|Street", "SherlockSherlock", 4, "match 0:9+8"},
    Row{"ab|ac|b", "ac", 1, "match 0:1+2"},
    Row{"xa|xb|y", "xxb", 1, "match 0:2+2"},
    Row{"ab|[a-z]c", "ac", 1, "match 0:1+2"},
    Row{"b|ab|a", "ab", 1, "match 0:1+2"},             // first way wins, not the longest
    Row{"a|$", "b", 1, "match 0:2+0"},                 // at the end only "$" can match
    Row{"(ab|ac)d", "acd", 1, "match 0:1+3 1:1+2"},
    Row{"(ab)*c", "ababc", 1, "match 0:1+5 1:3+2"},
    Row{"(?i)Sher|str", "xSTR", 1, "match 0:2+3"},
    Row{"(?i)abc|ABD|x", "abd", 1, "match 0:1+3"},
    Row{"(?i)k|q", "K", 1, "match 0:1+1"}));

// Alternations of many literals, whose starts are found by their first two characters (of
// either case under (?i)); an alternative of another kind, or shorter than two characters,
// keeps every start that its first character allows.
INSTANTIATE_TEST_SUITE_P(AlternativesByTwoCharacters, Shortcut, ::testing::Values(
    Row{"Sherlock|Holmes|Watson|Irene", "SxHxWaIrene", 1, "match 0:7+5"},
    Row{"ab|cd|ef|gh", "xgh", 1, "match 0:2+2"},
    Row{"ab|cd|ef|gh", "xxa", 1, "no match"},          // a first character one before the end
    Row{"ab|cd|ef|gh", "abab", 2, "match 0:3+2"},
    Row{"abc|abd|ab|xy", "abd", 1, "match 0:1+3"},     // pattern order among equal pairs
    Row{"(?i)ab|cd|ef|gh", "xEF", 1, "match 0:2+2"},
    Row{"(?i)ab|cd|ef|gh", "aXcD", 1, "match 0:3+2"},
    Row{"(?i)Sherlock|Holmes|Watson|Irene", "hOLMES", 1, "match 0:1+6"},
    Row{"ab|cd|ef|g", "xg", 1, "match 0:2+1"},
    Row{"ab|cd|ef|[g]h", "gh", 1, "match 0:1+2"},
    Row{"ab|cd|ef|$", "x", 1, "match 0:2+0"},
    Row{"(ab|ac|ad|ae)+x", "aeabx", 1, "match 0:1+5 1:3+2"},
    Row{"(ab|ac)*ad", "abacad", 1, "match 0:1+6 1:3+2"}));

// A repeat followed by a node that needs a certain character: counts after which that
// character is missing are not tried, and every other count still is.
INSTANTIATE_TEST_SUITE_P(RepeatThenClass, Shortcut, ::testing::Values(
    Row{"\\w+\\s+x", "ab  x", 1, "match 0:1+5"},
    Row{"a+[ab]c", "aaac", 1, "match 0:1+4"},
    Row{"a*a{2}b", "aaab", 1, "match 0:1+4"},
    Row{"x*\\d+", "xx12", 1, "match 0:1+4"},
    Row{"a+?[bc]", "aab", 1, "match 0:1+3"},
    Row{"a*[^b]", "aa", 1, "match 0:1+2"},             // the end is no character of [^b]
    Row{"a*\\D", "aa", 1, "match 0:1+2"},
    Row{"a{0,5}\\d", "aaa", 1, "no match"},
    Row{"(a)\\1*[ab]", "aaab", 1, "match 0:1+4 1:1+1"}));

// What must follow a repeat is looked for behind group marks, comments, assertions and single
// alternatives, up to the node that takes the next character; a choice there, or a group that
// a back-reference reads, leaves every count to be tried.
INSTANTIATE_TEST_SUITE_P(RepeatThenMarks, Shortcut, ::testing::Values(
    Row{"(\\w+)=(\\d+)", "ab=x cd=12", 1, "match 0:6+5 1:6+2 2:9+2"},
    Row{"(a+)b", "aab", 1, "match 0:1+3 1:1+2"},
    Row{"(\\w+)\\s", "ab cd", 1, "match 0:1+3 1:1+2"},
    Row{"[ab]+(a)", "aba", 1, "match 0:1+3 1:3+1"},        // overlapping: gives back one
    Row{"(\\d+)(\\d)", "123", 1, "match 0:1+3 1:1+2 2:3+1"},
    Row{"(a+?)(b)", "aab", 1, "match 0:1+3 1:1+2 2:3+1"},
    Row{"a+\\b ", "aa ", 1, "match 0:1+3"},
    Row{"\\w*(\\b)x", "ab x", 1, "match 0:4+1 1:4+0"},
    Row{"\\w+(?#c)x", "abx", 1, "match 0:1+3"},
    Row{"a+(b|c)", "aac", 1, "match 0:1+3 1:3+1"},         // a choice: every count
    Row{"(?i)[a-z]+ly\\b", "Only badly", 1, "match 0:1+4"},  // either case of the literal
    Row{"(?i)a+LY", "aaly", 1, "match 0:1+4"},
    Row{"(?i)\\d+A", "12a", 1, "match 0:1+3"},
    Row{"(\\w+)\\s+\\1", "the cat cat", 1, "match 0:5+7 1:5+3"}));

// A back-reference right behind a repeat needs its text's first character there, and never
// matches while its group is not set; a repeat closed by that group's own mark leaves every
// count to be tried, for the text then ends where the count does.
INSTANTIATE_TEST_SUITE_P(RepeatBeforeBackReference, Shortcut, ::testing::Values(
    Row{"(a)?b\\s*\\1", "b a", 1, "no match"},
    Row{"(a)?b\\s*\\1", "ab a", 1, "match 0:1+4 1:1+1"},
    Row{"(a+)\\1", "aaaa", 1, "match 0:1+4 1:1+2"},
    Row{"(a*)b\\s*\\1c", "b  c", 1, "match 0:1+4 1:1+0"},   // an empty text needs nothing
    Row{"(ab)\\1*\\1x", "abababx", 1, "match 0:1+7 1:1+2"},
    Row{"(?i)(a)\\s*\\1", "a A", 1, "match 0:1+3 1:1+1"},
    Row{"(\\w)\\w*\\1", "abcb", 1, "match 0:2+3 1:2+1"},
    Row{"(?-s)(a).*\\1", "abab\na", 1, "match 0:1+3 1:1+1"},
    Row{"(?-s)(a).*?\\1", "abab\na", 1, "match 0:1+3 1:1+1"},
    // A start inside a word takes the rest of the run the first start counted; a run that
    // its maximum cut short is counted again.
    Row{"(\\w+)\\s+\\1", "xab ab", 1, "match 0:2+5 1:2+2"},
    Row{"(\\w{1,3})\\s\\1", "abcde cde", 1, "match 0:3+7 1:3+3"},
    Row{"(?-s)(.+)=\\1", "xab=ab", 1, "match 0:2+5 1:2+2"}));

// A pattern that opens with a group of one repeated set, a separator from a set of its own and
// the group's back-reference: a start is tried only where the rest of its run stands again
// behind the separator's run. Starts that look hopeless but are not, and shapes that look
// alike but take other ways.
INSTANTIATE_TEST_SUITE_P(RepeatedText, Shortcut, ::testing::Values(
    Row{"(\\w+)\\s+\\1", "the the", 1, "match 0:1+7 1:1+3"},
    Row{"(\\w+)\\s+\\1", "ab b", 1, "match 0:2+3 1:2+1"},
    Row{"(\\w+)\\s+\\1", "a  a", 1, "match 0:1+4 1:1+1"},
    Row{"(\\w+)\\s+\\1", "xa a", 1, "match 0:2+3 1:2+1"},
    Row{"(\\w+)\\s+\\1", "aa aab", 1, "match 0:1+5 1:1+2"},      // the copy may go on
    Row{"(\\w+)\\s+\\1", "a\n\ta", 1, "match 0:1+4 1:1+1"},
    Row{"(\\w+)\\s+\\1", "ab a", 1, "no match"},                 // no room for "ab"
    Row{"(\\w+)\\s+\\1", "ab ", 1, "no match"},
    Row{"(\\w+)\\s+\\1", "abab ab", 3, "match 0:3+5 1:3+2"},      // from inside a word
    Row{"(\\w+)\\s+\\1", "ab ab ab", 2, "match 0:4+5 1:4+2"},
    Row{"(?i)(\\w+)\\s+\\1", "The the", 1, "match 0:1+7 1:1+3"},
    Row{"(?i)(\\w+)\\s+\\1", "xaB Ab", 1, "match 0:2+5 1:2+2"},
    Row{"(\\w+)\\s+\\1", "The the", 1, "no match"},
    Row{"(\\w+?)\\s+\\1", "xab ab", 1, "match 0:2+5 1:2+2"},     // lazy: still the whole run
    Row{"(\\w{1,2})\\s\\1", "abc bc", 1, "match 0:2+5 1:2+2"},   // a count above the maximum
    Row{"(\\w{3,})\\s+\\1", "ab ab abc abc", 1, "match 0:7+7 1:7+3"},
    Row{"(\\w)\\s+\\1", "ab b", 1, "match 0:2+3 1:2+1"},         // a group of one node
    Row{"(\\w+)\\s{1,2}\\1", "ab   ab b", 1, "match 0:7+3 1:7+1"},  // a gap beyond its count
    Row{"(\\w+) \\1", "ab  b b", 1, "match 0:5+3 1:5+1"},         // a separator of one node
    Row{"(\\d+)-\\1", "12-2 7-7", 1, "match 0:2+3 1:2+1"},
    Row{"\\b(\\w+)\\s+\\1\\b", "xab ab abc", 1, "no match"},
    Row{"\\b(\\w+)\\s+\\1\\b", "xab ab ab", 1, "match 0:5+5 1:5+2"},
    Row{"(\\w+)\\s+\\1x", "ab abab abx", 1, "match 0:6+6 1:6+2"},
    // Separators that share characters with the group, groups with more in them, another
    // group's back-reference: no such test, every start tried.
    Row{"(\\w+)\\w\\1", "abxab", 1, "match 0:1+5 1:1+2"},
    Row{"(\\w+)\\s*\\1", "abab", 1, "match 0:1+4 1:1+2"},
    Row{"(\\w+x?)\\s+\\1", "ax ax", 1, "match 0:1+5 1:1+2"},
    Row{"(x)?(\\w+)\\s+\\1", "ab ab", 1, "no match"},           // group 1 takes no part
    Row{"(x)?(\\w+)\\s+\\1", "xab xab", 1, "match 0:1+5 1:1+1 2:2+2"},
    Row{"(\\w+)\\s+\\1|(b)", "ab a b", 1, "match 0:2+1 2:2+1"}));

// Starts chosen by a scan: a word boundary, a single first character, a leading literal.
// A leading "\b" before word characters passes over the rest of each word.
INSTANTIATE_TEST_SUITE_P(StartScan, Shortcut, ::testing::Values(
    Row{"\\b\\w+n\\b", "xn an", 1, "match 0:1+2"},
    Row{"\\b\\w+n\\b", "annx nn", 1, "match 0:6+2"},
    Row{"\\b\\w+n\\b", "xann ban", 2, "match 0:6+3"},   // from inside a word
    Row{"\\bn", "an n", 1, "match 0:4+1"},
    Row{"\\bn\\w*", "nab", 1, "match 0:1+3"},             // at the subject's start
    Row{"\\bthe", "otherthe,the", 1, "match 0:10+3"},
    Row{"\\b\\d+\\b", "a12 34", 1, "match 0:5+2"},
    Row{"\\b(\\w)\\w*\\1\\b", "abcb abca", 1, "match 0:6+4 1:6+1"},
    Row{"\\bcd|cd", "xcd", 1, "match 0:2+2"},               // two ways: no word scan
    Row{"\\b\\W", "ab,", 1, "match 0:3+1"},               // starts with no word character
    Row{"\\b", "  ab", 1, "match 0:3+0"},
    Row{"\\b", "ab", 2, "match 0:3+0"},                // at the end, after a word character
    Row{"\\b", "", 1, "no match"},
    Row{"the", "tthe", 1, "match 0:2+3"},
    Row{"Scotland Yard", "Scotland Scotland Yard", 1, "match 0:10+13"},
    Row{"ab", "xa", 1, "no match"},                    // the literal runs past the end
    Row{"abc", "abab", 1, "no match"},
    Row{"ab", "abab", 2, "match 0:3+2"},
    Row{"ab", "xab", 1, "match 0:2+2"},
    Row{"abc", "ababc", 1, "match 0:3+3"},
    Row{"(?i)abc", "xABc", 1, "match 0:2+3"},
    Row{"(?i)abcde", "xabcd", 1, "no match"},          // too little text left for it
    Row{"(?i)ab", "aB", 1, "match 0:1+2"},
    Row{"(?i)sherlock holmes", "SHERLOCK sherlock HOLMES", 1, "match 0:10+15"}));

// A repeat that leads a group or a loop: a failed start rules out the starts inside its run
// only where no back-reference reads the group and the loop must make a pass.
INSTANTIATE_TEST_SUITE_P(RepeatInsideLeadingGroup, Shortcut, ::testing::Values(
    Row{"(\\w+\\s+){2}Holmes", "ab cd ef Holmes", 1, "match 0:4+12 1:7+3"},
    Row{"(\\w+x){1,2}y", "aaxy", 1, "match 0:1+4 1:1+3"},
    Row{"(a+)b\\1", "aaaba", 1, "match 0:3+3 1:3+1"},    // the group's text tells starts apart
    Row{"(a+){0,2}b", "aab", 1, "match 0:1+3 1:1+2"},
    Row{"(a*b){1,2}c", "aabab c", 1, "no match"},
    Row{"(a+b?){2}c", "aaxaac", 1, "match 0:4+3 1:5+1"},
    Row{"((a+)x)+y", "aaxaxy", 1, "match 0:1+6 1:4+2 2:4+1"}));

// A greedy repeat whose successor needs a character the repeat cannot take keeps only its
// largest count; one whose successor may take one of its characters, or may match empty,
// still gives back.
INSTANTIATE_TEST_SUITE_P(RepeatGivesBackOnlyWhereItMust, Shortcut, ::testing::Values(
    Row{"\\d+\\D", "123x", 1, "match 0:1+4"},
    Row{"[ab]+[bc]d", "abbd", 1, "match 0:1+4"},       // overlapping sets: gives back one
    Row{"a+b{0,2}a", "aaa", 1, "match 0:1+3"},         // the successor may be empty
    Row{"a+b*a", "aaa", 1, "match 0:1+3"},
    Row{"a+b+?c", "aabbc", 1, "match 0:1+5"},
    Row{"a+b{2,}c", "aabc", 1, "no match"},
    Row{"\\w+\\s+\\w+\\s+Holmes", "Mr  Sherlock Holmes", 1, "match 0:1+19"},
    Row{"[^x]+x", "abx", 1, "match 0:1+3"},
    Row{"x*[^x]", "xx", 1, "no match"},
    // Counts tried only where the successor's character follows, greedy and lazy.
    Row{"[^\"]{0,5}[?!]", "ab?c!d", 1, "match 0:1+5"},
    Row{"[^\"]{0,5}?[?!]", "ab?c!d", 1, "match 0:1+3"},
    Row{".*\\d", "a1b2c", 1, "match 0:1+4"},
    Row{".*?\\d", "a1b2c", 1, "match 0:1+2"},
    Row{"(a)\\1*[ab]", "aaab", 2, "match 0:2+3 1:2+1"},
    Row{"a*[^a]", "aaa", 1, "no match"},           // the end is no character of the class
    // Runs of a class counted up to the subject's end, which a class of code 0 must not pass.
    Row{"[^wxyz]+$", "abc", 1, "match 0:1+3"},
    Row{"[^wxyz]*", "ab", 2, "match 0:2+1"},
    Row{"[a-c]+d", "abcabe abd", 1, "match 0:8+3"},
    Row{"[a-c]{1,2}$", "abc", 1, "match 0:2+2"}));

// Loops of "." under (?-s), which stop at a line's end: the general "*" and "+", the complex
// loops of braces and of lazy quantifiers, each run like a simple repeat of the same counts.
// Ten complex loops may be active; the eleventh, here a loop of ".", still raises the error.
INSTANTIATE_TEST_SUITE_P(LoopOfOneCharacter, Shortcut, ::testing::Values(
    Row{"(?-s).*", "ab\r\ncd", 1, "match 0:1+2"},
    Row{"(?-s).*", "ab\r\ncd", 3, "match 0:3+0"},
    Row{"(?-s).+", "ab\r\ncd", 3, "match 0:5+2"},
    Row{"(?-s).+", "", 1, "no match"},
    Row{"(?-s).*", "", 1, "match 0:1+0"},
    Row{"(?-s).*=", "a=b=c\nd=", 1, "match 0:1+4"},    // gives back to the last "=" of its line
    Row{"(?-s).*?=", "a=b=c\nd=", 1, "match 0:1+2"},
    Row{"(?-s).+?=", "=a=", 1, "match 0:1+3"},
    Row{"(?-s).+?$", "ab\ncd", 1, "match 0:4+2"},
    Row{"(?-s).{2,}x", "axbx\nx", 1, "match 0:1+4"},
    Row{"(?-s).{2,3}?x", "abxcx", 1, "match 0:1+3"},
    Row{"(?-s).{3}", "ab\ncde", 1, "match 0:4+3"},
    Row{"(?-s).*\\d", "a1b2\n3", 1, "match 0:1+4"},
    Row{"(?-s)x.*$", "x1\r\nx2", 1, "match 0:5+2"},
    Row{"(?m-s)x.*$", "x1\r\nx2", 1, "match 0:1+2"},
    Row{"(?-s)(.*)(.*)=", "ab=c=\nx=", 1, "match 0:1+5 1:1+4 2:5+0"},
    Row{"(?-s)(.+)\\1", "abab\nab", 1, "match 0:1+4 1:1+2"},
    Row{"(?-s)a.*?(b|c)", "axcb", 1, "match 0:1+3 1:3+1"},
    Row{"(?-s)(a.+)+b", "aab\nab", 2, "no match"},
    Row{"(?-s).*b", "aaa\nab", 1, "match 0:5+2"},       // a failed start's line passed over
    Row{"(?-s).*?b", "aaa\nab", 1, "match 0:5+2"},
    Row{"((((((((((?-s).{2}){1}){1}){1}){1}){1}){1}){1}){1}){1}", "\nab", 1,
        "match 0:2+2 1:2+2 2:2+2 3:2+2 4:2+2 5:2+2 6:2+2 7:2+2 8:2+2 9:2+2"},
    Row{"(((((((((((?-s).{2}){1}){1}){1}){1}){1}){1}){1}){1}){1}){1}", "\nab", 1,
        "error 1014"}));

// A pattern that begins with "^" under (?m) is tried only where a line begins: the subject's
// start, past a separator, past a whole CR LF pair (never between its two characters), and
// at the end after a separator; the start characters still rule out the rest.
INSTANTIATE_TEST_SUITE_P(LineStarts, Shortcut, ::testing::Values(
    Row{"(?m)^\\d", "a1\r\n2", 1, "match 0:5+1"},
    Row{"(?m)^", "a\r\n", 2, "match 0:4+0"},
    Row{"(?m)^$", "a\n\nb", 1, "match 0:3+0"},
    Row{"(?m-s)^.*error.*$", "ok\r\nan error x\r\nerror", 1, "match 0:5+10"},
    Row{"(?m)^\\w", "aa\na", 2, "match 0:4+1"},
    Row{"(?m)^\\w", "ba", 2, "no match"},
    Row{"(?m)^\\w", "b\na", 3, "match 0:3+1"},     // the offset itself begins a line
    Row{"(?m)^\\d", "b\r\r1", 1, "match 0:4+1"},
    Row{"(?m)(^\\d)+", "a1\n2", 1, "match 0:4+1 1:4+1"},
    Row{"(?m)(?#c)(^\\d)", "b\n1", 1, "match 0:3+1 1:3+1"},
    Row{"(?m)^\\w+", "  ab\nc", 1, "match 0:6+1"},
    Row{"(?m)^\\w*$", "ab \n", 1, "match 0:5+0"},
    Row{"(?m)^\\w", "", 1, "no match"},
    Row{"(?m)^", "", 1, "match 0:1+0"}));

// Start scans over a set of two or three characters and literals found by a byte seldom met.
INSTANTIATE_TEST_SUITE_P(StartScanByByte, Shortcut, ::testing::Values(
    Row{"[\"']q", "abcdefghijklmnopqrstuvwxyz'q", 1, "match 0:27+2"},
    Row{"[xyz]a", "xbybzzzzzzzzzzzzzzzzza", 1, "match 0:21+2"},
    Row{"[xyz]?a", "bbb", 1, "no match"},
    Row{"Holmes", "HolmeHolmes", 1, "match 0:6+6"},
    Row{"xQz", "xQxQz", 1, "match 0:3+3"},
    Row{"eX", "aeX", 1, "match 0:2+2"},
    Row{"abC", "bC", 1, "no match"},
    Row{"Yard", "Yar", 1, "no match"},
    Row{"the", "th tthe", 3, "match 0:5+3"}));

// A literal at a fixed distance from the start, behind classes, fixed counts, groups and
// assertions: starts are found through the literal, and a start found must still be one the
// first character allows.
INSTANTIATE_TEST_SUITE_P(LiteralBehindFixedWidth, Shortcut, ::testing::Values(
    Row{"[a-q][^u-z]{13}x", "abcdefghijklmnx zbcdefghijklmnx", 1, "match 0:1+15"},
    Row{"[a-q][^u-z]{13}x", "zbcdefghijklmnx abcdefghijklmnx", 1, "match 0:17+15"},
    Row{"[a-q][^u-z]{13}x", "abcdefghijklmux", 1, "no match"},
    Row{"\\d{4}-\\d\\d", "12345-67 2024-12", 1, "match 0:2+7"},
    Row{"\\d{4}-\\d\\d", "2024-1 2024-12", 1, "match 0:8+7"},
    // The literal every match holds is the one the scan looks for: its absence from the
    // offset on, or its presence only before the first place it may stand, is found by the
    // scan alone.
    Row{"\\d{4}-\\d\\d", "2024-12", 2, "no match"},
    Row{"\\d{4}-\\d\\d", "-1234-5 1234-56", 1, "match 0:9+7"},
    Row{"Holmes\\s+\\w", "Holmes Holmes x", 2, "match 0:8+8"},
    Row{"Holmes\\s+\\w", "Holmes ", 1, "no match"},
    Row{"[a-c]{2}x", "zzx abx", 1, "match 0:5+3"},
    Row{"[a-c]{2}?x", "cabx", 1, "match 0:2+3"},
    Row{"\\b[a-z]\\w(\\w)xy\\1", "abcxyc bbcxyc", 1, "match 0:1+6 1:3+1"},
    Row{"[a-z].xy", "abx", 1, "no match"},              // the literal runs past the end
    Row{"\\w{5}x", "abx", 1, "no match"},                // no room before the literal
    Row{"(?i)[a-c]{2}X", "zzx abx", 1, "match 0:5+3"},   // no literal of one case
    Row{"[a-q](?i)bc(?-i)x", "zzbcx aBCx qbcx", 1, "match 0:7+4"},
    Row{"[a-z]\\d?x", "ax bx", 1, "match 0:1+2"},        // no fixed width
    Row{"^[a-z]{2}x", "abx", 1, "match 0:1+3"},
    Row{"^[a-z]{2}x", "zabx", 1, "no match"},
    Row{".{3}ab", "ab ab ab", 1, "match 0:1+5"},
    Row{".{3}ab", "xyzzab", 2, "match 0:2+5"}));
// clang-format on

// The subject's length is the new subject's after SetInputString, also when the new one is
// shorter or the buffer keeps its size.
TEST(ShortcutSubject, ASecondSubjectIsSearchedToItsOwnEnd) {
  TRegex re;
  re.SetExpression("$");
  re.SetInputString("aaaa");
  ASSERT_TRUE(re.Exec());
  EXPECT_EQ(re.MatchPosition(0), 5);
  re.SetInputString("bc");
  ASSERT_TRUE(re.Exec());
  EXPECT_EQ(re.MatchPosition(0), 3);
  re.SetInputString("xy");
  ASSERT_TRUE(re.ExecPos(3));
  EXPECT_EQ(re.MatchPosition(0), 3);
  re.SetExpression("a");
  re.SetInputString("b");
  EXPECT_FALSE(re.Exec());
  re.SetInputString(std::string("ba\0a", 4));  // cut at the NUL: one "a"
  ASSERT_TRUE(re.Exec());
  EXPECT_FALSE(re.ExecPos(3));
}

// A run counted in one search is no run of the next one's subject, though it may stand at the
// same place.
TEST(ShortcutSubject, ARunCountedInOneSearchIsCountedAgainInTheNext) {
  TRegex re;
  re.SetExpression("(\\w+)\\s+\\1");
  re.SetInputString("x ab    ");  // the last run of "\\w+" counted: "ab", at 3
  EXPECT_FALSE(re.Exec());
  re.SetInputString("xxabc bc");  // the same length: the same buffer
  ASSERT_TRUE(re.ExecPos(4));     // "bc bc", not the old run's "b"
  EXPECT_EQ(re.MatchPosition(0), 4);
  EXPECT_EQ(re.MatchLength(0), 5);
  EXPECT_EQ(re.MatchLength(1), 2);
}

// Every match of a find-all, as a caller walks them: each search from the end of the last match,
// one further after an empty one. "P+L" per match, then "/N:P+L" for each group that took part.
std::string FindAll(const char* pattern, const std::string& subject) {
  TRegex re;
  re.SetExpression(pattern);
  re.SetInputString(subject);
  std::string out;
  int32_t offset = 1;
  while (offset <= static_cast<int32_t>(subject.size()) + 1 && re.ExecPos(offset)) {
    const int32_t at = re.MatchPosition(0), length = re.MatchLength(0);
    out += (out.empty() ? "" : " ") + std::to_string(at) + "+" + std::to_string(length);
    for (int32_t n = 1; n < kGroupSlots; ++n) {
      if (re.MatchPosition(n) >= 0)
        out += "/" + std::to_string(n) + ":" + std::to_string(re.MatchPosition(n)) + "+" +
               std::to_string(re.MatchLength(n));
    }
    offset = at + (length > 0 ? length : 1);
  }
  return out;
}

// Many short matches one after the other: each search begins where the last one ended, so
// nothing of the last one (its groups, its runs, the run the echo check measured) may be
// taken for the next one's.
TEST(ShortcutFindAll, EverySearchAfterAMatchStartsAfresh) {
  EXPECT_EQ(FindAll("(\\w+)\\s+\\1", "a a bb bb b cc c cd d x"),
            "1+3/1:1+1 5+5/1:5+2 14+3/1:14+1 19+3/1:19+1");
  EXPECT_EQ(FindAll("(\\w+)\\s+\\1", "the the the"), "1+7/1:1+3");
  EXPECT_EQ(FindAll("\\d{4}-\\d\\d-\\d\\d",
                    "2024-01-01 x\n2024-01-02 [a-1]\n12024-1-01 2024-12-3\n1999-09-09"),
            "1+10 14+10 52+10");
  EXPECT_EQ(FindAll("(a)|(b)", "abba"), "1+1/1:1+1 2+1/2:2+1 3+1/2:3+1 4+1/1:4+1");
  EXPECT_EQ(FindAll("\\d*", "a12b"), "1+0 2+2 4+0 5+0");
  EXPECT_EQ(FindAll("(x?)", "ax"), "1+0/1:1+0 2+1/1:2+1 3+0/1:3+0");
}

// The pairs of leading characters are gathered from a bounded number of alternatives; an
// alternation longer than that must not lose the starts of the alternatives left out.
TEST(ShortcutPairs, EveryAlternativeOfALongAlternationIsFound) {
  for (const int count : {4095, 4096, 4097, 5000}) {
    std::string pattern;
    for (int i = 0; i < count; ++i)
      pattern += std::string(1, "abcd"[i % 4]) + "b" + std::to_string(i) + "|";
    pattern += "zq";
    const Row row{pattern.c_str(), "xx zq yy", 1, "match 0:4+2"};
    EXPECT_EQ(Search(row, true), row.expected) << count << " alternatives before the last";
    EXPECT_EQ(Search(row, false), row.expected) << count << " alternatives before the last";
  }
}

// Literals of common letters only are found sixteen starts at a time: every occurrence, at
// any place in a block, across blocks and in the last few starts, from any offset, must be the
// one std::string::find gives, also where two of its letters stand but not the whole literal.
TEST(ShortcutLiteral, CommonLettersFoundAsFindFindsThem) {
  const char* const literals[] = {"the", "eh", "thee", "e the", "hhhhhhhhhhhhhhhhhhe"};
  const char alphabet[] = "the ";
  uint64_t state = 42;
  const auto next = [&state](uint64_t bound) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % bound;
  };
  for (const char* literal : literals) {
    TRegex re;
    re.SetExpression(literal);
    for (int round = 0; round < 400; ++round) {
      std::string subject;
      const auto length = next(90);
      for (uint64_t i = 0; i < length; ++i) subject += alphabet[next(4)];
      re.SetInputString(subject);
      const auto offset = static_cast<int32_t>(next(length + 1)) + 1;
      const std::size_t at = subject.find(literal, static_cast<std::size_t>(offset - 1));
      ASSERT_EQ(re.ExecPos(offset), at != std::string::npos)
          << literal << " in \"" << subject << "\" from " << offset;
      if (at != std::string::npos) {
        EXPECT_EQ(re.MatchPosition(0), static_cast<int32_t>(at) + 1)
            << literal << " in \"" << subject << "\" from " << offset;
      }
    }
  }
}

// A pattern that is one long literal, taken from a subject of one line repeated: its scan meets
// a candidate at every line and hands over to the two-way search. The match is the literal's
// own place, and with its last character changed there is none; the literal's scan answers.
TEST(ShortcutLiteral, LongLiteralInARepetitiveSubjectFoundAsFindFindsIt) {
  for (const std::string line : {"the quick brown fox jumps over the lazy dog ",
                                 "The quick brown fox jumps over the lazy dog, "}) {
    std::string subject;
    while (subject.size() < 60000) subject += line;
    subject.replace(subject.size() - 500, 8, "moriarty");
    std::string literal = subject.substr(subject.size() - 3000);
    for (const bool changed : {false, true}) {
      if (changed) literal.back() = 'z';
      TRegex re;
      re.SetExpression(literal);
      re.SetInputString(subject);
      const std::size_t at = subject.find(literal);
      ASSERT_EQ(re.ExecPos(1), at != std::string::npos) << line << (changed ? ", changed" : "");
      if (at != std::string::npos) {
        EXPECT_EQ(re.MatchPosition(0), static_cast<int32_t>(at) + 1);
      }
      EXPECT_STREQ(re.LastExecutor(), "literal");
      EXPECT_EQ(at == std::string::npos, changed);
    }
  }
}

}  // namespace

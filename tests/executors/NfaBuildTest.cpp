// The automaton built from a program: state by state for one program of each construct
// (literals and alternation, simple repeats, case folding, the assertions, a general loop, a
// counted loop unrolled, and the loops whose passes may consume nothing, split in two by
// whether the pass has consumed anything yet), and the programs it refuses: back-references,
// loops nested deeper than the matcher keeps, automata over the budget, damaged programs.
#include <gtest/gtest.h>

#include <string>

#include "ExecutorSupport.h"

using namespace tregex;

namespace {

using tvf_exec::RunExecutor;
using tvf_exec::TRegexView;

struct DumpRow {
  const char* pattern;
  const char* expected;
};

std::ostream& operator<<(std::ostream& os, const DumpRow& r) {
  return os << "/" << r.pattern << "/";
}

class NfaDump : public ::testing::TestWithParam<DumpRow> {};

TEST_P(NfaDump, ShowsEveryState) {
  tvf_exec::TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), GetParam().pattern, "");
  std::string reason;
  const std::unique_ptr<TNfa> nfa = tvf_exec::BuildNfa(re, reason);
  ASSERT_TRUE(nfa) << reason;
  EXPECT_EQ(nfa->Dump(), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Constructs, NfaDump, ::testing::Values(
    // Alternatives in order; a literal is a byte per character.
    DumpRow{"a|bc",
            "   0  split 1, 3\n"
            "   1  byte [a] -> 2\n"
            "   2  match\n"
            "   3  byte [b] -> 4\n"
            "   4  byte [c] -> 2\n"},
    // A lazy repeat leaves first; a greedy one with a minimum takes it, then one more first.
    DumpRow{"x*?y",
            "   0  split 1, 3\n"
            "   1  byte [y] -> 2\n"
            "   2  match\n"
            "   3  byte [x] -> 0\n"},
    DumpRow{"a{2,}b",
            "   0  byte [a] -> 1\n"
            "   1  byte [a] -> 2\n"
            "   2  split 3, 4\n"
            "   3  byte [a] -> 2\n"
            "   4  byte [b] -> 5\n"
            "   5  match\n"},
    // The companion of "k" joins it; a class is folded by the compiler already.
    DumpRow{"(?i)k[a-c]",
            "   0  byte [Kk] -> 1\n"
            "   1  byte [A-Ca-c] -> 2\n"
            "   2  match\n"},
    DumpRow{"(?m)^\\bx\\B$",
            "   0  assert line-start -> 1\n"
            "   1  assert word-boundary -> 2\n"
            "   2  byte [x] -> 3\n"
            "   3  assert not-word-boundary -> 4\n"
            "   4  assert line-end -> 5\n"
            "   5  match\n"},
    // "." outside single-line mode: no separator, and not the head of a complete pair.
    DumpRow{"(?-s).\\Z",
            "   0  byte [\\x00-\\x09\\x0B\\x0C\\x0E-\\xFF] not-pair-head -> 1\n"
            "   1  assert text-end -> 2\n"
            "   2  match\n"},
    // A general loop of a body that always consumes: after each pass, another first.
    DumpRow{"(a)+b",
            "   0  save 2 -> 1\n"
            "   1  byte [a] -> 2\n"
            "   2  save 3 -> 3\n"
            "   3  split 0, 4\n"
            "   4  byte [b] -> 5\n"
            "   5  match\n"},
    // Two passes, then a third first.
    DumpRow{"(ab){2,3}",
            "   0  save 2 -> 1\n"
            "   1  byte [a] -> 2\n"
            "   2  byte [b] -> 3\n"
            "   3  save 3 -> 4\n"
            "   4  save 2 -> 5\n"
            "   5  byte [a] -> 6\n"
            "   6  byte [b] -> 7\n"
            "   7  save 3 -> 8\n"
            "   8  split 9, 13\n"
            "   9  save 2 -> 10\n"
            "  10  byte [a] -> 11\n"
            "  11  byte [b] -> 12\n"
            "  12  save 3 -> 13\n"
            "  13  match\n"},
    // The pass that took "a" ends at 4 and goes round again; the pass that took nothing ends
    // at 5, which leaves the loop.
    DumpRow{"(a{0,1})*",
            "   0  split 1, 6\n"
            "   1  save 2 -> 2\n"
            "   2  split 3, 5\n"
            "   3  byte [a] -> 4\n"
            "   4  save 3 -> 0\n"
            "   5  save 3 -> 6\n"
            "   6  match\n"},
    // Lazy, at least one pass: after one that consumed, the way out first, then another pass;
    // after one that consumed nothing, out.
    DumpRow{"(b{0,1}){1,}?",
            "   0  save 2 -> 1\n"
            "   1  split 2, 6\n"
            "   2  byte [b] -> 3\n"
            "   3  save 3 -> 4\n"
            "   4  split 5, 0\n"
            "   5  match\n"
            "   6  save 3 -> 5\n"},
    // A bounded loop keeps no such mark: both ways of a pass meet again.
    DumpRow{"(a{0,1}){2}",
            "   0  save 2 -> 1\n"
            "   1  split 2, 3\n"
            "   2  byte [a] -> 3\n"
            "   3  save 3 -> 4\n"
            "   4  save 2 -> 5\n"
            "   5  split 6, 7\n"
            "   6  byte [a] -> 7\n"
            "   7  save 3 -> 8\n"
            "   8  match\n"}));
// clang-format on

// Programs the builder must refuse rather than answer: back-references, more complex loops
// nested than the matcher keeps, automata over the budget.
// "((...(a)q)q...)q": n groups inside each other, each with the quantifier q.
std::string Nested(int n, const char* closeAndQuantifier) {
  std::string s = std::string(static_cast<std::size_t>(n), '(') + "a";
  for (int i = 0; i < n; ++i) s += closeAndQuantifier;
  return s;
}

struct RefusalRow {
  std::string pattern;
  const char* reason;
};

std::ostream& operator<<(std::ostream& os, const RefusalRow& r) {
  return os << "/" << r.pattern << "/";
}

class Refused : public ::testing::TestWithParam<RefusalRow> {};

TEST_P(Refused, GetsNoAutomaton) {
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), GetParam().pattern, "");
  std::string reason;
  EXPECT_FALSE(tvf_exec::BuildNfa(re, reason));
  EXPECT_EQ(reason, GetParam().reason);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Builder, Refused, ::testing::Values(
    RefusalRow{"(a)\\1", "back-references"},
    RefusalRow{"(a*)x\\1*", "back-references"},
    RefusalRow{Nested(11, "){1,2}"), "complex loops nested deeper than 10"},
    RefusalRow{Nested(11, ")+?"), "complex loops nested deeper than 10"},
    RefusalRow{"(a{0,1}){30000}", "over the state budget"},
    RefusalRow{"a{25000}", "over the state budget"},
    RefusalRow{std::string(20001, 'x'), "over the state budget"}));
// clang-format on

TEST(Builder, TenNestedLoopsAreKept) {
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), Nested(10, ")+?"), "aa");
  std::string reason;
  const std::unique_ptr<TNfa> nfa = tvf_exec::BuildNfa(re, reason);
  ASSERT_TRUE(nfa) << reason;
  TPikeVM pike(*nfa);
  EXPECT_EQ(RunExecutor(pike, re, 1).Describe(),
            "match 0:1+1 1:1+1 2:1+1 3:1+1 4:1+1 5:1+1 6:1+1 7:1+1 8:1+1 9:1+1 10:1+1");
}

TEST(Builder, TheBudgetCountsStates) {
  // "(ab){2,3}" unrolls to 14 states (see the dump tests).
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), "(ab){2,3}", "");
  std::string reason;
  EXPECT_TRUE(tvf_exec::BuildNfa(re, reason, 14)) << reason;
  EXPECT_FALSE(tvf_exec::BuildNfa(re, reason, 13));
  EXPECT_EQ(reason, "over the state budget");
}

TEST(Builder, NodesThatOnlyLeadOnDoNotCount) {
  // 30,000 comments in a loop's body: 150,000 bytes of program, 7 states.
  std::string pattern = "(";
  for (int i = 0; i < 30000; ++i) pattern += "(?#c)";
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), pattern + "a{0,1})*", "aab");
  std::string reason;
  const std::unique_ptr<TNfa> nfa = tvf_exec::BuildNfa(re, reason);
  ASSERT_TRUE(nfa) << reason;
  EXPECT_EQ(nfa->StateCount(), 7);
  TPikeVM pike(*nfa);
  EXPECT_EQ(RunExecutor(pike, re, 1).Describe(), "match 0:1+2 1:3+0");
}

// A program damaged after compilation is refused: whatever the matcher would raise an error
// on, or follow without end, gets no automaton.
struct DamageRow {
  const char* pattern;
  int32_t offset;  // of the byte to change, in the compiled program
  uint8_t value;
  const char* reason;
};

std::ostream& operator<<(std::ostream& os, const DamageRow& r) {
  return os << "/" << r.pattern << "/ byte " << r.offset << " := " << int(r.value);
}

class Damaged : public ::testing::TestWithParam<DamageRow> {};

TEST_P(Damaged, GetsNoAutomaton) {
  const DamageRow& r = GetParam();
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), r.pattern, "");
  re.Compile();
  re.Patch(r.offset, r.value);
  std::string reason;
  EXPECT_FALSE(
      TNfa::Build(TRegexTestAccess::ProgramBytes(re), re.ProgramSize(), re.Settings(), reason));
  EXPECT_EQ(reason, r.reason);
}

// "ab": opBranch at 1, opLiteral "ab" at 6 (link at 7), opEnd at 14. "(a){2}": opLoopEntry
// at 6. "a*": opStar at 6, its opLiteral at 11.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Program, Damaged, ::testing::Values(
    DamageRow{"ab", 0, 0, "damaged program"},                      // not the magic byte
    DamageRow{"ab", 6, 4, "damaged program"},                      // a reserved opcode
    DamageRow{"ab", 6, 39, "damaged program"},                     // what would open group 0
    DamageRow{"ab", 7, 0, "damaged program"},                      // a chain without opEnd
    DamageRow{"ab", 7, 3, "damaged program"},                      // a link into an operand
    DamageRow{"(a){2}", 6, 19, "damaged program"},                 // a loop node without entry
    DamageRow{"a*", 11, 9, "damaged program"}));                   // nothing a repeat counts
// clang-format on

TEST(Builder, ARingOfNodesThatTestNothingIsRefused) {
  // "(?#a)(?#b)x": opComment at 6 and at 11; the second is made to lead back to the first,
  // which the matcher would follow until its step bound.
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), "(?#a)(?#b)x", "");
  re.Compile();
  re.PatchLink(11, -5);
  std::string reason;
  EXPECT_FALSE(
      TNfa::Build(TRegexTestAccess::ProgramBytes(re), re.ProgramSize(), re.Settings(), reason));
  EXPECT_EQ(reason, "a loop that repeats without consuming");
}

TEST(Builder, ProgramCutShortIsRefused) {
  TRegexView re;
  tvf_exec::Configure(re, tvf_exec::Modifiers(""), "abc", "");
  re.Compile();
  std::string reason;
  EXPECT_FALSE(
      TNfa::Build(TRegexTestAccess::ProgramBytes(re), re.ProgramSize() - 1, re.Settings(), reason));
  EXPECT_EQ(reason, "damaged program");
  EXPECT_FALSE(TNfa::Build(nullptr, 0, re.Settings(), reason));
  EXPECT_EQ(reason, "damaged program");
}

}  // namespace

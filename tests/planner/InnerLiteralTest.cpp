// Searches driven by a literal inside the program: the literal's scan, the part before it run
// backwards, the program forwards from there. Every answer is the backtracker's, with every
// group: on a table of the places where that is easy to get wrong, on generated patterns of
// the shape A L B at every start of random subjects, and where the forward runs would read
// the subject again and again.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "PlannedRow.h"
#include "Regex.h"
#include "RegexTestAccess.h"
#include "SearchOutcome.h"

using namespace tregex;

namespace {

using tvf_planner::Backtracked;
using tvf_planner::Row;

tvf_test::Outcome Planned(const Row& r, std::string& who) {
  TRegex re;
  re.SetExpression(r.pattern);
  re.SetInputString(r.subject);
  const tvf_test::Outcome o = tvf_test::Run(re, r.offset, tvf_test::kSlots);
  who = re.LastExecutor();
  return o;
}

class InnerLiteral : public ::testing::TestWithParam<Row> {};

TEST_P(InnerLiteral, GivesTheBacktrackersMatch) {
  const Row& r = GetParam();
  std::string who;
  EXPECT_EQ(Planned(r, who).Describe(), r.expected);
  EXPECT_EQ(who, r.answeredBy);
  EXPECT_EQ(Backtracked(r).Describe(), r.expected) << "the backtracker alone";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, InnerLiteral, ::testing::Values(
    // A later "c" gives an earlier start than the first one: the part before "c" can take a
    // "c", so the plan is not taken, in either case.
    Row{"(b|abcab)c", "abcabc", 1, "match 0:1+6 1:1+5", "dfa"},
    Row{"(?i)(b|abcab)c", "ABCABC", 1, "match 0:1+6 1:1+5", "dfa"},
    // Occurrences with no key before them, then a real one.
    Row{"(\\w+)=(\\d+)", "= =x a=12", 1, "match 0:6+4 1:6+1 2:8+2", "inner"},
    // The key is found but the value is no number: the next occurrence.
    Row{"(\\w+)=(\\d+)", "k=v x=12", 1, "match 0:5+4 1:5+1 2:7+2", "inner"},
    Row{"(\\w+)=(\\d+)", "a=b c=d", 1, "no match", "inner"},
    // From the middle of a key: no start below the offset.
    Row{"(\\w+)=(\\d+)", "abc=12", 3, "match 0:3+4 1:3+1 2:5+2", "inner"},
    // The characters before the offset still decide \b and the line start.
    Row{"\\b(\\w+)=(\\d)", "ab=1 c=2", 2, "match 0:6+3 1:6+1 2:8+1", "inner"},
    Row{"(?m)^(\\w+)=(\\d+)", "a b=1\nc=2", 1, "match 0:7+3 1:7+1 2:9+1", "inner"},
    Row{"(?m)^(\\w+)=(\\d+)", "ab=1\ncd=2", 2, "match 0:6+4 1:6+2 2:9+1", "inner"},
    // A case-insensitive literal, in both cases; the first fails its part behind.
    Row{"(?i)([0-9]+)x([a-z]+)", "12X 3xab", 1, "match 0:5+4 1:5+1 2:7+2", "inner"},
    Row{"(?i)(\\d+)KG", "a5 kg 7Kg", 1, "match 0:7+3 1:7+1", "inner"},
    // A literal of two characters, and a part before it that may match empty text.
    Row{"(\\d+)ab(\\d)", "1ac 2ab3", 1, "match 0:5+4 1:5+1 2:8+1", "inner"},
    Row{"\\w*=(\\d)", "x =1", 1, "match 0:3+2 1:4+1", "inner"},
    // Alternatives before the literal; the e-mail shape, whose last class takes the dot.
    Row{"(\\d+|[a-f]+)-(\\w+)", "zz-x 12-ab", 1, "match 0:6+5 1:6+2 2:9+2", "inner"},
    Row{"[\\w.+-]+@[\\w-]+\\.[\\w.-]+", "mail: a.b@c-d.org.", 1, "match 0:7+12", "inner"},
    Row{"\\d+-\\d\\d-\\d\\d", "12-34 2024-01-31", 1, "match 0:7+10", "inner"}));
// clang-format on

// What the plan says, and the shapes that keep their plans: a literal that leads, a literal
// inside a group or repeated, a back-reference; a literal that the part before it may hold too
// (run from the leftmost start that can read up to it), where it is not too short.
TEST(InnerLiteralPlan, IsChosenWhereTheLiteralCutsTheProgram) {
  struct Case {
    const char* pattern;
    const char* plan;  // how DescribePlan begins
    bool refused;      // DescribePlan says why no literal drives it
  };
  const Case cases[] = {
      {"(\\w+)=(\\d+)",
       "plan: inner literal \"=\" (at 63; the part before it 6 states, 2 byte classes): found by "
       "its scan",
       false},
      {"(?i)\\d+kg",
       "plan: inner literal \"kg\" (at 21, either case; the part before it 4 states, 2 byte "
       "classes)",
       false},
      {"(b|abcab)c", "plan: lazy DFA", true},
      {"[a-z]+ing",
       "plan: reverse-suffix literal \"ing\" (at 48; the part before it 4 states, 2 byte classes, "
       "and it may hold the literal)",
       false},
      {"[\\w.]+\\.tx(t|z)", "plan: reverse-inner literal \".tx\"", false},
      {"ab\\w+=\\d", "plan: backtrack, handing over", false},
      {"\\w+(=)\\d", "plan: lazy DFA", false},
      {"\\w+=+\\d", "plan: lazy DFA", false},
      {"(\\w+)=\\1", "plan: backtrack alone", false},
  };
  for (const Case& c : cases) {
    TRegex re;
    re.SetExpression(c.pattern);
    const std::string plan = re.DescribePlan();
    EXPECT_EQ(plan.rfind(c.plan, 0), 0u) << c.pattern << "\n" << plan;
    EXPECT_EQ(plan.find("inner literal: none (the part before the literal can take its first "
                        "character") != std::string::npos,
              c.refused)
        << c.pattern << "\n"
        << plan;
  }
}

// A part behind the literal that reads to the subject's end at every occurrence and fails
// there: a forward run per occurrence would read the subject once per key. Past a few times
// what the search has advanced, the rest goes to the plain forward DFA, with the same answer.
TEST(InnerLiteralPlan, ForwardRunsThatReadTooMuchHandTheSearchToTheDfa) {
  std::string keys;
  for (int i = 0; i < 50000; ++i) keys += "a=";
  struct Case {
    std::string subject;
    const char* expected;
    const char* answeredBy;
  };
  const Case cases[] = {
      {keys + " b=X", "match 0:100002+3", "inner>dfa"},
      {keys + " b=Y X", "no match", "inner>dfa"},
      {"a=a=a=a=a=a=a=a=a=a= b=X", "match 0:22+3", "inner"},  // within the budget
  };
  for (const Case& c : cases) {
    TRegex re;
    re.SetExpression("\\w+=[a=]*X");
    re.SetInputString(c.subject);
    EXPECT_EQ(tvf_test::Run(re, 1, tvf_test::kSlots).Describe(), c.expected);
    EXPECT_STREQ(re.LastExecutor(), c.answeredBy);
  }
}

// Patterns A L B from a small grammar: A of classes, literals, alternatives, groups, word
// boundaries and line starts under quantifiers (some able to take the literal's first
// character, which must leave the plan), L a literal of one or two characters, in either case
// or not, and B like A. Every start of random subjects over the same characters, every group,
// against the backtracker alone.
class TShapes {
 public:
  explicit TShapes(uint32_t seed) : rng_(seed) {}
  std::string Pattern() {
    static const char* const kLiterals[] = {"=", "-", "==", "=-", "x", "(?i)x(?-i)", "(?i)x="};
    std::string p = Below(4) == 0 ? "(?m)" : "";
    p += Part(1 + Below(3));
    p += kLiterals[Below(sizeof kLiterals / sizeof kLiterals[0])];
    return p + Part(Below(3));
  }
  std::string Subject() {
    static const char kAlphabet[] = {'a', 'b', '1', '2', '=', '-', 'x', 'X', ' ', '\n'};
    std::string s;
    for (uint32_t n = Below(16); n > 0; --n) s += kAlphabet[Below(sizeof kAlphabet)];
    return s;
  }

 private:
  uint32_t Below(uint32_t n) { return rng_() % n; }
  std::string Part(uint32_t pieces) {
    static const char* const kAtoms[] = {"a",   "b",      "[ab]", "\\w",      "\\d", "[a-z1]",
                                         "\\s", "(a|b1)", "(a|)", "(\\d+|b)", "\\b", "^",
                                         "$",   ".",      "[^=]", "(\\w)"};
    static const char* const kQuantifiers[] = {"", "", "?", "*", "+", "{1,2}", "*?", "+?"};
    std::string s;
    for (; pieces > 0; --pieces) {
      const std::string atom = kAtoms[Below(sizeof kAtoms / sizeof kAtoms[0])];
      s += atom;
      if (atom != "\\b" && atom != "^" && atom != "$")
        s += kQuantifiers[Below(sizeof kQuantifiers / sizeof kQuantifiers[0])];
    }
    return s;
  }
  std::mt19937 rng_;
};

TEST(InnerLiteralDifferential, EveryStartGivesTheBacktrackersMatch) {
  int64_t searches = 0, inner = 0;
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    TShapes gen(seed);
    const std::string pattern = gen.Pattern();
    TRegex planned, alone;
    TRegexTestAccess::SetExecutorChoice(alone, TExecutorChoice::kBacktrack);
    TRegexTestAccess::SetSearchShortcuts(alone, false);
    try {
      planned.SetExpression(pattern);
      alone.SetExpression(pattern);
      planned.Compile();
    } catch (const ERegex&) {
      continue;
    }
    for (int k = 0; k < 4; ++k) {
      const std::string subject = gen.Subject();
      planned.SetInputString(subject);
      alone.SetInputString(subject);
      for (int32_t offset = 1; offset <= static_cast<int32_t>(subject.size()) + 1; ++offset) {
        const tvf_test::Outcome want = tvf_test::Run(alone, offset, tvf_test::kSlots);
        const tvf_test::Outcome got = tvf_test::Run(planned, offset, tvf_test::kSlots);
        ++searches;
        const std::string who = planned.LastExecutor();
        if (who.rfind("inner", 0) == 0) ++inner;
        ASSERT_EQ(got, want) << pattern << " on \"" << subject << "\" from " << offset << " ("
                             << who << ")\n"
                             << planned.DescribePlan();
      }
    }
  }
  // The grammar is there to reach the plan: most of its patterns must take it.
  EXPECT_GT(inner, searches / 4) << inner << " of " << searches << " searches";
}

}  // namespace

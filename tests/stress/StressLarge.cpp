// Subjects of 100 MB (8 MB under the sanitizers) against complex loops, alternations inside
// loops and back-references. Every search of a program with an NFA must end with the match the
// pattern describes, or no match; one with a back-reference may instead end with one of the
// bound errors 1016 and 1017. On the backtracker alone every search ends, with its answer or
// a bound error.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "StressSupport.h"

using namespace tregex;

using tvf_stress::Outcome;

namespace {

constexpr int32_t kSize = tvf_stress::kSanitized ? 8000000 : 100000000;

enum class Subject {
  kA,        // "a" repeated
  kAB,       // "ab" repeated
  kABThenC,  // "ab" repeated, then one "c": one character longer than the others
  kDigits,   // "0123456789" repeated
};

std::string Make(Subject kind) {
  std::string s;
  switch (kind) {
    case Subject::kA:
      s.assign(kSize, 'a');
      break;
    case Subject::kAB:
    case Subject::kABThenC:
      s.resize(kSize);
      for (int32_t i = 0; i < kSize; ++i) s[i] = (i & 1) ? 'b' : 'a';
      if (kind == Subject::kABThenC) s += 'c';
      break;
    case Subject::kDigits:
      s.resize(kSize);
      for (int32_t i = 0; i < kSize; ++i) s[i] = static_cast<char>('0' + i % 10);
      break;
  }
  return s;
}

struct Case {
  std::string pattern;
  Subject subject;
  // The one match or no match that a complete search gives; a bound error is accepted in
  // its place when `boundAllowed` (a back-reference: no other executor takes the search on).
  Outcome complete;
  bool boundAllowed;
};

void Check(const Case& c, const std::string& subject) {
  TRegex re;
  re.SetExpression(c.pattern);
  re.SetInputString(subject);
  const Outcome o = tvf_stress::Run(re);
  if (o.kind == Outcome::kError && c.boundAllowed && (o.code == 1016 || o.code == 1017)) {
    // A bound stops the search at once and leaves no group behind.
    EXPECT_EQ(re.MatchPosition(0), -1) << c.pattern;
    return;
  }
  EXPECT_EQ(o, c.complete) << c.pattern;
}

void CheckAll(Subject kind, const std::vector<Case>& cases) {
  const std::string subject = Make(kind);
  for (const auto& c : cases)
    if (c.subject == kind) Check(c, subject);
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Complex loops (braces and lazy quantifiers on a group).
      {"(ab){2,}c", Subject::kABThenC, Outcome::Match(1, kSize + 1), false},
      {"(ab)*?c", Subject::kABThenC, Outcome::Match(1, kSize + 1), false},
      {"(ab){1,}?$", Subject::kAB, Outcome::Match(1, kSize), false},
      {"(ab){3,5}c", Subject::kAB, Outcome::NoMatch(), false},
      {"(a){99999999}", Subject::kA,
       kSize > 99999999 ? Outcome::Match(1, 99999999) : Outcome::NoMatch(),
       true},  // no NFA: over its budget
      {"(aa|a){2}x", Subject::kA, Outcome::NoMatch(), false},
      // Alternations inside loops, greedy and lazy, with and without a literal the driver
      // can look for first.
      {"(a|b)*c", Subject::kABThenC, Outcome::Match(1, kSize + 1), false},
      {"(a|b)*c", Subject::kAB, Outcome::NoMatch(), false},
      {"(a|b)*$", Subject::kAB, Outcome::Match(1, kSize), false},
      {"(b|a)+?c", Subject::kABThenC, Outcome::Match(1, kSize + 1), false},
      {"((a|b)(a|b))*c", Subject::kABThenC, Outcome::Match(1, kSize + 1), false},
      {"(ab|a|b)*(c|d)", Subject::kABThenC, Outcome::Match(1, kSize + 1), false},
      {"(\\d|x)+y", Subject::kDigits, Outcome::NoMatch(), false},
      // Back-references.
      {"(a)\\1*$", Subject::kA, Outcome::Match(1, kSize), true},
      {"(ab)\\1+c", Subject::kABThenC, Outcome::Match(1, kSize + 1), true},
      {"(a*)\\1$", Subject::kA, Outcome::Match(1, kSize), true},
      {"(ab|c)(\\1)*c", Subject::kABThenC, Outcome::Match(1, kSize + 1), true},
      {"(0123456789)\\1*$", Subject::kDigits, Outcome::Match(1, kSize), true},
  };
  return cases;
}

TEST(StressLarge, ComplexLoopsAlternationsAndBackReferencesOnRunsOfA) {
  CheckAll(Subject::kA, Cases());
}
TEST(StressLarge, ComplexLoopsAlternationsAndBackReferencesOnAB) {
  CheckAll(Subject::kAB, Cases());
}
TEST(StressLarge, ComplexLoopsAlternationsAndBackReferencesOnABThenC) {
  CheckAll(Subject::kABThenC, Cases());
}
TEST(StressLarge, ComplexLoopsAlternationsAndBackReferencesOnDigits) {
  CheckAll(Subject::kDigits, Cases());
}

TEST(StressLarge, LargestBraceCountOnAHundredMillionCharacters) {
  // Exactly 100,000,000 characters in every build: the count fits, once.
  TRegex re;
  re.SetExpression("a{99999999}");
  re.SetInputString(std::string(100000000, 'a'));
  EXPECT_EQ(tvf_stress::Run(re), Outcome::Match(1, 99999999));
  re.SetExpression("(a|b){99999999}");
  const Outcome o = tvf_stress::Run(re);
  EXPECT_TRUE(o == Outcome::Match(1, 99999999) || o == Outcome::Error(1016) ||
              o == Outcome::Error(1017))
      << o;
}

TEST(StressLarge, SmallBoundsStillEndEverySearch) {
  // The same shapes under a caller's small bounds on the backtracker alone reach them quickly
  // and end cleanly.
  const std::string subject = Make(Subject::kABThenC);
  for (const char* pattern : {"(a|b)*c", "(ab)*?c", "(ab){2,}c", "(b|a)+?c", "(ab|c)(\\1)*c"}) {
    TRegex re;
    TRegexTestAccess::SetExecutorChoice(re, TExecutorChoice::kBacktrack);
    re.SetBacktrackLimit(1 << 16);
    re.SetStepLimit(100000);
    re.SetExpression(pattern);
    re.SetInputString(subject);
    const Outcome o = tvf_stress::Run(re);
    EXPECT_EQ(o.kind, Outcome::kError) << pattern;
    EXPECT_TRUE(o.code == 1016 || o.code == 1017) << pattern << ": " << o;
  }
}

TEST(StressLarge, RepeatLongerThanTheRestFailsWithoutScanning) {
  // Found by the stress runs: every start position once counted the whole rest of the run
  // before it found the count below the minimum, n starts times n characters.
  EXPECT_EQ(tvf_stress::Search("a{99999999}", std::string(1000000, 'a')), Outcome::NoMatch());
  EXPECT_EQ(tvf_stress::Search("[ab]{5000000}", Make(Subject::kAB).substr(0, 1000000)),
            Outcome::NoMatch());
  EXPECT_EQ(tvf_stress::Search("(ab)\\1{99999999}", Make(Subject::kAB).substr(0, 1000000)),
            Outcome::NoMatch());
  // Where the rest is long enough the count is made as before.
  EXPECT_EQ(tvf_stress::Search("a{999999}", "b" + std::string(1000000, 'a')),
            Outcome::Match(2, 999999));
  EXPECT_EQ(tvf_stress::Search("(ab)\\1{3}", "xabababab"), Outcome::Match(2, 8));
}

TEST(StressLarge, PatternOfHalfAMillionAlternativesCompiles) {
  // A pasted word list as a pattern. Found by the stress runs: each new alternative was linked
  // by walking the whole chain of the alternatives before it, so 500,000 of them (1 MB) took
  // minutes to compile.
  std::string pattern;
  for (int i = 0; i < 500000; ++i) pattern += (i % 2 ? "b|" : "c|");
  pattern += "a";
  EXPECT_EQ(tvf_stress::Search(pattern, "xxa"), Outcome::Match(3, 1));
  EXPECT_EQ(tvf_stress::Search("(" + pattern + ")x", "xxax"), Outcome::Match(3, 2));
}

// Under the sanitizers the counting alone takes minutes, so they leave this case out.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(StressLarge, PatternWhoseProgramOutgrowsThirtyTwoBitsIsTooBig) {
  // 60 million "\w", 120 MB of pattern: each is a class node of 37 bytes, so the program would
  // pass 2 GB. The sizing pass counted in 32 bits and wrapped; it now stops with 101 at the
  // atom that would not fit, before any block is allocated.
  std::string pattern;
  pattern.reserve(120000000);
  for (int i = 0; i < 60000000; ++i) pattern += "\\w";
  TRegex re;
  try {
    re.SetExpression(pattern);
    re.SetInputString("x");
    re.Exec();
    ADD_FAILURE() << "compiled";
  } catch (const ERegex& e) {
    EXPECT_EQ(e.code, 101);
    EXPECT_EQ(e.patternPosition, 116080197);
    EXPECT_STREQ(e.what(), "TRegex(comp): Regexp Too Big (pos 116080197)");
  }
  EXPECT_EQ(re.ProgramSize(), 0);
}
#endif

// ---------------------------------------------------------------------------------------
// Searches whose every attempt is linear but which try every start position: time quadratic
// in the subject unless the whole search is bounded. On the backtracker alone each must end
// quickly, with no match where no attempt can succeed, else with 1017 and no group left
// behind; as planned, each gets its answer, no match, unless a back-reference leaves it to the
// backtracker.

TEST(StressLarge, RepeatLongerThanTheRestFailsWithoutCountingIt) {
  // The minimum exceeds what is left at every start: no start counts the run.
  EXPECT_EQ(tvf_stress::Search("a{99999999}", std::string(1000000, 'a')), Outcome::NoMatch());
  EXPECT_EQ(tvf_stress::Search("[ab]{5000000}", Make(Subject::kAB).substr(0, 1000000)),
            Outcome::NoMatch());
  EXPECT_EQ(tvf_stress::Search("(ab)\\1{600000}", Make(Subject::kAB).substr(0, 1000000)),
            Outcome::NoMatch());
}

TEST(StressLarge, LinearAttemptsAtEveryStartReachTheSearchBound) {
  // With the start shortcuts a leading unbounded repeat is counted once per run, which makes
  // its search linear; every other row, and every row without the shortcuts, meets the bound.
  struct Row {
    const char* pattern;
    Subject subject;
    Outcome withShortcuts;
    Outcome planned;  // with or without the shortcuts
  };
  const Outcome none = Outcome::NoMatch();
  const Row rows[] = {
      {"[ab]*[xy]", Subject::kAB, none, none},  // a class run failing at its end
      {"\\d+[xy]", Subject::kDigits, none, none},
      // the same through a back-reference
      {"(a)\\1*b", Subject::kA, Outcome::Error(1017), Outcome::Error(1017)},
      // a bounded count, from every start; 50,000 states are beyond the NFA's budget
      {"a{50000}[bc]", Subject::kA, Outcome::Error(1017), Outcome::Error(1017)},
      {"(a|b)*[xy]", Subject::kAB, Outcome::Error(1017), none},   // a general loop
      {"a?[ab]*[xy]", Subject::kAB, Outcome::Error(1017), none},  // a repeat that does not lead
  };
  for (const Row& r : rows) {
    for (const bool shortcuts : {true, false}) {
      TRegex planned;
      TRegexTestAccess::SetSearchShortcuts(planned, shortcuts);
      planned.SetSearchStepLimit(5000000);
      planned.SetExpression(r.pattern);
      planned.SetInputString(Make(r.subject).substr(0, 200000));
      EXPECT_EQ(tvf_stress::Run(planned), r.planned) << r.pattern << " shortcuts " << shortcuts;
      TRegex re;
      TRegexTestAccess::SetExecutorChoice(re, TExecutorChoice::kBacktrack);
      TRegexTestAccess::SetSearchShortcuts(re, shortcuts);
      re.SetSearchStepLimit(5000000);
      re.SetExpression(r.pattern);
      re.SetInputString(Make(r.subject).substr(0, 200000));
      const Outcome o = tvf_stress::Run(re);
      const Outcome expected = shortcuts ? r.withShortcuts : Outcome::Error(1017);
      EXPECT_EQ(o, expected) << r.pattern << " shortcuts " << shortcuts;
      if (o.kind == Outcome::kError) {
        EXPECT_EQ(o.message, "TRegex(exec): Match Step Limit Exceeded") << r.pattern;
      }
      EXPECT_EQ(re.MatchPosition(0), -1) << r.pattern;
    }
  }
}

TEST(StressLarge, LinearAttemptsAtEveryStartReachTheDefaultBoundOnMegabytes) {
  const std::string subject =
      Make(Subject::kAB).substr(0, tvf_stress::kSanitized ? 500000 : 2000000);
  for (const char* pattern : {"a?[ab]*[xy]", "[ab]{1000}[xy]"}) {
    TRegex re;
    re.SetExpression(pattern);
    re.SetInputString(subject);
    EXPECT_EQ(tvf_stress::Run(re), Outcome::NoMatch()) << pattern;
    TRegexTestAccess::SetExecutorChoice(re, TExecutorChoice::kBacktrack);
    EXPECT_EQ(tvf_stress::Run(re), Outcome::Error(1017)) << pattern;
  }
}

TEST(StressLarge, TheSearchBoundIsSpentPerSearchNotPerObject) {
  // A find-all of many cheap searches: each ExecPos gets the whole bound afresh, and a search
  // that reached it leaves the next one its full bound too.
  TRegex re;
  re.SetSearchStepLimit(1000);
  re.SetExpression("b");
  std::string subject;
  for (int i = 0; i < 2000; ++i) subject += "ab";
  re.SetInputString(subject);
  int32_t found = 0;
  for (int32_t offset = 1; re.ExecPos(offset); offset = re.MatchPosition(0) + 1) ++found;
  EXPECT_EQ(found, 2000);

  re.SetExpression("[ab]*[xy]");
  TRegexTestAccess::SetExecutorChoice(re, TExecutorChoice::kBacktrack);
  EXPECT_EQ(tvf_stress::Run(re), Outcome::Error(1017));
  re.SetExpression("a*b");
  EXPECT_EQ(tvf_stress::Run(re, 3999), Outcome::Match(3999, 2));
}

TEST(StressLarge, CompileTimeLinearInAlternatives) {
  // A pasted word list as a pattern: 500,000 alternatives (1 MB) compile in a fraction of a
  // second when each is linked behind the one before it, in minutes if the chain is walked.
  std::string pattern;
  for (int i = 0; i < 500000; ++i) pattern += (i % 2 ? "b|" : "c|");
  pattern += "a";
  EXPECT_EQ(tvf_stress::Search(pattern, "xxa"), Outcome::Match(3, 1));
}

}  // namespace

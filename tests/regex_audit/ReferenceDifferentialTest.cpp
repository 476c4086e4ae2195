// The engine against the recursive reference matcher on generated patterns of the whole
// syntax, including what PCRE2 cannot judge: lazy complex loops, repeated back-references,
// non-ASCII letters under "i", the Cyrillic ranges, the line modes with other separator
// pairs, and loops whose passes can consume nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>

#include "AuditCompare.h"
#include "ReferenceMatcher.h"

using namespace tregex;

namespace {

using tvf_audit::EngineAndReference;
using tvf_audit::Escaped;
using tvf_audit::ProgramView;

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  std::string Pattern() {
    groups_ = 0;
    return Alternation(0);
  }

  std::string Subject() {
    static const char alphabet[] = {'a', 'b', 'A',    'B',    '\r',   '\n',   ' ',
                                    '_', '1', '\xE0', '\xC0', '\xB8', '\xFF', '\x9F'};
    // Half the subjects draw on a few letters only, so that more patterns find a match.
    const int letters = Below(2) ? 3 : static_cast<int>(sizeof alphabet);
    std::string s;
    const int n = Below(11);
    for (int i = 0; i < n; ++i) {
      if (Below(8) == 0)
        s += "\r\n";  // the default pair, whose middle is no line boundary
      else
        s += alphabet[Below(letters)];
    }
    return s;
  }

  int Below(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

 private:
  std::mt19937 rng_;
  int groups_ = 0;

  std::string Alternation(int depth) {
    std::string s = Sequence(depth);
    while (Below(100) < 20) s += "|" + Sequence(depth);
    return s;
  }

  std::string Sequence(int depth) {
    std::string s;
    const int n = Below(4);
    for (int i = 0; i < n; ++i) s += Piece(depth);
    return s;
  }

  std::string Piece(int depth) {
    std::string atom = Atom(depth);
    if (Below(100) < 45) {
      static const char* const quantifiers[] = {"*",     "+",    "?",     "{2}",
                                                "{0,2}", "{1,}", "{0,1}", "{2,3}"};
      atom += quantifiers[Below(8)];
      if (Below(100) < 35) atom += "?";
    }
    return atom;
  }

  std::string Atom(int depth) {
    switch (Below(depth < 4 ? 19 : 16)) {
      case 0:
        return "a";
      case 1:
        return "b";
      case 2:
        return Below(2) ? "." : "\\xE0";
      case 3: {
        static const char* const classes[] = {"[ab]",          "[^a]",          "[a-c]",
                                              "[\\xE0-\\xFF]", "[\\xC0-\\xDF]", "[^\\n\\r]",
                                              "[AB_]",         "[a\\d ]"};
        return classes[Below(8)];
      }
      case 4: {
        static const char* const escapes[] = {"\\d", "\\w", "\\s", "\\W", "\\D", "\\S"};
        return escapes[Below(6)];
      }
      case 5: {
        static const char* const zero[] = {"\\b", "\\B", "^", "$", "\\A", "\\Z"};
        return zero[Below(6)];
      }
      case 6:
        if (groups_ == 0) return "A";
        return "\\" + std::to_string(1 + Below(groups_ < 3 ? groups_ : 3));
      case 7: {
        static const char* const mods[] = {"(?i)", "(?-i)", "(?m)", "(?-s)", "(?-g)", "(?s)"};
        return mods[Below(6)];
      }
      case 8:
        return "\\r";
      case 9:
        return "\\n";
      case 10:
        return "ab";
      case 11:
        return "\\xFF";
      case 12:
        return " ";
      case 13:
        return "_";
      case 14: {
        static const char* const odd[] = {"{",    "{2",    "(?#c)", "\\x00",    "[\\x00a]",
                                          "(?x)", "(?-x)", "#c\n",  "[^\\x00]", "\\x{}"};
        return odd[Below(10)];
      }
      case 15:
        return Below(2) ? "\\e" : "\\t";
      default:
        if (groups_ >= kMaxGroups) return "a";
        ++groups_;
        return "(" + Alternation(depth + 1) + ")";
    }
  }
};

struct Configuration {
  uint32_t modifiers;
  std::string pair;
};

// TVF_AUDIT_SEEDS=N runs N patterns instead of the default, for a longer hunt by hand.
uint32_t SeedCount() {
  const char* text = std::getenv("TVF_AUDIT_SEEDS");
  const long n = text ? std::strtol(text, nullptr, 10) : 0;
  return n > 0 ? static_cast<uint32_t>(n) : 60000;
}

// One way of searching: as planned with the shortcuts and without, on each executor over the
// NFA, and forced onto each strategy (where the program admits it; as planned elsewhere). Each is a
// test of its own, so that ctest runs them side by side (under the sanitizers all of them together
// outlast a test's time limit).
struct TSearchWay {
  const char* name;
  bool shortcuts;
  TExecutorChoice executor;
};

// The way's name, so that the test's name in ctest is the same from build to build.
void PrintTo(const TSearchWay& way, std::ostream* os) { *os << way.name; }

class ReferenceDifferential : public ::testing::TestWithParam<TSearchWay> {};

TEST_P(ReferenceDifferential, EngineAgreesWithTheRecursiveReference) {
  const TSearchWay run = GetParam();
  const bool shortcuts = run.shortcuts;
  static const Configuration configurations[] = {
      {modCyrillicRanges | modSingleLine | modGreedy, "\r\n"},
      {modCaseInsensitive | modCyrillicRanges | modSingleLine | modGreedy, "\r\n"},
      {modMultiLine | modGreedy, "\r\n"},
      {modMultiLine | modCyrillicRanges | modSingleLine, ""},
      {modMultiLine | modCaseInsensitive | modGreedy, "\n\r"},
      {modMultiLine | modSingleLine | modGreedy, "ab"},
      {modMultiLine | modGreedy, std::string("\n\0", 2)},
  };
  const uint32_t seeds = SeedCount();
  int compared = 0;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    Generator gen(seed);
    const std::string pattern = gen.Pattern();
    const Configuration& config = configurations[seed % 7];
    for (int round = 0; round < 3; ++round) {
      const std::string subject = gen.Subject();
      const int32_t offset = 1 + gen.Below(static_cast<int>(subject.size()) + 1);
      ProgramView re;
      re.SetModifiers(config.modifiers);
      re.SetLinePairedSeparator(config.pair);
      TRegexTestAccess::SetSearchShortcuts(re, shortcuts);
      TRegexTestAccess::SetExecutorChoice(re, run.executor);
      re.SetExpression(pattern);
      re.SetInputString(subject);
      try {
        re.Compile();
      } catch (const ERegex&) {
        break;  // a pattern the compiler refuses: nothing to compare
      }
      std::string engine, reference;
      if (!EngineAndReference(re, subject, offset, engine, reference)) continue;
      ++compared;
      ASSERT_EQ(engine, reference)
          << "seed " << seed << " pattern /" << Escaped(pattern) << "/ modifiers "
          << config.modifiers << " pair \"" << Escaped(config.pair) << "\" subject \""
          << Escaped(subject) << "\" offset " << offset << " shortcuts " << shortcuts
          << " executor " << re.LastExecutor();
    }
  }
  // Most generated patterns compile and most cases fit the budget, or this would test little.
  EXPECT_GT(compared, static_cast<int>(seeds));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ReferenceDifferential,
    ::testing::Values(TSearchWay{"planned", true, TExecutorChoice::kPlanned},
                      TSearchWay{"planned_without_shortcuts", false, TExecutorChoice::kPlanned},
                      TSearchWay{"pikevm", true, TExecutorChoice::kPikeVM},
                      TSearchWay{"nfa_backtrack", true, TExecutorChoice::kNfaBacktrack},
                      TSearchWay{"dfa", true, TExecutorChoice::kDfa},
                      TSearchWay{"literal", true, TExecutorChoice::kLiteral},
                      TSearchWay{"literals", true, TExecutorChoice::kLiterals},
                      TSearchWay{"inner", true, TExecutorChoice::kInner},
                      TSearchWay{"anchored", true, TExecutorChoice::kAnchored},
                      TSearchWay{"reverse_anchored", true, TExecutorChoice::kReverseAnchored},
                      TSearchWay{"dot_star", true, TExecutorChoice::kDotStar},
                      TSearchWay{"reverse_inner", true, TExecutorChoice::kReverseInner}),
    [](const ::testing::TestParamInfo<TSearchWay>& info) { return std::string(info.param.name); });

}  // namespace

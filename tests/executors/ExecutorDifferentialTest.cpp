// The executors and the engine's own searches against a reference that shares no code with
// them, on generated programs without back-references. The reference is the program's
// backtracker forced, its bounds lifted (checked by LastExecutor to have answered itself), and
// where even so it meets a bound, the recursive reference matcher of the audit tests. Judged
// against it, with every group's position: the Pike VM, the NFA backtracker and the DFA
// executor; the DFA's cheaper runs (whether a match exists, where it ends, its bounds, the
// match at one start, the leftmost start of a match ending at a given end); a second DFA with
// a cache of a few rows, which clears it all the time and gives up often, the Pike VM taking
// the search on from its resume point; and the engine's searches as planned, without
// shortcuts, and forced onto every executor and strategy in turn, each of which must answer
// some of the searches itself. The patterns come from the two generators of the other suites
// (the PCRE2 oracle's, which tracks what the compiler accepts, and the wider one of the
// compiler tests under varied modifiers and line separators) and a generator of loops inside
// loops; the first disagreement is reported with the program, the automaton and every
// answer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "ExecutorSupport.h"
#include "Oracle.h"
#include "PatternGenerator.h"
#include "StressSupport.h"

using namespace tregex;

namespace {

using tvf_exec::TAnswer;
using tvf_exec::TRegexView;

// The programs tried: the default run, or the test labelled "long". Under the sanitizers each
// costs many times more: fewer of them, the same shapes.
#ifdef TVF_DIFFERENTIAL_LONG
constexpr int32_t kPrograms = tvf_stress::kSanitized ? 200000 : 1000000;
#else
constexpr int32_t kPrograms = tvf_stress::kSanitized ? 20000 : 100000;
#endif

// TVF_EXECUTOR_PROGRAMS=N compares N programs instead, for a longer hunt by hand.
int32_t ProgramCount() {
  const char* text = std::getenv("TVF_EXECUTOR_PROGRAMS");
  const long n = text ? std::strtol(text, nullptr, 10) : 0;
  return n > 0 ? static_cast<int32_t>(n) : kPrograms;
}

// Settings the wider generator's patterns run under: modifiers and the paired separator.
struct TConfiguration {
  const char* mods;
  std::string pair;
};

const TConfiguration kConfigurations[] = {
    {"", "\r\n"},     {"i", "\r\n"},  {"m", "\r\n"},
    {"m-s", "\r\n"},  {"-g", "\r\n"}, {"m-s", ""},
    {"im-s", "\n\r"}, {"m-s", "ab"},  {"m", std::string("\n\0", 2)},
};

// Subjects for the wider generator: the letters its atoms name, separators alone and paired,
// word and non-word characters, letters of both cases and above 127.
std::string Subject(std::mt19937& rng) {
  static const char alphabet[] = {'a', 'b',  'x',  'y', 'z', 'A', 'B', '0',    '1',    ' ', '_',
                                  '.', '\r', '\n', '{', '}', ']', 'c', '\xE0', '\xC0', '-', '\t'};
  const bool few = rng() % 2 == 0;  // a few letters only: more of the patterns match
  std::string s;
  const uint32_t n = rng() % 12;
  for (uint32_t i = 0; i < n; ++i) {
    if (rng() % 9 == 0)
      s += "\r\n";
    else
      s += alphabet[rng() % (few ? 4 : sizeof alphabet)];
  }
  return s;
}

// Loops inside loops whose bodies can match empty text, bounded and unbounded, greedy and
// lazy, over three letters: the two generators above make these seldom, and they are where
// the empty-pass rules decide the answer.
class TLoopShapes {
 public:
  explicit TLoopShapes(uint32_t seed) : rng_(seed) {}
  std::string Pattern() { return Alternation(0); }
  std::string Subject() {
    std::string s;
    const uint32_t n = Below(9);
    for (uint32_t i = 0; i < n; ++i) s += "abc"[Below(3)];
    return s;
  }
  uint32_t Below(uint32_t n) { return rng_() % n; }

 private:
  std::string Alternation(int depth) {
    std::string s = Sequence(depth);
    while (Below(3) == 0) s += "|" + Sequence(depth);
    return s;
  }
  std::string Sequence(int depth) {
    std::string s;
    for (uint32_t i = 1 + Below(3); i > 0; --i) s += Piece(depth);
    return s;
  }
  std::string Piece(int depth) {
    static const char* const kAtoms[] = {"a", "b", "c", "[ab]", ".", "\\b", "$"};
    static const char* const kQuantifiers[] = {"?",     "*",     "+",     "{0,1}", "{0,2}",
                                               "{1,2}", "{2,3}", "{0,}",  "{1,}",  "{2,}",
                                               "{2}",   "{0,1}", "{0,2}", "*",     "{1,3}"};
    std::string atom = depth < 3 && Below(5) < 2 ? "(" + Alternation(depth + 1) + ")"
                                                 : kAtoms[Below(sizeof kAtoms / sizeof kAtoms[0])];
    if (Below(3) != 0) {
      atom += kQuantifiers[Below(sizeof kQuantifiers / sizeof kQuantifiers[0])];
      if (Below(3) == 0) atom += "?";
    }
    return atom;
  }
  std::mt19937 rng_;
};

struct TCase {
  std::string pattern;
  uint32_t modifiers = 0;
  std::string pair = "\r\n";
  std::vector<std::pair<std::string, int32_t>> searches;  // subject, 1-based offset
};

TCase Generate(int32_t index) {
  TCase c;
  if (index % 3 == 2) {
    TLoopShapes gen(static_cast<uint32_t>(index));
    c.pattern = gen.Pattern();
    c.modifiers = tvf_exec::Modifiers(gen.Below(4) == 0 ? "-g" : "");
    for (int i = 0; i < 3; ++i) {
      const std::string subject = gen.Subject();
      c.searches.emplace_back(
          subject,
          1 + static_cast<int32_t>(
                  gen.Below(2) ? 0 : gen.Below(static_cast<uint32_t>(subject.size()) + 1)));
    }
    return c;
  }
  if (index % 3 == 0) {
    tvf_oracle::ByteSource source(static_cast<uint64_t>(index) + 1);
    const tvf_oracle::Case o = tvf_oracle::GenerateCase(source);
    c.pattern = o.pattern;
    c.modifiers = o.modifiers;
    for (const int32_t offset : o.offsets) c.searches.emplace_back(o.subject, offset);
    return c;
  }
  PatternGenerator gen(static_cast<uint32_t>(index));
  c.pattern = gen.Pattern();
  const TConfiguration& config =
      kConfigurations[gen.Pick(sizeof kConfigurations / sizeof kConfigurations[0])];
  c.modifiers = tvf_exec::Modifiers(config.mods);
  c.pair = config.pair;
  std::mt19937 rng(static_cast<uint32_t>(index) * 2654435761u);
  for (int i = 0; i < 3; ++i) {
    const std::string subject = Subject(rng);
    c.searches.emplace_back(subject, 1 + static_cast<int32_t>(rng() % (subject.size() + 1)));
  }
  return c;
}

struct TDfaCounts {
  int32_t built = 0;
  int64_t searches = 0;
  tvf_exec::TDfaTally tally;
  std::map<std::string, int32_t> refused;
};

std::string Letters(uint32_t modifiers) {
  std::string s;
  const char* letters = "irsgmx";
  for (int i = 0; i < 6; ++i) {
    if (modifiers & (1u << i)) s += letters[i];
  }
  return s;
}

TEST(ExecutorDifferential, ExecutorsGiveTheBacktrackersAnswers) {
  const int32_t wanted = ProgramCount();
  // Tried: the programs without back-references, whether the builder made an automaton for
  // them or refused them.
  int32_t tried = 0, built = 0, generated = 0, compileErrors = 0, referenceGaveUp = 0;
  int64_t searches = 0;
  std::map<std::string, int32_t> refused;
  TDfaCounts dfaCounts;
  tvf_exec::TForcedTally forced;
  for (int32_t index = 0; tried < wanted; ++index) {
    const TCase c = Generate(index);
    ++generated;
    TRegexView re;
    re.LiftBounds();
    try {
      re.SetLinePairedSeparator(c.pair);
      tvf_exec::Configure(re, c.modifiers, c.pattern, "");
      re.Compile();
    } catch (const ERegex&) {
      ++compileErrors;
      continue;
    }
    std::string reason;
    const std::unique_ptr<TNfa> nfa = tvf_exec::BuildNfa(re, reason);
    if (!nfa) {
      ++refused[reason];
      if (reason == "back-references") continue;  // not one of the programs counted
      // The compiler makes no damaged program, and none whose loops the matcher could
      // follow without end: such a refusal is the builder's fault.
      ASSERT_NE(reason, "damaged program") << tvf_exec::Escaped(c.pattern);
      ASSERT_NE(reason, "a loop that repeats without consuming") << tvf_exec::Escaped(c.pattern);
      ++tried;
      continue;
    }
    ++tried;
    ++built;
    TPikeVM pike(*nfa);
    TNfaBacktracker bounded(*nfa);
    const std::unique_ptr<TLazyDfa> dfa = TLazyDfa::Build(*nfa, reason);
    const std::unique_ptr<TLazyDfa> small = TLazyDfa::Build(*nfa, reason, tvf_exec::kSmallDfaCache);
    if (dfa)
      ++dfaCounts.built;
    else
      ++dfaCounts.refused[reason];
    for (const auto& [subject, offset] : c.searches) {
      re.SetInputString(subject);
      const TAnswer expected = tvf_exec::RunReference(re, offset);
      if (expected.kind == TAnswer::kGaveUp) {
        ++referenceGaveUp;  // neither the backtracker nor the reference: nothing to judge by
        continue;
      }
      ASSERT_FALSE(expected.kind == TAnswer::kError && expected.code < 0)
          << "the forced backtracker did not answer itself: " << tvf_exec::Escaped(c.pattern);
      ++searches;
      const std::string bySearches =
          tvf_exec::SearchDisagreements(re, offset, expected.Describe(), &forced);
      if (!bySearches.empty()) {
        FAIL() << "program " << index << ": pattern \"" << tvf_exec::Escaped(c.pattern)
               << "\" modifiers " << Letters(c.modifiers) << " pair \"" << tvf_exec::Escaped(c.pair)
               << "\" subject \"" << tvf_exec::Escaped(subject) << "\" offset " << offset
               << "\n  reference: " << expected.Describe() << "\n"
               << bySearches << "plan:\n"
               << re.DescribePlan() << "program:\n"
               << DumpProgram(TRegexTestAccess::ProgramBytes(re), re.ProgramSize());
      }
      const TAnswer byPike = tvf_exec::RunExecutor(pike, re, offset);
      const TAnswer byBounded = tvf_exec::RunExecutor(bounded, re, offset);
      if (byPike != expected || byBounded != expected) {
        FAIL() << "program " << index << ": pattern \"" << tvf_exec::Escaped(c.pattern)
               << "\" modifiers " << Letters(c.modifiers) << " pair \"" << tvf_exec::Escaped(c.pair)
               << "\" subject \"" << tvf_exec::Escaped(subject) << "\" offset " << offset
               << "\n  reference:     " << expected.Describe()
               << "\n  pikevm:        " << byPike.Describe()
               << "\n  nfa-backtrack: " << byBounded.Describe() << "\nprogram:\n"
               << DumpProgram(TRegexTestAccess::ProgramBytes(re), re.ProgramSize())
               << "automaton:\n"
               << nfa->Dump();
      }
      if (!dfa) continue;
      ++dfaCounts.searches;
      const std::string byDfa = tvf_exec::DfaDisagreements(re, *nfa, *dfa, *small, pike, offset,
                                                           expected, dfaCounts.tally);
      if (!byDfa.empty()) {
        FAIL() << "program " << index << ": pattern \"" << tvf_exec::Escaped(c.pattern)
               << "\" modifiers " << Letters(c.modifiers) << " pair \"" << tvf_exec::Escaped(c.pair)
               << "\" subject \"" << tvf_exec::Escaped(subject) << "\" offset " << offset
               << "\n  reference: " << expected.Describe() << "\n"
               << byDfa << "automaton:\n"
               << nfa->Dump();
      }
    }
  }
  std::string counts;
  for (const auto& [reason, n] : refused)
    counts += "\n  refused, " + reason + ": " + std::to_string(n);
  std::printf(
      "patterns generated %d, compile errors %d; programs without back-references tried %d, "
      "automata built %d; searches compared %lld, neither reference answered %d%s\n",
      generated, compileErrors, tried, built, static_cast<long long>(searches), referenceGaveUp,
      counts.c_str());
  std::string dfaRefused;
  for (const auto& [reason, n] : dfaCounts.refused)
    dfaRefused += "\n  refused, " + reason + ": " + std::to_string(n);
  std::printf(
      "DFA: built for %d automata, searches compared %lld; with a cache of %zu bytes, %lld "
      "clears and %lld searches given up%s\n",
      dfaCounts.built, static_cast<long long>(dfaCounts.searches), tvf_exec::kSmallDfaCache,
      static_cast<long long>(dfaCounts.tally.smallClears),
      static_cast<long long>(dfaCounts.tally.smallGaveUp), dfaRefused.c_str());
  std::string answered;
  for (const TExecutorChoice choice : tvf_exec::ForcedChoices()) {
    const char* name = tvf_exec::ChoiceName(choice);
    answered += std::string(" ") + name + " " + std::to_string(forced[name]);
    // A forced choice that never answered itself would have been checked on nothing.
    EXPECT_GT(forced[name], 0) << name;
  }
  std::printf("searches answered by the forced executor or strategy itself:%s\n", answered.c_str());
  EXPECT_GE(tried, wanted);
}

}  // namespace

// libFuzzer target: the executors and the engine's own searches against a reference that
// shares no code with them, on the fuzzer's pattern, subject, offset and modifiers. The
// reference is the program's backtracker forced (its answer checked to be its own), and where
// it meets its bounds, the recursive reference matcher of the audit tests. Judged against it,
// for the successive matches of a find-all, with every group: the Pike VM, the bounded NFA
// backtracker, the lazy DFA and its cheaper runs (the leftmost start of a match ending at a
// given end among them), and the engine's searches as planned, without shortcuts, and forced
// onto every executor and strategy in turn. A DFA with a tiny cache may give up, but only with
// a resume point from which the Pike VM finds the same match. A program the compiler made must
// never be refused as damaged, and one with an automaton must never make the matcher raise an
// error.
//
// Input (as fuzz_search): byte 0 the modifier bits (i r s g m x from bit 0 up); byte 1 the
// offset (see OffsetFromByte); byte 2 settings: bit 1 paired separator off, bit 2 the pair
// LF CR, bit 3 the pair "ab". Then the pattern up to the first NUL, and after it the subject,
// which may hold further NULs (the first ends it).
#include <cstring>
#include <memory>
#include <string>

#include "ExecutorSupport.h"
#include "FuzzSupport.h"

using namespace tregex;

using tvf_fuzz::Fault;

namespace {

// Bounds that keep one input's backtracking short; a search that meets them is not judged.
constexpr int64_t kAttemptSteps = 200000;
constexpr int64_t kSearchSteps = 2000000;
// The recursive reference's steps per search, where the backtracker meets its bounds and for
// the leftmost start of a match ending at a given end: short, as the backtracker's bounds.
constexpr long kReferenceBudget = 50000;
// Automata of fuzzed patterns stay small, so that each input runs quickly.
constexpr int32_t kStateBudget = 4000;

std::string Describe(const std::string& pattern, const std::string& subject, int32_t offset,
                     const tvf_exec::TAnswer& expected, const tvf_exec::TAnswer& pike,
                     const tvf_exec::TAnswer& bounded) {
  return "pattern \"" + tvf_exec::Escaped(pattern) + "\" subject \"" + tvf_exec::Escaped(subject) +
         "\" offset " + std::to_string(offset) + "\n  reference:     " + expected.Describe() +
         "\n  pikevm:        " + pike.Describe() + "\n  nfa-backtrack: " + bounded.Describe();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const uint8_t modifiers = data[0];
  const uint8_t offsetByte = data[1];
  const uint8_t flags = data[2];
  const char* rest = reinterpret_cast<const char*>(data + 3);
  const std::size_t restSize = size - 3;
  const void* nul = std::memchr(rest, 0, restSize);
  const std::size_t patternSize =
      nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - rest) : restSize;
  const std::string pattern(rest, patternSize);
  const std::string subject =
      nul ? std::string(rest + patternSize + 1, restSize - patternSize - 1) : std::string();

  tvf_exec::TRegexView re;
  tvf_fuzz::ApplyModifierByte(re, modifiers);
  if (flags & 2)
    re.SetLinePairedSeparator("");
  else if (flags & 4)
    re.SetLinePairedSeparator("\n\r");
  else if (flags & 8)
    re.SetLinePairedSeparator("ab");
  re.SetStepLimit(kAttemptSteps);
  re.SetSearchStepLimit(kSearchSteps);
  re.SetExpression(pattern);
  re.SetInputString(subject);
  std::string reason;
  std::unique_ptr<TNfa> nfa;
  try {
    nfa = tvf_exec::BuildNfa(re, reason, kStateBudget);
  } catch (const ERegex&) {
    return 0;  // a pattern the compiler refuses: nothing to compare
  }
  if (!nfa) {
    if (reason == "damaged program" || reason == "a loop that repeats without consuming")
      Fault("the builder refused a compiled program", reason + ": " + tvf_exec::Escaped(pattern));
    return 0;
  }
  TPikeVM pike(*nfa);
  TNfaBacktracker bounded(*nfa);
  // The DFA refuses only paired separators whose rules look two characters away.
  const std::unique_ptr<TLazyDfa> dfa = TLazyDfa::Build(*nfa, reason);
  const std::unique_ptr<TLazyDfa> small = TLazyDfa::Build(*nfa, reason, tvf_exec::kSmallDfaCache);
  if (!dfa && reason.rfind("the paired separator's", 0) != 0)
    Fault("the DFA refused an automaton", reason + ": " + tvf_exec::Escaped(pattern));
  tvf_exec::TDfaTally tally;
  const int32_t length = re.SubjectLength();
  int32_t offset = tvf_fuzz::OffsetFromByte(offsetByte, length);
  if (offset < 1) offset = 1;
  for (int round = 0; round < 4 && offset <= length + 1; ++round) {
    const tvf_exec::TAnswer expected = tvf_exec::RunReference(re, offset, kReferenceBudget);
    if (expected.kind == tvf_exec::TAnswer::kGaveUp) return 0;  // not decided
    if (expected.kind == tvf_exec::TAnswer::kError)
      Fault("the matcher raised an error on a program with an automaton",
            expected.Describe() + ": " + tvf_exec::Escaped(pattern));
    const std::string bySearches = tvf_exec::SearchDisagreements(re, offset, expected.Describe());
    if (!bySearches.empty())
      Fault("the engine's searches differ from the reference",
            "pattern \"" + tvf_exec::Escaped(pattern) + "\" subject \"" +
                tvf_exec::Escaped(subject) + "\" offset " + std::to_string(offset) +
                "\n  reference: " + expected.Describe() + "\n" + bySearches + re.DescribePlan());
    const tvf_exec::TAnswer byPike = tvf_exec::RunExecutor(pike, re, offset);
    const tvf_exec::TAnswer byBounded = tvf_exec::RunExecutor(bounded, re, offset);
    const bool boundedGaveUp = byBounded.kind == tvf_exec::TAnswer::kGaveUp;
    if (byPike != expected || (!boundedGaveUp && byBounded != expected))
      Fault("an executor differs from the backtracker",
            Describe(pattern, subject, offset, expected, byPike, byBounded) + "\nautomaton:\n" +
                nfa->Dump());
    if (boundedGaveUp && byBounded.code != offset - 1)
      Fault("the bounded backtracker gave up past the first start",
            Describe(pattern, subject, offset, expected, byPike, byBounded));
    if (dfa) {
      const std::string byDfa = tvf_exec::DfaDisagreements(re, *nfa, *dfa, *small, pike, offset,
                                                           expected, tally, kReferenceBudget);
      if (!byDfa.empty())
        Fault("the DFA differs from the backtracker",
              Describe(pattern, subject, offset, expected, byPike, byBounded) + "\n" + byDfa +
                  "automaton:\n" + nfa->Dump());
    }
    if (expected.kind != tvf_exec::TAnswer::kMatch) break;
    // The next search as a find-all makes it: behind this match, one further after an empty one.
    offset = expected.end[0] > expected.begin[0] ? expected.end[0] + 1 : expected.begin[0] + 2;
  }
  return 0;
}

// The inner literal's search loop: the literal found by its scan, the part before it run
// backwards to the match's start, the program's DFA forwards from there.
#include <algorithm>
#include <new>

#include "meta/Searcher.h"

namespace tregex {
namespace {

// The bytes the anchored forward runs of one search may read, beyond what the search has
// advanced, before the rest of it goes to the plain forward DFA: each failed run may read far
// past its literal (".*X" behind it), and a run per occurrence would then be quadratic.
constexpr int64_t kForwardReadFactor = 4;
constexpr int64_t kForwardReadBase = 64 << 10;

}  // namespace

// How a loop of an inner literal ends: handed on from `handOnAt` to the program's DFA (or a
// linear executor where the DFA gave up), a match [begin, end) with its groups, or none.
TExecResult TSearcher::EndInner(const TSearchRange& range, const char* handOnAt, const char* begin,
                                const char* end) {
  if (handOnAt) {
    TSearchRange rest = range;
    rest.from = handOnAt;
    return dfa_.GaveUp() ? RunLinear(rest) : RunDfa(rest);
  }
  if (!begin) return TExecResult::kNoMatch;
  if (nfa_.Built()->SlotCount() == 2) {
    groups_.begin[0] = begin;
    groups_.end[0] = end;
    return TExecResult::kMatch;
  }
  return RunWindow(range, begin, end);
}

// The search A L B from its first occurrence of L on. Every match holds the first occurrence
// at or after its start (TInnerLiteral::Build makes sure of it), so with i that occurrence from
// `pos` on, the matches that begin in [pos, i] are those where A matches [t, i): the leftmost
// such t is the only start there worth a forward run, and where that fails, every later t in
// [pos, i] would need the same B after the same L, which has just failed. Either way the
// search goes on past i. Where an automaton thrashes, or the forward runs read too much, the
// rest of the search goes to the program's own DFA (or the linear executors) from the first
// start not decided.
TExecResult TSearcher::RunInner(const TSearchRange& range) {
  TInnerLiteral& inner = *inner_.Built();
  TLazyDfa& dfa = *dfa_.Built();
  const char* const last = std::min(range.lastStart, range.subjectEnd);
  const char* pos = range.from;
  const char* handOnAt = nullptr;
  const char* begin = nullptr;
  const char* end = nullptr;
  int64_t forwardRead = 0;
  bool matched = false;
  answeredBy_.Add(TEngine::kInner);
  // Out of the search's work, the backtracker may still answer from the first start not
  // decided; where it cannot, the search ends.
  const auto endOutOfWork = [&](const char* from) {
    TSearchRange rest = range;
    rest.from = from;
    TExecResult result = TExecResult::kGaveUp;
    if (!BacktrackRest(rest, result)) raiser_.Raise(errStepLimit);
    return result;
  };
  try {
    while (pos <= last && !handOnAt) {
      const char* at = inner.Find(pos, range.subjectEnd);
      if (!at) break;
      if (!inner.MayEndAt(pos, at)) {
        pos = at + 1;
        continue;
      }
      TExecResult r =
          inner.PrefixStart({range.subjectStart, range.subjectEnd, pos, at}, at, &begin);
      if (r == TExecResult::kGaveUp) {
        if (inner.OverBudget()) return endOutOfWork(pos);
        inner_.GiveUp();
        handOnAt = pos;
        break;
      }
      if (r == TExecResult::kMatch) {
        if (begin > last) break;
        r = dfa.FindAnchoredEnd({range.subjectStart, range.subjectEnd, begin, begin}, &end);
        if (r == TExecResult::kGaveUp) {
          if (dfa.OverBudget()) return endOutOfWork(begin);
          dfa_.GiveUp();
          handOnAt = begin;
          break;
        }
        if (r == TExecResult::kMatch) {
          matched = true;
          break;
        }
        forwardRead += dfa.LastScanned();
      }
      pos = at + 1;
      if (forwardRead > kForwardReadFactor * (pos - range.from) + kForwardReadBase) handOnAt = pos;
    }
  } catch (const std::bad_alloc&) {
    // A cache that cannot grow is one that thrashes; nothing from `pos` on was decided.
    inner_.GiveUp();
    handOnAt = pos;
  }
  return EndInner(range, handOnAt, matched ? begin : nullptr, end);
}

// The search A L B where an occurrence of L may also stand inside A's part of a match (A can
// take L's first character: "[a-z]+ing", "\\w+\\s+Holmes"), so a match that holds a later
// occurrence may begin before an earlier one. `pos` is the first start not ruled out, `scan`
// where the next occurrence is looked for; every match from `pos` on holds an occurrence at or
// after `scan`. At each occurrence i: a start whose match holds i or a later occurrence reads
// the text up to i with A, so none before the leftmost r that can (A's automaton backwards from
// i in every one of its states) matches, and `pos` moves up to r; then t, the leftmost start of
// A matching up to i. Where t is `pos`, nothing before it can match and the forward DFA from it
// decides it; where it is later, the starts [pos, t] go to the forward DFA together, which
// finds the leftmost-first match among them. A failed run rules out those starts, and every
// match through i; starts after them that read past i stay candidates for the next occurrence.
// The reverse runs may read the same text again where A's part runs long; once they and the
// failed forward runs have read more than a few times what the search advanced, the rest of
// the search goes to the plain forward DFA.
TExecResult TSearcher::RunReverseInner(const TSearchRange& range) {
  TInnerLiteral& inner = *inner_.Built();
  TLazyDfa& dfa = *dfa_.Built();
  const char* const last = std::min(range.lastStart, range.subjectEnd);
  const char* pos = range.from;
  const char* scan = range.from;
  const char* handOnAt = nullptr;
  const char* begin = nullptr;
  const char* end = nullptr;
  int64_t read = 0;
  bool matched = false;
  answeredBy_.Add(inner.Suffix() ? TEngine::kReverseSuffix : TEngine::kReverseInner);
  try {
    while (pos <= last && !handOnAt) {
      const char* at = inner.Find(scan, range.subjectEnd);
      if (!at) break;
      scan = at + 1;
      if (at < pos) continue;  // no match from `pos` on holds it
      const TSearchRange before{range.subjectStart, range.subjectEnd, pos, at};
      const char* reads = at;
      TExecResult r = inner.ReadStart(before, at, &reads);
      read += inner.LastScanned();
      if (r == TExecResult::kGaveUp) {
        if (inner.OverBudget()) raiser_.Raise(errStepLimit);
        inner_.GiveUp();
        handOnAt = pos;
        break;
      }
      if (r == TExecResult::kMatch) pos = std::max(pos, reads);
      if (pos > last) break;
      const char* t = nullptr;
      r = inner.MayEndAt(pos, at)
              ? inner.PrefixStart({range.subjectStart, range.subjectEnd, pos, at}, at, &t)
              : TExecResult::kNoMatch;
      read += inner.LastScanned();
      if (r == TExecResult::kGaveUp) {
        if (inner.OverBudget()) raiser_.Raise(errStepLimit);
        inner_.GiveUp();
        handOnAt = pos;
        break;
      }
      if (r == TExecResult::kMatch && t <= last) {
        const char* resumeAt = pos;
        if (t == pos) {
          r = dfa.FindAnchoredEnd({range.subjectStart, range.subjectEnd, t, t}, &end);
          begin = t;
        } else {
          r = dfa.FindBounds({range.subjectStart, range.subjectEnd, pos, t}, &begin, &end,
                             &resumeAt);
        }
        if (r == TExecResult::kGaveUp) {
          if (dfa.OverBudget()) raiser_.Raise(errStepLimit);
          dfa_.GiveUp();
          handOnAt = resumeAt;
          break;
        }
        if (r == TExecResult::kMatch) {
          matched = true;
          break;
        }
        read += dfa.LastScanned();
        pos = t + 1;
      }
      if (read > kForwardReadFactor * (scan - range.from) + kForwardReadBase) handOnAt = pos;
    }
  } catch (const std::bad_alloc&) {
    inner_.GiveUp();
    handOnAt = pos;
  }
  return EndInner(range, handOnAt, matched ? begin : nullptr, end);
}

}  // namespace tregex

// The DFA executor: bounds from the automaton, groups from an exact executor on one start.
#include "dfa/DfaExecutor.h"

#include <algorithm>

namespace tregex {

TExecResult TDfaExecutor::Search(const TSearchRange& range, TGroupSlots& slots,
                                 const char** resumeAt) {
  for (int n = 0; n < kGroupSlots; ++n) slots.begin[n] = slots.end[n] = nullptr;
  if (resumeAt) *resumeAt = nullptr;
  const char* begin = nullptr;
  const char* end = nullptr;
  const TExecResult r = dfa_.FindBounds(range, &begin, &end, resumeAt);
  if (r != TExecResult::kMatch) return r;
  if (nfa_.SlotCount() == 2) {
    slots.begin[0] = begin;
    slots.end[0] = end;
    return r;
  }
  // The one start that matches: its match, with every group, is the one the exact executors
  // find first there.
  const TSearchRange one{range.subjectStart, range.subjectEnd, begin, begin};
  if (!bounded_) bounded_ = std::make_unique<TNfaBacktracker>(nfa_);
  TExecutor* exact;
  if (static_cast<std::size_t>(range.subjectEnd - begin) + 1 <= bounded_->MaxWindow()) {
    exact = bounded_.get();
  } else {
    if (!pike_) pike_ = std::make_unique<TPikeVM>(nfa_);
    exact = pike_.get();
  }
  const TExecResult groups = exact->Search(one, slots, nullptr);
  if (groups != TExecResult::kMatch || slots.begin[0] != begin || slots.end[0] != end) {
    // The automaton and the exact executor disagree: a fault, never an answer. The whole
    // search is left to the caller's Pike VM.
    for (int n = 0; n < kGroupSlots; ++n) slots.begin[n] = slots.end[n] = nullptr;
    if (resumeAt) *resumeAt = range.from;
    return TExecResult::kGaveUp;
  }
  return groups;
}

}  // namespace tregex

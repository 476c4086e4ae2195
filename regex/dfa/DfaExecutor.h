// TDfaExecutor: the lazy DFA as an executor: the match's bounds from the automaton, its groups
// (when the program has any) from an exact executor run on that one start.
//
// The groups come from the bounded NFA backtracker where its window takes the rest of the
// subject from the match's start, and from the Pike VM otherwise; both are made at the first
// search that needs them. A search the automaton gives up on gives up here too (kGaveUp with
// the automaton's resume point), for the caller to carry on with the Pike VM.
#pragma once

#include <memory>

#include "Executor.h"
#include "dfa/LazyDfa.h"
#include "nfa/Nfa.h"
#include "nfa/NfaBacktracker.h"
#include "nfa/PikeVM.h"

namespace tregex {

class TDfaExecutor final : public TExecutor {
 public:
  // `nfa` and `dfa` (built from it) must outlive the executor.
  TDfaExecutor(const TNfa& nfa, TLazyDfa& dfa) : nfa_(nfa), dfa_(dfa) {}
  const char* Name() const override { return "dfa"; }
  TExecResult Search(const TSearchRange& range, TGroupSlots& slots, const char** resumeAt) override;

 private:
  const TNfa& nfa_;
  TLazyDfa& dfa_;
  std::unique_ptr<TPikeVM> pike_;
  std::unique_ptr<TNfaBacktracker> bounded_;
};

}  // namespace tregex

// TDfaExecutor: the lazy DFA as one more executor for the tables that run every executor on the
// same search: the match's bounds from the automaton, its groups (when the program has any)
// from an exact executor run on that one start.
//
// The groups come from the bounded NFA backtracker where its window takes the rest of the
// subject from the match's start, and from the Pike VM otherwise; both are made at the first
// search that needs them. A search the automaton gives up on gives up here too (kGaveUp with
// the automaton's resume point). The engine's own composition of the DFA with the exact
// executors is the searcher's (meta/Searcher.cpp), which these tables check through TRegex.
#pragma once

#include <cstddef>
#include <memory>

#include "Executor.h"
#include "dfa/LazyDfa.h"
#include "nfa/Nfa.h"
#include "nfa/NfaBacktracker.h"
#include "nfa/PikeVM.h"

namespace tvf_exec {

using tregex::TEngine;
using tregex::TExecResult;
using tregex::TExecutor;
using tregex::TGroupSlots;
using tregex::TSearchRange;

class TDfaExecutor final : public TExecutor {
 public:
  // `nfa` and `dfa` (built from it) must outlive the executor.
  TDfaExecutor(const tregex::TNfa& nfa, tregex::TLazyDfa& dfa) : nfa_(nfa), dfa_(dfa) {}
  TEngine Engine() const override { return TEngine::kDfa; }
  TExecResult Search(const TSearchRange& range, TGroupSlots& slots,
                     const char** resumeAt) override {
    slots = TGroupSlots{};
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
    // The one start that matches: its match, with every group, is the one the exact
    // executors find first there, cutting every way at its end.
    const TSearchRange one{range.subjectStart, range.subjectEnd, begin, begin, end};
    if (!bounded_) bounded_ = std::make_unique<tregex::TNfaBacktracker>(nfa_);
    TExecutor* exact;
    if (static_cast<std::size_t>(end - begin) + 1 <= bounded_->MaxWindow()) {
      exact = bounded_.get();
    } else {
      if (!pike_) pike_ = std::make_unique<tregex::TPikeVM>(nfa_);
      exact = pike_.get();
    }
    const TExecResult groups = exact->Search(one, slots, nullptr);
    if (groups != TExecResult::kMatch || slots.begin[0] != begin || slots.end[0] != end) {
      // The automaton and the exact executor disagree: a fault, never an answer.
      slots = TGroupSlots{};
      if (resumeAt) *resumeAt = range.from;
      return TExecResult::kGaveUp;
    }
    return groups;
  }

 private:
  const tregex::TNfa& nfa_;
  tregex::TLazyDfa& dfa_;
  std::unique_ptr<tregex::TPikeVM> pike_;
  std::unique_ptr<tregex::TNfaBacktracker> bounded_;
};

}  // namespace tvf_exec

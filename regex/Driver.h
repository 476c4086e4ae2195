// What the search driver keeps between the searches of one TRegex.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "Executor.h"
#include "InnerLiteral.h"
#include "backtrack/Backtracker.h"
#include "dfa/LazyDfa.h"
#include "nfa/NfaBacktracker.h"
#include "nfa/PikeVM.h"

namespace tregex {

// The last match's group slots, and the executors, whose storage (the backtrack stack, the
// general loops' pass slots, the Pike VM's lists, the NFA backtracker's bitset) is reused from
// search to search. The executors write the slots while they search: a search that raises may
// leave some set, as the matcher left them.
struct TSearchState {
  explicit TSearchState(TRegex& owner) : backtracker(owner) {}
  TGroupSlots groups = {};
  TBacktracker backtracker;
  // The executors over the program's NFA, made by the first search that needs each and
  // dropped with the program: they are sized by its automaton and point into it.
  std::unique_ptr<TPikeVM> pike;
  std::unique_ptr<TNfaBacktracker> nfaBacktracker;
  // The lazy DFA over the same NFA, made at the first search planned on it, or none with the
  // builder's reason once `dfaTried`. `dfaGaveUp`: its cache thrashed on this program, and
  // the program's later searches run as they would without a DFA, since each would thrash
  // again before handing over. The budget is each direction's cache (tests make it tiny).
  std::unique_ptr<TLazyDfa> dfa;
  bool dfaTried = false;
  bool dfaGaveUp = false;
  std::string dfaRefusal;
  std::size_t dfaCacheBytes = TLazyDfa::kDefaultCacheBytes;
  // The inner literal's automaton (the part of the program before the literal), made at the
  // first search planned on it, or none with the reason once `innerTried`. `innerGaveUp`: it
  // thrashed, and later searches run as planned without it.
  std::unique_ptr<TInnerLiteral> inner;
  bool innerTried = false;
  bool innerGaveUp = false;
  std::string innerRefusal;
  // What answered the last search (TRegex::LastExecutor).
  const char* answeredBy = "none";
  void DropProgram() {
    backtracker.Unbind();
    pike.reset();
    nfaBacktracker.reset();
    dfa.reset();
    dfaTried = false;
    dfaGaveUp = false;
    dfaRefusal.clear();
    inner.reset();
    innerTried = false;
    innerGaveUp = false;
    innerRefusal.clear();
  }
};

}  // namespace tregex

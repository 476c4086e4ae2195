// What the search driver keeps between the searches of one TRegex.
#pragma once

#include <memory>

#include "Executor.h"
#include "backtrack/Backtracker.h"
#include "nfa/NfaBacktracker.h"
#include "nfa/PikeVM.h"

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
  // What answered the last search (TRegex::LastExecutor).
  const char* answeredBy = "none";
  void DropProgram() {
    backtracker.Unbind();
    pike.reset();
    nfaBacktracker.reset();
  }
};

// What the search driver keeps between the searches of one TRegex.
#pragma once

#include "Executor.h"
#include "backtrack/Backtracker.h"

// The last match's group slots, and the executors, whose storage (the backtrack stack, the
// general loops' pass slots) is reused from search to search. The executors write the slots
// while they search: a search that raises may leave some set, as the matcher left them.
struct TSearchState {
  explicit TSearchState(TRegex& owner) : backtracker(owner) {}
  TGroupSlots groups = {};
  TBacktracker backtracker;
};

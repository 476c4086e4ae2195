// TPikeVM: runs a TNfa over the subject once, keeping every live way in the order the
// backtracker would try them, so that the first way to reach the match state wins.
//
// Time O(subject x states); memory O(states): two lists of ways, each a sparse set of states
// with a row of group slots per state, a stack for the closure and the start plan below, all
// sized by the automaton when the VM is made and reused by every search. Nothing is
// allocated per position, nor per search. It gives up only where its step budget runs out
// (SetStepBudget).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Executor.h"
#include "nfa/Nfa.h"

namespace tregex {

class TPikeVM final : public TExecutor {
 public:
  // `nfa` must outlive the VM.
  explicit TPikeVM(const TNfa& nfa);
  TEngine Engine() const override { return TEngine::kPikeVM; }
  TExecResult Search(const TSearchRange& range, TGroupSlots& slots, const char** resumeAt) override;
  // The bytes the VM holds for its lists, its stack and its start plan.
  std::size_t MemoryBytes() const;
  // The ways the last search stepped, summed over its positions: each position's list holds
  // a state at most once, so at most the states for each byte scanned.
  int64_t LastSteps() const { return steps_; }
  // The steps each search may take (6.6 to 8.4 ns each where measured); beyond them it gives
  // up (kGaveUp, nothing decided). None by default.
  void SetStepBudget(int64_t steps) { stepBudget_ = steps; }

 private:
  // The ways waiting at one position: states in priority order, each with the slots of the
  // way that reached it first.
  struct TWays {
    std::vector<int32_t> dense;
    std::vector<int32_t> sparse;
    std::vector<const char*> slots;  // SlotCount() per state
    int32_t size = 0;
    bool Has(int32_t s) const {
      const int32_t i = sparse[static_cast<std::size_t>(s)];
      return i < size && dense[static_cast<std::size_t>(i)] == s;
    }
    void Add(int32_t s) {
      sparse[static_cast<std::size_t>(s)] = size;
      dense[static_cast<std::size_t>(size++)] = s;
    }
  };
  // A state to follow (slot < 0), or a slot to put back when the walk returns past a save.
  struct TFrame {
    int32_t state;
    int32_t slot;
    const char* value;
  };
  // Adds to `ways` every state that `state` reaches at `at` without consuming, in priority
  // order, each byte or match state with the slots of `work_` as they stand on its way.
  void Closure(TWays& ways, int32_t state, const char* at, const char* start, const char* end);

  // Where the start state's closure meets no assertion it is the same at every position but
  // for the position itself, which its saves record: it is worked out once, as the byte and
  // match states it reaches in order, each with the slots its way sets. For each character,
  // only the entries that can take it (and the match states) are kept, in the same order: a
  // way that cannot take the character at its start would die at once.
  struct TStartEntry {
    int32_t state;
    uint32_t saved;  // bit n: slot n holds the start position
  };
  void PlanStart();
  // Adds the ways of a new start at `at` to `ways`, through the plan or the closure.
  void AddStart(TWays& ways, const char* at, const char* start, const char* end);

  const TNfa& nfa_;
  int32_t slotCount_;
  bool startPlanned_ = false;
  std::vector<TStartEntry> startEntries_;
  uint32_t startByByte_[257] = {};       // entries of character c: [startByByte_[c], ..[c + 1])
  std::vector<TStartEntry> startAtEnd_;  // the match states, for a start at the end
  TWays ways_[2];
  std::vector<TFrame> stack_;
  std::vector<const char*> work_;  // the slots of the way being followed
  std::vector<const char*> best_;  // the slots of the match found so far
  int64_t steps_ = 0;
  int64_t stepBudget_ = INT64_MAX;
};

}  // namespace tregex

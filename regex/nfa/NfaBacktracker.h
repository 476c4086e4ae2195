// TNfaBacktracker: depth-first over a TNfa in the backtracker's order of tries, visiting each
// (state, position) pair at most once.
//
// A pair that was visited and led to no match leads to none however it is reached again (the
// automaton's state holds everything its future depends on), also from a later start, so a
// search costs at most states x window steps, the window being the positions from the first
// start to the subject's end. The visited pairs are one bit each, in a bitset bounded by
// `visitedBytes`: a search whose window does not fit gives up at once (kGaveUp, nothing
// decided). The explicit stack holds one 8-byte frame at most for every pair visited, so it
// stays below 64 times the bitset's size. Both are kept from one search to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Executor.h"
#include "nfa/Nfa.h"

namespace tregex {

class TNfaBacktracker final : public TExecutor {
 public:
  // 256 KiB: a window of about 2,000,000 / states positions (about 40,000 for 50 states).
  static constexpr std::size_t kDefaultVisitedBytes = std::size_t(256) << 10;

  // `nfa` must outlive the backtracker.
  explicit TNfaBacktracker(const TNfa& nfa, std::size_t visitedBytes = kDefaultVisitedBytes);
  TEngine Engine() const override { return TEngine::kNfaBacktrack; }
  // The most positions a search may span, from its first start to the subject's end (or the
  // range's lastEnd) both included; beyond it Search gives up before trying any start.
  std::size_t MaxWindow() const { return maxWindow_; }
  TExecResult Search(const TSearchRange& range, TGroupSlots& slots, const char** resumeAt) override;
  std::size_t MemoryBytes() const;
  // The (state, position) pairs the last search visited: at most the states times its window,
  // which is what keeps the search linear.
  int64_t LastVisits() const { return visits_; }

 private:
  // A state to follow at a window position (state >= 0), or slot -1 - state to put back to
  // `at` (a window position, -1 for none) when the walk returns past a save.
  struct TFrame {
    int32_t state;
    int32_t at;
  };
  bool Run(int32_t at, const char* from, const char* start, const char* end, const char* limit,
           std::size_t window);

  const TNfa& nfa_;
  std::size_t maxWindow_;
  std::vector<uint64_t> visited_;
  std::vector<TFrame> stack_;
  std::vector<int32_t> slots_;  // window positions, -1 for none
  int64_t visits_ = 0;
};

}  // namespace tregex

// The bounded backtracker over the NFA: depth-first, each (state, position) pair once.
#include "nfa/NfaBacktracker.h"

#include <algorithm>

namespace tregex {

// The visited set needs one bit for every state at every position, so the widest window is the bit
// count divided by the states: 262144 bytes give 2097152 bits, which for 50 states is 41943
// positions.
TNfaBacktracker::TNfaBacktracker(const TNfa& nfa, std::size_t visitedBytes)
    : nfa_(nfa),
      maxWindow_(visitedBytes * 8 / static_cast<std::size_t>(std::max(nfa.StateCount(), 1))),
      slots_(static_cast<std::size_t>(nfa.SlotCount()), -1) {}

std::size_t TNfaBacktracker::MemoryBytes() const {
  return visited_.capacity() * sizeof(uint64_t) + stack_.capacity() * sizeof(TFrame) +
         slots_.capacity() * sizeof(int32_t);
}

// Tries one start. On failure every undo frame has been popped, so slots_ is as it was on entry,
// while the visited bits stay set for the starts that follow; `window` must therefore be the same
// for the whole search.
bool TNfaBacktracker::Run(int32_t at, const char* from, const char* start, const char* end,
                          const char* limit, std::size_t window) {
  stack_.clear();
  stack_.push_back(TFrame{nfa_.Start(), at});
  int64_t walked = 0;  // counted here, so that the loop keeps it in a register
  while (!stack_.empty()) {
    const TFrame frame = stack_.back();
    stack_.pop_back();
    // Slot 3 is stored as -4 and slot 0 as -1, so an undo frame never collides with state 0.
    if (frame.state < 0) {
      slots_[static_cast<std::size_t>(-1 - frame.state)] = frame.at;
      continue;
    }
    int32_t s = frame.state;
    int32_t pos = frame.at;
    for (;;) {
      // One row of `window` bits per state: state 2 at position 3 with a window of 10 is bit 23.
      const std::size_t bit = static_cast<std::size_t>(s) * window + static_cast<std::size_t>(pos);
      uint64_t& word = visited_[bit / 64];
      const uint64_t mask = uint64_t{1} << (bit % 64);
      if (word & mask) break;  // tried already, without a match
      word |= mask;
      ++walked;
      const TNfa::TState& st = nfa_.State(s);
      const char* here = from + pos;
      if (st.kind == TNfa::kByte) {
        // The test against `limit` comes first, so nothing is read there and `pos` stays below
        // `window`.
        if (here == limit || !nfa_.Takes(st, here)) break;
        s = st.next;
        ++pos;
      } else if (st.kind == TNfa::kSplit) {
        // Undo frames pushed while following `next` lie above this one, so the captures are
        // restored before `alt` is tried.
        stack_.push_back(TFrame{st.alt, pos});
        s = st.next;
      } else if (st.kind == TNfa::kSave) {
        stack_.push_back(TFrame{-1 - st.arg, slots_[st.arg]});  // undo capture
        slots_[st.arg] = pos;
        s = st.next;
      } else if (st.kind == TNfa::kAssert) {
        if (!nfa_.Holds(st.arg, here, start, end)) break;
        s = st.next;
      } else {
        // The frames left on the stack are not unwound, which keeps the captures of this way in
        // slots_.
        slots_[1] = pos;
        visits_ += walked;
        return true;
      }
    }
  }
  visits_ += walked;
  return false;
}

TExecResult TNfaBacktracker::Search(const TSearchRange& range, TGroupSlots& slots,
                                    const char** resumeAt) {
  for (int n = 0; n < kGroupSlots; ++n) slots.begin[n] = slots.end[n] = nullptr;
  if (resumeAt) *resumeAt = nullptr;
  visits_ = 0;
  const char* const from = range.from;
  const char* const end = range.subjectEnd;
  // No way consumes past `limit`: the window ends there.
  const char* const limit = range.lastEnd ? range.lastEnd : end;
  const char* const last = std::min(range.lastStart, limit);
  if (from > last) return TExecResult::kNoMatch;
  // Position `limit` counts too, since a match may end there: 5 characters make 6 positions.
  const auto window = static_cast<std::size_t>(limit - from) + 1;
  if (window > maxWindow_) {
    if (resumeAt) *resumeAt = from;
    return TExecResult::kGaveUp;
  }
  const std::size_t words = (static_cast<std::size_t>(nfa_.StateCount()) * window + 63) / 64;
  if (visited_.size() < words) visited_.resize(words);
  // Cleared once per search, not per start, and only the words this window uses.
  std::fill(visited_.begin(), visited_.begin() + static_cast<std::ptrdiff_t>(words), 0);

  const bool* first = nfa_.FirstBytes();
  const bool anywhere = nfa_.MatchesEmpty();
  for (const char* s = from; s <= last; ++s) {
    if (!anywhere && !first[static_cast<uint8_t>(*s)]) continue;  // no match begins here
    std::fill(slots_.begin(), slots_.end(), -1);
    slots_[0] = static_cast<int32_t>(s - from);
    if (!Run(static_cast<int32_t>(s - from), from, range.subjectStart, end, limit, window))
      continue;
    for (std::size_t n = 0; 2 * n + 1 < slots_.size(); ++n) {
      const int32_t b = slots_[2 * n], e = slots_[2 * n + 1];
      slots.begin[n] = b < 0 ? nullptr : from + b;
      slots.end[n] = e < 0 ? nullptr : from + e;
    }
    return TExecResult::kMatch;
  }
  return TExecResult::kNoMatch;
}

}  // namespace tregex

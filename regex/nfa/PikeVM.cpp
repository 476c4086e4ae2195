// The Pike VM: one pass over the subject with the live ways of every start in priority order.
#include "nfa/PikeVM.h"

#include <algorithm>

namespace tregex {

TPikeVM::TPikeVM(const TNfa& nfa) : nfa_(nfa), slotCount_(nfa.SlotCount()) {
  const auto states = static_cast<std::size_t>(nfa.StateCount());
  for (TWays& w : ways_) {
    w.dense.assign(states, 0);
    w.sparse.assign(states, 0);
    w.slots.assign(states * static_cast<std::size_t>(slotCount_), nullptr);
  }
  // A closure adds each state at most once, and pushes at most one frame for each.
  stack_.resize(states + 1);
  work_.assign(static_cast<std::size_t>(slotCount_), nullptr);
  best_.assign(static_cast<std::size_t>(slotCount_), nullptr);
  PlanStart();
}

void TPikeVM::PlanStart() {
  // The closure's walk, without positions: `saved` stands for the slots set on the way.
  const auto states = static_cast<std::size_t>(nfa_.StateCount());
  std::vector<uint8_t> seen(states, 0);
  std::vector<TStartEntry> reached;
  std::vector<TStartEntry> stack{{nfa_.Start(), 1}};
  while (!stack.empty()) {
    TStartEntry e = stack.back();
    stack.pop_back();
    while (!seen[static_cast<std::size_t>(e.state)]) {
      seen[static_cast<std::size_t>(e.state)] = 1;
      const TNfa::TState& st = nfa_.State(e.state);
      if (st.kind == TNfa::kAssert) return;  // depends on the position: no plan
      if (st.kind == TNfa::kSplit) {
        stack.push_back(TStartEntry{st.alt, e.saved});
        e.state = st.next;
      } else if (st.kind == TNfa::kSave) {
        e.saved |= uint32_t{1} << st.arg;
        e.state = st.next;
      } else {
        reached.push_back(e);
        break;
      }
    }
  }
  // A character's entries; a plan past this size would cost more memory than it saves.
  constexpr std::size_t kMostEntries = std::size_t(1) << 16;
  for (int c = 0; c < 256; ++c) {
    startByByte_[c] = static_cast<uint32_t>(startEntries_.size());
    for (const TStartEntry& e : reached) {
      const TNfa::TState& st = nfa_.State(e.state);
      if (st.kind == TNfa::kMatch || nfa_.TakesCode(st, static_cast<uint8_t>(c)))
        startEntries_.push_back(e);
    }
    if (startEntries_.size() > kMostEntries) {
      startEntries_.clear();
      return;
    }
  }
  startByByte_[256] = static_cast<uint32_t>(startEntries_.size());
  for (const TStartEntry& e : reached) {
    if (nfa_.State(e.state).kind == TNfa::kMatch) startAtEnd_.push_back(e);
  }
  startPlanned_ = true;
}

void TPikeVM::AddStart(TWays& ways, const char* at, const char* start, const char* end) {
  if (!startPlanned_) {
    std::fill(work_.begin(), work_.end(), nullptr);
    work_[0] = at;
    Closure(ways, nfa_.Start(), at, start, end);
    return;
  }
  const TStartEntry* first;
  const TStartEntry* last;
  if (at == end) {
    first = startAtEnd_.data();
    last = first + startAtEnd_.size();
  } else {
    const auto c = static_cast<uint8_t>(*at);
    first = startEntries_.data() + startByByte_[c];
    last = startEntries_.data() + startByByte_[c + 1];
  }
  const int32_t slotCount = slotCount_;
  for (const TStartEntry* e = first; e != last; ++e) {
    if (ways.Has(e->state)) continue;
    ways.Add(e->state);
    const char** row = ways.slots.data() + static_cast<std::ptrdiff_t>(e->state) * slotCount;
    for (int32_t i = 0; i < slotCount; ++i) row[i] = (e->saved >> i) & 1 ? at : nullptr;
  }
}

std::size_t TPikeVM::MemoryBytes() const {
  std::size_t bytes = stack_.capacity() * sizeof(TFrame) +
                      (work_.capacity() + best_.capacity()) * sizeof(const char*) +
                      (startEntries_.capacity() + startAtEnd_.capacity()) * sizeof(TStartEntry);
  for (const TWays& w : ways_) {
    bytes += (w.dense.capacity() + w.sparse.capacity()) * sizeof(int32_t) +
             w.slots.capacity() * sizeof(const char*);
  }
  return bytes;
}

namespace {

// Slot rows are a few pointers long: a plain loop, where std::copy would call memmove.
inline void CopySlots(const char* const* from, const char** to, int32_t count) {
  for (int32_t i = 0; i < count; ++i) to[i] = from[i];
}

}  // namespace

void TPikeVM::Closure(TWays& ways, int32_t state, const char* at, const char* start,
                      const char* end) {
  // The stack holds at most one frame per state added, and the list holds each state once:
  // its storage, sized by the automaton, is never outgrown.
  TFrame* const stack = stack_.data();
  const char** const work = work_.data();
  int32_t* const dense = ways.dense.data();
  int32_t* const sparse = ways.sparse.data();
  const char** const rows = ways.slots.data();
  const int32_t slotCount = slotCount_;
  int32_t size = ways.size;
  int32_t top = 0;
  stack[top++] = TFrame{state, -1, nullptr};
  while (top > 0) {
    const TFrame frame = stack[--top];
    if (frame.slot >= 0) {
      work[frame.slot] = frame.value;
      continue;
    }
    for (int32_t s = frame.state;;) {
      // A state already in the list was reached by a way of higher priority at this same
      // position; its future is the same, so this way adds nothing.
      const int32_t i = sparse[s];
      if (i < size && dense[i] == s) break;
      sparse[s] = size;
      dense[size++] = s;
      const TNfa::TState& st = nfa_.State(s);
      if (st.kind == TNfa::kSplit) {
        stack[top++] = TFrame{st.alt, -1, nullptr};
        s = st.next;
      } else if (st.kind == TNfa::kSave) {
        stack[top++] = TFrame{0, st.arg, work[st.arg]};
        work[st.arg] = at;
        s = st.next;
      } else if (st.kind == TNfa::kAssert) {
        if (!nfa_.Holds(st.arg, at, start, end)) break;
        s = st.next;
      } else {
        CopySlots(work, rows + static_cast<std::ptrdiff_t>(s) * slotCount, slotCount);
        break;
      }
    }
  }
  ways.size = size;
}

TExecResult TPikeVM::Search(const TSearchRange& range, TGroupSlots& slots, const char** resumeAt) {
  for (int n = 0; n < kGroupSlots; ++n) slots.begin[n] = slots.end[n] = nullptr;
  if (resumeAt) *resumeAt = nullptr;
  const char* const start = range.subjectStart;
  const char* const end = range.subjectEnd;
  // No way consumes past `limit`; the assertions see the whole subject.
  const char* const limit = range.lastEnd ? range.lastEnd : end;
  const char* const last = std::min(range.lastStart, limit);
  if (range.from > last) return TExecResult::kNoMatch;
  const bool* first = nfa_.FirstBytes();
  const bool anywhere = nfa_.MatchesEmpty();
  const int32_t slotCount = slotCount_;

  TWays* now = &ways_[0];
  TWays* next = &ways_[1];
  now->size = 0;
  steps_ = 0;
  bool matched = false;
  for (const char* p = range.from;; ++p) {
    if (!matched && p <= last) {
      if (now->size == 0 && !anywhere) {
        // No way is alive: the next start worth one is where a match can begin.
        while (p < last && !first[static_cast<uint8_t>(*p)]) ++p;
      }
      // A new start has the lowest priority: every way alive began before it.
      AddStart(*now, p, start, end);
    }
    if (now->size == 0) {
      if (matched || p >= last) break;
      continue;
    }
    steps_ += now->size;
    if (steps_ > stepBudget_) {
      if (resumeAt) *resumeAt = range.from;
      return TExecResult::kGaveUp;
    }
    next->size = 0;
    const int32_t* const dense = now->dense.data();
    const char* const* const rows = now->slots.data();
    const int32_t* const nextSparse = next->sparse.data();
    for (int32_t i = 0; i < now->size; ++i) {
      const int32_t s = dense[i];
      const TNfa::TState& st = nfa_.State(s);
      const char* const* row = rows + static_cast<std::ptrdiff_t>(s) * slotCount;
      if (st.kind == TNfa::kMatch) {
        // The ways after this one have lower priority: they are dropped.
        CopySlots(row, best_.data(), slotCount);
        best_[1] = p;
        matched = true;
        break;
      }
      if (st.kind != TNfa::kByte || p == limit || !nfa_.Takes(st, p)) continue;
      const int32_t to = st.next;
      if (nfa_.DeadPastStart(to)) continue;  // past a byte, "^" can no longer hold
      const TNfa::TKind kind = nfa_.State(to).kind;
      if (kind == TNfa::kByte || kind == TNfa::kMatch) {
        // Nothing to follow: the way waits at its next state with its slots unchanged.
        const int32_t j = nextSparse[to];
        if (j < next->size && next->dense[static_cast<std::size_t>(j)] == to) continue;
        next->sparse[static_cast<std::size_t>(to)] = next->size;
        next->dense[static_cast<std::size_t>(next->size++)] = to;
        CopySlots(row, next->slots.data() + static_cast<std::ptrdiff_t>(to) * slotCount, slotCount);
        continue;
      }
      CopySlots(row, work_.data(), slotCount);
      Closure(*next, to, p + 1, start, end);
    }
    if (p >= limit) break;
    std::swap(now, next);
  }
  if (!matched) return TExecResult::kNoMatch;
  for (int32_t n = 0; 2 * n + 1 < slotCount; ++n) {
    slots.begin[n] = best_[static_cast<std::size_t>(2 * n)];
    slots.end[n] = best_[static_cast<std::size_t>(2 * n + 1)];
  }
  return TExecResult::kMatch;
}

}  // namespace tregex

// TDfaCache: the states of one lazy automaton, their transition rows and the index that finds
// a state by its contents, all inside one memory budget.
//
// A state is a context byte, a few flags and a kernel: the automaton states (of the TNfa) it
// stands for, in the order its user gives them. Its row is a run of 32-bit entries: the meta
// entry first (the state's number and flags), then one entry per column (a class of bytes, and
// the column for the subject's edge). A state is known by the offset of its row in bytes, so
// that the search loop's one load per byte is from (the table plus the byte's column, made
// without waiting for the state) plus the state: nothing but the load lies on the loop's
// chain from one state to the next.
//
// Rows lie in slots of an even number of entries; a state with kMatch has its row one entry
// into its slot, every other state at the slot's start. So bit kMatchBit of an offset says
// whether a match was seen, and the search loop records matches without leaving its fast path.
//
// An entry is kUnknown until the transition is worked out, then the offset of the row it
// leads to, or its complement (a negative number) where that row is special (kDead, kAccel):
// the loop leaves its fast path on the sign alone.
//
// Kernels are kept as the differences between neighbours, a few bits each in a variable-length
// code: a kernel is mostly a run of nearby states, and a large automaton's states are mostly
// their kernels.
//
// Everything the cache holds counts against the budget: the rows, the kernels, the states'
// records and the index. When a new state does not fit, the cache is cleared and starts again
// with the state being made. A cache cleared too often for the bytes scanned since thrashes:
// it doubles its budget, up to its cap, since the states the search goes round may fit a
// larger one; at the cap it gives up (and the search hands over) only where a linear executor
// is expected to cost less than making states at the rate it does (below). A cache made with
// no room to grow (its cap its budget: tests make one tiny) gives up as soon as it thrashes.
// A single state that does not fit an empty cache at the cap gives up too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tregex {

class TDfaCache {
 public:
  // The flags of a state, in the low byte of its meta entry.
  enum : int32_t {
    kMatch = 1,    // forward: a match ended just before the state's position; reverse: one
                   // begins at the position the transition left
    kRestart = 2,  // forward: no match seen yet, new starts are still added
    kDead = 4,     // nothing alive: no match lies further on
    kClean = 8,    // forward: nothing alive but the starts still to come
    kAccel = 16,   // forward: a clean state whose next live position a byte scan can find
  };
  static constexpr int32_t kSpecial = kDead | kAccel;
  // The bit of a row's offset (in bytes) that is set where the state has kMatch.
  static constexpr int32_t kMatchBit = 4;
  static constexpr int32_t kFlagMask = 0xFF;
  static constexpr int32_t kFlagBits = 8;
  static constexpr int32_t kUnknown = INT32_MIN;
  // Intern's answer when the search must give up.
  static constexpr int32_t kGiveUp = INT32_MIN + 1;

  // The give-up rule: a cache that has been cleared at least kMinClears times, and would need
  // clearing again after fewer than kMinBytesPerState bytes scanned for every state made since
  // the last clear, builds states faster than it uses them.
  static constexpr int32_t kMinClears = 3;
  static constexpr int64_t kMinBytesPerState = 10;
  // The reverse cache weighs itself also before it is full, every kWeighEvery states it makes,
  // where it has made kMinStatesWeighed since the last clear at a state for fewer than
  // kMaxBytesPerNewState bytes: its states over the edges turned round may hold many times the
  // NFA states the Pike VM steps forwards, and made at nearly every byte of a long match they
  // cost more than the Pike VM's pass long before the cache is full.
  static constexpr int32_t kWeighEvery = 64;
  static constexpr int64_t kMinStatesWeighed = 256;
  static constexpr int64_t kMaxBytesPerNewState = 2;
  // Early, the states made are yet to be used again: the cache gives up only where it costs
  // kEarlyMargin times what the Pike VM would.
  static constexpr double kEarlyMargin = 4;

  // `columns`: the entries of a row after the meta entry. A budget too small for the two dead
  // rows and the first index is raised to what they take; the cap is at least the budget.
  TDfaCache(int32_t columns, std::size_t budget, std::size_t cap = 0);

  // What making states costs, so that a thrashing cache can weigh itself against the Pike VM:
  // the automaton reports each transition it works out, with its work (the NFA states its walk
  // visits and the kernels it reads and writes, in one unit) and the NFA states its walk
  // visits, which are the ways a linear executor would step at that position.
  // `linearCostPerState` is what a linear executor spends on one of them, in the same units.
  void AddWork(int64_t units, int64_t alive) {
    workSinceClear_ += units;
    aliveSinceClear_ += alive;
    ++transitionsSinceClear_;
    aliveTotal_ += alive;
    ++transitionsTotal_;
    work_ += units;
  }
  void SetLinearCost(double linearCostPerState) { linearCost_ = linearCostPerState; }
  // The cache whose transitions tell how many NFA states a linear executor steps at a position:
  // the forward one, for the reverse cache (which then weighs itself early, above); none for
  // the forward one, which samples its own.
  void SetLinearReference(const TDfaCache* forward) { aliveFrom_ = forward; }
  int64_t Work() const { return work_; }

  const int32_t* Table() const { return table_.data(); }
  // The entry of `row` for `column` (0 is the meta entry).
  int32_t At(int32_t row, int32_t column) const {
    return table_[static_cast<std::size_t>(row >> 2) + static_cast<std::size_t>(column)];
  }
  void Set(int32_t row, int32_t column, int32_t entry) {
    table_[static_cast<std::size_t>(row >> 2) + static_cast<std::size_t>(column)] = entry;
  }
  int32_t Flags(int32_t row) const { return At(row, 0) & kFlagMask; }
  uint8_t Context(int32_t row) const { return Info(row).context; }
  // The kernel of `row`, decoded into `out`.
  void Kernel(int32_t row, std::vector<int32_t>& out) const;
  bool KernelEmpty(int32_t row) const { return Info(row).kernelBytes == 0; }

  // The two states that hold nothing, without and with kMatch: always at these rows.
  int32_t DeadRow(bool match) const { return match ? 4 * (slot_ + 1) : 0; }
  // The entry that leads to `row`.
  int32_t Entry(int32_t row) const { return Flags(row) & kSpecial ? ~row : row; }

  // The row of the state (context, flags, kernel), made if new. When the cache had to be
  // cleared to make it, `cleared` is set: every other row is gone (the dead ones are made
  // again at once). kGiveUp when the rule above says so, or when the state cannot fit even
  // into an empty cache: the search then gives up, and Reset empties the cache for the next
  // one. `scanned`: the bytes this search has scanned so far.
  int32_t Intern(uint8_t context, int32_t flags, const int32_t* kernel, int32_t size,
                 int64_t scanned, bool& cleared);

  // A search begins or ends: the bytes it scanned count toward the give-up rule, which reads
  // them together with those of the searches before it since the last clear.
  void BeginSearch() { scannedAtClear_ = 0; }
  void EndSearch(int64_t scanned) { bytesSinceClear_ += scanned - scannedAtClear_; }
  // Empties the cache and its give-up counts (after a search gave up).
  void Reset();

  // Changes whenever the rows are cleared, so that a user's own table of rows can tell it is
  // stale.
  uint64_t Generation() const { return generation_; }
  int64_t StatesMade() const { return statesMade_; }
  int64_t Clears() const { return clears_; }
  int64_t Grows() const { return grows_; }
  std::size_t Budget() const { return budget_; }
  int32_t StateCount() const { return static_cast<int32_t>(infos_.size()); }
  // The bytes the states take (what the vectors have allocated), never above the budget; and
  // with them the scratch space a new state's kernel is coded in.
  std::size_t HeldBytes() const;
  std::size_t MemoryBytes() const { return HeldBytes() + code_.capacity(); }

 private:
  struct TInfo {
    uint32_t kernelAt;     // in pool_
    uint32_t kernelBytes;  // encoded
    uint32_t hash;
    int32_t row;  // in bytes
    uint8_t context;
  };
  const TInfo& Info(int32_t row) const {
    return infos_[static_cast<std::size_t>(At(row, 0) >> kFlagBits)];
  }
  // The kernel in the pool's code, in code_.
  void Encode(const int32_t* kernel, int32_t size);
  static uint32_t Hash(uint8_t context, int32_t flags, const std::vector<uint8_t>& code);
  int32_t Find(uint32_t hash, uint8_t context, int32_t flags) const;
  // Makes room for one more state with an encoded kernel of `bytes`, within the budget; false
  // when it does not fit.
  bool Room(std::size_t bytes);
  // At a full cache that thrashes, `bytes` scanned since the last clear: whether a linear
  // executor is expected to cost less for each byte than this cache does.
  bool LinearCheaper(int64_t bytes, double margin) const;
  template <class T>
  bool Grow(std::vector<T>& v, std::size_t need);
  int32_t Add(uint32_t hash, uint8_t context, int32_t flags, const std::vector<uint8_t>& code);
  void Clear();
  void Grow();

  // A row's entries and one more, made even: a row may begin one into its slot.
  int32_t slot_;
  std::size_t budget_;
  std::size_t cap_;
  bool weighs_ = false;  // made with room to grow: it weighs the costs before it gives up
  std::vector<int32_t> table_;
  std::vector<uint8_t> pool_;
  std::vector<TInfo> infos_;
  std::vector<int32_t> slots_;  // open addressing: a row, or -1; a power of two long
  std::vector<uint8_t> code_;   // the kernel being interned, encoded
  uint64_t generation_ = 0;
  int64_t statesMade_ = 0;
  int64_t clears_ = 0;
  int64_t grows_ = 0;
  int64_t work_ = 0;
  double linearCost_ = 1;
  // Since the last clear: the transitions worked out, their work, and the NFA states alive at
  // their positions.
  int64_t transitionsSinceClear_ = 0;
  int64_t workSinceClear_ = 0;
  int64_t aliveSinceClear_ = 0;
  // The same over the cache's life, for a cache that takes its samples from this one.
  int64_t transitionsTotal_ = 0;
  int64_t aliveTotal_ = 0;
  const TDfaCache* aliveFrom_ = nullptr;
  // The give-up rule's counts since the last clear.
  int64_t bytesSinceClear_ = 0;
  int64_t scannedAtClear_ = 0;
  int64_t clearsSinceReset_ = 0;
};

}  // namespace tregex

// The lazy automaton's cache: interning states, their kernels' code, the budget, clearing and
// giving up.
#include "dfa/DfaCache.h"

#include <algorithm>
#include <cstring>

namespace tregex {

namespace {

constexpr std::size_t kFirstSlots = 8;

}  // namespace

TDfaCache::TDfaCache(int32_t columns, std::size_t budget, std::size_t cap)
    : slot_((columns + 3) & ~1), budget_(budget), cap_(cap) {
  slots_.assign(kFirstSlots, -1);
  // The dead rows are always there: a budget below what they take is raised to it, so that
  // no clear ever has to grow past the budget to make them again.
  table_.reserve(2 * static_cast<std::size_t>(slot_));
  infos_.reserve(2);
  budget_ = std::max(budget_, HeldBytes());
  weighs_ = cap_ > budget_;
  cap_ = std::max(cap_, budget_);
  Clear();
}

std::size_t TDfaCache::HeldBytes() const {
  return table_.capacity() * sizeof(int32_t) + pool_.capacity() +
         infos_.capacity() * sizeof(TInfo) + slots_.capacity() * sizeof(int32_t);
}

void TDfaCache::Encode(const int32_t* kernel, int32_t size) {
  // Each state as its difference from the one before (the first from 0), zigzagged so that a
  // step back is small too, in groups of seven bits, the high bit saying that more follow.
  code_.clear();
  int32_t before = 0;
  for (int32_t i = 0; i < size; ++i) {
    const int32_t d = kernel[i] - before;
    before = kernel[i];
    auto z = (static_cast<uint32_t>(d) << 1) ^ static_cast<uint32_t>(d >> 31);
    while (z >= 0x80) {
      code_.push_back(static_cast<uint8_t>(z | 0x80));
      z >>= 7;
    }
    code_.push_back(static_cast<uint8_t>(z));
  }
}

void TDfaCache::Kernel(int32_t row, std::vector<int32_t>& out) const {
  const TInfo& info = Info(row);
  out.clear();
  const uint8_t* c = pool_.data() + info.kernelAt;
  const uint8_t* const end = c + info.kernelBytes;
  int32_t before = 0;
  while (c < end) {
    uint32_t z = 0;
    for (int shift = 0;; shift += 7) {
      const uint8_t b = *c++;
      z |= uint32_t{b & 0x7Fu} << shift;
      if (!(b & 0x80)) break;
    }
    before += static_cast<int32_t>((z >> 1) ^ (0u - (z & 1)));
    out.push_back(before);
  }
}

uint32_t TDfaCache::Hash(uint8_t context, int32_t flags, const std::vector<uint8_t>& code) {
  // Eight bytes a step, multiplied in: a state is hashed only when it is made, but a large
  // automaton's kernels run to thousands of bytes.
  uint64_t h = 0x9E3779B97F4A7C15ull ^ (uint64_t{context} << 8 | static_cast<uint32_t>(flags));
  const uint8_t* p = code.data();
  std::size_t n = code.size();
  for (; n >= 8; n -= 8, p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  uint64_t w = 0;
  if (n > 0) std::memcpy(&w, p, n);  // an empty kernel's code may have no storage at all
  h = (h ^ w ^ code.size()) * 0xC4CEB9FE1A85EC53ull;
  return static_cast<uint32_t>(h ^ (h >> 29));
}

int32_t TDfaCache::Find(uint32_t hash, uint8_t context, int32_t flags) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const int32_t row = slots_[i];
    if (row < 0) return -1;
    const TInfo& info = Info(row);
    if (info.hash == hash && info.context == context && Flags(row) == flags &&
        info.kernelBytes == code_.size() &&
        (code_.empty() ||
         std::memcmp(pool_.data() + info.kernelAt, code_.data(), code_.size()) == 0))
      return row;
  }
}

template <class T>
bool TDfaCache::Grow(std::vector<T>& v, std::size_t need) {
  if (need <= v.capacity()) return true;
  const std::size_t others = HeldBytes() - v.capacity() * sizeof(T);
  if (others + need * sizeof(T) > budget_) return false;
  // Doubling, but never past the budget: once a vector has taken the last of it, the next
  // growth of any vector clears the cache instead.
  const std::size_t most = (budget_ - others) / sizeof(T);
  v.reserve(std::min(std::max(need, 2 * v.capacity()), most));
  return true;
}

bool TDfaCache::Room(std::size_t bytes) {
  const std::size_t states = infos_.size() + 1;
  // The index stays at most half full, so that a probe ends soon.
  if (2 * states > slots_.size()) {
    const std::size_t held = slots_.capacity() * sizeof(int32_t);
    if (HeldBytes() - held + 2 * held > budget_) return false;
    std::vector<int32_t> grown(2 * slots_.size(), -1);
    const std::size_t mask = grown.size() - 1;
    for (std::size_t r = 0; r < infos_.size(); ++r) {
      std::size_t i = infos_[r].hash & mask;
      while (grown[i] >= 0) i = (i + 1) & mask;
      grown[i] = infos_[r].row;
    }
    slots_.swap(grown);
  }
  return Grow(table_, table_.size() + static_cast<std::size_t>(slot_)) &&
         Grow(pool_, pool_.size() + bytes) && Grow(infos_, states);
}

int32_t TDfaCache::Add(uint32_t hash, uint8_t context, int32_t flags,
                       const std::vector<uint8_t>& code) {
  const auto index = static_cast<int32_t>(infos_.size());
  const int32_t entry = index * slot_ + (flags & kMatch ? 1 : 0);
  const int32_t row = 4 * entry;
  infos_.push_back(TInfo{static_cast<uint32_t>(pool_.size()), static_cast<uint32_t>(code.size()),
                         hash, row, context});
  pool_.insert(pool_.end(), code.begin(), code.end());
  // The entry before a row that starts one into its slot, and the one after a row that does
  // not, are never read.
  table_.insert(table_.end(), static_cast<std::size_t>(slot_), kUnknown);
  table_[static_cast<std::size_t>(entry)] = index << kFlagBits | flags;
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i] >= 0) i = (i + 1) & mask;
  slots_[i] = row;
  ++statesMade_;
  return row;
}

void TDfaCache::Clear() {
  transitionsSinceClear_ = 0;
  workSinceClear_ = 0;
  aliveSinceClear_ = 0;
  table_.clear();
  pool_.clear();
  infos_.clear();
  std::fill(slots_.begin(), slots_.end(), -1);
  ++generation_;
  // The dead rows, at DeadRow(false) and DeadRow(true); their rows stay unknown, since no
  // search steps out of them. (The kernel being interned, in code_, is kept.)
  const std::vector<uint8_t> none;
  for (const int32_t flags : {int32_t{kDead}, int32_t{kDead | kMatch}}) {
    Room(0);
    Add(Hash(0, flags, none), 0, flags, none);
  }
}

void TDfaCache::Reset() {
  Clear();
  clearsSinceReset_ = 0;
  bytesSinceClear_ = 0;
  scannedAtClear_ = 0;
}

int32_t TDfaCache::Intern(uint8_t context, int32_t flags, const int32_t* kernel, int32_t size,
                          int64_t scanned, bool& cleared) {
  Encode(kernel, size);
  const uint32_t hash = Hash(context, flags, code_);
  const int32_t found = Find(hash, context, flags);
  if (found >= 0) return found;
  while (!Room(code_.size())) {
    const int64_t made = StateCount() - 2;
    const int64_t bytes = bytesSinceClear_ + (scanned - scannedAtClear_);
    const bool thrashing = clearsSinceReset_ >= kMinClears && bytes < kMinBytesPerState * made;
    if (thrashing && budget_ < cap_) {
      Grow();
      continue;
    }
    if (thrashing && (!weighs_ || LinearCheaper(bytes, 1))) return kGiveUp;
    Clear();
    ++clears_;
    ++clearsSinceReset_;
    bytesSinceClear_ = 0;
    scannedAtClear_ = scanned;
    cleared = true;
    // One state larger than the whole budget: a larger one may hold it.
    while (!Room(code_.size())) {
      if (budget_ >= cap_) return kGiveUp;
      Grow();
    }
    break;
  }
  const int32_t row = Add(hash, context, flags, code_);
  if (weighs_ && aliveFrom_ && StateCount() % kWeighEvery == 0) {
    const int64_t made = StateCount() - 2;
    const int64_t bytes = bytesSinceClear_ + (scanned - scannedAtClear_);
    if (made >= kMinStatesWeighed && bytes < kMaxBytesPerNewState * made &&
        LinearCheaper(bytes, kEarlyMargin))
      return kGiveUp;
  }
  return row;
}

void TDfaCache::Grow() {
  // The states made at the smaller size stay; the larger one has to thrash as often before it
  // grows again.
  budget_ = budget_ > cap_ / 2 ? cap_ : 2 * budget_;
  clearsSinceReset_ = 0;
  ++grows_;
}

bool TDfaCache::LinearCheaper(int64_t bytes, double margin) const {
  // The transitions sample the positions: the NFA states alive at one, on average, are what a
  // linear executor steps at every byte, where this cache has spent its work on the bytes it
  // scanned, the ones its rows already held included.
  const bool borrowed = aliveFrom_ && aliveFrom_->transitionsTotal_ > 0;
  const int64_t alive = borrowed ? aliveFrom_->aliveTotal_ : aliveSinceClear_;
  const int64_t transitions = borrowed ? aliveFrom_->transitionsTotal_ : transitionsSinceClear_;
  if (transitions == 0) return false;
  const double linearPerByte =
      linearCost_ * static_cast<double>(alive) / static_cast<double>(transitions);
  return static_cast<double>(workSinceClear_) >
         margin * linearPerByte * static_cast<double>(std::max<int64_t>(bytes, 1));
}

}  // namespace tregex

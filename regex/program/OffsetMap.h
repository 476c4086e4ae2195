// TOffsetMap: values for a few offsets of a program, found from an offset in constant time.
//
// The tables derived from a program describe a small share of its nodes (the repeats, the
// loops, the alternatives led by a literal), but are looked up by a node's offset on the
// matcher's path. A table of one entry per program byte costs several times the program
// itself (a pasted word list of megabytes is mostly literals, and would pay for every byte of
// them); here an offset costs one bit, plus a count for every 64 of them, and only the offsets
// that have a value hold one. A lookup tests the offset's bit, and only where it is set counts
// the bits before it. Where every offset with a value lies below kDenseOffsets (the patterns
// people type), a table of an index per offset is kept instead, at most 64 KiB, so that the
// matcher's lookups cost one load as they would with a table sized to the program. Offsets
// beyond the highest one added, or beyond the program, find none.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tregex {

template <class T>
class TOffsetMap {
 public:
  static constexpr std::size_t kDenseOffsets = 16384;

  // Building: Add in any order, then Finish before the first lookup. Of two values added at
  // one offset, the later one stays.
  void Add(std::size_t offset, const T& value) { pending_.emplace_back(offset, value); }
  std::size_t PendingCount() const { return pending_.size(); }
  void Finish() {
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    bits_.clear();
    rank_.clear();
    dense_.clear();
    values_.clear();
    const bool dense = !pending_.empty() && pending_.back().first < kDenseOffsets;
    if (dense) {
      dense_.assign(pending_.back().first + 1, -1);
    } else if (!pending_.empty()) {
      bits_.assign(pending_.back().first / 64 + 1, 0);
      rank_.assign(bits_.size(), 0);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      if (i + 1 < pending_.size() && pending_[i + 1].first == pending_[i].first) continue;
      pending_[kept++] = pending_[i];
    }
    values_.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
      const std::size_t offset = pending_[i].first;
      if (dense) {
        dense_[offset] = static_cast<int32_t>(i);
      } else {
        bits_[offset / 64] |= uint64_t{1} << (offset % 64);
      }
      values_.push_back(std::move(pending_[i].second));
    }
    uint32_t before = 0;
    for (std::size_t w = 0; w < bits_.size(); ++w) {
      rank_[w] = before;
      before += static_cast<uint32_t>(PopCount(bits_[w]));
    }
    std::vector<std::pair<std::size_t, T>>().swap(pending_);
  }
  void Clear() {
    std::vector<uint64_t>().swap(bits_);
    std::vector<uint32_t>().swap(rank_);
    std::vector<int32_t>().swap(dense_);
    std::vector<T>().swap(values_);
    std::vector<std::pair<std::size_t, T>>().swap(pending_);
  }

  // The value at `offset`, or nullptr.
  const T* Find(std::size_t offset) const {
    if (!dense_.empty()) {
      if (offset >= dense_.size() || dense_[offset] < 0) return nullptr;
      return &values_[static_cast<std::size_t>(dense_[offset])];
    }
    const std::size_t w = offset / 64;
    if (w >= bits_.size()) return nullptr;
    const uint64_t word = bits_[w];
    const uint64_t bit = uint64_t{1} << (offset % 64);
    if (!(word & bit)) return nullptr;
    return &values_[rank_[w] + static_cast<std::size_t>(PopCount(word & (bit - 1)))];
  }
  // The values in the order of their offsets; a value's place there is its index.
  const std::vector<T>& Values() const { return values_; }
  std::size_t Count() const { return values_.size(); }
  std::size_t MemoryBytes() const {
    return bits_.capacity() * sizeof(uint64_t) + rank_.capacity() * sizeof(uint32_t) +
           dense_.capacity() * sizeof(int32_t) + values_.capacity() * sizeof(T) +
           pending_.capacity() * sizeof(std::pair<std::size_t, T>);
  }

 private:
  // The bits set in x, by adding neighbours: the processor's own instruction is not in the
  // baseline the engine is built for, and the compiler's fallback is a call.
  static int PopCount(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
  }

  std::vector<uint64_t> bits_;  // bit (offset mod 64) of word (offset div 64): a value is there
  std::vector<uint32_t> rank_;  // the values before each word
  std::vector<int32_t> dense_;  // or, for small offsets, each one's value, -1 for none
  std::vector<T> values_;
  std::vector<std::pair<std::size_t, T>> pending_;
};

}  // namespace tregex

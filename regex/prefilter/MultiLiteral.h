// A set of literals searched at once: by the packed scan where the processor has byte shuffles
// and the set is small enough that few starts pass its tables, by the Aho-Corasick automaton
// otherwise, and also where the literals begin with a few seldom bytes that it skips to; and,
// where a count of the text at hand shows that those stop far more often than some byte inside
// each literal would (UTF-8 Cyrillic or Chinese, whose lead bytes begin every other character),
// by a scan for those inner bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "prefilter/AhoCorasick.h"
#include "prefilter/Cpu.h"
#include "prefilter/Literals.h"
#include "prefilter/PackedScan.h"

namespace tregex {

class TMultiLiteralScan {
 public:
  // `literals` in pattern order; `cpu` limits the vector paths.
  explicit TMultiLiteralScan(const std::vector<TLiteral>& literals,
                             const TCaseCompanion& companion = TCaseCompanion(),
                             const TCpuFeatures& cpu = HostCpuFeatures());
  explicit TMultiLiteralScan(TLiteralList literals, const TCpuFeatures& cpu = HostCpuFeatures());

  // The leftmost-first hit in [from, end): see TLiteralHit. The first search of at least
  // kMeasuredFrom bytes counts the bytes of the text and chooses between the scan planned and
  // the inner bytes' scan; the choice stays with the scan.
  TLiteralHit Find(const char* from, const char* end) const {
    if (measure && end - from >= kMeasuredFrom) Measure(from, end);
    if (keyed.count > 0) return FindKeyed(from, end);
    return packed ? packed->Find(from, end) : automaton->Find(from, end);
  }

  std::string Describe() const;
  // The literals, as the scan verifies them.
  const TLiteralList& List() const { return packed ? packed->List() : automaton->List(); }
  std::size_t MemoryBytes() const {
    return packed ? sizeof(TPackedLiteralScan) + packed->List().MemoryBytes()
                  : automaton->MemoryBytes();
  }

 private:
  static constexpr std::ptrdiff_t kMeasuredFrom = 4096;

  // The inner bytes' scan: each literal keyed on one of its bytes that has no case companion,
  // the one seldomest in the text; at most three values in all, found as memchr finds them.
  // Literal keyLiteral[k] has keyByte[keySlot[k]] at offset keyOffset[k]; the keys of byte
  // value slot s are [slotBegin[s], slotBegin[s + 1]).
  struct TKeyed {
    int32_t count = 0;  // byte values, 0 while the scan planned runs
    uint8_t byte[3] = {};
    int32_t slotBegin[4] = {};
    int32_t maxOffset = 0;
    std::vector<int32_t> literal;
    std::vector<int32_t> offset;
  };

  void Measure(const char* from, const char* end) const;
  TLiteralHit FindKeyed(const char* from, const char* end) const;

  std::unique_ptr<TPackedLiteralScan> packed;
  std::unique_ptr<TAhoCorasick> automaton;
  // What a search learnt about the text stays with the scan (a program's plan), so the
  // searches of a find-all count it once.
  mutable bool measure = true;
  mutable TKeyed keyed;
};

}  // namespace tregex

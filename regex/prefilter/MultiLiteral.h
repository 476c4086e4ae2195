// A set of literals searched at once: by the packed scan where the processor has byte shuffles
// and the set is small enough that few starts pass its tables, by the Aho-Corasick automaton
// otherwise, and also where the literals begin with a few seldom bytes that it skips to.
#pragma once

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

  // The leftmost-first hit in [from, end): see TLiteralHit.
  TLiteralHit Find(const char* from, const char* end) const {
    return packed ? packed->Find(from, end) : automaton->Find(from, end);
  }

  std::string Describe() const { return packed ? packed->Describe() : automaton->Describe(); }
  // The literals, as the scan verifies them.
  const TLiteralList& List() const { return packed ? packed->List() : automaton->List(); }
  std::size_t MemoryBytes() const {
    return packed ? sizeof(TPackedLiteralScan) + packed->List().MemoryBytes()
                  : automaton->MemoryBytes();
  }

 private:
  std::unique_ptr<TPackedLiteralScan> packed;
  std::unique_ptr<TAhoCorasick> automaton;
};

}  // namespace tregex

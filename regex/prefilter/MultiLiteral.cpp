// The choice between the packed scan and the automaton for a set of literals.
#include "prefilter/MultiLiteral.h"

#include <cstdint>
#include <utility>

#include "prefilter/ByteFrequency.h"

namespace tregex {

namespace {

// Measured on English text: where more than about 3% of the starts pass the packed scan's
// tables, verifying them costs more than the automaton's steps (at 4% the packed scan took 1.3
// to 1.5 times as long, at 8% three to five times; at 2.5% it was still ahead).
constexpr double kMaxPackedPassRate = 0.03;

// Whether the literals begin with at most three bytes (both cases under (?i)) that are seldom
// met together: the automaton then skips to them with a vector search for those bytes alone,
// which on English text took half the packed scan's time ("Sherlock|Street": 0.9 against 2.1
// ms on 4 MiB), while with common leading bytes or more of them the packed scan stays ahead.
bool FewRareStarts(const TLiteralList& literals) {
  if (literals.EmptyIndex() >= 0) return false;  // a hit at every place: no skip helps
  bool start[256] = {};
  int count = 0, commonness = 0;
  for (int32_t i = 0; i < literals.Count(); ++i) {
    for (const char c : {literals.Text(i)[0], literals.Other(i)[0]}) {
      const auto b = static_cast<uint8_t>(c);
      if (start[b]) continue;
      start[b] = true;
      ++count;
      commonness += ByteCommonness(b);
    }
  }
  return count <= 3 && commonness <= kRareCommonness;
}

}  // namespace

TMultiLiteralScan::TMultiLiteralScan(const std::vector<TLiteral>& literals,
                                     const TCaseCompanion& companion, const TCpuFeatures& cpu)
    : TMultiLiteralScan(TLiteralList(literals, companion), cpu) {}

TMultiLiteralScan::TMultiLiteralScan(TLiteralList literals, const TCpuFeatures& cpu) {
  literals.Shrink();
  const TScanPath path = WidestPath(cpu);
  const bool shuffles = path == TScanPath::ssse3 || path == TScanPath::avx2;
  if (shuffles && literals.Closed() <= TPackedLiteralScan::kMaxLiterals &&
      !FewRareStarts(literals)) {
    packed = std::make_unique<TPackedLiteralScan>(literals, cpu);
    if (packed->EstimatedPassRate() <= kMaxPackedPassRate) return;
    packed.reset();
  }
  automaton = std::make_unique<TAhoCorasick>(std::move(literals), cpu);
}

}  // namespace tregex

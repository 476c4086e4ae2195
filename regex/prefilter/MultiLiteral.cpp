// The choice between the packed scan and the automaton for a set of literals.
#include "prefilter/MultiLiteral.h"

namespace {

// Measured on English text: where more than about 3% of the starts pass the packed scan's
// tables, verifying them costs more than the automaton's steps (at 4% the packed scan took 1.3
// to 1.5 times as long, at 8% three to five times; at 2.5% it was still ahead).
constexpr double kMaxPackedPassRate = 0.03;

}  // namespace

TMultiLiteralScan::TMultiLiteralScan(const std::vector<TLiteral>& literals,
                                     const TCaseCompanion& companion, const TCpuFeatures& cpu) {
  const TScanPath path = WidestPath(cpu);
  const bool shuffles = path == TScanPath::ssse3 || path == TScanPath::avx2;
  if (shuffles && literals.size() <= static_cast<std::size_t>(TPackedLiteralScan::kMaxLiterals)) {
    packed = std::make_unique<TPackedLiteralScan>(literals, companion, cpu);
    if (packed->EstimatedPassRate() <= kMaxPackedPassRate) return;
    packed.reset();
  }
  automaton = std::make_unique<TAhoCorasick>(literals, companion, cpu);
}

// The choice between the packed scan and the automaton for a set of literals.
#include "prefilter/MultiLiteral.h"

TMultiLiteralScan::TMultiLiteralScan(const std::vector<TLiteral>& literals,
                                     const TCaseCompanion& companion, const TCpuFeatures& cpu) {
  const TScanPath path = WidestPath(cpu);
  const bool shuffles = path == TScanPath::ssse3 || path == TScanPath::avx2;
  if (shuffles && literals.size() <= static_cast<std::size_t>(TPackedLiteralScan::kMaxLiterals))
    packed = std::make_unique<TPackedLiteralScan>(literals, companion, cpu);
  else
    automaton = std::make_unique<TAhoCorasick>(literals, companion, cpu);
}

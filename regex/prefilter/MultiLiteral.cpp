// The choice between the packed scan and the automaton for a set of literals, and the scan for
// inner bytes that a count of the text at hand shows to be rarer than either one's stops.
#include "prefilter/MultiLiteral.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "prefilter/ByteFrequency.h"
#include "prefilter/StartScans.h"

namespace tregex {

namespace {

// Measured on English text: where more than about 3% of the starts pass the packed scan's
// tables, verifying them costs more than the automaton's steps (at 4% the packed scan took 1.3
// to 1.5 times as long, at 8% three to five times; at 2.5% it was still ahead).
constexpr double kMaxPackedPassRate = 0.03;

// How many bytes of the text the measure counts, and how far into each literal its key may
// stand (the search reads that far past a hit for an earlier start).
constexpr std::ptrdiff_t kSampleBytes = 16 << 10;
constexpr int32_t kMostKeyOffset = 16;
// The inner bytes' scan replaces the one planned only where its keys stop at most once in 64
// bytes of the text and at under a quarter of the places where the planned scan stops or
// passes its tables: each stop costs a return from the vector loop and a compare, and the
// planned scans stay as fast where their guess holds (English text, Windows-1251).
constexpr double kMostKeyShare = 1.0 / 64;
constexpr double kKeyedAdvantage = 0.25;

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

std::string TMultiLiteralScan::Describe() const {
  std::string planned = packed ? packed->Describe() : automaton->Describe();
  if (keyed.count == 0) return planned;
  return "keyed on " + std::to_string(keyed.count) + " inner bytes as counted in the text, not " +
         planned;
}

void TMultiLiteralScan::Measure(const char* from, const char* end) const {
  measure = false;
  const TLiteralList& list = List();
  const int32_t n = list.Count();
  if (n == 0) return;
  int64_t counts[256] = {};
  const std::ptrdiff_t size = std::min(end - from, kSampleBytes);
  for (std::ptrdiff_t i = 0; i < size; ++i) ++counts[static_cast<uint8_t>(from[i])];
  if (list.EmptyIndex() >= 0) return;  // a hit at every place: no key helps
  // Each literal's key: its seldomest byte in the sample among those that match only
  // themselves, within its first kMostKeyOffset bytes.
  std::vector<int32_t> offsets(static_cast<std::size_t>(n));
  uint8_t values[3] = {};
  int32_t distinct = 0;
  for (int32_t i = 0; i < n; ++i) {
    const std::string_view t = list.Text(i);
    const std::string_view o = list.Other(i);
    const int32_t reach = std::min(list.Length(i), kMostKeyOffset);
    int32_t best = -1;
    for (int32_t j = 0; j < reach; ++j) {
      const auto k = static_cast<std::size_t>(j);
      if (t[k] != o[k]) continue;
      if (best < 0 || counts[static_cast<uint8_t>(t[k])] <
                          counts[static_cast<uint8_t>(t[static_cast<std::size_t>(best)])])
        best = j;
    }
    if (best < 0) return;
    offsets[static_cast<std::size_t>(i)] = best;
    const auto b = static_cast<uint8_t>(t[static_cast<std::size_t>(best)]);
    if (std::find(values, values + distinct, b) == values + distinct) {
      if (distinct == 3) return;
      values[distinct++] = b;
    }
  }
  int64_t keyStops = 0;
  for (int32_t v = 0; v < distinct; ++v) keyStops += counts[values[v]];
  const double keyShare = static_cast<double>(keyStops) / static_cast<double>(size);
  const double planned =
      packed ? packed->PassRate(counts, size) : automaton->StopShare(counts, size);
  if (keyShare > kMostKeyShare || keyShare >= planned * kKeyedAdvantage) return;
  TKeyed made;
  made.count = distinct;
  for (int32_t v = 0; v < 3; ++v) made.byte[v] = values[v < distinct ? v : 0];
  for (int32_t v = 0; v < distinct; ++v) {
    made.slotBegin[v] = static_cast<int32_t>(made.literal.size());
    for (int32_t i = 0; i < n; ++i) {
      const int32_t at = offsets[static_cast<std::size_t>(i)];
      if (static_cast<uint8_t>(list.Text(i)[static_cast<std::size_t>(at)]) != values[v]) continue;
      made.literal.push_back(i);
      made.offset.push_back(at);
      made.maxOffset = std::max(made.maxOffset, at);
    }
  }
  for (int32_t v = distinct; v < 4; ++v)
    made.slotBegin[v] = static_cast<int32_t>(made.literal.size());
  keyed = std::move(made);
}

TLiteralHit TMultiLiteralScan::FindKeyed(const char* from, const char* end) const {
  const TLiteralList& list = List();
  const char* best = nullptr;
  int32_t bestIndex = -1;
  // An occurrence that starts at or before the best one has its key at most maxOffset bytes
  // after that start, so the scan ends there once it has one.
  const char* limit = end;
  for (const char* q = from;; ++q) {
    q = FindOneOf(q, limit, keyed.byte[0], keyed.byte[1], keyed.byte[2]);
    if (q >= limit) break;
    const auto v = static_cast<uint8_t>(*q);
    const int32_t slot = v == keyed.byte[0] ? 0 : v == keyed.byte[1] ? 1 : 2;
    for (int32_t k = keyed.slotBegin[slot]; k < keyed.slotBegin[slot + 1]; ++k) {
      const int32_t offset = keyed.offset[static_cast<std::size_t>(k)];
      if (q - from < offset) continue;
      const char* at = q - offset;
      const int32_t i = keyed.literal[static_cast<std::size_t>(k)];
      if (best && (at > best || (at == best && i > bestIndex))) continue;
      if (list.At(i, at, end)) {
        best = at;
        bestIndex = i;
        limit = end - best > keyed.maxOffset ? best + keyed.maxOffset + 1 : end;
      }
    }
  }
  if (!best) return TLiteralHit{};
  return TLiteralHit{best, bestIndex, list.Length(bestIndex)};
}

}  // namespace tregex

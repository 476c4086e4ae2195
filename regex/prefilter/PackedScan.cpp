// The packed scan over many literals: nibble tables of their leading bytes, looked up for 16
// or 32 starts at once with byte shuffles, and the verification of the starts that pass.
#include "prefilter/PackedScan.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "prefilter/ByteFrequency.h"
#include "prefilter/Simd.h"

namespace tregex {

namespace {

// The byte at offset j of the start at `p` looked up in the tables, for one start.
inline unsigned TableBits(const TPackedLiteralScan::TTables& t, const char* p, int j) {
  // The cast keeps bytes from 0x80 up positive where char is signed, so that x >> 4 is 8 to 15
  // rather than a negative index.
  const auto x = static_cast<uint8_t>(p[j]);
  return static_cast<unsigned>(t.low[j][x & 15] & t.high[j][x >> 4]);
}

// Tests one start after another, `last` included. The caller must keep last + width <= end, as the
// tables are read before Verify sees `end`. The vector scans end here too, possibly with `from`
// already past `last`, which gives no hit. The length is left 0 for Find to fill in.
TLiteralHit ScanPlain(const TPackedLiteralScan& scan, int width, const char* from, const char* last,
                      const char* end) {
  const auto& t = scan.Tables();
  for (; from <= last; ++from) {
    unsigned bits = TableBits(t, from, 0);
    for (int j = 1; j < width && bits; ++j) bits &= TableBits(t, from, j);
    if (!bits) continue;
    const int32_t index = scan.Verify(bits, from, end);
    if (index >= 0) return TLiteralHit{from, index, 0};
  }
  return TLiteralHit{};
}

#if TVF_X86_SIMD
// The bucket bits of 16 starts at p for the byte at offset J.
template <int J>
TVF_TARGET_SSSE3 inline __m128i Lookup16(const TPackedLiteralScan::TTables& t, const char* p) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + J));
  const __m128i lo = _mm_and_si128(x, nibble);
  // There is no shift by bytes, so the 16-bit shift carries bits of the neighbouring byte into
  // each high nibble. The mask removes them; a leftover top bit would make the shuffle give 0 for
  // that lane.
  const __m128i hi = _mm_and_si128(_mm_srli_epi16(x, 4), nibble);
  return _mm_and_si128(
      _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(t.low[J])), lo),
      _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(t.high[J])), hi));
}

template <int W>
TVF_TARGET_SSSE3 TLiteralHit ScanSsse3(const TPackedLiteralScan& scan, const char* from,
                                       const char* last, const char* end) {
  const auto& t = scan.Tables();
  const __m128i zero = _mm_setzero_si128();
  alignas(16) uint8_t bits[16];
  // The loads of a step read from + W - 1 + 15 at most.
  for (; end - from >= 15 + W && from <= last; from += 16) {
    __m128i c = Lookup16<0>(t, from);
    if (W > 1) c = _mm_and_si128(c, Lookup16<(W > 1 ? 1 : 0)>(t, from));
    if (W > 2) c = _mm_and_si128(c, Lookup16<(W > 2 ? 2 : 0)>(t, from));
    // A lane is 0 where no bucket passed, so the comparison marks the failures and the flip, kept
    // to 16 bits, leaves the starts to verify. Taking the mask of c itself would see bucket 7
    // alone.
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, zero))) ^ 0xFFFFu;
    if (!mask) continue;
    _mm_store_si128(reinterpret_cast<__m128i*>(bits), c);
    // Lowest lane first, so the first verified start is the leftmost. Only `from` was held against
    // `last`: a lane may lie beyond it, where a literal may no longer fit, so Verify must be given
    // the true `end`.
    for (; mask; mask &= mask - 1) {
      const int lane = __builtin_ctz(mask);
      const int32_t index = scan.Verify(bits[lane], from + lane, end);
      if (index >= 0) return TLiteralHit{from + lane, index, 0};
    }
  }
  return ScanPlain(scan, W, from, last, end);
}

template <int J>
TVF_TARGET_AVX2 inline __m256i Lookup32(const TPackedLiteralScan::TTables& t, const char* p) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + J));
  const __m256i lo = _mm256_and_si256(x, nibble);
  const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
  // The shuffle looks up within each 16-byte half, so both halves hold the same table.
  const __m256i low =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.low[J])));
  const __m256i high =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.high[J])));
  return _mm256_and_si256(_mm256_shuffle_epi8(low, lo), _mm256_shuffle_epi8(high, hi));
}

template <int W>
TVF_TARGET_AVX2 TLiteralHit ScanAvx2(const TPackedLiteralScan& scan, const char* from,
                                     const char* last, const char* end) {
  const auto& t = scan.Tables();
  const __m256i zero = _mm256_setzero_si256();
  alignas(32) uint8_t bits[32];
  // The furthest load ends at from + W - 1 + 31, hence 31 + W bytes. After a step at least W - 1
  // bytes are left, so `from` never passes `end`.
  for (; end - from >= 31 + W && from <= last; from += 32) {
    __m256i c = Lookup32<0>(t, from);
    if (W > 1) c = _mm256_and_si256(c, Lookup32<(W > 1 ? 1 : 0)>(t, from));
    if (W > 2) c = _mm256_and_si256(c, Lookup32<(W > 2 ? 2 : 0)>(t, from));
    auto mask = ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c, zero)));
    if (!mask) continue;
    _mm256_store_si256(reinterpret_cast<__m256i*>(bits), c);
    for (; mask; mask &= mask - 1) {
      const int lane = __builtin_ctz(mask);
      const int32_t index = scan.Verify(bits[lane], from + lane, end);
      if (index >= 0) return TLiteralHit{from + lane, index, 0};
    }
  }
  // If the loop stopped for want of bytes, at most 30 + W are left: one step of 16 starts at most,
  // then single starts.
  return ScanSsse3<W>(scan, from, last, end);
}
#endif

}  // namespace

TPackedLiteralScan::TPackedLiteralScan(const std::vector<TLiteral>& literals,
                                       const TCaseCompanion& companion, const TCpuFeatures& cpu)
    : TPackedLiteralScan(TLiteralList(literals, companion), cpu) {}

TPackedLiteralScan::TPackedLiteralScan(TLiteralList literals, const TCpuFeatures& cpu)
    : list(std::move(literals)), path(WidestPath(cpu)) {
  if (path == TScanPath::sse2) path = TScanPath::plain;  // the tables need byte shuffles
  const int32_t n = list.Count();
  if (n == 0) return;
  // No more than the shortest literal has, so that every literal has a byte at each table offset
  // and a start at Find's `last` reads its leading bytes before `end`.
  width = std::min<int32_t>(3, list.MinLength());

  // Literals that share leading bytes share a bucket, so that a bucket's table entries stay
  // few; with no more literals than buckets, each has its own.
  std::vector<int32_t> order(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  // The smaller of the two spellings' bytes at each offset, so that literals differing only in
  // which spelling is the text get the same key and sort together.
  const auto key = [&](int32_t i) {
    std::string k;
    for (int j = 0; j < width; ++j) {
      const auto t = static_cast<uint8_t>(list.Text(i)[static_cast<std::size_t>(j)]);
      const auto o = static_cast<uint8_t>(list.Other(i)[static_cast<std::size_t>(j)]);
      k += static_cast<char>(std::min(t, o));
    }
    return k;
  };
  if (n > kBuckets) {
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return key(a) < key(b); });
  }
  for (int32_t rank = 0; rank < n; ++rank) {
    const int32_t i = order[static_cast<std::size_t>(rank)];
    // Cuts the order into runs of nearly equal size: of 20 literals, ranks 0 to 2 go to bucket 0
    // and rank 3 to bucket 1 (24 / 20). With 3 literals the buckets are 0, 2 and 5. The cut goes
    // by rank alone, so equal keys may fall on both sides of it.
    const int b = static_cast<int>(int64_t{rank} * kBuckets / n);
    buckets[b].push_back(i);
    const auto bit = static_cast<uint8_t>(1u << b);
    for (int j = 0; j < width; ++j) {
      for (const std::string_view s : {list.Text(i), list.Other(i)}) {
        const auto x = static_cast<uint8_t>(s[static_cast<std::size_t>(j)]);
        // The nibbles are recorded apart, so a bucket with 0x61 and 0x74 at one offset also passes
        // 0x64 and 0x71. Such starts cost a verification but give no wrong hit.
        tables.low[j][x & 15] = static_cast<uint8_t>(tables.low[j][x & 15] | bit);
        tables.high[j][x >> 4] = static_cast<uint8_t>(tables.high[j][x >> 4] | bit);
      }
    }
  }
  // They were filled in key order where the literals were sorted; Verify's early exits need
  // ascending indices.
  for (auto& bucket : buckets) std::sort(bucket.begin(), bucket.end());
}

// The first literal that matches in a bucket is its lowest, and a bucket is left once its indices
// reach the best so far. With buckets {2, 7} and {1, 5} where 7 and 5 match, best goes from 7 to
// 5. `bits` must have no bit at kBuckets or above.
int32_t TPackedLiteralScan::Verify(unsigned bits, const char* at, const char* end) const {
  int32_t best = INT32_MAX;
  for (; bits; bits &= bits - 1) {
    for (const int32_t i : buckets[__builtin_ctz(bits)]) {
      if (i >= best) break;
      if (list.At(i, at, end)) {
        best = i;
        break;
      }
    }
  }
  return best == INT32_MAX ? -1 : best;
}

TLiteralHit TPackedLiteralScan::Find(const char* from, const char* end) const {
  if (list.EmptyIndex() >= 0) return list.HitWithEmpty(from, end);
  const int32_t shortest = list.MinLength();
  // Tested before `last` is formed, which would otherwise lie before `from`.
  if (list.Count() == 0 || end - from < shortest) return TLiteralHit{};
  const char* last = end - shortest;  // the last start at which a literal still fits
  TLiteralHit hit;
#if TVF_X86_SIMD
  // The width becomes a template argument here, so the vector loops carry no test of it.
  if (path == TScanPath::avx2) {
    hit = width == 1   ? ScanAvx2<1>(*this, from, last, end)
          : width == 2 ? ScanAvx2<2>(*this, from, last, end)
                       : ScanAvx2<3>(*this, from, last, end);
  } else if (path == TScanPath::ssse3) {
    hit = width == 1   ? ScanSsse3<1>(*this, from, last, end)
          : width == 2 ? ScanSsse3<2>(*this, from, last, end)
                       : ScanSsse3<3>(*this, from, last, end);
  } else {
    hit = ScanPlain(*this, width, from, last, end);
  }
#else
  hit = ScanPlain(*this, width, from, last, end);
#endif
  if (hit.at) hit.length = list.Length(hit.index);
  return hit;
}

// Uses the commonness of each byte value as if it were a count; only the proportions matter to
// PassRate.
double TPackedLiteralScan::EstimatedPassRate() const {
  int64_t counts[256];
  int64_t total = 0;
  for (int x = 0; x < 256; ++x) total += counts[x] = ByteCommonness(static_cast<uint8_t>(x));
  return PassRate(counts, total);
}

double TPackedLiteralScan::PassRate(const int64_t* counts, int64_t total) const {
  if (list.Count() == 0 || total <= 0) return 0;
  // A start passes where some bucket passes at every offset; the offsets are taken as
  // independent, and the buckets' chances add up (an upper bound).
  double rate = 0;
  // Shares of 0.1 and 0.05 at two offsets give a bucket 0.005, and eight such buckets 0.04. Being
  // a sum, the result can exceed 1.
  for (int b = 0; b < kBuckets; ++b) {
    double passes = 1;
    for (int j = 0; j < width; ++j) {
      int64_t share = 0;
      for (int x = 0; x < 256; ++x) {
        // The same lookup as the scan's, so bytes that pass only through mixed nibbles are counted
        // as well.
        if ((tables.low[j][x & 15] & tables.high[j][x >> 4]) >> b & 1) share += counts[x];
      }
      passes *= static_cast<double>(share) / static_cast<double>(total);
    }
    rate += passes;
  }
  return rate;
}

// Names the path in use: a processor with SSE2 but no SSSE3 shows as plain, since the constructor
// lowered it.
std::string TPackedLiteralScan::Describe() const {
  return "packed, " + std::to_string(width) + "-byte tables, " + PathName(path);
}

}  // namespace tregex

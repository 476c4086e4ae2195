// The case-insensitive literal scan: a rare byte with its companion, or two bytes tested at
// many starts at once.
#include "prefilter/FoldedScan.h"

#include <cstring>

#include "prefilter/ByteFrequency.h"
#include "prefilter/Simd.h"

namespace tregex {

namespace {

// Whether the literal of n characters, character j being t[j] or o[j], stands at `at`, inside
// [at, end). Read from the two texts directly: it runs at every start the scan stops at.
inline bool StandsAt(const char* t, const char* o, std::size_t n, const char* at, const char* end) {
  if (static_cast<std::size_t>(end - at) < n) return false;
  for (std::size_t j = 0; j < n; ++j) {
    if (at[j] != t[j] && at[j] != o[j]) return false;
  }
  return true;
}

// What the pair scan tests at each start, and the literal it verifies.
struct TPairProbe {
  const char* text;
  const char* other;
  std::size_t length;
  std::size_t pick1, pick2;
  uint8_t a1, b1, a2, b2;  // byte pick1 is a1 or b1; byte pick2 is a2 or b2
  bool At(const char* at, const char* end) const { return StandsAt(text, other, length, at, end); }
};

// Starts from `from` to `last` (inclusive), one at a time.
const char* PairPlain(const TPairProbe& pr, const char* from, const char* last, const char* end) {
  for (; from <= last; ++from) {
    const auto x = static_cast<uint8_t>(from[pr.pick1]);
    if (x != pr.a1 && x != pr.b1) continue;
    const auto y = static_cast<uint8_t>(from[pr.pick2]);
    if (y != pr.a2 && y != pr.b2) continue;
    if (pr.At(from, end)) return from;
  }
  return nullptr;
}

#if TVF_X86_SIMD
TVF_TARGET_SSE2 const char* PairSse2(const TPairProbe& pr, const char* from, const char* last,
                                     const char* end) {
  const __m128i a1 = _mm_set1_epi8(static_cast<char>(pr.a1));
  const __m128i b1 = _mm_set1_epi8(static_cast<char>(pr.b1));
  const __m128i a2 = _mm_set1_epi8(static_cast<char>(pr.a2));
  const __m128i b2 = _mm_set1_epi8(static_cast<char>(pr.b2));
  // Sixteen starts from `from` all fit while from + 15 <= last; the loads then stay inside
  // [from, end), since both offsets are below the literal's length.
  for (; last - from >= 15; from += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + pr.pick1));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + pr.pick2));
    const __m128i hit = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(x, a1), _mm_cmpeq_epi8(x, b1)),
                                      _mm_or_si128(_mm_cmpeq_epi8(y, a2), _mm_cmpeq_epi8(y, b2)));
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask != 0; mask &= mask - 1) {
      const char* at = from + __builtin_ctz(mask);
      if (pr.At(at, end)) return at;
    }
  }
  return PairPlain(pr, from, last, end);
}

TVF_TARGET_AVX2 const char* PairAvx2(const TPairProbe& pr, const char* from, const char* last,
                                     const char* end) {
  const __m256i a1 = _mm256_set1_epi8(static_cast<char>(pr.a1));
  const __m256i b1 = _mm256_set1_epi8(static_cast<char>(pr.b1));
  const __m256i a2 = _mm256_set1_epi8(static_cast<char>(pr.a2));
  const __m256i b2 = _mm256_set1_epi8(static_cast<char>(pr.b2));
  for (; last - from >= 31; from += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + pr.pick1));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + pr.pick2));
    const __m256i hit =
        _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x, a1), _mm256_cmpeq_epi8(x, b1)),
                         _mm256_or_si256(_mm256_cmpeq_epi8(y, a2), _mm256_cmpeq_epi8(y, b2)));
    for (auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hit)); mask != 0;
         mask &= mask - 1) {
      const char* at = from + __builtin_ctz(mask);
      if (pr.At(at, end)) return at;
    }
  }
  return PairSse2(pr, from, last, end);
}
#endif

// How often the bytes a character of the literal may be are met, together.
int SetCommonness(const TLiteralList& list, std::size_t j) {
  const auto t = static_cast<uint8_t>(list.Text(0)[j]);
  const auto o = static_cast<uint8_t>(list.Other(0)[j]);
  return ByteCommonness(t) + (o != t ? ByteCommonness(o) : 0);
}

}  // namespace

TFoldedLiteralScan::TFoldedLiteralScan(const std::string& literal, const TCaseCompanion& companion,
                                       const TCpuFeatures& cpu)
    : list({TLiteral{literal, true}}, companion), length(literal.size()), path(WidestPath(cpu)) {
  if (length == 0) return;
  int rarest = 0;
  for (std::size_t j = 0; j < length; ++j) {
    const int score = SetCommonness(list, j);
    if (j == 0 || score < rarest) {
      rarest = score;
      rare = j;
    }
  }
  // A byte seldom met stops the scan seldom, and a memchr-like search runs at the speed of the
  // memory; otherwise two bytes rule out far more starts than one.
  onRareByte = rarest <= kRareCommonness || length == 1;
  if (onRareByte) return;
  pick1 = rare;
  pick2 = pick1 == 0 ? 1 : 0;
  for (std::size_t j = 0; j < length; ++j) {
    if (j != pick1 && SetCommonness(list, j) < SetCommonness(list, pick2)) pick2 = j;
  }
}

const char* TFoldedLiteralScan::Find(const char* from, const char* end) const {
  if (length == 0) return from;
  if (static_cast<std::size_t>(end - from) < length) return nullptr;
  const char* last = end - length;  // the last start at which the literal still fits
  const auto& text = list.Text(0);
  const auto& other = list.Other(0);
  if (onRareByte) {
    const auto a = static_cast<uint8_t>(text[rare]), b = static_cast<uint8_t>(other[rare]);
    // Only the bytes where a start that still fits puts its rare byte.
    const char* scanEnd = last + rare + 1;
    for (const char* p = from + rare; p < scanEnd; ++p) {
      p = a == b
              ? static_cast<const char*>(std::memchr(p, a, static_cast<std::size_t>(scanEnd - p)))
              : FindByteOf(p, scanEnd, a, b, b, path);
      if (!p || p == scanEnd) return nullptr;
      if (StandsAt(text.data(), other.data(), length, p - rare, end)) return p - rare;
    }
    return nullptr;
  }
  const TPairProbe probe{text.data(),
                         other.data(),
                         length,
                         pick1,
                         pick2,
                         static_cast<uint8_t>(text[pick1]),
                         static_cast<uint8_t>(other[pick1]),
                         static_cast<uint8_t>(text[pick2]),
                         static_cast<uint8_t>(other[pick2])};
#if TVF_X86_SIMD
  if (path == TScanPath::avx2) return PairAvx2(probe, from, last, end);
  if (path != TScanPath::plain) return PairSse2(probe, from, last, end);
#endif
  return PairPlain(probe, from, last, end);
}

std::string TFoldedLiteralScan::Describe() const {
  if (onRareByte) {
    const bool one = list.Count() == 0 || list.Text(0)[rare] == list.Other(0)[rare];
    return std::string("rare byte, ") +
           (one ? "memchr" : PathName(path == TScanPath::ssse3 ? TScanPath::sse2 : path));
  }
  return std::string("pair, ") + PathName(path == TScanPath::ssse3 ? TScanPath::sse2 : path);
}

}  // namespace tregex

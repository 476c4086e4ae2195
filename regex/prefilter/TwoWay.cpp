// The two-way search for one literal: its critical factorization, and the search.
#include "prefilter/TwoWay.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tregex {

namespace {

// How many characters from the start a and b, n long each, have in common.
std::size_t CommonPrefix(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; n - i >= 16; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const unsigned differ =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xFFFFu;
    if (differ != 0) return i + static_cast<std::size_t>(__builtin_ctz(differ));
  }
#endif
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// How many characters from the end a and b, n long each, have in common.
std::size_t CommonSuffix(const char* a, const char* b, std::size_t n) {
  std::size_t k = n;  // a and b agree on [k, n)
#if defined(__SSE2__)
  for (; k >= 16; k -= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k - 16));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k - 16));
    const unsigned differ =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xFFFFu;
    if (differ != 0) {
      const std::size_t lastDiffering =
          k - 16 + static_cast<std::size_t>(31 - __builtin_clz(differ));
      return n - lastDiffering - 1;
    }
  }
#endif
  while (k > 0 && a[k - 1] == b[k - 1]) --k;
  return n - k;
}

// The lexicographically greatest suffix of x[0, n), under the byte order or its reverse: where
// it starts, and its smallest period. One pass: `start` is the best suffix so far, the suffix
// at `j` is being compared with it `k` characters in, and `period` is the best suffix's period
// as far as it has been compared.
void MaximalSuffix(const char* text, std::size_t n, bool reversed, std::size_t& start,
                   std::size_t& period) {
  const auto* x = reinterpret_cast<const unsigned char*>(text);
  start = 0;
  period = 1;
  std::size_t j = 1, k = 0;
  while (j + k < n) {
    const unsigned char a = x[j + k], b = x[start + k];
    if (a == b) {
      // The suffix at j goes on as the best one, period after period: one step at a time,
      // each equal character moves k on, and a whole period moves j on by it. The run is
      // skipped many characters at a time: to the end of the period against the best suffix,
      // and beyond, where the best one repeats its period, against the character a period back.
      std::size_t q = j + k;
      const std::size_t rest = std::min(period - k, n - q);
      const std::size_t same = CommonPrefix(text + q, text + start + k, rest);
      q += same;
      if (same == rest && q < n) q += CommonPrefix(text + q, text + q - period, n - q);
      const std::size_t steps = k + (q - (j + k));
      j += steps / period * period;
      k = steps % period;
    } else if ((a < b) != reversed) {
      // The suffix at j is smaller: it and every suffix up to its mismatch are out, and what
      // the best suffix has shown so far is one period of it.
      j += k + 1;
      k = 0;
      period = j - start;
    } else {
      // The suffix at j is greater: it is the best one now.
      start = j;
      j = start + 1;
      k = 0;
      period = 1;
    }
  }
}

}  // namespace

TTwoWay::TTwoWay(const char* text, std::size_t length) : literal(text), n(length) {
  // The later of the two maximal suffixes splits the literal at a critical position: there the
  // local period equals the literal's period, which makes the shifts below safe.
  std::size_t start1, period1, start2, period2;
  MaximalSuffix(text, n, false, start1, period1);
  MaximalSuffix(text, n, true, start2, period2);
  if (start1 > start2) {
    split = start1;
    shift = period1;
  } else {
    split = start2;
    shift = period2;
  }
  // The right part's period is the literal's when the left part stands again one period on;
  // otherwise no shift shorter than the longer part could find an occurrence.
  periodic = std::memcmp(text, text + shift, split) == 0;
  if (!periodic) shift = std::max(split, n - split) + 1;
}

const char* TTwoWay::Find(const char* from, const char* end) const {
  if (end < from || static_cast<std::size_t>(end - from) < n) return nullptr;
  const char* const last = end - n;  // the last start at which the literal fits
  const char first = literal[split];
  // For a periodic literal, after a shift by its period: how many of its characters are known
  // to stand at the new start already (from the match before the shift).
  std::size_t memory = 0;
  for (const char* at = from; at <= last;) {
    if (memory == 0) {
      // No start can lie before the next place where the right part's first character does.
      const void* hit = std::memchr(at + split, first, static_cast<std::size_t>(last - at) + 1);
      if (!hit) return nullptr;
      at = static_cast<const char*>(hit) - split;
    }
    // The right part, from left to right, less what is known.
    const std::size_t lo = std::max(split, memory);
    const std::size_t right = lo + CommonPrefix(literal + lo, at + lo, n - lo);
    if (right < n) {
      // Every start up to the mismatch would meet it again inside the right part.
      at += right - split + 1;
      memory = 0;
      continue;
    }
    // The left part, from right to left, down to what is known.
    const std::size_t low = std::min(memory, split);
    if (CommonSuffix(literal + low, at + low, split - low) == split - low) return at;
    at += shift;
    memory = periodic ? n - shift : 0;
  }
  return nullptr;
}

const char* FindLiteralTwoWay(const char* from, const char* end, const char* literal,
                              std::size_t length) {
  return TTwoWay(literal, length).Find(from, end);
}

}  // namespace tregex

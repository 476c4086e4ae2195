// The start scans of the search plan: how a literal is looked for, and finding it.
#include "prefilter/StartScans.h"

#include <cstring>
#include <utility>

#include "prefilter/TwoWay.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tregex {

namespace {

inline bool Seldom(bool condition) {
#if defined(__GNUC__)
  return __builtin_expect(condition, 0);
#else
  return condition;
#endif
}

// How often a byte is met in ordinary text, roughly: lower-case letters and spaces often,
// capitals, digits and punctuation seldom. Only the order matters.
int Commonness(uint8_t c) {
  if (c == ' ') return 30;
  if (c >= 'a' && c <= 'z') {
    static const char kByFrequency[] = "etaoinshrdlcumwfgypbvkjxqz";
    return 26 - static_cast<int>(std::strchr(kByFrequency, c) - kByFrequency) + 3;
  }
  return 1;
}

}  // namespace

TLiteralScan PlanLiteralScan(const char* text, std::size_t n) {
  TLiteralScan scan;
  scan.text = text;
  scan.length = n;
  int bestScore = 3;  // only bytes rarer than any lower-case letter
  for (std::size_t i = 0; i < n; ++i) {
    const int score = Commonness(static_cast<uint8_t>(text[i]));
    if (score < bestScore) {
      bestScore = score;
      scan.rare = static_cast<int32_t>(i);
    }
  }
  if (n >= 2) {
    const auto score = [text](std::size_t i) { return Commonness(static_cast<uint8_t>(text[i])); };
    if (score(1) < score(0)) std::swap(scan.pick1, scan.pick2);
    for (std::size_t i = 2; i < n; ++i) {
      if (score(i) < score(scan.pick1)) {
        scan.pick2 = scan.pick1;
        scan.pick1 = i;
      } else if (score(i) < score(scan.pick2)) {
        scan.pick2 = i;
      }
    }
  }
  return scan;
}

namespace {

#if defined(__SSE2__)
// The first occurrence in [scan, end) of a literal of two or more characters with no rare
// byte, or nullptr. Sixteen starts are tested at once on its two picked characters, and only
// where both stand is the literal compared; memmem, which stops at every place its first
// character stands, or hashes each pair of bytes, does more work per byte on ordinary text.
// Where the compares cost too much (TLiteralCheck), the two-way search takes the rest.
const char* FindCommonLiteral(const char* scan, const char* end, const TLiteralScan& literal) {
  const std::size_t n = literal.length, i1 = literal.pick1, i2 = literal.pick2;
  const __m128i c1 = _mm_set1_epi8(literal.text[i1]);
  const __m128i c2 = _mm_set1_epi8(literal.text[i2]);
  const char* last = end - n;  // the last place where the literal still fits
  TLiteralCheck check(scan, literal.text, n);
  // Sixteen starts from scan on all fit while scan + 15 <= last; the loads then stay inside
  // [scan, end).
  while (last - scan >= 15) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scan + i1));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scan + i2));
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, c1), _mm_cmpeq_epi8(b, c2))));
    while (mask != 0) {
      const char* at = scan + __builtin_ctz(mask);
      if (Seldom(check.Exhausted(at))) return FindLiteralTwoWay(at, end, literal.text, n);
      if (check.Matches(at)) return at;
      mask &= mask - 1;
    }
    scan += 16;
  }
  for (; scan <= last; ++scan) {
    if (scan[i1] != literal.text[i1]) continue;
    if (Seldom(check.Exhausted(scan))) return FindLiteralTwoWay(scan, end, literal.text, n);
    if (check.Matches(scan)) return scan;
  }
  return nullptr;
}
#endif

}  // namespace

const char* FindLiteral(const char* scan, const char* end, const TLiteralScan& literal) {
  const std::size_t n = literal.length;
  const char* text = literal.text;
  if (static_cast<std::size_t>(end - scan) < n) return nullptr;
  if (n == 1)
    return static_cast<const char*>(
        std::memchr(scan, text[0], static_cast<std::size_t>(end - scan)));
#if defined(__SSE2__)
  if (literal.rare < 0) return FindCommonLiteral(scan, end, literal);
#elif defined(__GLIBC__)
  if (literal.rare < 0)
    return static_cast<const char*>(memmem(scan, static_cast<std::size_t>(end - scan), text, n));
#endif
  const std::size_t at = literal.rare < 0 ? 0 : static_cast<std::size_t>(literal.rare);
  const char* last = end - n;  // the last place where the literal still fits
  TLiteralCheck check(scan, text, n);
  while (scan <= last) {
    const void* hit = std::memchr(scan + at, text[at], static_cast<std::size_t>(last - scan) + 1);
    if (!hit) return nullptr;
    scan = static_cast<const char*>(hit) - at;
    if (Seldom(check.Exhausted(scan))) return FindLiteralTwoWay(scan, end, text, n);
    if (check.Matches(scan)) return scan;
    ++scan;
  }
  return nullptr;
}

const char* FindPairStart(const char* scan, const char* end, const uint8_t* firsts,
                          const uint8_t* pairs) {
  // The terminator behind the last character is no literal's second character, so scan[1] is
  // read safely and a start one before the end is ruled out with the rest.
  // Most places hold no first character: that way is laid out to fall through, so that the
  // loop takes no branch but its own.
  for (; scan < end; ++scan) {
    const auto x = static_cast<uint8_t>(scan[0]);
    if (Seldom(firsts[x] != 0)) {
      const unsigned bit = unsigned{x} << 8 | static_cast<uint8_t>(scan[1]);
      if ((pairs[bit >> 3] >> (bit & 7)) & 1) return scan;
    }
  }
  return nullptr;
}

}  // namespace tregex

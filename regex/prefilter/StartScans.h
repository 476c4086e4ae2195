// The start scans of the search plan: a literal in the subject (how it is looked for is planned
// once per program), a pair of leading characters, and one of up to three characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "prefilter/ByteTests.h"

namespace tregex {

// A literal that a search looks for in the subject, and how. The scan proposes the starts where
// some of its bytes stand (TByteTest: one byte, found as memchr finds it, or up to four tested at
// sixteen or thirty-two starts at once) and compares the literal there. Which bytes is planned
// from how common they are in ordinary text, and planned again from a count of the bytes of the
// text at hand where that guess proves wrong there (for UTF-8 Cyrillic or Chinese, whose lead
// bytes start every other character, or DNA): the scan counts the starts it proposed in vain
// and, where they come more often than once every few hundred bytes, looks at the text. What
// it learnt stays with the scan (a program's plan), so the searches of a find-all learn it once.
struct TLiteralScan {
  const char* text = nullptr;  // inside the program; nullptr for none
  std::size_t length = 0;
  TScanPath path = TScanPath::plain;  // the widest vector path of this processor
  mutable TByteTest test;             // the bytes tested now
  mutable int32_t falseHits = 0;      // starts proposed in vain since the scan last looked
  mutable int64_t advanced = 0;       // bytes the scan passed since then
  mutable int32_t patience = 0;       // false hits between two looks
};

// How the literal of n characters at `text` is looked for, to begin with: memchr on a byte
// seldom met in ordinary text, where it has one; otherwise, since memchr would stop at every
// common byte, its two seldomest bytes tested at many starts at once.
TLiteralScan PlanLiteralScan(const char* text, std::size_t n);

// Whether two scans look for the same text.
inline bool SameLiteral(const TLiteralScan& a, const TLiteralScan& b) {
  return a.text && b.text && a.length == b.length && std::memcmp(a.text, b.text, a.length) == 0;
}

// The first occurrence of the literal in [scan, end), or nullptr; in time linear in the two
// lengths whatever they repeat (prefilter/TwoWay.h).
const char* FindLiteral(const char* scan, const char* end, const TLiteralScan& literal);

// The first place in [scan, end) where a first character of `firsts` (a byte per code) stands
// before a second one that `pairs` (a bit per pair, first * 256 + second) has with it, or
// nullptr. Out of line, so that its loop, where a long alternation spends its search, keeps
// one layout whatever surrounds its callers.
const char* FindPairStart(const char* scan, const char* end, const uint8_t* firsts,
                          const uint8_t* pairs);

// The first character in [scan, end) equal to one of a, b, c, or end.
inline const char* FindOneOf(const char* scan, const char* end, uint8_t a, uint8_t b, uint8_t c) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
  while (end - scan >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scan));
    const __m128i eq = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)),
                                    _mm_cmpeq_epi8(x, vc));
    const int mask = _mm_movemask_epi8(eq);
    if (mask != 0) return scan + __builtin_ctz(static_cast<unsigned>(mask));
    scan += 16;
  }
#endif
  for (; scan < end; ++scan) {
    const auto x = static_cast<uint8_t>(*scan);
    if (x == a || x == b || x == c) return scan;
  }
  return end;
}

}  // namespace tregex

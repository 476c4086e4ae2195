// The choice of vector path, and the scan for the next of up to three bytes.
#include "prefilter/ByteScan.h"

#include "prefilter/Simd.h"

namespace tregex {

// Picks the widest instruction set the CPU features allow and scans with it for the first byte
// equal to any of three values. The caller keeps the path from WidestPath and passes it to
// FindByteOf, which does not test the CPU again, so a path must never be wider than the machine
// runs. Each vector scan hands its tail to the next narrower one, and a scan without a match
// returns `end`.
TScanPath WidestPath(const TCpuFeatures& cpu) {
  const TCpuFeatures usable = UsableCpuFeatures(cpu);
  if (usable.avx2) return TScanPath::avx2;
  if (usable.ssse3) return TScanPath::ssse3;
  if (usable.sse2) return TScanPath::sse2;
  return TScanPath::plain;
}

const char* PathName(TScanPath path) {
  switch (path) {
    case TScanPath::sse2:
      return "SSE2";
    case TScanPath::ssse3:
      return "SSSE3";
    case TScanPath::avx2:
      return "AVX2";
    default:
      return "plain";
  }
}

namespace {

const char* FindByteOfPlain(const char* from, const char* end, uint8_t a, uint8_t b, uint8_t c) {
  for (; from < end; ++from) {
    // Plain char may be signed: without the cast, byte 0xE9 would be negative and never equal its
    // uint8_t value.
    const auto x = static_cast<uint8_t>(*from);
    if (x == a || x == b || x == c) return from;
  }
  return end;
}

#if TVF_X86_SIMD
TVF_TARGET_SSE2 const char* FindByteOfSse2(const char* from, const char* end, uint8_t a, uint8_t b,
                                           uint8_t c) {
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
  // Comparing the distance left keeps each load inside the range and forms no pointer beyond
  // `end`.
  for (; end - from >= 16; from += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i eq = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)),
                                    _mm_cmpeq_epi8(x, vc));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(eq));
    // Bit i stands for from[i], so matches at 5 and 9 give mask 0x220 and offset 5. __builtin_ctz
    // is undefined for zero, hence the test.
    if (mask != 0) return from + __builtin_ctz(mask);
  }
  return FindByteOfPlain(from, end, a, b, c);
}

TVF_TARGET_AVX2 const char* FindByteOfAvx2(const char* from, const char* end, uint8_t a, uint8_t b,
                                           uint8_t c) {
  const __m256i va = _mm256_set1_epi8(static_cast<char>(a));
  const __m256i vb = _mm256_set1_epi8(static_cast<char>(b));
  const __m256i vc = _mm256_set1_epi8(static_cast<char>(c));
  for (; end - from >= 32; from += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i eq =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x, va), _mm256_cmpeq_epi8(x, vb)),
                        _mm256_cmpeq_epi8(x, vc));
    const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(eq));
    if (mask != 0) return from + __builtin_ctz(mask);
  }
  // With 50 bytes and no match, 32 are compared here, 16 in the SSE2 loop and 2 singly.
  return FindByteOfSse2(from, end, a, b, c);
}
#endif

}  // namespace

const char* FindByteOf(const char* from, const char* end, uint8_t a, uint8_t b, uint8_t c,
                       TScanPath path) {
#if TVF_X86_SIMD
  if (path == TScanPath::avx2) return FindByteOfAvx2(from, end, a, b, c);
  // The ssse3 path lands here too, since the scan needs only SSE2 compares.
  if (path != TScanPath::plain) return FindByteOfSse2(from, end, a, b, c);
#else
  (void)path;
#endif
  return FindByteOfPlain(from, end, a, b, c);
}

}  // namespace tregex

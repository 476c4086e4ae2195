// The quick scans of one literal on its bytes: plain, SSE2 and AVX2 paths.
#include "prefilter/ByteTests.h"

#include "prefilter/Simd.h"

namespace tregex {
namespace {

// Finds the first byte of a given value, or the first start at which several bytes stand at their
// offsets, handing what is left from wide vectors to narrower ones and at last to single bytes.
// FindByte takes a half-open range of bytes, while FindTested takes an inclusive last start. A
// test of one byte becomes a FindByte search shifted by its offset; larger tests go through
// FindTestedOn with the count as a template argument. Blocks are taken in order and the lowest
// mask bit wins, so each path reports the leftmost hit.
const char* FindBytePlain(const char* from, const char* end, uint8_t c) {
  for (; from < end; ++from) {
    if (static_cast<uint8_t>(*from) == c) return from;
  }
  return nullptr;
}

// The cast matters where char is signed: a byte 0xE9 would read as -23 and never equal the
// unsigned 233.
template <int K>
bool Holds(const char* at, const TByteTest& t) {
  for (int i = 0; i < K; ++i) {
    if (static_cast<uint8_t>(at[t.offset[i]]) != t.byte[i]) return false;
  }
  return true;
}

// `last` is tried too; when the vector loops leave `from` at last + 1, nothing is read and the
// answer is nullptr.
template <int K>
const char* FindTestedPlain(const char* from, const char* last, const TByteTest& t) {
  for (; from <= last; ++from) {
    if (Holds<K>(from, t)) return from;
  }
  return nullptr;
}

#if TVF_X86_SIMD
TVF_TARGET_SSE2 const char* FindByteSse2(const char* from, const char* end, uint8_t c) {
  const __m128i v = _mm_set1_epi8(static_cast<char>(c));
  for (; end - from >= 32; from += 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    const auto ma = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, v)));
    const auto mb = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, v)));
    // The lower half is asked first, to keep the hit leftmost: with ma 0 and mb 8 it is from + 16
    // + 3.
    if ((ma | mb) != 0) return from + (ma != 0 ? __builtin_ctz(ma) : 16 + __builtin_ctz(mb));
  }
  for (; end - from >= 16; from += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, v)));
    if (m != 0) return from + __builtin_ctz(m);
  }
  return FindBytePlain(from, end, c);
}

TVF_TARGET_AVX2 const char* FindByteAvx2(const char* from, const char* end, uint8_t c) {
  const __m256i v = _mm256_set1_epi8(static_cast<char>(c));
  for (; end - from >= 64; from += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
    const __m256i ea = _mm256_cmpeq_epi8(a, v);
    const __m256i eb = _mm256_cmpeq_epi8(b, v);
    // testz gives 1 when no byte of either half matched, so one branch covers 64 bytes and the
    // masks are drawn only after a hit.
    if (!_mm256_testz_si256(_mm256_or_si256(ea, eb), _mm256_or_si256(ea, eb))) {
      const auto ma = static_cast<unsigned>(_mm256_movemask_epi8(ea));
      if (ma != 0) return from + __builtin_ctz(ma);
      return from + 32 + __builtin_ctz(static_cast<unsigned>(_mm256_movemask_epi8(eb)));
    }
  }
  for (; end - from >= 32; from += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const auto m = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, v)));
    if (m != 0) return from + __builtin_ctz(m);
  }
  return FindByteSse2(from, end, c);
}

// Sixteen or thirty-two starts at once: the starts' bytes at each offset compared with the
// byte wanted there, the compares of all offsets combined, so that a start is proposed only
// where every tested byte stands.
template <int K>
TVF_TARGET_SSE2 inline __m128i TestedSse2(const char* from, const int32_t* offset,
                                          const __m128i* want) {
  // Lane n of each load belongs to start from + n whatever the offset, so the compares line up for
  // the and. Offset 0 seeds the result, so K must be at least 1.
  __m128i all =
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + offset[0])), want[0]);
  for (int i = 1; i < K; ++i)
    all = _mm_and_si128(
        all, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + offset[i])),
                            want[i]));
  return all;
}

template <int K>
TVF_TARGET_SSE2 const char* FindTestedSse2(const char* from, const char* last, const TByteTest& t) {
  __m128i want[K];
  int32_t offset[K];
  for (int i = 0; i < K; ++i) {
    want[i] = _mm_set1_epi8(static_cast<char>(t.byte[i]));
    offset[i] = t.offset[i];
  }
  // A distance of 31 means 32 starts, `last` included. The furthest byte loaded is then at most
  // last + offset[i], which the caller has promised is readable.
  for (; last - from >= 31; from += 32) {
    const __m128i a = TestedSse2<K>(from, offset, want);
    const __m128i b = TestedSse2<K>(from + 16, offset, want);
    // The second block's mask moves to bits 16 to 31, so bit n stands for start from + n: its lane
    // 2 becomes bit 18.
    const auto m = static_cast<unsigned>(_mm_movemask_epi8(a)) |
                   static_cast<unsigned>(_mm_movemask_epi8(b)) << 16;
    if (m != 0) return from + __builtin_ctz(m);
  }
  for (; last - from >= 15; from += 16) {
    const auto m = static_cast<unsigned>(_mm_movemask_epi8(TestedSse2<K>(from, offset, want)));
    if (m != 0) return from + __builtin_ctz(m);
  }
  return FindTestedPlain<K>(from, last, t);
}

template <int K>
TVF_TARGET_AVX2 const char* FindTestedAvx2(const char* from, const char* last, const TByteTest& t) {
  __m256i want[K];
  int32_t offset[K];
  for (int i = 0; i < K; ++i) {
    want[i] = _mm256_set1_epi8(static_cast<char>(t.byte[i]));
    offset[i] = t.offset[i];
  }
  for (; last - from >= 31; from += 32) {
    __m256i all = _mm256_cmpeq_epi8(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + offset[0])), want[0]);
    for (int i = 1; i < K; ++i)
      all = _mm256_and_si256(
          all,
          _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + offset[i])),
                            want[i]));
    const auto m = static_cast<unsigned>(_mm256_movemask_epi8(all));
    if (m != 0) return from + __builtin_ctz(m);
  }
  // At most 31 starts remain, so the narrower scan runs its sixteen-start loop at most once before
  // going one by one.
  return FindTestedSse2<K>(from, last, t);
}
#endif

template <int K>
const char* FindTestedOn(const char* from, const char* last, const TByteTest& t, TScanPath path) {
#if TVF_X86_SIMD
  if (path == TScanPath::avx2) return FindTestedAvx2<K>(from, last, t);
  // ssse3 lands here as well, since these compares need no shuffles.
  if (path != TScanPath::plain) return FindTestedSse2<K>(from, last, t);
#else
  (void)path;
#endif
  return FindTestedPlain<K>(from, last, t);
}

}  // namespace

const char* FindByte(const char* from, const char* end, uint8_t c, TScanPath path) {
#if TVF_X86_SIMD
  if (path == TScanPath::avx2) return FindByteAvx2(from, end, c);
  if (path != TScanPath::plain) return FindByteSse2(from, end, c);
#else
  (void)path;
#endif
  return FindBytePlain(from, end, c);
}

const char* FindTested(const char* from, const char* last, const TByteTest& test, TScanPath path) {
  if (from > last) return nullptr;
  switch (test.count) {
    case 1: {
      // The range of starts becomes a range of bytes: starts 0 to 10 with offset 3 search bytes 3
      // to 13, and a hit at 8 is start 5.
      const char* at =
          FindByte(from + test.offset[0], last + test.offset[0] + 1, test.byte[0], path);
      return at ? at - test.offset[0] : nullptr;
    }
    case 2:
      return FindTestedOn<2>(from, last, test, path);
    case 3:
      return FindTestedOn<3>(from, last, test, path);
    // Any count other than 1 to 3 is tested as four bytes, so `count` must be kept within 1 to 4.
    default:
      return FindTestedOn<4>(from, last, test, path);
  }
}

}  // namespace tregex

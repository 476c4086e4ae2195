// The DLL's own pieces of its C and C++ runtime: a memchr faster than msvcrt's, and the release
// of what the statically linked C++ runtime would keep after the DLL is unloaded.
//
// Both live here, in the Win32 backend, because it is linked whole into the DLL and only into it.

// Any library header defines __GLIBCXX__ when the runtime is libstdc++.
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

// msvcrt's memchr (Wine's and Windows') tests a byte, or at best a word, at a time, and every
// literal scan of the search driver, and the plain Find's string search, goes through memchr:
// defined here, it takes the place of the import for all the DLL's code. Sixteen bytes are
// compared at once, and every load lies inside the block: the first and the last sixteen bytes
// unaligned (the last overlapping what was seen already), aligned ones between them. The first
// load matters as much as the long run, since the search driver asks for many short hops (the
// next "r" of a text).
extern "C" void* memchr(const void* block, int value, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(block);
  const auto c = static_cast<unsigned char>(value);
  if (n < 16) {
    for (; n > 0; ++p, --n)
      if (*p == c) return const_cast<unsigned char*>(p);
    return nullptr;
  }
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(c));
  const auto found = [&wanted](const unsigned char* at, __m128i bytes) -> void* {
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    return mask ? const_cast<unsigned char*>(at + __builtin_ctz(mask)) : nullptr;
  };
  const unsigned char* const last = p + n - 16;  // where the last sixteen bytes begin
  if (void* hit = found(p, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))) return hit;
  p = reinterpret_cast<const unsigned char*>((reinterpret_cast<std::uintptr_t>(p) + 16) &
                                             ~std::uintptr_t{15});
  for (; p <= last; p += 16)
    if (void* hit = found(p, _mm_load_si128(reinterpret_cast<const __m128i*>(p)))) return hit;
  // Fewer than sixteen bytes are left; the bytes before them in this load had no match.
  return found(last, _mm_loadu_si128(reinterpret_cast<const __m128i*>(last)));
}
#endif

#if defined(__GLIBCXX__)
// libsupc++ sets aside an emergency pool at load, for exceptions thrown once the heap is spent,
// and never frees it: every FreeLibrary of the DLL would leak it into the editor's process. Its
// release function, the one memory checkers call at exit, is called here instead, when
// FreeLibrary destroys the DLL's static objects; nothing of the DLL runs after that.
namespace __gnu_cxx {
void __freeres();
}

namespace {
struct TRuntimeRelease {
  ~TRuntimeRelease() { __gnu_cxx::__freeres(); }
} runtimeRelease;
}  // namespace
#endif

// The DLL's own memchr (ui/win32/Runtime.cpp), built natively here, where SSE2 is always on:
// it must answer as a plain byte loop does, for every start, length and place of the byte,
// and never read into the page after a block that ends at a page's end.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

const void* Reference(const unsigned char* p, unsigned char c, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] == c) return p + i;
  return nullptr;
}

// Through a pointer, so that the compiler cannot answer a call on its own; the symbol it binds
// to is the one defined in Runtime.cpp, linked into this executable.
const void* (*volatile scan)(const void*, int, std::size_t) =
    static_cast<const void* (*)(const void*, int, std::size_t)>(&std::memchr);

TEST(DllMemchr, AgreesWithAByteLoopAtThePageEnd) {
  const long page = sysconf(_SC_PAGESIZE);
  // Two pages, the second made unreadable: a block that ends at the first page's end shows
  // any read past it as a crash.
  auto* base = static_cast<unsigned char*>(
      mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(base, MAP_FAILED);
  ASSERT_EQ(mprotect(base + page, page, PROT_NONE), 0);
  unsigned char* end = base + page;
  int checked = 0;
  for (std::size_t n = 0; n <= 80; ++n) {
    for (std::size_t tail = 0; tail < 20; ++tail) {
      // The block [start, start + n) ends `tail` bytes before the unreadable page.
      unsigned char* start = end - tail - n;
      std::memset(base, 'a', static_cast<std::size_t>(page));
      for (std::size_t at = 0; at <= n; ++at) {  // at == n: the byte is absent
        if (at < n) start[at] = 'x';
        // A second occurrence later on must not win over the first.
        if (at + 3 < n) start[at + 3] = 'x';
        // And one just outside the block must not be found.
        if (start + n < end) start[n] = 'x';
        const void* want = Reference(start, 'x', n);
        ASSERT_EQ(scan(start, 'x', n), want) << "n " << n << " tail " << tail << " at " << at;
        ASSERT_EQ(scan(start, 'x' | 0x100, n), want) << "the value is taken as unsigned char";
        std::memset(base, 'a', static_cast<std::size_t>(page));
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 20 * (81 * 82 / 2));
  // A byte of the upper half, and NUL.
  unsigned char* block = end - 37;
  std::memset(block, 'a', 37);
  block[30] = 0xE9;
  block[33] = 0;
  EXPECT_EQ(scan(block, 0xE9, 37), block + 30);
  EXPECT_EQ(scan(block, 0, 37), block + 33);
  EXPECT_EQ(scan(block, 0, 33), nullptr);
  munmap(base, 2 * page);
}

}  // namespace

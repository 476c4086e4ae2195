// What compiling and planning a pattern holds, beside the pattern's own size: a pasted list of
// megabytes must fit a 32-bit editor, and one too big for the process is refused with the
// pattern's error, not a crash and not a blame on the document.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "Regex.h"
#include "RegexTestAccess.h"

// The address-space limit below would starve the sanitizers' own shadow memory.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TVF_LIMIT_ADDRESS_SPACE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TVF_LIMIT_ADDRESS_SPACE 0
#endif
#endif
#if !defined(TVF_LIMIT_ADDRESS_SPACE) && defined(__linux__)
#define TVF_LIMIT_ADDRESS_SPACE 1
#include <sys/resource.h>
#endif

using namespace tregex;

namespace {

// Words of four to ten lower-case letters from a fixed generator, as a pasted list has them.
std::string Words(std::size_t bytes, const char* separator) {
  uint32_t state = 12345;
  std::string out;
  while (out.size() < bytes) {
    if (!out.empty()) out += separator;
    state = state * 1103515245u + 12345u;
    const int length = 4 + static_cast<int>((state >> 16) % 7);
    for (int i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      out += static_cast<char>('a' + (state >> 16) % 26);
    }
  }
  return out;
}

struct MemoryRow {
  const char* what;
  std::string pattern;
  double mostPerByte;  // bytes held for each byte of the pattern
};

TEST(PatternMemory, ASmallMultipleOfThePattern) {
  const std::size_t size = 256 << 10;
  const std::string words = Words(size, "|");
  const MemoryRow rows[] = {
      {"an alternation of words", words, 16},
      {"the same, case-insensitive", "(?i)" + words, 16},
      {"the same between word boundaries", "\\b(" + words + ")\\b", 16},
      {"the same in a group before more", "(" + words + ")s", 16},
      {"one literal", Words(size, " "), 4},
  };
  for (const MemoryRow& row : rows) {
    TRegex re;
    re.SetExpression(row.pattern);
    const std::size_t held = TRegexTestAccess::PatternBytes(re);
    EXPECT_LE(static_cast<double>(held), row.mostPerByte * static_cast<double>(row.pattern.size()))
        << row.what;
  }
}

#if TVF_LIMIT_ADDRESS_SPACE
// The process's address space now, from /proc/self/statm (its first number, in pages).
std::size_t AddressSpaceBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (f) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return pages * 4096;
}

// Runs in a child process, whose address space is then held to `room` bytes beyond what it
// has: 0 where the search failed as `want` says (101, or std::bad_alloc for -1) and the object
// went on to search a small pattern, 1 where it failed otherwise or not at all.
int SearchWithRoom(TRegex& re, std::size_t room, int32_t want) {
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  const rlim_t before = limit.rlim_cur;
  limit.rlim_cur = AddressSpaceBytes() + room;
  if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
  int32_t code = 0;
  try {
    re.Exec();
  } catch (const ERegex& e) {
    code = e.code;
  } catch (const std::bad_alloc&) {
    code = -1;
  } catch (...) {
    code = -2;
  }
  limit.rlim_cur = before;
  setrlimit(RLIMIT_AS, &limit);
  if (code != want || (want > 0 && re.LastError() != want)) return 1;
  re.SetExpression("b+");
  return re.Exec() && re.MatchPosition(0) == 2 ? 0 : 1;
}

// A pattern whose program, or whose plan, needs more than the process can have fails cleanly,
// and the object stays usable. The compile raises std::bad_alloc, which a caller that compiles
// apart from the search (the plug-in, the tools) tells as the pattern's; the plan, made by the
// first search, raises "Regexp Too Big" (101), the pattern's error, rather than a bad_alloc that
// would read as the subject's.
TEST(PatternMemoryDeathTest, TooBigForTheProcessFailsCleanly) {
  // The program itself: a literal of 48 MiB with room for 16 MiB more.
  EXPECT_EXIT(
      {
        TRegex re;
        re.SetExpression(std::string(std::size_t(48) << 20, 'a'));
        re.SetInputString("abbb");
        std::exit(SearchWithRoom(re, std::size_t(16) << 20, -1));
      },
      testing::ExitedWithCode(0), "");
  // The plan: a list of a megabyte compiles in little, but its literal scan needs more.
  EXPECT_EXIT(
      {
        TRegex re;
        re.SetExpression(Words(std::size_t(1) << 20, "|"));
        re.SetInputString("abbb");
        re.Compile();
        std::exit(SearchWithRoom(re, std::size_t(2) << 20, errProgramTooBig));
      },
      testing::ExitedWithCode(0), "");
}
#endif

}  // namespace

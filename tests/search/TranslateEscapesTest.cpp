// The phrase's escape translation and the substring search from a position.
#include <gtest/gtest.h>

#include "search/TarvikFindUtils.h"

namespace {

struct EscapeCase {
  const char* typed;
  const char* translated;
};

TEST(TranslateEscapes, Table) {
  const EscapeCase cases[] = {
      {"a\\tb", "a\tb"},
      {"\\\\", "\\"},
      {"\\\\\\\\", "\\\\"},  // four backslashes give two
      {"\\\\n", "\\n"},      // the pair is consumed whole: backslash, then the letter n
      {"\\n", "\r\n"},
      {"x\\ny", "x\r\ny"},
      {"\\d", "\\d"},  // other escapes reach the engine unchanged
      {"\\N", "\\N"},
      {"\\T", "\\T"},
      {"\\w\\s\\b\\x41", "\\w\\s\\b\\x41"},
      {"end\\", "end\\"},     // a trailing backslash stays
      {"\\\\\\", "\\\\"},     // a pair, then a trailing backslash
      {"\\\\\\n", "\\\r\n"},  // a pair, then backslash n
      {"\\d\\n", "\\d\r\n"},  // the character after a kept backslash is looked at afresh
      {"\\\\d", "\\d"},       // two backslashes and d: the engine's digit class
      {"", ""},
      {"plain", "plain"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TranslateEscapes(c.typed), c.translated) << "typed: " << c.typed;
}

struct PosCase {
  const char* phrase;
  const char* text;
  int32_t start;
  int32_t expected;
};

TEST(PosFrom, Table) {
  const PosCase cases[] = {
      {"abc", "abcabc", 1, 1}, {"abc", "abcabc", 2, 4}, {"abc", "abcabc", 4, 4},
      {"abc", "abcabc", 5, 0}, {"abc", "abcabc", 7, 0}, {"abc", "abcabc", 1000, 0},
      {"", "abc", 1, 0},       {"abc", "", 1, 0},       {"abc", "ab", 1, 0},
      {"ABC", "abc", 1, 0},    {"abc", "xabc", 0, 2},   {"abc", "xabc", -7, 2},
      {"c", "abc", 3, 3},      {"bc", "abc", 3, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PosFrom(c.phrase, c.text, c.start), c.expected)
        << c.phrase << " in " << c.text << " from " << c.start;
  EXPECT_EQ(PosFromStart("lo", "hello lo"), 4);
  EXPECT_EQ(PosFromStart("zz", "hello"), 0);
}

}  // namespace

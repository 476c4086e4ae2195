// The phrase's escape translation and the substring search from a position.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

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

// The search that finds the text's end as it goes: the text ends at its first NUL, and an
// occurrence must lie wholly before it.
TEST(PosFromBeforeNul, Table) {
  const struct {
    std::string phrase;
    std::string chars;
    int32_t start;
    int32_t expected;
  } cases[] = {
      {"abc", "xabcabc", 1, 2},
      {"abc", "xabcabc", 3, 5},
      {"abc", std::string("xab\0abc", 7), 1, 0},                // only past the NUL
      {"ab", std::string("xab\0abc", 7), 1, 2},                 // ends at the NUL
      {"b", std::string("xab\0abc", 7), 4, 0},                  // the start lies past the NUL
      {"a", std::string("\0abc", 4), 1, 0},                     // the NUL first: no text
      {std::string("b\0a", 3), std::string("ab\0a", 4), 1, 0},  // a NUL in the phrase
      {"", "abc", 1, 0},
      {"c", "abc", -4, 3},
      {"c", "abc", 4, 0},
      {"abc", "", 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PosFromBeforeNul(c.phrase, c.chars.data(), c.chars.size(), c.start), c.expected)
        << c.phrase << " from " << c.start;
}

// Against the standard library's find over the text measured first, on texts of a few blocks
// with the phrase and a NUL placed around the block boundaries, where an occurrence spans two
// blocks or the NUL ends a block; the phrase is longer than a block once, too.
TEST(PosFromBeforeNul, AgreesWithTheStandardFindAcrossBlocks) {
  const std::size_t b = kScanBlock;
  const std::string phrases[] = {"q", "qr", "qrstu", "q" + std::string(b + 2, 'z') + "r"};
  const std::size_t places[] = {0, 1, b - 5, b - 2, b - 1, b, b + 1, 2 * b - 1, 2 * b, 3 * b - 1};
  const std::size_t size = 3 * b;
  // Filler with the phrases' first letter now and then, so that false starts come up too.
  std::string filler(size, 'x');
  for (std::size_t i = 0; i < size; ++i) filler[i] = i % 61 == 0 ? 'q' : "abcx"[i % 4];
  int checked = 0;
  for (const std::string& phrase : phrases) {
    for (const std::size_t hit : places) {
      for (const std::size_t nul : {size, b - 1, b, b + 2, 2 * b + 1, hit + phrase.size() - 1}) {
        std::string chars = filler;
        if (hit + phrase.size() <= size) chars.replace(hit, phrase.size(), phrase);
        if (nul < size) chars[nul] = '\0';
        const std::string_view text(chars.data(), std::min(chars.find('\0'), size));
        for (const int32_t start : {1, 2, int32_t(b), int32_t(hit + 1), int32_t(hit + 2)}) {
          const std::size_t found = text.find(phrase, static_cast<std::size_t>(start - 1));
          const int32_t want = found == std::string_view::npos ? 0 : int32_t(found + 1);
          ASSERT_EQ(PosFromBeforeNul(phrase, chars.data(), size, start), want)
              << phrase.size() << " at " << hit << ", NUL at " << nul << ", from " << start;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace

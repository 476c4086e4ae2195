// The Find command against hosts that misbehave: a length announced beyond what is delivered
// or far beyond any text, negative and extreme lengths and selection ends, and a large
// document with the selection past its end. Whatever the host says, the command ends with a
// selection inside the text, a message, or an error box, and never lets an exception out.
// Built a second time with TVF_STRESS_FIND_LARGE, labelled "large": patterns of kilobytes and
// of a megabyte pasted into the phrase box, each on a megabyte of text.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "StressSupport.h"
#include "search/SearchWindow.h"
#include "ui/headless/HeadlessBackend.h"

using namespace tregex;

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

class StressHost : public ::testing::Test {
 protected:
  void SetUp() override {
    Fake().Reset("");
    ui::headless::ClearDialogs();
    form = std::make_unique<TForm1>(nullptr);
    ASSERT_NE(form->Handle(), 0u);
  }

  // Presses "&Find" and tells what the user is left with: "sel START END", "not found" (the
  // message, then the selection removed), "message: TEXT", or "error: TEXT".
 public:
  std::string PressFind(const std::string& phrase, bool regex, bool wrap) {
    return Press(phrase, regex, wrap);
  }

 protected:
  std::string Press(const std::string& phrase, bool regex, bool wrap) {
    ui::headless::ClearDialogs();
    form->edSearch->SetText(phrase);
    form->cbRegex->SetChecked(regex);
    form->cbWrap->SetChecked(wrap);
    EXPECT_TRUE(ui::headless::Click(form->bFind->Handle()));
    const auto& dialogs = ui::headless::Dialogs();
    EXPECT_LE(dialogs.size(), 1u);
    if (dialogs.empty())
      return "sel " + std::to_string(Fake().selStart) + " " + std::to_string(Fake().selEnd);
    const auto& d = dialogs[0];
    if (d.kind == ui::headless::TDialogKind::Error) return "error: " + d.text;
    if (d.text == "Could not find match")
      return !Fake().log.empty() && Fake().log.back() == "tvActiveEdRemoveSel" ? "not found"
                                                                               : "no removal";
    return "message: " + d.text;
  }

  std::unique_ptr<TForm1> form;
};

#ifndef TVF_STRESS_FIND_LARGE
struct HostCase {
  const char* name;
  std::string text;
  int32_t announced;      // what tvGetActiveEdTextLen reports
  int32_t deliverAtMost;  // -1: all that fits
  int32_t selEnd;
  const char* phrase;
  bool regex, wrap;
  const char* expected;
};

TEST_F(StressHost, LengthsAndSelectionEndsAtTheExtremes) {
  const std::vector<HostCase> cases = {
      // clang-format off
      // More announced than delivered: the text is what arrived, up to its NUL.
      {"announces 100 MB, delivers 3", "abc", 100000000, -1, 0, "abc", false, true, "sel 0 3"},
      {"announces 100 MB, delivers 3, regex", "abc", 100000000, -1, 0, "b|c", true, true, "sel 1 2"},
      {"announces 100 MB, delivers 3, nothing beyond", "abc", 100000000, -1, 0, "c.", true, true, "not found"},
      {"announces more, host stops early", "abcdef", 6, 2, 0, "cd", false, true, "not found"},
      {"announces more, host stops early, regex", "abcdef", 6, 2, 0, "b$", true, true, "sel 1 2"},
      {"nothing delivered at all", "abc", 3, 0, 0, "a", true, true, "message: No input string available to search"},
      // Lengths that leave nothing to search, or that no buffer can hold.
      {"length -1", "abc", -1, -1, 0, "a", true, true, "message: No input string available to search"},
      {"length INT32_MIN", "abc", kMin, -1, 0, "a", false, true, "message: No input string available to search"},
      {"length INT32_MAX, plain", "abc", kMax, -1, 0, "a", false, true, "error: The editor's text is too long to search."},
      {"length INT32_MAX, regex", "abc", kMax, -1, 0, "a", true, true, "error: The editor's text is too long to search."},
      // Selection ends beyond the text: the first pass finds nothing, the wrap pass searches
      // from the start.
      {"selection end length + 1, wrap", "abcabc", 6, -1, 7, "bc", true, true, "sel 1 3"},
      {"selection end length + 1, no wrap", "abcabc", 6, -1, 7, "bc", true, false, "not found"},
      {"selection end length + 2, regex empty match", "abc", 3, -1, 5, "x*", true, false, "not found"},
      {"selection end length, regex empty match at the end", "abc", 3, -1, 3, "x*", true, false, "sel 3 3"},
      {"selection end INT32_MAX - 1, regex, wrap", "abc", 3, -1, kMax - 1, "c", true, true, "sel 2 3"},
      {"selection end INT32_MAX, regex, wrap", "abc", 3, -1, kMax, "c", true, true, "sel 2 3"},
      {"selection end INT32_MAX, regex, no wrap", "abc", 3, -1, kMax, "c", true, false, "not found"},
      {"selection end INT32_MAX, plain, wrap", "abc", 3, -1, kMax, "c", false, true, "sel 2 3"},
      {"selection end INT32_MAX, plain, no wrap", "abc", 3, -1, kMax, "c", false, false, "not found"},
      // Negative selection ends: the plain search starts at 1; the engine refuses an offset
      // below 1 with its error, and the selection stays.
      {"selection end -1, plain", "abc", 3, -1, -1, "a", false, false, "sel 0 1"},
      {"selection end INT32_MIN, plain", "abc", 3, -1, kMin, "a", false, false, "sel 0 1"},
      {"selection end -1, regex", "abc", 3, -1, -1, "a", true, true, "sel 0 1"},
      {"selection end INT32_MIN, regex", "abc", 3, -1, kMin, "a", true, true, "sel 0 1"},
      // A selection end inside the announced length but past a NUL lies beyond the text.
      {"selection end past a NUL, wrap", std::string("ab\0ab", 5), 5, -1, 4, "ab", true, true, "sel 0 2"},
      {"selection end past a NUL, no wrap", std::string("ab\0ab", 5), 5, -1, 4, "ab", false, false, "not found"},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fake().Reset(c.text, 0, c.selEnd);
    Fake().announcedLength = c.announced;
    if (c.deliverAtMost >= 0) Fake().deliverAtMost = c.deliverAtMost;
    const int32_t selStartBefore = Fake().selStart;
    const std::string outcome = Press(c.phrase, c.regex, c.wrap);
    EXPECT_EQ(outcome, c.expected);
    if (outcome.rfind("error: ", 0) == 0) {
      EXPECT_EQ(Fake().selStart, selStartBefore);
      EXPECT_EQ(Fake().selEnd, c.selEnd);
    }
  }
}

TEST_F(StressHost, LargeDocumentWithTheSelectionPastItsEnd) {
  // 100 MB (8 MB under the sanitizers) with the only hit at the very start, so that the first
  // pass covers nothing and the wrap pass the whole document.
  const int32_t size = tvf_stress::kSanitized ? 8000000 : 100000000;
  std::string text(static_cast<std::size_t>(size), 'x');
  text.replace(0, 6, "needle");
  struct Case {
    const char* phrase;
    bool regex, wrap;
    int32_t selEnd;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"needle", false, true, size + 10, "sel 0 6"},
      {"needle", false, false, size + 10, "not found"},
      {"ne+dle", true, true, size + 10, "sel 0 6"},
      {"ne+dle", true, false, size, "not found"},
      {"(x|y)+$", true, false, size - 3,
       "sel " + std::to_string(size - 3) + " " + std::to_string(size)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phrase);
    Fake().Reset(text, 0, c.selEnd);
    EXPECT_EQ(Press(c.phrase, c.regex, c.wrap), c.expected);
  }
}

#else

// Presses "&Find" once and prints how long the command took, for the record.
std::string TimedPress(StressHost& test, const char* what, const std::string& phrase, bool wrap) {
  const auto begin = std::chrono::steady_clock::now();
  std::string outcome = test.PressFind(phrase, true, wrap);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("%s: a pattern of %zu bytes on %zu bytes: %s in %.2f s\n", what, phrase.size(),
              Fake().text.size(), outcome.c_str(), seconds);
  return outcome;
}

TEST_F(StressHost, PatternOfTwoKilobytesOnAMegabyte) {
  // 682 pieces "k.*", the letters a to y in turn, then "z": 2,047 characters as another
  // program would write them. Each piece is an unbounded repeat, so the planner runs it on the
  // Pike VM at once (a backtracker would try every split of the text between the pieces).
  // Under the sanitizers the text is a sixteenth as long.
  std::string pattern;
  for (int i = 0; i < 682; ++i) pattern += std::string(1, static_cast<char>('a' + i % 25)) + ".*";
  pattern += "z";
  const std::size_t size = tvf_stress::kSanitized ? std::size_t(1) << 16 : std::size_t(1) << 20;
  std::string text;
  while (text.size() < size - 1) text += "abcdefghijklmnopqrstuvwxy";
  text.resize(size - 1);
  Fake().Reset(text + "z", 0, 0);
  EXPECT_EQ(TimedPress(*this, "2 KB of .* pieces", pattern, false),
            "sel 0 " + std::to_string(size));
  Fake().Reset(text, 0, 0);
  EXPECT_EQ(TimedPress(*this, "2 KB of .* pieces, no match", pattern, false), "not found");
}

TEST_F(StressHost, PatternOfAMegabyteOnAMegabyte) {
  // A pasted list of 100,000 words of the letters a to m, about a megabyte, over a text of
  // "ab " repeated: on the backtracker every "a" would be a start at which each word is tried,
  // and the program is far beyond the NFA's budget. The literal-set scan answers it alone, in
  // one pass over the text: a word early in the text is found, and a text with none of them
  // gets its true answer rather than the step bound's error.
  uint32_t seed = 12345;
  const auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  std::string pattern;
  for (int i = 0; i < 100000; ++i) {
    if (i) pattern += "|";
    const int length = 6 + static_cast<int>(next() % 7);
    for (int k = 0; k < length; ++k) pattern += static_cast<char>('a' + next() % 13);
  }
  const std::string word = pattern.substr(0, pattern.find('|'));
  // Under the sanitizers the text is a sixteenth as long and the word nearer its start.
  const std::size_t size = tvf_stress::kSanitized ? std::size_t(1) << 16 : std::size_t(1) << 20;
  const std::size_t at = tvf_stress::kSanitized ? 300 : 3000;
  std::string text;
  while (text.size() < size) text += "ab ";
  text.resize(size);
  std::string withWord = text;
  withWord.replace(at, word.size(), word);
  Fake().Reset(withWord, 0, 0);
  EXPECT_EQ(TimedPress(*this, "a word list of 1 MB", pattern, false),
            "sel " + std::to_string(at) + " " + std::to_string(at + word.size()));
  Fake().Reset(text, 0, 0);
  EXPECT_EQ(TimedPress(*this, "a word list of 1 MB, no word in the text", pattern, false),
            "not found");
}

#endif  // TVF_STRESS_FIND_LARGE

}  // namespace

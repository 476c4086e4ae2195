// Pixels to cells, keeping a window on screen, and message-box lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/terminal/Cp1252.h"
#include "ui/terminal/TermLayout.h"

using tvterm::CellSpan;

TEST(TermLayout, EdgesRoundToTheNearestCell) {
  struct Case {
    int32_t start, length, perCell;
    int32_t first, count;
  };
  const Case cases[] = {
      {2, 83, 5, 0, 17},     // the Find button: 2..85 px
      {88, 115, 5, 18, 23},  // "Wrap at end of file": 88..203 px, its caption fits
      {204, 97, 5, 41, 19},  // "Regex": starts right where the box before it ends
      {0, 15, 13, 0, 1},     // the label's bar
      {15, 64, 13, 1, 5},    // the phrase box
      {0, 2, 5, 0, 0},       // thinner than half a cell: nothing
      {-7, 10, 5, -1, 2},    // off the left edge rounds like the rest: -1.4 .. 0.6
      {-3, 1, 5, -1, 1},
  };
  for (const Case& c : cases) {
    CellSpan s = tvterm::CellsOf(c.start, c.length, c.perCell);
    EXPECT_EQ(s.first, c.first) << c.start << "+" << c.length;
    EXPECT_EQ(s.count, c.count) << c.start << "+" << c.length;
  }
}

TEST(TermLayout, AWindowMovesBackOntoTheScreenAsFarAsItFits) {
  struct Case {
    int32_t wanted, size, screen, start;
  };
  const Case cases[] = {
      {60, 58, 120, 60},  // fits where it was put
      {60, 58, 100, 42},  // terminal got narrower: moved left
      {10, 58, 40, 0},    // wider than the terminal: its left part stays
      {-5, 10, 80, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tvterm::KeepOnScreen(c.wanted, c.size, c.screen), c.start) << c.wanted;
}

TEST(TermLayout, MessagesBreakAtTheirLineBreaksAndAfterBlanks) {
  struct Case {
    const char* text;
    std::size_t width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Could not find match", 40, {"Could not find match"}},
      {"Could not find match", 10, {"Could not", "find match"}},
      {"one\r\ntwo\nthree", 40, {"one", "two", "three"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"", 10, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(tvterm::WrapMessage(c.text, c.width), c.lines) << c.text;
}

TEST(TermCodePage, Windows1252MapsBothWaysAndRefusesWhatItLacks) {
  struct Case {
    int code;
    char32_t unicode;
  };
  const Case cases[] = {
      {0x41, U'A'},      {0x80, U'\u20AC'}, {0x8A, U'\u0160'}, {0x96, U'\u2013'},
      {0x9F, U'\u0178'}, {0xA0, U'\u00A0'}, {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tvterm::Cp1252ToUnicode(static_cast<uint8_t>(c.code)), c.unicode) << c.code;
    EXPECT_EQ(tvterm::UnicodeToCp1252(c.unicode), c.code) << c.code;
  }
  // The five codes Windows-1252 leaves undefined, and characters it has no code for.
  for (int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
    EXPECT_EQ(tvterm::Cp1252ToUnicode(static_cast<uint8_t>(undefined)), 0u) << undefined;
  const char32_t foreign[] = {0x100, 0x2603, 0x80, 0x9F};  // C1 controls are not its 0x80..0x9F
  for (char32_t u : foreign) EXPECT_EQ(tvterm::UnicodeToCp1252(u), -1) << unsigned(u);
  EXPECT_EQ(tvterm::UnicodeToCp1252(0), 0);  // 0 is a code, not the "undefined" mark
}

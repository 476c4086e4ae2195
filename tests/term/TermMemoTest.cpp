// The terminal phrase box: editing keeps CR LF pairs whole, and word wrap places the caret.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/terminal/TermMemo.h"

using tvterm::TermMemo;

namespace {

// A script of edits: letters are typed, and
//   '|' line break, '<' backspace, '>' delete, 'L' left, 'R' right.
TermMemo Edit(const std::string& script, const std::string& start = "") {
  TermMemo m;
  m.SetText(start);
  for (char c : script) {
    switch (c) {
      case '|':
        m.LineBreak();
        break;
      case '<':
        m.Backspace();
        break;
      case '>':
        m.Delete();
        break;
      case 'L':
        m.Left();
        break;
      case 'R':
        m.Right();
        break;
      default:
        m.Type(c);
        break;
    }
  }
  return m;
}

}  // namespace

TEST(TermMemo, EditingKeepsLineBreaksWhole) {
  struct Case {
    const char* start;
    const char* script;
    const char* text;
    std::size_t caret;
  };
  const Case cases[] = {
      {"", "ab|cd", "ab\r\ncd", 6},
      {"", "ab|<", "ab", 2},            // backspace takes CR and LF together
      {"", "ab|cdLLL", "ab\r\ncd", 2},  // left over the break lands before the CR
      {"", "ab|cdLLL>", "abcd", 2},     // delete takes the break whole
      {"", "ab|LR", "ab\r\n", 4},       // right over the break lands after the LF
      {"", "aLLL<<", "a", 0},           // nothing to the left
      {"x", ">>", "x", 1},              // nothing to the right
      {"a\r\nb", "L<", "ab", 1},
      {"", "a b|", "a b\r\n", 5},
  };
  for (const Case& c : cases) {
    TermMemo m = Edit(c.script, c.start);
    EXPECT_EQ(m.Text(), c.text) << c.script;
    EXPECT_EQ(m.Caret(), c.caret) << c.script;
  }
}

TEST(TermMemo, WrapsAfterTheLastBlankThatFitsOrInsideALongWord) {
  struct Case {
    const char* text;
    std::size_t width;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"", 5, {""}},
      {"abcde", 5, {"abcde"}},
      {"abc def", 5, {"abc ", "def"}},
      {"abcdefgh", 3, {"abc", "def", "gh"}},
      {"ab cdefgh", 4, {"ab ", "cdef", "gh"}},
      {"abcd efg", 4, {"abcd ", "efg"}},  // the blank at the cut overhangs
      {"ab\r\n\r\ncd", 5, {"ab", "", "cd"}},
      {"ab\r\n", 5, {"ab", ""}},
  };
  for (const Case& c : cases) {
    TermMemo m;
    m.SetText(c.text);
    std::vector<std::string> rows;
    for (const TermMemo::Row& r : m.Layout(c.width))
      rows.push_back(m.Text().substr(r.start, r.end - r.start));
    EXPECT_EQ(rows, c.rows) << c.text << " at " << c.width;
  }
}

TEST(TermMemo, CaretAtAWrapBelongsToTheNextRow) {
  TermMemo m;
  m.SetText("abc def");
  struct Case {
    int lefts;
    std::size_t row, column;
  };
  // Caret from the end: 7 (after f), 4 (before d: the wrap), 3 (before the blank).
  const Case cases[] = {{0, 1, 3}, {3, 1, 0}, {4, 0, 3}, {7, 0, 0}};
  for (const Case& c : cases) {
    m.SetText("abc def");
    for (int i = 0; i < c.lefts; ++i) m.Left();
    std::size_t row = 9, column = 9;
    m.CaretCell(5, row, column);
    EXPECT_EQ(row, c.row) << c.lefts;
    EXPECT_EQ(column, c.column) << c.lefts;
  }
}

TEST(TermMemo, UpAndDownKeepTheColumnWhereTheRowIsLongEnough) {
  TermMemo m;
  m.SetText("abcdef\r\nxy\r\nlonger");
  m.Up(20);  // from the end of "longer" (column 6) to the end of "xy"
  EXPECT_EQ(m.Caret(), 10u);
  m.Up(20);  // column 2, where the caret stood on the short row
  EXPECT_EQ(m.Caret(), 2u);
  m.Up(20);
  EXPECT_EQ(m.Caret(), 2u);
  m.Down(20);
  m.Down(20);
  EXPECT_EQ(m.Caret(), 14u);
  m.End(20);
  EXPECT_EQ(m.Caret(), 18u);
  m.Home(20);
  EXPECT_EQ(m.Caret(), 12u);
}

TEST(TermMemo, ScrollingKeepsTheCaretInView) {
  TermMemo m;
  m.SetText("1\r\n2\r\n3\r\n4\r\n5");
  EXPECT_EQ(m.ScrollFor(10, 2), 3u);  // caret on row 4 of 0..4: rows 3 and 4 shown
  m.Up(10);
  m.Up(10);
  EXPECT_EQ(m.ScrollFor(10, 2), 2u);  // moved only as far as needed
  m.Down(10);
  EXPECT_EQ(m.ScrollFor(10, 2), 2u);
}

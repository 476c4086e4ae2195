// The terminal host's view after a find (the hit whole and clear of the search window) and its
// status line (fitted to the width, key hints that follow the window).
#include <gtest/gtest.h>

#include <string>

#include "ViewPlacement.h"

using tvterm::RevealHit;
using tvterm::StatusLine;
using tvterm::THitSpan;
using tvterm::TStatusParts;
using tvterm::TViewOrigin;

namespace {

// The search window as the demo draws it at 80 x 24: rows 0 to 10, columns 20 to 77.
bool UnderWindow(int row, int column) { return row <= 10 && column >= 20 && column <= 77; }
// Has the same signature as UnderWindow, so one conditional expression can pick either as a
// function pointer. Answering false for each cell is how a hidden window is expressed.
bool Nothing(int, int) { return false; }

}  // namespace

// Runs RevealHit over a table of starting views and hits. The screen width stays at 80 for each
// case because UnderWindow's columns are laid out for that width.
TEST(ViewPlacement, AFoundHitIsShownWholeAndClearOfTheSearchWindow) {
  struct Case {
    const char* what;
    TViewOrigin current;
    // Line, first column and the column just past the last one. With an end of 36 and a left
    // column of 16, the hit's last cell lands in screen column 19, next to the window's edge at
    // 20.
    THitSpan hit;
    int rows;
    bool windowShown;
    TViewOrigin expected;
  };
  const Case cases[] = {
      {"clear where it is: nothing moves", {0, 0}, {15, 5, 11}, 23, true, {0, 0}},
      {"keeps the left column it fits in", {0, 10}, {15, 12, 20}, 23, true, {0, 10}},
      {"on screen under the window: to the middle row", {100, 0}, {105, 30, 36}, 23, true, {94, 0}},
      {"far below: to the middle row", {0, 0}, {500, 2, 8}, 23, true, {489, 0}},
      {"far right: its start a third of the way in", {0, 0}, {300, 301, 307}, 23, true, {289, 275}},
      {"the document's start pins it under the window: sideways",
       {0, 0},
       {3, 30, 36},
       23,
       true,
       {0, 16}},
      {"far right near the start: ends just left of the window",
       {0, 0},
       {1, 301, 307},
       23,
       true,
       {0, 287}},
      {"an empty selection: the caret's cell", {0, 0}, {2, 30, 31}, 23, true, {0, 11}},
      {"wider than the room beside the window: its start in view",
       {0, 0},
       {0, 0, 40},
       23,
       true,
       {0, 0}},
      {"the window covers every row: sideways on the middle row",
       {0, 0},
       {50, 30, 36},
       5,
       true,
       {48, 16}},
      {"the window hidden: nothing moves", {0, 0}, {3, 30, 36}, 23, false, {0, 0}},
  };
  for (const Case& c : cases) {
    const TViewOrigin got =
        RevealHit(c.current, c.hit, c.rows, 80, c.windowShown ? UnderWindow : Nothing);
    EXPECT_EQ(got.topLine, c.expected.topLine) << c.what;
    EXPECT_EQ(got.leftColumn, c.expected.leftColumn) << c.what;
  }
}

// Compares the whole line, blanks included, so a hint dropped too early or a name kept too long
// fails.
TEST(ViewPlacement, TheStatusLineFitsItsWidthAndItsHintsFollowTheFocus) {
  using K = tvterm::TKeysGoTo;
  struct Case {
    const char* what;
    std::size_t width;
    // In order: position text, where the keys go, document name, found text. The found text is
    // given bare; StatusLine adds the quotes, and an empty one leaves no quotes behind.
    TStatusParts parts;
    const char* left;   // from the first column
    const char* right;  // to the last; blanks between
  };
  // Widths decide what is dropped. At 80 columns the second case needs 21 + 53 = 74; adding the
  // name would take 12 more and overflow. For the phrase box, "Esc close" raises 75 to 86, so it
  // appears at 90 columns but not at 80. At 30 columns the name and position fill the line
  // exactly.
  const Case cases[] = {
      {"the first screen: the focus on Find, the way to the phrase box first",
       120,
       {"Ln 1, Col 1  Sel 0-0", K::kButton, "sample.txt", ""},
       " sample.txt  Ln 1, Col 1  Sel 0-0",
       "Shift-Tab to the phrase box  Enter find  Tab next  Esc close  Ctrl-Q quit "},
      {"the first screen at 80 columns: the hints before the name",
       80,
       {"Ln 1, Col 1  Sel 0-0", K::kButton, "sample.txt", ""},
       " Ln 1, Col 1  Sel 0-0",
       "Shift-Tab to the phrase box  Enter find  Ctrl-Q quit "},
      {"typing in the phrase box: Enter is no Find there",
       120,
       {"Ln 2, Col 1  Sel 39-43", K::kPhraseBox, "doc.txt", "4711"},
       " doc.txt  Ln 2, Col 1  Sel 39-43  \"4711\"",
       "type the phrase  Alt-F find  Enter new line  Tab next  Esc close  Ctrl-Q quit "},
      {"the phrase box at 80 columns: fewer hints, to keep the text",
       80,
       {"Ln 204, Col 308  Sel 3677-3681", K::kPhraseBox, "doc.txt", "Needle"},
       " Ln 204, Col 308  Sel 3677-3681  \"Needle\"",
       "Alt-F find  Tab next  Ctrl-Q quit "},
      {"the phrase box at 90 columns: more hints, and the text before the name",
       90,
       {"Ln 204, Col 308  Sel 3677-3681", K::kPhraseBox, "doc.txt", "Needle"},
       " Ln 204, Col 308  Sel 3677-3681  \"Needle\"",
       "Alt-F find  Tab next  Esc close  Ctrl-Q quit "},
      {"a check box, a long text: shortened",
       100,
       {"Ln 3, Col 46  Sel 100-145", K::kCheckBox, "doc.txt",
        "It was the best of times, it was the worst..."},
       " Ln 3, Col 46  Sel 100-145  \"It was the best of ...\"",
       "Space tick  Tab next  Enter find  Ctrl-Q quit "},
      {"a message box open: only what closes it",
       80,
       {"Ln 1, Col 1  Sel 0-0", K::kMessageBox, "doc.txt", ""},
       " doc.txt  Ln 1, Col 1  Sel 0-0",
       "Enter close the message "},
      {"window hidden: how to bring it back",
       80,
       {"Ln 1, Col 1  Sel 0-0", K::kViewer, "doc.txt", ""},
       " doc.txt  Ln 1, Col 1  Sel 0-0",
       "F2 search  arrows scroll  Ctrl-Q quit "},
      {"window hidden, 60 columns: the fewest hints, no room for the text",
       60,
       {"Ln 204, Col 308  Sel 3669-3675", K::kViewer, "doc.txt", "Needle"},
       " Ln 204, Col 308  Sel 3669-3675",
       "F2 search  Ctrl-Q quit "},
      {"a long name keeps its end",
       80,
       {"Ln 1, Col 1  Sel 0-0", K::kViewer, "a-very-long-report-name-2024-03.txt", ""},
       " ...me-2024-03.txt  Ln 1, Col 1  Sel 0-0",
       "F2 search  arrows scroll  Ctrl-Q quit "},
      {"40 columns: the way to the phrase box still",
       40,
       {"Ln 1, Col 1  Sel 0-0", K::kButton, "doc.txt", ""},
       " Ln 1, Col 1  Sel 0-0",
       "Shift-Tab phrase "},
      {"too narrow for any hint",
       30,
       {"Ln 1, Col 1  Sel 0-0", K::kPhraseBox, "doc.txt", ""},
       " doc.txt  Ln 1, Col 1  Sel 0-0",
       ""},
      {"narrower than the position: cut at the edge",
       10,
       {"Ln 1, Col 1  Sel 0-0", K::kButton, "doc.txt", ""},
       " Ln 1, Col",
       ""},
  };
  for (const Case& c : cases) {
    const std::string left = c.left, right = c.right;
    // Checks the table itself. The sizes are unsigned, so an entry longer than its width would
    // wrap the subtraction below into a huge blank count. Being an ASSERT, it also ends the test
    // before the later cases.
    ASSERT_LE(left.size() + right.size(), c.width) << c.what;
    const std::string expected =
        left + std::string(c.width - left.size() - right.size(), ' ') + right;
    EXPECT_EQ(StatusLine(c.parts, c.width), expected) << c.what;
  }
}

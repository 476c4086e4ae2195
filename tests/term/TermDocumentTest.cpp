// The terminal host's document: what the eight host functions see of it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TermDocument.h"

using tvterm::TermDocument;

TEST(TermDocument, LinesEndAtLfAndHideTheCrBeforeIt) {
  TermDocument doc("ab\r\ncd\nef\r");
  ASSERT_EQ(doc.LineCount(), 3u);
  struct Line {
    std::size_t start, end;
  };
  const Line expected[] = {{0, 2}, {4, 6}, {7, 10}};  // a CR not before LF is shown
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(doc.LineStart(i), expected[i].start) << i;
    EXPECT_EQ(doc.LineEnd(i), expected[i].end) << i;
  }
  // Offsets 2 and 3, the CR and LF, still belong to the line they end. 10 is the text length and
  // 99 lies beyond it; both give the last line.
  const std::size_t offsets[] = {0, 2, 3, 4, 6, 7, 10, 99};
  const std::size_t lines[] = {0, 0, 0, 1, 1, 2, 2, 2};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(doc.LineOf(offsets[i]), lines[i]) << offsets[i];
}

TEST(TermDocument, EmptyTextHasOneEmptyLine) {
  TermDocument doc("");
  EXPECT_EQ(doc.Length(), 0);
  ASSERT_EQ(doc.LineCount(), 1u);
  EXPECT_EQ(doc.LineEnd(0), 0u);
}

TEST(TermDocument, CopyTextStopsOneShortOfTheBufferAndTerminates) {
  TermDocument doc("Holmes");
  struct Case {
    int32_t size;
    const char* expected;
  };
  // The size counts the terminator: 4 leaves room for "Hol", 1 for the terminator alone, and 100
  // copies no more than the text holds.
  const Case cases[] = {{7, "Holmes"}, {4, "Hol"}, {1, ""}, {100, "Holmes"}};
  for (const Case& c : cases) {
    // One byte more than the largest size, and filled with X, so the terminator that the
    // comparison finds must come from CopyText.
    char buffer[101];
    std::memset(buffer, 'X', sizeof buffer);
    doc.CopyText(buffer, c.size);
    EXPECT_STREQ(buffer, c.expected) << c.size;
  }
  // A size of zero or below must write nothing, and a null buffer must be tolerated.
  char untouched[4] = {'X', 'X', 'X', 'X'};
  doc.CopyText(untouched, 0);
  doc.CopyText(untouched, -5);
  doc.CopyText(nullptr, 10);
  EXPECT_EQ(untouched[0], 'X');
}

TEST(TermDocument, SelectionStaysWithinTheTextAndWellFormed) {
  struct Case {
    int32_t start, end;
    int32_t wantStart, wantEnd;
  };
  // The order the plug-in keeps: start first, then end.
  const Case cases[] = {
      {2, 5, 2, 5},     {0, 0, 0, 0}, {-3, 4, 0, 4},    {8, 99, 8, 10},
      {20, 30, 10, 10}, {6, 3, 3, 3}, {10, 10, 10, 10},
  };
  // A new document for each case keeps an earlier selection from affecting the clamping. With ten
  // characters, 8 to 99 becomes 8 to 10, and 20 to 30 collapses at 10; an end before the start
  // pulls the start down, so 6 then 3 gives 3 and 3.
  for (const Case& c : cases) {
    TermDocument doc("0123456789");
    doc.SetSelStart(c.start);
    doc.SetSelEnd(c.end);
    EXPECT_EQ(doc.SelStart(), c.wantStart) << c.start << "," << c.end;
    EXPECT_EQ(doc.SelEnd(), c.wantEnd) << c.start << "," << c.end;
  }
}

TEST(TermDocument, SettingTheStartDropsTheOldSelection) {
  TermDocument doc("0123456789");
  doc.SetSelStart(1);
  doc.SetSelEnd(9);
  // The new start lies inside the old selection from 1 to 9, yet the end moves to 4 as well; this
  // is why callers set the start before the end.
  doc.SetSelStart(4);
  EXPECT_EQ(doc.SelStart(), 4);
  EXPECT_EQ(doc.SelEnd(), 4);
}

TEST(TermDocument, RemovingTheSelectionKeepsTheCaretAtItsEnd) {
  TermDocument doc("0123456789");
  doc.SetSelStart(2);
  doc.SetSelEnd(6);
  // Taken after both setters, so the difference checked below can come only from RemoveSel.
  unsigned before = doc.SelectionSerial();
  doc.RemoveSel();
  EXPECT_FALSE(doc.HasSelection());
  EXPECT_EQ(doc.SelStart(), 6);
  EXPECT_EQ(doc.SelEnd(), 6);
  EXPECT_NE(doc.SelectionSerial(), before);
}

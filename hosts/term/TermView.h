// Draws the terminal host's document and status line with ncurses and keeps the view (the
// first line and column shown) around the selection.
#pragma once

#include <functional>
#include <string>

#include "TermDocument.h"
#include "ViewPlacement.h"

namespace tvterm {

class TermView {
 public:
  // `covered` tells whether something drawn over the text (the search window) hides a cell;
  // `keys` where the keys go now, for the status line's hints.
  TermView(const TermDocument& document, std::string title,
           std::function<bool(int row, int column)> covered, std::function<TKeysGoTo()> keys);

  // Draws into stdscr, rows 0 .. LINES-2 the text and row LINES-1 the status; no refresh.
  // A selection that changed since the last paint is scrolled into view first, on the
  // terminal's current size, so a resize between the change and the paint does no harm.
  void Paint();
  // Where the caret (the selection's end) is on the screen; false when it is scrolled off.
  bool CaretCell(int& row, int& column) const;

  // Scrolling by the user; the view never moves past the document's ends.
  void ScrollLines(long delta);
  void ScrollColumns(long delta);
  void ScrollHome();
  void ScrollEnd();
  int TextRows() const;

 private:
  void RevealSelection();
  // Display column of offset within its line (tabs expanded to the next multiple of 8).
  std::size_t ColumnOf(std::size_t offset) const;
  void PaintLine(int row, std::size_t line, int width);
  void PaintStatus(int row, int width);

  const TermDocument& document;
  std::string title;
  std::function<bool(int, int)> covered;
  std::function<TKeysGoTo()> keys;
  std::size_t topLine = 0;
  std::size_t leftColumn = 0;
  unsigned seenSerial = 0;
};

}  // namespace tvterm

// Where the terminal host's view stands after a find, and what its status line says: rules
// that need no terminal, kept apart from the drawing so that tests can hold them to account.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tvterm {

// The first document line and the first display column that the view shows.
struct TViewOrigin {
  std::size_t topLine = 0;
  std::size_t leftColumn = 0;
};

// What of a selection must be seen: the display columns [first, end) of its first line; at
// least one cell (the caret's) for an empty selection.
struct THitSpan {
  std::size_t line = 0;
  std::size_t first = 0;
  std::size_t end = 1;
};

// Whether the search window hides the screen cell.
using TCoveredCell = std::function<bool(int row, int column)>;

// The view that shows the hit whole and clear of the search window, moving as little as an
// editor would: not at all when the hit is already clear; else the hit's line on the row
// nearest the middle where it is clear; where the document's start pins the line under the
// window, a sideways scroll that ends the hit just left of the window; and when nothing leaves
// it clear, its start in view on the row nearest the middle.
TViewOrigin RevealHit(TViewOrigin current, const THitSpan& hit, int rows, int columns,
                      const TCoveredCell& covered);

// Where the keys go: to the viewer (no search window shown), or to what has the focus in the
// search window, or to an open message box. The key hints follow it.
enum class TKeysGoTo { kViewer, kPhraseBox, kCheckBox, kButton, kWindow, kMessageBox };

// The parts of the status line, most wanted first: where the caret and the selection are, the
// keys a user needs next (which depend on where the keys go), the selected text, and the
// document's name.
struct TStatusParts {
  std::string where;  // "Ln 2, Col 1  Sel 33-38"
  TKeysGoTo keys = TKeysGoTo::kButton;
  std::string title;
  std::string excerpt;  // on one line already; empty without a selection
};

// The status line, exactly `width` characters: " TITLE  WHERE  "EXCERPT"", blanks, and the key
// hints at the right end. Room goes to WHERE, then the shortest hints, then the text, then
// longer hints (the longest set that leaves room for the text, or for a long one's start, or
// else the longest that fits beside WHERE), then the name; the text and the name are shortened with
// "..." or left out when they do not fit, so that nothing is cut off at the screen's edge. Each set
// of hints starts with what the focused control does with the next key, and where it has no use for
// typing, with the key that leads to the phrase box.
std::string StatusLine(const TStatusParts& parts, std::size_t width);

}  // namespace tvterm

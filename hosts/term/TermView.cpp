// ncurses drawing of the host's document, selection and status line.
#include "TermView.h"

#include <curses.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "ViewPlacement.h"
#include "ui/terminal/Cp1252.h"

namespace tvterm {

namespace {

// Paints a window onto the document, topLine and leftColumn being its top left corner, plus a
// status row at the bottom. Paint first lets RevealSelection move that corner if the selection's
// serial has changed, then draws row by row through RowWriter, so the scroll methods only change
// the corner and show nothing until the next Paint. Columns are display columns: ColumnOf and
// PaintLine must expand tabs by the same rule, or the caret and the revealed span would drift from
// the drawn text.
constexpr std::size_t kTabWidth = 8;

// Flushes runs of cells that share one attribute, which keeps the number of curses calls per
// row small on a wide terminal.
class RowWriter {
 public:
  RowWriter(int row, int width) : row(row), width(width) { move(row, 0); }
  bool Full() const { return column >= width; }
  void Put(wchar_t c, attr_t attr) {
    if (Full()) return;
    // The pending cells belong to the old attribute, so they go out before runAttr changes; Flush
    // draws with runAttr.
    if (attr != runAttr) Flush();
    runAttr = attr;
    run.push_back(c);
    ++column;
  }
  // Must end each row: nothing else writes out the last run, and the reset keeps its attribute
  // from leaking into later drawing.
  void Finish() {
    Flush();
    attrset(A_NORMAL);
  }

 private:
  void Flush() {
    if (run.empty()) return;
    attrset(runAttr);
    addnwstr(run.data(), static_cast<int>(run.size()));
    run.clear();
  }
  int row;
  int width;
  // Counts cells accepted, including those still waiting in run, so Full is right before a flush.
  int column = 0;
  attr_t runAttr = A_NORMAL;
  std::wstring run;
};

wchar_t Shown(unsigned char c) {
  char32_t u = Cp1252ToUnicode(c);
  // Control codes become a dot because curses would expand or act on them, and a byte must fill
  // exactly one cell to match ColumnOf.
  if (u < 0x20 || u == 0x7F || u == 0) return L'.';
  return static_cast<wchar_t>(u);
}

}  // namespace

// The document is held by reference and must outlive the view. Taking its serial here means a
// selection already present is not scrolled to by the first Paint.
TermView::TermView(const TermDocument& doc, std::string name,
                   std::function<bool(int, int)> coveredCell, std::function<TKeysGoTo()> keysGoTo)
    : document(doc),
      title(std::move(name)),
      covered(std::move(coveredCell)),
      keys(std::move(keysGoTo)),
      seenSerial(doc.SelectionSerial()) {}

// At least one row even on a one-line terminal, where Paint then gives that row to the text and
// draws no status.
int TermView::TextRows() const { return std::max(1, LINES - 1); }

std::size_t TermView::ColumnOf(std::size_t offset) const {
  const std::string& text = document.Text();
  std::size_t line = document.LineOf(offset);
  std::size_t column = 0;
  // A tab jumps to the next multiple of 8: from column 3 it goes to (3 / 8 + 1) * 8 = 8, and from
  // column 8 to 16.
  for (std::size_t i = document.LineStart(line); i < offset && i < text.size(); ++i)
    column = text[i] == '\t' ? (column / kTabWidth + 1) * kTabWidth : column + 1;
  return column;
}

void TermView::RevealSelection() {
  const std::size_t start = static_cast<std::size_t>(document.SelStart());
  const std::size_t stop = static_cast<std::size_t>(document.SelEnd());
  THitSpan hit;
  hit.line = document.LineOf(start);
  hit.first = ColumnOf(start);
  if (stop == start)
    hit.end = hit.first + 1;  // the caret's cell
  else if (document.LineOf(stop) == hit.line)
    hit.end = ColumnOf(stop);
  else  // the rest of the line and its break, which shows as one selected cell
    hit.end = ColumnOf(document.LineEnd(hit.line)) + 1;
  const TViewOrigin origin =
      RevealHit({topLine, leftColumn}, hit, TextRows(), std::max(1, COLS), covered);
  topLine = origin.topLine;
  leftColumn = origin.leftColumn;
}

void TermView::ScrollLines(long delta) {
  // Down stops where End does, the last line on the last row; a view that a find placed further
  // down (its hit in the middle) is not moved back up by it.
  const long lastTop =
      std::max(0L, static_cast<long>(document.LineCount()) - static_cast<long>(TextRows()));
  // Signed arithmetic lets a move past the top show as a negative number: topLine 2 with delta -5
  // gives -3, which is clamped to 0 below.
  long top = static_cast<long>(topLine) + delta;
  if (delta > 0) top = std::min(top, std::max(lastTop, static_cast<long>(topLine)));
  topLine = static_cast<std::size_t>(std::max(0L, top));
}

void TermView::ScrollColumns(long delta) {
  long left = static_cast<long>(leftColumn) + delta;
  leftColumn = static_cast<std::size_t>(std::max(0L, left));
}

void TermView::ScrollHome() { topLine = leftColumn = 0; }

void TermView::ScrollEnd() {
  std::size_t rows = static_cast<std::size_t>(TextRows());
  std::size_t count = document.LineCount();
  // With 100 lines and 23 rows the top becomes 77, so the last line sits on the last row.
  topLine = count > rows ? count - rows : 0;
  leftColumn = 0;
}

void TermView::PaintLine(int row, std::size_t line, int width) {
  const std::string& text = document.Text();
  std::size_t selStart = static_cast<std::size_t>(document.SelStart());
  std::size_t selEnd = static_cast<std::size_t>(document.SelEnd());
  std::size_t end = document.LineEnd(line);
  RowWriter out(row, width);
  std::size_t column = 0;
  std::size_t i = document.LineStart(line);
  for (; i < end && !out.Full(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    attr_t attr = i >= selStart && i < selEnd ? A_REVERSE : A_NORMAL;
    std::size_t next = c == '\t' ? (column / kTabWidth + 1) * kTabWidth : column + 1;
    // Cells left of leftColumn are counted but not drawn, so a tab cut by the left edge still
    // shows its remaining blanks.
    for (; column < next; ++column)
      if (column >= leftColumn) out.Put(c == '\t' ? L' ' : Shown(c), attr);
  }
  // A selected line break shows as one selected cell past the line's end.
  if (i == end && end < text.size() && end >= selStart && end < selEnd && column >= leftColumn)
    out.Put(L' ', A_REVERSE);
  out.Finish();
}

void TermView::PaintStatus(int row, int width) {
  std::size_t caret = static_cast<std::size_t>(document.SelEnd());
  std::size_t line = document.LineOf(caret);
  char where[160];
  // Line and column count from 1 and the column is the expanded one, so a caret just after a
  // leading tab reads Col 9; the Sel numbers are plain offsets from 0.
  std::snprintf(where, sizeof where, "Ln %zu, Col %zu  Sel %d-%d", line + 1, ColumnOf(caret) + 1,
                document.SelStart(), document.SelEnd());
  TStatusParts parts;
  parts.where = where;
  parts.keys = keys ? keys() : TKeysGoTo::kViewer;
  parts.title = title;
  if (document.HasSelection()) {
    // The selected text, short and on one line, so that the status tells what was found.
    const std::string& text = document.Text();
    // The limit is on the excerpt's length, where an escape takes two characters, so 39 letters
    // and a line break give 41.
    for (int32_t i = document.SelStart(); i < document.SelEnd() && parts.excerpt.size() < 40; ++i) {
      char c = text[static_cast<std::size_t>(i)];
      if (c == '\r')
        parts.excerpt += "\\r";
      else if (c == '\n')
        parts.excerpt += "\\n";
      else if (c == '\t')
        parts.excerpt += "\\t";
      else
        parts.excerpt += c;
    }
    if (document.SelEnd() - document.SelStart() > 40) parts.excerpt += "...";
  }
  RowWriter out(row, width);
  for (char c : StatusLine(parts, static_cast<std::size_t>(width)))
    out.Put(Shown(static_cast<unsigned char>(c)), A_REVERSE);
  while (!out.Full()) out.Put(L' ', A_REVERSE);
  out.Finish();
}

void TermView::Paint() {
  // Revealing only on a new serial lets the user scroll away from the selection without the next
  // Paint pulling the view back.
  if (document.SelectionSerial() != seenSerial) {
    seenSerial = document.SelectionSerial();
    RevealSelection();
  }
  // PaintLine writes only the cells a line has, so the rest of the row and the rows past the
  // document's end rely on this blanking.
  erase();
  int rows = TextRows();
  int width = std::max(1, COLS);
  for (int row = 0; row < rows; ++row) {
    std::size_t line = topLine + static_cast<std::size_t>(row);
    if (line >= document.LineCount()) break;
    PaintLine(row, line, width);
  }
  if (LINES > 1) PaintStatus(LINES - 1, width);
}

bool TermView::CaretCell(int& row, int& column) const {
  std::size_t caret = static_cast<std::size_t>(document.SelEnd());
  std::size_t line = document.LineOf(caret);
  std::size_t col = ColumnOf(caret);
  // Row and column are set only when the caret is in view; on false the caller's values are
  // untouched.
  if (line < topLine || line >= topLine + static_cast<std::size_t>(TextRows())) return false;
  if (col < leftColumn || col >= leftColumn + static_cast<std::size_t>(std::max(1, COLS)))
    return false;
  row = static_cast<int>(line - topLine);
  column = static_cast<int>(col - leftColumn);
  return true;
}

}  // namespace tvterm

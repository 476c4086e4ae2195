// Editing, caret movement and word wrap of the terminal phrase box.
#include "TermMemo.h"

#include <algorithm>

namespace tvterm {

void TermMemo::SetText(const std::string& value) {
  text = value;
  caret = text.size();
  // The next ScrollFor moves this down again if the caret at the end needs it.
  firstRow = 0;
}

bool TermMemo::BreakBefore(std::size_t at) const {
  return at >= 2 && text[at - 2] == '\r' && text[at - 1] == '\n';
}

bool TermMemo::BreakAfter(std::size_t at) const {
  return at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n';
}

void TermMemo::Type(char c) { text.insert(caret++, 1, c); }

void TermMemo::LineBreak() {
  text.insert(caret, "\r\n");
  caret += 2;
}

void TermMemo::Backspace() {
  if (caret == 0) return;
  // Measured before the erase, while the pair is still in front of the caret.
  std::size_t n = BreakBefore(caret) ? 2 : 1;
  text.erase(caret - n, n);
  caret -= n;
}

void TermMemo::Delete() {
  if (caret >= text.size()) return;
  text.erase(caret, BreakAfter(caret) ? 2 : 1);
}

void TermMemo::Left() {
  if (caret > 0) caret -= BreakBefore(caret) ? 2 : 1;
}

void TermMemo::Right() {
  if (caret < text.size()) caret += BreakAfter(caret) ? 2 : 1;
}

// Only the pair CR LF ends a line here; a lone CR or LF stays an ordinary character of its row.
std::vector<TermMemo::Row> TermMemo::Layout(std::size_t width) const {
  width = std::max<std::size_t>(width, 1);
  std::vector<Row> rows;
  std::size_t lineStart = 0;
  for (;;) {
    std::size_t lineEnd = text.find("\r\n", lineStart);
    bool last = lineEnd == std::string::npos;
    if (last) lineEnd = text.size();
    std::size_t pos = lineStart;
    while (lineEnd - pos > width) {
      std::size_t cut = pos + width;  // first character that does not fit
      // A blank right at the cut may overhang the row: it shows as nothing.
      std::size_t blank = text.rfind(' ', cut);
      // The search can run back into an earlier row, so a blank before pos does not count and the
      // word is cut at the width. Either way next lies beyond pos, which ends the loop.
      std::size_t next = blank != std::string::npos && blank >= pos ? blank + 1 : cut;
      rows.push_back({pos, next, false});
      pos = next;
    }
    // Pushed even for an empty line, so there is at least one row, which CaretCell and End rely
    // on.
    rows.push_back({pos, lineEnd, true});
    if (last) break;
    lineStart = lineEnd + 2;
  }
  return rows;
}

void TermMemo::CaretCell(std::size_t width, std::size_t& row, std::size_t& column) const {
  std::vector<Row> rows = Layout(width);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    if (caret >= r.start && (caret < r.end || (caret == r.end && r.lineEnds))) {
      row = i;
      column = caret - r.start;
      return;
    }
  }
  // Only a caret between CR and LF would lie in no row; it counts as the end of the last one.
  row = rows.size() - 1;
  column = rows.back().end - rows.back().start;
}

// The rows must come from the current text, and row must be a valid index. A column beyond the row
// is cut to its last place, and the wider column is not remembered for the next move.
void TermMemo::MoveToRow(const std::vector<Row>& rows, std::size_t row, std::size_t column) {
  const Row& r = rows[row];
  // On a wrapped row the last place is its last character: its end is the next row's start.
  std::size_t last = r.lineEnds || r.end == r.start ? r.end : r.end - 1;
  caret = std::min(r.start + column, last);
}

void TermMemo::Home(std::size_t width) {
  std::size_t row, column;
  CaretCell(width, row, column);
  MoveToRow(Layout(width), row, 0);
}

void TermMemo::End(std::size_t width) {
  std::size_t row, column;
  CaretCell(width, row, column);
  std::vector<Row> rows = Layout(width);
  // Asks for the full length and lets MoveToRow cut it: "hello world" at width 5 has the first row
  // [0, 6), so the caret lands on 5, because 6 already starts the next row.
  MoveToRow(rows, row, rows[row].end - rows[row].start);
}

void TermMemo::Up(std::size_t width) {
  std::size_t row, column;
  CaretCell(width, row, column);
  if (row > 0) MoveToRow(Layout(width), row - 1, column);
}

void TermMemo::Down(std::size_t width) {
  std::size_t row, column;
  CaretCell(width, row, column);
  std::vector<Row> rows = Layout(width);
  if (row + 1 < rows.size()) MoveToRow(rows, row + 1, column);
}

std::size_t TermMemo::ScrollFor(std::size_t width, std::size_t height) {
  height = std::max<std::size_t>(height, 1);
  std::size_t row, column;
  CaretCell(width, row, column);
  if (row < firstRow) firstRow = row;
  // With height 3 and firstRow 2, a caret in row 7 gives 5, so rows 5 to 7 show.
  if (row >= firstRow + height) firstRow = row - height + 1;
  return firstRow;
}

}  // namespace tvterm

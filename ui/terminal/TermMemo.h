// The phrase box's native state in the terminal: its text (line breaks as CR LF, as the edit
// control delivers them), the caret, and the word-wrapped rows it is drawn in.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tvterm {

class TermMemo {
 public:
  // One drawn row: text[start, end). A row that a wrap ended is followed by the rest of the
  // same line; lineEnds marks the last row of a line, where the caret may stand at `end`.
  struct Row {
    std::size_t start;
    std::size_t end;
    bool lineEnds;
  };

  const std::string& Text() const { return text; }
  // Replaces the text; the caret goes to its end.
  void SetText(const std::string& value);
  std::size_t Caret() const { return caret; }

  // Editing at the caret. A line break is the pair CR LF and is always removed whole.
  void Type(char c);
  void LineBreak();
  void Backspace();
  void Delete();

  // Caret movement; the caret never stands between CR and LF.
  void Left();
  void Right();
  void Home(std::size_t width);
  void End(std::size_t width);
  void Up(std::size_t width);
  void Down(std::size_t width);

  // The rows of the text wrapped at `width` cells: a line breaks after the last blank that
  // still fits, or, when a word alone is wider, inside the word.
  std::vector<Row> Layout(std::size_t width) const;
  // The row and column of the caret in Layout(width). At a wrap the caret belongs to the
  // start of the next row, not past the end of the wrapped one.
  void CaretCell(std::size_t width, std::size_t& row, std::size_t& column) const;

  // The first row shown, moved only as far as needed to keep the caret in `height` rows.
  std::size_t ScrollFor(std::size_t width, std::size_t height);

 private:
  bool BreakBefore(std::size_t at) const;
  bool BreakAfter(std::size_t at) const;
  void MoveToRow(const std::vector<Row>& rows, std::size_t row, std::size_t column);

  std::string text;
  std::size_t caret = 0;
  std::size_t firstRow = 0;
};

}  // namespace tvterm

// The terminal host's editor: one document held in memory, its line index and its selection,
// which the eight host functions read and change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvterm {

class TermDocument {
 public:
  // The text is kept byte for byte; the host functions count offsets in these bytes, so
  // line breaks (LF or CR LF) are characters like any other.
  explicit TermDocument(std::string text = std::string());

  const std::string& Text() const { return text; }
  // The length the editor reports; the text is refused when it does not fit in 32 bits.
  int32_t Length() const { return static_cast<int32_t>(text.size()); }
  static constexpr std::size_t kMaxLength = 0x7FFFFFFE;

  // Copies at most size - 1 characters and a NUL into buffer; nothing when size < 1.
  void CopyText(char* buffer, int32_t size) const;

  // --- Lines: a line ends at LF; a CR right before that LF belongs to the break ---------
  std::size_t LineCount() const { return lineStarts.size(); }
  std::size_t LineStart(std::size_t line) const { return lineStarts[line]; }
  // Just past the line's last shown character (before its CR LF or LF).
  std::size_t LineEnd(std::size_t line) const;
  // The line that holds offset; offsets at or past the end fall on the last line.
  std::size_t LineOf(std::size_t offset) const;

  // --- Selection: 0 <= selStart <= selEnd <= Length() always holds -----------------------
  int32_t SelStart() const { return selStart; }
  int32_t SelEnd() const { return selEnd; }
  bool HasSelection() const { return selEnd > selStart; }
  // Puts the caret at offset with nothing selected, as an edit control does when its
  // selection start is set; offsets outside the text are clamped to it.
  void SetSelStart(int32_t offset);
  // Extends the selection from its start to offset; an offset before the start moves the
  // start there too, so the selection stays well formed.
  void SetSelEnd(int32_t offset);
  // Leaves the caret where the selection ended, so that the next Find goes on from there.
  void RemoveSel();
  // Counts every change of the selection; the view scrolls when it sees a new value.
  unsigned SelectionSerial() const { return selectionSerial; }

 private:
  int32_t Clamp(int32_t offset) const;

  std::string text;
  std::vector<std::size_t> lineStarts;
  int32_t selStart = 0;
  int32_t selEnd = 0;
  unsigned selectionSerial = 0;
};

}  // namespace tvterm

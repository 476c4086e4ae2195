// The terminal host's document: line index and selection.
#include "TermDocument.h"

#include <algorithm>
#include <cstring>

namespace tvterm {

// Indexes the start of each line once, when the document is made; text and index do not change
// afterwards, so LineOf can find a line by binary search. The host functions copy the text and
// move the selection. Each selection call adds to selectionSerial, even when the range stays the
// same, so a repeated hit is noticed too.
TermDocument::TermDocument(std::string initial) : text(std::move(initial)) {
  // Keeps the size within int32_t, which Length() casts it to.
  if (text.size() > kMaxLength) text.resize(kMaxLength);
  lineStarts.push_back(0);
  // memchr keeps indexing a document of many megabytes well below a visible pause.
  const char* begin = text.data();
  const char* end = begin + text.size();
  for (const char* p = begin; p < end;) {
    const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (!lf) break;
    p = static_cast<const char*>(lf) + 1;
    lineStarts.push_back(static_cast<std::size_t>(p - begin));
  }
}

void TermDocument::CopyText(char* buffer, int32_t size) const {
  if (!buffer || size < 1) return;
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size) - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

std::size_t TermDocument::LineEnd(std::size_t line) const {
  std::size_t end = line + 1 < lineStarts.size() ? lineStarts[line + 1] - 1 : text.size();
  if (line + 1 < lineStarts.size() && end > lineStarts[line] && text[end - 1] == '\r') --end;
  return end;
}

std::size_t TermDocument::LineOf(std::size_t offset) const {
  // Finds the first start beyond offset and steps back one; lineStarts begins with 0, so there is
  // one to step back to.
  auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
  return static_cast<std::size_t>(it - lineStarts.begin()) - 1;
}

int32_t TermDocument::Clamp(int32_t offset) const {
  return std::max<int32_t>(0, std::min(offset, Length()));
}

void TermDocument::SetSelStart(int32_t offset) {
  selStart = selEnd = Clamp(offset);
  ++selectionSerial;
}

void TermDocument::SetSelEnd(int32_t offset) {
  selEnd = Clamp(offset);
  if (selEnd < selStart) selStart = selEnd;
  ++selectionSerial;
}

void TermDocument::RemoveSel() {
  selStart = selEnd;
  ++selectionSerial;
}

}  // namespace tvterm

// Reading the editor's text from the host.
#include "TarvikAPI.h"

#include <limits>
#include <stdexcept>

void FetchEditorText(TEditorText& text) {
  text.extent = 0;
  const int32_t n = tvGetActiveEdTextLen();
  if (n < 1) return;
  // The block holds n characters and the NUL after them; its size as the host sees it must
  // still be a 32-bit value.
  if (n == std::numeric_limits<int32_t>::max())
    throw std::length_error("The editor's text is too long to search");
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  if (size > text.capacity) {
    text.block.reset();
    text.capacity = 0;
    text.block.reset(new char[size]);
    text.capacity = size;
  }
  text.block[0] = '\0';
  text.block[static_cast<std::size_t>(n)] = '\0';
  text.extent = static_cast<std::size_t>(n);
  tvGetActiveEdText(text.block.get(), n + 1);
}

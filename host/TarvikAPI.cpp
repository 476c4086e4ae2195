// Reading the editor's text from the host.
#include "TarvikAPI.h"

#include <limits>
#include <stdexcept>

std::size_t BlockCapacityFor(std::size_t size) {
  return size <= kKeptTextLimit ? size + size / 32 : size;
}

bool BlockServes(std::size_t capacity, std::size_t size) {
  constexpr std::size_t kSmall = std::size_t(64) << 10;
  return capacity >= size && (capacity <= kSmall || capacity / 2 <= size);
}

void FetchEditorText(TEditorText& text) {
  text.extent = 0;
  const int32_t n = tvGetActiveEdTextLen();
  if (n < 1) return;
  // The block holds n characters and the NUL after them; its size as the host sees it must
  // still be a 32-bit value.
  if (n == std::numeric_limits<int32_t>::max())
    throw std::length_error("The editor's text is too long to search");
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  if (!BlockServes(text.capacity, size)) {
    text.block.reset();
    text.capacity = 0;
    const std::size_t capacity = BlockCapacityFor(size);
    text.block.reset(new char[capacity]);
    text.capacity = capacity;
  }
  text.block[0] = '\0';
  text.block[static_cast<std::size_t>(n)] = '\0';
  text.extent = static_cast<std::size_t>(n);
  tvGetActiveEdText(text.block.get(), n + 1);
}

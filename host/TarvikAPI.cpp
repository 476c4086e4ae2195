// Reading the editor's text from the host.
#include "TarvikAPI.h"

#include <cstring>
#include <limits>
#include <stdexcept>

std::string FetchEditorText() {
  int32_t n = tvGetActiveEdTextLen();
  if (n < 1) return std::string();
  // The buffer holds n characters and the NUL after them; its size as the host sees it must
  // still be a 32-bit value.
  if (n == std::numeric_limits<int32_t>::max())
    throw std::length_error("The editor's text is too long to search");
  std::string buffer(static_cast<std::size_t>(n) + 1, '\0');
  tvGetActiveEdText(&buffer[0], n + 1);
  // Whatever the host did, the text ends at the first NUL within the n characters.
  std::size_t len = strnlen(buffer.data(), static_cast<std::size_t>(n));
  buffer.resize(len);
  return buffer;
}

// Reading the editor's text from the host.
#include "TarvikAPI.h"

#include <cstring>
#include <limits>
#include <stdexcept>

std::string FetchEditorText() {
  std::string text;
  FetchEditorTextInto(text);
  return text;
}

void FetchEditorTextInto(std::string& buffer) {
  int32_t n = tvGetActiveEdTextLen();
  if (n < 1) {
    buffer.clear();
    return;
  }
  // The buffer holds n characters and the NUL after them; its size as the host sees it must
  // still be a 32-bit value.
  if (n == std::numeric_limits<int32_t>::max())
    throw std::length_error("The editor's text is too long to search");
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  // A buffer too small is let go before the new one is made (a string that grows would hold
  // both for a moment); one large enough is zeroed and filled in place, with no new block.
  if (size > buffer.capacity()) std::string().swap(buffer);
  buffer.assign(size, '\0');
  tvGetActiveEdText(&buffer[0], n + 1);
  // Whatever the host did, the text ends at the first NUL within the n characters. Looked for
  // with memchr, which the DLL has its own fast one of; msvcrt's strnlen goes byte by byte,
  // which for a large document cost as much as the copy itself.
  const void* nul = std::memchr(buffer.data(), 0, static_cast<std::size_t>(n));
  buffer.resize(nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer.data())
                    : static_cast<std::size_t>(n));
}

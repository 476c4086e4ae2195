// Character escapes: the control letters and the two hexadecimal forms.
#include "Regex.h"
#include "compile/Compiler.h"

namespace tregex {

uint8_t TCompiler::HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  RaiseError(108);
  return 0;  // RaiseError never returns
}

// Called on the character after a backslash (never the end); leaves the cursor on the
// escape's last character, which the caller steps past.
char TCompiler::DecodeEscapeChar() {
  switch (*parseCursor) {
    case 'a':
      return '\a';
    case 'e':
      return '\x1B';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'x':
      break;
    default:
      return *parseCursor;
  }
  ++parseCursor;
  if (*parseCursor == '\0') RaiseError(111);
  if (*parseCursor != '{') {
    const uint8_t high = HexDigitValue(*parseCursor);
    ++parseCursor;
    if (*parseCursor == '\0') RaiseError(111);
    const uint8_t low = HexDigitValue(*parseCursor);
    return static_cast<char>(high * 16 + low);
  }
  // Leading zeros cost nothing; a third significant digit would not fit in a byte.
  uint32_t value = 0;
  for (;;) {
    ++parseCursor;
    if (*parseCursor == '\0') RaiseError(111);
    if (*parseCursor == '}') return static_cast<char>(value);
    if (value >= 16) RaiseError(112);
    value = value * 16 + HexDigitValue(*parseCursor);
  }
}

}  // namespace tregex

// The case companion under Windows: the system's CharUpperA/CharLowerA on one character.
#include <windows.h>

#include "Regex.h"

namespace tregex {

namespace {

// What the system gives for each code, asked once. Each call converts its character to UTF-16
// and back, and a case-insensitive search asks for the companion of every character it
// compares: asked per character, (?i) searches ran several times slower than with the table.
// The answers depend only on the ANSI code page, which is fixed for the life of the process.
struct TSystemCaseTable {
  char companion[256];
  TSystemCaseTable() {
    for (int code = 0; code < 256; ++code) {
      // With a high word of 0 the argument is one character, converted and returned in place;
      // the code must not be sign-extended, or the call would read it as a string pointer.
      const auto arg = reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(code));
      const char c = static_cast<char>(code);
      const char u = static_cast<char>(reinterpret_cast<ULONG_PTR>(CharUpperA(arg)));
      companion[code] =
          u != c ? u : static_cast<char>(reinterpret_cast<ULONG_PTR>(CharLowerA(arg)));
    }
  }
};

}  // namespace

char SwapCaseAnsi(char c, const void*) {
  // Built on first use (and once, whichever thread comes first), read only after that.
  static const TSystemCaseTable table;
  return table.companion[static_cast<unsigned char>(c)];
}

}  // namespace tregex

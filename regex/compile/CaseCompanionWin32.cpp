// The case companion under Windows: the system's CharUpperA/CharLowerA on one character.
#include <windows.h>

#include "Regex.h"

char SwapCaseAnsi(char c, const void*) {
  // With a high word of 0 the argument is one character, converted and returned in place;
  // the code must not be sign-extended, or the call would read it as a string pointer.
  const ULONG_PTR code = static_cast<unsigned char>(c);
  const char u =
      static_cast<char>(reinterpret_cast<ULONG_PTR>(CharUpperA(reinterpret_cast<LPSTR>(code))));
  if (u != c) return u;
  return static_cast<char>(reinterpret_cast<ULONG_PTR>(CharLowerA(reinterpret_cast<LPSTR>(code))));
}

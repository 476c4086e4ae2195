// Windows-1252, the ANSI code page of the plug-in's text, to and from Unicode: the terminal
// shows and reads Unicode, while the editor text and the phrase stay 8-bit.
#pragma once

#include <cstdint>

namespace tvterm {

// Codes 0x80..0x9F; 0 marks the five codes that Windows-1252 leaves undefined.
inline constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Unicode character of a code, or 0 for an undefined one. Control codes map to
// themselves; callers decide how to show them.
inline char32_t Cp1252ToUnicode(uint8_t c) {
  if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80];
  return c;
}

// The code of a Unicode character, or -1 when Windows-1252 has none for it.
inline int UnicodeToCp1252(char32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<int>(u);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] != 0 && kCp1252High[i] == u) return 0x80 + i;
  return -1;
}

}  // namespace tvterm

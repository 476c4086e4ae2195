// The modifier letters of inline groups, as the compiler and TRegex::ParseModifierLetters read
// them.
#include "compile/Modifiers.h"

namespace tregex {

bool ApplyModifierLetters(const char* letters, std::size_t count, uint32_t& bits) {
  bool on = true;
  for (std::size_t i = 0; i < count; ++i) {
    uint32_t bit = 0;
    switch (letters[i]) {
      case '-':
        on = false;
        continue;
      case 'i':
      case 'I':
        bit = modCaseInsensitive;
        break;
      case 'r':
      case 'R':
        bit = modCyrillicRanges;
        break;
      case 's':
      case 'S':
        bit = modSingleLine;
        break;
      case 'g':
      case 'G':
        bit = modGreedy;
        break;
      case 'm':
      case 'M':
        bit = modMultiLine;
        break;
      case 'x':
      case 'X':
        bit = modExtended;
        break;
      default:
        return false;
    }
    if (on)
      bits |= bit;
    else
      bits &= ~bit;
  }
  return true;
}

}  // namespace tregex

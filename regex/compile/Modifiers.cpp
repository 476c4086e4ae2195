// The modifiers by letter and by index, as the compiler and TRegex read them, from one table.
#include "compile/Modifiers.h"

namespace tregex {

bool ApplyModifierLetters(const char* letters, std::size_t count, uint32_t& bits) {
  bool on = true;
  for (std::size_t i = 0; i < count; ++i) {
    if (letters[i] == '-') {
      on = false;
      continue;
    }
    const char letter = letters[i] >= 'A' && letters[i] <= 'Z'
                            ? static_cast<char>(letters[i] - 'A' + 'a')
                            : letters[i];
    uint32_t bit = 0;
    for (const TModifier& m : kModifiers) {
      if (m.letter == letter) bit = m.bit;
    }
    if (!bit) return false;
    if (on)
      bits |= bit;
    else
      bits &= ~bit;
  }
  return true;
}

uint32_t ModifierBitOfIndex(int32_t index) {
  for (const TModifier& m : kModifiers) {
    if (m.index == index) return m.bit;
  }
  return 0;
}

}  // namespace tregex

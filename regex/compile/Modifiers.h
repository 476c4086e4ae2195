// The modifiers as the pattern and TRegex name them: letters and indexes to bits (kModifiers).
#pragma once

#include <cstddef>
#include <cstdint>

#include "RegexBase.h"

namespace tregex {

// Applies a run of modifier letters ("i", "-s", "ix-g", ...) to `bits` as an inline modifier
// group does; false when a character is neither a modifier letter nor "-" (the bits changed
// before it stay changed).
bool ApplyModifierLetters(const char* letters, std::size_t count, uint32_t& bits);
// The bit of modifier index 1..6 (TRegex::ModifierFlag); 0 for any other index.
uint32_t ModifierBitOfIndex(int32_t index);

}  // namespace tregex

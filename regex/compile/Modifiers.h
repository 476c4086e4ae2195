// The modifier letters: how a run of them changes the modifier bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RegexBase.h"

namespace tregex {

// Applies a run of modifier letters ("i", "-s", "ix-g", ...) to `bits` as an inline modifier
// group does; false when a character is neither a modifier letter nor "-" (the bits changed
// before it stay changed).
bool ApplyModifierLetters(const char* letters, std::size_t count, uint32_t& bits);

}  // namespace tregex

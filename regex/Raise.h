// RaiseThrough: how the engine's pieces raise an error through the TRegex that owns them.
#pragma once

#include <cstdint>

namespace tregex {

class TRegex;

// Raises `code` through owner.RaiseError, which records and words it (a subclass may word it
// otherwise). RaiseError never returns; should an override return all the same, the engine
// must not go on with the state it was leaving, so that ends in ERegexInternal.
[[noreturn]] void RaiseThrough(TRegex& owner, int32_t code);

}  // namespace tregex

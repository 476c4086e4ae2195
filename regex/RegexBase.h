// The engine's vocabulary, shared by its public face (Regex.h) and its inside: the bounds of a
// pattern and a subject, the modifier bits, the case companion, and the exception that marks a
// fault of the engine itself. Installed beside Regex.h, which includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

// What the shared library exports: the public classes and functions, nothing of the inside
// (which is built with hidden visibility). A static library and the Windows build need no mark.
#if defined(__GNUC__) && !defined(_WIN32)
#define TREGEX_API __attribute__((visibility("default")))
#define TREGEX_LOCAL __attribute__((visibility("hidden")))
#else
#define TREGEX_API
#define TREGEX_LOCAL
#endif

namespace tregex {

// Bounds a pattern meets. A pattern may open at most kMaxGroups capturing groups (error 102
// beyond); a match has kGroupSlots slots, 0 for the whole match and 1..kMaxGroups for the
// groups. At most kMaxLoopDepth complex loops (a quantified group that the general shapes
// cannot express, such as "(ab){2,3}" or "(a|b)*?") may be active inside each other at one
// time during a match (error 1014 beyond).
constexpr int32_t kMaxGroups = 14;
constexpr int32_t kGroupSlots = kMaxGroups + 1;
constexpr int32_t kMaxLoopDepth = 10;
// The longest subject, in characters: positions are 1-based signed 32-bit numbers, and a search
// may stand just past the end, at length + 1, so that position must fit too.
constexpr std::size_t kMaxSubjectLength = 2147483646;

// Modifier bits of TRegex's modifier word; the letters are those of inline "(?...)" groups.
enum : uint32_t {
  modCaseInsensitive = 1,  // i: letters match regardless of case
  modCyrillicRanges = 2,   // r: Windows-1251 Cyrillic ranges take in the letters IO (on by default)
  modSingleLine = 4,       // s: "." matches line separators too (on by default)
  modGreedy = 8,           // g: unmarked quantifiers are greedy (on by default)
  modMultiLine = 16,       // m: "^" and "$" also match at line separators
  modExtended = 32,        // x: whitespace and "#" comments in the pattern are ignored
};
// The modifiers of a new TRegex: r, s and g.
constexpr uint32_t kDefaultModifiers = modCyrillicRanges | modSingleLine | modGreedy;

// Raised by the compiler's internal consistency checks (the set builder). It is not an
// ERegex and has no code: reaching it means a fault in the engine, never in the pattern.
class TREGEX_API ERegexInternal : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The case companion: gives the other-case form of a character (itself when it has none).
using TCaseInverter = char (*)(char c, const void* context);

// The default case companion: the system's ANSI upper-case form of c, or, when that changes
// nothing, its lower-case form (Windows CharUpperA/CharLowerA; elsewhere the same mapping
// for the Windows-1252 code page).
TREGEX_API char SwapCaseAnsi(char c, const void* context = nullptr);

}  // namespace tregex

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

// The bounds of a search, as TRegex's settings give them (Regex.h says what each bounds and
// what meeting it does): the backtrack stack's bytes, and the steps of one attempt and of one
// search, 0 for the defaults that grow with the subject. The search reads them here.
constexpr std::size_t kDefaultBacktrackLimit = std::size_t(64) << 20;
struct TSearchLimits {
  std::size_t backtrackBytes = kDefaultBacktrackLimit;
  int64_t attemptSteps = 0;
  int64_t searchSteps = 0;
};
// The most states a program's automaton may have (counted repeats are unrolled); a program
// beyond has none, and its searches stay on the backtracker.
constexpr int32_t kNfaStateBudget = 20000;

// Modifier bits of TRegex's modifier word; the letters are those of inline "(?...)" groups.
enum : uint32_t {
  modCaseInsensitive = 1,  // i: letters match regardless of case
  modCyrillicRanges = 2,   // r: Windows-1251 Cyrillic ranges take in the letters IO (on by default)
  modSingleLine = 4,       // s: "." matches line separators too (on by default)
  modGreedy = 8,           // g: unmarked quantifiers are greedy (on by default)
  modMultiLine = 16,       // m: "^" and "$" also match at line separators
  modExtended = 32,        // x: whitespace and "#" comments in the pattern are ignored
};
// Each modifier's letter (either case in a pattern), its bit, its index for
// TRegex::ModifierFlag, and whether a new TRegex has it on: the one table the letters, the
// indexes and the defaults are read from.
struct TModifier {
  char letter;
  uint32_t bit;
  int32_t index;
  bool onByDefault;
};
constexpr TModifier kModifiers[] = {
    {'i', modCaseInsensitive, 1, false}, {'r', modCyrillicRanges, 2, true},
    {'s', modSingleLine, 3, true},       {'g', modGreedy, 4, true},
    {'m', modMultiLine, 5, false},       {'x', modExtended, 6, false},
};
constexpr uint32_t ModifierBits(bool defaultsOnly) {
  uint32_t bits = 0;
  for (const TModifier& m : kModifiers) {
    if (m.onByDefault || !defaultsOnly) bits |= m.bit;
  }
  return bits;
}
// The modifiers of a new TRegex (r, s and g), and every modifier bit.
constexpr uint32_t kDefaultModifiers = ModifierBits(true);
constexpr uint32_t kAllModifiers = ModifierBits(false);

// The error codes of ERegex (its `code`, TRegex::LastError), each worded by TRegex::ErrorText
// from the one table in Errors.cpp. Codes below 1000 concern the pattern or a setting; their
// messages end in " (pos N)". The codes marked "kept" are raised by nothing any more: they keep
// their numbers and texts for callers that know them. The numbers never change.
enum TErrorCode : int32_t {
  errNone = 0,                        // "No errors"
  errNullArgument = 100,              // the compiler was given no pattern at all
  errProgramTooBig = 101,             // the program would outgrow 32-bit sizes, or its plan
                                      // finds no memory
  errTooManyGroups = 102,             // more than kMaxGroups capturing groups
  errUnclosedGroup = 103,             // "(" without its ")"
  errUnopenedGroup = 104,             // ")" without its "("
  errJunkAtEnd = 105,                 // the parser stopped before the pattern's end (a check)
  errEmptyRepeat = 106,               // "*" or "+" on what may match empty text
  errNestedQuantifier = 107,          // a quantifier right behind another
  errBadHexDigit = 108,               // a hexadecimal escape's digit that is none
  errBadClassRange = 109,             // a class range that runs backwards or is cut short
  errClassTrailingBackslash = 110,    // a class that ends in a backslash
  errNoHexCode = 111,                 // "\x" with no code behind it
  errHexCodeTooBig = 112,             // "\x{...}" beyond 255
  errUnclosedClass = 113,             // "[" without its "]"
  errAtomAtSeparator = 114,           // an atom asked for at "|", ")" or the end (a check)
  errQuantifierFollowsNothing = 115,  // "*", "+", "?" or "{" with nothing before it
  errTrailingBackslash = 116,         // a pattern that ends in a backslash
  errNoLiteralRun = 119,              // a run of literal characters that holds none (a check)
  errCountTooBig = 122,               // a count in braces of more than eight digits
  errCountsReversed = 124,            // "{n,m}" with n greater than m
  errUnclosedComment = 125,           // "(?#" without its ")"
  errComplexLoopsOff = 126,           // kept
  errUnknownModifier = 127,           // an inline modifier letter that is none
  errBadPairedSeparator = 128,        // a paired separator that is not two different characters
  errRepeatMisplaced = 1000,          // a damaged program: a count asked for at no repeat
  errCorruptNode = 1001,              // a damaged program: a value that is no opcode or group
  errCorruptLink = 1002,              // a damaged program: a link that leads nowhere
  errNoPattern = 1003,                // a search with no pattern set
  errCorruptProgram = 1004,           // a damaged program: its first byte is not the magic
  errNoSubject = 1005,                // a search with no subject set
  errOffsetBelowOne = 1006,           // ExecPos with an offset below 1
  errExecNextWithoutExec = 1007,      // kept
  errNoInputString = 1008,            // kept
  errDumpCorruptOpcode = 1011,        // kept
  errBadModifierIndex = 1013,         // a modifier index outside 1..6 (worded "Unknown error")
  errLoopsTooDeep = 1014,             // more than kMaxLoopDepth complex loops active at once
  errLoopWithoutEntry = 1015,         // a damaged program: a loop node reached before its entry
  errBacktrackStack = 1016,           // the backtrack stack's bound (SetBacktrackLimit)
  errStepLimit = 1017,                // the steps' bound (SetStepLimit, SetSearchStepLimit),
                                      // or the automata's work bound
  errSubjectTooLong = 1018,           // a subject longer than kMaxSubjectLength
  errBadImport = 2000,                // kept
};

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

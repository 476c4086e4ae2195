// The engine's error texts, one table of codes and their words, and the one place that
// raises ERegex.
#include <string>

#include "Regex.h"

namespace tregex {
namespace {

// Whether anything still raises the code: the kept ones only keep their words.
enum TErrorUse : bool { kRaised = false, kKept = true };

struct TErrorText {
  TErrorCode code;
  const char* text;
  TErrorUse use = kRaised;
};

// Every code's words. errBadModifierIndex has none of its own: it has always read "Unknown
// error".
constexpr TErrorText kErrorTexts[] = {
    {errNone, "No errors"},
    {errNullArgument, "TRegex(comp): Null Argument"},
    {errProgramTooBig, "TRegex(comp): Regexp Too Big"},
    {errTooManyGroups, "TRegex(comp): ParseReg Too Many ()"},
    {errUnclosedGroup, "TRegex(comp): ParseReg Unmatched ()"},
    {errUnopenedGroup, "TRegex(comp): ParseReg Unmatched ()"},
    {errJunkAtEnd, "TRegex(comp): ParseReg Junk On End"},
    {errEmptyRepeat, "TRegex(comp): *+ Operand Could Be Empty"},
    {errNestedQuantifier, "TRegex(comp): Nested *?+"},
    {errBadHexDigit, "TRegex(comp): Bad Hex Digit"},
    {errBadClassRange, "TRegex(comp): Invalid [] Range"},
    {errClassTrailingBackslash, "TRegex(comp): Parse Atom Trailing \\"},
    {errNoHexCode, "TRegex(comp): No Hex Code After \\x"},
    {errHexCodeTooBig, "TRegex(comp): Hex Code After \\x Is Too Big"},
    {errUnclosedClass, "TRegex(comp): Unmatched []"},
    {errAtomAtSeparator, "TRegex(comp): Internal Urp"},
    {errQuantifierFollowsNothing, "TRegex(comp): ?+*{ Follows Nothing"},
    {errTrailingBackslash, "TRegex(comp): Trailing \\"},
    {errNoLiteralRun, "TRegex(comp): RarseAtom Internal Disaster"},
    {errCountTooBig, "TRegex(comp): BRACES Argument Too Big"},
    {errCountsReversed, "TRegex(comp): BRACE Min Param Greater then Max"},
    {errUnclosedComment, "TRegex(comp): Unclosed (?#Comment)"},
    {errComplexLoopsOff, "TRegex(comp): Complex Braces And Non-Greedy Loops Are Switched Off",
     kKept},
    {errUnknownModifier, "TRegex(comp): Urecognized Modifier"},
    {errBadPairedSeparator,
     "TRegex(comp): LinePairedSeparator must countain two different chars or no chars at all"},
    {errRepeatMisplaced, "TRegex(exec): RegRepeat Called Inappropriately"},
    {errCorruptNode, "TRegex(exec): MatchPrim Memory Corruption"},
    {errCorruptLink, "TRegex(exec): MatchPrim Corrupted Pointers"},
    {errNoPattern, "TRegex(exec): Not Assigned Expression Property"},
    {errCorruptProgram, "TRegex(exec): Corrupted Program"},
    {errNoSubject, "TRegex(exec): No Input String Specified"},
    {errOffsetBelowOne, "TRegex(exec): Offset Must Be Greater Then 0"},
    {errExecNextWithoutExec, "TRegex(exec): ExecNext Without Exec[Pos]", kKept},
    {errNoInputString, "TRegex(exec): GetInputString Without InputString", kKept},
    {errDumpCorruptOpcode, "TRegex(dump): Corrupted Opcode", kKept},
    {errLoopsTooDeep, "TRegex(exec): Loop Stack Exceeded"},
    {errLoopWithoutEntry, "TRegex(exec): Loop Without LoopEntry !"},
    {errBacktrackStack, "TRegex(exec): Backtrack Stack Exceeded"},
    {errStepLimit, "TRegex(exec): Match Step Limit Exceeded"},
    {errSubjectTooLong, "TRegex(exec): Input String Too Long"},
    {errBadImport, "TRegex(misc): Bad p-code imported", kKept},
};

}  // namespace

std::string TRegex::ErrorText(int32_t code) const {
  for (const TErrorText& entry : kErrorTexts) {
    if (entry.code == code) return entry.text;
  }
  return "Unknown error";
}

void TRegex::RaiseError(int32_t code) {
  lastError = code;
  const int32_t position = ErrorPosition();
  std::string message = ErrorText(code);
  // The threshold decides the suffix, not the text: 128 is raised outside compilation and
  // still reads " (pos 0)".
  if (code < 1000) message += " (pos " + std::to_string(position) + ")";
  throw ERegex(message, code, position);
}

}  // namespace tregex

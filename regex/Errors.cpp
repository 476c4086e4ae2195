// The engine's error texts and the one place that raises ERegex.
#include <string>

#include "Raise.h"
#include "Regex.h"

namespace tregex {

// Maps an error code to its message through a plain switch that reads no member, so it can be
// asked about any code at any time, not just the last one raised. Code 0 is a valid question and
// gives "No errors". RaiseError builds the exception's message from this text.
std::string TRegex::ErrorText(int32_t code) const {
  switch (code) {
    case 0:
      return "No errors";
    case 100:
      return "TRegex(comp): Null Argument";
    case 101:
      return "TRegex(comp): Regexp Too Big";
    case 102:
      return "TRegex(comp): ParseReg Too Many ()";
    case 103:
      return "TRegex(comp): ParseReg Unmatched ()";
    // Shares its text with 103, so only the numeric code tells the two apart.
    case 104:
      return "TRegex(comp): ParseReg Unmatched ()";
    case 105:
      return "TRegex(comp): ParseReg Junk On End";
    case 106:
      return "TRegex(comp): *+ Operand Could Be Empty";
    case 107:
      return "TRegex(comp): Nested *?+";
    case 108:
      return "TRegex(comp): Bad Hex Digit";
    case 109:
      return "TRegex(comp): Invalid [] Range";
    case 110:
      return "TRegex(comp): Parse Atom Trailing \\";
    case 111:
      return "TRegex(comp): No Hex Code After \\x";
    case 112:
      return "TRegex(comp): Hex Code After \\x Is Too Big";
    case 113:
      return "TRegex(comp): Unmatched []";
    case 114:
      return "TRegex(comp): Internal Urp";
    case 115:
      return "TRegex(comp): ?+*{ Follows Nothing";
    case 116:
      return "TRegex(comp): Trailing \\";
    case 119:
      return "TRegex(comp): RarseAtom Internal Disaster";
    case 122:
      return "TRegex(comp): BRACES Argument Too Big";
    case 124:
      return "TRegex(comp): BRACE Min Param Greater then Max";
    case 125:
      return "TRegex(comp): Unclosed (?#Comment)";
    case 126:
      return "TRegex(comp): Complex Braces And Non-Greedy Loops Are Switched Off";
    case 127:
      return "TRegex(comp): Urecognized Modifier";
    case 128:
      return "TRegex(comp): LinePairedSeparator must countain two different chars or no chars "
             "at all";
    // From 1000 on, RaiseError adds no position to the text, so a new code's number also decides
    // how its message ends.
    case 1000:
      return "TRegex(exec): RegRepeat Called Inappropriately";
    case 1001:
      return "TRegex(exec): MatchPrim Memory Corruption";
    case 1002:
      return "TRegex(exec): MatchPrim Corrupted Pointers";
    case 1003:
      return "TRegex(exec): Not Assigned Expression Property";
    case 1004:
      return "TRegex(exec): Corrupted Program";
    case 1005:
      return "TRegex(exec): No Input String Specified";
    case 1006:
      return "TRegex(exec): Offset Must Be Greater Then 0";
    case 1007:
      return "TRegex(exec): ExecNext Without Exec[Pos]";
    case 1008:
      return "TRegex(exec): GetInputString Without InputString";
    case 1011:
      return "TRegex(dump): Corrupted Opcode";
    case 1014:
      return "TRegex(exec): Loop Stack Exceeded";
    case 1015:
      return "TRegex(exec): Loop Without LoopEntry !";
    case 1016:
      return "TRegex(exec): Backtrack Stack Exceeded";
    case 1017:
      return "TRegex(exec): Match Step Limit Exceeded";
    case 1018:
      return "TRegex(exec): Input String Too Long";
    case 2000:
      return "TRegex(misc): Bad p-code imported";
    // Gaps in the numbering, such as 117 or 1009, land here, so an unlisted code still gives a
    // usable message.
    default:
      return "Unknown error";
  }
}

// Does not return: it ends by throwing ERegex.
void TRegex::RaiseError(int32_t code) {
  // Stored before the throw, so the code can still be read from the object once the exception has
  // been caught.
  lastError = code;
  const int32_t position = ErrorPosition();
  // With position 7, code 105 becomes "TRegex(comp): ParseReg Junk On End (pos 7)", while 1016
  // keeps its bare text.
  std::string message = ErrorText(code);
  // The threshold decides the suffix, not the text: 128 is raised outside compilation and
  // still reads " (pos 0)".
  if (code < 1000) message += " (pos " + std::to_string(position) + ")";
  // The exception carries the position for every code, including those whose text leaves it out.
  throw ERegex(message, code, position);
}

// Lets code that holds just a reference to the TRegex raise through it, so lastError is set there
// too.
void RaiseThrough(TRegex& owner, int32_t code) {
  owner.RaiseError(code);
  // Reached only if RaiseError came back; throwing here keeps a caller from running on past an
  // error.
  throw ERegexInternal("TRegex: RaiseError returned without raising");
}

}  // namespace tregex

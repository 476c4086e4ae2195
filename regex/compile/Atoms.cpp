// ParseAtom: literal runs, escapes, anchors, the dot, groups, comments and inline modifiers.
#include <cstring>

#include "Regex.h"
#include "compile/Compiler.h"
#include "program/ByteFormat.h"

namespace tregex {

namespace {

// Characters that end a literal run. "]" and "}" are ordinary run characters.
constexpr char RunStopChars[] = "^$.[()|?+*\\{";

// One lookup per pattern character instead of a search of the list: every literal
// character of every pattern passes through here.
struct RunStopTable {
  bool stops[256] = {};
  constexpr RunStopTable() {
    for (const char* p = RunStopChars; *p; ++p) stops[static_cast<uint8_t>(*p)] = true;
  }
};
constexpr RunStopTable kRunStops{};

bool IsRunStop(char c) { return kRunStops.stops[static_cast<uint8_t>(c)]; }
// Whitespace under modExtended: exactly TAB, LF, CR and space (not VT or FF).
bool IsExtendedSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

}  // namespace

uint8_t* TCompiler::EmitLiteralChar(char c, uint32_t& flags) {
  flags |= flagHasWidth | flagSimple;
  if (c == '\0') {
    // A literal string ends at its first 0, so code 0 cannot be a literal: an empty literal
    // would match at the end of the subject. A class of the one member 0 matches only code 0,
    // which a subject never holds before its end.
    uint8_t* node = emit.EmitOp(opAnyOfTiny);
    for (int i = 0; i < TinySetSize; ++i) emit.EmitByte(0);
    return node;
  }
  uint8_t* node = emit.EmitOp((parseModifiers & modCaseInsensitive) ? opLiteralCI : opLiteral);
  emit.EmitByte(static_cast<uint8_t>(c));
  emit.EmitByte(0);
  return node;
}

uint8_t* TCompiler::ParseAtom(uint32_t& flags) {
  flags = 0;
  const char c = *parseCursor++;
  const bool lineModes = (parseModifiers & modMultiLine) &&
                         (!settings.lineSeparators.empty() || settings.pairedSeparatorSet);
  switch (c) {
    case '\0':
    case ')':
    case '|':
      RaiseError(114);
      return nullptr;  // RaiseError never returns
    case '*':
    case '+':
    case '?':
      RaiseError(115);
      return nullptr;
    case '^':
      return emit.EmitOp(lineModes ? opLineStartML : opLineStart);
    case '$':
      return emit.EmitOp(lineModes ? opLineEndML : opLineEnd);
    case '.':
      if (parseModifiers & modSingleLine) {
        flags |= flagHasWidth | flagSimple;
        return emit.EmitOp(opAnyChar);
      }
      flags |= flagHasWidth;
      return emit.EmitOp(opAnyCharML);
    case '(':
      return ParseParenthesis(flags);
    case '[':
      flags |= flagHasWidth | flagSimple;
      return ParseClass();
    case '\\':
      return ParseEscape(flags);
    default:
      --parseCursor;
      return ParseLiteralRun(flags);
  }
}

uint8_t* TCompiler::ParseParenthesis(uint32_t& flags) {
  if (parseCursor[0] == '?' && parseCursor[1] == '#') {
    parseCursor += 2;
    while (*parseCursor != '\0' && *parseCursor != ')') ++parseCursor;
    if (*parseCursor == '\0') RaiseError(125);
    ++parseCursor;
    return emit.EmitOp(opComment);
  }
  if (parseCursor[0] == '?') {
    ++parseCursor;
    const char* letters = parseCursor;
    while (*parseCursor != '\0' && *parseCursor != ')') ++parseCursor;
    if (*parseCursor == '\0') RaiseError(127);
    if (!TRegex::ParseModifierLetters(letters, static_cast<std::size_t>(parseCursor - letters),
                                      parseModifiers))
      RaiseError(127);
    ++parseCursor;
    return emit.EmitOp(opComment);
  }
  uint32_t groupFlags = 0;
  uint8_t* node = ParseReg(true, groupFlags);
  if (!node) return nullptr;
  // A group is never simple: a quantifier on it needs the general shapes or a loop.
  flags |= groupFlags & (flagHasWidth | flagStartsWithStar);
  return node;
}

uint8_t* TCompiler::ParseEscape(uint32_t& flags) {
  if (*parseCursor == '\0') RaiseError(116);
  uint8_t* node = nullptr;
  const char c = *parseCursor;
  switch (c) {
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      node = emit.EmitOp((parseModifiers & modCaseInsensitive) ? opBackRefCI : opBackRef);
      emit.EmitByte(static_cast<uint8_t>(c - '0'));
      flags |= flagHasWidth | flagSimple;
      break;
    case 'A':
      node = emit.EmitOp(opLineStart);
      break;
    case 'Z':
      node = emit.EmitOp(opLineEnd);
      break;
    case 'b':
      node = emit.EmitOp(opWordBoundary);
      break;
    case 'B':
      node = emit.EmitOp(opNotWordBoundary);
      break;
    case 'd':
      node = emit.EmitOp(opDigit);
      flags |= flagHasWidth | flagSimple;
      break;
    case 'D':
      node = emit.EmitOp(opNotDigit);
      flags |= flagHasWidth | flagSimple;
      break;
    case 's':
    case 'S':
      node = EmitSetEscape(settings.spaceChars, c == 'S');
      flags |= flagHasWidth | flagSimple;
      break;
    case 'w':
    case 'W':
      node = EmitSetEscape(settings.wordChars, c == 'W');
      flags |= flagHasWidth | flagSimple;
      break;
    default:
      node = EmitLiteralChar(DecodeEscapeChar(), flags);
      break;
  }
  ++parseCursor;
  return node;
}

uint8_t* TCompiler::ParseLiteralRun(uint32_t& flags) {
  const bool extended = (parseModifiers & modExtended) != 0;
  if (extended && *parseCursor == '#') {
    while (*parseCursor != '\0' && *parseCursor != '\r' && *parseCursor != '\n') ++parseCursor;
    while (*parseCursor == '\r' || *parseCursor == '\n') ++parseCursor;
    return emit.EmitOp(opComment);
  }
  if (extended && IsExtendedSpace(*parseCursor)) {
    while (IsExtendedSpace(*parseCursor)) ++parseCursor;
    return emit.EmitOp(opComment);
  }

  auto runLength = [](const char* p) {
    int32_t n = 0;
    while (p[n] != '\0' && !IsRunStop(p[n])) ++n;
    return n;
  };
  int32_t length = runLength(parseCursor);
  if (length == 0) {
    if (*parseCursor != '{') RaiseError(119);
    length = 1 + runLength(parseCursor + 1);
  }
  // The quantifier after a run applies to its last character alone.
  if (length > 1 && IsQuantifierChar(parseCursor[length])) --length;

  flags |= flagHasWidth;
  if (length == 1) flags |= flagSimple;

  uint8_t* node = emit.EmitOp((parseModifiers & modCaseInsensitive) ? opLiteralCI : opLiteral);
  for (int32_t i = 0; i < length; ++i) {
    const char c = *parseCursor;
    // The rest of the run is left to the next atom, which begins the comment.
    if (extended && c == '#') break;
    if (!(extended && IsExtendedSpace(c))) emit.EmitByte(static_cast<uint8_t>(c));
    ++parseCursor;
  }
  emit.EmitByte(0);
  return node;
}

}  // namespace tregex

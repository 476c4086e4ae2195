// The compiler's upper half: the two passes, alternation, sequence, quantifiers, start analysis.
#include <cstring>

#include "Regex.h"
#include "program/ByteFormat.h"

namespace {

bool IsQuantifierChar(char c) { return c == '*' || c == '+' || c == '?' || c == '{'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void TRegex::CompileExpression() {
  if (!expressionBuffer) RaiseError(1003);
  BuildProgram(expressionBuffer);
}

bool TRegex::BuildProgram(const char* pattern) {
  parseCursor = nullptr;
  parseStart = pattern;
  bool ok = false;
  try {
    DiscardProgram();
    if (!pattern) RaiseError(100);
    uint32_t flags = 0;

    // Sizing pass: every node position is &sizingMark and nothing is written.
    programModifiers = modifiers;
    parseModifiers = modifiers;
    parseCursor = pattern;
    nextGroupNumber = 1;
    programSize = 0;
    emitCursor = &sizingMark;
    EmitByte(ProgramMagic);
    ParseReg(false, flags);

    program = new uint8_t[static_cast<std::size_t>(programSize)];

    // Emitting pass: the same decisions from the same starting state, so the same bytes.
    parseModifiers = modifiers;
    parseCursor = pattern;
    nextGroupNumber = 1;
    emitCursor = program;
    EmitByte(ProgramMagic);
    ParseReg(false, flags);
    if (emitCursor != program + programSize)
      throw ERegexInternal("TRegex compiler: the passes disagree on the program's size");

    StartAnalysis(flags);
    ok = true;
  } catch (...) {
    DiscardProgram();
    parseStart = nullptr;
    expressionCompiled = false;
    throw;
  }
  parseStart = nullptr;
  expressionCompiled = ok;
  return ok;
}

uint8_t* TRegex::ParseReg(bool group, uint32_t& flags) {
  flags = flagHasWidth;
  const uint32_t savedModifiers = parseModifiers;
  uint8_t* first = nullptr;
  int32_t n = 0;
  if (group) {
    if (nextGroupNumber > kMaxGroups) RaiseError(102);
    n = nextGroupNumber++;
    first = EmitOp(OpOpenOf(n));
  }

  uint32_t f = 0;
  uint8_t* br = ParseSequence(f);
  if (!br) return nullptr;
  if (first)
    LinkTail(first, br);
  else
    first = br;
  if (!(f & flagHasWidth)) flags &= ~flagHasWidth;
  flags |= f & flagStartsWithStar;

  // Each new alternative is linked behind the previous one directly: walking the chain from
  // `first` every time would make a long word list quadratic to compile.
  uint8_t* lastBranch = br;
  while (*parseCursor == '|') {
    ++parseCursor;
    br = ParseSequence(f);
    if (!br) return nullptr;
    LinkTail(lastBranch, br);
    lastBranch = br;
    if (!(f & flagHasWidth)) flags &= ~flagHasWidth;
    flags |= f & flagStartsWithStar;
  }

  uint8_t* ender = EmitOp(group ? OpCloseOf(n) : static_cast<uint8_t>(opEnd));
  LinkTail(first, ender);
  // Every alternative's tail leads to the node behind the alternation.
  for (uint8_t* node = first; node; node = NextNode(node)) LinkOperandTail(node, ender);

  if (group) {
    if (*parseCursor != ')') RaiseError(103);
    ++parseCursor;
  } else if (*parseCursor != '\0') {
    RaiseError(*parseCursor == ')' ? 104 : 105);
  }
  // An inline modifier group holds to the end of the innermost enclosing group only.
  parseModifiers = savedModifiers;
  return first;
}

uint8_t* TRegex::ParseSequence(uint32_t& flags) {
  flags = 0;
  uint8_t* node = EmitOp(opBranch);
  uint8_t* last = nullptr;
  bool anyPiece = false;
  while (*parseCursor != '\0' && *parseCursor != '|' && *parseCursor != ')') {
    uint32_t f = 0;
    uint8_t* p = ParseQuantified(f);
    if (!p) return nullptr;
    flags |= f & flagHasWidth;
    // The first piece is not linked to: lying right behind the opBranch header, it is the
    // branch's operand.
    if (!anyPiece)
      flags |= f & flagStartsWithStar;
    else
      LinkTail(last, p);
    last = p;
    anyPiece = true;
  }
  if (!anyPiece) EmitOp(opEmpty);
  return node;
}

int32_t TRegex::ParseBraceCount(const char* first, const char* last) {
  if (last - first + 1 > 8) RaiseError(122);
  int32_t value = 0;
  for (const char* p = first; p <= last; ++p) value = value * 10 + (*p - '0');
  return value;
}

void TRegex::EmitBracesNode(uint8_t* atom, int32_t minimum, int32_t maximum, bool nonGreedy) {
  InsertOpBefore(nonGreedy ? opBracesLazy : opBraces, atom, BracesHeaderSize);
  if (Sizing()) return;
  WriteInt32(atom + 5, minimum);
  WriteInt32(atom + 9, maximum);
}

void TRegex::EmitLoopNodes(uint8_t* atom, int32_t minimum, int32_t maximum, bool nonGreedy) {
  InsertOpBefore(opLoopEntry, atom, NodeHeaderSize);
  uint8_t* loop = EmitOp(nonGreedy ? opLoopLazy : opLoop);
  if (Sizing()) {
    programSize += LoopOperandSize;
    return;
  }
  if (emitCursor + LoopOperandSize > program + programSize)
    throw ERegexInternal("TRegex emitter: emitting pass writes past the sized program");
  uint8_t* body = atom + NodeHeaderSize;
  WriteInt32(emitCursor, minimum);
  WriteInt32(emitCursor + 4, maximum);
  WriteInt32(emitCursor + 8, static_cast<int32_t>(body - loop));
  emitCursor += LoopOperandSize;
  LinkTail(atom, loop);
  LinkTail(body, loop);
}

uint8_t* TRegex::ParseQuantified(uint32_t& flags) {
  uint32_t af = 0;
  uint8_t* atom = ParseAtom(af);
  if (!atom) return nullptr;

  const char c = *parseCursor;
  if (!IsQuantifierChar(c)) {
    flags = af;
    return atom;
  }
  // Checked before it is known whether a "{" is a quantifier at all.
  if (!(af & flagHasWidth) && c != '?') RaiseError(106);

  const bool simple = (af & flagSimple) != 0;
  const bool greedyByDefault = (parseModifiers & modGreedy) != 0;

  if (c == '{') {
    const char* brace = parseCursor;
    ++parseCursor;
    const char* digits = parseCursor;
    while (IsDigit(*parseCursor)) ++parseCursor;
    if ((*parseCursor != '}' && *parseCursor != ',') || parseCursor == digits) {
      // No quantifier: the next atom starts at the "{" as literal text.
      parseCursor = brace;
      flags = af;
      return atom;
    }
    const int32_t minimum = ParseBraceCount(digits, parseCursor - 1);
    int32_t maximum = minimum;
    if (*parseCursor == ',') {
      ++parseCursor;
      digits = parseCursor;
      while (IsDigit(*parseCursor)) ++parseCursor;
      if (*parseCursor != '}') {
        parseCursor = brace;
        flags = af;
        return atom;
      }
      maximum = parseCursor == digits ? UnboundedMax : ParseBraceCount(digits, parseCursor - 1);
    }
    if (maximum < minimum) RaiseError(124);
    flags = maximum > 0 ? (flagHasWidth | flagStartsWithStar) : 0;
    const bool lazyMark = parseCursor[1] == '?';
    const bool nonGreedy = lazyMark || !greedyByDefault;
    if (simple)
      EmitBracesNode(atom, minimum, maximum, nonGreedy);
    else
      EmitLoopNodes(atom, minimum, maximum, nonGreedy);
    parseCursor += lazyMark ? 2 : 1;
  } else {
    const bool lazyMark = parseCursor[1] == '?';
    const bool nonGreedy = lazyMark || !greedyByDefault;
    if (c == '*') {
      flags = flagStartsWithStar;
      if (simple) {
        InsertOpBefore(nonGreedy ? opStarLazy : opStar, atom, NodeHeaderSize);
      } else if (nonGreedy) {
        EmitLoopNodes(atom, 0, UnboundedMax, true);
      } else {
        // General star: A(X -> back -> A) -> C(E) -> E.
        InsertOpBefore(opBranch, atom, NodeHeaderSize);
        uint8_t* back = EmitOp(opBack);
        LinkOperandTail(atom, back);
        LinkOperandTail(atom, atom);
        LinkTail(atom, EmitOp(opBranch));
        LinkTail(atom, EmitOp(opEmpty));
      }
    } else if (c == '+') {
      flags = flagHasWidth | flagStartsWithStar;
      if (simple) {
        InsertOpBefore(nonGreedy ? opPlusLazy : opPlus, atom, NodeHeaderSize);
      } else if (nonGreedy) {
        EmitLoopNodes(atom, 1, UnboundedMax, true);
      } else {
        // General plus: X -> C1(back -> X) -> C2(E) -> E.
        uint8_t* again = EmitOp(opBranch);
        LinkTail(atom, again);
        uint8_t* back = EmitOp(opBack);
        LinkTail(back, atom);
        LinkTail(again, EmitOp(opBranch));
        LinkTail(atom, EmitOp(opEmpty));
      }
    } else {  // '?'
      flags = 0;
      if (nonGreedy) {
        if (simple)
          EmitBracesNode(atom, 0, 1, true);
        else
          EmitLoopNodes(atom, 0, 1, true);
      } else {
        // General option: A(X -> E) -> C(E) -> E.
        InsertOpBefore(opBranch, atom, NodeHeaderSize);
        LinkTail(atom, EmitOp(opBranch));
        uint8_t* empty = EmitOp(opEmpty);
        LinkTail(atom, empty);
        LinkOperandTail(atom, empty);
      }
    }
    parseCursor += lazyMark ? 2 : 1;
  }

  if (IsQuantifierChar(*parseCursor)) RaiseError(107);
  return atom;
}

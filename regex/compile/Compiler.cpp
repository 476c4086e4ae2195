// The compiler's upper half: the two passes, alternation, sequence and quantifiers.
#include "compile/Compiler.h"

#include <cstring>

#include "program/ByteFormat.h"
#include "program/Program.h"
#include "program/StartAnalysis.h"

namespace tregex {

TCompiler::TCompiler(TRaiser raiser, const TCompileSettings& settings)
    : raiser(raiser), settings(settings) {}

TCompiler::~TCompiler() = default;

int32_t TCompiler::Position() const {
  if (!parseStart || !parseCursor) return 0;
  return static_cast<int32_t>(parseCursor - parseStart);
}

std::unique_ptr<TProgram> TCompiler::Build(const char* pattern) {
  parseStart = pattern;
  parseCursor = nullptr;
  if (!pattern) RaiseError(errNullArgument);
  uint32_t flags = 0;

  // Sizing pass: every node position is the emitter's mark and nothing is written.
  parseModifiers = settings.modifiers;
  parseCursor = pattern;
  nextGroupNumber = 1;
  emit.BeginSizing(raiser);
  emit.EmitByte(ProgramMagic);
  ParseReg(false, flags);

  auto program = std::make_unique<TProgram>(emit.Size(), settings.modifiers);

  // Emitting pass: the same decisions from the same starting state, so the same bytes.
  parseModifiers = settings.modifiers;
  parseCursor = pattern;
  nextGroupNumber = 1;
  emit.BeginEmitting(program->Bytes(), program->Size());
  emit.EmitByte(ProgramMagic);
  ParseReg(false, flags);
  if (emit.Cursor() != program->Bytes() + program->Size())
    throw ERegexInternal("TRegex compiler: the passes disagree on the program's size");

  TMatchSettings& match = program->match;
  match.caseInverter = settings.caseInverter;
  match.caseInverterContext = settings.caseInverterContext;
  match.pairedSeparatorHead = settings.pairedSeparatorHead;
  match.pairedSeparatorTail = settings.pairedSeparatorTail;
  for (char c : settings.lineSeparators) match.lineSeparatorSet.Add(static_cast<uint8_t>(c));
  AnalyseStart(raiser, *program, flags);
  return program;
}

uint8_t* TCompiler::ParseReg(bool group, uint32_t& flags) {
  flags = flagHasWidth;
  const uint32_t savedModifiers = parseModifiers;
  uint8_t* first = nullptr;
  int32_t n = 0;
  if (group) {
    if (nextGroupNumber > kMaxGroups) RaiseError(errTooManyGroups);
    n = nextGroupNumber++;
    first = emit.EmitOp(OpOpenOf(n));
  }

  uint32_t f = 0;
  uint8_t* br = ParseSequence(f);
  if (!br) return nullptr;
  if (first)
    emit.LinkTail(first, br);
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
    emit.LinkTail(lastBranch, br);
    lastBranch = br;
    if (!(f & flagHasWidth)) flags &= ~flagHasWidth;
    flags |= f & flagStartsWithStar;
  }

  uint8_t* ender = emit.EmitOp(group ? OpCloseOf(n) : static_cast<uint8_t>(opEnd));
  emit.LinkTail(first, ender);
  // Every alternative's tail leads to the node behind the alternation.
  for (uint8_t* node = first; node; node = emit.NextNode(node)) emit.LinkOperandTail(node, ender);

  if (group) {
    if (*parseCursor != ')') RaiseError(errUnclosedGroup);
    ++parseCursor;
  } else if (*parseCursor != '\0') {
    RaiseError(*parseCursor == ')' ? errUnopenedGroup : errJunkAtEnd);
  }
  // An inline modifier group holds to the end of the innermost enclosing group only.
  parseModifiers = savedModifiers;
  return first;
}

// One piece with width gives the whole sequence width, but only the first piece decides the star
// flag: "a*b" sets both, "ab*" width alone.
uint8_t* TCompiler::ParseSequence(uint32_t& flags) {
  flags = 0;
  uint8_t* node = emit.EmitOp(opBranch);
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
      emit.LinkTail(last, p);
    last = p;
    anyPiece = true;
  }
  // An empty alternative, as in "a|", still needs an operand behind its branch header.
  if (!anyPiece) emit.EmitOp(opEmpty);
  return node;
}

int32_t TCompiler::ParseBraceCount(const char* first, const char* last) {
  if (last - first + 1 > 8) RaiseError(errCountTooBig);
  int32_t value = 0;
  for (const char* p = first; p <= last; ++p) value = value * 10 + (*p - '0');
  return value;
}

void TCompiler::EmitBracesNode(uint8_t* atom, int32_t minimum, int32_t maximum, bool nonGreedy) {
  emit.InsertOpBefore(nonGreedy ? opBracesLazy : opBraces, atom, BracesHeaderSize);
  // While sizing, atom is only the emitter's mark, so the counts must not be written through it.
  if (emit.Sizing()) return;
  WriteInt32(atom + 5, minimum);
  WriteInt32(atom + 9, maximum);
}

void TCompiler::EmitLoopNodes(uint8_t* atom, int32_t minimum, int32_t maximum, bool nonGreedy) {
  emit.InsertOpBefore(opLoopEntry, atom, NodeHeaderSize);
  uint8_t* loop = emit.EmitOp(nonGreedy ? opLoopLazy : opLoop);
  uint8_t* counts = emit.EmitRaw(LoopOperandSize);
  if (!counts) return;  // sizing
  // The insertion moved the atom up by one header; atom itself now addresses the loop entry.
  uint8_t* body = atom + NodeHeaderSize;
  WriteInt32(counts, minimum);
  WriteInt32(counts + 4, maximum);
  // Negative, since the body lies before the loop node.
  WriteInt32(counts + 8, static_cast<int32_t>(body - loop));
  // The entry and the body's end both lead to the loop node, so it is reached before the first
  // round as well as after each one.
  emit.LinkTail(atom, loop);
  emit.LinkTail(body, loop);
}

// At "{": a count "{n}", "{n,}" or "{n,m}", the cursor left on its "}"; false, the cursor
// back at the "{", where it is none (the "{" is then literal text). The minimum's digits are
// read before the rest is known to be a count: too many of them is an error all the same.
bool TCompiler::ScanBraces(int32_t& minimum, int32_t& maximum) {
  const char* brace = parseCursor;
  ++parseCursor;
  const char* digits = parseCursor;
  while (IsDigitByte(static_cast<uint8_t>(*parseCursor))) ++parseCursor;
  if ((*parseCursor != '}' && *parseCursor != ',') || parseCursor == digits) {
    parseCursor = brace;
    return false;
  }
  minimum = ParseBraceCount(digits, parseCursor - 1);
  maximum = minimum;
  if (*parseCursor == ',') {
    ++parseCursor;
    digits = parseCursor;
    while (IsDigitByte(static_cast<uint8_t>(*parseCursor))) ++parseCursor;
    if (*parseCursor != '}') {
      parseCursor = brace;
      return false;
    }
    maximum = parseCursor == digits ? UnboundedMax : ParseBraceCount(digits, parseCursor - 1);
  }
  if (maximum < minimum) RaiseError(errCountsReversed);
  return true;
}

// "*" on `atom`: a simple repeat of a simple node, a lazy loop, or the general star
// A(X -> back -> A) -> C(E) -> E.
void TCompiler::EmitStar(uint8_t* atom, bool simple, bool nonGreedy) {
  if (simple) {
    emit.InsertOpBefore(nonGreedy ? opStarLazy : opStar, atom, NodeHeaderSize);
  } else if (nonGreedy) {
    EmitLoopNodes(atom, 0, UnboundedMax, true);
  } else {
    emit.InsertOpBefore(opBranch, atom, NodeHeaderSize);
    uint8_t* back = emit.EmitOp(opBack);
    emit.LinkOperandTail(atom, back);
    emit.LinkOperandTail(atom, atom);
    emit.LinkTail(atom, emit.EmitOp(opBranch));
    emit.LinkTail(atom, emit.EmitOp(opEmpty));
  }
}

// "+" on `atom`: a simple repeat, a lazy loop, or the general plus X -> C1(back -> X) ->
// C2(E) -> E.
void TCompiler::EmitPlus(uint8_t* atom, bool simple, bool nonGreedy) {
  if (simple) {
    emit.InsertOpBefore(nonGreedy ? opPlusLazy : opPlus, atom, NodeHeaderSize);
  } else if (nonGreedy) {
    EmitLoopNodes(atom, 1, UnboundedMax, true);
  } else {
    uint8_t* again = emit.EmitOp(opBranch);
    emit.LinkTail(atom, again);
    uint8_t* back = emit.EmitOp(opBack);
    emit.LinkTail(back, atom);
    emit.LinkTail(again, emit.EmitOp(opBranch));
    emit.LinkTail(atom, emit.EmitOp(opEmpty));
  }
}

// "?" on `atom`: a lazy one is a count of 0 to 1; a greedy one the general option
// A(X -> E) -> C(E) -> E.
void TCompiler::EmitOption(uint8_t* atom, bool simple, bool nonGreedy) {
  if (nonGreedy) {
    if (simple)
      EmitBracesNode(atom, 0, 1, true);
    else
      EmitLoopNodes(atom, 0, 1, true);
  } else {
    emit.InsertOpBefore(opBranch, atom, NodeHeaderSize);
    emit.LinkTail(atom, emit.EmitOp(opBranch));
    uint8_t* empty = emit.EmitOp(opEmpty);
    emit.LinkTail(atom, empty);
    emit.LinkOperandTail(atom, empty);
  }
}

uint8_t* TCompiler::ParseQuantified(uint32_t& flags) {
  uint32_t af = 0;
  uint8_t* atom = ParseAtom(af);
  if (!atom) return nullptr;

  const char c = *parseCursor;
  if (!IsQuantifierChar(c)) {
    flags = af;
    return atom;
  }
  // Checked before it is known whether a "{" is a quantifier at all.
  if (!(af & flagHasWidth) && c != '?') RaiseError(errEmptyRepeat);
  int32_t minimum = 0;
  int32_t maximum = 0;
  if (c == '{' && !ScanBraces(minimum, maximum)) {
    // No quantifier: the next atom starts at the "{" as literal text.
    flags = af;
    return atom;
  }

  const bool simple = (af & flagSimple) != 0;
  // The cursor is on the quantifier's last character; a "?" behind it makes it lazy.
  const bool lazyMark = parseCursor[1] == '?';
  const bool nonGreedy = lazyMark || !(parseModifiers & modGreedy);
  switch (c) {
    case '{':
      flags = maximum > 0 ? (flagHasWidth | flagStartsWithStar) : 0;
      if (simple)
        EmitBracesNode(atom, minimum, maximum, nonGreedy);
      else
        EmitLoopNodes(atom, minimum, maximum, nonGreedy);
      break;
    case '*':
      flags = flagStartsWithStar;
      EmitStar(atom, simple, nonGreedy);
      break;
    case '+':
      flags = flagHasWidth | flagStartsWithStar;
      EmitPlus(atom, simple, nonGreedy);
      break;
    default:  // '?'
      flags = 0;
      EmitOption(atom, simple, nonGreedy);
      break;
  }
  parseCursor += lazyMark ? 2 : 1;

  if (IsQuantifierChar(*parseCursor)) RaiseError(errNestedQuantifier);
  return atom;
}

}  // namespace tregex

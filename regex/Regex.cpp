// TRegex construction, settings, lifecycle of the program and result accessors.
#include "Regex.h"

#include <cstring>

#include "program/ByteFormat.h"

namespace {

// The values every new object starts with.
const char defaultSpaceChars[] = " \t\n\r\f";
const char defaultWordChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
const char defaultLineSeparators[] = "\r\n";
const char defaultLinePairedSeparator[] = "\r\n";

// Modifier index 1..6 to its bit; 0 for any other index.
uint32_t ModifierBit(int32_t index) {
  if (index < 1 || index > 6) return 0;
  return uint32_t(1) << (index - 1);
}

// The text before the first NUL, as the engine's buffers hold it.
std::size_t TextLength(const std::string& s) {
  std::size_t n = s.find('\0');
  return n == std::string::npos ? s.size() : n;
}

}  // namespace

int TCharSet::Count() const {
  int n = 0;
  for (uint8_t b : bits) {
    for (; b; b = static_cast<uint8_t>(b & (b - 1))) ++n;
  }
  return n;
}

TRegex::TRegex() {
  SetModifiers(kDefaultModifiers);
  spaceCharList = defaultSpaceChars;
  wordCharList = defaultWordChars;
  caseInverter = SwapCaseAnsi;
  lineSeparatorList = defaultLineSeparators;
  SetLinePairedSeparator(defaultLinePairedSeparator);
}

TRegex::~TRegex() {
  delete[] program;
  delete[] expressionBuffer;
  delete[] inputBuffer;
}

void TRegex::DiscardProgram() {
  delete[] program;
  program = nullptr;
  // The start analysis belongs to the program (mustLiteral even points into it), so it goes
  // with it rather than describe a program that no longer exists.
  mustLiteral = nullptr;
  mustLiteralLength = 0;
  firstChar = 0;
  anchoredStart = 0;
  firstCharSet.Clear();
  searchPlanReady = false;
}

void TRegex::SetExpression(const std::string& pattern) {
  const std::size_t n = TextLength(pattern);
  const char* stored = expressionBuffer ? expressionBuffer : "";
  // The empty text never counts as the same pattern: a compiled "\0..." is a program for the
  // empty pattern, and setting "" must still leave no program to run.
  if (!pattern.empty() && expressionCompiled && std::strlen(stored) == n &&
      std::memcmp(stored, pattern.data(), n) == 0)
    return;
  expressionCompiled = false;
  delete[] expressionBuffer;
  expressionBuffer = nullptr;
  if (!pattern.empty()) {
    expressionBuffer = new char[n + 1];
    std::memcpy(expressionBuffer, pattern.data(), n);
    expressionBuffer[n] = '\0';
  }
  // Also for the empty pattern: a search must then report the missing pattern (1003) rather
  // than run the program of the one before.
  DiscardProgram();
}

void TRegex::SetInputString(const std::string& subject) {
  for (int i = 0; i < kGroupSlots; ++i) {
    groupBegin[i] = nullptr;
    groupEnd[i] = nullptr;
  }
  const std::size_t n = subject.size();
  if (inputBuffer && std::strlen(inputBuffer) != n) {
    delete[] inputBuffer;
    inputBuffer = nullptr;
  }
  if (!inputBuffer) inputBuffer = new char[n + 1];
  const std::size_t copied = TextLength(subject);
  std::memcpy(inputBuffer, subject.data(), copied);
  inputBuffer[copied] = '\0';
  inputLength = copied;
}

void TRegex::SetLinePairedSeparator(const std::string& pair) {
  if (pair.size() == 2) {
    if (pair[0] == pair[1]) RaiseError(128);
    if (pairedSeparatorSet && pairedSeparatorHead == pair[0] && pairedSeparatorTail == pair[1])
      return;
    pairedSeparatorSet = true;
    pairedSeparatorHead = pair[0];
    pairedSeparatorTail = pair[1];
    DiscardProgram();
  } else if (pair.empty()) {
    if (pairedSeparatorSet) {
      pairedSeparatorSet = false;
      DiscardProgram();
    }
  } else {
    RaiseError(128);
  }
}

bool TRegex::ModifierFlag(int32_t index) {
  const uint32_t bit = ModifierBit(index);
  if (!bit) RaiseError(1013);
  return (modifiers & bit) != 0;
}

void TRegex::SetModifierFlag(int32_t index, bool value) {
  const uint32_t bit = ModifierBit(index);
  if (!bit) RaiseError(1013);
  if (value)
    modifiers |= bit;
  else
    modifiers &= ~bit;
}

void TRegex::SetModifiers(uint32_t bits) {
  modifiers = bits & (modCaseInsensitive | modCyrillicRanges | modSingleLine | modGreedy |
                      modMultiLine | modExtended);
}

bool TRegex::ParseModifierLetters(const char* letters, std::size_t count, uint32_t& bits) {
  bool on = true;
  for (std::size_t i = 0; i < count; ++i) {
    uint32_t bit = 0;
    switch (letters[i]) {
      case '-':
        on = false;
        continue;
      case 'i':
      case 'I':
        bit = modCaseInsensitive;
        break;
      case 'r':
      case 'R':
        bit = modCyrillicRanges;
        break;
      case 's':
      case 'S':
        bit = modSingleLine;
        break;
      case 'g':
      case 'G':
        bit = modGreedy;
        break;
      case 'm':
      case 'M':
        bit = modMultiLine;
        break;
      case 'x':
      case 'X':
        bit = modExtended;
        break;
      default:
        return false;
    }
    if (on)
      bits |= bit;
    else
      bits &= ~bit;
  }
  return true;
}

int32_t TRegex::MatchPosition(int32_t n) const {
  if (n < 0 || n > kMaxGroups || !inputBuffer || !groupBegin[n] || !groupEnd[n]) return -1;
  return static_cast<int32_t>(groupBegin[n] - inputBuffer) + 1;
}

int32_t TRegex::MatchLength(int32_t n) const {
  if (n < 0 || n > kMaxGroups || !inputBuffer || !groupBegin[n] || !groupEnd[n]) return -1;
  return static_cast<int32_t>(groupEnd[n] - groupBegin[n]);
}

int32_t TRegex::ErrorPosition() const {
  if (!parseStart || !parseCursor) return 0;
  return static_cast<int32_t>(parseCursor - parseStart);
}

bool TRegex::ProgramReady() {
  // Modifiers are compared here, not when they are set, so that a flag switched and switched
  // back between two searches keeps the program.
  if (modifiers != programModifiers) DiscardProgram();
  lineSeparatorSet.Clear();
  for (char c : lineSeparatorList) lineSeparatorSet.Add(static_cast<uint8_t>(c));
  if (!program) CompileExpression();
  if (program) {
    if (program[0] != ProgramMagic) RaiseError(1004);
    return true;
  }
  return false;
}

void TRegex::Compile() { ProgramReady(); }

std::string TRegex::MustLiteral() const {
  if (!program || !mustLiteral) return std::string();
  return std::string(mustLiteral, static_cast<std::size_t>(mustLiteralLength));
}

// TRegex construction, settings, lifecycle of the program, the searches and the results;
// the exact text search.
#include "Regex.h"

#include <algorithm>
#include <cstring>

#include "compile/Compiler.h"
#include "compile/Modifiers.h"
#include "meta/Searcher.h"
#include "prefilter/StartScans.h"
#include "program/ByteFormat.h"
#include "program/Program.h"

namespace tregex {

namespace {

// The values every new object starts with.
const char defaultSpaceChars[] = " \t\n\r\f";
const char defaultWordChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
const char defaultLineSeparators[] = "\r\n";
const char defaultLinePairedSeparator[] = "\r\n";

// The engine's inside raises its errors through the object's RaiseError, which a subclass may
// override (TRaiser).
void RaiseThroughObject(void* owner, int32_t code) {
  static_cast<TRegex*>(owner)->RaiseError(code);
}

// The text before the first NUL, as the engine's buffers hold it.
std::size_t TextLength(const std::string& s) {
  std::size_t n = s.find('\0');
  return n == std::string::npos ? s.size() : n;
}

// Copies from[0..n) up to its first NUL into `to` and answers how many characters it copied.
// The scan for the NUL and the copy take the text a block at a time, the block small enough to
// stay in the first-level cache: the copy finds there what the scan just read, so the text is
// read from memory once, as a plain copy reads it.
std::size_t CopyToNul(char* to, const char* from, std::size_t n) {
  constexpr std::size_t kBlock = 4096;
  std::size_t done = 0;
  while (done < n) {
    const std::size_t block = std::min(kBlock, n - done);
    const void* nul = std::memchr(from + done, 0, block);
    const std::size_t take =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - (from + done)) : block;
    std::memcpy(to + done, from + done, take);
    done += take;
    if (nul) break;
  }
  return done;
}

}  // namespace

TRegex::TRegex() {
  SetModifiers(kDefaultModifiers);
  spaceCharList = defaultSpaceChars;
  wordCharList = defaultWordChars;
  caseInverter = SwapCaseAnsi;
  lineSeparatorList = defaultLineSeparators;
  SetLinePairedSeparator(defaultLinePairedSeparator);
}

TRegex::~TRegex() {
  delete[] expressionBuffer;
  delete[] ownedInput;
}

// The start analysis, the tables and the plan belong to the program (several point into its
// bytes), so they go with it rather than describe a program that no longer exists.
void TRegex::DiscardProgram() {
  if (!program) return;
  if (searcher) searcher->DropProgram();
  program.reset();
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
  SetInputString(subject.data(), subject.size());
}

void TRegex::SetInputString(const char* text, std::size_t length) {
  if (length > kMaxSubjectLength) RaiseError(errSubjectTooLong);
  ResetResults();
  const std::size_t need = length + 1;
  if (lentInput.chars && lentInput.capacity >= need) {
    ReleaseInput();
    ownedCapacity = lentInput.capacity;
    ownedInput = lentInput.chars.release();
    lentInput.capacity = 0;
  } else if (!ownedInput || ownedCapacity < need || ownedCapacity / 2 > need) {
    // A block of another size is not kept beyond twice the subject's, so that a large
    // subject's memory is not held for a small one.
    ReleaseInput();
    ownedInput = new char[need];
    ownedCapacity = need;
  }
  inputBuffer = ownedInput;
  inputLength = CopyToNul(ownedInput, text, length);
  ownedInput[inputLength] = '\0';
}

void TRegex::LendInputBlock(TInputBlock block) {
  lentInput = std::move(block);
  if (!lentInput.chars) lentInput.capacity = 0;
}

TRegex::TInputBlock TRegex::TakeInputBlock() {
  TInputBlock block;
  ResetResults();
  if (ownedInput) {
    block.chars.reset(ownedInput);
    block.capacity = ownedCapacity;
    ownedInput = nullptr;
    ownedCapacity = 0;
    inputBuffer = nullptr;
    inputLength = 0;
    lentInput = TInputBlock();
  } else {
    block = std::move(lentInput);
    lentInput = TInputBlock();
    ReleaseInput();
  }
  return block;
}

void TRegex::SetInputView(const char* text, std::size_t length) {
  if (length > kMaxSubjectLength) RaiseError(errSubjectTooLong);
  ResetResults();
  ReleaseInput();
  if (!text) return;
  const void* nul = std::memchr(text, 0, length);
  inputBuffer = text;
  inputLength = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : length;
}

void TRegex::ReleaseInput() {
  delete[] ownedInput;
  ownedInput = nullptr;
  ownedCapacity = 0;
  inputBuffer = nullptr;
  inputLength = 0;
}

void TRegex::SetLinePairedSeparator(const std::string& pair) {
  if (pair.size() == 2) {
    if (pair[0] == pair[1]) RaiseError(errBadPairedSeparator);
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
    RaiseError(errBadPairedSeparator);
  }
}

bool TRegex::ModifierFlag(int32_t index) {
  const uint32_t bit = ModifierBitOfIndex(index);
  if (!bit) RaiseError(errBadModifierIndex);
  return (modifiers & bit) != 0;
}

void TRegex::SetModifierFlag(int32_t index, bool value) {
  const uint32_t bit = ModifierBitOfIndex(index);
  if (!bit) RaiseError(errBadModifierIndex);
  if (value)
    modifiers |= bit;
  else
    modifiers &= ~bit;
}

void TRegex::SetModifiers(uint32_t bits) { modifiers = bits & kAllModifiers; }

bool TRegex::ParseModifierLetters(const char* letters, std::size_t count, uint32_t& bits) {
  return ApplyModifierLetters(letters, count, bits);
}

TSearcher& TRegex::Searcher() {
  if (!searcher)
    searcher = std::make_unique<TSearcher>(TRaiser(RaiseThroughObject, this), limits, wordCharList);
  return *searcher;
}

// The last search's results: its groups and what answered it.
void TRegex::ResetResults() {
  if (searcher) searcher->ClearResults();
}

const char* TRegex::SearchStart(int32_t offset) {
  if (!ProgramReady()) return nullptr;
  if (!inputBuffer) RaiseError(errNoSubject);
  if (offset < 1) RaiseError(errOffsetBelowOne);
  if (static_cast<std::size_t>(offset) > inputLength + 1) return nullptr;
  return inputBuffer + (offset - 1);
}

bool TRegex::ExecPos(int32_t offset) {
  ResetResults();
  const char* start = SearchStart(offset);
  if (!start) return false;
  return Searcher().Exec(*program, inputBuffer, inputLength, start);
}

bool TRegex::Exec() { return ExecPos(1); }

std::string TRegex::DescribePlan() {
  if (!ProgramReady()) return std::string();
  return Searcher().DescribePlan(*program);
}

const char* TRegex::LastExecutor() const { return searcher ? searcher->AnsweredBy() : "none"; }

int32_t TRegex::MatchPosition(int32_t n) const {
  if (!searcher) return -1;
  const TGroupSlots& groups = searcher->Groups();
  if (n < 0 || n > kMaxGroups || !inputBuffer || !groups.begin[n] || !groups.end[n]) return -1;
  return static_cast<int32_t>(groups.begin[n] - inputBuffer) + 1;
}

int32_t TRegex::MatchLength(int32_t n) const {
  if (!searcher) return -1;
  const TGroupSlots& groups = searcher->Groups();
  if (n < 0 || n > kMaxGroups || !inputBuffer || !groups.begin[n] || !groups.end[n]) return -1;
  return static_cast<int32_t>(groups.end[n] - groups.begin[n]);
}

int32_t TRegex::ErrorPosition() const { return compiling ? compiling->Position() : 0; }

void TRegex::CompileExpression() {
  if (!expressionBuffer) RaiseError(errNoPattern);
  BuildProgram(expressionBuffer);
}

bool TRegex::BuildProgram(const char* pattern) {
  DiscardProgram();
  const TCompileSettings settings{modifiers,           spaceCharList,      wordCharList,
                                  lineSeparatorList,   pairedSeparatorSet, pairedSeparatorHead,
                                  pairedSeparatorTail, caseInverter,       caseInverterContext};
  TCompiler compiler(TRaiser(RaiseThroughObject, this), settings);
  // While it runs, an error raised anywhere (the start analysis too) reads its cursor.
  compiling = &compiler;
  try {
    program = compiler.Build(pattern);
  } catch (...) {
    compiling = nullptr;
    expressionCompiled = false;
    throw;
  }
  compiling = nullptr;
  expressionCompiled = true;
  return true;
}

bool TRegex::ProgramReady() {
  // Modifiers are compared here, not when they are set, so that a flag switched and switched
  // back between two searches keeps the program.
  if (program && modifiers != program->Modifiers()) DiscardProgram();
  if (!program) CompileExpression();
  if (!program) return false;
  if (program->Bytes()[0] != ProgramMagic) RaiseError(errCorruptProgram);
  return true;
}

void TRegex::Compile() { ProgramReady(); }

int32_t TRegex::ProgramSize() const { return program ? program->Size() : 0; }

const char* FindLiteralText(const char* from, const char* end, const char* literal,
                            std::size_t length) {
  if (length == 0) return from;
  // The quick scans' characters are chosen among the first few hundred: a long phrase has
  // rare ones there as likely as further on, and planning the whole of a phrase of megabytes
  // for each call would cost more than the search.
  constexpr std::size_t kPlanned = 256;
  TLiteralScan scan = PlanLiteralScan(literal, std::min(length, kPlanned));
  scan.length = length;
  return FindLiteral(from, end, scan);
}

}  // namespace tregex

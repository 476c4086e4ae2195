// TCompiler: the two-pass compiler from a pattern to a TProgram (ParseReg .. ParseAtom).
//
// A TCompiler lives for one compilation. It runs the same recursive descent twice over the
// pattern, a sizing pass that only counts bytes and an emitting pass into a block of exactly
// that size; every decision depends only on the pattern, the modifiers in force and the
// object's character lists, so both passes agree byte for byte. Errors are raised through the
// owning TRegex (TRaiser: its RaiseError reads the cursor here for the " (pos N)" suffix).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Common.h"
#include "program/Emitter.h"

namespace tregex {

class TProgram;

// The characters that begin a quantifier: "*", "+", "?" and "{".
constexpr bool IsQuantifierChar(char c) { return c == '*' || c == '+' || c == '?' || c == '{'; }

// What compiling reads of the object: the modifiers at the start, the character lists of the
// escapes and the line modes, the paired separator and the case companion.
struct TCompileSettings {
  uint32_t modifiers;
  const std::string& spaceChars;
  const std::string& wordChars;
  const std::string& lineSeparators;
  bool pairedSeparatorSet;
  char pairedSeparatorHead;
  char pairedSeparatorTail;
  TCaseInverter caseInverter;
  const void* caseInverterContext;
};

class TCompiler {
 public:
  TCompiler(TRaiser raiser, const TCompileSettings& settings);
  TCompiler(const TCompiler&) = delete;
  TCompiler& operator=(const TCompiler&) = delete;
  ~TCompiler();

  // Both passes and the start analysis: the program, or an exception (ERegex from the owner's
  // RaiseError for a malformed pattern, ERegexInternal for a fault of the compiler).
  std::unique_ptr<TProgram> Build(const char* pattern);
  // Characters of the pattern before the cursor; 0 before the first pass has begun.
  int32_t Position() const;

 private:
  [[noreturn]] void RaiseError(int32_t code) { raiser.Raise(code); }
  char InvertCase(char c) const { return settings.caseInverter(c, settings.caseInverterContext); }

  // Alternation, sequence and repetition (Compiler.cpp).
  uint8_t* ParseReg(bool group, uint32_t& flags);
  uint8_t* ParseSequence(uint32_t& flags);
  uint8_t* ParseQuantified(uint32_t& flags);
  bool ScanBraces(int32_t& minimum, int32_t& maximum);
  int32_t ParseBraceCount(const char* first, const char* last);
  void EmitStar(uint8_t* atom, bool simple, bool nonGreedy);
  void EmitPlus(uint8_t* atom, bool simple, bool nonGreedy);
  void EmitOption(uint8_t* atom, bool simple, bool nonGreedy);
  void EmitBracesNode(uint8_t* atom, int32_t minimum, int32_t maximum, bool nonGreedy);
  void EmitLoopNodes(uint8_t* atom, int32_t minimum, int32_t maximum, bool nonGreedy);
  // Atoms, literal runs, groups and escapes (Atoms.cpp).
  uint8_t* ParseAtom(uint32_t& flags);
  uint8_t* EmitLiteralChar(char c, uint32_t& flags);
  uint8_t* ParseParenthesis(uint32_t& flags);
  uint8_t* ParseEscape(uint32_t& flags);
  uint8_t* ParseLiteralRun(uint32_t& flags);
  // Bracketed classes and the set escapes (Classes.cpp).
  struct TSetBuilder;
  uint8_t* ParseClass();
  uint8_t* EmitSetEscape(const std::string& members, bool negated);
  // Character escapes (Escapes.cpp).
  char DecodeEscapeChar();
  uint8_t HexDigitValue(char c);

  TRaiser raiser;
  const TCompileSettings& settings;
  TEmitter emit;
  const char* parseStart = nullptr;
  const char* parseCursor = nullptr;
  uint32_t parseModifiers = 0;  // the modifiers in force at the cursor
  int32_t nextGroupNumber = 0;
};

}  // namespace tregex

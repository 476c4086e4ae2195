// TProgram: a compiled program's bytes and everything derived from them, owned together.
//
// A TRegex holds at most one TProgram. Every pointer that the start analysis, the node tables
// or the search plan keep into the bytes lives inside the same object, so dropping the program
// (DiscardProgram) drops them all at once: nothing can be left pointing into freed bytes, and
// nothing derived from an old program can describe a new one.
//
// What hangs off a program, in the order it is made:
//  - the bytes and the modifiers they were compiled under (the compiler);
//  - the settings matching reads besides the bytes (the compiler, the planner);
//  - the start analysis (at the end of the emitting pass, program/StartAnalysis.cpp);
//  - the node tables and the search plan (the planner, before the first search).
//  - the NFA (nfa/Nfa.h), built when the planner first needs it: at a search that the
//    backtracker gave up on, or at the first search of a program whose plan marks it as one to
//    run on a linear executor or the lazy DFA at once.
// The lazy DFA over the NFA is held with the executors (TSearchState, Driver.h), since its
// caches are the searches' working state; it is dropped with the program all the same.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Common.h"
#include "Regex.h"
#include "program/NodeTables.h"
#include "program/SearchPlan.h"

namespace tregex {

// What matching reads besides the program: the case companion, the line separators, the
// paired separator's two characters (kept while the pair is switched off: the compiler alone
// consults the switch) and the word characters.
struct TMatchSettings {
  TCaseInverter caseInverter = nullptr;
  const void* caseInverterContext = nullptr;
  char pairedSeparatorHead = 0;
  char pairedSeparatorTail = 0;
  TCharSet lineSeparatorSet;  // the object's line separators
  TCharSet wordCharSet;       // made with the plan
  char InvertCase(char c) const { return caseInverter(c, caseInverterContext); }
};

// What the compiler works out about where a match can begin, for the search plan and for
// the read access of tests and tools.
struct TStartAnalysis {
  char firstChar = 0;                 // not 0: every match begins with it
  bool anchoredStart = false;         // the only top-level alternative begins with opLineStart
  const char* mustLiteral = nullptr;  // inside the bytes: a literal every match contains
  int32_t mustLiteralLength = 0;
  TCharSet firstCharSet;  // the characters a match can begin with; code 0 for the end
};

class TNfa;
// Deletes an NFA where its type is complete (nfa/Nfa.cpp), so that this header needs none of it.
struct TNfaDeleter {
  void operator()(TNfa* nfa) const;
};

class TProgram {
 public:
  // A block of exactly `size` bytes, not yet written, for a pattern compiled under `modifiers`.
  TProgram(int32_t size, uint32_t modifiers)
      : bytes(new uint8_t[static_cast<std::size_t>(size)]), size(size), modifiers(modifiers) {}
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  uint8_t* Bytes() { return bytes.get(); }
  const uint8_t* Bytes() const { return bytes.get(); }
  int32_t Size() const { return size; }
  uint32_t Modifiers() const { return modifiers; }

  TMatchSettings match;
  TStartAnalysis start;
  // Made by the planner before the first search, then only read; `planned` says whether they
  // exist yet (a program is planned lazily, so a test may damage its bytes first).
  bool planned = false;
  TNodeTables nodes;
  TSearchPlan plan;
  // The NFA built from the bytes, once `nfaTried`: none for a program with back-references,
  // over the state budget or of a shape the automaton cannot follow exactly; `nfaRefusal`
  // then says which (the builder's words).
  bool nfaTried = false;
  std::unique_ptr<TNfa, TNfaDeleter> nfa;
  std::string nfaRefusal;

 private:
  std::unique_ptr<uint8_t[]> bytes;
  int32_t size;
  uint32_t modifiers;
};

}  // namespace tregex

// The start analysis of a program: the characters a match can begin with (CollectFirstChars),
// the first character, the anchored start and the literal every match contains.
#include "program/StartAnalysis.h"

#include <cstring>
#include <vector>

#include "Raise.h"
#include "Regex.h"
#include "program/ByteFormat.h"
#include "program/Program.h"

namespace tregex {

bool AddLeadChars(const uint8_t* node, const TProgram& program, TCharSet& set) {
  const TMatchSettings& match = program.match;
  switch (OpCode(node)) {
    case opLineEnd:
      set.Add(0);
      if (program.Modifiers() & modMultiLine) set.AddAll(match.lineSeparatorSet);
      return true;
    case opLineEndML:
      set.Add(0);
      set.AddAll(match.lineSeparatorSet);
      set.Add(static_cast<uint8_t>(match.pairedSeparatorHead));
      return true;
    case opLiteral:
      set.Add(static_cast<uint8_t>(LiteralString(node)[0]));
      return true;
    case opLiteralCI: {
      const char c = LiteralString(node)[0];
      set.Add(static_cast<uint8_t>(c));
      set.Add(static_cast<uint8_t>(match.InvertCase(c)));
      return true;
    }
    case opDigit:
      for (int c = '0'; c <= '9'; ++c) set.Add(static_cast<uint8_t>(c));
      return true;
    case opNotDigit:
      for (int c = 0; c < 256; ++c)
        if (c < '0' || c > '9') set.Add(static_cast<uint8_t>(c));
      return true;
    case opAnyOfTiny:
      for (int i = 0; i < TinySetSize; ++i) set.Add(Operand(node)[i]);
      return true;
    case opAnyButTiny: {
      const uint8_t* members = Operand(node);
      for (int c = 0; c < 256; ++c)
        if (c != members[0] && c != members[1] && c != members[2]) set.Add(static_cast<uint8_t>(c));
      return true;
    }
    case opAnyOfSet:
      for (int i = 0; i < FullSetSize; ++i)
        set.bits[i] = static_cast<uint8_t>(set.bits[i] | Operand(node)[i]);
      return true;
    default:
      return false;
  }
}

namespace {

// The set is a union over every node the walk reaches, so the order of the visits does not
// matter: an explicit work list replaces recursion (a long run of optional pieces would
// otherwise recurse once per piece). Each node is visited at most once, which also ends the
// walk around a general loop whose body can pass without consuming, as in "(a{0,3})*", where
// following opBack would come back to the loop's start for ever.
void CollectFirstChars(TRegex& owner, TProgram& program, uint8_t* start) {
  const uint8_t* base = program.Bytes();
  const int32_t programSize = program.Size();
  TCharSet& firstCharSet = program.start.firstCharSet;
  std::vector<bool> visited(static_cast<std::size_t>(programSize), false);
  std::vector<bool> loopLeft(static_cast<std::size_t>(programSize), false);
  std::vector<uint8_t*> pending;
  auto push = [&pending](uint8_t* node) {
    if (node) pending.push_back(node);
  };
  push(start);

  while (!pending.empty()) {
    uint8_t* node = pending.back();
    pending.pop_back();
    const std::ptrdiff_t offset = node - base;
    if (offset < 0 || offset >= programSize) RaiseThrough(owner, 1001);
    const uint8_t op = OpCode(node);
    if (visited[static_cast<std::size_t>(offset)]) {
      // A loop node is first reached from its entry; reaching it again means the walk went
      // through the whole body without a consuming node, so the body can pass empty (as in
      // "(a{0,3}){2}") and what follows the loop can begin a match whatever the minimum.
      if ((op == opLoop || op == opLoopLazy) && !loopLeft[static_cast<std::size_t>(offset)]) {
        loopLeft[static_cast<std::size_t>(offset)] = true;
        push(Successor(node));
      }
      continue;
    }
    visited[static_cast<std::size_t>(offset)] = true;

    if (IsOpOpen(op) || IsOpClose(op)) {
      push(Successor(node));
      continue;
    }
    switch (op) {
      case opEnd:
      case opAnyChar:
      case opAnyCharML:
      case opBackRef:
      case opBackRefCI:
        // A complete set admits every position; nothing can be added to it.
        firstCharSet.Fill();
        return;
      case opLineStart:
      case opLineStartML:
      case opWordBoundary:
      case opNotWordBoundary:
      case opEmpty:
      case opComment:
      case opBack:
        push(Successor(node));
        break;
      case opBranch: {
        // A lone alternative continues the walk; otherwise every alternative is a start.
        // The following opBranch nodes are visited in turn and add their own operands.
        uint8_t* next = Successor(node);
        push(Operand(node));
        if (next && OpCode(next) == opBranch) push(next);
        break;
      }
      case opStar:
      case opStarLazy:
        push(RepeatOperand(node));
        push(Successor(node));
        break;
      case opPlus:
      case opPlusLazy:
        push(RepeatOperand(node));
        break;
      case opBraces:
      case opBracesLazy:
        push(RepeatOperand(node));
        if (RepeatMin(node) <= 0) push(Successor(node));
        break;
      case opLoopEntry:
        push(Successor(node));
        break;
      case opLoop:
      case opLoopLazy:
        push(LoopBody(node));
        if (RepeatMin(node) <= 0) push(Successor(node));
        break;
      default:
        if (!AddLeadChars(node, program, firstCharSet)) RaiseThrough(owner, 1001);
    }
  }
}

}  // namespace

void AnalyseStart(TRegex& owner, TProgram& program, uint32_t patternFlags) {
  TStartAnalysis& analysis = program.start;
  analysis = TStartAnalysis{};
  CollectFirstChars(owner, program, program.Bytes() + 1);

  uint8_t* top = program.Bytes() + 1;
  uint8_t* next = Successor(top);
  if (!next || OpCode(next) != opEnd) return;  // two or more top-level alternatives

  uint8_t* start = Operand(top);
  if (OpCode(start) == opLiteral)
    analysis.firstChar = LiteralString(start)[0];
  else if (OpCode(start) == opLineStart)
    analysis.anchoredStart = true;

  if (patternFlags & flagStartsWithStar) {
    // Only the nodes on the top-level chain lie on every match; operands are never entered.
    for (uint8_t* node = start; node; node = Successor(node)) {
      if (OpCode(node) != opLiteral) continue;
      const int32_t length = static_cast<int32_t>(std::strlen(LiteralString(node)));
      if (length >= analysis.mustLiteralLength) {
        analysis.mustLiteral = LiteralString(node);
        analysis.mustLiteralLength = length;
      }
    }
    if (analysis.mustLiteralLength == 0) analysis.mustLiteral = nullptr;
  }
}

}  // namespace tregex

// Facts about single nodes of a program, found once by walking its bytes: where the passes of
// general loops begin, which loops of one character run like simple repeats, what must follow
// a repeat (and so which repeats need no choice for their smaller counts), and which
// alternatives can be passed over on their first character.
//
// Every table is looked up by a node's offset in the program, and holds only the nodes it says
// something about (TOffsetMap), so that the tables stay small beside a program of megabytes.
// Nodes whose operand does not lie whole inside the program are never read: a damaged program
// must reach the matcher's own checks, not a wrong table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Common.h"
#include "program/OffsetMap.h"

namespace tregex {

// A loop whose body is one opAnyCharML node ("." under (?-s), which no simple repeat wraps):
// the general "x*" and "x+" and the complex loops of it. Its body consumes one character on
// every pass, so no pass is ever empty, no pass sets anything the rest of the pattern reads,
// and its ways are those of a simple repeat of the same counts: it runs as one.
struct TCharLoop {
  int32_t rest;  // offset of the node the rest of the pattern begins with
  int32_t min;
  int32_t max;
  bool lazy;
};

// A repeat (simple, or a loop of one character) and what must stand behind it for one of its
// counts to be worth a try. That is read at the first node that takes a character on the one
// way from the repeat's successor through nodes that take none, choose nothing and raise
// nothing (comments, empty nodes, group marks, single alternatives, assertions): every way
// through them fails unless that node finds its character there.
struct TRepeatFacts {
  uint8_t literal = 0;  // the first character of a case-sensitive literal there; 0 for none
  int32_t set = -1;     // aheadSets index: the characters that may stand there; -1 for any
  // A case-sensitive back-reference there, to a group whose marks the way does not pass: its
  // text's first character must stand there (known only while matching), and while the group
  // is not set no count can lead to a match. 0 for none.
  uint8_t backRefGroup = 0;
  // A greedy repeat whose characters can never stand there: every count below the largest
  // leaves one of them in front of that node, so those counts need no choice frame.
  bool possessive = false;
};

struct TNodeTables {
  // General loops ("x*" and "x+" of a group), numbered in the order of their opBack nodes:
  // loopPass holds the number at the node where a pass begins (the opBranch heading "x*", the
  // first node of the body of "x+"), backLoop at the loop's opBack.
  TOffsetMap<int32_t> loopPass;
  TOffsetMap<int32_t> backLoop;
  bool hasGeneralLoops = false;
  // The loops of one character, at the node where each is entered (the opBranch heading "x*",
  // the body of "x+", the opLoopEntry).
  TOffsetMap<TCharLoop> charLoops;
  // Also set where the walk met a node it cannot read: beyond it anything may stand.
  bool hasBackReferences = false;
  // The facts of each simple repeat, and of each loop of one character, at its offset; a
  // repeat's number is its place in the order of offsets (RepeatNumber).
  TOffsetMap<TRepeatFacts> repeats;
  std::vector<TCharSet> aheadSets;
  // A byte per code for an opAnyOfSet node that a simple repeat counts (the first few hundred
  // of them), at the set's offset: a run is counted faster through a byte than through a bit.
  TOffsetMap<std::array<uint8_t, 256>> setTables;
  // For an opBranch that has a next alternative and whose own alternative begins with a
  // literal, the characters that literal may begin with (low byte, high byte; equal for a
  // case-sensitive one): on any other character the alternative fails at once, so it is passed
  // over without a choice frame. None for every other node, and always for the opBranch nodes
  // of general loops, whose passes must be recorded.
  TOffsetMap<uint16_t> branchLeads;

  // The general loop whose pass begins at `offset`, or whose opBack stands there; -1 for none.
  int32_t LoopPass(std::size_t offset) const {
    const int32_t* loop = loopPass.Find(offset);
    return loop ? *loop : -1;
  }
  int32_t BackLoop(std::size_t offset) const {
    const int32_t* loop = backLoop.Find(offset);
    return loop ? *loop : -1;
  }
  int32_t GeneralLoopCount() const { return static_cast<int32_t>(backLoop.Count()); }
  const TRepeatFacts* Repeat(std::size_t offset) const { return repeats.Find(offset); }
  std::size_t RepeatNumber(const TRepeatFacts* facts) const {
    return static_cast<std::size_t>(facts - repeats.Values().data());
  }
  const TCharSet* AheadSet(const TRepeatFacts* ahead) const {
    return ahead && ahead->set >= 0 ? &aheadSets[static_cast<std::size_t>(ahead->set)] : nullptr;
  }
  const TCharLoop* CharLoop(std::size_t offset) const { return charLoops.Find(offset); }
  const uint8_t* SetTable(std::size_t offset) const {
    const std::array<uint8_t, 256>* table = setTables.Find(offset);
    return table ? table->data() : nullptr;
  }
  uint16_t BranchLead(std::size_t offset) const {
    const uint16_t* lead = branchLeads.Find(offset);
    return lead ? *lead : 0;
  }
  // What the tables hold, in bytes.
  std::size_t MemoryBytes() const {
    return loopPass.MemoryBytes() + backLoop.MemoryBytes() + charLoops.MemoryBytes() +
           repeats.MemoryBytes() + aheadSets.capacity() * sizeof(TCharSet) +
           setTables.MemoryBytes() + branchLeads.MemoryBytes();
  }
};

// Fills every table for the program of `size` bytes; the case companion gives the other first
// character of a case-insensitive alternative.
void MapNodes(const uint8_t* program, int32_t size, TCaseInverter caseInverter,
              const void* caseInverterContext, TNodeTables& tables);

// The characters that the node of one character at `offset` takes, where it is one and its
// operand lies whole inside the program of `size` bytes: false for every other node, and for
// case-insensitive ones, whose other case comes from the case companion at match time. Code 0
// stands for the subject's end and is no character a node takes, but may be in the set.
bool OneCharSetAt(const uint8_t* program, int32_t size, int64_t offset, TCharSet& set);

// The offset of the opLiteral or opLiteralCI node that the chain from `offset` reaches through
// opComment nodes only, with at least `chars` characters inside the program; -1 where the chain
// meets anything else first.
int64_t LeadLiteralAt(const uint8_t* program, int32_t size, int64_t offset, int32_t chars);

}  // namespace tregex

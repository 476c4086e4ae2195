// The start analysis of a program just emitted: where a match can begin, and what it contains.
#pragma once

#include <cstdint>

namespace tregex {

class TProgram;
class TRegex;
struct TCharSet;

// Adds the characters with which a match can begin at a node that consumes one (or at "$",
// which holds before its separators and at the end); false for any other opcode. The node's
// operand must lie inside the program.
bool AddLeadChars(const uint8_t* node, const TProgram& program, TCharSet& set);

// Fills program.start: the first-character set (a walk over the program, which raises 1001
// through `owner` on a value that is no opcode), the first character and the anchored start of
// a program with one top-level alternative, and, when the pattern begins with a repeated piece
// (flagStartsWithStar), the longest literal on its top-level chain. The set reads the line
// separators and the case companion from program.match.
void AnalyseStart(TRegex& owner, TProgram& program, uint32_t patternFlags);

}  // namespace tregex

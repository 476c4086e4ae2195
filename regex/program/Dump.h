// The readable dump of a compiled program, for tests, tools and people.
#pragma once

#include <cstdint>
#include <string>

namespace tregex {

struct TStartAnalysis;

// The opcode's name ("opBranch", "opOpen3", ...); "reserved42" for a reserved value.
std::string OpcodeName(uint8_t op);

// One node per line (offset, opcode name, link target, operand), nodes in address order.
// Stops at the block's end or at a reserved opcode (which it names); never reads past `size`.
std::string DumpProgram(const uint8_t* program, int32_t size);
// A program's start analysis: firstChar, anchoredStart, mustLiteral and firstCharSet, one per
// line.
std::string DumpStartAnalysis(const TStartAnalysis& start);
// A set as a bracket expression of ranges, non-printable codes as \xNN ("[0-9A-Z_a-z]").
std::string DescribeCharSet(const uint8_t* bits32);

}  // namespace tregex

// The literal nodes that can drive a search from inside the program: an analysis of the bytes,
// for the planner (the automaton that runs from them is meta/InnerLiteral.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tregex {

// The literal nodes (at most kMaxInnerCandidates, in address order) that cut the program in
// two: every way from its start to its end goes through the node exactly once, nothing before
// it leads past it and nothing after it leads back. The first node of the only alternative is
// none of them (a program led by a literal has its own scan). Only the links and operands of
// the bytes are read; a program that does not lie back to back gives none.
std::vector<int32_t> InnerLiteralNodes(const uint8_t* bytes, int32_t size);
constexpr std::size_t kMaxInnerCandidates = 4;

}  // namespace tregex

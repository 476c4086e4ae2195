// The planner: what a search derives from a program once, before its first search.
#pragma once

#include <string>

namespace tregex {

class TProgram;

// Fills the program's node tables, its word set and its search plan (how start positions are
// found), and marks it planned. Every operand is read only after its node is known to lie
// inside the program: a damaged program must reach the matcher's own checks, not a wrong plan.
void PlanSearch(TProgram& program, const std::string& wordChars);

}  // namespace tregex

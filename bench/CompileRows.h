// The compile rows: each engine compiles (and frees) many small patterns, or one large one.
#pragma once

#include <string>
#include <vector>

#include "Run.h"

namespace tvfbench {

// Patterns for the compile row: all different, all valid in every engine's syntax, and with
// the shapes the search rows use (alternation, classes, counted and complex repetition).
std::vector<std::string> CompilePatterns(const std::string& text, std::size_t count);

// Each selected engine compiles every pattern in turn (and frees it), as often as the budget
// allows; the cell is the median time per pattern, or what the engine rejected.
std::vector<Measure> MeasureCompile(const Options& opt, const Budget& budget, TEngines& engines,
                                    const std::vector<std::string>& patterns);

// The compile cells' ratios are to PCRE2's, or to RE2's where PCRE2 rejected the pattern.
const Measure& CompileBaseline(const std::vector<Measure>& cells);

}  // namespace tvfbench

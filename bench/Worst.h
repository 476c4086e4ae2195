// The worst shapes (tvf_bench --worst): back-references that run for minutes inside their
// bounds, generated automata of 5,000 to 20,000 NFA states, and the memory of compiling huge
// alternations and literals. Each case runs as a process of its own under tvf_bench_launch, so
// that its time limit ends it and its peak memory is its own.
#pragma once

#include <string>

#include "Run.h"

namespace tvfbench {

// Runs every case (those whose name holds opt.only), each limited to opt.timeout seconds (60
// when 0), and writes the table to standard output and opt.out.
int RunWorst(const Options& opt);

// One case, in the process the launcher started: builds its subject and pattern, compiles,
// counts every match and prints "worst KEY VALUE" lines for RunWorst to read.
int RunWorstCase(const std::string& name);

}  // namespace tvfbench

// The whole-process row: `tvregex count LITERAL FILE` against `grep -c LITERAL FILE` on a large
// generated file, each timed as a process from fork to exit, with its peak resident memory.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tvfbench {

struct ProcessCell {
  std::string command;  // as the table shows it
  bool ok = false;      // it ran to the end and printed the count expected
  double seconds = 0;   // median wall time
  long peakKiB = 0;     // the largest peak resident set of its runs
  std::string failure;  // what went wrong otherwise
};

struct ProcessRowResult {
  bool ran = false;
  std::size_t fileSize = 0;
  std::string literal;
  int runs = 0;
  std::vector<ProcessCell> cells;  // tvregex, then grep
  std::string note;                // why the row is missing
};

// `tvregex` is the tool's path (empty when it was not built), `launcher` tvf_bench_launch's,
// which runs each command; the file, `size` bytes of the English text repeated, is written
// into `workDir` and removed afterwards.
ProcessRowResult MeasureProcessRow(const std::string& launcher, const std::string& tvregex,
                                   const std::string& english, const std::string& workDir,
                                   std::size_t size, int runs);

}  // namespace tvfbench

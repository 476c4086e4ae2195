// The whole-process rows: `tvregex count PATTERN FILE` against `grep -c` and `rg -c` on a large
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

// One search, by each tool: tvregex, grep, ripgrep.
struct ProcessSearch {
  std::string pattern;  // none of them occurs in the file, so each tool reads it all
  std::vector<ProcessCell> cells;
};

struct ProcessRowResult {
  bool ran = false;
  std::size_t fileSize = 0;
  int runs = 0;
  std::vector<ProcessSearch> searches;
  std::string note;  // why the rows are missing
};

// One command run under the launcher (tvf_bench_launch), found through PATH, with LC_ALL=C.
struct TLaunched {
  bool started = false;
  int exitCode = -1;  // negative: the signal that ended it
  bool timedOut = false;
  std::string out;  // standard output and standard error together
  double seconds = 0;
  long peakKiB = 0;
};
// With `timeoutSeconds` nonzero, the launcher kills the command when that time has gone.
TLaunched Launch(const std::string& launcher, const std::vector<std::string>& argv,
                 int timeoutSeconds = 0);

// `tvregex` is the tool's path (empty when it was not built), `launcher` tvf_bench_launch's,
// which runs each command; the file, `size` bytes of the English text repeated, is written
// into `workDir` and removed afterwards.
ProcessRowResult MeasureProcessRow(const std::string& launcher, const std::string& tvregex,
                                   const std::string& english, const std::string& workDir,
                                   std::size_t size, int runs);

}  // namespace tvfbench

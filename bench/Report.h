// The report of a run: Markdown tables of the rows by class with TRegex's time over each peer's,
// the growth column, the summaries by peer and by class, the times, the compile rows, the
// give-up shapes, the Find command and the whole processes.
#pragma once

#include <string>
#include <vector>

#include "FindRow.h"
#include "ProcessRow.h"
#include "Run.h"

namespace tvfbench {

struct TReport {
  std::string haystacks;  // what the haystacks were, for the heading
  int reps = 0;
  std::vector<Result> results;
  std::size_t compileCount = 0;  // patterns in the compile row
  std::vector<Measure> compileCells = std::vector<Measure>(kEngines);
  std::vector<Measure> compileWords = std::vector<Measure>(kEngines);
  FindRowResult find;
  ProcessRowResult process;
};

std::string WriteReport(const TReport& report, const TEngines& engines);

// The rows as --list prints them: label, class, pattern and haystack; nothing timed.
std::string ListRows(const Options& opt, const std::vector<Row>& rows, THaystacks& haystacks);

}  // namespace tvfbench

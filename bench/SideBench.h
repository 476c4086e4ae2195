// What the side benchmarks (tvf_dfa_bench, tvf_prefilter_bench) share: their command line, the
// English text repeated to the size asked, and the cells of their tables.
#pragma once

#include <string>

namespace tvfbench {

struct TSideOptions {
  std::string path;  // the English text
  std::string only;  // rows whose label or pattern holds this, or every row
  double megabytes = 16;
  int runs = 5;
};

// Reads `--text FILE [--megabytes N] [--runs N] [--only LABEL]`. Returns 0 when the line is
// good, else the exit code after the usage went to standard error.
int ParseSideOptions(int argc, char** argv, const char* name, TSideOptions& options);

// The file as it is (`source`) and repeated to the megabytes asked (`text`); false, with a line
// on standard error, when the file cannot be read or is empty.
bool LoadSideText(const TSideOptions& options, const char* name, std::string& source,
                  std::string& text);

std::string Ms(double seconds);         // milliseconds, one decimal
std::string Ratio(double a, double b);  // a / b, two decimals

}  // namespace tvfbench

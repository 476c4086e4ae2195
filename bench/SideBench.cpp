// The side benchmarks' command line, text and table cells.
#include "SideBench.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include "Haystacks.h"

namespace tvfbench {

namespace {

int Usage(const char* name) {
  std::cerr << "usage: " << name << " --text FILE [--megabytes N] [--runs N] [--only LABEL]\n";
  return 2;
}

}  // namespace

// Options come in pairs, so a name with nothing after it gets the usage, as an unknown name does.
int ParseSideOptions(int argc, char** argv, const char* name, TSideOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage(name);
    if (a == "--text") {
      options.path = argv[++i];
    } else if (a == "--megabytes") {
      options.megabytes = std::atof(argv[++i]);
    } else if (a == "--runs") {
      // atoi gives 0 for text that is not a number, and the floor of 1 turns that into a single
      // run. Both benchmarks rely on at least one run to have a median.
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--only") {
      options.only = argv[++i];
    } else {
      return Usage(name);
    }
  }
  if (options.path.empty() || options.megabytes <= 0) return Usage(name);
  return 0;
}

bool LoadSideText(const TSideOptions& options, const char* name, std::string& source,
                  std::string& text) {
  std::ifstream in(options.path, std::ios::binary);
  // A file that cannot be opened yields an empty range here, so the one test below covers both a
  // missing and an empty file.
  source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (source.empty()) {
    std::cerr << name << ": cannot read " << options.path << "\n";
    return false;
  }
  // Fractions are allowed: 0.5 asks for 524288 bytes.
  text = RepeatTo(source, static_cast<std::size_t>(options.megabytes * 1024 * 1024));
  return true;
}

std::string Ms(double seconds) {
  char b[32];
  // For example, 0.0123 seconds becomes "12.3".
  std::snprintf(b, sizeof b, "%.1f", seconds * 1000);
  return b;
}

std::string Ratio(double a, double b) {
  char s[32];
  std::snprintf(s, sizeof s, "%.2f", a / b);
  return s;
}

}  // namespace tvfbench

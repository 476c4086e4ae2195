// The tables' number formats and the machine line.
#include "Format.h"

#include <sched.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace tvfbench {

std::string Fmt(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// Each tenfold step down in milliseconds gains a decimal, which keeps about three digits: 0.1234 s
// gives 123, 0.01234 s gives 12.3 and 0.001234 s gives 1.23. Below 1 ms the decimals stay at
// three, so 0.00005 s gives 0.050.
std::string FmtTime(double seconds) {
  const double ms = seconds * 1e3;
  if (ms >= 100) return Fmt(ms, 0);
  if (ms >= 10) return Fmt(ms, 1);
  if (ms >= 1) return Fmt(ms, 2);
  return Fmt(ms, 3);
}

std::string FmtRatio(double r) { return r >= 100 ? Fmt(r, 0) : r >= 10 ? Fmt(r, 1) : Fmt(r, 2); }

std::string MdEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '|')
      out += "\\|";
    else
      out += c;
  }
  return out;
}

double GeoMean(const std::vector<double>& ratios) {
  if (ratios.empty()) return 0;
  double sum = 0;
  // Adding logarithms gives the n-th root of the product without forming the product, which could
  // overflow: 2 and 8 give 4. The ratios must be positive.
  for (double r : ratios) sum += std::log(r);
  return std::exp(sum / static_cast<double>(ratios.size()));
}

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) {
      const auto colon = line.find(':');
      if (colon != std::string::npos) return line.substr(colon + 2);
    }
  }
  return "unknown CPU";
}

std::string ProcessorsLine() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return std::to_string(online) + " processors";
  const int usable = CPU_COUNT(&set);
  std::string line = std::to_string(usable) + " processors (nproc)";
  // With 4 processors in the mask and 16 online the line reads "4 processors (nproc) of the
  // machine's 16".
  if (online > usable) line += " of the machine's " + std::to_string(online);
  return line;
}

}  // namespace tvfbench

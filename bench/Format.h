// Numbers and text as the benchmark's Markdown tables write them, and the machine they ran on.
#pragma once

#include <string>
#include <vector>

namespace tvfbench {

std::string Fmt(double v, int digits);
std::string FmtTime(double seconds);  // in milliseconds, three significant digits or so
std::string FmtRatio(double r);
std::string MdEscape(const std::string& s);         // "|" escaped, for a table cell
double GeoMean(const std::vector<double>& ratios);  // 0 for none

std::string CpuModel();
// The processors this process may run on, as nproc counts them (its affinity mask, which a
// container or taskset narrows), and the machine's, where the two differ.
std::string ProcessorsLine();

}  // namespace tvfbench

// The Find command end to end: the plug-in's real click handler over the fake host, on a large
// document whose only hit lies near its end, next to the cost of copying that text once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tvfbench {

struct FindRowCase {
  std::string phrase;
  double findSeconds = 0;   // a Find in a window that has made Finds before
  double firstSeconds = 0;  // the first Find of a new window, the window's end included
};

struct FindRowResult {
  bool ran = false;
  std::size_t documentSize = 0;
  double copySeconds = 0;
  std::vector<FindRowCase> cases;
  std::string note;  // why the row is missing, or what was odd about it
};

// `base` is repeated to `megabytes` MiB to make the document.
FindRowResult MeasureFindRow(const std::string& base, int megabytes, int reps, double capSeconds);

}  // namespace tvfbench

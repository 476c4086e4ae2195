// Placeholders for the searching subcommands until the matcher is in.
#include <iostream>

#include "Commands.h"

int RunMatchCommand(const std::string&, const std::string&, int32_t, const std::string&) {
  std::cerr << "tvregex match: not built yet\n";
  return 2;
}

int RunCountCommand(const std::string&, const std::string&, const std::string&) {
  std::cerr << "tvregex count: not built yet\n";
  return 2;
}

int RunBatchCommand(std::istream&, std::ostream&) {
  std::cerr << "tvregex batch: not built yet\n";
  return 2;
}

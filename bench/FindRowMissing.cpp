// Stand-in for the Find row when the tree has no Find command and fake host to build it from.
#include "FindRow.h"

namespace tvfbench {

FindRowResult MeasureFindRow(const std::string&, int, int, double) {
  FindRowResult r;
  r.note = "The Find command row was not built: this tree has no Find command and fake host.";
  return r;
}

}  // namespace tvfbench

// The prefilters of the Windows build against their reference: the generated agreement of the
// unit tests as a plain program, which the Linux tests run under Wine. It prints the paths it
// ran and exits 1 at the first disagreement.
#include <cstdio>
#include <string>

#include "PrefilterCases.h"

int main() {
  const TCpuFeatures& host = HostCpuFeatures();
  std::printf("cpu sse2=%d ssse3=%d avx2=%d\n", host.sse2, host.ssse3, host.avx2);
  const TCaseCompanion ansi;
  const TCaseCompanion rotating(prefiltercases::RotateCase);
  int failures = 0;
  for (const prefiltercases::TScanUnderTest& scan : prefiltercases::ScansUnderTest()) {
    if (!prefiltercases::HostRuns(scan.cpu)) {
      std::printf("skipped %s\n", scan.name.c_str());
      continue;
    }
    prefiltercases::TRandom rnd(0x3133u + scan.name.size());
    const int sets = 1500;
    std::string why;
    for (int k = 0; k < sets && why.empty(); ++k) {
      const TCaseCompanion& companion = k % 4 == 3 ? rotating : ansi;
      prefiltercases::TGenerated g = prefiltercases::GenerateCase(rnd, companion, k % 2 ? 80 : 12);
      if (scan.singleFoldedLiteral) g = prefiltercases::SingleFolded(g);
      const auto find = scan.build(g.literals, companion);
      why = prefiltercases::CompareWithReference(g, g.subject.data(), companion, find, rnd);
      if (!why.empty()) why = "set " + std::to_string(k) + ": " + why;
    }
    if (why.empty()) {
      std::printf("ok %s\n", scan.name.c_str());
    } else {
      std::printf("FAILED %s\n%s\n", scan.name.c_str(), why.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

// libFuzzer target: the differential comparison with PCRE2. The input's bytes are the choices
// of the shared case generator (pattern, modifiers, subject, offsets); TRegex, with and
// without its search shortcuts, must give PCRE2's answer at every offset, apart from the
// classes of difference that the oracle documents and excludes.
#include "FuzzSupport.h"
#include "Oracle.h"

using namespace tregex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  tvf_oracle::ByteSource source(data, size);
  const tvf_oracle::Case c = tvf_oracle::GenerateCase(source);
  for (bool shortcuts : {true, false}) {
    const tvf_oracle::Verdict v = tvf_oracle::CompareWithPcre2(c, shortcuts);
    if (v.kind == tvf_oracle::Verdict::kDiffer)
      tvf_fuzz::Fault(
          shortcuts ? "TRegex and PCRE2 differ" : "TRegex without shortcuts and PCRE2 differ",
          v.detail);
  }
  return 0;
}

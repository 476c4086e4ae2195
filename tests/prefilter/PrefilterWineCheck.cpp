// The prefilters of the Windows build against their reference: the generated agreement of the
// unit tests as a plain program, which the Linux tests run under Wine, the literal plans that
// use them with the system's case companion, and the literal search on repetitive texts. It
// prints the paths it ran and exits 1 at the first disagreement.
#include <cstdio>
#include <string>

#include "PrefilterCases.h"
#include "Regex.h"
#include "RegexTestAccess.h"

using namespace tregex;

namespace {

// One search's groups 0 to 2 as text, "-" for no match.
std::string Answer(TRegex& re, int32_t offset) {
  if (!re.ExecPos(offset)) return "-";
  std::string out;
  for (int32_t g = 0; g < 3; ++g)
    out += std::to_string(re.MatchPosition(g)) + "+" + std::to_string(re.MatchLength(g)) + " ";
  return out;
}

// Word lists with ANSI letters beyond ASCII, whose other case the system gives: the literal
// plan's answer (which must be the one that answers) against the backtracker trying every start,
// from every offset. Empty when all agree.
std::string LiteralPlanDisagreement() {
  const char* const patterns[] = {"(?i)caf\xe9|\xc9t\xe9|ete", "\\b(?i)(na\xefve|NA\xcf)\\b",
                                  "Sherlock|Street|Holmes", "(?i)sherlock holmes|\xe0 la"};
  const std::string subject =
      "CAF\xc9 \xe9T\xc9 ete na\xcfve NA\xcf Mr. SHERLOCK HOLMES Street \xc0 LA Holmes";
  for (const char* pattern : patterns) {
    TRegex planned, alone;
    TRegexTestAccess::SetExecutorChoice(alone, TExecutorChoice::kBacktrack);
    TRegexTestAccess::SetSearchShortcuts(alone, false);
    for (TRegex* re : {&planned, &alone}) {
      re->SetExpression(pattern);
      re->SetInputString(subject);
    }
    for (int32_t offset = 1; offset <= static_cast<int32_t>(subject.size()) + 1; ++offset) {
      const std::string want = Answer(alone, offset);
      const std::string got = Answer(planned, offset);
      if (got != want || std::string(planned.LastExecutor()) != "literals")
        return std::string(pattern) + " from " + std::to_string(offset) + ": " + got + "(" +
               planned.LastExecutor() + ") against " + want;
    }
  }
  return "";
}

// The literal search on repetitive texts, where its quick scans hand over to the two-way
// search, against the standard library's find. Empty when all agree.
std::string RepetitiveDisagreement() {
  prefiltercases::TRandom rnd(27);
  for (int k = 0; k < 120; ++k) {
    const prefiltercases::TRepetitive r = prefiltercases::GenerateRepetitive(rnd, k);
    const char* const text = r.text.data();
    for (const std::size_t from : r.froms) {
      const std::size_t want = r.text.find(r.literal, from);
      const char* got =
          FindLiteralText(text + from, text + r.text.size(), r.literal.data(), r.literal.size());
      if ((got ? static_cast<std::size_t>(got - text) : std::string::npos) != want)
        return "unit \"" + prefiltercases::Hex(r.unit) + "\", literal of " +
               std::to_string(r.literal.size()) + ", text of " + std::to_string(r.text.size()) +
               " from " + std::to_string(from);
    }
  }
  return "";
}

// The literal scan over texts of every kind on every path this processor has. Empty when all
// agree.
std::string LiteralScanDisagreement() {
  std::string kept;
  for (const prefiltercases::TCpuLevel& level : prefiltercases::CpuLevels()) {
    if (!prefiltercases::HostRuns(level.cpu)) continue;
    prefiltercases::TRandom rnd(33);
    const std::string why = prefiltercases::LiteralScanDisagreement(rnd, WidestPath(level.cpu),
                                                                    [&kept](const std::string& s) {
                                                                      kept = s;
                                                                      return kept.data();
                                                                    });
    if (!why.empty()) return std::string(level.name) + ": " + why;
  }
  return "";
}

}  // namespace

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
  const struct {
    const char* name;
    std::string why;
  } checks[] = {{"literal plan", LiteralPlanDisagreement()},
                {"literal on repetitive texts", RepetitiveDisagreement()},
                {"literal scan on the kinds of text", LiteralScanDisagreement()}};
  for (const auto& check : checks) {
    if (check.why.empty()) {
      std::printf("ok %s\n", check.name);
    } else {
      std::printf("FAILED %s\n%s\n", check.name, check.why.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

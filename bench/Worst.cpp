// The worst shapes: the cases, the one-case process, and the table of their figures.
#include "Worst.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include "Format.h"
#include "ProcessRow.h"
#include "Regex.h"

namespace tvfbench {
namespace {

using tregex::ERegex;
using tregex::TRegex;

struct TWorstCase {
  std::string name;  // as --worst-case names it
  std::string group;
  std::string shown;    // the pattern as the table shows it
  std::string subject;  // the subject as the table describes it
  std::function<std::string()> pattern;
  std::function<std::string()> text;
  bool nfa = false;  // whether to show the NFA's size (the plan tells it)
};

constexpr std::size_t kMiB = 1u << 20;

// `bytes` of random "a" and "b".
std::string AbText(std::size_t bytes, uint64_t seed) {
  TSplitMix rng(seed);
  std::string out(bytes, 'a');
  for (std::size_t i = 0; i < bytes; i += 64) {
    const uint64_t bits = rng.Next();
    for (std::size_t k = 0; k < 64 && i + k < bytes; ++k) out[i + k] = (bits >> k) & 1 ? 'b' : 'a';
  }
  return out;
}

// Random lower-case words of 3 to 10 letters joined by "|", to about `bytes`: a pasted list.
std::string WordAlternation(std::size_t bytes, uint64_t seed) {
  TSplitMix rng(seed);
  std::string out;
  out.reserve(bytes + 16);
  while (out.size() < bytes) {
    if (!out.empty()) out += '|';
    for (uint32_t n = 3 + rng.Below(8); n > 0; --n) out += static_cast<char>('a' + rng.Below(26));
  }
  return out;
}

std::string Megabytes(std::size_t mb) { return std::to_string(mb) + " MiB"; }

std::vector<TWorstCase> Cases() {
  std::vector<TWorstCase> cases;
  // Back-references: no automaton can take them, and the subject is built so that every way
  // fails only at its end: N "a" and then "!b".
  const char* const backReferences[] = {"^(a+)\\1*$", "^(a+)+\\1$", "(a+)\\1*b"};
  for (const char* p : backReferences) {
    for (std::size_t mb : {1, 3, 10}) {
      const std::string pattern = p;
      cases.push_back({"backref " + pattern + " " + Megabytes(mb), "back-reference", pattern,
                       Megabytes(mb) + ": \"a\" repeated, then \"!b\"",
                       [pattern] { return pattern; },
                       [mb] { return std::string(mb * kMiB - 2, 'a') + "!b"; }});
    }
  }
  // Automata of 5,000 to 20,000 NFA states over random a and b: counted repeats that make the
  // DFA's states many, and a generated pattern whose DFA thrashes its cache.
  const char* const automata[] = {
      "[ab]*a[ab]{5000}b",
      "(bbb(bb{16,35}?a?|bb?\\D*?){4,}|b+[b][ab]*[ab]){7,40}(\\B)[^a]^|[^ab]{4,44}bbba{27,38}a|"
      "(.ba|(.a{18,36}((?m)^(\\w*[a]{5,}?\\b\\A){4,12}bbb+|\\D?)?"
      "?))bb*",
      "[ab]*a[ab]{15000}b",
      "(a[ab]{0,48}b|b[ab]{0,48}a){100}",
  };
  for (const char* p : automata) {
    for (std::size_t mb : {1, 10}) {
      const std::string pattern = p;
      TWorstCase c{"automaton " + pattern.substr(0, 24) + " " + Megabytes(mb),
                   "automaton",
                   pattern,
                   Megabytes(mb) + " of random a and b",
                   [pattern] { return pattern; },
                   [mb] { return AbText(mb * kMiB, 0xab); }};
      c.nfa = true;
      cases.push_back(c);
    }
  }
  // Compiling what a user may paste: the process's peak memory with a pattern of one
  // character is the base that the others are measured from.
  const auto letters = [] { return MakeLetters(kMiB, 0x1e77e5); };
  cases.push_back({"compile base", "compile memory", "a", "1 MiB of random letters",
                   [] { return std::string("a"); }, letters});
  for (std::size_t mb : {1, 10, 50}) {
    cases.push_back({"compile words " + Megabytes(mb), "compile memory",
                     Megabytes(mb) + " of random words joined by |", "1 MiB of random letters",
                     [mb] { return WordAlternation(mb * kMiB, 0x3011 + mb); }, letters});
    cases.push_back({"compile literal " + Megabytes(mb), "compile memory",
                     Megabytes(mb) + " of random letters, one literal", "1 MiB of random letters",
                     [mb] { return MakeLetters(mb * kMiB, 0x11 + mb); }, letters});
  }
  return cases;
}

// The NFA's size as the plan describes it ("11380 states"), or why there is none.
std::string NfaSize(TRegex& re) {
  const std::string plan = re.DescribePlan();
  const std::size_t at = plan.find("nfa: ");
  if (at == std::string::npos) return "";
  std::string line = plan.substr(at + 5, plan.find('\n', at) - at - 5);
  return line.substr(0, line.find(','));
}

// Adds an executor's name to the comma-separated list of those that answered, once each;
// whether the list grew.
bool NoteExecutor(const std::string& name, std::string& list) {
  if (name == "none" || ("," + list + ",").find("," + name + ",") != std::string::npos)
    return false;
  list += (list.empty() ? "" : ",") + name;
  return true;
}

// What a case's process printed: "worst KEY VALUE" lines.
std::map<std::string, std::string> ReadAnswer(const std::string& out) {
  std::map<std::string, std::string> answer;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("worst ", 0) != 0) continue;
    const std::size_t space = line.find(' ', 6);
    answer[line.substr(6, space - 6)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return answer;
}

std::string SecondsCell(const std::map<std::string, std::string>& answer, const std::string& key) {
  const auto it = answer.find(key);
  return it == answer.end() ? "–" : Fmt(std::atof(it->second.c_str()), 3) + " s";
}

std::string Field(const std::map<std::string, std::string>& answer, const std::string& key) {
  const auto it = answer.find(key);
  return it == answer.end() || it->second.empty() ? "–" : it->second;
}

}  // namespace

int RunWorstCase(const std::string& name) {
  for (const TWorstCase& c : Cases()) {
    if (c.name != name) continue;
    const std::string pattern = c.pattern();
    const std::string text = c.text();
    TRegex re;
    std::string executors;
    auto t0 = Clock::now();
    try {
      re.SetExpression(pattern);
      re.Compile();
      std::printf("worst compile %.6f\n", Seconds(t0, Clock::now()));
      if (c.nfa) std::printf("worst nfa %s\n", NfaSize(re).c_str());
      std::fflush(stdout);
      re.SetInputString(text);
      t0 = Clock::now();
      // A find-all, as the editor's repeated Find and the main rows run it.
      int64_t count = 0;
      for (int32_t offset = 1; offset <= static_cast<int32_t>(text.size()) + 1;) {
        const bool found = re.ExecPos(offset);
        // Said as soon as it changes, so that a case the time limit ends still names it.
        if (NoteExecutor(re.LastExecutor(), executors)) {
          std::printf("worst executor %s\n", executors.c_str());
          std::fflush(stdout);
        }
        if (!found) break;
        ++count;
        offset = re.MatchPosition(0) + std::max(re.MatchLength(0), 1);
      }
      std::printf("worst search %.6f\nworst answer %lld %s\n", Seconds(t0, Clock::now()),
                  static_cast<long long>(count), count == 1 ? "match" : "matches");
    } catch (const ERegex& e) {
      NoteExecutor(re.LastExecutor(), executors);  // the one that met its bound
      std::printf("worst search %.6f\nworst answer error %d\n", Seconds(t0, Clock::now()), e.code);
    } catch (const std::bad_alloc&) {
      std::printf("worst answer out of memory\n");
    }
    std::printf("worst executor %s\n", executors.c_str());
    return 0;
  }
  std::cerr << "tvf_bench: no worst case named " << name << "\n";
  return 2;
}

int RunWorst(const Options& opt) {
  const int timeout = opt.timeout > 0 ? static_cast<int>(opt.timeout) : 60;
  std::ostringstream md;
  md << "The worst shapes, one process each under tvf_bench_launch, at most " << timeout
     << " s each; a find-all over the subject (compiling timed apart); peak resident memory "
        "from wait4. Machine: "
     << CpuModel() << ", " << ProcessorsLine() << ".\n\n"
     << "| group | pattern | subject | compile | search | answer | executor | NFA | peak memory "
        "| over the base, per pattern byte |\n|---|---|---|---:|---:|---|---|---|---:|---:|\n";
  // The launcher runs this program again, by its path: /proc/self/exe would be the launcher.
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
    std::cerr << "tvf_bench: cannot find its own program\n";
    return 2;
  }
  long basePeakKiB = 0;
  for (const TWorstCase& c : Cases()) {
    if (!opt.only.empty() && c.name.find(opt.only) == std::string::npos) continue;
    std::cerr << "  " << c.name << std::flush;
    const TLaunched r = Launch(TVF_BENCH_LAUNCH, {self, "--worst-case", c.name}, timeout);
    std::map<std::string, std::string> answer = ReadAnswer(r.out);
    std::string result = Field(answer, "answer");
    if (!r.started)
      result = "did not start";
    else if (r.timedOut)
      result = "no answer in " + std::to_string(timeout) + " s";
    else if (r.exitCode != 0)
      result = r.exitCode < 0 ? "died of signal " + std::to_string(-r.exitCode)
                              : "exit " + std::to_string(r.exitCode);
    std::cerr << ": " << result << " [" << Fmt(r.seconds, 1) << " s]\n";
    if (c.name == "compile base" && r.started && r.exitCode == 0) basePeakKiB = r.peakKiB;
    std::string perByte = "";
    if (c.group == "compile memory" && c.name != "compile base" && basePeakKiB && r.started) {
      const double patternBytes = static_cast<double>(c.pattern().size());
      perByte = Fmt(static_cast<double>(r.peakKiB - basePeakKiB) * 1024.0 / patternBytes, 1);
    }
    std::string shown = c.shown.size() > 64 ? c.shown.substr(0, 40) + "…" : c.shown;
    md << "| " << c.group << " | `" << MdEscape(shown) << "` | " << c.subject << " | "
       << SecondsCell(answer, "compile") << " | " << SecondsCell(answer, "search") << " | "
       << result << " | " << Field(answer, "executor") << " | " << Field(answer, "nfa") << " | "
       << (r.started ? Fmt(r.peakKiB / 1024.0, 1) + " MiB" : "–") << " | " << perByte << " |\n";
  }
  std::cout << md.str();
  if (!opt.out.empty()) std::ofstream(opt.out, std::ios::binary) << md.str();
  return 0;
}

}  // namespace tvfbench

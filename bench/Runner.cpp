// tvf_bench: TRegex against PCRE2 (interpreter and JIT), RE2, Boost.Regex and std::regex on
// the same haystack in the same run, printed as a Markdown table of medians and ratios.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Engines.h"
#include "FindRow.h"

namespace tvfbench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

struct Options {
  bool quick = false;
  bool check = false;  // counts only: every engine once, exit 1 on an unexplained difference
  std::string data;
  std::string out;
  std::string only;     // run only rows whose label contains this
  std::string engines;  // comma-separated engine names to measure (all when empty), for profiles
  double megabytes = 0;
};

// A pattern given to one engine in another spelling, because the engine cannot express this
// engine's meaning directly; the note says so in the table.
struct Override {
  std::string engine;
  std::string pattern;
  std::string note;
};

// A count difference that is understood: the engine's semantics differ from this engine's on
// the haystack in a way that no option maps away.
struct KnownDifference {
  std::string engine;
  std::string reason;
};

struct Row {
  std::string label;
  std::string pattern;
  std::string needle;  // for the literal rows: the plain substring that memmem looks for
  std::vector<Override> overrides;
  std::vector<KnownDifference> known;
};

std::vector<Row> Rows() {
  const std::string names7 = "Sherlock|Holmes|Watson|Irene|Adler|John|Baker";
  std::vector<Row> rows = {
      {"literal, rare", "Scotland Yard", "Scotland Yard", {}, {}},
      {"literal, common", "the", "the", {}, {}},
      {"literal, case-insensitive", "(?i)sherlock holmes", "", {}, {}},
      {"2 names", "Sherlock|Street", "", {}, {}},
      {"3 names", "Sherlock|Holmes|Watson", "", {}, {}},
      {"7 names", names7, "", {}, {}},
      {"2 names, case-insensitive", "(?i)Sherlock|Street", "", {}, {}},
      {"3 names, case-insensitive", "(?i)Sherlock|Holmes|Watson", "", {}, {}},
      {"7 names, case-insensitive", "(?i)" + names7, "", {}, {}},
      {"prefixes", "Sher[a-z]+|Hol[a-z]+", "", {}, {}},
      {"word before", "\\w+\\s+Holmes", "", {}, {}},
      {"words around", "\\w+\\s+Holmes\\s+\\w+", "", {}, {}},
      {"counted class", "[a-q][^u-z]{13}x", "", {}, {}},
      {"suffix", "[a-zA-Z]+ing", "", {}, {}},
      {"suffix, spaced", "\\s[a-zA-Z]{0,12}ing\\s", "", {}, {}},
      {"word ending in n", "\\b\\w+n\\b", "", {}, {}},
      {"quotes", "[\"'][^\"']{0,30}[?!.][\"']", "", {}, {}},
      {"two names near", "Holmes.{0,25}Watson|Watson.{0,25}Holmes", "", {}, {}},
      {"line anchors", "(?m)^Sherlock Holmes|Sherlock Holmes$", "",
       // RE2's "$" under (?m) is a line end before LF only; this text ends lines with CR LF.
       {{"RE2", "(?m)^Sherlock Holmes|Sherlock Holmes(?:\\r|$)",
         "RE2: `$` spelt `(?:\\r|$)` (its (?m) knows LF only)"}},
       {}},
      {"complex loop", "(\\w+\\s+){2}Holmes", "", {}, {}},
      {"no match", "Holmes\\s+Moriarty", "", {}, {}},
      {"no match, no literal", "\\d{4}-\\d\\d-\\d\\d", "", {}, {}},
  };
  return rows;
}

// Patterns for the compile row: all different, all valid in every engine's syntax, and with
// the shapes the search rows use (alternation, classes, counted and complex repetition).
std::vector<std::string> CompilePatterns(const std::string& text, std::size_t count) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      word += c;
    } else {
      if (word.size() >= 4 && word.size() <= 12) words.push_back(word);
      word.clear();
    }
    if (words.size() >= 4 * count) break;
  }
  std::vector<std::string> patterns;
  for (std::size_t i = 0; patterns.size() < count && i + 3 < words.size(); ++i) {
    const std::string& a = words[i];
    const std::string& b = words[i + 1];
    const std::string& c = words[i + 2];
    switch (i % 6) {
      case 0: patterns.push_back(a + "\\s+" + b); break;
      case 1: patterns.push_back("(?i)" + a + "|" + b + "|" + c); break;
      case 2: patterns.push_back("[a-z]{2," + std::to_string(3 + i % 7) + "}" + a); break;
      case 3: patterns.push_back("\\b" + a + "\\w*\\b"); break;
      case 4: patterns.push_back("(" + a + "|" + b + ")+\\d"); break;
      case 5: patterns.push_back("[\"'][^\"']{0," + std::to_string(i % 40) + "}" + a + "[?!.]"); break;
    }
  }
  return patterns;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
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

struct Measure {
  bool ok = false;
  double seconds = 0;  // median, scaled to the whole haystack
  int64_t count = -1;
  std::size_t slice = 0;  // when nonzero, the count is over the first `slice` bytes only
  int64_t sliceReferenceCount = -1;  // TRegex's count over the same slice
  std::string note;
};

struct Budget {
  int reps;
  double capSeconds;  // repetitions of one cell stop once this much time has gone
};

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const std::size_t n = times.size();
  return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

// Median of up to `reps` runs of `run`; stops early once the cap is spent, after one run.
double MedianOf(const std::function<void()>& run, const Budget& budget) {
  std::vector<double> times;
  const auto begin = Clock::now();
  for (int i = 0; i < budget.reps; ++i) {
    const auto t0 = Clock::now();
    run();
    times.push_back(Seconds(t0, Clock::now()));
    if (Seconds(begin, Clock::now()) > budget.capSeconds) break;
  }
  return Median(times);
}

struct Slice {
  std::size_t size = 0;
  double exponent = 1;         // how the probe's time grew with its size (1 = linear)
  double projectedSeconds = 0;  // one run over the whole haystack, from the probes
};

// How much of the haystack an engine is timed on. std::regex always gets a slice sized for a
// short run; any engine whose run over the whole haystack would take too long gets one too.
// Two probes, at a size and at half of it, tell whether the cost is linear: a find-all that
// does work proportional to the subject for every match is quadratic, and projecting it
// linearly would both hide that and choose a slice far too large.
Slice PickSlice(Engine& engine, const std::string& hay, bool isStdRegex, const Options& opt) {
  Slice s;
  s.size = hay.size();
  if (opt.check) {
    if (isStdRegex) s.size = std::min<std::size_t>(hay.size(), 64 * 1024);
    return s;
  }
  const double allowed = isStdRegex ? (opt.quick ? 0.08 : 0.4) : (opt.quick ? 1.5 : 10.0);
  const std::size_t probe =
      std::min<std::size_t>(hay.size(), isStdRegex ? 64 * 1024 : opt.quick ? 256 * 1024 : 1u << 20);
  std::string why;
  auto timeOn = [&](std::size_t n) {
    engine.SetHaystack(hay.data(), n);
    const auto t0 = Clock::now();
    engine.CountAll(why);
    return std::max(Seconds(t0, Clock::now()), 1e-7);
  };
  const double tHalf = timeOn(probe / 2);
  const double tFull = timeOn(probe);
  // Below a millisecond the ratio is mostly noise; such an engine is fast enough anyway.
  double k = tFull > 1e-3 ? std::log2(tFull / tHalf) : 1.0;
  k = k > 1.3 ? std::min(k, 3.0) : 1.0;
  const double ratio = static_cast<double>(hay.size()) / static_cast<double>(probe);
  s.exponent = k;
  s.projectedSeconds = tFull * std::pow(ratio, k);
  if (s.projectedSeconds > allowed) {
    const double fits = static_cast<double>(probe) * std::pow(allowed / tFull, 1.0 / k);
    s.size = std::clamp<std::size_t>(static_cast<std::size_t>(fits), 64 * 1024, hay.size());
  }
  return s;
}

int64_t MemmemCount(const std::string& hay, const std::string& needle) {
  int64_t count = 0;
  const char* p = hay.data();
  const char* end = hay.data() + hay.size();
  while (const void* hit = memmem(p, static_cast<std::size_t>(end - p), needle.data(), needle.size())) {
    ++count;
    p = static_cast<const char*>(hit) + needle.size();
  }
  return count;
}

std::string Fmt(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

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
    if (c == '|') out += "\\|";
    else out += c;
  }
  return out;
}

std::string FmtBytes(std::size_t n) {
  return n >= (1u << 20) ? Fmt(n / 1048576.0, 1) + " MiB" : Fmt(n / 1024.0, 0) + " KiB";
}

bool Selected(const Options& opt, const Engine& engine) {
  return opt.engines.empty() ||
         opt.engines.find("," + std::string(engine.Name()) + ",") != std::string::npos;
}

int Main(int argc, char** argv) {
  Options opt;
  opt.data = std::string(TVF_BENCH_DATA) + "/sherlock.txt";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "tvf_bench: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--quick") opt.quick = true;
    else if (a == "--check") opt.check = true;
    else if (a == "--data") opt.data = value();
    else if (a == "--out") opt.out = value();
    else if (a == "--only") opt.only = value();
    else if (a == "--engines") opt.engines = "," + value() + ",";
    else if (a == "--mb") opt.megabytes = std::atof(value().c_str());
    else {
      std::cerr << "usage: tvf_bench [--quick] [--check] [--mb N] [--data FILE] [--out FILE] "
                   "[--only TEXT] [--engines A,B]\n";
      return 2;
    }
  }

  const std::string base = ReadFile(opt.data);
  if (base.empty()) {
    std::cerr << "tvf_bench: cannot read the haystack " << opt.data << "\n";
    return 2;
  }
  double mb = opt.megabytes > 0 ? opt.megabytes : opt.check ? 1 : opt.quick ? 4 : 16;
  const std::size_t copies =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(mb * 1048576.0 / base.size())));
  std::string hay;
  hay.reserve(copies * base.size());
  for (std::size_t i = 0; i < copies; ++i) hay += base;

  const Budget budget = opt.check ? Budget{1, 0} : opt.quick ? Budget{3, 1.0} : Budget{7, 4.0};

  std::vector<std::unique_ptr<Engine>> engines;
  engines.push_back(MakeTRegex());
  engines.push_back(MakePcre2(false));
  engines.push_back(MakePcre2(true));
  engines.push_back(MakeRe2());
  engines.push_back(MakeBoost());
  engines.push_back(MakeStdRegex());
  const std::size_t kTRegex = 0, kPcre2 = 1, kBoost = 4, kStd = 5;
  const std::size_t nEngines = engines.size();
  // Counts over a slice are checked against TRegex over the same slice (PCRE2 for TRegex's).
  std::unique_ptr<Engine> sliceReference = MakeTRegex();
  std::unique_ptr<Engine> sliceReferenceForTRegex = MakePcre2(false);

  std::cerr << "tvf_bench: haystack " << FmtBytes(hay.size()) << " (" << copies << " copies of "
            << opt.data << ")\n";

  struct Result {
    Row row;
    std::vector<Measure> cells;
    Measure memmemCell;
    std::vector<std::string> notes;
  };
  std::vector<Result> results;
  bool unexplained = false;

  for (const Row& row : Rows()) {
    if (!opt.only.empty() && row.label.find(opt.only) == std::string::npos &&
        row.pattern != opt.only)
      continue;
    std::cerr << "  " << row.label << ": " << row.pattern << "\n";
    Result res{row, std::vector<Measure>(nEngines), {}, {}};
    // First every engine compiles the pattern and gets its haystack (a slice when needed).
    std::vector<std::size_t> sizes(nEngines, 0);
    for (std::size_t e = 0; e < nEngines; ++e) {
      Engine& engine = *engines[e];
      Measure& m = res.cells[e];
      if (!Selected(opt, engine)) continue;
      std::string pattern = row.pattern;
      for (const Override& o : row.overrides) {
        if (o.engine == engine.Name()) {
          pattern = o.pattern;
          res.notes.push_back(o.note);
        }
      }
      std::string why;
      if (!engine.Prepare(pattern, why)) {
        m.note = std::string(engine.Name()) + " rejects the pattern: " + why;
        res.notes.push_back(m.note);
        continue;
      }
      const Slice slice = PickSlice(engine, hay, e == kStd, opt);
      const std::size_t size = slice.size;
      engine.SetHaystack(hay.data(), size);
      sizes[e] = size;
      if (size < hay.size()) {
        m.slice = size;
        Engine& reference = e == kTRegex ? *sliceReferenceForTRegex : *sliceReference;
        std::string w;
        if (reference.Prepare(row.pattern, w)) {
          reference.SetHaystack(hay.data(), size);
          m.sliceReferenceCount = reference.CountAll(w);
        }
        std::string note = std::string(engine.Name()) + ": " + FmtBytes(size) +
                           " slice, time scaled ×" + Fmt(static_cast<double>(hay.size()) / size, 1);
        if (slice.exponent > 1)
          note += " although its cost grows as size^" + Fmt(slice.exponent, 1) +
                  " here, so the whole haystack would take far longer (about " +
                  Fmt(slice.projectedSeconds, 0) + " s a run)";
        res.notes.push_back(note);
      }
    }
    // Then rounds of one run per engine, so that a change in the machine's pace (other work,
    // clock speed) falls on every engine of the row alike instead of on one of them.
    std::vector<std::vector<double>> times(nEngines);
    std::vector<int64_t> counts(nEngines, -1);
    std::vector<std::string> errors(nEngines);
    std::vector<bool> failed(nEngines, false);
    std::vector<double> spent(nEngines, 0);
    for (int round = 0; round < budget.reps; ++round) {
      bool any = false;
      for (std::size_t e = 0; e < nEngines; ++e) {
        if (sizes[e] == 0 || failed[e] || (round > 0 && spent[e] > budget.capSeconds)) continue;
        any = true;
        const auto t0 = Clock::now();
        counts[e] = engines[e]->CountAll(errors[e]);
        const double t = Seconds(t0, Clock::now());
        times[e].push_back(t);
        spent[e] += t;
        if (counts[e] < 0) failed[e] = true;
      }
      if (!any) break;
    }
    for (std::size_t e = 0; e < nEngines; ++e) {
      Measure& m = res.cells[e];
      if (sizes[e] == 0) continue;
      if (failed[e]) {
        m.note = std::string(engines[e]->Name()) + " fails: " + errors[e];
        res.notes.push_back(m.note);
        continue;
      }
      m.ok = true;
      m.count = counts[e];
      m.seconds = Median(times[e]) * static_cast<double>(hay.size()) / static_cast<double>(sizes[e]);
    }
    // Cross-check of the counts against TRegex's, or PCRE2's when TRegex failed or was timed
    // on a slice only.
    const bool tregexWhole = res.cells[kTRegex].ok && !res.cells[kTRegex].slice;
    const Measure& ref = tregexWhole ? res.cells[kTRegex] : res.cells[kPcre2];
    const char* refName = tregexWhole ? "TRegex" : "PCRE2";
    for (std::size_t e = 0; e < nEngines; ++e) {
      const Measure& m = res.cells[e];
      if (!m.ok) continue;
      const int64_t expected =
          m.slice ? m.sliceReferenceCount : ref.ok && !ref.slice ? ref.count : -1;
      if (expected < 0 || m.count == expected) continue;
      std::string reason = "unexplained";
      for (const KnownDifference& k : row.known)
        if (k.engine == engines[e]->Name()) reason = k.reason;
      if (reason == "unexplained") unexplained = true;
      res.notes.push_back(std::string(engines[e]->Name()) + " counts " + std::to_string(m.count) +
                          (m.slice ? std::string(" on its slice, ") + (e == kTRegex ? "PCRE2 " : "TRegex ")
                                   : std::string(", ") + refName + " ") +
                          std::to_string(expected) + ": " + reason);
    }
    if (!res.cells[kTRegex].ok && !res.cells[kTRegex].note.empty()) unexplained = true;
    if (!row.needle.empty()) {
      Measure& m = res.memmemCell;
      int64_t count = 0;
      m.seconds = MedianOf([&] { count = MemmemCount(hay, row.needle); }, budget);
      m.ok = true;
      m.count = count;
      if (ref.ok && !ref.slice && count != ref.count) {
        res.notes.push_back("memmem counts " + std::to_string(count));
        unexplained = true;
      }
    }
    results.push_back(std::move(res));
  }

  // Compile row: a fresh compiled pattern per input, freed again, for each engine.
  const std::size_t nCompile = opt.check ? 200 : opt.quick ? 1000 : 3000;
  const std::vector<std::string> compilePatterns = CompilePatterns(base, nCompile);
  std::vector<Measure> compileCells(nEngines);
  if (opt.only.empty() || std::string("compile").find(opt.only) != std::string::npos) {
    std::cerr << "  compile: " << compilePatterns.size() << " patterns\n";
    for (std::size_t e = 0; e < nEngines; ++e) {
      Engine& engine = *engines[e];
      if (!Selected(opt, engine)) continue;
      int rejected = 0;
      const double t = MedianOf(
          [&] {
            rejected = 0;
            for (const std::string& p : compilePatterns) rejected += engine.CompileOnce(p) ? 0 : 1;
          },
          budget);
      compileCells[e].ok = rejected == 0;
      compileCells[e].seconds = t / static_cast<double>(compilePatterns.size());
      if (rejected) {
        compileCells[e].note = std::string(engine.Name()) + " rejects " + std::to_string(rejected);
        unexplained = true;
      }
    }
  }

  FindRowResult find;
  if (!opt.check && (opt.only.empty() || std::string("Find").find(opt.only) != std::string::npos)) {
    std::cerr << "  Find command end to end\n";
    find = MeasureFindRow(base, opt.quick ? 16 : 64, budget.reps, budget.capSeconds);
  }

  // --- Output ---------------------------------------------------------------------------
  std::ostringstream md;
  md << "Haystack: " << FmtBytes(hay.size()) << " (sherlock.txt × " << copies
     << "); find all, medians of up to " << budget.reps << " runs. Machine: " << CpuModel()
     << ", " << std::thread::hardware_concurrency() << " threads (nproc), g++ " << __VERSION__
     << ", release build.\n\n";
  md << "Time of each engine as a ratio to PCRE2's interpreter (lower is faster):\n\n";
  md << "| pattern | matches |";
  for (auto& e : engines) md << " " << e->Name() << " |";
  md << " memmem | notes |\n|---|---:|";
  for (std::size_t e = 0; e < nEngines; ++e) md << "---:|";
  md << "---:|---|\n";
  std::vector<std::vector<double>> logs(nEngines);
  for (const Result& r : results) {
    const Measure& base0 = r.cells[kPcre2];
    const Measure& counted =
        r.cells[kTRegex].ok && !r.cells[kTRegex].slice ? r.cells[kTRegex] : r.cells[kPcre2];
    md << "| `" << MdEscape(r.row.pattern) << "` | "
       << (counted.ok ? std::to_string(counted.count) : "–") << " |";
    for (std::size_t e = 0; e < nEngines; ++e) {
      const Measure& m = r.cells[e];
      if (m.ok && base0.ok) {
        const double ratio = m.seconds / base0.seconds;
        logs[e].push_back(std::log(ratio));
        md << " " << FmtRatio(ratio) << " |";
      } else {
        md << " – |";
      }
    }
    if (r.memmemCell.ok && base0.ok) md << " " << FmtRatio(r.memmemCell.seconds / base0.seconds) << " |";
    else md << " |";
    std::string notes;
    for (const std::string& n : r.notes) notes += (notes.empty() ? "" : "; ") + MdEscape(n);
    md << " " << notes << " |\n";
  }
  md << "| **geometric mean** | |";
  std::vector<double> geo(nEngines, 0);
  for (std::size_t e = 0; e < nEngines; ++e) {
    if (logs[e].empty()) {
      md << " – |";
      continue;
    }
    double sum = 0;
    for (double l : logs[e]) sum += l;
    geo[e] = std::exp(sum / static_cast<double>(logs[e].size()));
    md << " **" << FmtRatio(geo[e]) << "** |";
  }
  md << " | over the search rows above |\n";
  if (compileCells[kPcre2].ok) {
    md << "| compile, " << compilePatterns.size() << " patterns | |";
    for (std::size_t e = 0; e < nEngines; ++e) {
      const Measure& m = compileCells[e];
      md << (m.ok ? " " + FmtRatio(m.seconds / compileCells[kPcre2].seconds) : std::string(" –"))
         << " |";
    }
    md << " | per pattern; the JIT column includes the JIT compilation |\n";
  }

  md << "\nMedian times in milliseconds (std::regex scaled from its slice; compile in µs per "
        "pattern):\n\n| pattern |";
  for (auto& e : engines) md << " " << e->Name() << " |";
  md << " memmem |\n|---|";
  for (std::size_t e = 0; e <= nEngines; ++e) md << "---:|";
  md << "\n";
  for (const Result& r : results) {
    md << "| `" << MdEscape(r.row.pattern) << "` |";
    for (const Measure& m : r.cells) md << " " << (m.ok ? FmtTime(m.seconds) : "–") << " |";
    md << " " << (r.memmemCell.ok ? FmtTime(r.memmemCell.seconds) : "") << " |\n";
  }
  if (compileCells[kPcre2].ok) {
    md << "| compile (µs per pattern) |";
    for (const Measure& m : compileCells) md << " " << (m.ok ? Fmt(m.seconds * 1e6, 2) : "–") << " |";
    md << " |\n";
  }

  if (find.ran) {
    md << "\nThe Find command end to end (fake host, the real `bFindClick`, \"Wrap at end of file\" ticked) on a "
       << FmtBytes(find.documentSize) << " document whose only hit is near the end:\n\n"
       << "| phrase | Find | one copy of the text | ratio |\n|---|---:|---:|---:|\n";
    for (const FindRowCase& c : find.cases) {
      md << "| `" << MdEscape(c.phrase) << "` | " << FmtTime(c.findSeconds) << " ms | "
         << FmtTime(find.copySeconds) << " ms | " << FmtRatio(c.findSeconds / find.copySeconds)
         << " |\n";
    }
    if (!find.note.empty()) md << "\n" << find.note << "\n";
  } else if (!find.note.empty()) {
    md << "\n" << find.note << "\n";
  }

  // Where TRegex stands against the performance goals, in one place.
  if (!results.empty() && results.front().cells[kPcre2].ok) {
    md << "\nTRegex against its goals: geometric mean over PCRE2's interpreter "
       << FmtRatio(geo[kTRegex]) << " (goal 0.8 or less)";
    double worst = 0;
    std::string worstRow;
    std::vector<std::string> behindBoost, behindMemmem;
    for (const Result& r : results) {
      const Measure& t = r.cells[kTRegex];
      if (!t.ok || !r.cells[kPcre2].ok) continue;
      const double ratio = t.seconds / r.cells[kPcre2].seconds;
      if (ratio > worst) {
        worst = ratio;
        worstRow = r.row.pattern;
      }
      if (r.cells[kBoost].ok && t.seconds >= r.cells[kBoost].seconds)
        behindBoost.push_back("`" + MdEscape(r.row.pattern) + "`");
      if (r.memmemCell.ok)
        behindMemmem.push_back("`" + MdEscape(r.row.pattern) + "` " +
                               FmtRatio(t.seconds / r.memmemCell.seconds) + "×");
    }
    md << "; worst row `" << MdEscape(worstRow) << "` at " << FmtRatio(worst) << " (goal 2 or less)";
    if (geo[kStd] > 0)
      md << "; std::regex / TRegex in geometric mean " << FmtRatio(geo[kStd] / geo[kTRegex])
         << " (goal 20 or more)";
    md << "; rows where Boost is as fast or faster: "
       << (behindBoost.empty() ? std::string("none") : "") ;
    for (std::size_t i = 0; i < behindBoost.size(); ++i) md << (i ? ", " : "") << behindBoost[i];
    md << "; literal rows over memmem: ";
    for (std::size_t i = 0; i < behindMemmem.size(); ++i) md << (i ? ", " : "") << behindMemmem[i];
    md << " (goal 1.5 or less)";
    if (compileCells[kPcre2].ok && compileCells[kTRegex].ok)
      md << "; compile over PCRE2's " << FmtRatio(compileCells[kTRegex].seconds / compileCells[kPcre2].seconds)
         << " (goal 1 or less)";
    md << ".\n";
  }

  std::cout << md.str();
  if (!opt.out.empty()) {
    std::ofstream out(opt.out, std::ios::binary);
    out << md.str();
  }
  if (opt.check && unexplained) {
    std::cerr << "tvf_bench: an engine disagrees with TRegex for no known reason\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace tvfbench

int main(int argc, char** argv) {
  try {
    return tvfbench::Main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "tvf_bench: " << e.what() << "\n";
    return 3;
  }
}

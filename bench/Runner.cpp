// tvf_bench: TRegex against PCRE2 (interpreter and JIT), RE2, Boost.Regex and std::regex on
// the same haystacks in the same run, printed as Markdown tables of ratios and medians.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Engines.h"
#include "FindRow.h"
#include "Haystacks.h"
#include "Measure.h"
#include "ProcessRow.h"
#include "Rows.h"

namespace tvfbench {
namespace {

struct Options {
  bool quick = false;
  bool check = false;  // counts only: every engine once, exit 1 on an unexplained difference
  bool list = false;   // print the rows and their haystacks, measure nothing
  std::string data;
  std::string out;
  std::string only;     // run only rows whose label contains this
  std::string engines;  // comma-separated engine names to measure (all when empty), for profiles
  double megabytes = 0;
};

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
      // clang-format off
      case 0: patterns.push_back(a + "\\s+" + b); break;
      case 1: patterns.push_back("(?i)" + a + "|" + b + "|" + c); break;
      case 2: patterns.push_back("[a-z]{2," + std::to_string(3 + i % 7) + "}" + a); break;
      case 3: patterns.push_back("\\b" + a + "\\w*\\b"); break;
      case 4: patterns.push_back("(" + a + "|" + b + ")+\\d"); break;
      case 5: patterns.push_back("[\"'][^\"']{0," + std::to_string(i % 40) + "}" + a + "[?!.]"); break;
        // clang-format on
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

int64_t MemmemCount(const std::string& hay, const std::string& needle) {
  int64_t count = 0;
  const char* p = hay.data();
  const char* end = hay.data() + hay.size();
  while (const void* hit =
             memmem(p, static_cast<std::size_t>(end - p), needle.data(), needle.size())) {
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
    if (c == '|')
      out += "\\|";
    else
      out += c;
  }
  return out;
}

// The pattern as the first cell of a row: a long one shortened, with its size.
std::string PatternCell(const Row& row) {
  const std::string shown = ShownPattern(row);
  std::string cell = "`" + MdEscape(shown) + "`";
  if (shown != row.pattern)
    cell += " (" + row.label + ", " + std::to_string(row.pattern.size()) + " bytes)";
  return cell;
}

bool Selected(const Options& opt, const Engine& engine) {
  return opt.engines.empty() ||
         opt.engines.find("," + std::string(engine.Name()) + ",") != std::string::npos;
}

enum : std::size_t { kTRegex, kPcre2, kJit, kRe2, kBoost, kStd, kEngines };

// Under a sanitizer every engine runs many times slower. The check compares counts, which a
// quarter of each haystack shows as well, and must end well within its test's time limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kCheckDivisor = 4;
#else
constexpr std::size_t kCheckDivisor = 1;
#endif

// The engine whose count stands for the row: the first in this order that answered on the
// whole haystack. TRegex comes first, since the table is about it.
constexpr std::size_t kReferenceOrder[] = {kTRegex, kPcre2, kRe2, kJit, kBoost, kStd};

struct Result {
  Row row;
  std::string haystack;  // as the table names it
  std::vector<Measure> cells;
  Measure memmemCell;
  std::vector<std::string> notes;
  std::size_t reference = kEngines;  // whose count the row shows; kEngines for none
  int64_t count = -1;                // that count, over the whole haystack
  std::size_t baseline = kEngines;   // whom the ratios are to; kEngines for none
};

// The text a row runs on: its haystack, cut short under --quick and --check where the row
// says so; `name` is set to how the table names it.
std::string HaystackFor(const Options& opt, const Row& row, THaystacks& haystacks,
                        std::string& name) {
  const std::string& whole = haystacks.Get(row.haystack);
  const std::size_t cut = opt.check   ? row.checkBytes / kCheckDivisor
                          : opt.quick ? row.quickBytes
                                      : 0;
  if (cut && cut < whole.size()) {
    name = row.haystack.substr(0, row.haystack.find(' ')) + " " + FmtBytes(cut);
    return whole.substr(0, cut);
  }
  name = haystacks.Describe(row.haystack);
  return whole;
}

// How much of the haystack engine `e` is timed on.
SlicePlan PlanFor(std::size_t e, const Options& opt, const Row& row) {
  SlicePlan plan;
  if (opt.check || row.givesUp) {
    // Counts only, or a small haystack on which the point is whether an engine answers.
    plan.probe = false;
    if (opt.check && e == kStd)
      plan.fixed = (row.checkBytes ? row.checkBytes / 8 : 64 * 1024) / kCheckDivisor;
    return plan;
  }
  // std::regex always gets a slice sized for a short run; any engine whose run over the whole
  // haystack would take too long gets one too.
  const bool isStd = e == kStd;
  plan.allowedSeconds = isStd ? (opt.quick ? 0.05 : 0.4) : (opt.quick ? 0.75 : 10.0);
  plan.probeSeconds = opt.quick ? 0.05 : 0.25;
  plan.probeMax = isStd ? 64 * 1024 : opt.quick ? 256 * 1024 : 1u << 20;
  return plan;
}

// One row: every selected engine compiles the pattern and is timed on the row's haystack.
void MeasureRow(const Options& opt, const Budget& budget, const std::string& hay,
                std::vector<std::unique_ptr<Engine>>& engines, Result& res, bool& unexplained) {
  const Row& row = res.row;
  // An engine without bounds of its own, and every engine on a shape that makes backtrackers
  // give up, runs in a child process: a crash or a search that never ends costs the cell only.
  const double timeout = row.givesUp ? (opt.check ? 1 : opt.quick ? 2 : 10) : 120;
  std::vector<std::size_t> sizes(kEngines, 0);  // in-process engines ready to run
  std::vector<std::vector<double>> times(kEngines);
  std::vector<double> spent(kEngines, 0);
  for (std::size_t e = 0; e < kEngines; ++e) {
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
    const SlicePlan plan = PlanFor(e, opt, row);
    if (row.givesUp || e == kStd) {
      m = MeasureInChild(engine, pattern, hay, row.givesUp, plan, budget, timeout);
      continue;
    }
    m.ran = true;
    engine.UseLibraryLimits(false);
    if (!engine.Prepare(pattern, m.failure)) continue;
    const Slice slice = PickSlice(engine, hay, plan);
    engine.SetHaystack(hay.data(), slice.size);
    sizes[e] = slice.size;
    if (ProbeIsTheRun(slice, budget)) {
      times[e].push_back(slice.probeSeconds);
      spent[e] = slice.probeSeconds;
      m.count = slice.probeCount;
    }
    if (slice.size < hay.size()) {
      m.slice = slice.size;
      m.exponent = slice.exponent;
      m.projectedSeconds = slice.projectedSeconds;
    }
  }
  // Then rounds of one run per engine, so that a change in the machine's pace (other work,
  // clock speed) falls on every engine of the row alike instead of on one of them.
  for (int round = 0; round < budget.reps; ++round) {
    bool any = false;
    for (std::size_t e = 0; e < kEngines; ++e) {
      Measure& m = res.cells[e];
      if (sizes[e] == 0 || m.count < -1 || (!times[e].empty() && spent[e] > budget.capSeconds))
        continue;
      any = true;
      const auto t0 = Clock::now();
      const int64_t count = engines[e]->CountAll(m.failure);
      const double t = Seconds(t0, Clock::now());
      if (count < 0) {
        m.count = -2;  // failed: no further rounds
        continue;
      }
      m.count = count;
      times[e].push_back(t);
      spent[e] += t;
    }
    if (!any) break;
  }
  for (std::size_t e = 0; e < kEngines; ++e) {
    if (sizes[e] == 0) continue;
    Measure& m = res.cells[e];
    m.executor = engines[e]->Executor();
    if (m.count < 0) {
      m.count = -1;
      continue;
    }
    m.ok = true;
    m.seconds = Median(times[e]) * static_cast<double>(hay.size()) / static_cast<double>(sizes[e]);
  }

  for (std::size_t e = 0; e < kEngines; ++e) {
    const Measure& m = res.cells[e];
    if (m.ran && !m.ok) {
      // The engine's message up to its first full stop: Boost's runs on for three sentences.
      std::string detail = m.failure.detail.substr(0, m.failure.detail.find(". "));
      while (!detail.empty() && (detail.back() == '.' || detail.back() == ' ')) detail.pop_back();
      res.notes.push_back(std::string(engines[e]->Name()) + ": " + m.failure.cell +
                          (detail.empty() || detail == m.failure.cell ? "" : " (" + detail + ")"));
    }
    if (m.ok && m.slice) {
      std::string note = std::string(engines[e]->Name()) + ": " + FmtBytes(m.slice) +
                         " slice, time scaled ×" +
                         Fmt(static_cast<double>(hay.size()) / m.slice, 1);
      if (m.exponent > 1)
        note += " although its cost grows as size^" + Fmt(m.exponent, 1) +
                " here, so the whole haystack would take far longer (about " +
                Fmt(m.projectedSeconds, 0) + " s a run)";
      res.notes.push_back(note);
    }
  }

  // The row's count is the first engine's in kReferenceOrder that answered on the whole
  // haystack. Where every engine was timed on a slice, the fastest one in this process counts
  // the whole haystack once more, untimed, if its time scaled from the slice allows it.
  for (std::size_t e : kReferenceOrder) {
    if (res.cells[e].ok && !res.cells[e].slice) {
      res.reference = e;
      res.count = res.cells[e].count;
      break;
    }
  }
  if (res.reference == kEngines) {
    std::size_t fastest = kEngines;
    for (std::size_t e = 0; e < kEngines; ++e)
      if (sizes[e] && res.cells[e].ok &&
          (fastest == kEngines || res.cells[e].seconds < res.cells[fastest].seconds))
        fastest = e;
    if (fastest < kEngines &&
        res.cells[fastest].seconds <= 2 * PlanFor(fastest, opt, row).allowedSeconds) {
      Failure why;
      engines[fastest]->SetHaystack(hay.data(), hay.size());
      const int64_t count = engines[fastest]->CountAll(why);
      if (count >= 0) {
        res.reference = fastest;
        res.count = count;
        res.notes.push_back(std::string(engines[fastest]->Name()) +
                            " counted the whole haystack once more, untimed, for the count");
      }
    }
  }
  // Counts are compared only between engines that answered: each with the row's count, or,
  // when it was timed on a slice, with the count of the fastest in-process engine that
  // answered on the whole haystack (or counted it), run once more over the same slice.
  std::size_t checker = kEngines;
  for (std::size_t e = 0; e < kEngines; ++e) {
    if (sizes[e] && res.cells[e].ok && (!res.cells[e].slice || e == res.reference) &&
        (checker == kEngines || res.cells[e].seconds < res.cells[checker].seconds))
      checker = e;
  }
  for (std::size_t e = 0; e < kEngines; ++e) {
    const Measure& m = res.cells[e];
    if (!m.ok || e == res.reference) continue;
    int64_t expected = -1;
    std::size_t by = res.reference;
    if (!m.slice) {
      expected = res.count;
    } else if (checker < kEngines && checker != e) {
      Failure why;
      engines[checker]->SetHaystack(hay.data(), m.slice);
      expected = engines[checker]->CountAll(why);
      by = checker;
    } else {
      res.notes.push_back(std::string(engines[e]->Name()) +
                          ": its count on the slice is unchecked");
    }
    if (expected < 0 || m.count == expected) continue;
    std::string reason = "unexplained";
    for (const KnownDifference& k : row.known)
      if (k.engine == engines[e]->Name()) reason = k.reason;
    if (reason == "unexplained") unexplained = true;
    res.notes.push_back(std::string(engines[e]->Name()) + " counts " + std::to_string(m.count) +
                        (m.slice ? " on its slice, " : ", ") + engines[by]->Name() + " " +
                        std::to_string(expected) + ": " + reason);
  }
  // TRegex failing is a finding on an everyday row; on a give-up row it is the subject.
  if (res.cells[kTRegex].ran && !res.cells[kTRegex].ok && !row.givesUp) unexplained = true;

  for (std::size_t e : {kPcre2, kRe2}) {
    if (res.cells[e].ok) {
      res.baseline = e;
      break;
    }
  }
  if (res.baseline == kRe2 && res.cells[kPcre2].ran && !row.givesUp)
    res.notes.push_back("ratios to RE2, as PCRE2 gave no time");

  if (!row.needle.empty()) {
    Measure& m = res.memmemCell;
    int64_t count = 0;
    m.seconds = MedianOf([&] { count = MemmemCount(hay, row.needle); }, budget);
    m.ok = true;
    m.count = count;
    if (res.count >= 0 && count != res.count) {
      res.notes.push_back("memmem counts " + std::to_string(count));
      unexplained = true;
    }
  }
}

// Each selected engine compiles every pattern in turn (and frees it), as often as the budget
// allows; the cell is the median time per pattern, or what the engine rejected.
std::vector<Measure> MeasureCompile(const Options& opt, const Budget& budget,
                                    std::vector<std::unique_ptr<Engine>>& engines,
                                    const std::vector<std::string>& patterns) {
  std::vector<Measure> cells(kEngines);
  // Compiling takes microseconds, so the first engine timed would pay for the process's warm-up
  // (the allocator's arenas, the processor's clock): the engines take turns over three rounds,
  // and each cell is the median of an engine's three.
  constexpr int kRounds = 3;
  std::vector<std::vector<double>> rounds(kEngines);
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t e = 0; e < kEngines; ++e) {
      Engine& engine = *engines[e];
      if (!Selected(opt, engine)) continue;
      int rejected = 0;
      Failure why;
      const double t = MedianOf(
          [&] {
            rejected = 0;
            for (const std::string& p : patterns) rejected += engine.CompileOnce(p, why) ? 0 : 1;
          },
          budget);
      rounds[e].push_back(t);
      Measure& m = cells[e];
      m.ran = true;
      m.ok = rejected == 0;
      if (rejected)
        m.failure = {patterns.size() == 1 ? why.cell : "rejects " + std::to_string(rejected),
                     why.detail};
    }
  }
  for (std::size_t e = 0; e < kEngines; ++e) {
    if (rounds[e].empty()) continue;
    std::sort(rounds[e].begin(), rounds[e].end());
    cells[e].seconds = rounds[e][rounds[e].size() / 2] / static_cast<double>(patterns.size());
  }
  return cells;
}

// The compile cells' ratios to PCRE2's, or to RE2's where PCRE2 rejected the pattern.
const Measure& CompileBaseline(const std::vector<Measure>& cells) {
  return cells[kPcre2].ok ? cells[kPcre2] : cells[kRe2];
}

std::string Cell(const Measure& m, const Measure& base, bool ratio) {
  if (m.ok) {
    if (!ratio) return FmtTime(m.seconds);
    return base.ok ? FmtRatio(m.seconds / base.seconds) : "–";
  }
  return m.ran ? m.failure.cell : "–";
}

// TRegex's time over the fastest peer's that answered on the row, and that peer's name.
double OverFastest(const Result& r, const std::vector<std::unique_ptr<Engine>>& engines,
                   std::string& name) {
  const Measure& t = r.cells[kTRegex];
  std::size_t best = kEngines;
  for (std::size_t e = 0; e < kEngines; ++e)
    if (e != kTRegex && r.cells[e].ok &&
        (best == kEngines || r.cells[e].seconds < r.cells[best].seconds))
      best = e;
  if (!t.ok || best == kEngines) return 0;
  name = engines[best]->Name();
  return t.seconds / r.cells[best].seconds;
}

double GeoMean(const std::vector<double>& ratios) {
  if (ratios.empty()) return 0;
  double sum = 0;
  for (double r : ratios) sum += std::log(r);
  return std::exp(sum / static_cast<double>(ratios.size()));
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
    // clang-format off
    if (a == "--quick") opt.quick = true;
    else if (a == "--check") opt.check = true;
    else if (a == "--list") opt.list = true;
    else if (a == "--data") opt.data = value();
    else if (a == "--out") opt.out = value();
    else if (a == "--only") opt.only = value();
    else if (a == "--engines") opt.engines = "," + value() + ",";
    else if (a == "--mb") opt.megabytes = std::atof(value().c_str());
    // clang-format on
    else {
      std::cerr << "usage: tvf_bench [--quick] [--check] [--list] [--mb N] [--data FILE] "
                   "[--out FILE] [--only TEXT] [--engines A,B]\n";
      return 2;
    }
  }

  const std::string base = ReadFile(opt.data);
  if (base.empty()) {
    std::cerr << "tvf_bench: cannot read the haystack " << opt.data << "\n";
    return 2;
  }
  const double mb = opt.megabytes > 0 ? opt.megabytes
                    : opt.check       ? 1.0 / kCheckDivisor
                    : opt.quick       ? 4
                                      : 16;
  THaystacks haystacks(base, static_cast<std::size_t>(mb * 1048576.0));

  const Budget budget = opt.check ? Budget{1, 0} : opt.quick ? Budget{3, 0.5} : Budget{7, 4.0};

  std::vector<std::unique_ptr<Engine>> engines;
  engines.push_back(MakeTRegex());
  engines.push_back(MakePcre2(false));
  engines.push_back(MakePcre2(true));
  engines.push_back(MakeRe2());
  engines.push_back(MakeBoost());
  engines.push_back(MakeStdRegex());

  std::cerr << "tvf_bench: haystacks of " << FmtBytes(haystacks.Get("English").size())
            << " (English: copies of " << opt.data << "; log and letters generated)\n";

  if (opt.list) {
    std::cout << "| row | pattern | haystack |\n|---|---|---|\n";
    for (const Row& row : Rows(base)) {
      std::string name;
      HaystackFor(opt, row, haystacks, name);
      const std::string shown = ShownPattern(row);
      std::cout << "| " << row.label << (row.givesUp ? " (gives up)" : "") << " | `"
                << MdEscape(shown) << "`"
                << (shown != row.pattern ? " (" + std::to_string(row.pattern.size()) + " bytes)"
                                         : "")
                << " | " << name << " |\n";
    }
    return 0;
  }

  std::vector<Result> results;
  bool unexplained = false;
  for (const Row& row : Rows(base)) {
    if (!opt.only.empty() && row.label.find(opt.only) == std::string::npos &&
        row.pattern != opt.only)
      continue;
    std::cerr << "  " << row.label << " (" << row.haystack << "): " << ShownPattern(row);
    const auto rowStart = Clock::now();
    Result res{row, "", std::vector<Measure>(kEngines), {}, {}};
    const std::string hay = HaystackFor(opt, row, haystacks, res.haystack);
    MeasureRow(opt, budget, hay, engines, res, unexplained);
    std::cerr << "  [" << Fmt(Seconds(rowStart, Clock::now()), 1) << " s]\n";
    results.push_back(std::move(res));
  }

  // Compile rows: a fresh compiled pattern per input, freed again, for each engine; the many
  // small patterns of a session, and the one large alternation a pasted word list makes.
  const std::size_t nCompile = opt.check ? 200 : opt.quick ? 1000 : 3000;
  const std::vector<std::string> compilePatterns = CompilePatterns(base, nCompile);
  std::vector<Measure> compileCells(kEngines), compileWords(kEngines);
  if (opt.only.empty() || std::string("compile").find(opt.only) != std::string::npos) {
    std::cerr << "  compile: " << compilePatterns.size() << " patterns\n";
    compileCells = MeasureCompile(opt, budget, engines, compilePatterns);
    for (const Measure& m : compileCells)
      if (m.ran && !m.ok) unexplained = true;
    std::cerr << "  compile: 5,000 words\n";
    compileWords = MeasureCompile(opt, budget, engines, {WordsPattern(base, 5000)});
    if (compileWords[kTRegex].ran && !compileWords[kTRegex].ok) unexplained = true;
  }

  FindRowResult find;
  if (!opt.check && (opt.only.empty() || std::string("Find").find(opt.only) != std::string::npos)) {
    std::cerr << "  Find command end to end\n";
    find = MeasureFindRow(base, opt.quick ? 16 : 64, budget.reps, budget.capSeconds);
  }

  ProcessRowResult process;
  if (opt.only.empty() || std::string("tvregex count").find(opt.only) != std::string::npos) {
    std::cerr << "  tvregex count against grep -c, whole processes\n";
    // The check runs it once on a small file, so that a broken row fails the tests.
    const std::size_t fileMiB = opt.check ? 1 : opt.quick ? 32 : 100;
    const int runs = opt.check ? 1 : opt.quick ? 3 : 5;
    process =
        MeasureProcessRow(TVF_BENCH_LAUNCH, TVF_TVREGEX, base, TVF_BENCH_WORK, fileMiB << 20, runs);
    if (opt.check && !(process.ran && process.cells[0].ok && process.cells[1].ok)) {
      std::cerr << "tvf_bench: the whole-process row failed: "
                << (process.ran ? process.cells[0].failure + " " + process.cells[1].failure
                                : process.note)
                << "\n";
      unexplained = true;
    }
  }

  // --- Output ---------------------------------------------------------------------------
  std::vector<const Result*> everyday, givingUp;
  for (const Result& r : results) (r.row.givesUp ? givingUp : everyday).push_back(&r);

  std::ostringstream md;
  md << "Haystacks: English (sherlock.txt in whole copies), a generated log and random letters, "
     << FmtBytes(haystacks.Get("English").size())
     << " or so each, unless a row names another; find all, medians of up to " << budget.reps
     << " runs. Machine: " << CpuModel() << ", " << std::thread::hardware_concurrency()
     << " threads (nproc), g++ " << __VERSION__ << ", release build.\n\n";
  md << "Time of each engine as a ratio to PCRE2's interpreter (lower is faster; where PCRE2 "
        "gives no time, to RE2, as the notes say). The executor is the one of TRegex's that "
        "answered:\n\n";
  md << "| pattern | haystack | matches | executor |";
  for (auto& e : engines) md << " " << e->Name() << " |";
  md << " memmem | TRegex / fastest peer | notes |\n|---|---|---:|---|";
  for (std::size_t e = 0; e < kEngines; ++e) md << "---:|";
  md << "---:|---:|---|\n";
  std::vector<std::vector<double>> overPcre2(kEngines);
  std::vector<double> overJit, overRe2;
  double worstOverFastest = 0;
  std::string worstOverFastestRow, worstOverFastestPeer;
  for (const Result* r : everyday) {
    const Measure& base0 = r->baseline < kEngines ? r->cells[r->baseline] : Measure{};
    md << "| " << PatternCell(r->row) << " | " << r->haystack << " | "
       << (r->count >= 0 ? std::to_string(r->count) : "–") << " | " << r->cells[kTRegex].executor
       << " |";
    for (std::size_t e = 0; e < kEngines; ++e) {
      const Measure& m = r->cells[e];
      md << " " << Cell(m, base0, true) << " |";
      if (r->baseline == kPcre2 && m.ok) overPcre2[e].push_back(m.seconds / base0.seconds);
    }
    const Measure& t = r->cells[kTRegex];
    if (t.ok && r->cells[kJit].ok) overJit.push_back(t.seconds / r->cells[kJit].seconds);
    if (t.ok && r->cells[kRe2].ok) overRe2.push_back(t.seconds / r->cells[kRe2].seconds);
    md << " "
       << (r->memmemCell.ok && base0.ok ? FmtRatio(r->memmemCell.seconds / base0.seconds) : "")
       << " |";
    std::string peer;
    const double over = OverFastest(*r, engines, peer);
    md << " " << (over > 0 ? FmtRatio(over) + " (" + peer + ")" : "–") << " |";
    if (over > worstOverFastest) {
      worstOverFastest = over;
      worstOverFastestRow = PatternCell(r->row);
      worstOverFastestPeer = peer;
    }
    std::string notes;
    for (const std::string& n : r->notes) notes += (notes.empty() ? "" : "; ") + MdEscape(n);
    md << " " << notes << " |\n";
  }
  std::vector<double> geo(kEngines, 0);
  md << "| **geometric mean** | | | |";
  for (std::size_t e = 0; e < kEngines; ++e) {
    geo[e] = GeoMean(overPcre2[e]);
    md << " " << (geo[e] > 0 ? "**" + FmtRatio(geo[e]) + "**" : "–") << " |";
  }
  md << " | | over the rows with a PCRE2 time |\n";
  if (compileCells[kPcre2].ok) {
    md << "| compile, " << compilePatterns.size() << " patterns | | | |";
    for (std::size_t e = 0; e < kEngines; ++e)
      md << " " << Cell(compileCells[e], compileCells[kPcre2], true) << " |";
    md << " | | per pattern; the JIT column includes the JIT compilation |\n";
  }
  if (CompileBaseline(compileWords).ok) {
    md << "| compile, 5,000 words | | | |";
    for (std::size_t e = 0; e < kEngines; ++e)
      md << " " << Cell(compileWords[e], CompileBaseline(compileWords), true) << " |";
    md << " | | the pattern of the 5,000-word rows"
       << (compileWords[kPcre2].ok ? "" : "; ratios to RE2, as PCRE2 rejects it") << " |\n";
  }

  md << "\nMedian times in milliseconds (scaled from the slice where the notes above name one; "
        "compile in µs per pattern):\n\n| pattern | haystack |";
  for (auto& e : engines) md << " " << e->Name() << " |";
  md << " memmem |\n|---|---|";
  for (std::size_t e = 0; e <= kEngines; ++e) md << "---:|";
  md << "\n";
  for (const Result* r : everyday) {
    md << "| " << PatternCell(r->row) << " | " << r->haystack << " |";
    for (const Measure& m : r->cells) md << " " << Cell(m, m, false) << " |";
    md << " " << (r->memmemCell.ok ? FmtTime(r->memmemCell.seconds) : "") << " |\n";
  }
  if (compileCells[kPcre2].ok) {
    md << "| compile (µs per pattern) | |";
    for (const Measure& m : compileCells)
      md << " " << (m.ok ? Fmt(m.seconds * 1e6, 2) : m.ran ? m.failure.cell : "–") << " |";
    md << " |\n";
  }
  if (CompileBaseline(compileWords).ok) {
    md << "| compile, 5,000 words (ms) | |";
    for (const Measure& m : compileWords) md << " " << Cell(m, m, false) << " |";
    md << " |\n";
  }

  if (!givingUp.empty()) {
    md << "\nShapes on which a backtracker gives up, on haystacks sized to keep each short. Every "
          "engine runs in a child process under its library's own bounds (PCRE2's match limit, "
          "Boost's complexity limit, RE2's memory budget; TRegex's step and stack bounds); a "
          "cell is the median time in milliseconds or what the engine answered instead:\n\n"
       << "| pattern | haystack | matches | executor |";
    for (auto& e : engines) md << " " << e->Name() << " |";
    md << " notes |\n|---|---|---:|---|";
    for (std::size_t e = 0; e < kEngines; ++e) md << "---:|";
    md << "---|\n";
    for (const Result* r : givingUp) {
      md << "| " << PatternCell(r->row) << " | " << r->haystack << " | "
         << (r->count >= 0 ? std::to_string(r->count) : "–") << " | " << r->cells[kTRegex].executor
         << " |";
      for (const Measure& m : r->cells) md << " " << Cell(m, m, false) << " |";
      std::string notes;
      for (const std::string& n : r->notes) notes += (notes.empty() ? "" : "; ") + MdEscape(n);
      md << " " << notes << " |\n";
    }
  }

  if (find.ran) {
    md << "\nThe Find command end to end (fake host, the real `bFindClick`, \"Wrap at end of "
          "file\" ticked) on a "
       << FmtBytes(find.documentSize) << " document whose only hit is near the end:\n\n"
       << "| phrase | Find | one copy of the text | ratio | first Find of a new window | ratio "
          "|\n|---|---:|---:|---:|---:|---:|\n";
    for (const FindRowCase& c : find.cases) {
      md << "| `" << MdEscape(c.phrase) << "` | " << FmtTime(c.findSeconds) << " ms | "
         << FmtTime(find.copySeconds) << " ms | " << FmtRatio(c.findSeconds / find.copySeconds)
         << " | " << FmtTime(c.firstSeconds) << " ms | "
         << FmtRatio(c.firstSeconds / find.copySeconds) << " |\n";
    }
    if (!find.note.empty()) md << "\n" << find.note << "\n";
  } else if (!find.note.empty()) {
    md << "\n" << find.note << "\n";
  }

  const bool processBoth = process.ran && process.cells[0].ok && process.cells[1].ok;
  if (process.ran) {
    md << "\nWhole processes on a " << FmtBytes(process.fileSize)
       << " file (the English text repeated; `" << process.literal
       << "` does not occur in it), from fork to exit, LC_ALL=C, median of " << process.runs
       << " runs after an untimed one each; peak resident memory from wait4:\n\n"
       << "| command | time | peak memory | over grep |\n|---|---:|---:|---:|\n";
    for (const ProcessCell& c : process.cells) {
      md << "| `" << c.command << "` | "
         << (c.ok ? FmtTime(c.seconds) + " ms | " + Fmt(c.peakKiB / 1024.0, 1) + " MiB"
                  : c.failure + " |")
         << " | " << (processBoth ? FmtRatio(c.seconds / process.cells[1].seconds) : "") << " |\n";
    }
  } else if (!process.note.empty()) {
    md << "\n" << process.note << "\n";
  }

  // Where TRegex stands against the performance goals, in one place.
  if (!everyday.empty() && geo[kTRegex] > 0) {
    md << "\nTRegex against its goals: geometric mean over PCRE2's interpreter "
       << FmtRatio(geo[kTRegex]) << " (goal 0.8 or less)";
    double worst = 0;
    std::string worstRow;
    std::vector<std::string> behindBoost, behindMemmem;
    for (const Result* r : everyday) {
      const Measure& t = r->cells[kTRegex];
      if (!t.ok || r->baseline != kPcre2) continue;
      const double ratio = t.seconds / r->cells[kPcre2].seconds;
      if (ratio > worst) {
        worst = ratio;
        worstRow = PatternCell(r->row);
      }
      if (r->cells[kBoost].ok && t.seconds >= r->cells[kBoost].seconds)
        behindBoost.push_back(PatternCell(r->row));
      if (r->memmemCell.ok)
        behindMemmem.push_back(PatternCell(r->row) + " " +
                               FmtRatio(t.seconds / r->memmemCell.seconds) + "×");
    }
    md << "; worst row " << worstRow << " at " << FmtRatio(worst) << " (goal 2 or less)";
    if (geo[kStd] > 0)
      md << "; std::regex / TRegex in geometric mean " << FmtRatio(geo[kStd] / geo[kTRegex])
         << " (goal 20 or more)";
    md << "; rows where Boost is as fast or faster: "
       << (behindBoost.empty() ? std::string("none") : "");
    for (std::size_t i = 0; i < behindBoost.size(); ++i) md << (i ? ", " : "") << behindBoost[i];
    md << "; literal rows over memmem: ";
    for (std::size_t i = 0; i < behindMemmem.size(); ++i) md << (i ? ", " : "") << behindMemmem[i];
    md << " (goal 1.5 or less)";
    if (compileCells[kPcre2].ok && compileCells[kTRegex].ok)
      md << "; compile over PCRE2's "
         << FmtRatio(compileCells[kTRegex].seconds / compileCells[kPcre2].seconds)
         << " (goal 1 or less)";
    if (compileWords[kTRegex].ok && CompileBaseline(compileWords).ok)
      md << "; compiling the 5,000 words over "
         << (compileWords[kPcre2].ok ? "PCRE2's " : "RE2's (PCRE2 rejects them) ")
         << FmtRatio(compileWords[kTRegex].seconds / CompileBaseline(compileWords).seconds);
    md << ".\n";
    md << "\nTRegex against the fastest engines: geometric mean over PCRE2 JIT "
       << FmtRatio(GeoMean(overJit)) << " (" << overJit.size()
       << " rows, goal 1 or less), over RE2 " << FmtRatio(GeoMean(overRe2)) << " ("
       << overRe2.size() << " rows, goal 1 or less); worst row over the fastest peer "
       << worstOverFastestRow << " at " << FmtRatio(worstOverFastest) << " ("
       << worstOverFastestPeer << "; goal 3 or less)";
    for (const Result* r : everyday) {
      if (r->row.label.rfind("5,000 words", 0) == 0 && r->cells[kTRegex].ok && r->cells[kRe2].ok)
        md << "; " << r->row.label << " over RE2 "
           << FmtRatio(r->cells[kTRegex].seconds / r->cells[kRe2].seconds) << " (goal 2 or less)";
    }
    if (processBoth)
      md << "; `tvregex count` over `grep -c` "
         << FmtRatio(process.cells[0].seconds / process.cells[1].seconds)
         << " (goal 1.5 or less), its peak memory " << Fmt(process.cells[0].peakKiB / 1024.0, 0)
         << " MiB for the " << FmtBytes(process.fileSize)
         << " file (goal: one copy of it and a few MiB)";
    md << ".\n";
  }

  std::cout << md.str();
  if (!opt.out.empty()) {
    std::ofstream out(opt.out, std::ios::binary);
    out << md.str();
  }
  if (opt.check && unexplained) {
    std::cerr << "tvf_bench: check failed: an engine's count differs for no known reason, "
                 "TRegex failed on an everyday row, or a row could not run (see above)\n";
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

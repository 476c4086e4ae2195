// Measuring one row, phase by phase: each engine compiles and picks its slice, the engines run
// in rounds, the cells are closed and noted, the row's count is chosen and every other count
// compared with it, and TRegex is timed once more on twice the text for the growth column.
#include <cstring>
#include <string>
#include <vector>

#include "Format.h"
#include "Run.h"

namespace tvfbench {

bool Selected(const Options& opt, const Engine& engine) {
  return opt.engines.empty() ||
         opt.engines.find("," + std::string(engine.Name()) + ",") != std::string::npos;
}

std::string HaystackFor(const Options& opt, const Row& row, THaystacks& haystacks,
                        std::string& name, bool doubled) {
  const std::string& whole = haystacks.Get(row.haystack, doubled);
  const std::size_t cut = opt.check   ? row.checkBytes / kCheckDivisor
                          : opt.quick ? row.quickBytes
                                      : 0;
  const std::size_t want = doubled ? 2 * cut : cut;
  if (cut && want < whole.size()) {
    // "English 256 KiB" cut to 16 KiB is "English 16 KiB"; "Russian 1251" keeps its name.
    const std::string kind = THaystacks::Scales(row.haystack)
                                 ? row.haystack
                                 : row.haystack.substr(0, row.haystack.find(' '));
    name = kind + " " + FmtBytes(cut);
    return whole.substr(0, want);
  }
  name = haystacks.Describe(row.haystack);
  return whole;
}

namespace {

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

// The in-process engines of a row as the rounds run them.
struct TRowRun {
  std::vector<std::size_t> sizes = std::vector<std::size_t>(kEngines, 0);  // 0: not in the rounds
  std::vector<std::vector<double>> times = std::vector<std::vector<double>>(kEngines);
  std::vector<double> spent = std::vector<double>(kEngines, 0);
};

// Each engine compiles the row's pattern (in its own spelling where the row gives one) and
// picks its slice; an engine without bounds of its own, and every engine on a row that makes
// some engine give up or crawl, is measured whole in a child process instead, where a crash
// or a search that never ends costs the cell only.
void PrepareCells(const Options& opt, const Budget& budget, const std::string& hay,
                  TEngines& engines, Result& res, TRowRun& run) {
  const Row& row = res.row;
  // Under --check a row's children share the machine's cores and the tests' load with each
  // other, so an everyday row's bound leaves room for that: there only a count is wanted.
  const double timeout = row.givesUp ? (opt.check   ? 1
                                        : opt.quick ? 2
                                                    : 10)
                         : opt.check ? 60
                         : opt.quick ? 10
                                     : 60;
  // Under --check only the counts matter: a row's children run at once.
  std::vector<TChild> children(kEngines);
  for (std::size_t e = 0; e < kEngines; ++e) {
    Engine& engine = *engines[e];
    Measure& m = res.cells[e];
    if (!Selected(opt, engine)) continue;
    std::string pattern = row.pattern;
    for (const Override& o : row.overrides)
      if (o.Covers(engine.Name())) pattern = o.pattern;
    const SlicePlan plan = PlanFor(e, opt, row);
    if (row.givesUp || row.isolated || e == kStd) {
      if (opt.check)
        children[e] = StartInChild(engine, pattern, hay, row.givesUp, plan, budget, timeout);
      else
        m = MeasureInChild(engine, pattern, hay, row.givesUp, plan, budget, timeout);
      continue;
    }
    m.ran = true;
    engine.UseLibraryLimits(false);
    if (!engine.Prepare(pattern, m.failure)) continue;
    const Slice slice = PickSlice(engine, hay, plan);
    engine.SetHaystack(hay.data(), slice.size);
    run.sizes[e] = slice.size;
    if (ProbeIsTheRun(slice, budget)) {
      run.times[e].push_back(slice.probeSeconds);
      run.spent[e] = slice.probeSeconds;
      m.count = slice.probeCount;
    }
    if (slice.size < hay.size()) {
      m.slice = slice.size;
      m.exponent = slice.exponent;
      m.projectedSeconds = slice.projectedSeconds;
    }
  }
  for (std::size_t e = 0; e < kEngines; ++e)
    if (children[e].pid > 0 || !children[e].failure.cell.empty())
      res.cells[e] = FinishChild(children[e]);
  for (const Override& o : row.overrides) res.notes.push_back(o.note);
}

// Rounds of one run per engine, so that a change in the machine's pace (other work, clock
// speed) falls on every engine of the row alike instead of on one of them.
void RunRounds(const Budget& budget, TEngines& engines, Result& res, TRowRun& run) {
  for (int round = 0; round < budget.reps; ++round) {
    bool any = false;
    for (std::size_t e = 0; e < kEngines; ++e) {
      Measure& m = res.cells[e];
      if (run.sizes[e] == 0 || m.count < -1 ||
          (!run.times[e].empty() && run.spent[e] > budget.capSeconds))
        continue;
      any = true;
      const auto t0 = Clock::now();
      const int64_t count = engines[e]->CountAll(m.failure);
      const double t = engines[e]->SearchSeconds(Seconds(t0, Clock::now()));
      if (count < 0) {
        m.count = -2;  // failed: no further rounds
        continue;
      }
      m.count = count;
      run.times[e].push_back(t);
      run.spent[e] += t;
    }
    if (!any) break;
  }
}

// Each in-process cell's median, scaled to the whole haystack; then a note for every engine
// that failed and every one timed on a slice.
void CloseCells(const std::string& hay, TEngines& engines, Result& res, const TRowRun& run) {
  for (std::size_t e = 0; e < kEngines; ++e) {
    if (run.sizes[e] == 0) continue;
    Measure& m = res.cells[e];
    m.executor = engines[e]->Executor();
    if (m.count < 0) {
      m.count = -1;
      continue;
    }
    m.ok = true;
    m.seconds =
        Median(run.times[e]) * static_cast<double>(hay.size()) / static_cast<double>(run.sizes[e]);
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
}

// The row's count is the first engine's in kReferenceOrder that answered on the whole
// haystack. Where every engine was timed on a slice, the fastest one in this process counts
// the whole haystack once more, untimed, if its time scaled from the slice allows it.
void PickReference(const Options& opt, const std::string& hay, TEngines& engines, Result& res,
                   const TRowRun& run) {
  for (std::size_t e : kReferenceOrder) {
    if (res.cells[e].ok && !res.cells[e].slice) {
      res.reference = e;
      res.count = res.cells[e].count;
      return;
    }
  }
  std::size_t fastest = kEngines;
  for (std::size_t e = 0; e < kEngines; ++e)
    if (e != kHyperscan && run.sizes[e] && res.cells[e].ok &&
        (fastest == kEngines || res.cells[e].seconds < res.cells[fastest].seconds))
      fastest = e;
  if (fastest == kEngines ||
      res.cells[fastest].seconds > 2 * PlanFor(fastest, opt, res.row).allowedSeconds)
    return;
  Failure why;
  engines[fastest]->SetHaystack(hay.data(), hay.size());
  const int64_t count = engines[fastest]->CountAll(why);
  if (count < 0) return;
  res.reference = fastest;
  res.count = count;
  res.notes.push_back(std::string(engines[fastest]->Name()) +
                      " counted the whole haystack once more, untimed, for the count");
}

// Counts are compared only between engines that answered: each with the row's count, or, when
// it was timed on a slice, with the count of the fastest in-process engine that agreed on the
// whole haystack, run once more over the same slice. A difference is "unexplained" unless the
// row knows it, or the engine counts its own way (Hyperscan); either way the cell stays out of
// the ratios.
void CompareCounts(const std::string& hay, TEngines& engines, Result& res, const TRowRun& run,
                   bool& unexplained) {
  const auto differs = [&](std::size_t e, int64_t expected, std::size_t by) {
    Measure& m = res.cells[e];
    if (expected < 0 || m.count == expected) return;
    m.countDiffers = true;
    std::string reason = "unexplained";
    if (engines[e]->CountsOwnWay())
      reason =
          "it reports matches by where they end: the alternative or repeat that ends first "
          "wins, not the leftmost-first one";
    for (const KnownDifference& k : res.row.known)
      if (k.engine == engines[e]->Name()) reason = k.reason;
    if (reason == "unexplained") unexplained = true;
    res.notes.push_back(std::string(engines[e]->Name()) + " counts " + std::to_string(m.count) +
                        (m.slice ? " on its slice, " : ", ") + engines[by]->Name() + " " +
                        std::to_string(expected) + ": " + reason);
  };
  for (std::size_t e = 0; e < kEngines; ++e)
    if (res.cells[e].ok && !res.cells[e].slice && e != res.reference)
      differs(e, res.count, res.reference);
  std::size_t checker = kEngines;
  for (std::size_t e = 0; e < kEngines; ++e) {
    const Measure& m = res.cells[e];
    if (run.sizes[e] && Agrees(m) && !engines[e]->CountsOwnWay() &&
        (!m.slice || e == res.reference) &&
        (checker == kEngines || m.seconds < res.cells[checker].seconds))
      checker = e;
  }
  for (std::size_t e = 0; e < kEngines; ++e) {
    const Measure& m = res.cells[e];
    if (!m.ok || !m.slice || e == res.reference) continue;
    if (checker == kEngines || checker == e) {
      res.notes.push_back(std::string(engines[e]->Name()) +
                          ": its count on the slice is unchecked");
      continue;
    }
    Failure why;
    engines[checker]->SetHaystack(hay.data(), m.slice);
    differs(e, engines[checker]->CountAll(why), checker);
  }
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

void MeasureMemmem(const Budget& budget, const std::string& hay, Result& res, bool& unexplained) {
  Measure& m = res.memmemCell;
  int64_t count = 0;
  m.seconds = MedianOf([&] { count = MemmemCount(hay, res.row.needle); }, budget);
  m.ok = true;
  m.count = count;
  if (res.count >= 0 && count != res.count) {
    res.notes.push_back("memmem counts " + std::to_string(count));
    unexplained = true;
  }
}

// TRegex once more, on twice the text: as many runs as the budget allows, their median over
// the cell's. Only where TRegex ran on the whole haystack, so that both times are its own.
void MeasureGrowth(const Budget& budget, const std::string& doubled, TEngines& engines,
                   Result& res) {
  const Measure& t = res.cells[kTRegex];
  if (doubled.empty() || !t.ok || t.slice || t.seconds <= 0) return;
  // The cell may have been measured in a child process: compile here too.
  Engine& engine = *engines[kTRegex];
  Failure failure;
  if (!engine.Prepare(res.row.pattern, failure)) return;
  engine.SetHaystack(doubled.data(), doubled.size());
  std::vector<double> times;
  double spent = 0;
  for (int round = 0; round < budget.reps && (times.empty() || spent <= budget.capSeconds);
       ++round) {
    Failure why;
    const auto t0 = Clock::now();
    if (engine.CountAll(why) < 0) return;
    const double s = engine.SearchSeconds(Seconds(t0, Clock::now()));
    times.push_back(s);
    spent += s;
  }
  res.growth = Median(times) / t.seconds;
}

}  // namespace

void MeasureRow(const Options& opt, const Budget& budget, const std::string& hay,
                const std::string& doubled, TEngines& engines, Result& res, bool& unexplained) {
  TRowRun run;
  PrepareCells(opt, budget, hay, engines, res, run);
  RunRounds(budget, engines, res, run);
  CloseCells(hay, engines, res, run);
  PickReference(opt, hay, engines, res, run);
  CompareCounts(hay, engines, res, run, unexplained);
  // TRegex failing is a finding on an everyday row; on a give-up row it is the subject.
  if (res.cells[kTRegex].ran && !res.cells[kTRegex].ok && !res.row.givesUp) unexplained = true;
  if (!res.row.needle.empty()) MeasureMemmem(budget, hay, res, unexplained);
  MeasureGrowth(budget, doubled, engines, res);
}

double OverFastest(const Result& r, std::size_t& peer) {
  const Measure& t = r.cells[kTRegex];
  peer = kEngines;
  for (std::size_t e = 0; e < kEngines; ++e)
    if (e != kTRegex && Agrees(r.cells[e]) &&
        (peer == kEngines || r.cells[e].seconds < r.cells[peer].seconds))
      peer = e;
  if (!t.ok || peer == kEngines) return 0;
  return t.seconds / r.cells[peer].seconds;
}

}  // namespace tvfbench

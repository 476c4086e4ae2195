// The Markdown report, one function per table.
#include "Report.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "CompileRows.h"
#include "Format.h"

namespace tvfbench {
namespace {

// Turns the measured results into one Markdown text. WriteReport hands one string stream to a
// writer per section, and the order of those calls is the order of the sections. The writers share
// small cell helpers that turn a missing, failed or disagreeing measurement into text, so that a
// ratio is formed only from times that may be compared. Everyday picks the rows: the main tables
// and the goals leave out the rows marked givesUp, which get a table of their own. Engines and
// cells are matched by index, so `engines[e]` and `r.cells[e]` must mean the same engine. ListRows
// prints the rows without any results.
constexpr std::size_t kPeerOrder[] = {kJit, kRe2, kRust, kHyperscan, kPcre2, kBoost, kStd};
// The peers the engine's goals name: its geometric mean must be at or below 1.0 of each.
constexpr std::size_t kGoalPeers[] = {kJit, kRe2, kRust, kHyperscan};
// The bound is strict where it is used: a row at exactly 10 times is not counted as above it.
constexpr double kWorstOverFastest = 10;  // no row above this many times its fastest peer
// Growth is the time on twice the text over the time on the text, so a linear search gives 2.0 and
// 2.2 leaves a tenth over that.
constexpr double kWorstGrowth = 2.2;      // nor a growth above this

// True when ShownPattern gave something other than the text it had to show, which is `row.shown`
// if that is set and the pattern itself otherwise. A row with its own shown form therefore does
// not count as shortened merely because that form differs from the pattern.
bool Shortened(const Row& row) {
  return ShownPattern(row) != (row.shown.empty() ? row.pattern : row.shown);
}

// The pattern as the first cell of a row: a long one shortened, with its size.
std::string PatternCell(const Row& row) {
  std::string cell = "`" + MdEscape(ShownPattern(row)) + "`";
  // The size is that of the real pattern, not of the shown form, so the reader still learns how
  // much was searched for.
  if (Shortened(row))
    cell += " (" + row.label + ", " + std::to_string(row.pattern.size()) + " bytes)";
  return cell;
}

// The dash stands for a result in which TRegex named no executor, so that the cell is not left
// blank.
std::string Strategy(const Result& r) {
  const std::string& s = r.cells[kTRegex].executor;
  return s.empty() ? "–" : s;
}

// TRegex's time over the peer's, or what stands in its place.
std::string OverCell(const Result& r, std::size_t e) {
  // The order of the tests matters. A ratio needs both sides: 3 ms for TRegex against 1.5 ms for
  // the peer is 2, so TRegex is twice as slow. If TRegex itself failed, an agreeing peer falls
  // through to the dash.
  const Measure& t = r.cells[kTRegex];
  const Measure& m = r.cells[e];
  if (Agrees(m) && t.ok) return FmtRatio(t.seconds / m.seconds);
  // A peer that finished with another count did other work, so its time is not set against
  // TRegex's.
  if (m.ok && m.countDiffers) return "≠ count";
  // It was tried and did not finish: the cell says why. One that was not tried gets the dash
  // below.
  if (m.ran && !m.ok) return m.failure.cell;
  return "–";
}

// Joins the notes with "; " into one cell, and gives an empty string when there are none.
std::string Notes(const Result& r) {
  std::string notes;
  for (const std::string& n : r.notes) notes += (notes.empty() ? "" : "; ") + MdEscape(n);
  return notes;
}

// Unlike OverCell, this keeps the time of an engine whose count differs and marks it, since a time
// can be shown where a ratio would mislead.
std::string TimeCell(const Measure& m) {
  if (m.ok) return FmtTime(m.seconds) + (m.countDiffers ? " (≠ count)" : "");
  return m.ran ? m.failure.cell : "–";
}

// `kEngines` is one past the last index and stands for no peer. Callers set their index to it
// before they call OverFastest, and this test keeps it from being used to index `engines`.
std::string Peer(const TEngines& engines, std::size_t e) {
  return e < kEngines ? engines[e]->Name() : "none";
}

// Keeps the order of the results. The pointers lead into `report.results`, so they hold only while
// the report lives and that vector is not changed. With `givingUp` true it returns just the other
// rows, those that the default leaves out.
std::vector<const Result*> Everyday(const TReport& report, bool givingUp = false) {
  std::vector<const Result*> out;
  for (const Result& r : report.results)
    if (r.row.givesUp == givingUp) out.push_back(&r);
  return out;
}

void WriteHeading(std::ostream& md, const TReport& report, const TEngines& engines) {
  md << "Haystacks: " << report.haystacks << "; find all, medians of up to " << report.reps
     << " runs. Machine: " << CpuModel() << ", " << ProcessorsLine() << ", g++ " << __VERSION__
     << ", release build. Peers:";
  for (std::size_t i = 0; i < kEngines; ++i) {
    const Engine& e = *engines[i];
    if (i == kTRegex) continue;
    const std::string version = e.Version();
    // Index 1 is taken as the first peer and gets no comma, which fits TRegex standing at index 0;
    // moving TRegex would upset the punctuation.
    md << (i == 1 ? " " : ", ") << e.Name() << (version.empty() ? "" : " " + version);
  }
  md << ".\n\n";
}

// The rows by class, TRegex's time over each peer's (above 1 TRegex is slower), the strategy
// that answered, and how TRegex's time grew on twice the text.
void WriteRatioTable(std::ostream& md, const TReport& report, const TEngines& engines) {
  md << "TRegex's time over each peer's (lower is better for TRegex; \"≠ count\": the peer's "
        "count differs, so the row leaves it out). Strategy: TRegex's executors that answered "
        "(`LastExecutor`). Growth: TRegex's time on twice the text over its time on the "
        "text.\n\n";
  // Seven fixed columns, one per entry of `kPeerOrder`, then memmem, fastest peer and notes. The
  // heading, the alignment line and the rows are built apart, so a new column must be added to all
  // three, in the same place.
  md << "| class | pattern | text | matches | strategy | TRegex ms | growth |";
  for (std::size_t e : kPeerOrder) md << " / " << engines[e]->Name() << " |";
  md << " / memmem | / fastest peer | notes |\n|---|---|---|---:|---|---:|---:|";
  for (std::size_t i = 0; i < std::size(kPeerOrder); ++i) md << "---:|";
  md << "---:|---:|---|\n";
  for (const Result* r : Everyday(report)) {
    const Measure& t = r->cells[kTRegex];
    // A negative count means there is none to show, while 0 is a real answer and is printed. A
    // growth of 0 is the value for not measured.
    md << "| " << r->row.cls << " | " << PatternCell(r->row) << " | " << r->haystack << " | "
       << (r->count >= 0 ? std::to_string(r->count) : "–") << " | " << Strategy(*r) << " | "
       << TimeCell(t) << " | " << (r->growth > 0 ? FmtRatio(r->growth) : "–") << " |";
    for (std::size_t e : kPeerOrder) md << " " << OverCell(*r, e) << " |";
    md << " " << (r->memmemCell.ok && t.ok ? FmtRatio(t.seconds / r->memmemCell.seconds) : "")
       << " |";
    // A result of 0 or less from OverFastest means that there is no ratio to show; the peer's name
    // is read only when there is one.
    std::size_t peer = kEngines;
    const double over = OverFastest(*r, peer);
    md << " " << (over > 0 ? FmtRatio(over) + " (" + Peer(engines, peer) + ")" : "–") << " | "
       << Notes(*r) << " |\n";
  }
}

// Per peer: the rows where it answers with the row's count, TRegex's geometric mean over it,
// the rows where TRegex is more than ten times slower, and the worst of them.
void WritePeerSummary(std::ostream& md, const TReport& report, const TEngines& engines) {
  md << "\nTRegex over each peer, over the rows where that peer answers with the row's count:\n\n"
     << "| peer | rows | TRegex / peer, geometric mean | rows above " << Fmt(kWorstOverFastest, 0)
     << "× | worst row | its strategy |\n|---|---:|---:|---:|---|---|\n";
  for (std::size_t e : kPeerOrder) {
    std::vector<double> ratios;
    double worst = 0;
    const Result* worstRow = nullptr;
    int above = 0;
    for (const Result* r : Everyday(report)) {
      const Measure& t = r->cells[kTRegex];
      // Each peer is judged on its own set of rows, so the means of two peers may cover different
      // rows and should be read with the row count beside them.
      if (!t.ok || !Agrees(r->cells[e])) continue;
      const double ratio = t.seconds / r->cells[e].seconds;
      ratios.push_back(ratio);
      // The comparison adds 1 or 0.
      above += ratio > kWorstOverFastest;
      // Starting from 0, the first positive ratio becomes the worst; on a tie the earlier row
      // stays.
      if (ratio > worst) {
        worst = ratio;
        worstRow = r;
      }
    }
    // The geometric mean weighs a row twice as slow and a row twice as fast evenly: 2 and 0.5 give
    // 1, where the plain mean would give 1.25. It is not asked for an empty list.
    md << "| " << engines[e]->Name() << " | " << ratios.size() << " | "
       << (ratios.empty() ? "–" : "**" + FmtRatio(GeoMean(ratios)) + "**") << " | " << above
       << " | "
       << (worstRow
               ? PatternCell(worstRow->row) + " on " + worstRow->haystack + ": " + FmtRatio(worst)
               : "–")
       << " | " << (worstRow ? Strategy(*worstRow) : "–") << " |\n";
  }
}

// Per class: its rows and kinds of text, TRegex over the fastest peer in geometric mean, the
// worst row with its strategy, and the highest growth.
void WriteClassSummary(std::ostream& md, const TReport& report, const TEngines& engines) {
  md << "\nBy class: TRegex's time over the fastest peer that agrees, per row, in geometric mean; "
        "the worst row; the highest growth:\n\n"
     << "| class | rows | texts | / fastest peer | worst row | its strategy | highest growth "
        "|\n|---|---:|---|---:|---|---|---:|\n";
  // A vector rather than a set, so that the classes come out in the order in which the rows first
  // name them.
  std::vector<std::string> classes;
  for (const Result* r : Everyday(report))
    if (std::find(classes.begin(), classes.end(), r->row.cls) == classes.end())
      classes.push_back(r->row.cls);
  for (const std::string& cls : classes) {
    std::vector<double> ratios;
    // The set drops repeats and sorts the names.
    std::set<std::string> texts;
    double worst = 0, growth = 0;
    const Result* worstRow = nullptr;
    std::size_t worstPeer = kEngines;
    int rows = 0;
    for (const Result* r : Everyday(report)) {
      if (r->row.cls != cls) continue;
      // Rows, texts and growth are taken before the test for a peer, so a row with no ratio still
      // counts in them. The row count can thus be larger than the number of ratios behind the
      // mean.
      ++rows;
      texts.insert(r->row.haystack);
      growth = std::max(growth, r->growth);
      std::size_t peer = kEngines;
      const double over = OverFastest(*r, peer);
      if (over <= 0) continue;
      ratios.push_back(over);
      if (over > worst) {
        worst = over;
        worstRow = r;
        // Kept together with `worstRow`, because `peer` belongs to this pass of the loop only.
        worstPeer = peer;
      }
    }
    std::string textList;
    for (const std::string& t : texts) textList += (textList.empty() ? "" : ", ") + t;
    md << "| " << cls << " | " << rows << " | " << textList << " | "
       << (ratios.empty() ? "–" : FmtRatio(GeoMean(ratios))) << " | "
       << (worstRow ? PatternCell(worstRow->row) + " on " + worstRow->haystack + ": " +
                          FmtRatio(worst) + " (" + Peer(engines, worstPeer) + ")"
                    : "–")
       << " | " << (worstRow ? Strategy(*worstRow) : "–") << " | "
       << (growth > 0 ? FmtRatio(growth) : "–") << " |\n";
  }
}

// Every engine's median in milliseconds, scaled from the slice where a note names one.
void WriteTimesTable(std::ostream& md, const TReport& report, const TEngines& engines) {
  md << "\nMedian times in milliseconds (scaled from the slice where the notes above name one):"
        "\n\n| pattern | text |";
  for (const auto& e : engines) md << " " << e->Name() << " |";
  md << " memmem |\n|---|---|";
  // Runs to `kEngines` inclusive: the extra column is memmem's.
  for (std::size_t e = 0; e <= kEngines; ++e) md << "---:|";
  md << "\n";
  for (const Result* r : Everyday(report)) {
    md << "| " << PatternCell(r->row) << " | " << r->haystack << " |";
    // The cells go out in index order, the same order in which the heading names the engines.
    for (const Measure& m : r->cells) md << " " << TimeCell(m) << " |";
    md << " " << (r->memmemCell.ok ? FmtTime(r->memmemCell.seconds) : "") << " |\n";
  }
}

void WriteCompileRows(std::ostream& md, const TReport& report, const TEngines& engines) {
  const Measure& base = report.compileCells[kPcre2];
  // The word list has its own baseline, since PCRE2 may reject so large an alternation and then
  // cannot serve as the base.
  const Measure& wordsBase = CompileBaseline(report.compileWords);
  if (!base.ok && !wordsBase.ok) return;
  md << "\nCompiling: µs per pattern over " << report.compileCount
     << " different small patterns, and ms for the alternation of 5,000 words; the ratio is to "
        "PCRE2's interpreter (to RE2 where PCRE2 rejects the pattern), and the JIT column "
        "includes the JIT compilation:\n\n| row |";
  for (const auto& e : engines) md << " " << e->Name() << " |";
  md << "\n|---|";
  for (std::size_t e = 0; e < kEngines; ++e) md << "---:|";
  md << "\n";
  // `scale` turns seconds into the row's unit: 0.000004 s times 1e6 is 4 µs, and 0.25 s times 1e3
  // is 250 ms. The ratio is taken from the unscaled seconds, so the unit does not touch it.
  const auto line = [&](const std::string& label, const std::vector<Measure>& cells,
                        const Measure& baseline, double scale) {
    md << "| " << label << " |";
    for (const Measure& m : cells) {
      if (m.ok)
        md << " " << Fmt(m.seconds * scale, 2)
           << (baseline.ok ? " (" + FmtRatio(m.seconds / baseline.seconds) + ")" : "") << " |";
      else
        md << " " << (m.ran ? m.failure.cell : "–") << " |";
    }
    md << "\n";
  };
  // Each line depends on its own baseline, so one can appear without the other. A line whose
  // baseline failed is dropped whole, even if other engines have times for it.
  if (base.ok) line("compile, µs per pattern", report.compileCells, base, 1e6);
  if (wordsBase.ok) line("compile, 5,000 words, ms", report.compileWords, wordsBase, 1e3);
}

void WriteGiveUpTable(std::ostream& md, const TReport& report, const TEngines& engines) {
  const std::vector<const Result*> givingUp = Everyday(report, true);
  // Without such rows the section is left out, heading and all.
  if (givingUp.empty()) return;
  md << "\nShapes on which a backtracker gives up, on haystacks sized to keep each short. Every "
        "engine runs in a child process under its library's own bounds (PCRE2's match limit, "
        "Boost's complexity limit, RE2's memory budget, Rust's size limits; TRegex's step and "
        "stack bounds); a cell is the median time in milliseconds or what the engine answered "
        "instead:\n\n| pattern | text | matches | strategy |";
  for (const auto& e : engines) md << " " << e->Name() << " |";
  md << " notes |\n|---|---|---:|---|";
  for (std::size_t e = 0; e < kEngines; ++e) md << "---:|";
  md << "---|\n";
  for (const Result* r : givingUp) {
    md << "| " << PatternCell(r->row) << " | " << r->haystack << " | "
       << (r->count >= 0 ? std::to_string(r->count) : "–") << " | " << Strategy(*r) << " |";
    // A failure is a result here: TimeCell prints what the engine answered in place of a time.
    for (const Measure& m : r->cells) md << " " << TimeCell(m) << " |";
    md << " " << Notes(*r) << " |\n";
  }
}

void WriteFindRow(std::ostream& md, const FindRowResult& find) {
  // If it did not run, the note alone explains the gap; with no note either, the section vanishes
  // silently.
  if (!find.ran) {
    if (!find.note.empty()) md << "\n" << find.note << "\n";
    return;
  }
  md << "\nThe Find command end to end (fake host, the real `bFindClick`, \"Wrap at end of "
        "file\" ticked) on a "
     << FmtBytes(find.documentSize) << " document whose only hit is near the end:\n\n"
     << "| phrase | Find | one copy of the text | ratio | first Find of a new window | ratio "
        "|\n|---|---:|---:|---:|---:|---:|\n";
  // Both ratios share one base, the time to copy the text once: a Find of 6 ms against a copy of 2
  // ms is 3.
  for (const FindRowCase& c : find.cases) {
    md << "| `" << MdEscape(c.phrase) << "` | " << FmtTime(c.findSeconds) << " ms | "
       << FmtTime(find.copySeconds) << " ms | " << FmtRatio(c.findSeconds / find.copySeconds)
       << " | " << FmtTime(c.firstSeconds) << " ms | "
       << FmtRatio(c.firstSeconds / find.copySeconds) << " |\n";
  }
  // A note can accompany a finished run too, and then follows the table.
  if (!find.note.empty()) md << "\n" << find.note << "\n";
}

void WriteProcessRows(std::ostream& md, const ProcessRowResult& process) {
  if (!process.ran) {
    if (!process.note.empty()) md << "\n" << process.note << "\n";
    return;
  }
  md << "\nWhole processes on a " << FmtBytes(process.fileSize)
     << " file (the English text repeated; no pattern matches in it), from fork to exit, "
        "LC_ALL=C, median of "
     << process.runs << " runs after an untimed one each; peak resident memory from wait4:\n\n"
     << "| pattern | command | time | peak memory | over grep | over ripgrep |\n"
        "|---|---|---:|---:|---:|---:|\n";
  for (const ProcessSearch& s : process.searches) {
    // Relies on the order in which MeasureProcessRow fills the cells: tvregex, grep, ripgrep. The
    // column headings "over grep" and "over ripgrep" are right only while that order holds.
    const ProcessCell& grep = s.cells[1];
    const ProcessCell& rg = s.cells[2];
    for (const ProcessCell& c : s.cells) {
      // Either branch must fill two columns, time and memory. A failure takes the first and its
      // added bar leaves the second empty, so the ratios stay in their places. Memory goes from
      // KiB to MiB: 2560 becomes 2.5.
      md << "| `" << MdEscape(s.pattern) << "` | `" << c.command << "` | "
         << (c.ok ? FmtTime(c.seconds) + " ms | " + Fmt(c.peakKiB / 1024.0, 1) + " MiB"
                  : c.failure + " |")
         << " | " << (c.ok && grep.ok ? FmtRatio(c.seconds / grep.seconds) : "") << " | "
         << (c.ok && rg.ok ? FmtRatio(c.seconds / rg.seconds) : "") << " |\n";
    }
  }
}

// Where TRegex stands against its goals, in one place.
void WriteGoals(std::ostream& md, const TReport& report, const TEngines& engines) {
  const std::vector<const Result*> rows = Everyday(report);
  if (rows.empty()) return;
  md << "\nTRegex against its goals: geometric mean over";
  for (std::size_t e : kGoalPeers) {
    std::vector<double> ratios;
    for (const Result* r : rows)
      if (r->cells[kTRegex].ok && Agrees(r->cells[e]))
        ratios.push_back(r->cells[kTRegex].seconds / r->cells[e].seconds);
    // A space before the first peer, commas before the others. The number of rows is printed
    // because it differs with how often each peer agrees.
    md << (e == kGoalPeers[0] ? " " : ", ") << engines[e]->Name() << " "
       << (ratios.empty() ? "–" : FmtRatio(GeoMean(ratios))) << " (" << ratios.size() << " rows)";
  }
  md << " (goal 1.0 or less for each); rows above " << Fmt(kWorstOverFastest, 0)
     << " times the fastest peer:";
  int above = 0;
  for (const Result* r : rows) {
    std::size_t peer = kEngines;
    const double over = OverFastest(*r, peer);
    // This also skips the rows without a ratio, whose value is 0 or less, so Peer below has a real
    // index to name.
    if (over <= kWorstOverFastest) continue;
    // The old value of `above` chooses the separator: 0 gives a space before the first row, later
    // ones a comma. The same counter then tells whether to print "none".
    md << (above++ ? ", " : " ") << PatternCell(r->row) << " on " << r->haystack << " "
       << FmtRatio(over) << " (" << Peer(engines, peer) << "; " << Strategy(*r) << ")";
  }
  if (!above) md << " none";
  md << " (goal none); growth above " << Fmt(kWorstGrowth, 1) << ":";
  int grown = 0;
  for (const Result* r : rows) {
    // A growth that was not measured is 0 and passes as not above the limit.
    if (r->growth <= kWorstGrowth) continue;
    md << (grown++ ? ", " : " ") << PatternCell(r->row) << " on " << r->haystack << " "
       << FmtRatio(r->growth) << " (" << Strategy(*r) << ")";
  }
  if (!grown) md << " none";
  md << " (goal none).\n";
}

}  // namespace

std::string WriteReport(const TReport& report, const TEngines& engines) {
  std::ostringstream md;
  WriteHeading(md, report, engines);
  WriteRatioTable(md, report, engines);
  WritePeerSummary(md, report, engines);
  WriteClassSummary(md, report, engines);
  WriteGoals(md, report, engines);
  // Must come after the ratio table: its heading sends the reader to "the notes above", which
  // stand in that table's last column.
  WriteTimesTable(md, report, engines);
  WriteCompileRows(md, report, engines);
  WriteGiveUpTable(md, report, engines);
  WriteFindRow(md, report.find);
  WriteProcessRows(md, report.process);
  return md.str();
}

// Lists the rows that would be run, those that give up among them with a mark, and reads no
// measurement.
std::string ListRows(const Options& opt, const std::vector<Row>& rows, THaystacks& haystacks) {
  std::ostringstream md;
  md << "| row | class | pattern | haystack |\n|---|---|---|---|\n";
  for (const Row& row : rows) {
    std::string name;
    // Called for the name it puts in `name`; the return value is not used.
    HaystackFor(opt, row, haystacks, name);
    md << "| " << row.label << (row.givesUp ? " (gives up)" : "") << " | " << row.cls << " | `"
       << MdEscape(ShownPattern(row)) << "`"
       << (Shortened(row) ? " (" + std::to_string(row.pattern.size()) + " bytes)" : "") << " | "
       << name << " |\n";
  }
  return md.str();
}

}  // namespace tvfbench

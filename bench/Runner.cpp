// tvf_bench: TRegex against PCRE2 (interpreter and JIT), RE2, Rust's regex, Hyperscan,
// Boost.Regex and std::regex on the same haystacks in the same run, printed as Markdown tables.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "CompileRows.h"
#include "FindRow.h"
#include "Format.h"
#include "ProcessRow.h"
#include "Report.h"
#include "Run.h"
#include "Texts.h"
#include "Worst.h"

namespace tvfbench {
namespace {

// Returns the file's bytes unchanged. A file that cannot be opened gives the same empty string as
// an empty one, and Main turns both into one error with exit code 2.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads the command line into `opt`; returns -1 to go on, else the exit code.
int ParseOptions(int argc, char** argv, Options& opt) {
  // Set before the loop so that --data replaces it. Main also looks for the Russian word list in
  // this file's directory.
  opt.data = std::string(TVF_BENCH_DATA) + "/sherlock.txt";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument and advances the loop's own index, so the loop does not read that
    // argument as an option. Whatever follows is taken, even a word starting with dashes.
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
    else if (a == "--worst") opt.worst = true;
    else if (a == "--worst-case") opt.worstCase = value();
    else if (a == "--timeout") opt.timeout = std::atof(value().c_str());
    // clang-format on
    else {
      std::cerr << "usage: tvf_bench [--quick] [--check] [--list] [--mb N] [--data FILE] "
                   "[--out FILE] [--only TEXT] [--engines A,B]\n"
                   "       tvf_bench --worst [--timeout SECONDS] [--only TEXT] [--out FILE]\n";
      return 2;
    }
  }
  return -1;
}

// Slots are addressed by enum value, so the order of these lines is free, but an enum entry
// without a line here would leave a null pointer in the vector. PCRE2 fills two slots.
TEngines MakeEngines() {
  TEngines engines(kEngines);
  engines[kTRegex] = MakeTRegex();
  engines[kPcre2] = MakePcre2(false);
  engines[kJit] = MakePcre2(true);
  engines[kRe2] = MakeRe2();
  engines[kRust] = MakeRustRegex(TVF_BENCH_RUST, TVF_BENCH_RUST_REGEX_VERSION);
  engines[kHyperscan] = MakeHyperscan();
  engines[kBoost] = MakeBoost();
  engines[kStd] = MakeStdRegex();
  return engines;
}

// A label or class matches on any part of it, a pattern only as a whole: "dict" finds the class
// "dictionary", but a pattern must be given in full. Case counts.
bool Wanted(const Options& opt, const std::string& label, const std::string& pattern = "",
            const std::string& cls = "") {
  return opt.only.empty() || label.find(opt.only) != std::string::npos ||
         (!cls.empty() && cls.find(opt.only) != std::string::npos) || pattern == opt.only;
}

void MeasureRows(const Options& opt, const Budget& budget, const std::vector<Row>& rows,
                 THaystacks& haystacks, TEngines& engines, TReport& report, bool& unexplained) {
  for (const Row& row : rows) {
    if (!Wanted(opt, row.label, row.pattern, row.cls)) continue;
    std::cerr << "  " << row.cls << ": " << row.label << " (" << row.haystack
              << "): " << ShownPattern(row);
    // The clock starts before the haystack is made, so the seconds printed for a row include that
    // work.
    const auto rowStart = Clock::now();
    Result res{row, "", std::vector<Measure>(kEngines), {}, {}};
    const std::string hay = HaystackFor(opt, row, haystacks, res.haystack);
    // The growth column is TRegex's alone and says nothing under --check.
    std::string doubledName;
    // An empty string tells MeasureRow to skip the growth timing; that happens under --check and
    // for haystacks that do not scale. The second name is dropped, so the row keeps the first.
    const std::string doubled = !opt.check && THaystacks::Scales(row.haystack)
                                    ? HaystackFor(opt, row, haystacks, doubledName, true)
                                    : std::string();
    MeasureRow(opt, budget, hay, doubled, engines, res, unexplained);
    std::cerr << "  [" << Fmt(Seconds(rowStart, Clock::now()), 1) << " s]\n";
    report.results.push_back(std::move(res));
  }
}

// The many small patterns of a session, and the one large alternation a pasted word list
// makes: a fresh compiled pattern per input, freed again, for each engine.
void MeasureCompileRows(const Options& opt, const Budget& budget, const std::string& english,
                        TEngines& engines, TReport& report, bool& unexplained) {
  if (!Wanted(opt, "compile")) return;
  const std::size_t count = opt.check ? 200 : opt.quick ? 1000 : 3000;
  const std::vector<std::string> patterns = CompilePatterns(english, count);
  report.compileCount = patterns.size();
  std::cerr << "  compile: " << patterns.size() << " patterns\n";
  // A cell that did not run is no failure; one that ran without being ok is, for the five engines
  // listed below. The flag affects the exit code only under --check.
  report.compileCells = MeasureCompile(opt, budget, engines, patterns);
  // Hyperscan and Rust reject some of the shapes, as their own syntax has it.
  for (std::size_t e : {kTRegex, kPcre2, kJit, kRe2, kBoost})
    if (report.compileCells[e].ran && !report.compileCells[e].ok) unexplained = true;
  std::cerr << "  compile: 5,000 words\n";
  // One pattern of 5,000 words, through the same function as the small ones. Here only a failure
  // of TRegex sets the flag.
  report.compileWords = MeasureCompile(opt, budget, engines, {WordsPattern(english, 5000)});
  if (report.compileWords[kTRegex].ran && !report.compileWords[kTRegex].ok) unexplained = true;
}

void MeasureProcessRows(const Options& opt, const std::string& english, TReport& report,
                        bool& unexplained) {
  if (!Wanted(opt, "tvregex count")) return;
  std::cerr << "  tvregex count against grep and ripgrep, whole processes\n";
  // The check runs it once on a small file, so that a broken row fails the tests.
  const std::size_t fileMiB = opt.check ? 1 : opt.quick ? 32 : 100;
  const int runs = opt.check ? 1 : opt.quick ? 3 : 5;
  report.process = MeasureProcessRow(TVF_BENCH_LAUNCH, TVF_TVREGEX, english, TVF_BENCH_WORK,
                                     fileMiB << 20, runs);
  if (!opt.check) return;
  // Starts from whether the measurement ran at all, then gathers every failing cell, so the one
  // message names each failed command with its pattern and reason.
  bool ok = report.process.ran;
  std::string why = report.process.note;
  for (const ProcessSearch& s : report.process.searches)
    for (const ProcessCell& c : s.cells)
      if (!c.ok) {
        ok = false;
        why += " `" + c.command + "` on `" + s.pattern + "`: " + c.failure;
      }
  if (!ok) {
    std::cerr << "tvf_bench: the whole-process rows failed:" << why << "\n";
    unexplained = true;
  }
}

int Main(int argc, char** argv) {
  Options opt;
  if (const int rc = ParseOptions(argc, argv, opt); rc >= 0) return rc;
  // Tested before --worst, so a command line with both runs the single case instead of the whole
  // set.
  if (!opt.worstCase.empty()) return RunWorstCase(opt.worstCase);
  if (opt.worst) return RunWorst(opt);
  const std::string english = ReadFile(opt.data);
  if (english.empty()) {
    std::cerr << "tvf_bench: cannot read the haystack " << opt.data << "\n";
    return 2;
  }
  // Keeps the trailing slash: "data/sherlock.txt" gives "data/". Without a slash find_last_of
  // returns npos, adding 1 wraps to 0, and the empty result is replaced by "." where it is used.
  const std::string dataDir = opt.data.substr(0, opt.data.find_last_of('/') + 1);
  // An explicit --mb wins, then --check, then --quick. Under a sanitizer --check comes to 1.0 / 4
  // = 0.25, or 262,144 bytes.
  const double mb = opt.megabytes > 0 ? opt.megabytes
                    : opt.check       ? 1.0 / kCheckDivisor
                    : opt.quick       ? 4
                                      : 16;
  THaystacks haystacks(english, dataDir.empty() ? "." : dataDir,
                       static_cast<std::size_t>(mb * 1048576.0));
  const TWordList russian = ReadWordList((dataDir.empty() ? "." : dataDir) + "/words-ru.txt");
  const std::vector<Row> rows = Rows({english, russian});
  if (opt.list) {
    std::cout << ListRows(opt, rows, haystacks);
    return 0;
  }

  const Budget budget = opt.check ? Budget{1, 0} : opt.quick ? Budget{3, 0.5} : Budget{7, 4.0};
  TEngines engines = MakeEngines();
  TReport report;
  report.reps = budget.reps;
  report.haystacks =
      "English (sherlock.txt in whole copies), a generated log, random letters, "
      "Russian subtitles in UTF-8 and in Windows-1251, Chinese subtitles and DNA, " +
      FmtBytes(haystacks.Get("English").size()) + " or so each, unless a row names another";
  std::cerr << "tvf_bench: haystacks of " << FmtBytes(haystacks.Get("English").size()) << "\n";
  // One flag passes through the phases, which carry on after a failed row; it is read once, after
  // the report is written, so a failing check still prints its tables.
  bool unexplained = false;
  MeasureRows(opt, budget, rows, haystacks, engines, report, unexplained);
  MeasureCompileRows(opt, budget, english, engines, report, unexplained);
  if (!opt.check && Wanted(opt, "Find")) {
    std::cerr << "  Find command end to end\n";
    report.find = MeasureFindRow(english, opt.quick ? 16 : 64, budget.reps, budget.capSeconds);
  }
  MeasureProcessRows(opt, english, report, unexplained);

  // Tables go to standard output and progress to standard error, so redirecting the output
  // captures the Markdown alone.
  const std::string md = WriteReport(report, engines);
  std::cout << md;
  if (!opt.out.empty()) std::ofstream(opt.out, std::ios::binary) << md;
  if (opt.check && unexplained) {
    std::cerr << "tvf_bench: check failed: an engine's count differs for no known reason, "
                 "TRegex failed on an everyday row, or a row could not run (see above)\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace tvfbench

// Exceptions such as an unreadable word list end here with 3, apart from 1 for a failed check and
// 2 for a bad command line or unreadable text.
int main(int argc, char** argv) {
  try {
    return tvfbench::Main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "tvf_bench: " << e.what() << "\n";
    return 3;
  }
}

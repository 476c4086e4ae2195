// What the phases of one tvf_bench run share: its options, the engines in the order of the
// table's columns, and each row's result as the measuring phase leaves it for the report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engines.h"
#include "Haystacks.h"
#include "Measure.h"
#include "Rows.h"

namespace tvfbench {

struct Options {
  bool quick = false;
  bool check = false;  // counts only: every engine once, exit 1 on an unexplained difference
  bool list = false;   // print the rows and their haystacks, measure nothing
  bool worst = false;  // the worst shapes instead of the rows (Worst.h)
  std::string data;
  std::string out;
  std::string only;     // run only rows whose label, class or pattern contains this
  std::string engines;  // comma-separated engine names to measure (all when empty), for profiles
  double megabytes = 0;
  double timeout = 0;     // --worst: seconds a case may take (0: its default)
  std::string worstCase;  // --worst-case: run this one case here (the launcher's child)
};

// The engines as the tables order their columns; kReferenceOrder says whose count stands for a
// row. Hyperscan is never the reference: its find-all is not leftmost-first.
enum : std::size_t { kTRegex, kJit, kRe2, kRust, kHyperscan, kPcre2, kBoost, kStd, kEngines };
constexpr std::size_t kReferenceOrder[] = {kTRegex, kPcre2, kRe2, kJit, kRust, kBoost, kStd};

using TEngines = std::vector<std::unique_ptr<Engine>>;

// Under a sanitizer every engine runs many times slower. The check compares counts, which a
// quarter of each haystack shows as well, and must end well within its test's time limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kCheckDivisor = 4;
#else
constexpr std::size_t kCheckDivisor = 1;
#endif

struct Result {
  Row row;
  std::string haystack;  // as the table names it
  std::vector<Measure> cells;
  Measure memmemCell;
  std::vector<std::string> notes;
  std::size_t reference = kEngines;  // whose count the row shows; kEngines for none
  int64_t count = -1;                // that count, over the whole haystack
  // TRegex's time on twice the haystack over its time on the haystack; 0 where not measured.
  double growth = 0;
};

bool Selected(const Options& opt, const Engine& engine);

// The text a row runs on: its haystack, cut short under --quick and --check where the row
// says so; `name` is set to how the table names it. With `doubled`, twice as much of the same
// kind of text, for the growth column.
std::string HaystackFor(const Options& opt, const Row& row, THaystacks& haystacks,
                        std::string& name, bool doubled = false);

// One row: every selected engine compiles the pattern and is timed on `hay`; then the counts
// are compared, and TRegex is timed on `doubled` when that is not empty. `unexplained` is set
// when a count differs for no reason the row knows, or TRegex fails on an everyday row.
void MeasureRow(const Options& opt, const Budget& budget, const std::string& hay,
                const std::string& doubled, TEngines& engines, Result& res, bool& unexplained);

// A usable cell for the ratios: the engine answered and its count is the row's.
inline bool Agrees(const Measure& m) { return m.ok && !m.countDiffers; }

// TRegex's time over the fastest peer's that agrees on the row, and that peer's index; 0 and
// kEngines where there is none.
double OverFastest(const Result& r, std::size_t& peer);

}  // namespace tvfbench

// The compile rows' patterns and their timing.
#include "CompileRows.h"

#include <algorithm>

namespace tvfbench {

// Turns running text into regex patterns, then times how long each engine takes to compile them.
// CompilePatterns slides a three-word window over the text's words, so neighbouring patterns share
// words. MeasureCompile returns one cell per engine index, and CompileBaseline picks the reference
// cell from that vector by the same indexes.
std::vector<std::string> CompilePatterns(const std::string& text, std::size_t count) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      word += c;
    } else {
      // Only a non-letter ends a word, so letters that run to the end of the text are dropped.
      if (word.size() >= 4 && word.size() <= 12) words.push_back(word);
      word.clear();
    }
    if (words.size() >= 4 * count) break;
  }
  std::vector<std::string> patterns;
  // Too few words give fewer than count patterns.
  for (std::size_t i = 0; patterns.size() < count && i + 3 < words.size(); ++i) {
    const std::string& a = words[i];
    const std::string& b = words[i + 1];
    const std::string& c = words[i + 2];
    switch (i % 6) {
      // clang-format off
      case 0: patterns.push_back(a + "\\s+" + b); break;
      case 1: patterns.push_back("(?i)" + a + "|" + b + "|" + c); break;
      // The upper bound runs from 3 to 9, never below the 2: i = 8 gives {2,4}.
      case 2: patterns.push_back("[a-z]{2," + std::to_string(3 + i % 7) + "}" + a); break;
      case 3: patterns.push_back("\\b" + a + "\\w*\\b"); break;
      case 4: patterns.push_back("(" + a + "|" + b + ")+\\d"); break;
      case 5: patterns.push_back("[\"'][^\"']{0," + std::to_string(i % 40) + "}" + a + "[?!.]"); break;
        // clang-format on
    }
  }
  return patterns;
}

std::vector<Measure> MeasureCompile(const Options& opt, const Budget& budget, TEngines& engines,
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
      std::vector<double> times;
      double spent = 0;
      for (int rep = 0; rep < std::max(1, budget.reps); ++rep) {
        const double t = engine.CompileEach(patterns, rejected, why);
        times.push_back(t);
        spent += t;
        // Checked after the pass is stored, so each round has at least one time.
        if (spent > budget.capSeconds) break;
      }
      rounds[e].push_back(Median(times));
      Measure& m = cells[e];
      m.ran = true;
      m.ok = rejected == 0;
      if (rejected)
        m.failure = {patterns.size() == 1 ? why.cell : "rejects " + std::to_string(rejected),
                     why.detail};
    }
  }
  for (std::size_t e = 0; e < kEngines; ++e) {
    // An engine that was not selected has no rounds and keeps its default cell.
    if (rounds[e].empty()) continue;
    std::sort(rounds[e].begin(), rounds[e].end());
    // Of three sorted rounds this takes index 1; rejected patterns still count in the divisor,
    // which must not be zero.
    cells[e].seconds = rounds[e][rounds[e].size() / 2] / static_cast<double>(patterns.size());
  }
  return cells;
}

const Measure& CompileBaseline(const std::vector<Measure>& cells) {
  // The result refers into cells, which must outlive it; RE2's cell is returned even if it is not
  // ok.
  return cells[kPcre2].ok ? cells[kPcre2] : cells[kRe2];
}

}  // namespace tvfbench

// tvf_find_bench: tarvik.exe's bench mode on Linux, for ./run bench --windows. It loads
// libtvfind.so with dlopen, as tvdlhost does, holds each row's document in the in-memory editor
// and presses "&Find" through the window system, reporting the lines tarvik.exe reports; and it
// sets the two reports side by side.
//
//   tvf_find_bench run LIBRARY LIST DATA_DIR REPEATS    one "bench ROW sel S E us T..." line a row
//   tvf_find_bench compare LIST DLL_REPORT LINUX_REPORT   the Markdown table of medians and ratios
//
// A report may hold several rounds: the times of a row are pooled before the median is taken.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "FindList.h"
#include "PluginLibrary.h"

namespace {

// Times presses of the Find button and compares two such timings. Run loads the plug-in, opens its
// window once, and for each row of the list sets the document, the check box and the phrase, then
// presses Find REPEATS times and prints the selection and the times. Compare reads two of these
// reports back through ReadReport and prints a table of medians. A row is known only by its
// position in the list, so both reports and the comparison must use the same list in the same
// order.
int Run(const std::string& library, const std::string& list, const std::string& data, int repeats) {
  std::vector<TFindRow> rows;
  std::string error;
  if (!ReadFindList(list, rows, error)) {
    std::fprintf(stderr, "tvf_find_bench: %s\n", error.c_str());
    return 2;
  }
  TPluginLibrary lib;
  if (!lib.Load(library)) {
    std::fprintf(stderr, "tvf_find_bench: cannot load %s: %s\n", library.c_str(),
                 lib.error.c_str());
    return 2;
  }
  lib.plgSetId(1);
  const uint32_t window = lib.plgShow();
  const uint32_t memo = lib.FindControl(window, "edSearch");
  const uint32_t regex = lib.FindControl(window, "cbRegex");
  const uint32_t find = lib.FindControl(window, "bFind");
  // A zero handle means the control was not found, and without all three no row could be measured.
  if (!memo || !regex || !find) {
    std::fprintf(stderr, "tvf_find_bench: the search window has not its controls\n");
    return 2;
  }
  std::string documentOf;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TFindRow& r = rows[i];
    const std::string wanted = r.haystack + " " + std::to_string(r.mebibytes);
    // Neighbouring rows with the same haystack and size share one document, which saves building
    // it again; rows that alternate between haystacks rebuild it each time.
    if (wanted != documentOf) {
      std::string document;
      if (!BuildBenchDocument(data + "/" + r.haystack, r.mebibytes, document, error)) {
        std::fprintf(stderr, "tvf_find_bench: %s\n", error.c_str());
        return 2;
      }
      Fake().Reset(std::move(document), 0, 0);
      documentOf = wanted;
    }
    lib.SetChecked(regex, r.regex ? 1 : 0);
    if (r.tailMebibytes) {
      const std::string_view text = Fake().Text();
      // The shift turns mebibytes into bytes, 2 becoming 2097152, and the minimum keeps substr's
      // start from wrapping below zero when the document is shorter than the tail asked for.
      const std::size_t n = std::min(text.size(), static_cast<std::size_t>(r.tailMebibytes) << 20);
      lib.SetMemoText(memo, PastedPhrase(r, std::string(text.substr(text.size() - n))).c_str());
    } else {
      lib.SetMemoText(memo, r.phrase.c_str());
    }
    std::string line = "bench " + std::to_string(i);
    std::string times, phases = "phases " + std::to_string(i);
    using Clock = std::chrono::steady_clock;
    // Rounds to whole microseconds, so 12.6 is written as 13.
    const auto us = [](Clock::time_point from, Clock::time_point to) {
      return std::to_string(
          std::llround(std::chrono::duration<double, std::micro>(to - from).count()));
    };
    for (int k = 0; k < repeats; ++k) {
      FakeEditor& editor = Fake();
      // Each press must start from the same place, or a repeat would search on from the previous
      // match and time different work. This and the clearing below stay outside the timed span.
      editor.selStart = editor.selEnd = 0;
      editor.log.clear();
      lib.ClearDialogs();
      const auto t0 = Clock::now();
      // The last press notes when each host call began, as tarvik.exe's bench mode does.
      if (k == repeats - 1)
        editor.onCall = [&phases, &us, t0](const std::string& call) {
          // Keeps the call's name up to the first blank: a call logged as "name 1 2" that began
          // 350 microseconds in adds " name@350". Without a blank the whole text is kept.
          phases += " " + call.substr(0, call.find(' ')) + "@" + us(t0, Clock::now());
        };
      lib.Click(find);
      const auto t1 = Clock::now();
      // The callback refers to locals of this row, so it must not stay set after they are gone.
      editor.onCall = nullptr;
      times += " " + us(t0, t1);
      if (k == repeats - 1) phases += " end@" + us(t0, t1);
    }
    // The selection is the one the last press left; Compare uses it to check that both sides found
    // the same text.
    std::printf("%s sel %d %d us%s\n%s\n", line.c_str(), Fake().selStart, Fake().selEnd,
                times.c_str(), phases.c_str());
    // Finished rows reach a pipe or file at once, even if a later row fails.
    std::fflush(stdout);
  }
  lib.plgWinFree();
  return 0;
}

// What one report says of one row: times from all rounds, but the selection of the last round
// read.
struct RowTimes {
  std::vector<double> us;
  std::string selection;
};

// ROW -> its times, pooled over the rounds; false when the report cannot be read.
bool ReadReport(const std::string& path, std::map<int, RowTimes>& rows) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word, sel, us;
    int row = -1, start = 0, end = 0;
    // Passes over the phases lines and blank lines.
    if (!(words >> word) || word != "bench") continue;
    // The words sel and us are read only to step over them: "bench 3 sel 10 15 us 120 118" gives
    // row 3, selection "10 15" and the times 120 and 118.
    words >> row >> sel >> start >> end >> us;
    // The first round creates the entry and later rounds add to it, which pools the times.
    RowTimes& r = rows[row];
    r.selection = std::to_string(start) + " " + std::to_string(end);
    double t;
    while (words >> t) r.us.push_back(t);
  }
  return true;
}

// Turns microseconds into milliseconds with fewer decimals as the value grows: 1234 gives 1.23,
// 12345 gives 12.3 and 123456 gives 123.
std::string Ms(double us) {
  char text[32];
  std::snprintf(text, sizeof text,
                us >= 100000  ? "%.0f"
                : us >= 10000 ? "%.1f"
                              : "%.2f",
                us / 1000);
  return text;
}

// A bare bar would end the table cell even inside backquotes, so a|b is written as a\|b.
std::string MarkdownCode(const std::string& s) {
  std::string out = "`";
  for (char c : s) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out + "`";
}

int Compare(const std::string& list, const std::string& dllPath, const std::string& linuxPath) {
  std::vector<TFindRow> rows;
  std::string error;
  if (!ReadFindList(list, rows, error)) {
    std::fprintf(stderr, "tvf_find_bench: %s\n", error.c_str());
    return 2;
  }
  std::map<int, RowTimes> dll, linux;
  if (!ReadReport(dllPath, dll) || !ReadReport(linuxPath, linux)) {
    std::fprintf(stderr, "tvf_find_bench: cannot read %s or %s\n", dllPath.c_str(),
                 linuxPath.c_str());
    return 2;
  }
  std::printf("| haystack | MiB | Find | DLL (Wine), ms | Linux, ms | DLL / Linux |\n");
  std::printf("|---|---:|---|---:|---:|---:|\n");
  double logSum = 0, worst = 0;
  int counted = 0, status = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TFindRow& r = rows[i];
    // Indexing creates an empty entry for a row the report lacks, and the test for empty times
    // then marks it missing.
    const RowTimes& d = dll[static_cast<int>(i)];
    const RowTimes& l = linux[static_cast<int>(i)];
    std::string note;
    if (d.us.empty() || l.us.empty()) {
      note = "missing";
      status = 1;
    } else if (d.selection != l.selection) {
      // Times for different results are not comparable, so the note replaces the ratio, the row
      // stays out of the mean and the exit status becomes 1.
      note = "selections differ: " + d.selection + " against " + l.selection;
      status = 1;
    }
    const double dm = Median(d.us), lm = Median(l.us);
    std::string ratio = note;
    if (note.empty()) {
      const double q = dm / lm;
      // Summing logarithms gives the geometric mean, in which ratios of 2 and 0.5 balance to 1; a
      // plain average would say 1.25.
      logSum += std::log(q);
      worst = std::max(worst, q);
      ++counted;
      char text[16];
      std::snprintf(text, sizeof text, "%.2f", q);
      ratio = text;
    }
    std::printf("| %s | %d | %s %s | %s | %s | %s |\n", r.haystack.c_str(), r.mebibytes,
                r.regex ? "regex" : "plain", MarkdownCode(r.phrase).c_str(), Ms(dm).c_str(),
                Ms(lm).c_str(), ratio.c_str());
  }
  // With no comparable row the line is left out, which also avoids dividing by zero.
  if (counted)
    std::printf("| **geometric mean** | | | | | **%.2f** (worst %.2f) |\n",
                std::exp(logSum / counted), worst);
  return status;
}

}  // namespace

// The counts include the program's name and the mode, so run takes exactly four further arguments
// and compare three; anything else prints the usage and returns 2.
int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "run" && argc == 6) return Run(argv[2], argv[3], argv[4], std::atoi(argv[5]));
  if (mode == "compare" && argc == 5) return Compare(argv[2], argv[3], argv[4]);
  std::fprintf(stderr,
               "usage: tvf_find_bench run LIBRARY LIST DATA_DIR REPEATS\n"
               "       tvf_find_bench compare LIST DLL_REPORT LINUX_REPORT\n");
  return 2;
}

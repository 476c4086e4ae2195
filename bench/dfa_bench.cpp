// tvf_dfa_bench: the lazy DFA's find-all (the bounds of each match, no groups) against RE2 and
// PCRE2-JIT on the same haystacks in the same run, every engine counting the same successive
// leftmost-first matches.
//
//   tvf_dfa_bench --text FILE [--megabytes N] [--runs N] [--only LABEL]
//
// FILE is English text (the benchmark's sherlock.txt), repeated to N MiB (16 by default). The
// other haystacks are made here, the same on every machine: a log of N MiB (dates, levels,
// addresses, e-mail addresses, key=value pairs, "error" on some lines: the main benchmark's
// log), 1 MiB of the text for the long pattern, and 100 MiB of "a" and "b" ending in "c".
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <re2/re2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ExecutorSupport.h"
#include "Haystacks.h"
#include "SideBench.h"
#include "dfa/LazyDfa.h"
#include "nfa/Nfa.h"
#include "nfa/PikeVM.h"

namespace {

using tregex::TExecResult;
using tregex::TGroupSlots;
using tregex::TLazyDfa;
using tregex::TNfa;
using tregex::TPikeVM;
using tvfbench::Ms;
using tvfbench::Ratio;

using Clock = std::chrono::steady_clock;

// 100 MiB of "a" and "b" from a seeded generator, then "c": `(a|b)*c` matches all of it.
std::string Letters(std::size_t size) {
  tvfbench::TSplitMix rng(7);
  std::string s;
  s.reserve(size + 1);
  while (s.size() < size) {
    const uint64_t bits = rng.Next();
    // Each draw gives 64 letters, lowest bit first, a set bit being "a". The size test inside the
    // loop cuts the last draw short: for a size of 100 the second draw gives only 36 letters.
    for (int i = 0; i < 64 && s.size() < size; ++i) s += (bits >> i) & 1 ? 'a' : 'b';
  }
  return s + "c";
}

// One engine's find-all over a haystack: prepared once, then timed.
class TCounter {
 public:
  virtual ~TCounter() = default;
  // False when the engine could not be prepared; main then never calls Count, which would use
  // objects that were not made.
  virtual bool ok() const = 0;
  virtual std::string why() const { return ""; }
  virtual int64_t Count() = 0;  // -1: the engine failed during the search
};

// Builds the NFA first and both the lazy DFA and the Pike VM from it. If the NFA fails, the DFA
// stays null and ok() is false, with the reason in why_.
class TDfaCounter final : public TCounter {
 public:
  TDfaCounter(const std::string& pattern, const std::string& text) {
    re_.SetExpression(pattern);
    re_.SetInputString(text);
    nfa_ = tvf_exec::BuildNfa(re_, why_);
    if (nfa_) dfa_ = TLazyDfa::Build(*nfa_, why_);
    if (nfa_) pike_ = std::make_unique<TPikeVM>(*nfa_);
  }
  bool ok() const override { return dfa_ != nullptr; }
  std::string why() const override { return why_; }
  int64_t Count() override {
    const char* const start = re_.Subject();
    const char* const end = start + re_.SubjectLength();
    int64_t n = 0;
    // The test is <= so that an empty match at the very end of the subject is still counted.
    // `start` stays put while `from` moves, so each search is given the whole subject and not a
    // shortened one.
    for (const char* from = start; from <= end;) {
      const char* b = nullptr;
      const char* e = nullptr;
      const char* resume = nullptr;
      TExecResult r = dfa_->FindBounds({start, end, from, end}, &b, &e, &resume);
      if (r == TExecResult::kGaveUp) {
        // As the planner would: the Pike VM carries the search on.
        TGroupSlots slots;
        // The search goes on from `resume`, not from `from`. Its result replaces the DFA's, so the
        // test below and the step forward treat both engines alike.
        r = pike_->Search({start, end, resume, end}, slots, nullptr);
        b = slots.begin[0];
        e = slots.end[0];
        ++gaveUp_;
      }
      if (r != TExecResult::kMatch) break;
      ++n;
      // An empty match moves one byte on, or the loop would find it again for ever: a match at 5
      // to 8 continues at 8, an empty one at 5 continues at 6.
      from = e > b ? e : b + 1;
    }
    return n;
  }
  int64_t gaveUp() const { return gaveUp_; }
  // Dereferences the DFA, so call it only when ok() is true.
  const TLazyDfa& dfa() const { return *dfa_; }

 private:
  tvf_exec::TRegexView re_;
  std::string why_;
  // Declared before the DFA and the Pike VM, which are built from it, so that it is destroyed
  // after both.
  std::unique_ptr<TNfa> nfa_;
  std::unique_ptr<TLazyDfa> dfa_;
  std::unique_ptr<TPikeVM> pike_;
  // Summed over every call of Count, so the table shows the total of all rounds: two in each of
  // five rounds show as 10.
  int64_t gaveUp_ = 0;
};

// Keeps only a reference to the haystack, which must outlive the counter.
class TRe2Counter final : public TCounter {
 public:
  TRe2Counter(const std::string& pattern, const std::string& text)
      : re_(pattern, Options()), text_(text) {}
  bool ok() const override { return re_.ok(); }
  std::string why() const override { return re_.error(); }
  int64_t Count() override {
    const re2::StringPiece text(text_);
    re2::StringPiece m;
    int64_t n = 0;
    for (std::size_t at = 0; at <= text.size();) {
      // The start offset is passed with the whole text rather than a cut-off piece, so that "^"
      // and "\b" still see the bytes before it.
      if (!re_.Match(text, at, text.size(), RE2::UNANCHORED, &m, 1)) break;
      ++n;
      // RE2 points the match into the text itself, so the difference of the two pointers is the
      // offset of the match.
      const auto begin = static_cast<std::size_t>(m.data() - text.data());
      at = begin + (m.size() > 0 ? m.size() : 1);
    }
    return n;
  }

 private:
  // Latin-1 makes every byte one character, so RE2 counts over bytes as PCRE2 does here without
  // its UTF option. The memory limit is 256 MiB in place of RE2's default 8 MiB, and errors go to
  // why() rather than to the log.
  static RE2::Options Options() {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_dot_nl(true);  // this engine's "." takes line separators unless (?-s)
    options.set_log_errors(false);
    options.set_max_mem(int64_t{256} << 20);
    return options;
  }
  RE2 re_;
  const std::string& text_;
};

// Owns four PCRE2 objects, made in the constructor and freed in the destructor; copying is deleted
// because two copies would free them twice. The haystack is only referenced.
class TPcre2JitCounter final : public TCounter {
 public:
  TPcre2JitCounter(const std::string& pattern, const std::string& text) : text_(text) {
    // Needed only to carry the newline setting into pcre2_compile, so it is freed right after that
    // call.
    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    // (?m) takes CR, LF and CR LF as separators, as this engine does.
    pcre2_set_newline(
        cc, pattern.find("(?m") != std::string::npos ? PCRE2_NEWLINE_ANYCRLF : PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                          PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &error, &offset, cc);
    pcre2_compile_context_free(cc);
    // When compiling failed, `error` still holds that failure; otherwise it now holds the JIT's
    // result, 0 for success. One message below therefore serves both cases.
    if (code_) error = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
    if (!code_ || error != 0) {
      why_ = Message(error);
      return;
    }
    data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    // The stack starts at 32 KiB and may grow to 64 MiB. It takes effect only through the match
    // context, which each search has to pass.
    stack_ = pcre2_jit_stack_create(32 * 1024, 64 * 1024 * 1024, nullptr);
    context_ = pcre2_match_context_create(nullptr);
    pcre2_jit_stack_assign(context_, nullptr, stack_);
  }
  // Also runs after the constructor's early return, when some of the pointers are still null. The
  // context goes before the stack it refers to.
  ~TPcre2JitCounter() override {
    if (context_) pcre2_match_context_free(context_);
    if (stack_) pcre2_jit_stack_free(stack_);
    if (data_) pcre2_match_data_free(data_);
    if (code_) pcre2_code_free(code_);
  }
  TPcre2JitCounter(const TPcre2JitCounter&) = delete;
  TPcre2JitCounter& operator=(const TPcre2JitCounter&) = delete;
  // Tests the match data and not the code: the code exists even when only the JIT step failed,
  // while the match data is made after both steps succeeded.
  bool ok() const override { return data_ != nullptr; }
  std::string why() const override { return why_; }
  // The default match limit stays: a search that meets it is shown as failed, not waited for.
  int64_t Count() override {
    int64_t n = 0;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text_.data());
    for (std::size_t at = 0; at <= text_.size();) {
      const int rc = pcre2_jit_match(code_, subject, text_.size(), at, 0, data_, context_);
      // Must come before the test for errors, because "no match" is itself a negative code and
      // would be reported as a failure.
      if (rc == PCRE2_ERROR_NOMATCH) break;
      if (rc < 0) {
        // Replaces the reason at search time, so that main's notes can say why a pattern that
        // compiled still failed.
        why_ = Message(rc);
        return -1;
      }
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_);
      ++n;
      at = ov[1] > ov[0] ? ov[1] : ov[0] + 1;
    }
    return n;
  }

 private:
  static std::string Message(int code) {
    PCRE2_UCHAR text[256];
    pcre2_get_error_message(code, text, sizeof text);
    return reinterpret_cast<const char*>(text);
  }
  const std::string& text_;
  pcre2_code* code_ = nullptr;
  pcre2_match_data* data_ = nullptr;
  pcre2_jit_stack* stack_ = nullptr;
  pcre2_match_context* context_ = nullptr;
  std::string why_;
};

struct TRow {
  std::string label;
  std::string pattern;
  // Not owned: it points at a string in main, which must live as long as the row.
  const std::string* text;
  std::string haystack;  // its name in the table
};

// A "|" is escaped because it would end the table cell. Patterns over 60 bytes show their first 24
// and their length.
std::string Code(const std::string& pattern) {
  if (pattern.size() > 60)
    return "`" + pattern.substr(0, 24) + "`... (" + std::to_string(pattern.size()) + " bytes)";
  std::string s;
  for (const char c : pattern) s += c == '|' ? std::string("\\|") : std::string(1, c);
  return "`" + s + "`";
}

}  // namespace

int main(int argc, char** argv) {
  tvfbench::TSideOptions options;
  if (const int code = tvfbench::ParseSideOptions(argc, argv, "tvf_dfa_bench", options))
    return code;
  std::string source, text;
  if (!tvfbench::LoadSideText(options, "tvf_dfa_bench", source, text)) return 1;
  const std::string& path = options.path;
  const std::string& only = options.only;
  const double megabytes = options.megabytes;
  const int runs = options.runs;
  const std::size_t size = text.size();
  const std::string log = tvfbench::MakeLog(size, 0x1065);
  const std::string small = text.substr(0, std::size_t(1) << 20);

  // Stops at 683 pieces, 2,049 bytes, the first length not below 2,048; with the "b" the pattern
  // has 2,050 bytes.
  std::string pieces;
  while (pieces.size() < 2048) pieces += "a.*";
  pieces += "b";

  // Every engine lets "." take line separators by default, so the patterns meant to stay within a
  // line switch that off with (?-s) or (?m-s).
  std::vector<TRow> rows = {
      {"words before Holmes", "\\w+\\s+Holmes", &text, "text"},
      {"words ending in ing", "[a-zA-Z]+ing", &text, "text"},
      {"log lines with error", "(?m-s)^.*error.*$", &log, "log"},
      {"log lines with =", "(?-s).*.*=.*", &log, "log"},
      {"words ending in n", "\\b\\w+n\\b", &text, "text"},
      {"Holmes near Watson", "Holmes.{0,25}Watson|Watson.{0,25}Holmes", &text, "text"},
      {"2 KB of .* pieces", pieces, &small, "1 MiB of text"},
  };
  // Declared outside the condition because the row keeps its address until the end of main.
  std::string letters;
  // Repeats the filter of the loop below, so that the 100 MiB are not built for a row that would
  // be skipped. Label and pattern are the same string here, so one test is enough.
  if (only.empty() || std::string("(a|b)*c").find(only) != std::string::npos) {
    letters = Letters(std::size_t(100) << 20);
    rows.push_back({"(a|b)*c", "(a|b)*c", &letters, "100 MiB of a, b"});
  }

  std::cout << "# The lazy DFA against RE2 and PCRE2-JIT\n\n"
            << "Text: " << path << " repeated to " << megabytes << " MiB; the log " << megabytes
            << " MiB. Find-all counts; medians of up to " << runs
            << " runs in rounds, in ms; ratios are the DFA's time over the peer's.\n\n"
            << "| row | pattern | haystack | matches | DFA | RE2 | PCRE2 JIT | DFA / RE2 | "
               "DFA / JIT | DFA states, clears |\n"
            << "|---|---|---|---:|---:|---:|---:|---:|---:|---|\n";
  std::vector<double> toRe2, toJit;
  std::string notes;
  for (const TRow& row : rows) {
    if (!only.empty() && row.label.find(only) == std::string::npos &&
        row.pattern.find(only) == std::string::npos)
      continue;
    TDfaCounter dfa(row.pattern, *row.text);
    TRe2Counter re2(row.pattern, *row.text);
    TPcre2JitCounter jit(row.pattern, *row.text);
    TCounter* const counters[] = {&dfa, &re2, &jit};
    std::vector<std::vector<double>> times(3);
    // -2 means the engine never ran, -1 that it failed while searching.
    std::vector<int64_t> counts(3, -2);
    // Rounds: each engine once per round, so that a change in the machine's pace falls on all.
    const int rounds = row.text->size() > (std::size_t(64) << 20) ? std::min(runs, 3) : runs;
    // Haystacks over 64 MiB get at most three rounds: five requested runs become three, one stays
    // one.
    for (int r = 0; r < rounds; ++r) {
      for (std::size_t e = 0; e < 3; ++e) {
        // An engine that failed in one round is not tried again, so its -1 is not overwritten.
        if (!counters[e]->ok() || counts[e] == -1) continue;
        const auto a = Clock::now();
        counts[e] = counters[e]->Count();
        times[e].push_back(std::chrono::duration<double>(Clock::now() - a).count());
      }
    }
    double median[3];
    std::string cells[3];
    for (std::size_t e = 0; e < 3; ++e) {
      std::sort(times[e].begin(), times[e].end());
      // An even number of times gives the upper of the two middle ones: of four, the third. A
      // failed engine gets -1 even if earlier rounds were timed.
      median[e] = times[e].empty() || counts[e] < 0 ? -1 : times[e][times[e].size() / 2];
      cells[e] = median[e] >= 0 ? Ms(median[e]) : "failed";
      if (median[e] < 0)
        notes += "- " + row.label + ": " +
                 (e == 0   ? "the DFA"
                  : e == 1 ? "RE2"
                           : "PCRE2 JIT") +
                 ": " + counters[e]->why() + "\n";
      else if (e > 0 && counts[e] != counts[0])
        notes += "- " + row.label + ": " + (e == 1 ? "RE2" : "PCRE2 JIT") + " counts " +
                 std::to_string(counts[e]) + ", the DFA " + std::to_string(counts[0]) + "\n";
    }
    // A dash when either side has no positive time, which also keeps a zero from being divided by.
    const auto ratio = [&](std::size_t e) {
      return median[0] > 0 && median[e] > 0 ? Ratio(median[0], median[e]) : "–";
    };
    // Each list takes only rows where both engines have a time, so the two means may cover
    // different numbers of rows; the closing line prints both numbers.
    if (median[0] > 0 && median[1] > 0) toRe2.push_back(median[0] / median[1]);
    if (median[0] > 0 && median[2] > 0) toJit.push_back(median[0] / median[2]);
    std::string states = "–";
    if (dfa.ok()) {
      const TLazyDfa::TStats st = dfa.dfa().Stats();
      states = std::to_string(st.forwardStates) + " + " + std::to_string(st.reverseStates) + ", " +
               std::to_string(st.forwardClears + st.reverseClears);
      if (dfa.gaveUp() > 0) states += ", gave up " + std::to_string(dfa.gaveUp());
    }
    std::cout << "| " << row.label << " | " << Code(row.pattern) << " | " << row.haystack << " | "
              << counts[0] << " | " << cells[0] << " | " << cells[1] << " | " << cells[2] << " | "
              << ratio(1) << " | " << ratio(2) << " | " << states << " |\n";
    std::cout.flush();
  }
  // The exponential of the mean logarithm, so that ratios of 0.5 and 2 average to 1. The values
  // must be positive, as the tests before each push ensure; an empty list gives 0.
  const auto geo = [](const std::vector<double>& v) {
    double sum = 0;
    for (const double x : v) sum += std::log(x);
    return v.empty() ? 0.0 : std::exp(sum / static_cast<double>(v.size()));
  };
  char line[160];
  std::snprintf(line, sizeof line,
                "\nGeometric mean of the DFA's time over RE2's: %.2f (%zu rows); over "
                "PCRE2-JIT's: %.2f (%zu rows).\n",
                geo(toRe2), toRe2.size(), geo(toJit), toJit.size());
  std::cout << line;
  // Held back until here because lines between the rows would break the table.
  if (!notes.empty()) std::cout << "\n" << notes;
  return 0;
}

// The engines the runner measures, behind one small interface: compile a pattern once, then
// count every match over a haystack the way the plug-in's repeated Find would. Every peer is
// set up for this engine's defaults: "." matches line separators, "$" matches only at the very
// end, matching is case-sensitive unless the pattern says "(?i)", and "(?m)" makes CR, LF and
// the CR LF pair line separators.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tvfbench {

// Why an engine gave no count: `cell` is the few words the table shows in the engine's cell
// ("error 1017", "match limit", "too large"), `detail` the engine's own message for the notes.
struct Failure {
  std::string cell;
  std::string detail;
};

class Engine {
 public:
  virtual ~Engine() = default;
  virtual const char* Name() const = 0;
  // Compiles `pattern` for the next CountAll calls; false with `why` set when the engine
  // cannot take it.
  virtual bool Prepare(const std::string& pattern, Failure& why) = 0;
  // Hands the haystack over before timing starts. Engines that must copy the subject (TRegex
  // keeps its own NUL-ended copy) do it here, so the timed part is the search alone.
  virtual void SetHaystack(const char* data, std::size_t size) = 0;
  // Find all: successive matches, each search restarting at the end of the previous match,
  // or one past it when that match was empty. Returns -1 with `why` set on an engine error.
  virtual int64_t CountAll(Failure& why) = 0;
  // Compiles and frees one pattern; false with `why` set when the engine rejects it.
  virtual bool CompileOnce(const std::string& pattern, Failure& why) = 0;
  // With true, the next Prepare and searches run under the bounds the library ships with, as
  // a user who sets none meets them; with false (the default), under bounds raised so that a
  // long find-all is never cut short where this engine's own search would not be.
  virtual void UseLibraryLimits(bool /*on*/) {}
  // Which of the engine's executors answered the last search; empty for an engine with one.
  virtual std::string Executor() const { return ""; }
  // The time of the last CountAll's search loop, given the wall time around the call: the
  // same for an engine in this process, its own figure for one that runs in another process
  // (the pipe's round trip is not its search).
  virtual double SearchSeconds(double wallSeconds) const { return wallSeconds; }
  // Compiles and frees each pattern once; returns the seconds that took and sets `rejected`
  // (and `why`, for the first) to the patterns the engine rejected.
  virtual double CompileEach(const std::vector<std::string>& patterns, int& rejected, Failure& why);
  // True for an engine whose find-all is not leftmost-first (Hyperscan reports where matches
  // end): its count may differ from the others' on a row, and then its time says nothing.
  virtual bool CountsOwnWay() const { return false; }
  // The library's version, where it says one.
  virtual std::string Version() const { return ""; }
};

std::unique_ptr<Engine> MakeTRegex();
std::unique_ptr<Engine> MakePcre2(bool jit);
std::unique_ptr<Engine> MakeRe2();
std::unique_ptr<Engine> MakeBoost();
std::unique_ptr<Engine> MakeStdRegex();
// Rust's regex crate (of version `version`) in the program at `path` (tvf_bench_rust), which
// runs beside the runner.
std::unique_ptr<Engine> MakeRustRegex(const std::string& path, const std::string& version);
// Hyperscan: leftmost starts, matches counted without overlap.
std::unique_ptr<Engine> MakeHyperscan();

// Whether an inline modifier group of `pattern` ("(?m)", "(?im)", "(?m-s)") switches "m" on.
bool TurnsOnMultiLine(const std::string& pattern);

// What std::regex (ECMAScript) needs in place of the engines' common syntax: leading modifier
// groups of the letters i, m and s become flags, and "." outside a class becomes "[\s\S]"
// unless "s" is switched off, since this engine's dot matches line separators by default and
// ECMAScript has no dot-all flag (its "." already stops at CR and LF, as "(?-s)" asks).
struct StdRegexForm {
  std::string pattern;
  bool icase = false;
  bool multiline = false;
  bool dotAll = true;
};
StdRegexForm TranslateForStdRegex(const std::string& pattern);

// The pattern with every byte above 0x7F written as a \xHH escape (an escaped one loses its
// backslash), for engines that take a pattern as text but match bytes.
std::string EscapeHighBytes(const std::string& pattern);
// The pattern with each "$" that is an anchor (outside classes, unescaped) written as "\z",
// for engines whose "$" also matches before a final line feed.
std::string DollarAsEnd(const std::string& pattern);

}  // namespace tvfbench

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
};

std::unique_ptr<Engine> MakeTRegex();
std::unique_ptr<Engine> MakePcre2(bool jit);
std::unique_ptr<Engine> MakeRe2();
std::unique_ptr<Engine> MakeBoost();
std::unique_ptr<Engine> MakeStdRegex();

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

}  // namespace tvfbench

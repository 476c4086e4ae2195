// The tvregex subcommands that search, and the helpers every subcommand shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "Regex.h"
#include "RegexTestAccess.h"

using tregex::ERegex;
using tregex::TExecutorChoice;
using tregex::TRegex;
using tregex::TRegexTestAccess;

// How match and count search: on the executor a test chose (the planner's by default), and
// for match whether to say which executor answered.
struct TSearchOptions {
  TExecutorChoice executor = TExecutorChoice::kPlanned;
  bool explain = false;
  // match: every successive match (as count finds them), not only the first.
  bool all = false;
  // match: the text of the match and of each group, quoted, at the end of its line.
  bool text = false;
};

// Sets the pattern on `re`, its modifiers set already, and compiles it, once for every subject
// searched after. 0, or 2 when the pattern is malformed or no memory is left to compile it,
// said on standard error (the message names the pattern, so that it is not taken for a subject
// too large).
int CompilePattern(TRegex& re, const std::string& pattern);

// Each searches `re`, compiled by CompilePattern, through the `length` bytes at `subject`, in
// place (subject[length] must be readable and 0), and prints its answer, every line led by
// `prefix` (the file's name where several are searched). They return the exit code: 0 found
// (count: done), 1 no match, 2 an engine error (printed, led by `prefix` too).
int RunMatchCommand(TRegex& re, int32_t offset, const char* subject, std::size_t length,
                    const TSearchOptions& options, const std::string& prefix);
int RunCountCommand(TRegex& re, const char* subject, std::size_t length,
                    const TSearchOptions& options, const std::string& prefix);
// One output line for every input line, flushed after each; a line that cannot be read is
// answered "E -1 0" and `diagnostics` gets a line saying which of its fields is wrong.
int RunBatchCommand(std::istream& in, std::ostream& out, std::ostream& diagnostics);

// Applies modifier letters to `re`'s modifiers as an inline modifier group does; false when
// a character is neither a modifier letter nor "-" (nothing is changed then).
bool ApplyModifierLetters(TRegex& re, const std::string& mods);
// The choice named "planned", "backtrack", "pikevm" or "nfa-backtrack"; false for another.
bool ParseExecutorChoice(const std::string& name, TExecutorChoice& choice);
// Prints `prefix`, then "error CODE POS: MESSAGE" on standard error; returns 2, the exit code
// for it.
int ReportEngineError(const ERegex& e, const std::string& prefix = std::string());
// The bytes as a double-quoted string that a terminal shows whole: a backslash escapes ",
// \, CR, LF, TAB, and as \xHH the other control codes; everything else is as it stands.
std::string QuotedText(const char* bytes, std::size_t length);

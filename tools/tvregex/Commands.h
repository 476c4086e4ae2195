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
};

// Each returns the process's exit code: 0 found (or done), 1 no match, 2 error.
// `mods` is a run of modifier letters applied to the defaults ("" for none). The subject is the
// `length` bytes at `subject`, searched in place: subject[length] must be readable and 0.
int RunMatchCommand(const std::string& pattern, const std::string& mods, int32_t offset,
                    const char* subject, std::size_t length, const TSearchOptions& options);
int RunCountCommand(const std::string& pattern, const std::string& mods, const char* subject,
                    std::size_t length, const TSearchOptions& options);
// One output line for every input line, flushed after each; a line that cannot be read is
// answered "E -1 0" and `diagnostics` gets a line saying which of its fields is wrong.
int RunBatchCommand(std::istream& in, std::ostream& out, std::ostream& diagnostics);

// Applies modifier letters to `re`'s modifiers as an inline modifier group does; false when
// a character is neither a modifier letter nor "-" (nothing is changed then).
bool ApplyModifierLetters(TRegex& re, const std::string& mods);
// The choice named "planned", or as LastExecutor names the engine ("pikevm"); false for another.
bool ParseExecutorChoice(const std::string& name, TExecutorChoice& choice);
// Prints "error CODE POS: MESSAGE" on standard error; returns 2, the exit code for it.
int ReportEngineError(const ERegex& e);

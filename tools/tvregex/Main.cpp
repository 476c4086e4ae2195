// tvregex: command-line parsing, the shared helpers and the dump subcommand.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "Commands.h"
#include "InputFile.h"
#include "ProgramMain.h"
#include "Regex.h"
#include "program/Dump.h"

using tregex::DumpProgram;
using tregex::DumpStartAnalysis;

namespace {

const char Usage[] =
    "usage: tvregex match [-m MODS] [--offset N] [--explain] [--executor E]\n"
    "                     (PATTERN | -f PATTERN_FILE) [FILE]\n"
    "       tvregex count [-m MODS] [--executor E] (PATTERN | -f PATTERN_FILE) [FILE]\n"
    "       tvregex dump [-m MODS] [--hex] (PATTERN | -f PATTERN_FILE)\n"
    "       tvregex batch\n"
    "       tvregex --help | --version\n";

// The help; the engines' names in it (%ENGINES% and %CHOICES%) come from the engine's table.
const char Help[] =
    "The TRegex engine from the shell. The subject is FILE, or standard input when FILE is\n"
    "absent or \"-\"; positions are 1-based.\n"
    "  match   the first match at or after offset N (default 1): \"match POS LEN\", then\n"
    "          \"group N POS LEN\" for each group that took part\n"
    "  count   the number of successive matches (each search starts where the last ended,\n"
    "          one further after an empty match)\n"
    "  dump    the compiled program, node by node, its start analysis and the planner's view\n"
    "          (which executor a search starts on, the NFA's size or why there is none,\n"
    "          the lazy DFA's byte classes where a search starts on it);\n"
    "          --hex: its bytes\n"
    "  batch   lines \"PATTERN_HEX SUBJECT_HEX OFFSET MODS\" in (\"-\" for empty), one answer\n"
    "          line out each: \"M\" and 15 pairs POS LEN, \"N\", or \"E CODE POS\"\n"
    "options:\n"
    "  -m MODS       modifier letters applied as an inline group applies them: i, m, -s, ix-g\n"
    "  -f FILE       the pattern is FILE's bytes, less the line break that ends its last line\n"
    "  --offset N    where match starts (1-based)\n"
    "  --explain     match also prints \"executor NAME\": what answered the search, one of\n"
    "                %ENGINES%,\n"
    "                or the names joined by \">\" where one handed the search to the next\n"
    "                (backtrack>pikevm, dfa>nfa-backtrack, inner>dfa>pikevm, ...)\n"
    "  --executor E  for tests: run every search on E instead of the planner's choice, one of\n"
    "                %CHOICES%; answers are the same\n"
    "  --            ends the options, so that a PATTERN may begin with \"-\"\n"
    "  -h, --help    this text;  --version  the version\n"
    "exit status: 0 a match (or done), 1 no match, 2 an error: a usage error, a file that\n"
    "cannot be read, a malformed pattern or another engine error (\"error CODE POS: MESSAGE\"),\n"
    "or out of memory.\n";

// The help with the engines' names filled in: every engine, and those a search can be forced
// onto (with "planned").
std::string HelpText() {
  std::string engines, choices = "planned";
  for (int32_t e = 0; e < tregex::kEngineCount; ++e) {
    const char* name = tregex::EngineName(static_cast<tregex::TEngine>(e));
    engines += std::string(e ? ", " : "") + name;
    TExecutorChoice choice;
    if (tregex::ExecutorChoiceNamed(name, choice)) choices += std::string(", ") + name;
  }
  std::string help = Help;
  help.replace(help.find("%ENGINES%"), 9, engines);
  help.replace(help.find("%CHOICES%"), 9, choices);
  return help;
}

int UsageError(const std::string& why) { return ::UsageError("tvregex", why, Usage); }

int InputError(const std::string& why) {
  std::cerr << "tvregex: " << why << "\n";
  return 2;
}

// A pattern kept in a file ends with the line break of its last line, which the user did not
// mean as part of the pattern; any other line break in it is kept.
std::string PatternOfFile(std::string content) {
  if (!content.empty() && content.back() == '\n') {
    content.pop_back();
    if (!content.empty() && content.back() == '\r') content.pop_back();
  }
  return content;
}

bool ParseOffset(const std::string& text, int32_t& offset) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  offset = static_cast<int32_t>(v);
  return true;
}

std::string HexBytes(const uint8_t* bytes, int32_t size) {
  std::string s;
  char buf[4];
  for (int32_t i = 0; i < size; ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    s += buf;
  }
  return s;
}

int RunDumpCommand(const std::string& pattern, const std::string& mods, bool hex) {
  TRegex re;
  if (!ApplyModifierLetters(re, mods)) return UsageError("bad modifier letters: " + mods);
  try {
    re.SetExpression(pattern);
    re.Compile();
  } catch (const ERegex& e) {
    return ReportEngineError(e);
  }
  if (hex) {
    std::cout << HexBytes(TRegexTestAccess::ProgramBytes(re), re.ProgramSize()) << "\n";
  } else {
    std::cout << DumpProgram(TRegexTestAccess::ProgramBytes(re), re.ProgramSize())
              << DumpStartAnalysis(TRegexTestAccess::StartAnalysis(re)) << re.DescribePlan();
  }
  return 0;
}

int Run(int argc, char** argv) {
  // Help and version are answered wherever they stand before "--", as other tools do.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
      std::cout << Usage << HelpText();
      return 0;
    }
    if (!std::strcmp(argv[i], "--version")) {
      std::cout << "tvregex " << TVF_VERSION << "\n";
      return 0;
    }
  }
  if (argc < 2) return UsageError("no command");
  const std::string command = argv[1];
  if (command == "batch") {
    if (argc != 2) return UsageError("batch takes no arguments");
    return RunBatchCommand(std::cin, std::cout, std::cerr);
  }
  if (command != "match" && command != "count" && command != "dump")
    return UsageError("unknown command " + command);

  std::string mods;
  int32_t offset = 1;
  bool hex = false;
  TSearchOptions search;
  bool havePatternFile = false;
  std::string patternFile;
  std::vector<std::string> positional;
  bool optionsDone = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool option = !optionsDone && arg.size() > 1 && arg[0] == '-';
    if (!option) {
      positional.push_back(arg);
    } else if (arg == "--") {
      optionsDone = true;
    } else if (arg == "-m") {
      if (++i == argc) return UsageError("-m needs MODS");
      mods = argv[i];
    } else if (arg == "-f") {
      if (++i == argc) return UsageError("-f needs a PATTERN_FILE");
      if (havePatternFile) return UsageError("one -f");
      havePatternFile = true;
      patternFile = argv[i];
    } else if (arg == "--offset" && command == "match") {
      if (++i == argc || !ParseOffset(argv[i], offset))
        return UsageError("--offset needs a number");
    } else if (arg == "--explain" && command == "match") {
      search.explain = true;
    } else if (arg == "--executor" && command != "dump") {
      if (++i == argc || !ParseExecutorChoice(argv[i], search.executor))
        return UsageError("--executor needs one of planned, backtrack, pikevm, nfa-backtrack, dfa");
    } else if (arg == "--hex" && command == "dump") {
      hex = true;
    } else {
      return UsageError("unknown option " + arg);
    }
  }
  std::string pattern;
  if (havePatternFile) {
    std::string content, error;
    if (!ReadInputFile(patternFile, content, error)) return InputError(error);
    pattern = PatternOfFile(std::move(content));
  } else {
    if (positional.empty()) return UsageError("no PATTERN");
    pattern = positional.front();
    positional.erase(positional.begin());
  }
  if (command == "dump") {
    if (!positional.empty()) return UsageError("dump takes no FILE");
    return RunDumpCommand(pattern, mods, hex);
  }
  if (positional.size() > 1) return UsageError("too many arguments");
  const std::string file = positional.empty() ? "-" : positional.front();
  if (havePatternFile && patternFile == "-" && file == "-")
    return UsageError("standard input cannot hold both the pattern and the subject");
  // The engine searches the file's bytes where they lie: a mapped file costs no copy.
  TInputText subject;
  std::string error;
  if (!OpenInputText(file, subject, error)) return InputError(error);
  try {
    if (command == "match")
      return RunMatchCommand(pattern, mods, offset, subject.Data(), subject.Size(), search);
    return RunCountCommand(pattern, mods, subject.Data(), subject.Size(), search);
  } catch (const std::bad_alloc&) {
    return InputError("out of memory searching " + InputName(file) + " (" +
                      std::to_string(subject.Size()) + " bytes)");
  }
}

}  // namespace

bool ApplyModifierLetters(TRegex& re, const std::string& mods) {
  uint32_t bits = re.Modifiers();
  if (!TRegex::ParseModifierLetters(mods.data(), mods.size(), bits)) return false;
  re.SetModifiers(bits);
  return true;
}

bool ParseExecutorChoice(const std::string& name, TExecutorChoice& choice) {
  return tregex::ExecutorChoiceNamed(name, choice);
}

int ReportEngineError(const ERegex& e) {
  std::cerr << "error " << e.code << " " << e.patternPosition << ": " << e.what() << "\n";
  return 2;
}

int main(int argc, char** argv) {
  // A fault of the engine is reported as any engine error is.
  return RunProgram("tvregex", [&] {
    try {
      return Run(argc, argv);
    } catch (const ERegex& e) {
      return ReportEngineError(e);
    }
  });
}

// tvregex: command-line parsing, the shared helpers and the dump subcommand.
#include <algorithm>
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
    "usage: tvregex match [-m MODS] [-i] [--offset N] [--all] [--text] [--explain]\n"
    "                     [--executor E] (PATTERN | -f PATTERN_FILE) [FILE...]\n"
    "       tvregex count [-m MODS] [-i] [--executor E] (PATTERN | -f PATTERN_FILE) [FILE...]\n"
    "       tvregex dump [-m MODS] [-i] [--hex] (PATTERN | -f PATTERN_FILE)\n"
    "       tvregex batch\n"
    "       tvregex --help | --version\n";

// The help; the engines' names in it (%ENGINES% and %CHOICES%) come from the engine's table.
const char Help[] =
    "The TRegex engine from the shell. The subject is each FILE in turn, or standard input when\n"
    "there is none or FILE is \"-\"; with several, each line of an answer starts with the\n"
    "FILE's name and \":\". Positions are 1-based.\n"
    "  match   the first match at or after offset N (default 1): \"match POS LEN\", then\n"
    "          \"group N POS LEN\" for each group that took part; \"no match\" when none\n"
    "  count   the number of successive matches, not of lines (each search starts where the\n"
    "          last ended, one further after an empty match); 0 when none\n"
    "  dump    the compiled program, node by node, its start analysis and the planner's view\n"
    "          (which executor a search starts on, the NFA's size or why there is none,\n"
    "          the lazy DFA's byte classes where a search starts on it);\n"
    "          --hex: its bytes\n"
    "  batch   lines \"PATTERN_HEX SUBJECT_HEX OFFSET MODS\" in (\"-\" for empty), one answer\n"
    "          line out each: \"M\" and 15 pairs POS LEN, \"N\", or \"E CODE POS\"\n"
    "options:\n"
    "  -m MODS       modifier letters applied as an inline group applies them: i, m, -s, ix-g\n"
    "  -i            letters match in either case: -m i\n"
    "  --all         match prints every match from N on (those count counts), each as it\n"
    "                prints the first\n"
    "  --text        match also prints the text of the match and of each group, quoted, at\n"
    "                the end of its line: match 1 8 \"ann@home\"\n"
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
    "exit status: 0 a match (in any FILE), or done (count, dump, batch: count says 0 and exits\n"
    "0 when there is none); 1 no match; 2 an error, whatever was found: a usage error, a file\n"
    "that cannot be read, a malformed pattern or another engine error (\"error CODE POS:\n"
    "MESSAGE\"), or out of memory.\n";

// The names of what a search can be forced onto, "planned" first.
std::string ChoiceNames() {
  std::string choices = "planned";
  for (int32_t e = 0; e < tregex::kEngineCount; ++e) {
    const char* name = tregex::EngineName(static_cast<tregex::TEngine>(e));
    TExecutorChoice choice;
    if (tregex::ExecutorChoiceNamed(name, choice) && choice != TExecutorChoice::kPlanned)
      choices += std::string(", ") + name;
  }
  return choices;
}

// The help with the engines' names filled in: every engine, and those a search can be forced
// onto.
std::string HelpText() {
  std::string engines;
  for (int32_t e = 0; e < tregex::kEngineCount; ++e)
    engines += std::string(e ? ", " : "") + tregex::EngineName(static_cast<tregex::TEngine>(e));
  std::string help = Help;
  help.replace(help.find("%ENGINES%"), 9, engines);
  help.replace(help.find("%CHOICES%"), 9, ChoiceNames());
  return help;
}

// The leading :: is needed: inside this namespace the plain name finds this one-argument function,
// which hides the three-argument one in ProgramMain.h.
int UsageError(const std::string& why) { return ::UsageError("tvregex", why, Usage); }

// For failures that are not the command line's fault, so the usage text is left out; the exit code
// is 2 all the same.
int InputError(const std::string& why) {
  std::cerr << "tvregex: " << why << "\n";
  return 2;
}

// A pattern kept in a file ends with the line break of its last line, which the user did not
// mean as part of the pattern; any other line break in it is kept.
std::string PatternOfFile(std::string content) {
  // One line break at most is removed: "a\r\n" gives "a", "a\n\n" gives "a\n", and a final "\r"
  // with no "\n" after it stays.
  if (!content.empty() && content.back() == '\n') {
    content.pop_back();
    if (!content.empty() && content.back() == '\r') content.pop_back();
  }
  return content;
}

// Takes a whole decimal number that fits in 32 bits, negative or zero included; `offset` is
// written only on success.
bool ParseOffset(const std::string& text, int32_t& offset) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // `*end` is the first character not used, so "7x" is refused at the "x". A number too long for
  // long long comes back from strtoll as its largest or smallest value, which the range test then
  // refuses.
  if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  offset = static_cast<int32_t>(v);
  return true;
}

std::string HexBytes(const uint8_t* bytes, int32_t size) {
  std::string s;
  // Room for the longest piece: a space, two hex digits and the terminating zero.
  char buf[4];
  for (int32_t i = 0; i < size; ++i) {
    // Only the first byte goes without a space before it: the bytes 10 and 255 give "0A FF".
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    s += buf;
  }
  return s;
}

int RunDumpCommand(const std::string& pattern, const std::string& mods, bool hex) {
  TRegex re;
  if (!ApplyModifierLetters(re, mods)) return UsageError("bad modifier letters: " + mods);
  if (const int failed = CompilePattern(re, pattern)) return failed;
  // The dump's text and the plan are made of the program: where they find no memory, the
  // pattern is what is too large.
  try {
    if (hex) {
      std::cout << HexBytes(TRegexTestAccess::ProgramBytes(re), re.ProgramSize()) << "\n";
    } else {
      std::cout << DumpProgram(TRegexTestAccess::ProgramBytes(re), re.ProgramSize())
                << DumpStartAnalysis(TRegexTestAccess::StartAnalysis(re)) << re.DescribePlan();
    }
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "tvregex: out of memory dumping the program of the pattern (" << pattern.size()
              << " bytes)\n";
    return 2;
  }
  return 0;
}

// What a match, count or dump command line asks for, as ParseCommandLine reads it.
struct TCommandLine {
  std::string command;
  std::string mods;
  int32_t offset = 1;
  bool hex = false;
  TSearchOptions search;
  bool havePatternFile = false;
  std::string patternFile;
  std::string pattern;
  std::vector<std::string> files;  // "-" for standard input
};

// Reads the options and operands after the command into `line`; 0, or the usage error's exit
// code (said on standard error).
int ParseCommandLine(int argc, char** argv, TCommandLine& line) {
  const std::string& command = line.command;
  bool caseInsensitive = false;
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
      line.mods = argv[i];
    } else if (arg == "-i") {
      caseInsensitive = true;
    } else if (arg == "--all" && command == "match") {
      line.search.all = true;
    } else if (arg == "--text" && command == "match") {
      line.search.text = true;
    } else if (arg == "-f") {
      if (++i == argc) return UsageError("-f needs a PATTERN_FILE");
      if (line.havePatternFile) return UsageError("one -f");
      line.havePatternFile = true;
      line.patternFile = argv[i];
    } else if (arg == "--offset" && command == "match") {
      if (++i == argc || !ParseOffset(argv[i], line.offset))
        return UsageError("--offset needs a number");
    } else if (arg == "--explain" && command == "match") {
      line.search.explain = true;
    } else if (arg == "--executor" && command != "dump") {
      if (++i == argc || !ParseExecutorChoice(argv[i], line.search.executor))
        return UsageError("--executor needs one of " + ChoiceNames());
    } else if (arg == "--hex" && command == "dump") {
      line.hex = true;
    } else {
      return UsageError("unknown option " + arg);
    }
  }
  // -i after MODS: letters after a "-" in MODS clear, so the i leads.
  if (caseInsensitive) line.mods = "i" + line.mods;
  if (!line.havePatternFile) {
    if (positional.empty()) return UsageError("no PATTERN");
    line.pattern = positional.front();
    positional.erase(positional.begin());
  }
  if (command == "dump") {
    if (!positional.empty()) return UsageError("dump takes no FILE");
  } else if (positional.empty()) {
    positional.push_back("-");
  }
  if (line.havePatternFile && line.patternFile == "-" &&
      std::find(positional.begin(), positional.end(), "-") != positional.end())
    return UsageError("standard input cannot hold both the pattern and the subject");
  line.files = std::move(positional);
  return 0;
}

// match or count over each FILE in turn with `re`, compiled already.
int SearchFiles(TRegex& re, const TCommandLine& line) {
  const bool named = line.files.size() > 1;
  // The worst outcome wins: 2 for any error, else 0 when any file had a match.
  int status = 1;
  auto merge = [&status](int code) {
    if (code == 2 || status == 2)
      status = 2;
    else
      status = std::min(status, code);
  };
  for (const std::string& file : line.files) {
    const std::string prefix = named ? InputName(file) + ":" : std::string();
    // The engine searches the file's bytes where they lie: a mapped file costs no copy.
    TInputText subject;
    std::string error;
    if (!OpenInputText(file, subject, error, kMaxTextLength, TInputEnd::kFirstNul)) {
      std::cout.flush();
      merge(InputError(error));
      continue;
    }
    try {
      merge(line.command == "match"
                ? RunMatchCommand(re, line.offset, subject.Data(), subject.Size(), line.search,
                                  prefix)
                : RunCountCommand(re, subject.Data(), subject.Size(), line.search, prefix));
    } catch (const std::bad_alloc&) {
      std::cout.flush();
      merge(InputError("out of memory searching " + InputName(file) + " (" +
                       std::to_string(subject.Size()) + " bytes)"));
    }
  }
  return status;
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
  TCommandLine line;
  line.command = argv[1];
  if (line.command == "batch") {
    if (argc != 2) return UsageError("batch takes no arguments");
    return RunBatchCommand(std::cin, std::cout, std::cerr);
  }
  if (line.command != "match" && line.command != "count" && line.command != "dump")
    return UsageError("unknown command " + line.command);
  if (const int failed = ParseCommandLine(argc, argv, line)) return failed;
  if (line.havePatternFile) {
    std::string content, error;
    if (!ReadInputFile(line.patternFile, content, error)) return InputError(error);
    line.pattern = PatternOfFile(std::move(content));
  }
  if (line.command == "dump") return RunDumpCommand(line.pattern, line.mods, line.hex);
  TRegex re;
  if (!ApplyModifierLetters(re, line.mods)) {
    std::cerr << "tvregex: bad modifier letters: " << line.mods << "\n";
    return 2;
  }
  // Compiled once, before any file is read: a pattern that cannot be compiled is said once,
  // and memory it exhausts is not taken for a file's.
  if (const int failed = CompilePattern(re, line.pattern)) return failed;
  return SearchFiles(re, line);
}

}  // namespace

bool ApplyModifierLetters(TRegex& re, const std::string& mods) {
  // Starting from the current modifiers keeps those the letters don't mention. The parsing works
  // on this copy, so a bad letter returns before `re` is touched.
  uint32_t bits = re.Modifiers();
  if (!TRegex::ParseModifierLetters(mods.data(), mods.size(), bits)) return false;
  re.SetModifiers(bits);
  return true;
}

bool ParseExecutorChoice(const std::string& name, TExecutorChoice& choice) {
  return tregex::ExecutorChoiceNamed(name, choice);
}

int ReportEngineError(const ERegex& e, const std::string& prefix) {
  std::cerr << prefix << "error " << e.code << " " << e.patternPosition << ": " << e.what() << "\n";
  return 2;
}

int main(int argc, char** argv) {
  // A fault of the engine is reported as any engine error is.
  return RunProgram("tvregex", [&] {
    // This handler sits inside the callable so that an ERegex is reported with its code and
    // pattern position before RunProgram's general handlers can see it.
    try {
      return Run(argc, argv);
    } catch (const ERegex& e) {
      return ReportEngineError(e);
    }
  });
}

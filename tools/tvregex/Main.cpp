// tvregex: command-line parsing, the shared helpers and the dump subcommand.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "Commands.h"
#include "Regex.h"
#include "program/Dump.h"

namespace {

const char Usage[] =
    "usage: tvregex match [-m MODS] [--offset N] PATTERN [FILE]\n"
    "       tvregex count [-m MODS] PATTERN [FILE]\n"
    "       tvregex dump [-m MODS] [--hex] PATTERN\n"
    "       tvregex batch\n"
    "MODS: modifier letters applied to the defaults, e.g. i, m, -s, ix-g\n";

int UsageError(const std::string& why) {
  std::cerr << "tvregex: " << why << "\n" << Usage;
  return 2;
}

bool ReadAll(std::istream& in, std::string& out) {
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool ReadSubject(const std::string& file, std::string& subject) {
  if (file.empty() || file == "-") return ReadAll(std::cin, subject);
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  return ReadAll(in, subject);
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
    std::cout << HexBytes(re.ProgramBytes(), re.ProgramSize()) << "\n";
  } else {
    std::cout << DumpProgram(re.ProgramBytes(), re.ProgramSize()) << DumpStartAnalysis(re);
  }
  return 0;
}

int Run(int argc, char** argv) {
  if (argc < 2) return UsageError("no command");
  const std::string command = argv[1];
  if (command == "batch") {
    if (argc != 2) return UsageError("batch takes no arguments");
    return RunBatchCommand(std::cin, std::cout);
  }
  if (command != "match" && command != "count" && command != "dump")
    return UsageError("unknown command " + command);

  std::string mods;
  int32_t offset = 1;
  bool hex = false;
  std::string positional[2];
  int positionals = 0;
  bool optionsDone = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsDone && arg == "--") {
      optionsDone = true;
    } else if (!optionsDone && arg == "-m") {
      if (++i == argc) return UsageError("-m needs MODS");
      mods = argv[i];
    } else if (!optionsDone && arg == "--offset" && command == "match") {
      if (++i == argc || !ParseOffset(argv[i], offset))
        return UsageError("--offset needs a number");
    } else if (!optionsDone && arg == "--hex" && command == "dump") {
      hex = true;
    } else if (!optionsDone && arg.size() > 1 && arg[0] == '-' && arg != "-" && positionals == 0) {
      return UsageError("unknown option " + arg);
    } else {
      if (positionals == 2) return UsageError("too many arguments");
      positional[positionals++] = arg;
    }
  }
  if (positionals == 0) return UsageError("no PATTERN");
  if (command == "dump") {
    if (positionals != 1) return UsageError("dump takes no FILE");
    return RunDumpCommand(positional[0], mods, hex);
  }
  std::string subject;
  if (!ReadSubject(positional[1], subject)) return UsageError("cannot read " + positional[1]);
  if (command == "match") return RunMatchCommand(positional[0], mods, offset, subject);
  return RunCountCommand(positional[0], mods, subject);
}

}  // namespace

bool ApplyModifierLetters(TRegex& re, const std::string& mods) {
  uint32_t bits = re.Modifiers();
  if (!TRegex::ParseModifierLetters(mods.data(), mods.size(), bits)) return false;
  re.SetModifiers(bits);
  return true;
}

int ReportEngineError(const ERegex& e) {
  std::cerr << "error " << e.code << " " << e.patternPosition << ": " << e.what() << "\n";
  return 2;
}

int main(int argc, char** argv) {
  // Nothing may escape as an unhandled exception: a fault of the engine is reported too.
  try {
    return Run(argc, argv);
  } catch (const ERegex& e) {
    return ReportEngineError(e);
  } catch (const std::exception& e) {
    std::cerr << "tvregex: internal error: " << e.what() << "\n";
    return 2;
  }
}

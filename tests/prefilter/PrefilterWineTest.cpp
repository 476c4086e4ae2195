// The prefilters as the Windows build compiles them (32-bit, the vector paths behind run-time
// checks), run under Wine: prefilter_check.exe must agree with the reference on every path this
// processor has, its literal plans must answer as its backtracker does, and its literal search
// on repetitive texts as the standard library's find.
//
// Needs the Windows build (build/windows/bin) and Wine; without them the test is skipped,
// unless TVF_REQUIRE_WINDOWS is set (./run test sets it), in which case it fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "PrefilterCases.h"

using namespace tregex;

namespace {

const std::string kBinDir = TVF_WIN32_BIN_DIR;

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Runs a shell command with its output and errors into `file`; its exit status, or -1.
int RunShell(const std::string& command, const std::string& file) {
  const int raw = std::system(("{ " + command + "; } >'" + file + "' 2>&1").c_str());
  return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string Missing() {
  if (!Exists(kBinDir + "/prefilter_check.exe"))
    return kBinDir + "/prefilter_check.exe is absent (./run test builds it)";
  for (const char* program : {"wine", "wineserver", "flock"}) {
    if (RunShell(std::string("command -v ") + program, "/dev/null") != 0)
      return std::string(program) + " is not installed (./run test installs it)";
  }
  return "";
}

TEST(PrefilterUnderWine, AgreesWithReferenceOnEveryPath) {
  const std::string missing = Missing();
  if (!missing.empty()) {
    const char* required = std::getenv("TVF_REQUIRE_WINDOWS");
    if (required && *required && std::string(required) != "0") FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  // The prefix and its lock are those of hosts/win32/tarvik-wine.sh; a console program needs
  // no display. The run ends by stopping the prefix's server, as every run on it does.
  const std::string command =
      "export WINEPREFIX=\"${TVF_WINEPREFIX:-" + kBinDir +
      "/../wineprefix}\" WINEARCH=win32 WINEDEBUG=-all LC_ALL=C.UTF-8 "
      "WINEDLLOVERRIDES='mscoree=;mshtml='; exec 9>\"$WINEPREFIX.lock\"; flock 9; "
      "timeout 500 wine '" +
      kBinDir + "/prefilter_check.exe' 2>&1; rc=$?; wineserver -k 2>/dev/null; exit $rc";
  const std::string file = std::string(TVF_RUN_DIR) + "/prefilter_check.out";
  const int status = RunShell(command, file);
  const std::string out = ReadFile(file);
  EXPECT_EQ(status, 0) << out;

  std::set<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.insert(line);
  }
  // Wine runs the program on this processor, so it has the paths this test has.
  for (const auto& scan : prefiltercases::ScansUnderTest()) {
    const std::string want = (prefiltercases::HostRuns(scan.cpu) ? "ok " : "skipped ") + scan.name;
    EXPECT_EQ(lines.count(want), 1u) << want << "\n" << out;
  }
  EXPECT_EQ(lines.count("ok literal plan"), 1u) << out;
  EXPECT_EQ(lines.count("ok literal on repetitive texts"), 1u) << out;
}

}  // namespace

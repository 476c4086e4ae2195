// The real tvfind.dll: its exports and imports as the linker wrote them (objdump), and the
// plug-in driven end to end inside tarvik.exe under Wine on a virtual display.
//
// Each scenario is a tarvik.exe script (hosts/win32/ScriptDriver.cpp lists its commands) with
// the report it must produce, line for line. Window metrics are Wine's: its sizeable tool
// window frame is 4 pixels wide with a 20-pixel caption, so the 291 by 143 window has a client
// area of 283 by 119.
//
// The tests need the Windows build (build/windows/bin) and Wine; without them they are
// skipped, unless TVF_REQUIRE_WINDOWS is set, in which case they fail. The build registers them
// only with TVF_WIN32_TESTS on, and then sets it for each (./run test builds both sides).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kBinDir = TVF_WIN32_BIN_DIR;
const std::string kRunner = TVF_TARVIK_WINE;
const std::string kObjdump = TVF_MINGW_OBJDUMP;
const std::string kRunRoot = TVF_WIN32_RUN_DIR;

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool OnPath(const std::string& program) {
  return std::system(("command -v '" + program + "' >/dev/null 2>&1").c_str()) == 0;
}

// Standard output of a shell command; the exit status into *status.
std::string Capture(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    *status = -1;
    return out;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  int raw = pclose(p);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// What is missing for these tests, or "" when nothing is.
std::string MissingForDll() {
  for (const char* file : {"tvfind.dll", "tarvik.exe"})
    if (!Exists(kBinDir + "/" + file))
      return kBinDir + "/" + file + " is absent (./run test or ./run windows builds it)";
  return "";
}

std::string MissingForWine() {
  for (const char* program : {"wine", "wineserver", "xvfb-run"})
    if (!OnPath(program))
      return std::string(program) + " is not installed (./run test installs it)";
  return "";
}

bool WindowsRequired() {
  const char* v = std::getenv("TVF_REQUIRE_WINDOWS");
  return v && *v && std::string(v) != "0";
}

#define TVF_SKIP_OR_FAIL_IF_MISSING(what)                       \
  do {                                                          \
    std::string missing_ = (what);                              \
    if (!missing_.empty()) {                                    \
      if (WindowsRequired()) FAIL() << missing_;                \
      GTEST_SKIP() << "Windows DLL test skipped: " << missing_; \
    }                                                           \
  } while (0)

// --- The binaries as linked -------------------------------------------------------------

class Win32Binaries : public testing::Test {
 protected:
  void SetUp() override {
    TVF_SKIP_OR_FAIL_IF_MISSING(MissingForDll());
    TVF_SKIP_OR_FAIL_IF_MISSING(Exists(kObjdump) ? "" : kObjdump + " is absent");
  }

  static std::string Objdump(const std::string& file) {
    int status = 0;
    std::string out = Capture("'" + kObjdump + "' -p '" + kBinDir + "/" + file + "'", &status);
    EXPECT_EQ(status, 0) << "objdump -p " << file;
    return out;
  }

  // The export table: ordinal -> name.
  static std::map<int, std::string> Exports(const std::string& dump) {
    std::map<int, std::string> exports;
    int base = -1;
    bool inNames = false;
    for (const std::string& line : Lines(dump)) {
      if (line.rfind("Ordinal Base", 0) == 0)
        base = std::atoi(line.c_str() + line.find_last_of(" \t") + 1);
      if (line.find("[Ordinal/Name Pointer] Table") != std::string::npos) {
        inNames = true;
        continue;
      }
      if (!inNames) continue;
      if (line.empty()) break;
      // "\t[   3] plgSetId": the index into the address table, which is the ordinal less the base.
      size_t open = line.find('['), close = line.find(']');
      if (open == std::string::npos || close == std::string::npos) break;
      int index = std::atoi(line.substr(open + 1, close - open - 1).c_str());
      exports[index + base] = line.substr(line.find_first_not_of(' ', close + 1));
    }
    EXPECT_EQ(base, 1) << "ordinal base";
    return exports;
  }

  // The import table: DLL name -> names imported from it ("#N" for an import by ordinal).
  static std::map<std::string, std::set<std::string>> Imports(const std::string& dump) {
    std::map<std::string, std::set<std::string>> imports;
    std::string dll;
    for (const std::string& line : Lines(dump)) {
      size_t at = line.find("DLL Name: ");
      if (at != std::string::npos) {
        dll = line.substr(at + 10);
        imports[dll];
        continue;
      }
      if (dll.empty()) continue;
      if (line.empty() || line.find("vma:") != std::string::npos) {
        if (line.empty()) dll.clear();
        continue;
      }
      // "\t6cea6\t    1  tvActiveEdRemoveSel": address, hint, name; "<none>" by ordinal.
      std::istringstream in(line);
      std::string address, hint, name;
      in >> address >> hint >> name;
      imports[dll].insert(name.empty() || name == "<none>" ? "#" + hint : name);
    }
    return imports;
  }

  static std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
  }
};

const std::set<std::string> kHostFunctions = {
    "tvActiveEdRemoveSel", "tvGetActiveEdSelEnd", "tvGetActiveEdText",     "tvGetActiveEdTextLen",
    "tvGetMainWinPos",     "tvSetActiveEdSelEnd", "tvSetActiveEdSelStart", "tvSetParentToMainWin"};

// DLLs that every Windows installation has; the C++ runtime is not among them.
const std::set<std::string> kSystemDlls = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll"};

TEST_F(Win32Binaries, DllExportsExactlyTheFourFunctionsAtTheirOrdinals) {
  std::map<int, std::string> expected = {
      {1, "plgGetWinHandle"}, {2, "plgWinFree"}, {3, "plgShow"}, {4, "plgSetId"}};
  EXPECT_EQ(Exports(Objdump("tvfind.dll")), expected);
}

TEST_F(Win32Binaries, DllImportsTheEightHostFunctionsByNameFromTarvikExe) {
  auto imports = Imports(Objdump("tvfind.dll"));
  ASSERT_EQ(imports.count("tarvik.exe"), 1u);
  EXPECT_EQ(imports["tarvik.exe"], kHostFunctions);
}

TEST_F(Win32Binaries, DllAndHostNeedOnlySystemDlls) {
  for (const char* file : {"tvfind.dll", "tarvik.exe"}) {
    for (const auto& [dll, names] : Imports(Objdump(file))) {
      if (dll == "tarvik.exe" && std::string(file) == "tvfind.dll") continue;
      EXPECT_EQ(kSystemDlls.count(Lower(dll)), 1u) << file << " imports " << dll;
    }
  }
}

TEST_F(Win32Binaries, HostExportsTheEightFunctionsByName) {
  std::set<std::string> names;
  for (const auto& [ordinal, name] : Exports(Objdump("tarvik.exe"))) names.insert(name);
  EXPECT_EQ(names, kHostFunctions);
}

// --- Scenarios under Wine -----------------------------------------------------------------

struct Scenario {
  const char* name;
  const char* script;
  const char* report;  // every line tarvik.exe reports, "end" last
};

// Names the scenario in failure messages instead of dumping its bytes.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class Win32EndToEnd : public testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override {
    TVF_SKIP_OR_FAIL_IF_MISSING(MissingForDll());
    TVF_SKIP_OR_FAIL_IF_MISSING(MissingForWine());
  }

  // Runs the script in a folder of its own; the report's lines, or a failure.
  static std::string Run(const std::string& name, const std::string& script, int* status) {
    std::string dir = kRunRoot + "/" + name;
    std::system(("mkdir -p '" + dir + "'").c_str());
    std::ofstream(dir + "/script.txt", std::ios::binary) << script;
    std::remove((dir + "/report.txt").c_str());
    std::string log = Capture(
        "'" + kRunner + "' '" + kBinDir + "' '" + dir + "' script.txt report.txt 2>&1", status);
    std::ifstream in(dir + "/report.txt", std::ios::binary);
    std::stringstream report;
    report << in.rdbuf();
    if (*status != 0)
      ADD_FAILURE() << "tarvik.exe exited with " << *status << "; runner said:\n" << log;
    return report.str();
  }
};

TEST_P(Win32EndToEnd, ReportsWhatTheUserSees) {
  const Scenario& s = GetParam();
  int status = 0;
  std::string report = Run(s.name, s.script, &status);
  EXPECT_EQ(report, s.report);
}

// Raw strings end in )--" because reports themselves hold )".
// In every scenario the main window's client area is 800 pixels wide, so the window is first
// placed at x = 800 - 291 - 10 = 499.
const Scenario kScenarios[] = {
    {"Lifecycle",
     R"--(main-client 800 400
handle
free
setid 7
show
calls
handle
exports
window
move 20 30
editor-to-front
window
show
calls
handle
window
close
window
handle
show
calls
window
free
handle
window
show
calls
handle
window
quit
)--",
     R"--(main-client 800 400
handle 0
setid 7
calls plgSetId(1)=1 tvSetParentToMainWin(hidden)=h1 tvGetMainWinPos() plgShow()=h1
handle h1
exports 1=plgGetWinHandle:same 2=plgWinFree:same 3=plgShow:same 4=plgSetId:same
window 499 0 291 143 client 283 119 visible child-of-main front toolwindow sizeable caption "Form1"
window 20 30 291 143 client 283 119 visible child-of-main toolwindow sizeable caption "Form1"
calls plgSetId(1)=1 plgShow()=h1
handle h1
window 20 30 291 143 client 283 119 visible child-of-main front toolwindow sizeable caption "Form1"
window 20 30 291 143 client 283 119 hidden child-of-main front toolwindow sizeable caption "Form1"
handle h1
calls plgSetId(1)=1 plgShow()=h1
window 20 30 291 143 client 283 119 visible child-of-main front toolwindow sizeable caption "Form1"
handle 0
window none
calls plgSetId(1)=1 tvSetParentToMainWin(hidden)=h2 tvGetMainWinPos() plgShow()=h2
handle h2
window 499 0 291 143 client 283 119 visible child-of-main front toolwindow sizeable caption "Form1"
end
)--"},

    // What the plug-in asks of the host, in order: the text's length before the text, the
    // selection's start before its end, the message box before the selection is removed; a
    // regular-expression find fetches the text twice.
    {"HostCallOrder",
     R"--(text "cat dog cat dog"
select 0 0
show
type "dog"
calls
click "&Find"
calls
select 15 15
check "Wrap at end of file" off
click "&Find"
calls
check "Regex" on
select 0 0
click "&Find"
calls
quit
)--",
     R"--(calls plgSetId(1)=1 tvSetParentToMainWin(hidden)=h1 tvGetMainWinPos() plgShow()=h1
calls tvGetActiveEdTextLen()=15 tvGetActiveEdText(size 16) tvGetActiveEdSelEnd()=0 tvSetActiveEdSelStart(4) tvSetActiveEdSelEnd(7)
dialog title "tvfind" icon none buttons "OK" text "Could not find match"
calls tvGetActiveEdTextLen()=15 tvGetActiveEdText(size 16) tvGetActiveEdSelEnd()=15 message-box tvActiveEdRemoveSel()
calls tvGetActiveEdTextLen()=15 tvGetActiveEdText(size 16) tvGetActiveEdTextLen()=15 tvGetActiveEdText(size 16) tvGetActiveEdSelEnd()=0 tvSetActiveEdSelStart(4) tvSetActiveEdSelEnd(7)
end
)--"},

    {"LayoutAndResize",
     R"--(main-client 800 400
show
controls
resize 400 200
window
controls
resize 291 143
controls
quit
)--",
     R"--(main-client 800 400
panel 0 89 283 30
  button "&Find" 2 4 83 25 tabstop default
  check "Wrap at end of file" 88 8 115 17 tabstop checked
  check "Regex" 204 8 97 17 tabstop unchecked
panel 0 0 283 15
  label "Search: " 2 0 40 13
panel 0 15 283 74
  memo "" 0 0 283 74 tabstop wantreturn wordwrap noscrollbars
window 499 0 400 200 client 392 176 visible child-of-main front toolwindow sizeable caption "Form1"
panel 0 146 392 30
  button "&Find" 2 4 83 25 tabstop default
  check "Wrap at end of file" 88 8 115 17 tabstop checked
  check "Regex" 204 8 97 17 tabstop unchecked
panel 0 0 392 15
  label "Search: " 2 0 40 13
panel 0 15 392 131
  memo "" 0 0 392 131 tabstop wantreturn wordwrap noscrollbars
panel 0 89 283 30
  button "&Find" 2 4 83 25 tabstop default
  check "Wrap at end of file" 88 8 115 17 tabstop checked
  check "Regex" 204 8 97 17 tabstop unchecked
panel 0 0 283 15
  label "Search: " 2 0 40 13
panel 0 15 283 74
  memo "" 0 0 283 74 tabstop wantreturn wordwrap noscrollbars
end
)--"},

    // Enter in the memo is a line break, elsewhere the default button; Tab follows the tab
    // order (the bottom bar first); Escape in the memo leaves the window alone.
    {"Keyboard",
     R"--(text "x two\r\nlines y two\r\nlines"
select 0 0
show
focus
type "two\nlines"
memo
key escape
focus
memo
key tab
focus
key tab
focus
key enter
selection
key tab
focus
key tab
focus
key alt+f
selection
quit
)--",
     R"--(focus button "&Find"
memo "two\r\nlines"
focus memo
memo "two\r\nlines"
focus button "&Find"
focus check "Wrap at end of file"
selection 2 12
focus check "Regex"
focus memo
selection 15 25
end
)--"},

    {"PlainFindWithAndWithoutWrap",
     R"--(text "cat dog cat dog"
select 0 0
show
type "dog"
click "&Find"
selection
click "&Find"
selection
click "&Find"
selection
check "Wrap at end of file" off
click "&Find"
selection
click "&Find"
selection
type "Dog"
select 0 0
click "&Find"
selection
quit
)--",
     R"--(selection 4 7
selection 12 15
selection 4 7
selection 12 15
dialog title "tvfind" icon none buttons "OK" text "Could not find match"
selection 15 15
dialog title "tvfind" icon none buttons "OK" text "Could not find match"
selection 0 0
end
)--"},

    // The phrase is typed as the user types it: "\\d" in the script is a backslash and d.
    {"RegexFind",
     R"--(text "id 12, id 345\r\nend"
select 0 0
show
check "Regex" on
type "\\d+"
click "&Find"
selection
click "&Find"
selection
click "&Find"
selection
check "Wrap at end of file" off
click "&Find"
selection
click "&Find"
selection
type "5.*e"
select 0 0
click "&Find"
selection
text "xa\tb a\\tb"
select 0 0
type "a\\tb"
click "&Find"
selection
type "a\\\\\\\\tb"
click "&Find"
selection
quit
)--",
     R"--(selection 3 5
selection 10 13
selection 3 5
selection 10 13
dialog title "tvfind" icon none buttons "OK" text "Could not find match"
selection 13 13
selection 12 16
selection 1 4
selection 5 9
end
)--"},

    // Case-insensitive matching of Windows-1252 letters goes through CharUpperA/CharLowerA:
    // (?i) with a lower-case e acute finds the upper-case word first.
    {"CaseInsensitiveAnsiLetters",
     R"--(text "CAF\xC9 caf\xE9"
select 0 0
show
check "Regex" on
type "(?i)caf\xE9"
click "&Find"
selection
type "caf\xE9"
select 0 0
click "&Find"
selection
quit
)--",
     R"--(selection 0 4
selection 5 9
end
)--"},

    // A malformed pattern, and a pattern that backtracks without end over 60 letters: the error
    // box (error icon, the application's title, a full stop added only after a letter), and the
    // selection as it was.
    {"RegexErrorBox",
     R"--(text "abc [abc]"
select 1 2
show
check "Regex" on
type "(ab"
click "&Find"
selection
text "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
select 1 2
type "(a|aa)*[bc]"
click "&Find"
selection
check "Regex" off
click "&Find"
selection
quit
)--",
     R"--(dialog title "tvfind" icon error buttons "OK" text "TRegex(comp): ParseReg Unmatched () (pos 3)"
selection 1 2
dialog title "tvfind" icon error buttons "OK" text "TRegex(exec): Match Step Limit Exceeded."
selection 1 2
dialog title "tvfind" icon none buttons "OK" text "Could not find match"
selection 2 2
end
)--"},

    // An empty match selects nothing, at the match, and is found again by the next Find.
    {"MessagesAndEmptyMatch",
     R"--(text "abc"
show
type ""
click "&Find"
type "b"
text ""
click "&Find"
text "abc"
check "Regex" on
type "x*"
select 1 2
click "&Find"
selection
click "&Find"
selection
quit
)--",
     R"--(dialog title "tvfind" icon none buttons "OK" text "Enter a search phrase"
dialog title "tvfind" icon none buttons "OK" text "No input string available to search"
selection 2 2
selection 2 2
end
)--"},
};

INSTANTIATE_TEST_SUITE_P(Tarvik, Win32EndToEnd, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

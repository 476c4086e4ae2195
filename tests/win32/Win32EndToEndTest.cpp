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
const std::string kSourceDir = TVF_SOURCE_DIR;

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

  // objdump -p of a file in the bin folder, or of a path.
  static std::string Objdump(const std::string& file) {
    int status = 0;
    const std::string path = file.find('/') == std::string::npos ? kBinDir + "/" + file : file;
    std::string out = Capture("'" + kObjdump + "' -p '" + path + "'", &status);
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

// The version resource as the DLL's bytes hold it: the fixed part after its signature, and the
// string values, each after its UTF-16 key. Empty when there is none.
struct TVersionResource {
  std::string fileVersion, productVersion;  // the fixed part's, "1.2.3.0"
  uint32_t fileType = 0;                    // 2: a DLL
  std::map<std::string, std::string> strings;
};

TVersionResource ReadVersionResource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string b = bytes.str();
  const auto word = [&b](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
  };
  const auto dword = [&](size_t at) { return word(at) | word(at + 2) << 16; };
  const auto version = [&](size_t at) {
    return std::to_string(dword(at) >> 16) + "." + std::to_string(dword(at) & 0xFFFF) + "." +
           std::to_string(dword(at + 4) >> 16) + "." + std::to_string(dword(at + 4) & 0xFFFF);
  };
  const auto utf16 = [](const std::string& s) {
    std::string w;
    for (char c : s) w += std::string(1, c) + '\0';
    return w + std::string(2, '\0');
  };
  TVersionResource v;
  const size_t fixed = b.find(std::string("\xBD\x04\xEF\xFE", 4));
  if (fixed == std::string::npos || fixed + 52 > b.size()) return v;
  v.fileVersion = version(fixed + 8);
  v.productVersion = version(fixed + 16);
  v.fileType = dword(fixed + 36);
  for (const char* key : {"FileDescription", "FileVersion", "InternalName", "LegalCopyright",
                          "OriginalFilename", "ProductName", "ProductVersion"}) {
    const std::string k = utf16(key);
    const size_t at = b.find(k, fixed);
    if (at == std::string::npos) continue;
    // The String block: three words, the key, padding to 32 bits, the value up to its NUL.
    const size_t start = at - 6;
    size_t value = at + k.size();
    value = start + ((value - start + 3) & ~size_t(3));
    std::string text;
    for (; value + 1 < b.size() && word(value) != 0; value += 2)
      text += static_cast<char>(word(value));
    v.strings[key] = text;
  }
  return v;
}

// The version the DLL must carry, from the project's version and the licence's copyright line.
void ExpectVersionResource(const std::string& dll) {
  const std::string version = TVF_PROJECT_VERSION;
  std::ifstream licence(kSourceDir + "/LICENSE");
  std::string copyright;
  while (std::getline(licence, copyright) && copyright.rfind("Copyright ", 0) != 0) {
  }
  const TVersionResource v = ReadVersionResource(dll);
  EXPECT_EQ(v.fileVersion, version + ".0") << dll;
  EXPECT_EQ(v.productVersion, version + ".0") << dll;
  EXPECT_EQ(v.fileType, 2u) << "VFT_DLL";
  const std::map<std::string, std::string> strings = {
      {"FileDescription", "Find plug-in for the Tarvik editor"},
      {"FileVersion", version},
      {"InternalName", "tvfind.dll"},
      {"LegalCopyright", copyright},
      {"OriginalFilename", "tvfind.dll"},
      {"ProductName", "tarvik-find"},
      {"ProductVersion", version}};
  EXPECT_EQ(v.strings, strings) << dll;
}

// "Subsystem 00000002 (Windows GUI)" in objdump -p.
bool GuiSubsystem(const std::string& dump) {
  for (const std::string& line : Lines(dump))
    if (line.rfind("Subsystem", 0) == 0) return line.find("(Windows GUI)") != std::string::npos;
  return false;
}

TEST_F(Win32Binaries, DllIsAGuiImageWithItsVersion) {
  EXPECT_TRUE(GuiSubsystem(Objdump("tvfind.dll")));
  ExpectVersionResource(kBinDir + "/tvfind.dll");
}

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

// The search driver's SSE2 scans are compiled only where the compiler may use SSE2: a Windows
// preset that lost its processor flags would still build and pass, only slower.
TEST_F(Win32Binaries, DllCarriesTheSse2Scans) {
  int status = 0;
  std::string code =
      Capture("'" + kObjdump + "' -d --no-show-raw-insn '" + kBinDir + "/tvfind.dll'", &status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(code.find("pmovmskb"), std::string::npos) << "no SSE2 byte-mask instruction";
}

TEST_F(Win32Binaries, HostExportsTheEightFunctionsByName) {
  std::set<std::string> names;
  for (const auto& [ordinal, name] : Exports(Objdump("tarvik.exe"))) names.insert(name);
  EXPECT_EQ(names, kHostFunctions);
}

// --- The release ------------------------------------------------------------------------

class Win32Release : public Win32Binaries {
 protected:
  void SetUp() override {
    Win32Binaries::SetUp();
    char pattern[] = "/tmp/tvf-release-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
  }
  // Runs the release step with this licence file; its output and status.
  std::string MakeRelease(const std::string& licence, int* status) {
    return Capture("'" + kSourceDir + "/hosts/win32/make-release.sh' '" + kSourceDir + "' '" +
                       kBinDir + "' '" + dir + "/out' '" + licence + "' 2>&1",
                   status);
  }
  std::string dir;
};

TEST_F(Win32Release, ZipHoldsTheStrippedDllTheInstallTextAndTheLicence) {
  // Lines ending in LF, and one in CR LF already.
  std::ofstream(dir + "/LICENSE", std::ios::binary) << "A licence for the test.\nIts terms.\r\n";
  int status = 0;
  std::string said = MakeRelease(dir + "/LICENSE", &status);
  ASSERT_EQ(status, 0) << said;
  const std::string name = std::string("tvfind-") + TVF_PROJECT_VERSION + "-win32";
  const std::string zip = dir + "/out/" + name + ".zip";
  ASSERT_TRUE(Exists(zip)) << said;

  std::set<std::string> entries;
  for (const std::string& line :
       Lines(Capture("cd '" + dir + "' && cmake -E tar tf '" + zip + "'", &status)))
    entries.insert(line);
  EXPECT_EQ(entries, (std::set<std::string>{name + "/", name + "/INSTALL.txt", name + "/LICENSE",
                                            name + "/tvfind.dll"}));
  Capture("cd '" + dir + "' && cmake -E tar xf '" + zip + "'", &status);
  ASSERT_EQ(status, 0);
  const std::string dll = dir + "/" + name + "/tvfind.dll";

  std::ifstream licence(dir + "/" + name + "/LICENSE", std::ios::binary);
  std::stringstream licenceText;
  licenceText << licence.rdbuf();
  // Text files with CR LF line ends, each line with one CR.
  EXPECT_EQ(licenceText.str(), "A licence for the test.\r\nIts terms.\r\n");
  std::ifstream install(dir + "/" + name + "/INSTALL.txt", std::ios::binary);
  std::stringstream installText;
  installText << install.rdbuf();
  const std::string installed = installText.str();
  ASSERT_FALSE(installed.empty());
  EXPECT_EQ(installed.substr(installed.size() - 2), "\r\n");
  for (size_t at = installed.find('\n'); at != std::string::npos; at = installed.find('\n', at + 1))
    ASSERT_TRUE(at >= 1 && installed[at - 1] == '\r' && (at < 2 || installed[at - 2] != '\r'))
        << "INSTALL.txt line ending at " << at;
  for (const std::string& words :
       {std::string("tvfind ") + TVF_PROJECT_VERSION,
        std::string("Copy tvfind.dll into the folder"),
        std::string("Nothing but the DLLs that every Windows has"), std::string("SSE2")})
    EXPECT_NE(installText.str().find(words), std::string::npos) << words;

  // Stripped: no debug sections, and far smaller than the build's DLL.
  std::string sections = Capture("'" + kObjdump + "' -h '" + dll + "'", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(sections.find(".debug"), std::string::npos) << sections;
  struct stat built, stripped;
  ASSERT_EQ(stat((kBinDir + "/tvfind.dll").c_str(), &built), 0);
  ASSERT_EQ(stat(dll.c_str(), &stripped), 0);
  EXPECT_LT(stripped.st_size, built.st_size / 4);

  // And the checks of the build's DLL still hold for it.
  const std::string dump = Objdump(dll);
  EXPECT_TRUE(GuiSubsystem(dump));
  ExpectVersionResource(dll);
  std::map<int, std::string> expected = {
      {1, "plgGetWinHandle"}, {2, "plgWinFree"}, {3, "plgShow"}, {4, "plgSetId"}};
  EXPECT_EQ(Exports(dump), expected);
  for (const auto& [from, names] : Imports(dump)) {
    if (from == "tarvik.exe") {
      EXPECT_EQ(names, kHostFunctions);
      continue;
    }
    EXPECT_EQ(kSystemDlls.count(Lower(from)), 1u) << "imports " << from;
  }
}

TEST_F(Win32Release, StopsWithoutALicence) {
  int status = 0;
  std::string said = MakeRelease(dir + "/no-such-LICENSE", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(said.find("no licence file at " + dir + "/no-such-LICENSE"), std::string::npos) << said;
  EXPECT_FALSE(Exists(dir + "/out"));
}

// --- Scenarios under Wine -----------------------------------------------------------------

struct Scenario {
  const char* name;
  const char* script;
  const char* report;   // every line tarvik.exe reports, "end" last
  int codePage = 1252;  // the ANSI code page Windows runs with (Wine takes it from the locale)
  // Also run in tarvik.exe's Unicode message loop: an editor may pump either way.
  bool bothLoops = false;
  int exitCode = 0;  // tarvik.exe's: 2 for a script that stops at a line it cannot carry out
};

// One run of a scenario, in one kind of message loop.
struct ScenarioRun {
  Scenario scenario;
  bool unicodeLoop = false;
  std::string Name() const {
    return std::string(scenario.name) + (unicodeLoop ? "UnicodeLoop" : "");
  }
};

// Names the run in failure messages instead of dumping its bytes.
void PrintTo(const ScenarioRun& r, std::ostream* os) { *os << r.Name(); }

// The settings of a run that are not the script's: tarvik-wine.sh's environment.
struct RunSettings {
  int timeoutSeconds = 0;  // 0: the runner's two minutes
  int codePage = 1252;
  bool unicodeLoop = false;
  int exitCode = 0;  // what tarvik.exe must exit with
};

// Runs a tarvik.exe script in a folder of its own; the report, or a failure.
std::string RunScript(const std::string& name, const std::string& script, int* status,
                      const RunSettings& settings = {}) {
  std::string dir = kRunRoot + "/" + name;
  std::system(("mkdir -p '" + dir + "'").c_str());
  std::ofstream(dir + "/script.txt", std::ios::binary) << script;
  std::remove((dir + "/report.txt").c_str());
  std::string environment = "TVF_TARVIK_CODEPAGE=" + std::to_string(settings.codePage) +
                            " TVF_TARVIK_LOOP=" + (settings.unicodeLoop ? "unicode " : "ansi ");
  if (settings.timeoutSeconds)
    environment += "TVF_TARVIK_TIMEOUT=" + std::to_string(settings.timeoutSeconds) + " ";
  std::string log = Capture(
      environment + "'" + kRunner + "' '" + kBinDir + "' '" + dir + "' script.txt report.txt 2>&1",
      status);
  std::ifstream in(dir + "/report.txt", std::ios::binary);
  std::stringstream report;
  report << in.rdbuf();
  if (*status != settings.exitCode)
    ADD_FAILURE() << "tarvik.exe exited with " << *status << "; runner said:\n" << log;
  return report.str();
}

// What code page 1251 needs: Wine takes it from the Unix locale ru_RU.CP1251.
std::string MissingForCodePage(int codePage) {
  if (codePage != 1251) return "";
  int status = 0;
  const std::string locales = Capture("locale -a 2>/dev/null", &status);
  for (const std::string& line : Lines(locales)) {
    std::string lower;
    for (char c : line) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "ru_ru.cp1251") return "";
  }
  return "the locale ru_RU.CP1251 is not generated (./run test generates it)";
}

class Win32EndToEnd : public testing::TestWithParam<ScenarioRun> {
 protected:
  void SetUp() override {
    TVF_SKIP_OR_FAIL_IF_MISSING(MissingForDll());
    TVF_SKIP_OR_FAIL_IF_MISSING(MissingForWine());
    TVF_SKIP_OR_FAIL_IF_MISSING(MissingForCodePage(GetParam().scenario.codePage));
  }
};

TEST_P(Win32EndToEnd, ReportsWhatTheUserSees) {
  const ScenarioRun& r = GetParam();
  int status = 0;
  RunSettings settings;
  settings.codePage = r.scenario.codePage;
  settings.unicodeLoop = r.unicodeLoop;
  settings.exitCode = r.scenario.exitCode;
  std::string report = RunScript(r.Name(), r.scenario.script, &status, settings);
  // A scenario's report is written for the ANSI loop; its "codepage" line names the loop.
  std::string expected = r.scenario.report;
  const std::string ansi = " loop ansi\n";
  if (r.unicodeLoop && expected.find(ansi) != std::string::npos)
    expected.replace(expected.find(ansi), ansi.size(), " loop unicode\n");
  EXPECT_EQ(report, expected);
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

    // Enter in the memo is a line break, on the button and the check boxes Find; Tab follows
    // the tab order (the bottom bar first); Escape in the memo leaves the window alone; Alt-F
    // finds from the memo. In both kinds of message loop.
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
key enter
selection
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
selection 2 12
focus check "Wrap at end of file"
selection 15 25
focus check "Regex"
focus memo
selection 2 12
end
)--",
     1252, true},

    // What a Western user types beyond Latin-1 reaches the phrase box as the code page spells
    // it, and the Find selects it: euro, ellipsis, curly quotes, the ligatures, S and s caron,
    // the trade mark and the dashes.
    {"TypedCharactersCodePage1252",
     R"--(codepage
text "caf\xE9 \x80\x85\x93x\x94 \x8C\x9C\x8A\x9A\x99\x96\x97"
select 0 0
show
type "\x80\x85\x93x\x94"
memo
click "&Find"
selection
type "\x8C\x9C\x8A\x9A\x99\x96\x97"
memo
click "&Find"
selection
type "caf\xE9"
memo
click "&Find"
selection
quit
)--",
     R"--(codepage 1252 loop ansi
memo "\x80\x85\x93x\x94"
selection 5 10
memo "\x8C\x9C\x8A\x9A\x99\x96\x97"
selection 11 18
memo "caf\xE9"
selection 0 4
end
)--",
     1252, true},

    // A Russian user's Windows-1251 (the document made here, in its bytes): the typed word
    // (yo, el, ka, a) is what the phrase box holds and what the plain Find selects, case and
    // all; (?i) pairs the Cyrillic capitals with their small letters, yo included, as the
    // system's code page does.
    {"TypedCyrillicCodePage1251",
     R"--(codepage
text "\xA8\xCB\xCA\xC0 \xCC\xCE\xDF \xB8\xEB\xEA\xE0 \xF7\xE0\xE9 \xB8\xA8"
select 0 0
show
type "\xB8\xEB\xEA\xE0"
memo
click "&Find"
selection
check "Regex" on
type "(?i)\xB8\xEB\xEA\xE0"
select 0 0
click "&Find"
selection
type "(?i)\xEC\xEE\xFF"
click "&Find"
selection
type "(?i)\xD7\xC0\xC9"
click "&Find"
selection
type "(?i)(\xB8)\\1"
memo
click "&Find"
selection
quit
)--",
     R"--(codepage 1251 loop ansi
memo "\xB8\xEB\xEA\xE0"
selection 9 13
selection 0 4
selection 5 8
selection 14 17
memo "(?i)(\xB8)\\1"
selection 18 20
end
)--",
     1251, true},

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

    // A malformed pattern, and a pattern that backtracks without end over 60 letters: with a
    // back-reference, which no automaton follows, the error box (error icon, the application's
    // title, a full stop added only after a letter) and the selection as it was; without one,
    // the search is handed over and finds that nothing matches.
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
type "(a|aa)*\\1?[bc]"
click "&Find"
selection
type "(a|aa)*[bc]"
select 1 2
click "&Find"
selection
select 1 2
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
dialog title "tvfind" icon none buttons "OK" text "Could not find match"
selection 2 2
end
)--"},

    // Every caption's text fits its control at the form's font, Tahoma under Wine (fonts-wine):
    // the label is exactly as wide as "Search:" (its trailing blank draws nothing), and the
    // long check box has a pixel to spare.
    {"CaptionsFitTheirControls",
     R"--(show
fit
quit
)--",
     R"--(fit button "&Find" needs 23 has 77 whole
fit check "Wrap at end of file" needs 98 has 99 whole
fit check "Regex" needs 33 has 81 whole
fit label "Search: " needs 40 has 40 whole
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

    // A line the script cannot carry out stops it there, naming the line and why, with exit
    // status 2: a command given the wrong number of words, one that needs the search window
    // before it is open, one that needs the plug-in after it was unloaded.
    {"ScriptStopsAtAWrongArity", "show now\nquit\n",
     "error: line 1: show takes 0 argument(s)\nend with error\n", 1252, false, 2},
    {"ScriptStopsWithoutTheWindow", "handle\ncontrols\nquit\n",
     "handle 0\nerror: line 2: no search window\nend with error\n", 1252, false, 2},
    {"ScriptStopsWithoutThePlugin", "unload\nshow\nquit\n",
     "error: line 2: the plug-in is not loaded: unloaded by the script\nend with error\n", 1252,
     false, 2},
};

std::vector<ScenarioRun> ScenarioRuns() {
  std::vector<ScenarioRun> runs;
  for (const Scenario& s : kScenarios) {
    runs.push_back({s, false});
    if (s.bothLoops) runs.push_back({s, true});
  }
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Tarvik, Win32EndToEnd, testing::ValuesIn(ScenarioRuns()),
                         [](const testing::TestParamInfo<ScenarioRun>& info) {
                           return info.param.Name();
                         });

// --- Documents of hundreds of megabytes ---------------------------------------------------
//
// The host holds the document itself (document memory), as an editor holds a large file, and
// the eight host functions serve it. The plug-in's copies (the Find command's fetch, RegexFind's
// fetch and the engine's copy, the first released before the second is made) must fit beside
// it in the 2 GB of a 32-bit process; where they do not, the Find ends with the memory box, the
// selection as it was, and the editor still works.

// The document ends in this tail, so that a Find runs over nearly all of it to reach its hit.
const std::string kLargeTail = "Professor Moriarty, 1894-05-04.\r\nThe end.\r\n";
const std::string kNoMemoryBox =
    R"(dialog title "tvfind" icon error buttons "OK" text "Not enough memory to search this document.")";

// "memory private N peak N" -> the peak.
uint64_t PeakOf(const std::string& line) {
  size_t at = line.find(" peak ");
  return at == std::string::npos ? 0 : std::strtoull(line.c_str() + at + 6, nullptr, 10);
}

std::string Megabytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  return text;
}

// Opens a document of `megabytes` million characters and runs a plain and a regex Find from a
// selection at 5..9, each finding the tail's hit or ending with the memory box; then a Find on a
// small document. `mustFit`: the copies must fit, so both Finds must select their hit.
void RunLargeDocument(int megabytes, bool mustFit) {
  const uint64_t bytes = uint64_t(megabytes) * 1000000;
  const uint64_t hit = bytes - kLargeTail.size();
  std::string script =
      "log off\n"
      "document memory\n"
      "memory\n"
      "fill " +
      std::to_string(bytes) +
      " \"The quick brown fox jumps over the lazy dog.\\r\\n\" "
      "\"Professor Moriarty, 1894-05-04.\\r\\nThe end.\\r\\n\"\n"
      "memory\n"
      "show\n"
      "type \"Moriarty\"\n"
      "select 5 9\n"
      "click \"&Find\"\n"
      "selection\n"
      "memory\n"
      "check \"Regex\" on\n"
      "type \"Prof\\\\w+\\\\s+Moriarty, \\\\d{4}-\\\\d\\\\d-\\\\d\\\\d\"\n"
      "select 5 9\n"
      "click \"&Find\"\n"
      "selection\n"
      "memory\n"
      "text \"a small needle\"\n"
      "select 0 0\n"
      "type \"ne+dle\"\n"
      "click \"&Find\"\n"
      "selection\n"
      "quit\n";
  int status = 0;
  std::vector<std::string> lines =
      Lines(RunScript("LargeDocument" + std::to_string(megabytes), script, &status, {900}));
  ASSERT_EQ(status, 0);
  // memory, fill, memory, then each Find's outcome and memory line, then the small Find.
  size_t i = 0;
  auto next = [&]() { return i < lines.size() ? lines[i++] : std::string("(no more lines)"); };
  const uint64_t before = PeakOf(next());
  ASSERT_EQ(next(), "fill " + std::to_string(bytes)) << "the host could not hold the document";
  const uint64_t held = PeakOf(next());
  struct Find {
    const char* name;
    uint64_t start, length;
  };
  const Find finds[] = {{"plain", hit + 10, 8}, {"regex", hit, 30}};
  std::string summary;
  for (const Find& f : finds) {
    std::string outcome = next();
    if (outcome == kNoMemoryBox) {
      EXPECT_FALSE(mustFit) << f.name << " Find: " << outcome;
      EXPECT_EQ(next(), "selection 5 9") << "the selection must stay as it was";
      summary += std::string(", ") + f.name + " Find: not enough memory";
    } else {
      EXPECT_EQ(outcome,
                "selection " + std::to_string(f.start) + " " + std::to_string(f.start + f.length))
          << f.name << " Find";
      summary += std::string(", ") + f.name + " Find: selected";
    }
    summary += ", peak private " + Megabytes(PeakOf(next()));
  }
  EXPECT_EQ(next(), "selection 8 14") << "the Find after it, on a small document";
  EXPECT_EQ(next(), "end");
  std::printf("document of %d MB: private bytes %s before it, peak %s holding it%s\n", megabytes,
              Megabytes(before).c_str(), Megabytes(held).c_str(), summary.c_str());
}

class Win32Documents : public testing::Test {
 protected:
  void SetUp() override {
    TVF_SKIP_OR_FAIL_IF_MISSING(MissingForDll());
    TVF_SKIP_OR_FAIL_IF_MISSING(MissingForWine());
  }
};
using Win32LargeDocuments = Win32Documents;

// Three copies of 100 MB (the host's and the plug-in's two) fit in any case.
TEST_F(Win32Documents, HundredMegabytes) { RunLargeDocument(100, true); }
TEST_F(Win32LargeDocuments, FourHundredMegabytes) { RunLargeDocument(400, false); }

// The bench mode's account of a press of "&Find": the host calls of the last press, each
// stamped in microseconds from the press as it began, in order and inside the press; the
// message box of a Find that finds nothing is one of them.
TEST_F(Win32Documents, BenchPhasesPlaceEveryCallInsideThePress) {
  const std::string script =
      "document memory\n"
      "fill 100000 \"abc \" \"Moriarty\"\n"
      "show\n"
      "type \"Moriarty\"\n"
      "bench 0 2\n"
      "type \"Lestrade\"\n"
      "bench 1 2\n"
      "quit\n";
  int status = 0;
  const std::vector<std::string> lines = Lines(RunScript("BenchPhases", script, &status));
  ASSERT_EQ(status, 0);
  const std::vector<std::string> expectedCalls[] = {
      {"tvGetActiveEdTextLen", "tvGetActiveEdText", "tvGetActiveEdSelEnd", "tvSetActiveEdSelStart",
       "tvSetActiveEdSelEnd", "end"},
      {"tvGetActiveEdTextLen", "tvGetActiveEdText", "tvGetActiveEdSelEnd", "message-box",
       "tvActiveEdRemoveSel", "end"}};
  const char* const expectedSelection[] = {"sel 99992 100000 us ", "sel 0 0 us "};
  std::vector<std::string> phases;
  for (const std::string& line : lines) {
    if (line.rfind("bench ", 0) == 0) {
      const size_t row = phases.size();
      ASSERT_LT(row, 2u) << line;
      EXPECT_EQ(line.rfind("bench " + std::to_string(row) + " " + expectedSelection[row], 0), 0u)
          << line;
    }
    if (line.rfind("phases ", 0) == 0) phases.push_back(line);
  }
  ASSERT_EQ(phases.size(), 2u) << "one phases line per row";
  for (size_t row = 0; row < 2; ++row) {
    SCOPED_TRACE(phases[row]);
    std::istringstream words(phases[row]);
    std::string word;
    words >> word >> word;
    EXPECT_EQ(word, std::to_string(row));
    std::vector<std::string> calls;
    long long last = 0;
    while (words >> word) {
      const size_t at = word.find('@');
      ASSERT_NE(at, std::string::npos);
      calls.push_back(word.substr(0, at));
      const long long us = std::atoll(word.c_str() + at + 1);
      EXPECT_GE(us, last) << word << ": stamped before the call ahead of it";
      last = us;
    }
    EXPECT_EQ(calls, expectedCalls[row]);
  }
}
TEST_F(Win32LargeDocuments, SevenHundredMegabytes) { RunLargeDocument(700, false); }

// --- The soak: thousands of Finds, window and library cycles ------------------------------
//
// The editor keeps the plug-in for hours. After the first cycles of each kind, the process's
// GDI and USER objects and its private bytes must stay where they were.

const char kSoakText[] =
    "Mr. Sherlock Holmes lived at 221B Baker Street with Dr. Watson.\r\n"
    "He was quietly sure of it; Holmes was not.\r\n";
const char kNotFound[] =
    "dialog title \"tvfind\" icon none buttons \"OK\" text \"Could not find match\"\n"
    "selection 0 0";

struct SoakFind {
  bool regex;
  const char* phrase;  // as typed
  const char* report;  // what the Find, from an empty selection at 0, reports
};

// Found and not found, plain and regex; one malformed pattern in twenty.
const SoakFind kSoakFinds[] = {
    {false, "Holmes", "selection 13 19"},
    {false, "Moriarty", kNotFound},
    {true, "Wat(son|kins)", "selection 56 62"},
    {true, "(?i)baker\\s+street", "selection 34 46"},
    {true, "\\d{4}-\\d\\d", kNotFound},
    {false, "street", kNotFound},
    {true, "q\\w+ly", "selection 72 79"},
    {true, "\\bH\\w+", "selection 13 19"},
    {true, "221B|Baker", "selection 29 33"},
    {false, "Dr. ", "selection 52 56"},
    {true, "H\\w+s was", "selection 92 102"},
    {true, "[.;]\\s+\\w+", "selection 2 12"},
    {false, "Lestrade", kNotFound},
    {true, "(?m)^He", "selection 65 67"},
    {true, "s\\b", "selection 18 19"},
    {true, "\\w+\\.$", kNotFound},
    {false, "it;", "selection 88 91"},
    {true, "(\\w)\\1", "selection 29 31"},
    {true, "x+y", kNotFound},
    {true, "(Hol",
     "dialog title \"tvfind\" icon error buttons \"OK\" text \"TRegex(comp): ParseReg Unmatched () "
     "(pos 4)\"\n"
     "selection 0 0"},
};

struct SoakPlan {
  int findCycles, warmFindCycles;  // cycles of the twenty Finds above
  int showCycles, warmShowCycles;  // plgShow then plgWinFree
  int loadCycles, warmLoadCycles;  // FreeLibrary, LoadLibrary, plgShow, plgWinFree
};

// "resources LABEL gdi N user N private N"
struct Resources {
  std::string label;
  long long gdi = -1, user = -1, privateBytes = -1;
};

Resources ParseResources(const std::string& line) {
  Resources r;
  std::istringstream in(line);
  std::string word, key;
  in >> word >> r.label;
  long long value;
  while (in >> key >> value) {
    if (key == "gdi") r.gdi = value;
    if (key == "user") r.user = value;
    if (key == "private") r.privateBytes = value;
  }
  return r;
}

void RunSoak(const std::string& name, const SoakPlan& plan, int timeoutSeconds) {
  // A string in the script's quotes and escapes.
  auto quoted = [](const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
      if (c == '\r' || c == '\n') {
        q += c == '\r' ? "\\r" : "\\n";
        continue;
      }
      if (c == '\\' || c == '"') q += '\\';
      q += c;
    }
    return q + "\"";
  };
  std::string block, expectedBlock;
  for (const SoakFind& f : kSoakFinds) {
    block += std::string("select 0 0\ncheck \"Regex\" ") + (f.regex ? "on" : "off") + "\ntype " +
             quoted(f.phrase) + "\nclick \"&Find\"\nselection\n";
    expectedBlock += std::string(f.report) + "\n";
  }
  auto repeat = [](int n, const std::string& body) {
    return n > 0 ? "repeat " + std::to_string(n) + "\n" + body + "done\n" : std::string();
  };
  const std::string showFree = "show\nfree\n";
  const std::string loadCycle = "unload\nload\nshow\nfree\n";
  std::string script = "log off\ntext " + quoted(kSoakText) + "\nshow\nresources-source\n";
  script += repeat(plan.warmFindCycles, block) + "resources finds-warm\n";
  script += repeat(plan.findCycles - plan.warmFindCycles, block) + "resources finds-end\n";
  script += "free\n";
  script += repeat(plan.warmShowCycles, showFree) + "resources show-warm\n";
  script += repeat(plan.showCycles - plan.warmShowCycles, showFree) + "resources show-end\n";
  script += repeat(plan.warmLoadCycles, loadCycle) + "resources load-warm\n";
  script += repeat(plan.loadCycles - plan.warmLoadCycles, loadCycle) + "resources load-end\n";
  script += "unload\nclasses\nload\nquit\n";

  int status = 0;
  std::string report = RunScript(name, script, &status, {timeoutSeconds});
  ASSERT_EQ(status, 0);
  std::map<std::string, Resources> resources;
  std::string rest, source;
  for (const std::string& line : Lines(report)) {
    if (line.rfind("resources-source ", 0) == 0) {
      source = line.substr(17);
    } else if (line.rfind("resources ", 0) == 0) {
      Resources r = ParseResources(line);
      resources[r.label] = r;
      std::printf("%s: %s\n", name.c_str(), line.c_str());
    } else {
      rest += line + "\n";
    }
  }
  std::printf("%s: counted by %s\n", name.c_str(), source.c_str());
  std::string expected;
  for (int i = 0; i < plan.findCycles; ++i) expected += expectedBlock;
  expected += "classes none\nend\n";
  EXPECT_TRUE(rest == expected) << "the Finds' outcomes differ from what each must show";

  // What may still grow once the first cycles have run: nothing of the handles, and of the
  // private bytes what the system's heap may keep when it reuses blocks of another size.
  const long long kObjectAllowance = 2, kPrivateAllowance = 256 * 1024;
  for (const char* phase : {"finds", "show", "load"}) {
    SCOPED_TRACE(phase);
    const Resources& warm = resources[std::string(phase) + "-warm"];
    const Resources& end = resources[std::string(phase) + "-end"];
    ASSERT_GE(warm.gdi, 0) << "GDI objects could not be counted";
    ASSERT_GE(warm.user, 0) << "USER objects could not be counted";
    EXPECT_LE(end.gdi - warm.gdi, kObjectAllowance) << "GDI objects";
    EXPECT_LE(end.user - warm.user, kObjectAllowance) << "USER objects";
    EXPECT_LE(end.privateBytes - warm.privateBytes, kPrivateAllowance) << "private bytes";
  }
}

class Win32Soak : public Win32Documents {};
using Win32LargeSoak = Win32Soak;

TEST_F(Win32Soak, HundredsOfFindsAndCycles) { RunSoak("SoakShort", {20, 5, 100, 20, 20, 5}, 600); }

TEST_F(Win32LargeSoak, TenThousandFindsThousandWindowsTwoHundredLoads) {
  RunSoak("SoakLong", {500, 50, 1000, 100, 200, 20}, 3000);
}

}  // namespace

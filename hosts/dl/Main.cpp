// tvdlhost: an editor host without a screen. It keeps a text and a selection in memory, provides
// the eight host functions, loads the plug-in library with dlopen and drives its window by a
// script, printing what a user would see.
//
//   tvdlhost [--] LIBRARY [SCRIPT]      (the script from standard input when not given, or "-")
//
// The script's lines are listed in kHelp below. Printed as it happens: "message: TEXT" and
// "error: TEXT" for dialogs, "select START END" when the plug-in selects, "remove-selection" when
// it removes the selection.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "FakeHost.h"
#include "InputFile.h"
#include "PluginLibrary.h"
#include "ProgramMain.h"

namespace {

// Runs a script against a plug-in with no screen involved. Run parses the arguments, reads a
// script file, loads the library, then carries out one script line after another until the input
// ends or a line fails. A command either writes into the in-memory editor that Fake() returns or
// calls the library through the function pointers in lib. While the library works, its host calls
// and dialogs come back through OnHostCall and OnDialog, which print at once, so the output shows
// events in the order they happen.
const char kUsage[] =
    "usage: tvdlhost [--] LIBRARY [SCRIPT]\n"
    "       tvdlhost --help | --version\n";

const char kHelp[] =
    "An editor without a screen: loads the plug-in LIBRARY (a path to the file, such as\n"
    "libtvfind.so) with dlopen and drives its window by SCRIPT (standard input when absent or\n"
    "\"-\"). Script lines (blank ones and those starting with \"#\" or \"=>\" are skipped;\n"
    "STRING runs to the end of the line, with \\r \\n \\t \\\\ and \\xHH escapes):\n"
    "  text STRING | text-file PATH    the editor's text\n"
    "  select START END                the editor's selection (0-based offsets)\n"
    "  mainwin LEFT TOP RIGHT BOTTOM   the main window's rectangle\n"
    "  setid N | show | close | free   plgSetId, plgShow, the caption's close button, plgWinFree\n"
    "  type STRING                     the phrase box's text\n"
    "  check NAME 0|1 | click NAME     a check box's state; a click on a control\n"
    "  resize WIDTH HEIGHT             the user dragging the window's border\n"
    "  bounds NAME                     prints a control's place in its parent\n"
    "  state                           prints the selection and the window\n"
    "Printed as it happens: \"message: TEXT\", \"error: TEXT\", \"select START END\",\n"
    "\"remove-selection\".\n"
    "exit status: 0 the script ran to its end; 1 a script line could not be carried out; 2 a\n"
    "usage error, a library that cannot be loaded, a file that cannot be read, or out of memory.\n";

int Usage(const std::string& why) { return UsageError("tvdlhost", why, kUsage); }

// Decodes from left to right in one pass, so a character that came out of an escape is not looked
// at again. An unknown or incomplete escape stays as written, backslash included: a\x41\q becomes
// aA\q, and \x4 at the end of the string stays \x4.
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash that ends the string is taken literally, which keeps the s[++i] below inside the
    // string.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    if (c == 'r')
      out += '\r';
    else if (c == 'n')
      out += '\n';
    else if (c == 't')
      out += '\t';
    else if (c == '\\')
      out += '\\';
    else if (c == 'x' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
             std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      // Here i stands on the x and both digits have been checked, so stoi cannot throw. The digits
      // give one byte, 0 to 255; stepping i by 2 leaves it on the second digit, and the loop moves
      // past that.
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += '\\';
      out += c;
    }
  }
  return out;
}

// Keeps a dialog's text on one output line by spelling out control characters below 32.
// Backslashes and bytes from 127 up pass unchanged. The loop variable must be unsigned: as a
// signed char, a byte of 128 or more would be negative and fall into the c < 32 branch.
std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c < 32) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else
      out += static_cast<char>(c);
  }
  return out;
}

// Kind 1 prints as an error and every other kind as a message. The text must not be null, because
// Printable takes a std::string.
void OnDialog(int32_t kind, const char*, const char* text, void*) {
  std::cout << (kind == 1 ? "error: " : "message: ") << Printable(text) << "\n";
}

// Called by the fake editor after it has logged a call. It logs tvSetActiveEdSelEnd after storing
// the offset, so both ends are already current here. Setting the start prints nothing, which gives
// one "select" line for a start and end pair.
void OnHostCall(const std::string& line) {
  if (line.rfind("tvSetActiveEdSelEnd ", 0) == 0)
    std::cout << "select " << Fake().selStart << " " << Fake().selEnd << "\n";
  else if (line == "tvActiveEdRemoveSel")
    std::cout << "remove-selection\n";
}

// The script's lines, one at a time, against the loaded plug-in.
class TScript {
 public:
  explicit TScript(TPluginLibrary& library) : lib(library) {}
  // Carries out one line: 0 to go on, else the exit code the script ends with (said on
  // standard error).
  int Line(std::string line) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line.rfind("=>", 0) == 0) return 0;
    std::istringstream words(line);
    std::string cmd;
    words >> cmd;
    const std::string rest = line.size() > cmd.size() ? line.substr(cmd.size() + 1) : "";
    if (cmd == "text") {
      Fake().text = Unescape(rest);
    } else if (cmd == "text-file") {
      std::string error;
      if (!ReadInputFile(rest, Fake().text, error, kMaxTextLength)) {
        std::cerr << "tvdlhost: line " << lineNo << ": " << error << "\n";
        return 2;
      }
    } else if (cmd == "select") {
      if (!(words >> Fake().selStart >> Fake().selEnd)) return Fail("select START END");
      Fake().selectionRemoved = false;
    } else if (cmd == "mainwin") {
      for (auto& v : Fake().mainWindow)
        if (!(words >> v)) return Fail("mainwin LEFT TOP RIGHT BOTTOM");
    } else {
      return WindowCommand(cmd, rest, words);
    }
    return 0;
  }

 private:
  // The commands that work the plug-in's window.
  int WindowCommand(const std::string& cmd, const std::string& rest, std::istringstream& words) {
    if (cmd == "setid") {
      int32_t id = 0;
      if (!(words >> id)) return Fail("setid N");
      std::cout << "id " << lib.plgSetId(id) << "\n";
    } else if (cmd == "show") {
      uint32_t h = lib.plgShow();
      if (h == 0) return Fail("plgShow gave no window");
      std::cout << "show: " << (h == lastHandle ? "same window" : "new window") << "\n";
      lastHandle = h;
    } else if (cmd == "close") {
      if (!lib.PressClose(lib.plgGetWinHandle())) return Fail("no window to close");
    } else if (cmd == "free") {
      lib.plgWinFree();
    } else if (cmd == "type") {
      if (!lib.SetMemoText(Control("edSearch"), Unescape(rest).c_str()))
        return Fail("no phrase box");
    } else if (cmd == "check") {
      std::string name;
      int on = 0;
      if (!(words >> name >> on)) return Fail("check NAME 0|1");
      if (!lib.SetChecked(Control(name), on)) return Fail("no check box " + name);
    } else if (cmd == "click") {
      std::string name;
      words >> name;
      if (!lib.Click(Control(name))) return Fail("no control " + name);
    } else if (cmd == "resize") {
      int32_t w = 0, h = 0;
      if (!(words >> w >> h)) return Fail("resize WIDTH HEIGHT");
      if (!lib.Resize(lib.plgGetWinHandle(), w, h)) return Fail("no window to resize");
    } else if (cmd == "bounds") {
      std::string name;
      words >> name;
      int32_t b[4] = {0, 0, 0, 0};
      if (!lib.GetControlBounds(Control(name), b)) return Fail("no control " + name);
      std::cout << name << " at " << b[0] << "," << b[1] << " size " << b[2] << "x" << b[3] << "\n";
    } else if (cmd == "state") {
      PrintState();
    } else {
      return Fail("unknown command " + cmd);
    }
    return 0;
  }

  void PrintState() {
    if (Fake().selectionRemoved)
      std::cout << "selection none, caret " << Fake().selEnd << "\n";
    else
      std::cout << "selection " << Fake().selStart << " " << Fake().selEnd << "\n";
    uint32_t h = lib.plgGetWinHandle();
    int32_t r[4] = {0, 0, 0, 0};
    if (h == 0) {
      std::cout << "window absent\n";
    } else {
      lib.GetWindowRect(h, r);
      std::cout << "window " << (lib.IsVisible(h) ? "visible" : "hidden") << " at " << r[0] << ","
                << r[1] << " size " << r[2] - r[0] << "x" << r[3] - r[1] << "\n";
    }
  }

  int Fail(const std::string& what) const {
    std::cerr << "tvdlhost: line " << lineNo << ": " << what << "\n";
    return 1;
  }
  uint32_t Control(const std::string& name) {
    return lib.FindControl(lib.plgGetWinHandle(), name.c_str());
  }

  TPluginLibrary& lib;
  uint32_t lastHandle = 0;
  int lineNo = 0;
};

int Run(int argc, char** argv) {
  std::string args[2];
  int count = 0;
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (optionsDone || a.size() < 2 || a[0] != '-') {
      if (count == 2) return Usage("too many arguments");
      args[count++] = a;
    } else if (a == "--") {
      optionsDone = true;
    } else if (a == "-h" || a == "--help") {
      std::cout << kUsage << kHelp;
      return 0;
    } else if (a == "--version") {
      std::cout << "tvdlhost " << TVF_VERSION << "\n";
      return 0;
    } else {
      return Usage("unknown option " + a);
    }
  }
  if (count == 0) return Usage("no LIBRARY");
  // LIBRARY names a file: without a slash dlopen would look for it on the library path
  // instead, and report a file that is right here as missing.
  const std::string library = args[0].find('/') == std::string::npos ? "./" + args[0] : args[0];
  const std::string scriptPath = count == 2 ? args[1] : "-";
  // A script file is read whole, so that a missing one or a directory is named before the
  // library is loaded; standard input is read as it comes, line by line.
  std::string scriptText, error;
  if (scriptPath != "-" && !ReadInputFile(scriptPath, scriptText, error)) {
    std::cerr << "tvdlhost: " << error << "\n";
    return 2;
  }
  TPluginLibrary lib;
  if (!lib.Load(library)) {
    // dlopen's own messages begin with the path; the missing-function ones do not.
    const bool named = lib.error.rfind(library, 0) == 0;
    std::cerr << "tvdlhost: " << (named ? "" : library + ": ") << lib.error << "\n";
    return 2;
  }
  std::istringstream scriptFile(scriptText);
  std::istream& in = scriptPath != "-" ? static_cast<std::istream&>(scriptFile) : std::cin;
  Fake().Reset("");
  Fake().onCall = OnHostCall;
  lib.SetDialogCallback(OnDialog, nullptr);

  TScript script{lib};
  std::string line;
  while (std::getline(in, line)) {
    if (const int stop = script.Line(line)) return stop;
  }
  std::cout.flush();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunProgram("tvdlhost", [&] { return Run(argc, argv); });
}

// tvdlhost: an editor host without a screen. It keeps a text and a selection in memory, provides
// the eight host functions, loads the plug-in library with dlopen and drives its window by a
// script, printing what a user would see.
//
//   tvdlhost LIBRARY [SCRIPT]      (the script from standard input when not given)
//
// Script lines (blank lines and lines starting with "#" or "=>" are skipped, the latter being the
// expected output in test transcripts; STRING runs to the end of the line, with \r \n \t \\ and
// \xHH escapes):
//   text STRING | text-file PATH    the editor's text
//   select START END                the editor's selection (0-based offsets)
//   mainwin LEFT TOP RIGHT BOTTOM   the main window's rectangle
//   setid N | show | close | free   plgSetId, plgShow, the caption's close button, plgWinFree
//   type STRING                     the phrase box's text
//   check NAME 0|1 | click NAME     a check box's state; a click on a control
//   resize WIDTH HEIGHT             the user dragging the window's border
//   bounds NAME                     prints a control's place in its parent (Form1: client area)
//   state                           prints the selection and the window
// Printed as it happens: "message: TEXT" and "error: TEXT" for dialogs, "select START END" when the
// plug-in selects, "remove-selection" when it removes the selection.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "FakeHost.h"
#include "PluginLibrary.h"

namespace {

std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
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
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += '\\';
      out += c;
    }
  }
  return out;
}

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

void OnDialog(int32_t kind, const char*, const char* text, void*) {
  std::cout << (kind == 1 ? "error: " : "message: ") << Printable(text) << "\n";
}

void OnHostCall(const std::string& line) {
  if (line.rfind("tvSetActiveEdSelEnd ", 0) == 0)
    std::cout << "select " << Fake().selStart << " " << Fake().selEnd << "\n";
  else if (line == "tvActiveEdRemoveSel")
    std::cout << "remove-selection\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: tvdlhost LIBRARY [SCRIPT]\n";
    return 2;
  }
  TPluginLibrary lib;
  if (!lib.Load(argv[1])) {
    std::cerr << "tvdlhost: " << lib.error << "\n";
    return 2;
  }
  std::ifstream file;
  if (argc == 3) {
    file.open(argv[2], std::ios::binary);
    if (!file) {
      std::cerr << "tvdlhost: cannot read " << argv[2] << "\n";
      return 2;
    }
  }
  std::istream& in = argc == 3 ? file : std::cin;
  Fake().Reset("");
  Fake().onCall = OnHostCall;
  lib.SetDialogCallback(OnDialog, nullptr);

  uint32_t lastHandle = 0;
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    std::cerr << "tvdlhost: line " << lineNo << ": " << what << "\n";
    return 1;
  };
  auto control = [&](const std::string& name) {
    return lib.FindControl(lib.plgGetWinHandle(), name.c_str());
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line.rfind("=>", 0) == 0) continue;
    std::istringstream words(line);
    std::string cmd;
    words >> cmd;
    std::string rest = line.size() > cmd.size() ? line.substr(cmd.size() + 1) : "";
    if (cmd == "text") {
      Fake().text = Unescape(rest);
    } else if (cmd == "text-file") {
      std::ifstream f(rest, std::ios::binary);
      if (!f) return fail("cannot read " + rest);
      std::ostringstream all;
      all << f.rdbuf();
      Fake().text = all.str();
    } else if (cmd == "select") {
      if (!(words >> Fake().selStart >> Fake().selEnd)) return fail("select START END");
      Fake().selectionRemoved = false;
    } else if (cmd == "mainwin") {
      for (auto& v : Fake().mainWindow)
        if (!(words >> v)) return fail("mainwin LEFT TOP RIGHT BOTTOM");
    } else if (cmd == "setid") {
      int32_t id = 0;
      if (!(words >> id)) return fail("setid N");
      std::cout << "id " << lib.plgSetId(id) << "\n";
    } else if (cmd == "show") {
      uint32_t h = lib.plgShow();
      if (h == 0) return fail("plgShow gave no window");
      std::cout << "show: " << (h == lastHandle ? "same window" : "new window") << "\n";
      lastHandle = h;
    } else if (cmd == "close") {
      if (!lib.PressClose(lib.plgGetWinHandle())) return fail("no window to close");
    } else if (cmd == "free") {
      lib.plgWinFree();
    } else if (cmd == "type") {
      if (!lib.SetMemoText(control("edSearch"), Unescape(rest).c_str()))
        return fail("no phrase box");
    } else if (cmd == "check") {
      std::string name;
      int on = 0;
      if (!(words >> name >> on)) return fail("check NAME 0|1");
      if (!lib.SetChecked(control(name), on)) return fail("no check box " + name);
    } else if (cmd == "click") {
      std::string name;
      words >> name;
      if (!lib.Click(control(name))) return fail("no control " + name);
    } else if (cmd == "resize") {
      int32_t w = 0, h = 0;
      if (!(words >> w >> h)) return fail("resize WIDTH HEIGHT");
      if (!lib.Resize(lib.plgGetWinHandle(), w, h)) return fail("no window to resize");
    } else if (cmd == "bounds") {
      std::string name;
      words >> name;
      int32_t b[4] = {0, 0, 0, 0};
      if (!lib.GetControlBounds(control(name), b)) return fail("no control " + name);
      std::cout << name << " at " << b[0] << "," << b[1] << " size " << b[2] << "x" << b[3] << "\n";
    } else if (cmd == "state") {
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
    } else {
      return fail("unknown command " + cmd);
    }
  }
  std::cout.flush();
  return 0;
}

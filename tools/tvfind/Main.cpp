// tvfind: the plug-in's Find command over a file, through the same code the plug-in runs, with
// the file as the editor's text. Prints what the host is told, one line each.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "FakeHost.h"
#include "search/SearchWindow.h"
#include "ui/headless/HeadlessBackend.h"

namespace {

int Usage(const std::string& why) {
  if (!why.empty()) std::cerr << "tvfind: " << why << "\n";
  std::cerr << "usage: tvfind [--regex] [--no-wrap] [--sel-end N] (--phrase TEXT | --phrase-file F)"
               " FILE\n";
  return 2;
}

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream all;
  all << f.rdbuf();
  out = all.str();
  return true;
}

// A phrase file's lines become the memo's lines, joined by CR LF whatever the file used; the line
// break that ends the file's last line is not a line of its own.
std::string MemoTextOfFile(const std::string& content) {
  std::string text;
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    text += content[i] == '\n' ? std::string("\r\n") : std::string(1, content[i]);
  }
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
    text.resize(text.size() - 2);
  return text;
}

std::string OneLine(const std::string& s) {
  std::string out;
  for (char c : s)
    out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool regex = false, wrap = true, havePhrase = false;
  long long selEnd = 0;
  std::string phrase, file;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--regex") {
      regex = true;
    } else if (a == "--no-wrap") {
      wrap = false;
    } else if (a == "--sel-end") {
      if (!value(v)) return Usage("--sel-end needs a number");
      char* end = nullptr;
      selEnd = std::strtoll(v.c_str(), &end, 10);
      if (v.empty() || *end || selEnd < std::numeric_limits<int32_t>::min() ||
          selEnd > std::numeric_limits<int32_t>::max())
        return Usage("--sel-end needs a 32-bit number");
    } else if (a == "--phrase") {
      if (havePhrase || !value(phrase)) return Usage("one --phrase or --phrase-file");
      havePhrase = true;
    } else if (a == "--phrase-file") {
      std::string content;
      if (havePhrase || !value(v)) return Usage("one --phrase or --phrase-file");
      if (!ReadFile(v, content)) return Usage("cannot read " + v);
      phrase = MemoTextOfFile(content);
      havePhrase = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage("unknown option " + a);
    } else {
      if (!file.empty()) return Usage("one FILE");
      file = a;
    }
  }
  if (!havePhrase || file.empty()) return Usage("");
  std::string text;
  if (!ReadFile(file, text)) return Usage("cannot read " + file);
  if (text.size() >= static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
    return Usage(file + " is too large for an editor's text");

  try {
    Fake().Reset(text, static_cast<int32_t>(selEnd), static_cast<int32_t>(selEnd));
    bool selected = false;
    Fake().onCall = [&](const std::string& call) {
      if (call.rfind("tvSetActiveEdSelEnd ", 0) == 0) {
        std::cout << "select " << Fake().selStart << " " << Fake().selEnd << "\n";
        selected = true;
      } else if (call == "tvActiveEdRemoveSel") {
        std::cout << "remove-selection\n";
      }
    };
    ui::headless::SetDialogResponder([](const ui::headless::TDialogRecord& d) {
      std::cout << (d.kind == ui::headless::TDialogKind::Error ? "error: " : "message: ")
                << OneLine(d.text) << "\n";
    });
    TForm1 form(nullptr);
    form.Handle();
    form.edSearch->SetText(phrase);
    form.cbWrap->SetChecked(wrap);
    form.cbRegex->SetChecked(regex);
    ui::headless::Click(form.bFind->Handle());
    std::cout.flush();
    return selected ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "tvfind: " << e.what() << "\n";
    return 2;
  }
}

// tvfind: the plug-in's Find command over a file, through the same code the plug-in runs, with
// the file as the editor's text. Prints what the host is told, one line each.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "FakeHost.h"
#include "InputFile.h"
#include "ProgramMain.h"
#include "search/SearchWindow.h"
#include "ui/headless/HeadlessBackend.h"

namespace {

const char kUsage[] =
    "usage: tvfind [--regex] [--no-wrap] [--sel-end N] (--phrase TEXT | --phrase-file F) FILE\n"
    "       tvfind --help | --version\n";

const char kHelp[] =
    "Runs the search plug-in's Find command over FILE (\"-\": standard input) as the editor's\n"
    "text, through the code the plug-in runs, and prints what the editor is told:\n"
    "  select START END        the selection the plug-in makes (0-based offsets)\n"
    "  message: TEXT           a message box, such as \"Could not find match\"\n"
    "  remove-selection        the plug-in removed the selection\n"
    "  error: TEXT             the error box, such as a malformed pattern's\n"
    "options:\n"
    "  --regex                 \"Regex\" ticked: the phrase is a regular expression\n"
    "  --no-wrap               \"Wrap at end of file\" unticked\n"
    "  --sel-end N             where the editor's selection ends (0-based; default 0)\n"
    "  --phrase TEXT           the phrase as typed\n"
    "  --phrase-file F         the phrase from a file, its lines joined by CR LF as the phrase\n"
    "                          box joins them\n"
    "  --                      ends the options\n"
    "  -h, --help              this text;  --version  the version\n"
    "exit status: 0 a selection was made; 1 none (nothing found, or a message such as \"Enter a\n"
    "search phrase\"); 2 a usage error, a file that cannot be read, or out of memory; 3 the\n"
    "error box was shown (a malformed pattern, or a search that reached a bound of the engine).\n";

int Usage(const std::string& why) { return UsageError("tvfind", why, kUsage); }

int Failure(const std::string& why) {
  std::cerr << "tvfind: " << why << "\n";
  return 2;
}

// A phrase file's lines become the memo's lines, joined by CR LF whatever the file used; the line
// break that ends the file's last line is not a line of its own.
std::string MemoTextOfFile(const std::string& content) {
  std::string text;
  text.reserve(content.size() + content.size() / 8);
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    if (content[i] == '\n')
      text += "\r\n";
    else
      text += content[i];
  }
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
    text.resize(text.size() - 2);
  return text;
}

// Set when an allocation finds no room, whoever then catches the bad_alloc: the Find command
// may show a box of its own for it, and the engine turns a backtrack stack it cannot grow into
// one of its bounds. Either way the box is there because memory ran out.
bool allocationFailed = false;

// The new handler runs when an allocation finds no room. It notes that and steps aside, so
// that operator new, which tries once more, throws bad_alloc as it would have.
void NoteFailedAllocation() {
  allocationFailed = true;
  std::set_new_handler(nullptr);
}

// The phrase's own copies, made before the Find command runs, are the phrase's memory.
int PhraseOutOfMemory(std::size_t bytes) {
  return Failure("out of memory reading the phrase (" + std::to_string(bytes) + " bytes)");
}

std::string OneLine(const std::string& s) {
  std::string out;
  for (char c : s)
    out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

int Run(int argc, char** argv) {
  bool regex = false, wrap = true, havePhrase = false, optionsDone = false;
  long long selEnd = 0;
  std::string phrase, phraseFile, file;
  bool haveFile = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    if (optionsDone || a.size() < 2 || a[0] != '-') {
      if (haveFile) return Usage("one FILE");
      file = a;
      haveFile = true;
    } else if (a == "--") {
      optionsDone = true;
    } else if (a == "-h" || a == "--help") {
      std::cout << kUsage << kHelp;
      return 0;
    } else if (a == "--version") {
      std::cout << "tvfind " << TVF_VERSION << "\n";
      return 0;
    } else if (a == "--regex") {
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
      if (havePhrase || !value(phraseFile)) return Usage("one --phrase or --phrase-file");
      havePhrase = true;
    } else {
      return Usage("unknown option " + a);
    }
  }
  if (!havePhrase) return Usage("no --phrase or --phrase-file");
  if (!haveFile) return Usage("no FILE");
  if (phraseFile == "-" && file == "-")
    return Usage("standard input cannot hold both the phrase and the text");
  std::string error;
  if (!phraseFile.empty()) {
    std::string content;
    if (!ReadInputFile(phraseFile, content, error)) return Failure(error);
    try {
      phrase = MemoTextOfFile(content);
    } catch (const std::bad_alloc&) {
      return PhraseOutOfMemory(content.size());
    }
  }

  // The file is the editor's document, served where it lies: a mapped file costs the Find
  // command's own copies and nothing more.
  TInputText document;
  if (!OpenInputText(file, document, error, kMaxTextLength, TInputEnd::kFirstNul))
    return Failure(error);
  Fake().Reset(std::string(), static_cast<int32_t>(selEnd), static_cast<int32_t>(selEnd));
  Fake().borrowedText = std::string_view(document.Data(), document.Size());

  bool selected = false, errorBox = false, outOfMemory = false, patternMemory = false;
  bool memoryBox = false;
  Fake().onCall = [&](const std::string& call) {
    if (call.rfind("tvSetActiveEdSelEnd ", 0) == 0) {
      std::cout << "select " << Fake().selStart << " " << Fake().selEnd << "\n";
      selected = true;
    } else if (call == "tvActiveEdRemoveSel") {
      std::cout << "remove-selection\n";
    }
  };
  ui::headless::SetDialogResponder([&](const ui::headless::TDialogRecord& d) {
    const bool isError = d.kind == ui::headless::TDialogKind::Error;
    errorBox = errorBox || isError;
    patternMemory = patternMemory || (isError && d.text == kPatternMemoryMessage);
    // The boxes that memory running out gives: the document's, and the backtrack stack's bound,
    // which a stack that cannot grow meets. Another box after a failed allocation is its own
    // answer: the engine found its way past the allocation (a DFA's cache that could not grow)
    // and ended on a bound that is not memory's, or on none.
    memoryBox =
        memoryBox || (isError && (d.text == kDocumentMemoryMessage ||
                                  d.text.rfind("TRegex(exec): Backtrack Stack Exceeded", 0) == 0));
    std::cout << (isError ? "error: " : "message: ") << OneLine(d.text) << "\n";
  });
  TForm1 form(nullptr);
  form.Handle();
  try {
    form.edSearch->SetText(phrase);
  } catch (const std::bad_alloc&) {
    return PhraseOutOfMemory(phrase.size());
  }
  form.cbWrap->SetChecked(wrap);
  form.cbRegex->SetChecked(regex);
  // The plug-in would show running out of memory in its error box, as "std::bad_alloc." That is
  // no answer for a shell: it is taken here, before the framework's guard, and said plainly.
  ui::TNotifyEvent find = form.bFind->onClick;
  form.bFind->onClick = [&](ui::TControl& sender) {
    try {
      if (find) find(sender);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    }
  };
  allocationFailed = false;
  std::set_new_handler(NoteFailedAllocation);
  ui::headless::Click(form.bFind->Handle());
  std::set_new_handler(nullptr);
  std::cout.flush();
  // The phrase is named where its compile ran out of memory; anything else is the document's.
  if (patternMemory && allocationFailed)
    return Failure("out of memory compiling the phrase (" + std::to_string(phrase.size()) +
                   " bytes)");
  if (outOfMemory || (memoryBox && allocationFailed))
    return Failure("out of memory running the Find command over " + InputName(file) + " (" +
                   std::to_string(document.Size()) + " bytes)");
  if (errorBox) return 3;
  return selected ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return RunProgram("tvfind", [&] { return Run(argc, argv); });
}

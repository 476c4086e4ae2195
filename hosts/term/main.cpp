// tvterm: a terminal text viewer that hosts the search plug-in the way the editor does. It
// loads the plug-in's shared library, drives it only through its four exports, provides the
// eight host functions to it, and hands the plug-in window its keys and paints.
#include <curses.h>
#include <dlfcn.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "HostState.h"
#include "InputFile.h"
#include "TermDocument.h"
#include "TermView.h"
#include "ui/terminal/Cp1252.h"
#include "ui/terminal/TerminalHost.h"

extern const char tvtermSampleText[];
extern const std::size_t tvtermSampleSize;

namespace {

using tvterm::TermDocument;
using tvterm::TermView;

constexpr int kCtrlQ = 'Q' - '@';

struct Plugin {
  void* library = nullptr;
  uint32_t (*plgGetWinHandle)() = nullptr;
  void (*plgWinFree)() = nullptr;
  uint32_t (*plgShow)() = nullptr;
  int32_t (*plgSetId)(int32_t) = nullptr;
  void (*tvtermAttach)(const TvTermHost*) = nullptr;
  int (*tvtermKey)(int) = nullptr;
  int (*tvtermPaint)() = nullptr;
  int (*tvtermCovers)(int, int) = nullptr;
  int (*tvtermFocus)() = nullptr;
};

template <typename F>
bool Resolve(void* library, const char* name, F& function, std::string& error) {
  void* symbol = dlsym(library, name);
  if (!symbol) {
    error = std::string("no export ") + name;
    return false;
  }
  function = reinterpret_cast<F>(symbol);
  return true;
}

bool LoadPlugin(const std::string& path, Plugin& plugin, std::string& error) {
  // RTLD_NOW: a host function the library needs but this program lacks fails here, with a
  // message, not in the middle of a Find.
  plugin.library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!plugin.library) {
    const char* why = dlerror();
    error = why ? why : "cannot load";
    return false;
  }
  return Resolve(plugin.library, "plgGetWinHandle", plugin.plgGetWinHandle, error) &&
         Resolve(plugin.library, "plgWinFree", plugin.plgWinFree, error) &&
         Resolve(plugin.library, "plgShow", plugin.plgShow, error) &&
         Resolve(plugin.library, "plgSetId", plugin.plgSetId, error) &&
         Resolve(plugin.library, "tvtermAttach", plugin.tvtermAttach, error) &&
         Resolve(plugin.library, "tvtermKey", plugin.tvtermKey, error) &&
         Resolve(plugin.library, "tvtermPaint", plugin.tvtermPaint, error) &&
         Resolve(plugin.library, "tvtermCovers", plugin.tvtermCovers, error) &&
         Resolve(plugin.library, "tvtermFocus", plugin.tvtermFocus, error);
}

// Where the plug-in says the keys go, for the status line's hints.
tvterm::TKeysGoTo KeysGoTo(const Plugin& plugin) {
  switch (plugin.tvtermFocus()) {
    case TVTERM_FOCUS_TEXT:
      return tvterm::TKeysGoTo::kPhraseBox;
    case TVTERM_FOCUS_CHECK:
      return tvterm::TKeysGoTo::kCheckBox;
    case TVTERM_FOCUS_BUTTON:
      return tvterm::TKeysGoTo::kButton;
    case TVTERM_FOCUS_OTHER:
      return tvterm::TKeysGoTo::kWindow;
    case TVTERM_FOCUS_BOX:
      return tvterm::TKeysGoTo::kMessageBox;
    default:
      return tvterm::TKeysGoTo::kViewer;
  }
}

// One key as the plug-in expects it: an ANSI character, a KEY_ code, or either with Alt.
int ReadKey(void*) {
  for (;;) {
    wint_t ch = 0;
    int kind = wget_wch(stdscr, &ch);
    if (kind == KEY_CODE_YES) return static_cast<int>(ch);
    if (kind == ERR) continue;
    if (ch == 27) {
      // Alt arrives as Esc followed at once by the key; a lone Esc has nothing behind it.
      wint_t next = 0;
      wtimeout(stdscr, 0);
      int nextKind = wget_wch(stdscr, &next);
      wtimeout(stdscr, -1);
      if (nextKind == OK && next == 27) {
        unget_wch(next);  // Esc pressed twice: two Escs, not Alt-Esc
        return 27;
      }
      if (nextKind == OK && next == '[') {
        // Shift-Tab on a terminal whose description lacks it (vt100): its bare sequence.
        wint_t third = 0;
        wtimeout(stdscr, 0);
        int thirdKind = wget_wch(stdscr, &third);
        wtimeout(stdscr, -1);
        if (thirdKind == OK && third == 'Z') return KEY_BTAB;
        if (thirdKind == OK) unget_wch(third);
        if (thirdKind == KEY_CODE_YES) ungetch(static_cast<int>(third));
      }
      if (nextKind == OK) {
        int code = tvterm::UnicodeToCp1252(next);
        if (code >= 0) return code | TVTERM_KEY_ALT;
      }
      if (nextKind == KEY_CODE_YES) return static_cast<int>(next) | TVTERM_KEY_ALT;
      return 27;
    }
    int code = tvterm::UnicodeToCp1252(ch);
    if (code >= 0) return code;
    // A character the document's code page has no code for is dropped: a stand-in such as
    // "?" would search for something the user did not type.
  }
}

struct Session {
  TermView* view = nullptr;
  Plugin* plugin = nullptr;
};

void PaintHost(void* context) { static_cast<Session*>(context)->view->Paint(); }

void PaintAll(Session& session) {
  session.view->Paint();
  int row = 0, column = 0;
  if (session.plugin->tvtermPaint()) {
    curs_set(1);
  } else if (session.view->CaretCell(row, column)) {
    move(row, column);
    curs_set(1);
  } else {
    curs_set(0);
  }
  refresh();
}

// Keys the plug-in window did not take: the viewer's own.
bool HostKey(Session& session, int key) {
  TermView& view = *session.view;
  switch (key) {
    case kCtrlQ:
      return false;
    case KEY_F(2):
      session.plugin->plgShow();
      break;
    case KEY_UP:
      view.ScrollLines(-1);
      break;
    case KEY_DOWN:
      view.ScrollLines(1);
      break;
    case KEY_PPAGE:
      view.ScrollLines(-(view.TextRows() - 1));
      break;
    case KEY_NPAGE:
      view.ScrollLines(view.TextRows() - 1);
      break;
    case KEY_LEFT:
      view.ScrollColumns(-8);
      break;
    case KEY_RIGHT:
      view.ScrollColumns(8);
      break;
    case KEY_HOME:
      view.ScrollHome();
      break;
    case KEY_END:
      view.ScrollEnd();
      break;
    default:
      break;
  }
  return true;
}

const char kUsage[] =
    "usage: tvterm [--plugin LIBRARY] [--] [FILE]\n"
    "       tvterm --help | --version\n";

// What --help prints: the usage, what the program is, its keys and its exit status.
void PrintHelp() {
  std::printf("%s", kUsage);
  std::printf(
      "A terminal text viewer that hosts the search plug-in as the editor does: it shows FILE\n"
      "(default: the sample document) and the search window of the plug-in LIBRARY\n"
      "(default: %s).\n"
      "keys: Tab, Shift-Tab move the focus (Find, Wrap at end of file, Regex, the phrase box;\n"
      "the window opens on Find); typing edits the phrase, and Enter there breaks its line;\n"
      "Space ticks a check box; Alt-F finds, and so does Enter on Find or a check box; Esc\n"
      "hides the search window, F2 shows it again; arrows, PgUp, PgDn, Home, End scroll (in\n"
      "the phrase box the arrows, Home and End move its caret); Ctrl-Q quits.\n"
      "exit status: 0 quit with Ctrl-Q; 2 a usage error, a file that cannot be read, no\n"
      "terminal, a plug-in that cannot be loaded, or out of memory.\n",
      TVTERM_DEFAULT_PLUGIN);
}

int Usage(const std::string& why) {
  std::fprintf(stderr, "tvterm: %s\n%s", why.c_str(), kUsage);
  return 2;
}

int Run(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
  // Whatever goes wrong, the terminal is given back in a usable state before the message.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    if (stdscr && !isendwin()) endwin();
    std::fprintf(stderr, "tvterm: out of memory\n");
  } catch (const std::exception& e) {
    if (stdscr && !isendwin()) endwin();
    std::fprintf(stderr, "tvterm: %s\n", e.what());
  } catch (...) {
    if (stdscr && !isendwin()) endwin();
    std::fprintf(stderr, "tvterm: unexpected failure\n");
  }
  return 2;
}

namespace {

int Run(int argc, char** argv) {
  std::string pluginPath = TVTERM_DEFAULT_PLUGIN;
  std::string file;
  bool haveFile = false, optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (optionsDone || arg.size() < 2 || arg[0] != '-') {
      if (haveFile) return Usage("one FILE");
      file = arg;
      haveFile = true;
    } else if (arg == "--") {
      optionsDone = true;
    } else if (arg == "--plugin") {
      if (i + 1 == argc) return Usage("--plugin needs a LIBRARY");
      pluginPath = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      PrintHelp();
      return 0;
    } else if (arg == "--version") {
      std::printf("tvterm %s\n", TVF_VERSION);
      return 0;
    } else {
      return Usage("unknown option " + arg);
    }
  }

  // The document first: a file that cannot be shown is the first thing to tell, terminal or not.
  std::string text, error;
  std::string title = "sample.txt";
  if (!haveFile) {
    text.assign(tvtermSampleText, tvtermSampleSize);
  } else {
    if (!ReadInputFile(file, text, error, TermDocument::kMaxLength)) {
      std::fprintf(stderr, "tvterm: %s\n", error.c_str());
      return 2;
    }
    std::size_t slash = file.find_last_of('/');
    title = slash == std::string::npos ? file : file.substr(slash + 1);
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr,
                 "tvterm: needs a terminal to draw in; run it in one (tools/tvfind runs the "
                 "same Find command without a screen)\n");
    return 2;
  }
  TermDocument document(std::move(text));
  tvterm::SetHostDocument(&document);

  Plugin plugin;
  if (!LoadPlugin(pluginPath, plugin, error)) {
    std::fprintf(stderr, "tvterm: %s: %s\n", pluginPath.c_str(), error.c_str());
    return 2;
  }

  std::setlocale(LC_ALL, "");
  initscr();
  raw();  // Ctrl-Q must reach the loop, not the terminal's flow control
  noecho();
  keypad(stdscr, TRUE);
  set_escdelay(100);  // long enough for an Alt key that crosses a slow link

  TermView view(
      document, title,
      [&plugin](int row, int column) { return plugin.tvtermCovers(row, column) != 0; },
      [&plugin] { return KeysGoTo(plugin); });
  Session session{&view, &plugin};
  TvTermHost host{PaintHost, ReadKey, &session};
  plugin.tvtermAttach(&host);
  plugin.plgSetId(1);
  plugin.plgShow();

  for (;;) {
    PaintAll(session);
    int key = ReadKey(nullptr);
    if (key == KEY_RESIZE) continue;
    if (plugin.tvtermKey(key)) continue;
    if (!HostKey(session, key)) break;
  }

  plugin.plgWinFree();
  endwin();
  tvterm::SetHostDocument(nullptr);
  dlclose(plugin.library);
  return 0;
}

}  // namespace

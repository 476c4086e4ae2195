// The scripted driver: one command per script line, run from the host's message loop.
//
// It touches the plug-in's window only the way a person (or an accessibility tool) could:
// keystrokes posted to the focused control, BM_CLICK on buttons and check boxes, the caption's
// close command, and the menu command that opens the window. Message boxes are answered by a
// thread timer, which keeps running inside their modal loops: it reads the box's title, icon
// and text, reports them and presses OK.
//
// Commands (strings are double-quoted, with \r \n \t \\ \" and \xHH escapes):
//   text "S"             the editor's text            select S E   the editor's selection
//   main-client W H      the main window's client size
//   editor-to-front      raise the editor above the search window (which then is not "front")
//   show | free          the menu commands Plug-ins > Find / Free the Find window
//   handle | exports     plgGetWinHandle; the four exports by ordinal against by name
//   setid N              plgSetId(N) and its result
//   calls                the plug-in's calls of the host functions since the last "calls"
//   window | controls    the search window's place and state; its controls, in tab order
//   fit                  whether each caption's text fits its control at the control's font
//   type "S"             click into the memo, select all and type S over it ("\n" presses Enter)
//   paste-tail MIB same|changed   paste the held document's last MIB MiB into the memo (its last
//                        character changed with "changed"), as the bench's long phrases are
//   key tab|enter|escape|alt+f   press a key in the focused control
//   focus | memo | selection   report the focused control, the memo's text, the selection
//   codepage             the ANSI code page and the kind of message loop
//   check "CAPTION" on|off     click the check box if its state differs
//   click "CAPTION"      click a button         close   the caption's close button
//   resize W H | move X Y      the search window's outer size / place in its parent
//   hold SECONDS FILE    report "ready", then wait until FILE exists (for screenshots)
//   document memory|editor   where the host functions take the document from: a text held by
//                        the host (then text, select and selection work on it) or the edit control
//   fill BYTES "UNIT" "TAIL"   the held document: UNIT repeated, ending in TAIL, BYTES long
//   load-file PATH MIB   the held document: the file repeated to MIB MiB, with the bench's hit
//   memory               private bytes now, and their peak since the last "memory"
//   address-space        the free stretches of 64 MB or more
//   resources LABEL | resources-source   GDI and USER objects and private bytes; how counted
//   log on|off           whether host calls are logged for "calls" (off for long runs)
//   repeat N ... done    the lines between, N times (loops may nest)
//   load | unload | classes   LoadLibrary, FreeLibrary (after plgWinFree); whether the window
//                        classes of the last loaded plug-in are still registered
//   bench ROW N          press "&Find" N times from an empty selection at 0, timing each
//   quit
#include "ScriptDriver.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "FindList.h"
#include "Host.h"
#include "ProcessStats.h"

namespace {

struct Driver {
  std::vector<std::string> lines;
  size_t next = 0;
  FILE* out = nullptr;
  int exitCode = 0;
  bool finished = false;
  std::map<HWND, int> handleNames;  // h1, h2, ... in order of first sight
  HWND lastAnswered = nullptr;
  UINT_PTR answerTimer = 0;
  UINT_PTR watchdogTimer = 0;
  // Keystrokes still to type, one posted at a time: each must be through the loop (and its
  // translated character with it) before the next, or characters would overtake an Enter.
  struct Keystroke {
    HWND target;
    UINT message;  // WM_CHAR, or WM_KEYDOWN for a key that the loop translates
    WPARAM code;
  };
  std::vector<Keystroke> keys;
  size_t nextKey = 0;
  // hold: waiting for a file to appear
  std::string holdFile;
  DWORD holdUntil = 0;
  // repeat: the first line of each open loop and the passes still to run
  struct Loop {
    size_t firstLine;
    int remaining;
  };
  std::vector<Loop> loops;
  HMODULE lastModule = nullptr;  // for "classes" after an unload
};

Driver g_driver;

constexpr UINT kAnswerPeriodMs = 25;
// Generous: Wine may still be settling its first-started prefix when the script begins.
constexpr UINT kWatchdogMs = 120000;

void Report(const std::string& line) {
  std::fputs(line.c_str(), g_driver.out);
  std::fputc('\n', g_driver.out);
  std::fflush(g_driver.out);
}

std::string Quote(const std::string& s) {
  std::string r = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '\r':
        r += "\\r";
        break;
      case '\n':
        r += "\\n";
        break;
      case '\t':
        r += "\\t";
        break;
      case '\\':
        r += "\\\\";
        break;
      case '"':
        r += "\\\"";
        break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          r += hex;
        } else {
          r += static_cast<char>(c);
        }
    }
  }
  return r + "\"";
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits a command line into words; a double-quoted word may hold blanks and escapes.
bool Tokenize(const std::string& line, std::vector<std::string>& words, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != '\\' || i >= line.size()) {
          w += c;
          continue;
        }
        char e = line[i++];
        switch (e) {
          case 'r':
            w += '\r';
            break;
          case 'n':
            w += '\n';
            break;
          case 't':
            w += '\t';
            break;
          case 'x':
            if (i + 1 < line.size() && HexValue(line[i]) >= 0 && HexValue(line[i + 1]) >= 0) {
              w += static_cast<char>(HexValue(line[i]) * 16 + HexValue(line[i + 1]));
              i += 2;
            } else {
              error = "bad \\x escape";
              return false;
            }
            break;
          default:
            w += e;
        }
      }
      if (!closed) {
        error = "unterminated string";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
    }
    words.push_back(w);
  }
  return true;
}

std::string HandleName(HWND h) {
  if (!h) return "0";
  auto it = g_driver.handleNames.find(h);
  if (it == g_driver.handleNames.end()) {
    int n = static_cast<int>(g_driver.handleNames.size()) + 1;
    it = g_driver.handleNames.emplace(h, n).first;
  }
  return "h" + std::to_string(it->second);
}

std::string ClassOf(HWND h) {
  char name[64] = {};
  GetClassNameA(h, name, sizeof name);
  return name;
}

std::string TextOf(HWND h) {
  int n = GetWindowTextLengthA(h);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  n = GetWindowTextA(h, &s[0], n + 1);
  s.resize(static_cast<size_t>(n > 0 ? n : 0));
  return s;
}

// What a person would call the control: a kind and, for most kinds, its caption.
std::string KindOf(HWND h) {
  std::string cls = ClassOf(h);
  LONG style = GetWindowLongA(h, GWL_STYLE);
  if (lstrcmpiA(cls.c_str(), "Button") == 0) {
    switch (style & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
        return "check";
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
        return "button";
      default:
        return "button-other";
    }
  }
  if (lstrcmpiA(cls.c_str(), "Edit") == 0) return (style & ES_MULTILINE) ? "memo" : "edit";
  if (lstrcmpiA(cls.c_str(), "Static") == 0) return "label";
  return "panel";
}

std::string Describe(HWND h) {
  if (!h) return "none";
  if (h == g_host.editor) return "editor";
  std::string kind = KindOf(h);
  if (kind == "panel" || kind == "memo") return kind;
  return kind + " " + Quote(TextOf(h));
}

HWND SearchWindow() {
  if (!g_host.plugin.module) return nullptr;
  return HandleFromValue(g_host.plugin.plgGetWinHandle());
}

void CollectDescendants(HWND parent, std::vector<HWND>& out) {
  // GW_CHILD/GW_HWNDNEXT walk the z-order, which for dialog navigation is the tab order.
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    out.push_back(c);
    CollectDescendants(c, out);
  }
}

HWND FindControl(const std::string& kind, const std::string& caption) {
  HWND form = SearchWindow();
  if (!form) return nullptr;
  std::vector<HWND> all;
  CollectDescendants(form, all);
  for (HWND h : all) {
    if (KindOf(h) != kind) continue;
    if (kind == "memo" || TextOf(h) == caption) return h;
  }
  return nullptr;
}

RECT RectInParent(HWND h) {
  RECT r = {};
  GetWindowRect(h, &r);
  HWND parent = (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr;
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top);
}

void ReportControls(HWND parent, int depth) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    std::string kind = KindOf(c);
    LONG style = GetWindowLongA(c, GWL_STYLE);
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += kind;
    if (kind != "panel") line += " " + Quote(TextOf(c));
    line += " " + RectText(RectInParent(c));
    if (style & WS_TABSTOP) line += " tabstop";
    if (kind == "check")
      line += SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED ? " checked" : " unchecked";
    if (kind == "button" && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) line += " default";
    if (kind == "memo") {
      if (style & ES_WANTRETURN) line += " wantreturn";
      // An edit control wraps words exactly when it may not scroll horizontally.
      if (!(style & (ES_AUTOHSCROLL | WS_HSCROLL))) line += " wordwrap";
      if (!(style & (WS_HSCROLL | WS_VSCROLL))) line += " noscrollbars";
    }
    Report(line);
    ReportControls(c, depth + 1);
  }
}

// The caption as drawn: "&&" is one ampersand, a single "&" only underlines the next letter.
std::string DrawnCaption(const std::string& caption) {
  std::string drawn;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    drawn += caption[i];
  }
  return drawn;
}

// Whether each caption of the search window fits its control at the control's font: the text's
// extent against the room the control leaves it (a check box keeps its box and a gap on the
// left, as the system's button draws it; a push button its edges).
void ReportCaptionFit() {
  HWND form = SearchWindow();
  std::vector<HWND> all;
  if (form) CollectDescendants(form, all);
  for (HWND h : all) {
    const std::string kind = KindOf(h);
    if (kind != "label" && kind != "check" && kind != "button") continue;
    // Blanks at the end are drawn as nothing: "Search: " fits where "Search:" does.
    std::string text = DrawnCaption(TextOf(h));
    text.erase(text.find_last_not_of(' ') + 1);
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0)));
    SIZE extent = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SIZE digit = {};
    GetTextExtentPoint32A(dc, "0", 1, &digit);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    RECT client = {};
    GetClientRect(h, &client);
    int room = client.right;
    if (kind == "check") room -= 13 + digit.cx / 2;
    if (kind == "button") room -= 2 * GetSystemMetrics(SM_CXEDGE) + 2;
    Report("fit " + kind + " " + Quote(TextOf(h)) + " needs " + std::to_string(extent.cx) +
           " has " + std::to_string(room) + (extent.cx <= room ? " whole" : " clipped"));
  }
}

void ReportWindow() {
  HWND form = SearchWindow();
  if (!form) {
    Report("window none");
    return;
  }
  RECT client = {};
  GetClientRect(form, &client);
  LONG style = GetWindowLongA(form, GWL_STYLE);
  LONG exStyle = GetWindowLongA(form, GWL_EXSTYLE);
  HWND parent = GetParent(form);
  std::string line = "window " + RectText(RectInParent(form));
  line += " client " + std::to_string(client.right) + " " + std::to_string(client.bottom);
  line += IsWindowVisible(form) ? " visible" : " hidden";
  line += parent == g_host.mainWindow ? " child-of-main" : " not-child-of-main";
  if (parent && GetWindow(parent, GW_CHILD) == form) line += " front";
  if (exStyle & WS_EX_TOOLWINDOW) line += " toolwindow";
  if ((style & WS_THICKFRAME) && (style & WS_CAPTION) == WS_CAPTION) line += " sizeable";
  Report(line + " caption " + Quote(TextOf(form)));
}

bool IsMessageBox(HWND h) { return ClassOf(h) == "#32770" && IsWindowVisible(h); }

std::string IconOf(HWND box) {
  struct Known {
    LPCSTR id;
    const char* name;
  };
  static const Known known[] = {{IDI_HAND, "error"},
                                {IDI_EXCLAMATION, "warning"},
                                {IDI_ASTERISK, "information"},
                                {IDI_QUESTION, "question"}};
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (ClassOf(c) != "Static" || !IsWindowVisible(c)) continue;
    if ((GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
    HICON icon = reinterpret_cast<HICON>(SendMessageA(c, STM_GETICON, 0, 0));
    if (!icon) continue;
    for (const Known& k : known)
      if (icon == LoadIconA(nullptr, k.id)) return k.name;
    return "other";
  }
  return "none";
}

std::string MessageTextOf(HWND box) {
  // The message's static control has the id 0xFFFF in the system's message boxes.
  HWND text = GetDlgItem(box, 0xFFFF);
  if (text) return TextOf(text);
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (ClassOf(c) == "Static" && (GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) != SS_ICON &&
        !TextOf(c).empty())
      return TextOf(c);
  return "";
}

BOOL CALLBACK AnswerMessageBox(HWND h, LPARAM) {
  if (h == g_driver.lastAnswered || !IsMessageBox(h)) return TRUE;
  g_driver.lastAnswered = h;
  std::string buttons;
  for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (KindOf(c) == "button" && IsWindowVisible(c))
      buttons += (buttons.empty() ? "" : ",") + TextOf(c);
  Report("dialog title " + Quote(TextOf(h)) + " icon " + IconOf(h) + " buttons " + Quote(buttons) +
         " text " + Quote(MessageTextOf(h)));
  // In the call log too, so that it shows what the plug-in did before and after the box, and
  // when (the bench's phases line places it in the press).
  if (g_host.logCalls) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    g_host.calls.push_back({"message-box", nullptr, now.QuadPart});
  }
  HWND ok = GetDlgItem(h, IDOK);
  if (ok)
    SendMessageA(ok, BM_CLICK, 0, 0);
  else
    PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

void CALLBACK AnswerTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), AnswerMessageBox, 0);
}

void Finish(int code) {
  if (g_driver.finished) return;
  g_driver.finished = true;
  g_driver.exitCode = code;
  Report(code == 0 ? "end" : "end with error");
  KillTimer(nullptr, g_driver.answerTimer);
  KillTimer(nullptr, g_driver.watchdogTimer);
  DestroyWindow(g_host.mainWindow);
}

void CALLBACK WatchdogProc(HWND, UINT, UINT_PTR, DWORD) {
  Report("error: the script did not finish in time");
  std::fflush(g_driver.out);
  // A modal loop may be stuck; nothing orderly can be relied on any more.
  ExitProcess(3);
}

void PostStep() { PostMessageA(g_host.mainWindow, WM_APP_SCRIPT_STEP, 0, 0); }

// Through a timer rather than the queue: a dialog box appears, and windows repaint, only once
// the queue has run empty, which a step that keeps re-posting itself would never let happen.
void PostStepLater(UINT ms) { SetTimer(g_host.mainWindow, kScriptStepTimer, ms, nullptr); }

BOOL CALLBACK FindDialog(HWND h, LPARAM found) {
  if (ClassOf(h) != "#32770") return TRUE;
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

// A modal box of this thread exists (perhaps not yet visible). While one does, the script's
// steps arrive through the box's own message loop, inside the click that opened it, and must
// wait for the click to finish.
bool MessageBoxOpen() {
  bool found = false;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Posts what the keyboard delivers for one key; the message loop's TranslateMessage makes
// its character, so posting the character as well would type it twice.
void PostKey(HWND target, UINT vk) {
  UINT scan = MapVirtualKeyA(vk, 0);
  LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
  LPARAM up = down | (LPARAM(1) << 30) | (LPARAM(1) << 31);
  PostMessageA(target, WM_KEYDOWN, vk, down);
  PostMessageA(target, WM_KEYUP, vk, up);
}

// Posts a typed character as a program of the host's kind would: the code page's byte to an
// ANSI loop, its Unicode character to a Unicode one. The queue holds both alike.
void PostCharacter(HWND target, char c) {
  if (!g_host.unicodeLoop) {
    PostMessageA(target, WM_CHAR, static_cast<unsigned char>(c), 1);
    return;
  }
  wchar_t wide = 0;
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &c, 1, &wide, 1) == 1)
    PostMessageW(target, WM_CHAR, wide, 1);
}

bool KeystrokesPending() {
  MSG m;
  return PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) != 0;
}

int ToInt(const std::string& s) { return static_cast<int>(std::strtol(s.c_str(), nullptr, 10)); }

// The selection of the document the host functions serve.
void SetSelection(int32_t start, int32_t end) {
  if (g_host.memory.active) {
    g_host.memory.selStart = start;
    g_host.memory.selEnd = end;
  } else {
    SendMessageA(g_host.editor, EM_SETSEL, start, end);
  }
}

std::string SelectionText() {
  if (g_host.memory.active)
    return std::to_string(g_host.memory.selStart) + " " + std::to_string(g_host.memory.selEnd);
  DWORD s = 0, e = 0;
  SendMessageA(g_host.editor, EM_GETSEL, reinterpret_cast<WPARAM>(&s),
               reinterpret_cast<LPARAM>(&e));
  return std::to_string(s) + " " + std::to_string(e);
}

// A held document of `bytes` characters: `unit` repeated, ending in `tail`, made piece by piece
// (each piece as long as the rest or 16 MiB) with no copy of the whole.
bool FillDocument(size_t bytes, const std::string& unit, const std::string& tail) {
  constexpr size_t kPiece = size_t(16) << 20;
  MemoryDocument& m = g_host.memory;
  m.Clear();
  const size_t body = bytes > tail.size() ? bytes - tail.size() : 0;
  try {
    for (size_t at = 0; at < bytes;) {
      std::string piece(std::min(kPiece, bytes - at), ' ');
      for (size_t i = 0; i < piece.size(); ++i) {
        const size_t pos = at + i;
        piece[i] = pos < body ? (unit.empty() ? ' ' : unit[pos % unit.size()]) : tail[pos - body];
      }
      at += piece.size();
      m.pieces.push_back(std::move(piece));
    }
  } catch (const std::bad_alloc&) {
    m.Clear();
    return false;
  }
  m.size = bytes;
  return true;
}

std::string PluginClassesRegistered() {
  std::string line = "classes";
  for (const char* name : {"TvfForm", "TvfPanel"}) {
    WNDCLASSA wc = {};
    if (g_driver.lastModule && GetClassInfoA(g_driver.lastModule, name, &wc))
      line += std::string(" ") + name;
  }
  return line == "classes" ? "classes none" : line;
}

// Runs one command; false with `error` set when the command cannot be carried out.
bool RunCommand(const std::vector<std::string>& w, std::string& error) {
  const std::string& cmd = w[0];
  auto need = [&](size_t n) {
    if (w.size() == n + 1) return true;
    error = cmd + " takes " + std::to_string(n) + " argument(s)";
    return false;
  };
  auto needPlugin = [&]() {
    if (g_host.plugin.module) return true;
    error = "the plug-in is not loaded: " + g_host.loadError;
    return false;
  };

  if (cmd == "text") {
    if (!need(1)) return false;
    if (g_host.memory.active)
      g_host.memory.Assign(w[1]);
    else
      SetWindowTextA(g_host.editor, w[1].c_str());
  } else if (cmd == "editor-to-front") {
    // Puts the editor above its sibling, the search window, in the z-order.
    if (!need(0)) return false;
    SetWindowPos(g_host.editor, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else if (cmd == "select") {
    if (!need(2)) return false;
    SetSelection(ToInt(w[1]), ToInt(w[2]));
  } else if (cmd == "main-client") {
    if (!need(2)) return false;
    RECT frame = {0, 0, ToInt(w[1]), ToInt(w[2])};
    AdjustWindowRectEx(&frame, GetWindowLongA(g_host.mainWindow, GWL_STYLE), TRUE, 0);
    SetWindowPos(g_host.mainWindow, nullptr, 0, 0, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
    RECT client = {};
    GetClientRect(g_host.mainWindow, &client);
    Report("main-client " + std::to_string(client.right) + " " + std::to_string(client.bottom));
  } else if (cmd == "show" || cmd == "free") {
    if (!need(0) || !needPlugin()) return false;
    SendMessageA(g_host.mainWindow, WM_COMMAND, cmd == "show" ? IDM_PLUGIN_FIND : IDM_PLUGIN_FREE,
                 0);
  } else if (cmd == "setid") {
    if (!need(1) || !needPlugin()) return false;
    Report("setid " + std::to_string(g_host.plugin.plgSetId(ToInt(w[1]))));
  } else if (cmd == "handle") {
    if (!need(0) || !needPlugin()) return false;
    Report("handle " + HandleName(HandleFromValue(g_host.plugin.plgGetWinHandle())));
  } else if (cmd == "exports") {
    if (!need(0) || !needPlugin()) return false;
    static const char* const names[] = {"plgGetWinHandle", "plgWinFree", "plgShow", "plgSetId"};
    std::string line = "exports";
    for (int ordinal = 1; ordinal <= 4; ++ordinal) {
      FARPROC byName = GetProcAddress(g_host.plugin.module, names[ordinal - 1]);
      FARPROC byOrdinal = GetProcAddress(g_host.plugin.module, MAKEINTRESOURCEA(ordinal));
      line += " " + std::to_string(ordinal) + "=" + names[ordinal - 1] +
              (byName && byName == byOrdinal ? ":same" : ":differs");
    }
    Report(line);
  } else if (cmd == "calls") {
    if (!need(0)) return false;
    std::string line = "calls";
    for (const HostCall& c : g_host.calls)
      line += " " + c.text + (c.window ? "=" + HandleName(c.window) : "");
    g_host.calls.clear();
    Report(line);
  } else if (cmd == "window") {
    if (!need(0)) return false;
    ReportWindow();
  } else if (cmd == "fit") {
    if (!need(0)) return false;
    ReportCaptionFit();
  } else if (cmd == "controls") {
    if (!need(0)) return false;
    HWND form = SearchWindow();
    if (!form) {
      error = "no search window";
      return false;
    }
    ReportControls(form, 0);
  } else if (cmd == "type") {
    if (!need(1)) return false;
    HWND memo = FindControl("memo", "");
    if (!memo) {
      error = "no memo in the search window";
      return false;
    }
    // As a person clicks into the box, selects what is there and types over it.
    SetFocus(memo);
    SendMessageA(memo, EM_SETSEL, 0, -1);
    g_driver.keys.clear();
    g_driver.nextKey = 0;
    if (w[1].empty()) g_driver.keys.push_back({memo, WM_KEYDOWN, VK_BACK});
    for (char c : w[1]) {
      if (c == '\n')
        g_driver.keys.push_back({memo, WM_KEYDOWN, VK_RETURN});
      else if (c != '\r')
        g_driver.keys.push_back({memo, WM_CHAR, static_cast<unsigned char>(c)});
    }
  } else if (cmd == "paste-tail") {
    if (!need(2)) return false;
    HWND memo = FindControl("memo", "");
    const size_t n = static_cast<size_t>(ToInt(w[1])) << 20;
    if (!memo || !g_host.memory.active || n == 0 || n > g_host.memory.size ||
        (w[2] != "same" && w[2] != "changed")) {
      error = "paste-tail takes MIB (up to the held document's size) and same or changed";
      return false;
    }
    TFindRow row;
    row.tailMebibytes = ToInt(w[1]);
    row.tailChanged = w[2] == "changed";
    // As a paste replaces the box's text with the clipboard's.
    SetFocus(memo);
    SetWindowTextA(memo, PastedPhrase(row, g_host.memory.Tail(n)).c_str());
  } else if (cmd == "key") {
    if (!need(1)) return false;
    HWND target = GetFocus();
    if (!target) {
      error = "nothing has the focus";
      return false;
    }
    if (w[1] == "tab") {
      PostKey(target, VK_TAB);
    } else if (w[1] == "enter") {
      PostKey(target, VK_RETURN);
    } else if (w[1] == "escape") {
      PostKey(target, VK_ESCAPE);
    } else if (w[1] == "alt+f") {
      // What the keyboard delivers for F with the menu key held; the loop translates it into
      // the system character that the dialog manager matches against access keys.
      LPARAM altDown = 1 | (static_cast<LPARAM>(MapVirtualKeyA('F', 0)) << 16) | (LPARAM(1) << 29);
      PostMessageA(target, WM_SYSKEYDOWN, 'F', altDown);
      PostMessageA(target, WM_SYSKEYUP, 'F', altDown | (LPARAM(3) << 30));
    } else {
      error = "unknown key " + w[1];
      return false;
    }
  } else if (cmd == "codepage") {
    if (!need(0)) return false;
    Report("codepage " + std::to_string(GetACP()) + " loop " +
           (g_host.unicodeLoop ? "unicode" : "ansi"));
  } else if (cmd == "focus") {
    if (!need(0)) return false;
    Report("focus " + Describe(GetFocus()));
  } else if (cmd == "memo") {
    if (!need(0)) return false;
    HWND memo = FindControl("memo", "");
    Report(memo ? "memo " + Quote(TextOf(memo)) : "memo none");
  } else if (cmd == "selection") {
    if (!need(0)) return false;
    Report("selection " + SelectionText());
  } else if (cmd == "check") {
    if (!need(2)) return false;
    HWND box = FindControl("check", w[1]);
    if (!box) {
      error = "no check box " + Quote(w[1]);
      return false;
    }
    bool want = w[2] == "on";
    bool is = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (want != is) SendMessageA(box, BM_CLICK, 0, 0);
  } else if (cmd == "click") {
    if (!need(1)) return false;
    HWND button = FindControl("button", w[1]);
    if (!button) {
      error = "no button " + Quote(w[1]);
      return false;
    }
    // Synchronous: returns once the click handler, message boxes included, has finished.
    SendMessageA(button, BM_CLICK, 0, 0);
  } else if (cmd == "close") {
    if (!need(0)) return false;
    HWND form = SearchWindow();
    if (!form) {
      error = "no search window";
      return false;
    }
    SendMessageA(form, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (cmd == "resize" || cmd == "move") {
    if (!need(2)) return false;
    HWND form = SearchWindow();
    if (!form) {
      error = "no search window";
      return false;
    }
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (cmd == "resize" ? SWP_NOMOVE : SWP_NOSIZE);
    SetWindowPos(form, nullptr, ToInt(w[1]), ToInt(w[2]), ToInt(w[1]), ToInt(w[2]), flags);
  } else if (cmd == "hold") {
    if (!need(2)) return false;
    g_driver.holdUntil = GetTickCount() + static_cast<DWORD>(ToInt(w[1])) * 1000;
    g_driver.holdFile = w[2];
    RedrawWindow(g_host.mainWindow, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Report("ready");
  } else if (cmd == "document") {
    if (!need(1)) return false;
    if (w[1] != "memory" && w[1] != "editor") {
      error = "document takes memory or editor";
      return false;
    }
    g_host.memory.active = w[1] == "memory";
    if (!g_host.memory.active) g_host.memory.Clear();
    SetWindowTextA(g_host.editor,
                   g_host.memory.active ? "(The document is held in memory by the host.)" : "");
  } else if (cmd == "fill") {
    if (!need(3)) return false;
    if (!g_host.memory.active) {
      error = "fill needs document memory";
      return false;
    }
    const double bytes = std::strtod(w[1].c_str(), nullptr);
    if (!(bytes >= 1 && bytes < 2147483647.0)) {
      error = "fill takes a size from 1 to 2147483646 bytes";
      return false;
    }
    g_host.memory.selStart = g_host.memory.selEnd = 0;
    if (FillDocument(static_cast<size_t>(bytes), w[2], w[3]))
      Report("fill " + std::to_string(g_host.memory.size));
    else
      Report("fill failed: the host has no room for the document");
  } else if (cmd == "load-file") {
    if (!need(2)) return false;
    if (!g_host.memory.active) {
      error = "load-file needs document memory";
      return false;
    }
    g_host.memory.Clear();
    std::string document;
    if (!BuildBenchDocument(w[1], ToInt(w[2]), document, error)) return false;
    g_host.memory.Assign(std::move(document));
    g_host.memory.selStart = g_host.memory.selEnd = 0;
    Report("document " + std::to_string(g_host.memory.size));
  } else if (cmd == "memory") {
    if (!need(0)) return false;
    const uint64_t now = PrivateBytes();
    const uint64_t peak = TakePeakPrivateBytes();
    Report("memory private " + std::to_string(now) + " peak " + std::to_string(peak));
  } else if (cmd == "address-space") {
    // The free stretches of the address space of 64 MB or more: what room a large document
    // and the plug-in's copies of it have.
    if (!need(0)) return false;
    std::string line = "address-space";
    MEMORY_BASIC_INFORMATION m;
    for (const char* p = nullptr; VirtualQuery(p, &m, sizeof m) == sizeof m;
         p = static_cast<const char*>(m.BaseAddress) + m.RegionSize) {
      if (m.State == MEM_FREE && m.RegionSize >= (64u << 20)) {
        char text[48];
        std::snprintf(text, sizeof text, " %p+%uMB", m.BaseAddress,
                      static_cast<unsigned>(m.RegionSize >> 20));
        line += text;
      }
      if (static_cast<const char*>(m.BaseAddress) + m.RegionSize < p) break;
    }
    // Free stretches may also lie inside what Wine shows as reserved: the largest block a
    // reservation still gets is the figure that counts.
    size_t largest = 0;
    for (size_t mb = 2000; mb >= 16 && !largest; mb -= 16) {
      void* block = VirtualAlloc(nullptr, mb << 20, MEM_RESERVE, PAGE_NOACCESS);
      if (block) {
        largest = mb;
        VirtualFree(block, 0, MEM_RELEASE);
      }
    }
    Report(line + " largest-block " + std::to_string(largest) + "MB");
  } else if (cmd == "resources") {
    if (!need(1)) return false;
    Report("resources " + w[1] + " gdi " + std::to_string(GdiObjects()) + " user " +
           std::to_string(UserObjects()) + " private " + std::to_string(PrivateBytes()));
  } else if (cmd == "resources-source") {
    if (!need(0)) return false;
    Report("resources-source " + ObjectCountSources());
  } else if (cmd == "log") {
    if (!need(1)) return false;
    g_host.logCalls = w[1] == "on";
    if (!g_host.logCalls) g_host.calls.clear();
  } else if (cmd == "repeat") {
    if (!need(1)) return false;
    const int n = ToInt(w[1]);
    if (n < 1) {
      error = "repeat takes a count of 1 or more";
      return false;
    }
    g_driver.loops.push_back({g_driver.next, n});
  } else if (cmd == "done") {
    if (!need(0)) return false;
    if (g_driver.loops.empty()) {
      error = "done without repeat";
      return false;
    }
    if (--g_driver.loops.back().remaining > 0)
      g_driver.next = g_driver.loops.back().firstLine;
    else
      g_driver.loops.pop_back();
  } else if (cmd == "load") {
    if (!need(0)) return false;
    if (g_host.plugin.module) {
      error = "the plug-in is loaded already";
      return false;
    }
    g_host.loadError.clear();
    LoadPlugin();
    if (!needPlugin()) return false;
    g_driver.lastModule = g_host.plugin.module;
  } else if (cmd == "unload") {
    if (!need(0) || !needPlugin()) return false;
    UnloadPlugin();
    g_host.loadError = "unloaded by the script";
  } else if (cmd == "classes") {
    if (!need(0)) return false;
    Report(PluginClassesRegistered());
  } else if (cmd == "bench") {
    if (!need(2) || !needPlugin()) return false;
    HWND button = FindControl("button", "&Find");
    if (!button) {
      error = "no button \"&Find\"";
      return false;
    }
    LARGE_INTEGER frequency, t0, t1;
    QueryPerformanceFrequency(&frequency);
    std::string times;
    const auto us = [&](int64_t from, int64_t to) {
      return static_cast<long long>(
          1e6 * static_cast<double>(to - from) / static_cast<double>(frequency.QuadPart) + 0.5);
    };
    const bool logging = g_host.logCalls;
    for (int i = ToInt(w[2]); i > 0; --i) {
      SetSelection(0, 0);
      // The last press also logs its host calls, for the phases line below.
      g_host.logCalls = logging || i == 1;
      g_host.calls.clear();
      QueryPerformanceCounter(&t0);
      SendMessageA(button, BM_CLICK, 0, 0);
      QueryPerformanceCounter(&t1);
      times += " " + std::to_string(us(t0.QuadPart, t1.QuadPart));
    }
    Report("bench " + w[1] + " sel " + SelectionText() + " us" + times);
    // When each host call of the last press began, in microseconds from the press: where the
    // time goes (the fetches, the engine's copy, the search) without a probe in the plug-in.
    std::string phases = "phases " + w[1];
    for (const HostCall& c : g_host.calls)
      phases +=
          " " + c.text.substr(0, c.text.find('(')) + "@" + std::to_string(us(t0.QuadPart, c.stamp));
    Report(phases + " end@" + std::to_string(us(t0.QuadPart, t1.QuadPart)));
    g_host.logCalls = logging;
    if (!logging) g_host.calls.clear();
  } else if (cmd == "quit") {
    if (!need(0)) return false;
    Finish(0);
  } else {
    error = "unknown command " + cmd;
    return false;
  }
  return true;
}

}  // namespace

namespace {

bool OpenReport(const std::string& outPath) {
  g_driver.out = stdout;
  if (outPath.empty()) return true;
  g_driver.out = std::fopen(outPath.c_str(), "wb");
  if (g_driver.out) return true;
  g_driver.exitCode = 2;
  DestroyWindow(g_host.mainWindow);
  return false;
}

void Begin(UINT watchdogMs) {
  if (!g_host.loadError.empty()) Report("plugin-load-error " + Quote(g_host.loadError));
  g_driver.lastModule = g_host.plugin.module;
  g_host.logCalls = true;
  g_driver.answerTimer = SetTimer(nullptr, 0, kAnswerPeriodMs, AnswerTimerProc);
  g_driver.watchdogTimer = SetTimer(nullptr, 0, watchdogMs, WatchdogProc);
  PostStep();
}

}  // namespace

void ScriptDriverStart(const std::string& scriptPath, const std::string& outPath,
                       unsigned watchdogSeconds) {
  if (!OpenReport(outPath)) return;
  std::ifstream in(scriptPath, std::ios::binary);
  if (!in) {
    Report("error: cannot read the script " + scriptPath);
    Finish(2);
    return;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    g_driver.lines.push_back(line);
  }
  Begin(watchdogSeconds ? watchdogSeconds * 1000 : kWatchdogMs);
}

void ScriptDriverStartBench(const std::string& listPath, const std::string& dataDir, int repeats,
                            const std::string& outPath) {
  if (!OpenReport(outPath)) return;
  std::vector<TFindRow> rows;
  std::string error;
  if (!ReadFindList(listPath, rows, error)) {
    Report("error: " + error);
    Finish(2);
    return;
  }
  // The same script a person would write: the document, then per row the check box, the
  // phrase typed and the timed presses.
  std::vector<std::string>& l = g_driver.lines;
  l = {"document memory", "show", "log off"};
  std::string document;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TFindRow& r = rows[i];
    const std::string wanted = r.haystack + " " + std::to_string(r.mebibytes);
    if (wanted != document)
      l.push_back("load-file " + Quote(dataDir + "/" + r.haystack) + " " +
                  std::to_string(r.mebibytes));
    document = wanted;
    l.push_back(std::string("check \"Regex\" ") + (r.regex ? "on" : "off"));
    if (r.tailMebibytes)
      l.push_back("paste-tail " + std::to_string(r.tailMebibytes) +
                  (r.tailChanged ? " changed" : " same"));
    else
      l.push_back("type " + Quote(r.phrase));
    l.push_back("bench " + std::to_string(i) + " " + std::to_string(repeats));
  }
  l.push_back("quit");
  // Many seconds per row on a slow machine: the watchdog is for a stuck run only.
  Begin(3600u * 1000u);
}

void ScriptDriverDialogIdle(HWND box) {
  if (!g_driver.finished && g_driver.out) AnswerMessageBox(box, 0);
}

void ScriptDriverStep() {
  if (g_driver.finished) return;
  if (MessageBoxOpen()) {
    PostStepLater(30);
    return;
  }
  // Let typed keys (and the characters translated from them) reach their control first.
  if (KeystrokesPending()) {
    PostStep();
    return;
  }
  if (g_driver.nextKey < g_driver.keys.size()) {
    const Driver::Keystroke& k = g_driver.keys[g_driver.nextKey++];
    if (k.message == WM_CHAR)
      PostCharacter(k.target, static_cast<char>(k.code));
    else
      PostKey(k.target, static_cast<UINT>(k.code));
    PostStep();
    return;
  }
  if (!g_driver.holdFile.empty()) {
    DWORD attributes = GetFileAttributesA(g_driver.holdFile.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES &&
        static_cast<LONG>(GetTickCount() - g_driver.holdUntil) < 0) {
      PostStepLater(50);
      return;
    }
    g_driver.holdFile.clear();
  }
  while (g_driver.next < g_driver.lines.size()) {
    const std::string& line = g_driver.lines[g_driver.next++];
    std::vector<std::string> words;
    std::string error;
    if (!Tokenize(line, words, error)) {
      Report("error: line " + std::to_string(g_driver.next) + ": " + error);
      Finish(2);
      return;
    }
    if (words.empty() || words[0][0] == '#') continue;
    if (!RunCommand(words, error)) {
      Report("error: line " + std::to_string(g_driver.next) + ": " + error);
      Finish(2);
      return;
    }
    if (!g_driver.finished) PostStep();
    return;
  }
  Finish(0);
}

int ScriptDriverExitCode() { return g_driver.exitCode; }

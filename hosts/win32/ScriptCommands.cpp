// The scripted driver's commands: one table of their names, arities and needs, and what each
// does.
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
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FindList.h"
#include "Host.h"
#include "Script.h"

namespace {

// What a command needs before it runs; RunCommand checks it and tells what is missing.
enum : unsigned {
  kNeedsPlugin = 1,        // the plug-in loaded
  kNeedsWindow = 2,        // the search window (TCall::window)
  kNeedsMemo = 4,          // the search window's memo (TCall::memo)
  kNeedsHeldDocument = 8,  // the document held by the host ("document memory")
};

struct TCommand {
  const char* name;
  std::size_t arity;  // the words after the name
  unsigned needs;
  bool (*run)(TCall& call);
};

// --- The main window and the plug-in's exports ---------------------------------------------

bool MainClientCommand(TCall& call) {
  RECT frame = {0, 0, ToInt(call.w[1]), ToInt(call.w[2])};
  AdjustWindowRectEx(&frame, GetWindowLongA(g_host.mainWindow, GWL_STYLE), TRUE, 0);
  SetWindowPos(g_host.mainWindow, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER);
  RECT client = {};
  GetClientRect(g_host.mainWindow, &client);
  Report("main-client " + std::to_string(client.right) + " " + std::to_string(client.bottom));
  return true;
}

// Puts the editor above its sibling, the search window, in the z-order.
bool EditorToFrontCommand(TCall&) {
  SetWindowPos(g_host.editor, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return true;
}

bool ShowCommand(TCall&) {
  SendMessageA(g_host.mainWindow, WM_COMMAND, IDM_PLUGIN_FIND, 0);
  return true;
}

bool FreeCommand(TCall&) {
  SendMessageA(g_host.mainWindow, WM_COMMAND, IDM_PLUGIN_FREE, 0);
  return true;
}

bool SetIdCommand(TCall& call) {
  Report("setid " + std::to_string(g_host.plugin.plgSetId(ToInt(call.w[1]))));
  return true;
}

bool HandleCommand(TCall&) {
  Report("handle " + HandleName(HandleFromValue(g_host.plugin.plgGetWinHandle())));
  return true;
}

bool ExportsCommand(TCall&) {
  static const char* const names[] = {"plgGetWinHandle", "plgWinFree", "plgShow", "plgSetId"};
  std::string line = "exports";
  for (int ordinal = 1; ordinal <= 4; ++ordinal) {
    FARPROC byName = GetProcAddress(g_host.plugin.module, names[ordinal - 1]);
    FARPROC byOrdinal = GetProcAddress(g_host.plugin.module, MAKEINTRESOURCEA(ordinal));
    line += " " + std::to_string(ordinal) + "=" + names[ordinal - 1] +
            (byName && byName == byOrdinal ? ":same" : ":differs");
  }
  Report(line);
  return true;
}

bool CallsCommand(TCall&) {
  std::string line = "calls";
  for (const HostCall& c : g_host.calls)
    line += " " + c.text + (c.window ? "=" + HandleName(c.window) : "");
  g_host.calls.clear();
  Report(line);
  return true;
}

bool LogCommand(TCall& call) {
  g_host.logCalls = call.w[1] == "on";
  if (!g_host.logCalls) g_host.calls.clear();
  return true;
}

bool LoadCommand(TCall& call) {
  if (g_host.plugin.module) return call.Fail("the plug-in is loaded already");
  g_host.loadError.clear();
  LoadPlugin();
  if (!g_host.plugin.module) return call.Fail("the plug-in is not loaded: " + g_host.loadError);
  g_driver.lastModule = g_host.plugin.module;
  return true;
}

bool UnloadCommand(TCall&) {
  UnloadPlugin();
  g_host.loadError = "unloaded by the script";
  return true;
}

// Whether the window classes of the last loaded plug-in are still registered.
bool ClassesCommand(TCall&) {
  std::string line = "classes";
  for (const char* name : {"TvfForm", "TvfPanel"}) {
    WNDCLASSA wc = {};
    if (g_driver.lastModule && GetClassInfoA(g_driver.lastModule, name, &wc))
      line += std::string(" ") + name;
  }
  Report(line == "classes" ? "classes none" : line);
  return true;
}

// --- The search window -----------------------------------------------------------------------

bool WindowCommand(TCall&) {
  ReportWindow();
  return true;
}

bool FitCommand(TCall&) {
  ReportCaptionFit();
  return true;
}

bool ControlsCommand(TCall& call) {
  ReportControls(call.window, 0);
  return true;
}

// As a person clicks into the box, selects what is there and types over it.
bool TypeCommand(TCall& call) {
  SetFocus(call.memo);
  SendMessageA(call.memo, EM_SETSEL, 0, -1);
  g_driver.keys.clear();
  g_driver.nextKey = 0;
  if (call.w[1].empty()) g_driver.keys.push_back({call.memo, WM_KEYDOWN, VK_BACK});
  for (char c : call.w[1]) {
    if (c == '\n')
      g_driver.keys.push_back({call.memo, WM_KEYDOWN, VK_RETURN});
    else if (c != '\r')
      g_driver.keys.push_back({call.memo, WM_CHAR, static_cast<unsigned char>(c)});
  }
  return true;
}

bool PasteTailCommand(TCall& call) {
  const size_t n = static_cast<size_t>(ToInt(call.w[1])) << 20;
  if (n == 0 || n > g_host.memory.size || (call.w[2] != "same" && call.w[2] != "changed"))
    return call.Fail("paste-tail takes MIB (up to the held document's size) and same or changed");
  TFindRow row;
  row.tailMebibytes = ToInt(call.w[1]);
  row.tailChanged = call.w[2] == "changed";
  // As a paste replaces the box's text with the clipboard's.
  SetFocus(call.memo);
  SetWindowTextA(call.memo, PastedPhrase(row, g_host.memory.Tail(n)).c_str());
  return true;
}

bool KeyCommand(TCall& call) {
  HWND target = GetFocus();
  if (!target) return call.Fail("nothing has the focus");
  const std::string& key = call.w[1];
  if (key == "tab") {
    PostKey(target, VK_TAB);
  } else if (key == "enter") {
    PostKey(target, VK_RETURN);
  } else if (key == "escape") {
    PostKey(target, VK_ESCAPE);
  } else if (key == "alt+f") {
    // What the keyboard delivers for F with the menu key held; the loop translates it into
    // the system character that the dialog manager matches against access keys.
    LPARAM altDown = 1 | (static_cast<LPARAM>(MapVirtualKeyA('F', 0)) << 16) | (LPARAM(1) << 29);
    PostMessageA(target, WM_SYSKEYDOWN, 'F', altDown);
    PostMessageA(target, WM_SYSKEYUP, 'F', altDown | (LPARAM(3) << 30));
  } else {
    return call.Fail("unknown key " + key);
  }
  return true;
}

bool CodePageCommand(TCall&) {
  Report("codepage " + std::to_string(GetACP()) + " loop " +
         (g_host.unicodeLoop ? "unicode" : "ansi"));
  return true;
}

bool FocusCommand(TCall&) {
  Report("focus " + Describe(GetFocus()));
  return true;
}

bool MemoCommand(TCall&) {
  HWND memo = FindControl("memo", "");
  Report(memo ? "memo " + Quote(TextOf(memo)) : "memo none");
  return true;
}

bool SelectionCommand(TCall&) {
  Report("selection " + SelectionText());
  return true;
}

bool CheckCommand(TCall& call) {
  HWND box = FindControl("check", call.w[1]);
  if (!box) return call.Fail("no check box " + Quote(call.w[1]));
  const bool want = call.w[2] == "on";
  const bool is = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
  if (want != is) SendMessageA(box, BM_CLICK, 0, 0);
  return true;
}

bool ClickCommand(TCall& call) {
  HWND button = FindControl("button", call.w[1]);
  if (!button) return call.Fail("no button " + Quote(call.w[1]));
  // Synchronous: returns once the click handler, message boxes included, has finished.
  SendMessageA(button, BM_CLICK, 0, 0);
  return true;
}

bool CloseCommand(TCall& call) {
  SendMessageA(call.window, WM_SYSCOMMAND, SC_CLOSE, 0);
  return true;
}

bool ResizeCommand(TCall& call) {
  SetWindowPos(call.window, nullptr, 0, 0, ToInt(call.w[1]), ToInt(call.w[2]),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  return true;
}

bool MoveCommand(TCall& call) {
  SetWindowPos(call.window, nullptr, ToInt(call.w[1]), ToInt(call.w[2]), 0, 0,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  return true;
}

// Presses "&Find" N times from an empty selection at 0, timing each press, and reports when
// each host call of the last press began, in microseconds from the press: where the time goes
// (the fetches, the engine's copy, the search) without a probe in the plug-in.
bool BenchCommand(TCall& call) {
  HWND button = FindControl("button", "&Find");
  if (!button) return call.Fail("no button \"&Find\"");
  LARGE_INTEGER frequency, t0, t1;
  QueryPerformanceFrequency(&frequency);
  std::string times;
  const auto us = [&](int64_t from, int64_t to) {
    return static_cast<long long>(
        1e6 * static_cast<double>(to - from) / static_cast<double>(frequency.QuadPart) + 0.5);
  };
  const bool logging = g_host.logCalls;
  for (int i = ToInt(call.w[2]); i > 0; --i) {
    SetSelection(0, 0);
    // The last press also logs its host calls, for the phases line below.
    g_host.logCalls = logging || i == 1;
    g_host.calls.clear();
    QueryPerformanceCounter(&t0);
    SendMessageA(button, BM_CLICK, 0, 0);
    QueryPerformanceCounter(&t1);
    times += " " + std::to_string(us(t0.QuadPart, t1.QuadPart));
  }
  Report("bench " + call.w[1] + " sel " + SelectionText() + " us" + times);
  std::string phases = "phases " + call.w[1];
  for (const HostCall& c : g_host.calls)
    phases +=
        " " + c.text.substr(0, c.text.find('(')) + "@" + std::to_string(us(t0.QuadPart, c.stamp));
  Report(phases + " end@" + std::to_string(us(t0.QuadPart, t1.QuadPart)));
  g_host.logCalls = logging;
  if (!logging) g_host.calls.clear();
  return true;
}

// --- The script itself -----------------------------------------------------------------------

bool HoldCommand(TCall& call) {
  g_driver.holdUntil = GetTickCount() + static_cast<DWORD>(ToInt(call.w[1])) * 1000;
  g_driver.holdFile = call.w[2];
  RedrawWindow(g_host.mainWindow, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Report("ready");
  return true;
}

bool RepeatCommand(TCall& call) {
  const int n = ToInt(call.w[1]);
  if (n < 1) return call.Fail("repeat takes a count of 1 or more");
  g_driver.loops.push_back({g_driver.next, n});
  return true;
}

bool DoneCommand(TCall& call) {
  if (g_driver.loops.empty()) return call.Fail("done without repeat");
  if (--g_driver.loops.back().remaining > 0)
    g_driver.next = g_driver.loops.back().firstLine;
  else
    g_driver.loops.pop_back();
  return true;
}

bool QuitCommand(TCall&) {
  Finish(0);
  return true;
}

// clang-format off
const TCommand kCommands[] = {
    // The document and the process (ScriptDocument.cpp)
    {"text",             1, 0,                                 TextCommand},
    {"select",           2, 0,                                 SelectCommand},
    {"document",         1, 0,                                 DocumentCommand},
    {"fill",             3, kNeedsHeldDocument,                FillCommand},
    {"load-file",        2, kNeedsHeldDocument,                LoadFileCommand},
    {"memory",           0, 0,                                 MemoryCommand},
    {"address-space",    0, 0,                                 AddressSpaceCommand},
    {"resources",        1, 0,                                 ResourcesCommand},
    {"resources-source", 0, 0,                                 ResourcesSourceCommand},
    // The main window and the plug-in's exports
    {"main-client",      2, 0,                                 MainClientCommand},
    {"editor-to-front",  0, 0,                                 EditorToFrontCommand},
    {"show",             0, kNeedsPlugin,                      ShowCommand},
    {"free",             0, kNeedsPlugin,                      FreeCommand},
    {"setid",            1, kNeedsPlugin,                      SetIdCommand},
    {"handle",           0, kNeedsPlugin,                      HandleCommand},
    {"exports",          0, kNeedsPlugin,                      ExportsCommand},
    {"calls",            0, 0,                                 CallsCommand},
    {"log",              1, 0,                                 LogCommand},
    {"load",             0, 0,                                 LoadCommand},
    {"unload",           0, kNeedsPlugin,                      UnloadCommand},
    {"classes",          0, 0,                                 ClassesCommand},
    // The search window
    {"window",           0, 0,                                 WindowCommand},
    {"fit",              0, 0,                                 FitCommand},
    {"controls",         0, kNeedsWindow,                      ControlsCommand},
    {"type",             1, kNeedsMemo,                        TypeCommand},
    {"paste-tail",       2, kNeedsMemo | kNeedsHeldDocument,   PasteTailCommand},
    {"key",              1, 0,                                 KeyCommand},
    {"codepage",         0, 0,                                 CodePageCommand},
    {"focus",            0, 0,                                 FocusCommand},
    {"memo",             0, 0,                                 MemoCommand},
    {"selection",        0, 0,                                 SelectionCommand},
    {"check",            2, 0,                                 CheckCommand},
    {"click",            1, 0,                                 ClickCommand},
    {"close",            0, kNeedsWindow,                      CloseCommand},
    {"resize",           2, kNeedsWindow,                      ResizeCommand},
    {"move",             2, kNeedsWindow,                      MoveCommand},
    {"bench",            2, kNeedsPlugin,                      BenchCommand},
    // The script itself
    {"hold",             2, 0,                                 HoldCommand},
    {"repeat",           1, 0,                                 RepeatCommand},
    {"done",             0, 0,                                 DoneCommand},
    {"quit",             0, 0,                                 QuitCommand},
};
// clang-format on

}  // namespace

bool RunCommand(const std::vector<std::string>& w, std::string& error) {
  TCall call{w, error};
  const TCommand* command = nullptr;
  for (const TCommand& c : kCommands)
    if (w[0] == c.name) command = &c;
  if (!command) return call.Fail("unknown command " + w[0]);
  if (w.size() != command->arity + 1)
    return call.Fail(w[0] + " takes " + std::to_string(command->arity) + " argument(s)");
  if ((command->needs & kNeedsPlugin) && !g_host.plugin.module)
    return call.Fail("the plug-in is not loaded: " + g_host.loadError);
  if (command->needs & kNeedsWindow) {
    call.window = SearchWindow();
    if (!call.window) return call.Fail("no search window");
  }
  if (command->needs & kNeedsMemo) {
    call.memo = FindControl("memo", "");
    if (!call.memo) return call.Fail("no memo in the search window");
  }
  if ((command->needs & kNeedsHeldDocument) && !g_host.memory.active)
    return call.Fail(w[0] + " needs document memory");
  return command->run(call);
}

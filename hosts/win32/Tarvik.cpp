// tarvik.exe: a small Win32 editor that loads tvfind.dll and exports the eight host functions.
//
//   tarvik.exe [--plugin PATH] [--loop L] [--script FILE [--watchdog SECONDS] --out FILE]
//   tarvik.exe [--plugin PATH] [--loop L] --bench LIST --data DIR [--repeat N] --out FILE
//
// The active editor is one multi-line edit control filling the main window. "Plug-ins > Find"
// calls plgSetId and plgShow. The message loop is an ANSI one (GetMessageA, DispatchMessageA),
// or with --loop unicode the Unicode one (--loop ansi is the default): an editor may be built
// either way, and the plug-in's window must take typed characters from both. With --script the
// scripted driver (ScriptDriver.cpp) runs the commands of FILE from the message loop and writes
// what it saw to the --out file. With --bench it runs the list of Finds (FindList.h) over
// documents held in memory and reports the time of each press of "&Find".
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Host.h"
#include "ProcessStats.h"
#include "ScriptDriver.h"
#include "TarvikAPI.h"

Host g_host;

namespace {

const char kMainClass[] = "TarvikMainWindow";
const char kSampleText[] =
    "Tarvik reference host.\r\n"
    "Plug-ins > Find opens the search window of tvfind.dll.\r\n"
    "Type a phrase, tick Regex if it is a pattern, and press Find.\r\n";

void Log(const std::string& text, HWND window = nullptr) {
  if (!g_host.logCalls) return;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  g_host.calls.push_back({text, window, now.QuadPart});
}

std::string ModuleDirectory() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  size_t slash = s.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

// GetProcAddress's FARPROC has no prototype of its own; go through void* to the real one.
template <typename Fn>
Fn Export(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

HMENU BuildMenu() {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, IDM_FILE_EXIT, "E&xit");
  HMENU plugins = CreatePopupMenu();
  AppendMenuA(plugins, MF_STRING, IDM_PLUGIN_FIND, "&Find...");
  AppendMenuA(plugins, MF_STRING, IDM_PLUGIN_FREE, "F&ree the Find window");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(plugins), "&Plug-ins");
  return bar;
}

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      // ES_NOHIDESEL keeps the selection visible while the search window has the focus;
      // WS_CLIPSIBLINGS stops the editor painting over the search window, its sibling.
      g_host.editor =
          CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                          WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | ES_MULTILINE |
                              ES_AUTOVSCROLL | ES_NOHIDESEL | ES_WANTRETURN,
                          0, 0, 0, 0, hwnd, nullptr, GetModuleHandleA(nullptr), nullptr);
      SendMessageA(g_host.editor, WM_SETFONT,
                   reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), 0);
      // The edit control's default limit (32K) would cut longer documents short.
      SendMessageA(g_host.editor, EM_SETLIMITTEXT, 0, 0);
      return 0;
    }
    case WM_SIZE:
      MoveWindow(g_host.editor, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      SetFocus(g_host.editor);
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDM_PLUGIN_FIND:
          if (g_host.plugin.module) {
            int32_t id = g_host.plugin.plgSetId(kFindPluginId);
            Log("plgSetId(" + std::to_string(kFindPluginId) + ")=" + std::to_string(id));
            int32_t shown = g_host.plugin.plgShow();
            // Logged once it has returned, after the host calls it made.
            Log("plgShow()", HandleFromValue(shown));
          } else {
            MessageBoxA(hwnd, ("The Find plug-in is not loaded: " + g_host.loadError).c_str(),
                        "Tarvik", MB_OK | MB_ICONWARNING);
          }
          return 0;
        case IDM_PLUGIN_FREE:
          if (g_host.plugin.module) g_host.plugin.plgWinFree();
          return 0;
        case IDM_FILE_EXIT:
          DestroyWindow(hwnd);
          return 0;
      }
      break;
    case WM_APP_SCRIPT_STEP:
      ScriptDriverStep();
      return 0;
    case WM_TIMER:
      if (wParam == kScriptStepTimer) {
        KillTimer(hwnd, kScriptStepTimer);
        ScriptDriverStep();
        return 0;
      }
      break;
    case WM_DESTROY:
      // The search window is a child of this one: free it through the plug-in before the
      // system destroys it behind the plug-in's back.
      UnloadPlugin();
      PostQuitMessage(ScriptDriverExitCode());
      return 0;
    case WM_ENTERIDLE:
      // A message box owned by this window has emptied its queue: the scripted driver answers
      // it now rather than on its next timer tick.
      if (wParam == MSGF_DIALOGBOX) ScriptDriverDialogIdle(reinterpret_cast<HWND>(lParam));
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

void LoadPlugin() {
  PluginExports& p = g_host.plugin;
  p.module = LoadLibraryA(g_host.pluginPath.c_str());
  if (!p.module) {
    g_host.loadError = "LoadLibrary failed with error " + std::to_string(GetLastError());
    return;
  }
  // By name, as the editor binds them; the scripted driver checks the ordinals separately.
  p.plgGetWinHandle = Export<PlgGetWinHandleFn>(p.module, "plgGetWinHandle");
  p.plgWinFree = Export<PlgWinFreeFn>(p.module, "plgWinFree");
  p.plgShow = Export<PlgShowFn>(p.module, "plgShow");
  p.plgSetId = Export<PlgSetIdFn>(p.module, "plgSetId");
  if (!p.plgGetWinHandle || !p.plgWinFree || !p.plgShow || !p.plgSetId) {
    g_host.loadError = "an export of the plug-in is missing";
    FreeLibrary(p.module);
    p = PluginExports{};
  }
}

void UnloadPlugin() {
  PluginExports& p = g_host.plugin;
  if (!p.module) return;
  p.plgWinFree();
  FreeLibrary(p.module);
  p = PluginExports{};
}

// --- The eight host functions, exported by name (the list is host/tarvik.def) -------------
// All offsets count characters of the text that tvGetActiveEdText delivers: the edit control's
// own offsets, in which a line break is the two characters CR LF, as in its window text.

extern "C" {

int32_t TVAPI tvGetActiveEdTextLen() {
  SamplePrivateBytes();
  MemoryDocument& m = g_host.memory;
  int32_t n = m.active ? static_cast<int32_t>(m.size) : GetWindowTextLengthA(g_host.editor);
  Log("tvGetActiveEdTextLen()=" + std::to_string(n));
  return n;
}

int32_t TVAPI tvGetActiveEdText(char* buffer, int32_t size) {
  // After the plug-in made its buffer: the moment its copies are largest.
  SamplePrivateBytes();
  Log("tvGetActiveEdText(size " + std::to_string(size) + ")");
  if (!buffer || size < 1) return 0;
  MemoryDocument& m = g_host.memory;
  if (m.active) {
    // As GetWindowTextA: at most size - 1 characters, always terminated.
    std::size_t n = std::min(m.size, static_cast<std::size_t>(size) - 1);
    m.CopyOut(buffer, n);
    buffer[n] = '\0';
    return static_cast<int32_t>(n);
  }
  // GetWindowTextA copies at most size - 1 characters and always terminates.
  int copied = GetWindowTextA(g_host.editor, buffer, size);
  if (copied <= 0) buffer[0] = '\0';
  return copied;
}

int32_t TVAPI tvGetActiveEdSelEnd() {
  SamplePrivateBytes();
  DWORD start = 0, end = 0;
  if (g_host.memory.active)
    end = static_cast<DWORD>(g_host.memory.selEnd);
  else
    SendMessageA(g_host.editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
  Log("tvGetActiveEdSelEnd()=" + std::to_string(end));
  return static_cast<int32_t>(end);
}

int32_t TVAPI tvSetActiveEdSelStart(int32_t offset) {
  Log("tvSetActiveEdSelStart(" + std::to_string(offset) + ")");
  // The selection is empty at its start until tvSetActiveEdSelEnd extends it.
  if (g_host.memory.active)
    g_host.memory.selStart = g_host.memory.selEnd = offset;
  else
    SendMessageA(g_host.editor, EM_SETSEL, static_cast<WPARAM>(offset),
                 static_cast<LPARAM>(offset));
  return 0;
}

int32_t TVAPI tvSetActiveEdSelEnd(int32_t offset) {
  Log("tvSetActiveEdSelEnd(" + std::to_string(offset) + ")");
  if (g_host.memory.active) {
    g_host.memory.selEnd = offset;
    return 0;
  }
  DWORD start = 0;
  SendMessageA(g_host.editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  SendMessageA(g_host.editor, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(offset));
  SendMessageA(g_host.editor, EM_SCROLLCARET, 0, 0);
  return 0;
}

int32_t TVAPI tvActiveEdRemoveSel() {
  Log("tvActiveEdRemoveSel()");
  // The caret stays where the selection ended.
  if (g_host.memory.active) {
    g_host.memory.selStart = g_host.memory.selEnd;
    return 0;
  }
  DWORD end = 0;
  SendMessageA(g_host.editor, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
  SendMessageA(g_host.editor, EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
  return 0;
}

int32_t TVAPI tvGetMainWinPos(int32_t* rect) {
  Log("tvGetMainWinPos()");
  if (!rect) return 0;
  // The search window becomes a child of the main window (tvSetParentToMainWin), so its
  // placement is in the main window's client coordinates: deliver the client rectangle, and
  // "right edge - width - 10" puts it 10 pixels inside the main window's right edge.
  RECT r = {};
  GetClientRect(g_host.mainWindow, &r);
  rect[0] = r.left;
  rect[1] = r.top;
  rect[2] = r.right;
  rect[3] = r.bottom;
  return 0;
}

int32_t TVAPI tvSetParentToMainWin(uint32_t window) {
  HWND h = HandleFromValue(static_cast<int32_t>(window));
  Log(std::string("tvSetParentToMainWin(") + (IsWindowVisible(h) ? "visible" : "hidden") + ")", h);
  if (!IsWindow(h)) return 0;
  // A top-level window turned into a child must trade WS_POPUP for WS_CHILD before SetParent,
  // or it keeps top-level behaviour (activation, screen coordinates) inside its new parent.
  LONG style = GetWindowLongA(h, GWL_STYLE);
  style = (style & ~WS_POPUP) | WS_CHILD | WS_CLIPSIBLINGS;
  SetWindowLongA(h, GWL_STYLE, style);
  SetParent(h, g_host.mainWindow);
  SetWindowPos(h, HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return 0;
}

}  // extern "C"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  std::string scriptPath, outPath, benchList, benchData;
  int benchRepeats = 5;
  unsigned watchdogSeconds = 0;
  g_host.pluginPath = ModuleDirectory() + "tvfind.dll";
  for (int i = 1; i < __argc; ++i) {
    std::string arg = __argv[i];
    bool hasValue = i + 1 < __argc;
    if (arg == "--plugin" && hasValue) {
      g_host.pluginPath = __argv[++i];
    } else if (arg == "--script" && hasValue) {
      scriptPath = __argv[++i];
    } else if (arg == "--out" && hasValue) {
      outPath = __argv[++i];
    } else if (arg == "--watchdog" && hasValue) {
      watchdogSeconds = static_cast<unsigned>(std::strtoul(__argv[++i], nullptr, 10));
    } else if (arg == "--bench" && hasValue) {
      benchList = __argv[++i];
    } else if (arg == "--data" && hasValue) {
      benchData = __argv[++i];
    } else if (arg == "--repeat" && hasValue) {
      benchRepeats = std::max(1, std::atoi(__argv[++i]));
    } else if (arg == "--loop" && hasValue &&
               (std::strcmp(__argv[i + 1], "ansi") == 0 ||
                std::strcmp(__argv[i + 1], "unicode") == 0)) {
      g_host.unicodeLoop = std::strcmp(__argv[++i], "unicode") == 0;
    } else {
      MessageBoxA(nullptr, ("Unknown argument: " + arg).c_str(), "Tarvik", MB_OK | MB_ICONERROR);
      return 2;
    }
  }

  WNDCLASSA wc = {};
  wc.lpfnWndProc = MainWindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kMainClass;
  if (!RegisterClassA(&wc)) return 1;

  // A client area of 640 by 400 whatever the frame metrics, so placements can be foreseen.
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  HMENU menu = BuildMenu();
  RECT frame = {0, 0, 640, 400};
  AdjustWindowRectEx(&frame, style, TRUE, 0);
  g_host.mainWindow =
      CreateWindowExA(0, kMainClass, "Tarvik", style, 0, 0, frame.right - frame.left,
                      frame.bottom - frame.top, nullptr, menu, instance, nullptr);
  if (!g_host.mainWindow) return 1;
  SetWindowTextA(g_host.editor, kSampleText);
  const bool driven = !scriptPath.empty() || !benchList.empty();
  ShowWindow(g_host.mainWindow, driven ? SW_SHOWNORMAL : showCommand);
  UpdateWindow(g_host.mainWindow);

  LoadPlugin();
  if (!benchList.empty()) {
    ScriptDriverStartBench(benchList, benchData.empty() ? "." : benchData, benchRepeats, outPath);
  } else if (!scriptPath.empty()) {
    ScriptDriverStart(scriptPath, outPath, watchdogSeconds);
  } else if (!g_host.loadError.empty()) {
    MessageBoxA(g_host.mainWindow, ("The Find plug-in is not loaded: " + g_host.loadError).c_str(),
                "Tarvik", MB_OK | MB_ICONWARNING);
  }

  MSG msg;
  if (g_host.unicodeLoop) {
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  } else {
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return static_cast<int>(msg.wParam);
}

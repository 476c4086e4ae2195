// tarvik.exe's shared state: the main window, its editor, and the loaded plug-in's exports.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

using PlgGetWinHandleFn = int32_t(__cdecl*)();
using PlgWinFreeFn = void(__cdecl*)();
using PlgShowFn = int32_t(__cdecl*)();
using PlgSetIdFn = int32_t(__cdecl*)(int32_t);

struct PluginExports {
  HMODULE module = nullptr;
  PlgGetWinHandleFn plgGetWinHandle = nullptr;
  PlgWinFreeFn plgWinFree = nullptr;
  PlgShowFn plgShow = nullptr;
  PlgSetIdFn plgSetId = nullptr;
};

// One call of the plug-in into the host, as the scripted driver reports it.
struct HostCall {
  std::string text;       // "tvSetActiveEdSelStart(4)", "tvGetActiveEdTextLen()=9", ...
  HWND window = nullptr;  // the window passed, for tvSetParentToMainWin
};

struct Host {
  HWND mainWindow = nullptr;
  HWND editor = nullptr;  // the active editor: a multi-line edit control filling the client area
  PluginExports plugin;
  std::string pluginPath;
  std::string loadError;        // why the plug-in is not loaded, empty when it is
  bool logCalls = false;        // only the scripted mode reads the log
  std::vector<HostCall> calls;  // since the script last asked for them
};

extern Host g_host;

// Menu commands of the main window; the scripted driver sends them as a click on the menu would.
enum : UINT {
  IDM_PLUGIN_FIND = 101,
  IDM_PLUGIN_FREE = 102,
  IDM_FILE_EXIT = 103,
};

// The id the host assigns to the search plug-in.
constexpr int32_t kFindPluginId = 1;

// Window handles cross the plug-in boundary as 32-bit values.
inline HWND HandleFromValue(int32_t value) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
}

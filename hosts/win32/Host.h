// tarvik.exe's shared state: the main window, its editor, and the loaded plug-in's exports.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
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
  int64_t stamp = 0;      // QueryPerformanceCounter as the call began
};

// A document held by the host itself rather than in the edit control: documents of hundreds of
// megabytes, which an edit control would take minutes to load and hold twice over. The eight
// host functions serve it exactly as they serve the control's text.
struct MemoryDocument {
  bool active = false;
  // The text in pieces, as an editor keeps a large file: a 32-bit process seldom has one free
  // stretch of address space as long as a document of hundreds of megabytes.
  std::vector<std::string> pieces;
  std::size_t size = 0;
  int32_t selStart = 0;
  int32_t selEnd = 0;

  void Clear() {
    std::vector<std::string>().swap(pieces);
    size = 0;
  }
  void Assign(std::string text) {
    Clear();
    size = text.size();
    pieces.push_back(std::move(text));
  }
  // The last n characters (n <= size).
  std::string Tail(std::size_t n) const {
    std::string tail;
    tail.reserve(n);
    std::size_t skip = size - n;
    for (const std::string& piece : pieces) {
      const std::size_t from = std::min(skip, piece.size());
      tail.append(piece, from, std::string::npos);
      skip -= from;
    }
    return tail;
  }
  // The first n characters (n <= size) into buffer.
  void CopyOut(char* buffer, std::size_t n) const {
    for (const std::string& piece : pieces) {
      if (n == 0) break;
      std::size_t k = std::min(n, piece.size());
      std::memcpy(buffer, piece.data(), k);
      buffer += k;
      n -= k;
    }
  }
};

struct Host {
  HWND mainWindow = nullptr;
  HWND editor = nullptr;  // the active editor: a multi-line edit control filling the client area
  MemoryDocument memory;  // when active, the document the host functions serve
  PluginExports plugin;
  std::string pluginPath;
  std::string loadError;        // why the plug-in is not loaded, empty when it is
  bool unicodeLoop = false;     // the message loop: GetMessageW and DispatchMessageW
  bool logCalls = false;        // only the scripted mode reads the log
  std::vector<HostCall> calls;  // since the script last asked for them
};

extern Host g_host;

// Loads the plug-in from g_host.pluginPath and binds its exports; g_host.loadError says why not.
void LoadPlugin();
// plgWinFree, then FreeLibrary.
void UnloadPlugin();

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

// The scripted driver: one command per script line, run from the host's message loop.
//
// It touches the plug-in's window only the way a person (or an accessibility tool) could:
// keystrokes posted to the focused control, BM_CLICK on buttons and check boxes, the caption's
// close command, and the menu command that opens the window. Message boxes are answered by a
// thread timer, which keeps running inside their modal loops: it reads the box's title, icon
// and text, reports them and presses OK.
//
// The commands are listed, with what each needs, in ScriptCommands.cpp; this file holds the
// driver's state, its stepping through the script and the keystrokes it types.
#include "ScriptDriver.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FindList.h"
#include "Host.h"
#include "Script.h"

Driver g_driver;

void Report(const std::string& line) {
  std::fputs(line.c_str(), g_driver.out);
  std::fputc('\n', g_driver.out);
  std::fflush(g_driver.out);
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

// Posts what the keyboard delivers for one key; the message loop's TranslateMessage makes
// its character, so posting the character as well would type it twice.
void PostKey(HWND target, UINT vk) {
  UINT scan = MapVirtualKeyA(vk, 0);
  LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
  LPARAM up = down | (LPARAM(1) << 30) | (LPARAM(1) << 31);
  PostMessageA(target, WM_KEYDOWN, vk, down);
  PostMessageA(target, WM_KEYUP, vk, up);
}

namespace {

constexpr UINT kAnswerPeriodMs = 25;
// Generous: Wine may still be settling its first-started prefix when the script begins.
constexpr UINT kWatchdogMs = 120000;

void CALLBACK AnswerTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), AnswerMessageBox, 0);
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

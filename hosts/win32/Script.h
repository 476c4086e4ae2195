// The scripted driver's pieces shared between its files: its state, the script's words, the
// windows it looks at, the document the host holds, and the table of commands.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The state of the running script.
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

extern Driver g_driver;

// --- The driver (ScriptDriver.cpp) ---------------------------------------------------------

// One line of the report.
void Report(const std::string& line);
// Ends the script with its exit code (0 when it ran to its end) and the program with it.
void Finish(int code);
// Posts what the keyboard delivers for one key.
void PostKey(HWND target, UINT vk);

// --- The script's words (ScriptText.cpp) ----------------------------------------------------

// A string in the script's quotes and escapes, bytes outside printable ASCII as \xHH.
std::string Quote(const std::string& s);
// Splits a command line into words; a double-quoted word may hold blanks and escapes.
bool Tokenize(const std::string& line, std::vector<std::string>& words, std::string& error);
int ToInt(const std::string& s);

// --- The windows (ScriptWindows.cpp) ----------------------------------------------------------

// h1, h2, ... in order of first sight; "0" for none.
std::string HandleName(HWND h);
std::string ClassOf(HWND h);
std::string TextOf(HWND h);
// What a person would call the control ("check", "button", "memo", ...), and with its caption.
std::string KindOf(HWND h);
std::string Describe(HWND h);
// The plug-in's search window, or nullptr.
HWND SearchWindow();
// The search window's control of that kind and caption (any memo), or nullptr.
HWND FindControl(const std::string& kind, const std::string& caption);
// The "controls", "fit" and "window" reports.
void ReportControls(HWND parent, int depth);
void ReportCaptionFit();
void ReportWindow();
// Reports an open message box of this thread and presses OK (EnumThreadWindows's callback).
BOOL CALLBACK AnswerMessageBox(HWND h, LPARAM);
// A modal box of this thread exists, perhaps not yet visible.
bool MessageBoxOpen();

// --- The document (ScriptDocument.cpp) -------------------------------------------------------

// The selection of the document the host functions serve.
void SetSelection(int32_t start, int32_t end);
std::string SelectionText();

// --- The commands (ScriptCommands.cpp, ScriptDocument.cpp) ----------------------------------

// One command line being run: its words (the command first), where a failure is told, and the
// windows the command's needs have found.
struct TCall {
  const std::vector<std::string>& w;
  std::string& error;
  HWND window = nullptr;  // the search window, for a command that needs it
  HWND memo = nullptr;    // its memo, likewise
  bool Fail(const std::string& why) const {
    error = why;
    return false;
  }
};

// The commands of the document and of the process's memory and objects.
bool TextCommand(TCall& call);
bool SelectCommand(TCall& call);
bool DocumentCommand(TCall& call);
bool FillCommand(TCall& call);
bool LoadFileCommand(TCall& call);
bool MemoryCommand(TCall& call);
bool AddressSpaceCommand(TCall& call);
bool ResourcesCommand(TCall& call);
bool ResourcesSourceCommand(TCall& call);

// Runs one command; false with `error` set when the command cannot be carried out.
bool RunCommand(const std::vector<std::string>& words, std::string& error);

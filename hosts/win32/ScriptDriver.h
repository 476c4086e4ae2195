// tarvik.exe's scripted mode: drives the plug-in's window as a person would and reports what
// it saw, one line per observation, for the end-to-end tests under Wine.
#pragma once

#include <windows.h>

#include <string>

// Posted to the main window to run the next script command from the message loop.
constexpr UINT WM_APP_SCRIPT_STEP = WM_APP + 1;
// The main window's timer that posts a delayed step (the main window kills it and steps).
constexpr UINT_PTR kScriptStepTimer = 1;

// Reads the script and posts its first step; the report goes to outPath (standard output when
// empty). A script that cannot be read is reported and ends the program. The watchdog ends a
// script that has not finished after watchdogSeconds (0: two minutes).
void ScriptDriverStart(const std::string& scriptPath, const std::string& outPath,
                       unsigned watchdogSeconds = 0);
// The bench mode: a script made from the list of Finds (FindList.h), its haystacks read from
// dataDir, each Find pressed `repeats` times; one "bench ROW sel S E us T..." line per row.
void ScriptDriverStartBench(const std::string& listPath, const std::string& dataDir, int repeats,
                            const std::string& outPath);
// A message box of this thread has gone idle (WM_ENTERIDLE): answer it now.
void ScriptDriverDialogIdle(HWND box);
// Runs the next command, or waits (re-posting itself) while keystrokes it typed are still queued.
void ScriptDriverStep();
// 0 when the script ran to its end, 2 after a script error, 3 after the watchdog fired.
int ScriptDriverExitCode();

// The headless backend: windows without a screen, for tests and command-line tools.
//
// Handles are synthetic (never 0, never reused while the process lives, so a window created after
// another was destroyed has a new handle). The backend records each window's rectangle and
// visibility and which window was last brought to the front; the controls' state stays in the
// model. Modal dialogs are recorded; a responder, if set, runs while the dialog is "open" (as the
// user would read it before pressing OK), and the dialog closes when it returns.
//
// Tests in C++ use the functions below; hosts that load the shared library use the C window-system
// API of HeadlessWindowSystem.h, which is built on them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/Controls.h"

namespace ui::headless {

enum class TDialogKind { Message = 0, Error = 1 };

struct TDialogRecord {
  TDialogKind kind;
  std::string title;  // empty for a plain message
  std::string text;
};

// Every dialog shown since the last ClearDialogs, oldest first.
const std::vector<TDialogRecord>& Dialogs();
void ClearDialogs();
// Runs while each dialog is open; nullptr for none.
void SetDialogResponder(std::function<void(const TDialogRecord&)> responder);

// The control (or form) with this handle, or nullptr.
TControl* ControlOfHandle(THandle h);
// A control of the window by name, or nullptr.
TControl* FindControl(THandle window, const std::string& name);
bool IsVisible(THandle window);
// The outer rectangle; all zero for no such window.
TRect WindowRect(THandle window);
// The window last shown (brought to the front), 0 when none exists.
THandle FrontWindow();
// How many native windows (forms) exist.
int WindowCount();

// What the user would do to the window's controls. Each goes through the framework's guarded
// events, as a native backend would. False when the handle is of no such control.
bool SetMemoText(THandle memo, const std::string& text);
bool SetChecked(THandle checkBox, bool checked);
bool Click(THandle control);  // a check box toggles first, as a native one does
bool PressClose(THandle window);
// Drags the window's border: outer size; the controls realign.
bool Resize(THandle window, int32_t width, int32_t height);

}  // namespace ui::headless

// Read access to the terminal backend's native state, for tests; the plug-in and the host
// use ui/Backend.h and TerminalHost.h only.
#pragma once

#include "ui/Controls.h"

namespace ui::terminal {

// The control of the window that has the keyboard focus, or nullptr (no such window, or a
// window without a tab stop).
TControl* FocusedControl(THandle window);

}  // namespace ui::terminal

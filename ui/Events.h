// Events from a backend into the framework. Each runs the framework's (and the application's)
// code inside a guard that catches every exception, shows it in the error box, and returns
// normally: a backend may call these from a window procedure or a key loop without a try block.
#pragma once

#include "Controls.h"

namespace ui {

// The user clicked (or pressed, by Enter, Space or the access key) the control: runs its click
// handler, if any.
void DispatchClick(TControl& control);
// The caption's close button: the form hides.
void DispatchClose(TForm& form);
// The native window got this outer size (the user dragged the border, or MoveWindow resized it):
// the model takes the size and the controls are realigned.
void DispatchResize(TForm& form, int32_t outerWidth, int32_t outerHeight);
// The native window was moved (its size unchanged).
void DispatchMove(TForm& form, int32_t left, int32_t top);

// The guard itself, for a backend's other entry points: runs fn, catching everything into the
// error box. Returns false when an exception was caught.
template <class Fn>
bool Guarded(Fn&& fn);

void ShowCaughtException();  // inside a catch block: shows the exception being handled

template <class Fn>
bool Guarded(Fn&& fn) {
  try {
    fn();
    return true;
  } catch (...) {
    ShowCaughtException();
    return false;
  }
}

}  // namespace ui

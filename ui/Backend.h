// The interface between the window framework and a platform: one backend is linked into each
// binary (ui/headless for tests and tools, ui/terminal for the terminal host, ui/win32 for the
// DLL) and provides Backend(). Nothing outside a backend includes a backend's header.
//
// Calls go from the framework into the backend (below); events go from the backend into the
// framework through ui/Events.h, which guards them so that no exception ever returns into the
// backend or the host.
//
// Every call is made on the one user-interface thread.
#pragma once

#include <string>

#include "Controls.h"

namespace ui {

// The frame around a form's client area, in pixels: the border on each side, the caption in top.
struct TFrameExtents {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class TBackend {
 public:
  virtual ~TBackend() = default;

  // Creates the native windows of the form and of every control in its tree, hidden, at the
  // model's bounds (the form's Left, Top, Width, Height are its outer rectangle on the screen or in
  // its parent), with the model's captions, texts and check states. Sets each control's handle
  // with SetNativeHandle and returns the form's. Returns 0 when the platform refuses; the framework
  // then treats the form as having no window.
  virtual THandle CreateNativeWindow(TForm& form) = 0;
  // Destroys the native windows of the form and its controls; the framework clears the handles
  // afterwards. Called only for a form whose handle exists.
  virtual void DestroyNativeWindow(TForm& form) = 0;

  // Makes the form visible and brings it to the front; it keeps its place.
  virtual void ShowNativeWindow(TForm& form) = 0;
  virtual void HideNativeWindow(TForm& form) = 0;

  // The Windows MoveWindow call on a top-level window: outer rectangle x, y, width, height (in its
  // parent's coordinates), repainting when asked. A size change must reach the framework through
  // DispatchResize so that the controls are realigned. False when there is no such window.
  virtual bool MoveWindow(THandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                          bool repaint) = 0;
  // The outer rectangle of a top-level window, as MoveWindow set it (or the user moved it); all
  // zero when there is no such window.
  virtual TRect GetWindowRect(THandle window) = 0;

  // The frame that this platform draws around a form of that border style (a sizeable tool window
  // at 96 dpi has a 4-pixel border and a small caption), so that outer and client sizes convert.
  virtual TFrameExtents FrameExtents(TBorderStyle style) = 0;

  // A child control was moved or resized by realignment; move its native window. Called only while
  // the form's handle exists.
  virtual void ControlBoundsChanged(TControl& control) = 0;

  // The user-editable state, read from and written to the native control. Called only while the
  // control's handle exists; the model holds the value otherwise. A backend that keeps no native
  // state (headless) answers from the model.
  virtual std::string ReadMemoText(const TMemo& memo) = 0;
  virtual void WriteMemoText(TMemo& memo, const std::string& text) = 0;
  virtual bool ReadChecked(const TCheckBox& box) = 0;
  virtual void WriteChecked(TCheckBox& box, bool checked) = 0;

  // The plain modal message dialog: the text and an OK button. Returns after the user closed it;
  // the caller's work goes on only then.
  virtual void ShowMessageDialog(const std::string& text) = 0;
  // The modal error box: error icon, OK button, the title and the message as given (the framework
  // has already applied its full-stop rule).
  virtual void ShowErrorBox(const std::string& title, const std::string& message) = 0;
};

// The backend linked into this binary.
TBackend& Backend();

}  // namespace ui

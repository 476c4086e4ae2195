// The application's title, the message dialog, the error box for escaped exceptions, and the
// guarded events that backends dispatch into the framework.
#include "Forms.h"

#include "Backend.h"
#include "Events.h"

namespace ui {

namespace {
std::string& TitleStorage() {
  static std::string title = "tvfind";
  return title;
}
}  // namespace

const std::string& ApplicationTitle() { return TitleStorage(); }
void SetApplicationTitle(const std::string& title) { TitleStorage() = title; }

void ShowMessage(const std::string& text) { Backend().ShowMessageDialog(text); }

std::string ErrorBoxMessage(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

void ShowException(const std::string& message) {
  // The error box is the last line of defence: if even it fails there is nothing left to tell
  // the user with, and the failure must not reach the backend or the host.
  try {
    Backend().ShowErrorBox(ApplicationTitle(), ErrorBoxMessage(message));
  } catch (...) {
  }
}

void ShowException(const std::exception& e) { ShowException(std::string(e.what())); }

void ShowCaughtException() {
  try {
    throw;
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowException(std::string("Unknown exception"));
  }
}

void DispatchClick(TControl& control) {
  Guarded([&] {
    if (control.onClick) control.onClick(control);
  });
}

void DispatchClose(TForm& form) {
  Guarded([&] { form.Close(); });
}

void DispatchResize(TForm& form, int32_t outerWidth, int32_t outerHeight) {
  // The native window already has this size: only the model and the children follow, through
  // the control's own SetBounds so that no MoveWindow goes back to the backend.
  Guarded([&] { form.TControl::SetBounds(form.Left(), form.Top(), outerWidth, outerHeight); });
}

void DispatchMove(TForm& form, int32_t left, int32_t top) {
  Guarded([&] { form.TControl::SetBounds(left, top, form.Width(), form.Height()); });
}

}  // namespace ui

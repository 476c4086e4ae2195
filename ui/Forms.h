// Application-wide services of the window framework: the application's title, the modal message
// dialog, and the handler that shows an exception escaping an event in an error box.
#pragma once

#include <exception>
#include <string>

namespace ui {

// The application's title, used as the error box's title. A library has no title of its own
// until its host or its start-up sets one.
const std::string& ApplicationTitle();
void SetApplicationTitle(const std::string& title);

// The plain modal message dialog: the text and OK. Returns after the user closed it.
void ShowMessage(const std::string& text);

// The message as the error box shows it: a full stop is appended when the last character sorts
// after "." (as an unsigned 8-bit code), so a message ending in ")" or "." keeps its end, and
// "Access denied" becomes "Access denied.".
std::string ErrorBoxMessage(const std::string& message);

// Shows the exception (the one being handled when called inside a catch block) in the error box,
// titled with the application's title. Never throws.
void ShowException(const std::exception& e);
void ShowException(const std::string& message);

}  // namespace ui
